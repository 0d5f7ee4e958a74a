/*
 * Reads and writes fold a name to lower case before they reach the map; removal looks up its key
 * as given.
 */
#include "interpreter/source/SimpleParameterTable.h"

#include <cmath>
#include <limits>

namespace Interpreter
{

namespace
{
    // Only A to Z change, whatever the locale; UTF-8 bytes pass through.
    std::string lowerCopy (const std::string& text)
    {
        std::string out (text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = (char) (c - 'A' + 'a');
        return out;
    }
}

double SimpleParameterTable::GetValue (const std::string& name, bool, bool, int)
{
    const auto it = values.find (lowerCopy (name));
    // NaN marks an unset name.
    return it != values.end() ? it->second : std::numeric_limits<double>::quiet_NaN();
}

bool SimpleParameterTable::SetValue (const std::string& name, bool, bool, double value, int, bool)
{
    values[lowerCopy (name)] = value;
    return true;
}

bool SimpleParameterTable::RemoveByKey (const std::string& key)
{
    // The key must already be lower-case: "Depth" finds nothing, "depth" does.
    return values.erase (key) > 0;
}

} // namespace Interpreter
