// The splash screen: its version lines, showing it without waiting, and its
// removal by a click or by its time running out.
#include "shell/Splash.h"
#include "support/gui/LookFixture.h"

namespace
{
class SplashTest : public CorvantixTest::LookFixture {};

/** Runs the message loop until the splash is gone or the time is up. */
bool goneWithin (juce::Component::SafePointer<juce::Component>& splash, int ms)
{
    // The guard turns null when the component is deleted, so the splash's own deletion ends the
    // loop early. Messages run in slices of 20 ms, so the wait can overrun its limit by about one
    // slice.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (splash != nullptr && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return splash == nullptr;
}

/** A left click on the component, as the window system delivers it. */
void click (juce::Component& c)
{
    // A component has a peer only while it is on the desktop, so the splash must be shown before
    // this is called. A failed assertion leaves this function alone; the caller carries on to its
    // own check.
    auto* peer = c.getPeer();
    ASSERT_NE (peer, nullptr);
    const juce::Point<float> pos (10.0f, 10.0f);
    const auto now = juce::Time::currentTimeMillis();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    // Press and release share one point, so the pair counts as a click and not a drag. The empty
    // modifiers of the second event are what lift the button.
    peer->handleMouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, now);
    peer->handleMouseEvent (source, pos, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f, now + 10);
}
}

TEST (SplashLines, HardwareLineGroupsTheFirmwareDateAndMarksTheSimulator)
{
    // The digits split after the fourth and the sixth: 20211115 gives 2021.11.15, 123456789 loses
    // its ninth digit, and 123 keeps both dots with nothing between or after them. Without init
    // the line is empty whatever else is given; device 0, device 1 or version 0 gives dashes.
    const struct { bool init; int device, version; const char* expected; } cases[] = {
        { false, 5, 20211115, "" },
        { true, 1, 20211115, "HW: ---" },
        { true, 0, 20211115, "HW: ---" },
        { true, 5, 0, "HW: ---" },
        { true, 5, 20211115, "HW: 2021.11.15" },
        { true, 5, 202111, "HW: 2021.11." },
        { true, 5, 123, "HW: 123.." },
        { true, 5, 123456789, "HW: 1234.56.78" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Splash::HardwareLine (c.init, c.device, c.version), c.expected) << c.version;
    EXPECT_EQ (Splash::SoftwareLine(), "SW: 2021.11.15");
}

TEST_F (SplashTest, HiddenStartShowsNone)
{
    EXPECT_EQ (Splash::ShowAtStart (true), nullptr);
}

TEST_F (SplashTest, ShowingReturnsAtOnceAndAClickRemovesIt)
{
    const auto before = juce::Time::getMillisecondCounter();
    juce::Component::SafePointer<juce::Component> splash (Splash::ShowAtStart (false));
    ASSERT_NE (splash.getComponent(), nullptr) << "needs a display (xvfb-run)";
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 5000u) << "showing does not wait for the delay";
    EXPECT_TRUE (splash->isOnDesktop());
    EXPECT_EQ (splash->getWidth(), 400);
    EXPECT_EQ (splash->getHeight(), 180);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_NE (splash.getComponent(), nullptr) << "still up before any click";
    click (*splash);
    EXPECT_TRUE (goneWithin (splash, 2000));
}

TEST_F (SplashTest, SplashDeletesItselfAfterItsDelay)
{
    juce::Component::SafePointer<juce::Component> splash (Splash::Show (0.2));
    ASSERT_NE (splash.getComponent(), nullptr);
    juce::Component::SafePointer<juce::Component> about (Splash::Show (Splash::aboutSeconds));
    EXPECT_TRUE (goneWithin (splash, 3000));
    EXPECT_NE (about.getComponent(), nullptr) << "each splash lives on its own";
    // This splash is still up when the test ends, so the test has to delete it. Had it gone
    // already, the guard would yield null and the delete would do nothing.
    delete about.getComponent();
}
