#include "interpreter/state/ProgramDefaults.h"

namespace Interpreter
{

ProgramDefaults ProgramDefaults::FromSettings()
{
    // The settings record does not exist yet: until it does, the defaults of the
    // settings file stand in for it.
    return {};
}

bool OperatorUnitsAreInches()
{
    return false;
}

} // namespace Interpreter
