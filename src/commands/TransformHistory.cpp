/*
 * Keeps matrix pairs as a stack: Push adds one unless the newest entry equals it, and Pop writes
 * the newest back into the transformation. Forward and inverse always travel together, so undoing
 * needs no matrix inversion here.
 */
#include "commands/TransformHistory.h"

#include "interpreter/state/TransformationCls.h"

#include <algorithm>

namespace
{
constexpr int matrixSize = 16;

bool samePair (const TransformHistory::TransformPair& a, const TransformHistory::TransformPair& b) noexcept
{
    // Exact comparison, as the dialogs push the very values they read.
    return std::equal (a.matrix, a.matrix + matrixSize, b.matrix)
        && std::equal (a.inverse, a.inverse + matrixSize, b.inverse);
}
}

void TransformHistory::Push (const double* pair, const TransformationCls* current)
{
    TransformPair entry;
    // An explicit pair wins over current: its elements 0 to 15 are the forward matrix, 16 to 31
    // the inverse.
    if (pair != nullptr)
    {
        std::copy (pair, pair + matrixSize, entry.matrix);
        std::copy (pair + matrixSize, pair + 2 * matrixSize, entry.inverse);
    }
    else if (current != nullptr)
    {
        std::copy (current->GetMatrix().m, current->GetMatrix().m + matrixSize, entry.matrix);
        std::copy (current->GetInverse().m, current->GetInverse().m + matrixSize, entry.inverse);
    }
    else
    {
        return;
    }

    if (! entries.empty() && samePair (entries.back(), entry))
        return;
    entries.push_back (entry);
}

bool TransformHistory::Pop (TransformationCls* transformation)
{
    if (entries.empty() || transformation == nullptr)
        return false;

    // Assign reads from the newest entry, so the entry may only be removed afterwards.
    transformation->Assign (entries.back().matrix, entries.back().inverse);
    entries.pop_back();
    if (entries.empty())
        entries.shrink_to_fit();
    return true;
}

void TransformHistory::Clear()
{
    entries.clear();
    // Clearing a vector keeps its capacity; this asks for the memory back.
    entries.shrink_to_fit();
}
