/*
 * Hands a pending emergency stop request to SetEStop and returns false when none waits.
 */
#include "controllers/ControllerCls.h"

#include "controllers/ControllerEStopRequest.h"

bool ControllerCls::ServiceEStopRequest()
{
    auto* box = estopBox.load();
    if (box == nullptr || ! box->IsPending())
        return false;
    return box->Deliver ([this] (bool on) { return SetEStop (on ? 1 : 0); });
}
