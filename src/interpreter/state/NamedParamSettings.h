#pragma once

#include "interpreter/state/NamedParamSettingsStandIn.h"

namespace Interpreter
{

/** The settings record that the named parameters read and write.

    The settings-bound rows of the parameter table name the settings record's
    fields by their settings keys; the generated code reaches them through
    NamedParamSettings(). Until the program's settings record is built, a
    record generated from the same table with exactly those fields stands in
    for it; binding the named parameters to the real record means pointing this
    alias and function at it, nothing else. */
using NamedParamSettingsRecord = NamedParamSettingsStandIn;

/** The current settings: the one global record every subsystem reads. */
NamedParamSettingsRecord& NamedParamSettings() noexcept;

} // namespace Interpreter
