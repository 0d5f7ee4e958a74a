#pragma once

#include "core/Position.h"
#include "expression/Callback.h"

#include <string>

namespace Interpreter
{

/** The hook for metamorphosis (M58): a correction of positions that a program
    could switch on between the coordinate system and the machine.

    No correction is built in: IsActive always answers false, so the conversions
    and the move handlers never take the metamorphosis step whatever metaEnabled
    says, and Forward and Inverse hand back the position they are given. It holds
    no data; the modal state embeds one so that a correction can be added here
    without touching its callers. As an expression callback it ignores every
    outcome, so a correction written as expressions can be evaluated with it. */
class MetaCls : public Corvantix::ExpressionUtils::Callback
{
public:
    MetaCls() = default;
    MetaCls (const MetaCls&) = default;
    MetaCls& operator= (const MetaCls&) = default;

    void OnResult (const std::string&, const std::string&, double) override {}
    void OnError (const std::string&, const std::string&) override {}

    bool IsActive() const noexcept { return false; }

    POSITION Forward (const POSITION& p) const noexcept { return p; }
    POSITION Inverse (const POSITION& p) const noexcept { return p; }
};

} // namespace Interpreter
