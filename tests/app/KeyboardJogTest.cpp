// The keyboard jog: the directions of the jog commands and what the device
// is told for the keys held now.
#include "app/KeyboardJog.h"

#include <gtest/gtest.h>

// Checks the two static functions of the keyboard jog with tables, without a device. DirectionsOf
// turns a command id into direction bits; Decide compares the bits held now with the last ones and
// the state of the jog, and answers with an action and whether to clear the step.
TEST (KeyboardJog, DirectionsOfTheJogCommands)
{
    struct Case
    {
        int id, bits;
    };
    // Bits add up when a command moves in two directions: 1019 gives 1 | 4 = 5. Different ids may
    // share bits, as 1001 and 1027 do, and 1000 and 1053 give none.
    const Case cases[] = {
        { 1000, 0 }, { 1001, 1 }, { 1002, 2 }, { 1004, 8 }, { 1018, 131072 }, { 1019, 1 | 4 }, { 1022, 2 | 8 },
        { 1026, 8192 | 32768 }, { 1027, 1 }, { 1044, 131072 }, { 1045, 1 | 4 }, { 1052, 8192 | 32768 }, { 1053, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KeyboardJog::DirectionsOf (c.id), c.bits) << c.id;
}

TEST (KeyboardJog, HeldKeysStartAndReleasedKeysStop)
{
    using A = KeyboardJog::Action;
    struct Case
    {
        const char* name;
        int mask;
        bool stepKey, running, runningStep;
        int lastMask;
        bool lastStep, continuousStep;
        A action;
        bool clearStep;
    };
    // The rows show that a held step key acts only when the mask changes: 1 after 1 gives none,
    // while 1 | 4 after 1 starts a new step. A held continuous key gives startContinuous again
    // even while running.
    const Case cases[] = {
        { "key pressed, idle", 2, false, false, false, 0, false, false, A::startContinuous, false },
        { "key held, running", 2, false, true, false, 2, false, false, A::startContinuous, false },
        { "key released, running", 0, false, true, false, 2, false, false, A::stop, true },
        { "step key while a continuous jog runs", 2, true, true, false, 2, false, false, A::stop, false },
        { "step key while running, continuous step set", 2, true, true, false, 2, false, true, A::stop, true },
        { "step key, idle", 1, true, false, false, 0, false, false, A::startStep, false },
        { "step key, a step pending", 1, true, false, true, 1, false, false, A::none, false },
        { "released after a step", 0, false, false, false, 1, true, false, A::stop, true },
        { "nothing held, nothing before", 0, false, false, false, 0, false, false, A::none, false },
        // Auto-repeat of a held step key: while its step moves, and after it ended.
        { "step key held, its step moving", 1, true, true, true, 1, true, false, A::none, false },
        { "step key held, its step done", 1, true, false, false, 1, true, false, A::none, false },
        { "step key held, continuous step set", 1, true, true, true, 1, true, true, A::none, false },
        { "a second step key joins a held one", 1 | 4, true, false, false, 1, true, false, A::startStep, false },
    };
    for (const auto& c : cases)
    {
        const auto d = KeyboardJog::Decide (c.mask, c.stepKey, c.running, c.runningStep, c.lastMask, c.lastStep,
                                            c.continuousStep);
        EXPECT_EQ (d.action, c.action) << c.name;
        EXPECT_EQ (d.clearStep, c.clearStep) << c.name;
    }
}
