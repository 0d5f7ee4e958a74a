// The settings application's host in the application: every record applied
// fills the look's colour table, from the message thread or from the worker
// of an accepted settings dialog.
#include "app/ShellSettingsApplyHost.h"
#include "globals/MyGlobalsCls.h"
#include "support/gui/LookFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class ShellSettingsApplyHostTest : public CorvantixTest::LookFixture
{
protected:
    static juce::Colour menuBackground()
    {
        return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::backgroundColourId);
    }

    ShellSettingsApplyHost host { MyGlobals };
};
} // namespace

TEST_F (ShellSettingsApplyHostTest, EachAppliedRecordFillsTheLooksColours)
{
    MySettings.uiColorBack = 0xff203040u;
    ASSERT_NE (menuBackground(), juce::Colour (0xff203040u));
    host.ApplyLookAndFeelColours();
    EXPECT_EQ (menuBackground(), juce::Colour (0xff203040u)) << "on the message thread at once";

    // From a worker the look is filled on the message thread.
    MySettings.uiColorBack = 0xff405060u;
    std::thread worker ([this] { host.ApplyLookAndFeelColours(); });
    worker.join();
    for (int i = 0; i < 50 && menuBackground() != juce::Colour (0xff405060u); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (menuBackground(), juce::Colour (0xff405060u));
}
