// Scripts' custom dialogs against the system's libpython3.11: built from a
// script thread, shown modally while the message loop runs, pressed as the
// operator would, and read after they closed.
#include "commands/python/PythonCls.h"
#include "commands/python/PythonDialogHost.h"
#include "core/SignalCallback.h"
#include "globals/MyGlobalsCls.h"
#include "app/PythonDialogs.h"

#include <gtest/gtest.h>

#include <atomic>

// The interpreter keeps memory that finalising does not give back (see the
// suppression file, which ctest does not hand to these processes).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython3.11\n";
}

namespace
{
struct ThreadEnd : Corvantix::SignalCallback
{
    std::atomic<int> code { -1 };
    void Signal (int c) override { code.store (c); }
};

template <typename Done>
bool pumpUntil (Done done)
{
    for (int waited = 0; waited < 15000; waited += 5)
    {
        if (done())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return done();
}

juce::StringArray logLines()
{
    juce::StringArray lines;
    for (int i = 0; i < MyGlobals.GetLogLineCount(); ++i)
    {
        juce::String line;
        MyGlobals.GetLogLine (i, line);
        lines.add (line);
    }
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST (PythonDialogs, ScriptDialogsShowModallyAndAreReadAfterTheyClosed)
{
    if (! MyPython.Load (Corvantix::PythonCls::GetDefaultLibraryPath()))
        GTEST_SKIP() << "libpython3.11 is not available here: " << MyPython.GetLoadError();
    PythonDialogs dialogs;
    Corvantix::SetPythonDialogHost (&dialogs);
    MyGlobals.LogClear();

    ThreadEnd end;
    ASSERT_TRUE (MyPython.RunFromStringThread ("import corvantix\n"
                                               "h = corvantix.dlgNew('Values', 0, 300, 200)\n"
                                               "corvantix.dlgAddLabel(h, 'Depth of the pocket', -32768, -1, 0, 0, 0)\n"
                                               "corvantix.dlgAddInput(h, 'Depth', 5, 0, 10, 1, -32768, -1, 0, 0, 0xFF336699)\n"
                                               "ok = corvantix.dlgShow(h)\n"
                                               "values = (corvantix.dlgGetValue(h, 1), corvantix.dlgGetValue(h, 9),"
                                               " corvantix.dlgGetValue(0, 0))\n"
                                               "again = corvantix.dlgShow(h)\n"
                                               "corvantix.dlgClose(h)\n"
                                               "print(repr((ok, values[0], values[1] != values[1], values[2] != values[2],"
                                               " again, corvantix.dlgShow(h))))\n",
                                               {}, nullptr, &end));
    // OK the first time, Cancel the second.
    EXPECT_TRUE (pumpUntil ([&dialogs] { return dialogs.PressOpenDialog (true); }));
    EXPECT_TRUE (pumpUntil ([&dialogs] { return dialogs.PressOpenDialog (false); }));
    EXPECT_TRUE (pumpUntil ([&end] { return end.code.load() >= 0; }));
    EXPECT_EQ (end.code.load(), 0) << logLines().joinIntoString ("\n");
    EXPECT_EQ (logLines(), juce::StringArray ({ "(True, 5.0, True, True, False, False)" }));

    // A script waiting in a dialog is let go when the application stops.
    ThreadEnd waiting;
    ASSERT_TRUE (MyPython.RunFromStringThread ("import corvantix\ncorvantix.dlgShow(corvantix.dlgNew('t', 1, 100, 100))",
                                               {}, nullptr, &waiting));
    EXPECT_TRUE (pumpUntil ([&dialogs] { return dialogs.HasOpenDialog(); }));
    Corvantix::SetPythonDialogHost (nullptr);
    dialogs.Shutdown();
    EXPECT_TRUE (pumpUntil ([&waiting] { return waiting.code.load() >= 0; }));
    MyPython.Unload();
    EXPECT_EQ (MyPython.GetRunningThreadCount(), 0);
}

// A script that runs on the message thread (a toolbar button, an event
// expression) has nobody else to answer its dialog: the loop runs nested.
TEST (PythonDialogs, ADialogShownOnTheMessageThreadIsAnswered)
{
    PythonDialogs dialogs;
    const auto handle = dialogs.NewDialog ("Values", 0, 300, 200);
    ASSERT_NE (handle, 0u);
    dialogs.AddInput (handle, "Depth", 5, 0, 10, 1, -32768, -1, 0, 0, 0xFF336699);

    struct Operator : juce::Timer
    {
        explicit Operator (PythonDialogs& d) : dialogs (d) {}
        void timerCallback() override
        {
            if (dialogs.PressOpenDialog (true))
                stopTimer();
        }
        PythonDialogs& dialogs;
    } pressing { dialogs };
    pressing.startTimer (20);
    EXPECT_TRUE (dialogs.Show (handle));
    EXPECT_EQ (dialogs.GetValue (handle, 0), 5.0);
    EXPECT_FALSE (dialogs.HasOpenDialog());
    dialogs.Close (handle);
    dialogs.Shutdown();
}
