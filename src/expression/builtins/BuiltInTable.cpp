/*
 * Finds built-in functions by name and checks their arguments before calling them. The first
 * lookup gathers the rows of the groups into one index, which later lookups share. Run then takes
 * a found row through the count check, the kind checks and finally its function; a failed check
 * leaves as an ErrorException, so the function is not entered.
 */
#include "expression/builtins/BuiltInTable.h"

#include "expression/ErrorException.h"
#include "expression/NumberConversions.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <unordered_map>

namespace Corvantix::ExpressionUtils
{
namespace
{
// Folds both the index keys and the name being looked up; the two must fold alike or lookups would
// miss.
std::string lowerCopy (const std::string& text)
{
    std::string lower (text);
    for (auto& c : lower)
        c = AsciiLower (c);
    return lower;
}

std::vector<BuiltInGroup> allGroups()
{
    return { GetNumberBuiltIns(), GetTextBuiltIns(), GetDeviceBuiltIns(),
             GetMachineBuiltIns(), GetProgramBuiltIns(), GetUrlBuiltIns() };
}

/** The lookup index, built once on first use and never changed afterwards. */
class Index
{
public:
    Index()
    {
        for (const auto& group : allGroups())
            for (size_t i = 0; i < group.count; ++i)
            {
                // Points into the group's own array without copying, so the rows must live as long
                // as the index.
                const auto* row = group.rows + i;
                // On a duplicate name emplace keeps the earlier row, so the later one could not be
                // found by name.
                const bool added = byName.emplace (lowerCopy (row->name), row).second;
                jassert (added); // two built-ins with one name
                juce::ignoreUnused (added);
                rows.push_back (row);
            }
    }

    std::unordered_map<std::string, const BuiltInRow*> byName;
    std::vector<const BuiltInRow*> rows;
};

const Index& getIndex()
{
    // A local static is initialised once even when threads arrive together, and being const
    // afterwards it is read without a lock.
    static const Index index;
    return index;
}

std::string countMessage (const BuiltInRow& row, size_t count)
{
    // With bounds 2 to 4, one argument gives "expects 2 or more parameters." and five give
    // "expects 4 or less parameters."; with both bounds 2 it is "expects 2 parameters."
    const std::string start = std::string ("Function '") + row.name + "' expects ";
    if (row.minArgs == row.maxArgs)
        return start + std::to_string (row.minArgs) + " parameters.";
    if (row.minArgs >= 0 && count < size_t (row.minArgs))
        return start + std::to_string (row.minArgs) + " or more parameters.";
    return start + std::to_string (row.maxArgs) + " or less parameters.";
}
}

void BuiltInCall::FailKind (bool wantText, size_t position) const
{
    std::string message = std::string ("Function '") + name + "' expects '" + (wantText ? "String" : "Value") + "' parameter";
    if (position > 0)
        message += " " + std::to_string (position);
    throw ErrorException (message + ".");
}

void BuiltInCall::Fail (const std::string& rest) const
{
    throw ErrorException (std::string ("Function '") + name + "' " + rest);
}

const BuiltInRow* BuiltInTable::Find (const std::string& name)
{
    const auto& index = getIndex();
    const auto found = index.byName.find (lowerCopy (name));
    return found != index.byName.end() ? found->second : nullptr;
}

double BuiltInTable::Run (const BuiltInRow& row, Scope& scope, const std::vector<ArgValue>& args,
                          std::string& resultText)
{
    if (row.emptiesResultText)
        resultText.clear();

    BuiltInCall call { scope, args, resultText, row.name };

    // A row with ownChecks receives its arguments untested. Number and Text do not check their
    // index, so such a function must test the count before reading.
    if (! row.ownChecks)
    {
        // The sign is tested before each cast because -1 as size_t is the largest value, and a row
        // without a lower bound would refuse every call.
        const size_t count = args.size();
        // Integer literals of the rows are small; the lower bound is tested first.
        if ((row.minArgs >= 0 && count < size_t (row.minArgs))
            || (row.maxArgs >= 0 && count > size_t (row.maxArgs)))
            throw ErrorException (countMessage (row, count));

        const size_t numbered = row.kinds != nullptr ? std::strlen (row.kinds) : 0;
        // With kinds "VS" and moreKind 'V', the arguments 1, "a", "b" pass positions 1 and 2; the
        // third is past kinds, so it fails as 'V' without a position number. Null kinds leave
        // every argument to moreKind.
        for (size_t i = 0; i < count; ++i)
        {
            const char kind = i < numbered ? row.kinds[i] : row.moreKind;
            const bool numberedSentence = i < numbered;
            if (kind == 'V' && ! args[i].IsNumber())
                call.FailKind (false, numberedSentence ? i + 1 : 0);
            if (kind == 'S' && ! args[i].IsText())
                call.FailKind (true, numberedSentence ? i + 1 : 0);
        }
    }

    return row.function (call);
}
}
