#pragma once

#include "controllers/ControllerCls.h"

/** The controller installed whenever no device is connected, so that the
    holder's controller is never null between start-up and shut-down. It is
    never ready and does nothing: Open fails, Update answers 0 and every other
    operation keeps the base behaviour (0, false or null), so every forwarder of
    the machine state answers 0 while it is installed. Its identity is the
    base's: device type 0, firmware 0, required version -1, serial 0. */
class ControllerDummy : public ControllerCls
{
public:
    ControllerDummy() = default;

    bool Open() override { return false; }
    void Close() override {}
    int Update (int minIntervalMs) override { return 0; }
    /** Nothing to read; a connection installs another controller and wakes the engine. */
    int GetIdleUpdateMs() override { return idleUpdateSelfReported; }
    bool IsReady() override { return false; }
};
