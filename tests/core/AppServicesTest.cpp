// The application services of the lower parts: the default until something is
// installed, the first installer wins, and only the installed services can
// uninstall themselves.
#include "core/AppServices.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
struct RecordingServices final : Corvantix::AppServices
{
    juce::StringArray lines;
    void LogAppend (const juce::String& text, bool) override { lines.add (text); }
    void LogAddLine (const juce::String& text, bool) override { lines.add (text); }
    void LogClear() override { lines.clear(); }
    juce::File GetProfileFolder() const override { return juce::File ("/profiles/Default"); }
    juce::String Translate (const juce::String& english) const override { return "<" + english + ">"; }
};

/** Takes the services out of the way for one test and puts them back. */
struct ScopedNoServices
{
    Corvantix::AppServices* saved = &Corvantix::GetAppServices();
    ScopedNoServices() { Corvantix::SetAppServices (nullptr); }
    ~ScopedNoServices() { Corvantix::SetAppServices (saved); }
};
}

TEST (AppServices, DefaultDiscardsAndTranslatesNothing)
{
    const ScopedNoServices none;
    auto& services = Corvantix::GetAppServices();
    services.LogAppend ("lost", true);
    EXPECT_EQ (services.GetProfileFolder(), juce::File());
    EXPECT_EQ (Corvantix::Translate ("Stop"), "Stop");
    EXPECT_TRUE (services.MakeTextOutline ("A", {}, 10.0, false, false).IsEmpty());
}

TEST (AppServices, FirstInstallWinsAndOnlyItUninstalls)
{
    const ScopedNoServices none;
    RecordingServices first, second;
    ASSERT_TRUE (Corvantix::InstallAppServices (&first));
    EXPECT_FALSE (Corvantix::InstallAppServices (&second));
    EXPECT_EQ (&Corvantix::GetAppServices(), &first);

    Corvantix::GetAppServices().LogAppendString ("x = 1 \xc2\xb0", true);
    ASSERT_EQ (first.lines.size(), 1);
    EXPECT_EQ (first.lines[0], juce::String::fromUTF8 ("x = 1 \xc2\xb0"));
    EXPECT_EQ (Corvantix::Translate ("Stop"), "<Stop>");

    Corvantix::UninstallAppServices (&second);  // not installed: nothing changes
    EXPECT_EQ (&Corvantix::GetAppServices(), &first);
    Corvantix::UninstallAppServices (&first);
    EXPECT_NE (&Corvantix::GetAppServices(), &first);
    EXPECT_TRUE (Corvantix::InstallAppServices (&second));
    Corvantix::UninstallAppServices (&second);
}
