// A message box asked for over the pipe of an instance that has no display:
// the text goes to the log and standard error, and the instance lives on.
#include "RemoteFixture.h"

using namespace CorvantixTest;

TEST (MessageBoxWithoutDisplay, AMessageBoxIsWrittenOutInsteadOfShown)
{
    ScopedRuntimeDir runtime;
    HeadlessInstance instance (runtime, ":65000");     // no X server there
    ASSERT_TRUE (instance.IsReady());
    RawClient c (instance.socketPath);
    EXPECT_EQ (c.Ask ("msg \"hello from the pipe\""), "1");
    bool ready = false;
    for (int i = 0; i < 500 && ! ready; ++i, std::this_thread::sleep_for (std::chrono::milliseconds (10)))
        ready = c.Ask ("isuiready") == "1";
    EXPECT_TRUE (ready) << "no box is left open";
    EXPECT_EQ (instance.Stop(), 0) << "the instance lives on and ends cleanly";
}
