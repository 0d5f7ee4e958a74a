#include "interpreter/state/NamedParamSettings.h"

namespace Interpreter
{

namespace
{
// The global settings record while the stand-in takes its place; zero-filled
// at start like the record it stands for.
NamedParamSettingsRecord currentSettings;
}

NamedParamSettingsRecord& NamedParamSettings() noexcept
{
    return currentSettings;
}

} // namespace Interpreter
