#pragma once

#include "expression/DeviceServices.h"
#include "expression/Evaluator.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace SoundTest
{
/** Device services that hand out what the test put in (null by default). */
struct TestDeviceServices final : Corvantix::ExpressionUtils::DeviceServices
{
    Corvantix::ExpressionUtils::SoundOutput* GetSound() override { return sound; }
    Corvantix::ExpressionUtils::MidiOutput* GetMidiOut() override { return midiOut; }
    Corvantix::ExpressionUtils::MidiInput* GetMidiIn() override { return midiIn; }

    Corvantix::ExpressionUtils::SoundOutput* sound = nullptr;
    Corvantix::ExpressionUtils::MidiOutput* midiOut = nullptr;
    Corvantix::ExpressionUtils::MidiInput* midiIn = nullptr;
};

/** Runs the text, expecting no error, and gives its value. */
inline double EvalOk (Corvantix::ExpressionUtils::Evaluator& evaluator, const std::string& text)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    std::string error;
    EXPECT_TRUE (evaluator.Execute (text, value, error)) << text << ": " << error;
    return value;
}
}
