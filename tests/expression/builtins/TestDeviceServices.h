#pragma once

#include "expression/CameraAccess.h"
#include "expression/DeviceServices.h"
#include "expression/Evaluator.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace SoundTest
{
/** Device services that hand out what the test put in (null by default). */
struct TestDeviceServices final : Corvantix::ExpressionUtils::DeviceServices
{
    Corvantix::ExpressionUtils::SoundOutput* GetSound() override { return sound; }
    Corvantix::ExpressionUtils::MidiOutput* GetMidiOut() override { return midiOut; }
    Corvantix::ExpressionUtils::MidiInput* GetMidiIn() override { return midiIn; }
    Corvantix::ExpressionUtils::CameraAccess* GetCamera() override { return camera; }

    Corvantix::ExpressionUtils::SoundOutput* sound = nullptr;
    Corvantix::ExpressionUtils::MidiOutput* midiOut = nullptr;
    Corvantix::ExpressionUtils::MidiInput* midiIn = nullptr;
    Corvantix::ExpressionUtils::CameraAccess* camera = nullptr;
};

/** A camera that answers fixed values and remembers the last rectangle. */
struct TestCamera final : Corvantix::ExpressionUtils::CameraAccess
{
    int CamGrab() override { return 1; }
    uint32_t CamColor (int x, int y) override { return x == 10 && y == -3 ? 0xff102030u : 0u; }
    void CamRect (int x, int y, int width, int height) override { rect = { x, y, width, height }; }

    std::vector<int> rect;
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
