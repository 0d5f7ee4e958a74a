#pragma once

#include <vector>

class TransformationCls;

/** The history behind "Program/Undo": the program transformations in force
    before each change made by the transformation dialogs and "Program/Clear",
    newest last, each as its forward 4x4 matrix and its inverse. Pushing the
    same pair twice in a row keeps one entry. Message thread only. */
class TransformHistory
{
public:
    /** One entry: the forward matrix (16 doubles, row-major) and its inverse. */
    struct TransformPair
    {
        double matrix[16];
        double inverse[16];
    };

    /** Appends pair (32 doubles: forward, then inverse) or, when pair is null,
        the transformation's current pair; nothing when it equals the newest
        entry in all 32 values, or when both are null. */
    void Push (const double* pair, const TransformationCls* current);

    /** Copies the newest entry into transformation and removes it; false, and
        nothing changed, when the history is empty or transformation is null. */
    bool Pop (TransformationCls* transformation);

    bool IsEmpty() const noexcept { return entries.empty(); }
    int GetSize() const noexcept { return (int) entries.size(); }
    void Clear();

private:
    std::vector<TransformPair> entries;
};
