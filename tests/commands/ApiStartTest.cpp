// The start functions of the library: the flags and profile name they set
// for the application, and their answer in a build without the application
// shell (nothing starts, and no success is reported).
#include "commands/api/ApiContext.h"
#include "commands/api/ApplicationFactory.h"
#include "commands/api/CorvantixApi.h"
#include "globals/MyGlobalsCls.h"

#include <gtest/gtest.h>

namespace
{
/** Keeps the start fields of the global object and restores them; the
    application shell's factory is taken away meanwhile, as in a build
    without the shell. */
struct SavedStartFields
{
    SavedStartFields() { SetApplicationFactory (nullptr); }

    ApplicationFactory factory = GetApplicationFactory();
    bool byApi = MyGlobals.startedByApi.load();
    bool hidden = MyGlobals.hiddenStart.load();
    juce::String profile = MyGlobals.requestedProfile;
    ~SavedStartFields()
    {
        MyGlobals.startedByApi.store (byApi);
        MyGlobals.hiddenStart.store (hidden);
        MyGlobals.requestedProfile = profile;
        MyGlobals.running.store (false);
        SetApplicationFactory (factory);
    }
};
} // namespace

TEST (ApiStart, StartFlagsAndProfileName)
{
    SavedStartFields saved;
    struct Case
    {
        std::vector<const char*> args;
        bool hidden;
    };
    const Case cases[] = {
        { { "program", "HIDE" }, true },
        { { "program", "Hide-window" }, true },
        { { "program", "hidden" }, false },
        { { "program", "hid" }, false },
        { { "program" }, false },
        { { "hideprogram" }, true },
    };
    for (const auto& c : cases)
    {
        auto args = c.args;
        EXPECT_EQ (RunLib__ (static_cast<int> (args.size()), const_cast<char**> (args.data()), nullptr), 1)
            << "no application in this build";
        EXPECT_EQ (MyGlobals.hiddenStart.load(), c.hidden) << args.back();
        EXPECT_FALSE (MyGlobals.startedByApi.load());
        EXPECT_FALSE (MyGlobals.running.load()) << "the main loop never ran";
    }

    EXPECT_EQ (::Run (1), 1);
    EXPECT_TRUE (MyGlobals.hiddenStart.load());
    EXPECT_TRUE (MyGlobals.startedByApi.load());
    EXPECT_TRUE (MyGlobals.requestedProfile.isEmpty());

    const std::string longName (300, 'p');
    RunProfile (0, longName.c_str());
    EXPECT_EQ (MyGlobals.requestedProfile.length(), 260);
    EXPECT_FALSE (MyGlobals.hiddenStart.load());
    const std::wstring longWide (300, L'p');
    RunProfileW (0, longWide.c_str());
    EXPECT_EQ (MyGlobals.requestedProfile.length(), 300);
    RunProfile (0, "caf\xC3\xA9\xFF");
    EXPECT_EQ (MyGlobals.requestedProfile, juce::String (juce::CharPointer_UTF8 ("caf\xC3\xA9#")));
    RunProfile (0, nullptr);
    EXPECT_TRUE (MyGlobals.requestedProfile.isEmpty());
}

TEST (ApiStart, IsRunningExtDoesNotAskInsideARunningApplication)
{
    SavedStartFields saved;
    MyGlobals.running.store (true);
    EXPECT_EQ (IsRunning(), 1);
    EXPECT_EQ (IsRunningExt(), 0);
    MyGlobals.running.store (false);
    EXPECT_EQ (IsRunning(), 0);
    EXPECT_EQ (GetVer(), 20211115);
    char* path = GetLibPath();
    ASSERT_NE (path, nullptr);
    EXPECT_TRUE (juce::File (path).isDirectory());
    FreeString (path);
    FreeString (nullptr);
    FreeStringW (nullptr);
}
