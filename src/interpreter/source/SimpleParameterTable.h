#pragma once

#include "interpreter/source/ParameterTableIf.h"

#include <unordered_map>

namespace Interpreter
{

/** A plain store of named doubles without units or machine bindings: the
    local parameters of a call frame (#0 to #999 and local names). Names are
    lower-cased on the way in, so #<Depth> and #<DEPTH> are one entry. */
class SimpleParameterTable : public ParameterTableIf
{
public:
    double GetValue (const std::string& name, bool metric, bool noAngleConversion, int index) override;
    bool SetValue (const std::string& name, bool metric, bool noAngleConversion, double value, int index,
                   bool binding) override;
    bool RemoveByKey (const std::string& key) override;

    void Clear() { values.clear(); }
    int GetCount() const { return (int) values.size(); }

private:
    std::unordered_map<std::string, double> values;
};

} // namespace Interpreter
