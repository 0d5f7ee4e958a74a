// The "jog" function: what it hands the jog device, and its messages.
#include "TestDeviceServices.h"
#include "expression/Evaluator.h"
#include "expression/PreviewRun.h"
#include "expression/ScriptJogSink.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
// Keeps each jog request and answers the panel's questions with three different numbers, so a test
// can tell from the stored value which one the function picked.
struct RecordingJog final : Corvantix::ExpressionUtils::ScriptJogSink
{
    struct Call
    {
        int step;
        std::vector<double> direction;
        double speed, value;
    };
    void SetScriptJog (int step, const double direction[9], double speed, double value) override
    {
        // The pointer stands for nine axis values, which are copied here so that the record does
        // not depend on the caller's array.
        calls.push_back ({ step, { direction, direction + 9 }, speed, value });
    }
    void GetCurrentJog (double& speed, double& step, double& round) const override
    {
        speed = 7.0;
        step = 0.25;
        round = 0.5;
    }
    std::vector<Call> calls;
};

// Offers a jog device and nothing else; the other devices are null.
struct JogServices final : Corvantix::ExpressionUtils::DeviceServices
{
    Corvantix::ExpressionUtils::SoundOutput* GetSound() override { return nullptr; }
    Corvantix::ExpressionUtils::MidiOutput* GetMidiOut() override { return nullptr; }
    Corvantix::ExpressionUtils::MidiInput* GetMidiIn() override { return nullptr; }
    Corvantix::ExpressionUtils::ScriptJogSink* GetJog() override { return &jog; }
    RecordingJog jog;
};

// The evaluator holds a pointer to services. Members are destroyed in reverse order, so services
// must stay declared before evaluator to outlive it.
class JogBuiltIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        evaluator.SetDeviceServices (&services);
    }

    JogServices services;
    Corvantix::ExpressionUtils::Evaluator evaluator;
};
}

TEST_F (JogBuiltIn, HandsTheRequestWithThePanelsValues)
{
    EXPECT_EQ (SoundTest::EvalOk (evaluator, "jog(0, 1, -0.01, 0)"), 0.0);
    // The long form: a step flag followed by all nine axes.
    EXPECT_EQ (SoundTest::EvalOk (evaluator, "jog(1, 0, 0, 0, 0.5, 0, 0, 0, 0, -2)"), 0.0);
    EXPECT_EQ (SoundTest::EvalOk (evaluator, "jog(nan(), 0.02, 0, 0)"), 0.0);
    ASSERT_EQ (services.jog.calls.size(), 3u);

    const auto& c = services.jog.calls[0];
    EXPECT_EQ (c.step, 0);
    // The short form fills the first three axes and leaves the other six at 0. -0.01 is raised to
    // -0.025 and keeps its sign, while 1 is large enough to pass unchanged.
    EXPECT_EQ (c.direction, (std::vector<double> { 1, -0.025, 0, 0, 0, 0, 0, 0, 0 })) << "small values are raised, 0 stays";
    EXPECT_EQ (c.speed, 7.0);
    EXPECT_EQ (c.value, 0.5) << "a continuous jog takes the rounding";

    const auto& s = services.jog.calls[1];
    EXPECT_EQ (s.step, 1);
    // Both values are beyond the minimum of 0.025 and arrive as given, each on its own axis.
    EXPECT_EQ (s.direction, (std::vector<double> { 0, 0, 0, 0.5, 0, 0, 0, 0, -2 }));
    EXPECT_EQ (s.value, 0.25) << "a step jog takes the step";

    EXPECT_EQ (services.jog.calls[2].step, 0) << "NaN is not a step";
    // 0.02 is raised to the minimum, so a NaN as step does not keep the axes from being handled.
    EXPECT_EQ (services.jog.calls[2].direction[0], 0.025);
}

TEST_F (JogBuiltIn, APreviewNeverJogs)
{
    {
        // The mark holds for as long as this object lives, so the inner block decides where the
        // preview ends.
        const Corvantix::ExpressionUtils::PreviewRunMark preview (true);
        // The answer is the same as for a real jog; only the empty list of calls shows the
        // difference.
        EXPECT_EQ (SoundTest::EvalOk (evaluator, "jog(1, 1, 0, 0)"), 0.0);
    }
    EXPECT_TRUE (services.jog.calls.empty());
    // The same text now reaches the device, which proves that the mark was lifted and that the
    // call itself was valid.
    EXPECT_EQ (SoundTest::EvalOk (evaluator, "jog(1, 1, 0, 0)"), 0.0);
    EXPECT_EQ (services.jog.calls.size(), 1u);
}

TEST_F (JogBuiltIn, Messages)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The last two rows fix the order of the checks: with only the step wrong the message names
    // parameter 1, but with a wrong axis as well the axis message wins.
    const Case cases[] = {
        { "jog(0, 1, 0)", "Function 'jog' expects 4 or 10 parameters." },
        { "jog(0, 1, 0, 0, 0)", "Function 'jog' expects 4 or 10 parameters." },
        { "jog(0, 1, 'a', 0)", "Function 'jog' expects 'Value' parameter." },
        { "jog('a', 1, 0, 0)", "Function 'jog' expects 'Value' parameter 1." },
        { "jog('a', 'b', 0, 0)", "Function 'jog' expects 'Value' parameter." },   // the axes first
    };
    for (const auto& c : cases)
    {
        double value = 0.0;
        std::string error;
        EXPECT_FALSE (evaluator.Execute (c.text, value, error)) << c.text;
        // Searched for rather than compared, so the error may carry more text around the message.
        EXPECT_NE (error.find (c.message), std::string::npos) << c.text << ": " << error;
    }
    // Arguments are checked before anything is handed on, so none of the refused calls reached the
    // device.
    EXPECT_TRUE (services.jog.calls.empty());

    // Without a jog device the call does nothing and answers 0.
    Corvantix::ExpressionUtils::Evaluator bare;
    EXPECT_EQ (SoundTest::EvalOk (bare, "jog(0, 1, 0, 0)"), 0.0);
}
