#include "interpreter/state/HostInfoCls.h"

namespace Interpreter
{

const HostInfoCls& HostInfoCls::Defaults() noexcept
{
    // Immutable: the default answers only, shared by every modal state without
    // host information.
    static const HostInfoCls defaults;
    return defaults;
}

} // namespace Interpreter
