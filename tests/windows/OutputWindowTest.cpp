// The output window over the global log queue: markers, rows read in place
// (also after the queue dropped its oldest lines), Pin, Copy, Clear and Copy
// Line, updates from other threads that only post (one at a time, however
// many lines come), and its rendering.
#include "globals/FormStandIn.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "windows/output/Comp_Output.h"

#include <gtest/gtest.h>

#include <thread>

using CorvantixTest::MatchesReference;
using CorvantixTest::RenderComponent;

namespace
{
// The log queue is global, so the fixture empties it before and after each test, and row numbers
// can be counted from zero.
class OutputWindow : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        MyGlobals.LogClear();
        window = std::make_unique<Comp_Output> (false);
        window->UpdateAppearance();
        window->setSize (500, 200);
    }

    // The window goes first, while the queue it reads and the look it draws with are still in
    // place.
    void TearDown() override
    {
        window.reset();
        MyGlobals.LogClear();
        LookFixture::TearDown();
    }

    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // Passing true ends the line, so n calls leave n ended lines and an empty current one, which
    // counts as a row: three calls give four rows.
    static void logLines (int n, const char* prefix = "line ")
    {
        for (int i = 0; i < n; ++i)
            MyGlobals.LogAppend (prefix + juce::String (i), true);
    }

    std::unique_ptr<Comp_Output> window;
};
} // namespace

TEST_F (OutputWindow, MarkersSetTheFlagsInAnyOrderAndTheScanEnds)
{
    // The scan takes markers of two characters from the start and stops at the first that is none.
    // In the first case three markers are used up and the text starts at index 6; in "|x|bOther"
    // the scan stops at index 0, so the later |b stays part of the text.
    const struct
    {
        const char* line;
        bool attention, bold, italic;
        const char* text;
    } cases[] = {
        { "|!|b|iGCode Error:", true, true, true, "GCode Error:" },
        { "|i|bBoth", false, true, true, "Both" },
        { "|b|b|bRepeated", false, true, false, "Repeated" },
        { "|!", true, false, false, "" },
        { "|x|bOther", false, false, false, "|x|bOther" },
        { "|", false, false, false, "|" },
        { "plain |b", false, false, false, "plain |b" },
        { "", false, false, false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const juce::String line (c.line);
        const auto m = Comp_Output::ParseMarkup (line);
        EXPECT_EQ (m.attention, c.attention);
        EXPECT_EQ (m.bold, c.bold);
        EXPECT_EQ (m.italic, c.italic);
        EXPECT_EQ (line.substring (m.textStart), c.text);
    }
}

TEST_F (OutputWindow, RowsAreTheQueuesLinesAndFollowItsLimit)
{
    MyGlobals.initialised.store (false);   // no view host: the window is refreshed by hand
    logLines (3);
    window->Update();
    EXPECT_EQ (window->GetList().getNumRows(), 4) << "three ended lines and the current empty one";
    EXPECT_EQ (window->GetLineForCopy (1), "line 1");
    EXPECT_EQ (window->GetLineForCopy (99), juce::String()) << "a row the queue no longer holds is empty";

    // With N as the limit, the queue would now hold the 3 first lines, N + 5 new ones and the
    // current empty one, N + 9 in all. The 9 oldest are dropped, which are the 3 first and "more
    // 0" to "more 5", so row 0 is "more 6".
    logLines (MyGlobalsCls::maxLogLines + 5, "more ");
    window->Update();
    EXPECT_EQ (window->GetList().getNumRows(), MyGlobalsCls::maxLogLines);
    EXPECT_EQ (window->GetLineForCopy (0), "more 6") << "row 0 is the oldest line still held";

    // Clear empties the window at once; Copy then copies nothing.
    auto* clear = dynamic_cast<MyToolbarButton*> (window->FindToolbarItem (Comp_Output::itemClear));
    ASSERT_NE (clear, nullptr);
    window->OnToolbarButton (clear);
    EXPECT_EQ (window->GetList().getNumRows(), 0);
    EXPECT_EQ (Comp_Output::CopyAllLines(), juce::String());
    MyGlobals.LogAppend ("|!a", true);
    // This line is left open, yet the copy below closes it with a line break like the ended one.
    MyGlobals.LogAppend ("b", false);
    EXPECT_EQ (Comp_Output::CopyAllLines(), "|!a\nb\n") << "lines as stored, markers included";
}

TEST_F (OutputWindow, PinKeepsTheEndInViewAndOffLeavesTheViewWhereItIs)
{
    MyGlobals.initialised.store (false);
    logLines (200);
    window->Update();
    auto& list = window->GetList();
    const int bottom = list.getViewport()->getViewPositionY();
    EXPECT_GT (bottom, 0) << "pinned: the end of the log is shown";

    auto* pin = dynamic_cast<MyToolbarButton*> (window->FindToolbarItem (Comp_Output::itemPin));
    ASSERT_NE (pin, nullptr);
    EXPECT_TRUE (pin->getToggleState());
    // The state is set without a notification because the handler is called by hand on the next
    // line; a click would do both.
    pin->setToggleState (false, juce::dontSendNotification);
    window->OnToolbarButton (pin);
    EXPECT_FALSE (window->IsPinned());
    // The view is moved away from the end first, so that any scrolling by the next update would
    // show.
    list.getViewport()->setViewPosition (0, 0);
    logLines (50, "later ");
    window->Update();
    EXPECT_EQ (list.getViewport()->getViewPositionY(), 0) << "without pin new lines do not move the view";

    pin->setToggleState (true, juce::dontSendNotification);
    window->OnToolbarButton (pin);
    EXPECT_EQ (list.getViewport()->getViewPositionY(), 0) << "pin takes effect at the next update";
    MyGlobals.LogAppend ("last", true);
    window->Update();
    // The list has grown since the first update, so its end lies farther down than the position
    // noted then.
    EXPECT_GT (list.getViewport()->getViewPositionY(), bottom);
}

TEST_F (OutputWindow, LinesFromAnotherThreadPostOneUpdateAtATime)
{
    // The window as the main form reaches it: through the log's view host.
    struct Host : CorvantixTest::FormStandIn
    {
        Comp_Output* out = nullptr;
        // LogUpdated runs on the writer thread, so the counter is atomic.
        std::atomic<int> calls { 0 };
        void LogUpdated() override
        {
            ++calls;
            out->Update();
        }
    } host;
    host.out = window.get();
    // The host is complete, with its window set, before it is handed over, and the flag is raised
    // last, so no line can reach a half-built host.
    MyGlobals.SetUIHost (&host);
    MyGlobals.initialised.store (true);

    constexpr int lines = 20000;
    std::thread writer ([] { logLines (lines, "worker "); });
    // The writer is joined before the message loop runs. All 20000 calls have then come in from
    // the other thread while no posted update could be carried out, which is what the pending flag
    // and the unmoved view below rely on.
    writer.join();
    EXPECT_EQ (host.calls.load(), lines) << "every line reached the window";
    EXPECT_TRUE (window->IsUpdatePending()) << "one update waits for the message thread";
    auto* view = window->GetList().getViewport();
    EXPECT_EQ (view->getViewPositionY(), 0) << "nothing was done off the message thread";
    pump();
    EXPECT_FALSE (window->IsUpdatePending());
    EXPECT_GT (view->getViewPositionY(), 0) << "the posted update scrolled to the end";

    // The host is a local object, so the global log has to let go of it before the test returns;
    // otherwise the next line logged would call into a destroyed object.
    MyGlobals.initialised.store (false);
    MyGlobals.SetUIHost (nullptr);
}

TEST_F (OutputWindow, RendersMarkedLinesInTheirFacesAndColours)
{
    MyGlobals.initialised.store (false);
    MyGlobals.LogAppend ("Program run ended", true);
    MyGlobals.LogAppend ("|!|b|iGCode Error:", true);
    MyGlobals.LogAppend ("|!  Line:3 G1 X", true);
    MyGlobals.LogAppend ("|bBold |iand italic", true);
    MyGlobals.LogAppend ("|i|bBold italic", true);
    window->setSize (360, 130);
    window->Update();
    // Selecting a row after the update brings the selected look into the image as well.
    window->GetList().selectRow (0);
    EXPECT_TRUE (MatchesReference (RenderComponent (*window), "windows/output-window.png", { 24, 40 }));
}
