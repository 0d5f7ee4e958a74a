/*
 * Checks what happens when an import dialog closes: the edited options are stored in the settings
 * and a converter starts only on confirmation, and a running machine holds back the converter but
 * not the storing. The fixture builds an options record from the settings, edits it as a dialog
 * would and hands it to ImportCompletion::Complete, while a recording host notes which steps
 * follow and in what order. The last test looks at the records themselves, at the entries they
 * hold and at the kind each converter uses.
 */
#include "CommandsFixture.h"

#include "commands/ImportCompletion.h"
#include "core/SignalCallback.h"
#include "settings/SettingsStruct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using Strings = std::vector<std::string>;

// All three calls go into one list, so a test can compare their order and not just that they
// happened.
struct RecordingImportHost : ImportCompletion::Host
{
    Strings calls;
    // Taken from the options at the moment the converter starts, which shows whether it received
    // the edited value or the earlier one.
    double feedSeen = 0.0;
    void ClearToolpath() override { calls.push_back ("clear toolpath"); }
    void CloseProgram() override { calls.push_back ("close program"); }
    void StartConverter (ImportCompletion::Converter c, const ImportOptions& o, Corvantix::ThreadHandler&,
                         Corvantix::SignalCallback&) override
    {
        calls.push_back ("start " + std::to_string ((int) c));
        feedSeen = o.GetNumber ("importNCDrill_FeedSpeed");
    }
};

struct NoSignal : Corvantix::SignalCallback
{
    void Signal (int) override {}
};

struct ImportDialogs : ::testing::Test
{
    CorvantixTest::FakeCommandHost machine;
    RecordingImportHost host;
    Corvantix::ThreadHandler handler;
    NoSignal done;
    std::unique_ptr<SettingsStruct> settings = std::make_unique<SettingsStruct>();

    ImportDialogs()
    {
        // Everything is zeroed first, so the two entries set below are the only ones that differ
        // from zero.
        std::memset (settings.get(), 0, sizeof (SettingsStruct));
        settings->importNCDrill_FeedSpeed = 100.0;
        settings->importNCDrill_Mirror = 0;
    }

    // Plays one dialog from opening to closing: the record copies the settings, may be edited, and
    // is moved into Complete, so it cannot be used here afterwards.
    void close (int result, bool changeFeed = true)
    {
        auto record = std::make_unique<ImportOptions> (ImportOptions::Kind::ncDrill, *settings);
        if (changeFeed)
        {
            record->SetNumber ("importNCDrill_FeedSpeed", 250.0);
            // 7 is neither 0 nor 1, so a stored 1 proves that the flag was normalised and not just
            // copied.
            record->SetNumber ("importNCDrill_Mirror", 7.0);
        }
        ImportCompletion::Complete (result, std::move (record), ImportCompletion::Converter::ncDrill, *settings,
                                    machine, host, handler, done);
    }
};
}

TEST_F (ImportDialogs, OnlyConfirmationStoresTheOptionsAndImports)
{
    for (const int result : { ImportCompletion::resultCancel, ImportCompletion::resultClosed })
    {
        close (result);
        EXPECT_EQ (settings->importNCDrill_FeedSpeed, 100.0) << result;
        EXPECT_TRUE (host.calls.empty()) << result;
    }
    // Confirming without a record must start nothing either.
    ImportCompletion::Complete (ImportCompletion::resultOk, nullptr, ImportCompletion::Converter::dxf, *settings,
                                machine, host, handler, done);
    EXPECT_TRUE (host.calls.empty());

    close (ImportCompletion::resultOk);
    EXPECT_EQ (settings->importNCDrill_FeedSpeed, 250.0);
    EXPECT_EQ (settings->importNCDrill_Mirror, 1) << "a flag becomes 0 or 1";
    // The toolpath and the old program go before the converter starts; 4 is the numeric value of
    // Converter::ncDrill.
    EXPECT_EQ (host.calls, (Strings { "clear toolpath", "close program", "start 4" }));
    EXPECT_EQ (host.feedSeen, 250.0);

    // The next dialog of the kind starts with the new default.
    EXPECT_EQ (ImportOptions (ImportOptions::Kind::ncDrill, *settings).GetNumber ("importNCDrill_FeedSpeed"), 250.0);
}

TEST_F (ImportDialogs, ConfirmingWhileTheMachineRunsKeepsTheProgram)
{
    // Together these describe a machine at work: the controller is initialised, its version is
    // accepted and its buffer still holds something.
    machine.controllerInit = true;
    machine.versionOk = true;
    machine.bufferEmpty = false;
    close (ImportCompletion::resultOk);
    EXPECT_EQ (settings->importNCDrill_FeedSpeed, 250.0);
    EXPECT_TRUE (host.calls.empty());
}

TEST_F (ImportDialogs, RecordsHoldTheirKindsEntriesOnly)
{
    struct Case
    {
        ImportOptions::Kind kind;
        // Null where a row names no entry that must be present.
        const char* has;
        const char* hasNot;
    };
    const Case cases[] = {
        { ImportOptions::Kind::cad, nullptr, "importNCDrill_FeedSpeed" },
        { ImportOptions::Kind::gerber, nullptr, "importCAD_" },
        { ImportOptions::Kind::ncDrill, "importNCDrill_SizeY", "importImage_" },
        { ImportOptions::Kind::image, nullptr, "importNCDrill_SizeY" },
    };
    for (const auto& c : cases)
    {
        const ImportOptions o (c.kind, *settings);
        EXPECT_GT (o.GetCount(), 0);
        if (c.has != nullptr)
        {
            EXPECT_TRUE (o.Has (c.has));
        }
        EXPECT_FALSE (o.Has (c.hasNot));
    }
    EXPECT_EQ (ImportOptions (ImportOptions::Kind::ncDrill, *settings).GetCount(), 13);
    EXPECT_EQ (ImportCompletion::OptionsOf (ImportCompletion::Converter::svg), ImportOptions::Kind::cad);
    EXPECT_EQ (ImportCompletion::OptionsOf (ImportCompletion::Converter::hpgl), ImportOptions::Kind::cad);
    // NaN compares unequal to everything, itself included, so an unknown key has to be tested with
    // isnan.
    EXPECT_TRUE (std::isnan (ImportOptions (ImportOptions::Kind::cad, *settings).GetNumber ("nosuchkey")));
}
