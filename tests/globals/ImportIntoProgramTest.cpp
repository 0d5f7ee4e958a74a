// The imports into the loaded program through the global object: the
// finished program replaces the program's text, one import runs at a time,
// and the program counts as importing while a converter runs.
#include "../interpreter/exec/RunFixture.h"

#include "core/SignalCallback.h"
#include "core/ThreadHandler.h"
#include "globals/MyGlobalsCls.h"
#include "import/cad/CSV2GCode.h"
#include "interpreter/source/ProgramCls.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Keeps the latest code and the number of signals of one import. The members are atomic because
// the import signals from its worker while the test thread reads. Starting last at -1 tells "never
// signalled" apart from the result 0.
struct CodeCounter : Corvantix::SignalCallback
{
    void Signal (int code) override
    {
        last.store (code);
        ++count;
    }
    std::atomic<int> last { -1 };
    std::atomic<int> count { 0 };
};

/** Holds an import at its first progress report until released (bounded). */
struct HeldImport : Corvantix::ThreadHandler
{
    bool ThreadProgress (std::thread::id id, double progress) override
    {
        // exchange returns the old value, so only the first report below 100 blocks and later ones
        // pass straight through. A report of 100 never claims the hold.
        if (progress < 100.0 && ! held.exchange (true))
        {
            entered.signal();
            // The wait gives up after ten seconds, so a test that ends early cannot leave the
            // worker blocked for good.
            release.wait (10000);
        }
        return Corvantix::ThreadHandler::ThreadProgress (id, progress);
    }
    std::atomic<bool> held { false };
    juce::WaitableEvent entered, release;
};

struct Ready
{
    Ready()
    {
        RunTest::DefaultSettings();
        Interpreter::BuildCodeRowIndexes();
    }
};
}

TEST (ImportIntoProgram, TheProgramIsReplacedAndNamedAfterTheFile)
{
    Ready ready;
    MyGlobalsCls g;
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("points.csv");
    file.replaceWithText ("1 2\n3 4\n");
    g.program.lines.AddLine ("G0 X99");

    CodeCounter done;
    ASSERT_TRUE (g.StartImport (std::make_unique<CSV2GCode> (file), nullptr, &done));
    ASSERT_TRUE (g.importWorker.Wait (60000));
    EXPECT_EQ (done.count.load(), 1);
    EXPECT_EQ (done.last.load(), 0);
    EXPECT_FALSE (g.program.IsImporting());
    // Two points give two moves, and the converter adds five lines around them: 2 + 5 = 7. The
    // 10000 points of the next test give 10005 in the same way.
    ASSERT_EQ (g.program.lines.GetLineCount(), 7);
    EXPECT_EQ (g.program.lines.GetLine (0), "%");
    EXPECT_EQ (g.program.lines.GetLine (4), "G01 X1.0 Y2.0");
    EXPECT_EQ (g.program.lines.GetFileName(), file.getFullPathName().toWideCharPointer());
}

TEST (ImportIntoProgram, OneImportAtATime)
{
    Ready ready;
    MyGlobalsCls g;
    CorvantixTest::TempFolder folder;
    const juce::File file = folder.File ("points.csv");
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += std::to_string (i) + " 1\n";
    file.replaceWithText (text);

    HeldImport held;
    CodeCounter first, second;
    ASSERT_TRUE (g.StartImport (std::make_unique<CSV2GCode> (file), &held, &first));
    // From here the worker is parked inside its progress report, so the checks up to the release
    // see a running import without a race.
    ASSERT_TRUE (held.entered.wait (10000));
    EXPECT_TRUE (g.IsImportRunning());
    EXPECT_TRUE (g.program.IsImporting());
    // The program was closed when the converter opened its file.
    EXPECT_EQ (g.program.lines.GetLineCount(), 0);
    // A refused import returns false and never signals its callback, so second stays at 0.
    EXPECT_FALSE (g.StartImport (std::make_unique<CSV2GCode> (file), nullptr, &second));
    held.release.signal();
    ASSERT_TRUE (g.importWorker.Wait (60000));
    EXPECT_EQ (first.count.load(), 1);
    EXPECT_EQ (second.count.load(), 0);
    EXPECT_FALSE (g.program.IsImporting());
    EXPECT_EQ (g.program.lines.GetLineCount(), 10000 + 5);
}
