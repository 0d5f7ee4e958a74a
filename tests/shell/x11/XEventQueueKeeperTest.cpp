#include <juce_gui_basics/juce_gui_basics.h>

#include "XCloseRequest.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
struct ClosableWindow final : juce::DocumentWindow
{
    ClosableWindow()
        : juce::DocumentWindow ("Close request", juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
    {
        setBounds (100, 100, 240, 160);
    }

    void closeButtonPressed() override { closeRequests++; }

    int closeRequests = 0;
};

bool pumpUntil (const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return done();
}
} // namespace

// The test runner keeps the queue as the application does. Without it (run
// this with a library preloaded that makes XSetAfterFunction do nothing) the
// request waits in Xlib's queue until some other event reaches the window.
TEST (XEventQueueKeeper, ACloseRequestReadIntoXlibsQueueByAnotherCallStillArrives)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs an X display";

    ClosableWindow window;
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window.getPeer() != nullptr && window.isShowing(); }, 5000));
    // Let the mapping's own events pass first.
    pumpUntil ([] { return false; }, 300);
    ASSERT_EQ (window.closeRequests, 0);

    ASSERT_TRUE (SendCloseRequestIntoXlibsQueue (window.getPeer()->getNativeHandle()));
    EXPECT_TRUE (pumpUntil ([&] { return window.closeRequests > 0; }, 3000));
    EXPECT_EQ (window.closeRequests, 1);
}
