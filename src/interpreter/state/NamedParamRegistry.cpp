/*
 * Decides what a written value becomes before it is stored, translates stored codes back into
 * values, and looks up registry rows. Apply works by the limit's kind: it bounds, rounds or
 * truncates the number, or matches it against the code list, and answers false when nothing may be
 * written. CodeToValue is the way back for coded parameters. The lookup by id relies on the order
 * of the rows, the lookup by name does not.
 */
#include "interpreter/state/NamedParamRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Interpreter
{

bool NamedParamLimit::Apply (double value, double& out) const noexcept
{
    if (kind == NamedParamLimitKind::none)
    {
        out = value;
        return true;
    }

    // NaN fails every ordered comparison, so without this test clamp would pass it through
    // unchanged.
    if (std::isnan (value))
        return false;

    switch (kind)
    {
        case NamedParamLimitKind::clamp:
            out = value < lo ? lo : (value > hi ? hi : value);
            return true;

        case NamedParamLimitKind::flag:
            out = std::fabs (value) >= lo ? 1.0 : 0.0;
            return true;

        case NamedParamLimitKind::intElse:
            // The test is on the value before rounding: 8.4 against 8 is out of range.
            out = (value < lo || value > hi) ? otherwise : std::round (value);
            return true;

        case NamedParamLimitKind::intSaturate:
            out = value < lo ? lo : (value > hi ? hi : std::round (value));
            return true;

        case NamedParamLimitKind::truncate:
        {
            // Held to the 32-bit range, so that the stored integer is the nearest one.
            constexpr double lowest = std::numeric_limits<int32_t>::min();
            constexpr double highest = std::numeric_limits<int32_t>::max();
            // Clamping before truncating lets an oversized value such as 3e9 end at 2147483647,
            // and infinities are held in the same way.
            out = std::trunc (std::clamp (value, lowest, highest));
            return true;
        }

        case NamedParamLimitKind::toolNumber:
        {
            // A value that rounds to one past the last tool is no tool number either.
            const double rounded = std::round (value);
            // The lower bound tests the raw value and the upper one the rounded value. With limits
            // 1 to 99, 0.7 is refused although it rounds to 1, 99.4 gives 99, and 99.5 is refused.
            if (value < lo || rounded > hi)
                return false;
            out = rounded;
            return true;
        }

        case NamedParamLimitKind::code:
        case NamedParamLimitKind::code10:
        {
            const bool tenths = kind == NamedParamLimitKind::code10;
            // Rounding both sides to whole tenths keeps binary fractions from spoiling the match:
            // 59.1 becomes 591 on either side. The plain kind drops the fraction, so 54.9 looks
            // for 54.
            const double key = tenths ? std::round (value * 10.0) : std::trunc (value);
            for (int32_t k = 0; k < codeCount; ++k)
            {
                const double candidate = tenths ? std::round (codes[k].value * 10.0) : codes[k].value;
                if (candidate == key)
                {
                    out = codes[k].code;
                    return true;
                }
            }
            return false;
        }

        case NamedParamLimitKind::none:
            break;
    }
    return false;
}

double NamedParamLimit::CodeToValue (int32_t code) const noexcept
{
    // Without a list the code is its own value; this also keeps the last-entry fallback below from
    // indexing an empty list.
    if (codeCount <= 0)
        return static_cast<double> (code);

    for (int32_t k = 0; k < codeCount; ++k)
        if (codes[k].code == code)
            return codes[k].value;

    return codes[codeCount - 1].value;
}

//==============================================================================
const NamedParamRow* NamedParamRegistry::FindById (int32_t id) noexcept
{
    const NamedParamRow* first = GetRows();
    const NamedParamRow* last = first + GetCount();
    // The binary search needs the rows in ascending id order. It yields the first id not below the
    // wanted one, hence the test for equality afterwards.
    const NamedParamRow* row = std::lower_bound (first, last, id,
                                                 [] (const NamedParamRow& r, int32_t wanted) { return r.id < wanted; });
    return row != last && row->id == id ? row : nullptr;
}

const NamedParamRow* NamedParamRegistry::FindByName (std::string_view name) noexcept
{
    const NamedParamRow* rows = GetRows();
    // The rows are ordered by id, not by name, so the names are searched one after another.
    for (int k = 0, n = GetCount(); k < n; ++k)
        if (name == rows[k].name)
            return rows + k;
    return nullptr;
}

} // namespace Interpreter
