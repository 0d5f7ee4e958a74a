// The main form's connection state and buffer value from the controller.
#include "app/MainForm.h"

#include <gtest/gtest.h>

// Runs MainForm::ConnectionState over a table. The double goes in as the bar's old value and comes
// back as the new one. State 0 means not initialised, 2 an unlocked connection with a load above
// zero, 1 the rest. Positive loads are limited: 1.7 gives 0.9999, 0.004 gives 0.01.
TEST (MainFormConnection, StateAndBufferValue)
{
    struct Case
    {
        bool init, locked;
        double util, bufferBefore;
        int state;
        double buffer;
    };
    const Case cases[] = {
        { false, false, 0.5, 0.7, 0, 0.0 },
        { false, true, 0.5, 0.7, 0, 0.7 },   // the lock keeps the bar
        { true, true, 0.5, 0.7, 1, 0.7 },
        { true, false, 1.0, 0.0, 2, 0.9999 },
        { true, false, 1.7, 0.0, 2, 0.9999 },
        { true, false, 0.004, 0.0, 2, 0.01 },
        { true, false, 0.4, 0.0, 2, 0.4 },
        { true, false, 0.0, 0.5, 1, 0.0 },
        { true, false, -1.0, 0.5, 1, 0.0 },
    };
    for (const auto& c : cases)
    {
        double buffer = c.bufferBefore;
        EXPECT_EQ (MainForm::ConnectionState (c.init, c.locked, c.util, buffer), c.state) << c.init << c.locked << c.util;
        EXPECT_DOUBLE_EQ (buffer, c.buffer) << c.init << c.locked << c.util;
    }
}
