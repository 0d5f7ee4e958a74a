// The engine's operator dialogs: message comments and errors as alerts with
// their repeat count, the program's custom dialog with its values, and OK and
// Cancel pressed from another thread.

#include "EngineTestSupport.h"

#include <cmath>

using namespace EngineTest;

// Runs short programs through the engine and checks that a dialog they open holds the motion until
// the operator answers. A test loads and starts a program, polls with WaitFor until the dialog is
// shown, then presses a button through SendDialogButtonsASync from a short-lived thread. OK lets
// the program go on to M30, while Cancel ends it with a stop. The ended runs are counted, so a run
// that reports its end twice fails. Counting of repeated alerts is checked without a run.
TEST_F (Engine, MessageCommentWaitsForOkFromAnotherThread)
{
    Start();
    Load ("G21 G90 G0 X0\nG1 X2 F1200\n(msg,Title|Hello\\world)\nG1 X4\n(msg,|starts with a bar)\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return engine->IsDialogShown() && ! dialogs.Alerts().empty(); }));
    // The bar splits the comment into title and text, and the backslash becomes a line break.
    EXPECT_EQ (dialogs.Alerts()[0].title, "Title");
    EXPECT_EQ (dialogs.Alerts()[0].text, "Hello\nworld");
    EXPECT_EQ (dialogs.Alerts()[0].icon, MotionEngineDialogs::iconInformation);
    // The message is shown when its record is reached, while the controller
    // may still be running the move before it: that move ends, and nothing
    // after the message runs until the operator answers.
    ASSERT_TRUE (WaitFor ([&] { return std::abs (MachineAxis (0) - 2.0) < 1e-3 && engine->IsDialogShown(); }))
        << MachineAxis (0);
    // At F1200 the axis makes 20 mm per second, so 100 ms would carry it well past X2 if G1 X4 had
    // been let through.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_NEAR (MachineAxis (0), 2.0, 1e-3) << "the program waits for the operator";

    juce::WaitableEvent pressed;
    std::thread pendant ([&] { engine->SendDialogButtonsASync (true, false, &pressed); });
    pendant.join();
    ASSERT_TRUE (pressed.wait (1000));

    ASSERT_TRUE (WaitFor ([&] { return dialogs.Alerts().size() == 2; }));
    EXPECT_EQ (dialogs.Alerts()[1].title, "");
    // A bar with nothing before it separates no title: it stays in the text and the title is
    // empty.
    EXPECT_EQ (dialogs.Alerts()[1].text, "|starts with a bar");
    std::thread ([&] { engine->SendDialogButtonsASync (true, false, nullptr); }).join();
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    EXPECT_EQ (ended.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 4.0, 1e-3);
    EXPECT_EQ (host.onStop.load(), 0);
}

TEST_F (Engine, CancelOnADialogEndsTheRunLikeAStop)
{
    Start();
    Load ("G21 G90 G0 X0\nG1 X2 F1200\n(msg,Stop here?)\nG1 X4\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return engine->IsDialogShown(); }));
    std::thread ([&] { engine->SendDialogButtonsASync (false, true, nullptr); }).join();
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    ASSERT_TRUE (WaitFor ([&] { return host.onStop.load() == 1; }));
    EXPECT_EQ (ended.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 2.0, 1e-3);
}

TEST_F (Engine, RepeatedAlertsCountUpAndKeepTheirCount)
{
    engine->ShowDialogAlert (MotionEngineDialogs::iconWarning, "Error", "A");
    engine->ShowDialogAlert (MotionEngineDialogs::iconWarning, "Error", "A");
    engine->ShowDialogAlert (MotionEngineDialogs::iconWarning, "Error", "A");
    EXPECT_EQ (dialogs.ShownText(), "A (3)");
    EXPECT_EQ (dialogs.Alerts().size(), 1u);
    dialogs.PressButtons (true, false, nullptr);
    EXPECT_FALSE (engine->IsDialogShown());

    engine->ShowDialogAlert (MotionEngineDialogs::iconWarning, "Error", "A");
    engine->ShowDialogAlert (MotionEngineDialogs::iconWarning, "Error", "A");
    EXPECT_EQ (dialogs.ShownText(), "A (2)");
    // A new text is shown without a number but does not restart the count: it stands at 2 from the
    // two A's, so the next B reads 3. Closing the alert does restart it, as the A (2) above shows.
    engine->ShowDialogAlert (MotionEngineDialogs::iconWarning, "Error", "B");
    EXPECT_EQ (dialogs.ShownText(), "B");
    engine->ShowDialogAlert (MotionEngineDialogs::iconWarning, "Error", "B");
    EXPECT_EQ (dialogs.ShownText(), "B (3)");

    // Both flags clear only signals the event.
    juce::WaitableEvent done;
    engine->SendDialogButtonsASync (false, false, &done);
    // A wait of 0 does not block, so this passes only if the event was signalled before the call
    // returned.
    EXPECT_TRUE (done.wait (0));
    EXPECT_TRUE (engine->IsDialogShown());
    dialogs.PressButtons (false, true, nullptr);
    EXPECT_FALSE (engine->IsDialogShown());
    EXPECT_TRUE (engine->IsIdle()) << "Cancel with no run ends nothing";
}

TEST_F (Engine, CustomDialogSetsTheProgramsParameters)
{
    Start();
    Load ("G21 G90 G0 X0 Y0\n"
          "(dlgname,Measure)\n"
          "(dlg,Depth,def=3,min=0,max=10)\n"
          "(dlgshow)\n"
          "G1 X#<depth> F1200\n"
          "M30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return dialogs.IsCustomOpen(); }));
    const auto shown = dialogs.Customs().back();
    EXPECT_EQ (shown.title, "Measure");
    ASSERT_GE (shown.items.size(), 1u);
    EXPECT_EQ (shown.items[0].caption, "Depth");
    EXPECT_DOUBLE_EQ (shown.items[0].value, 3.0);

    // The answers are set before OK is pressed, one per item in the order shown. The 7 lies within
    // 0 to 10 and differs from the default 3, so the final X tells an entered value from an
    // untouched one.
    dialogs.nextValues.assign (shown.items.size(), 0.0);
    dialogs.nextValues[0] = 7.0;
    std::thread ([&] { engine->SendDialogButtonsASync (true, false, nullptr); }).join();
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    EXPECT_EQ (ended.load(), 1);
    EXPECT_NEAR (MachineAxis (0), 7.0, 1e-3) << "the program moved by the entered value";
}
