#pragma once

#include <string>

namespace Interpreter
{

/** What the line parser needs of a named-value store: read and write a value
    by name with the unit flags of the named-value table. The global store is
    the working modal state's named values; each call frame has a local one.
    Names are compared without regard to case; an unknown name reads NaN. */
class ParameterTableIf
{
public:
    virtual ~ParameterTableIf() = default;

    virtual double GetValue (const std::string& name, bool metric, bool noAngleConversion, int index) = 0;
    /** False when a value bound to the machine refuses the write. */
    virtual bool SetValue (const std::string& name, bool metric, bool noAngleConversion, double value, int index,
                           bool binding) = 0;
    /** Erases an entry by its exact lower-case key; false when there was none. */
    virtual bool RemoveByKey (const std::string& key) = 0;
};

} // namespace Interpreter
