#pragma once

// The command handler families over a command table with a fake host, a fake
// machine and fake windows: what a handler asked for and what it answered,
// without a motion engine, a controller or a main window.
#include "commands/CommandsFixture.h"
#include "commands/FakeCommandHost.h"

#include "commands/CommandArgsStruct.h"
#include "handlers/HandlerContext.h"
#include "handlers/HandlerHost.h"
#include "handlers/RunControlMachine.h"
#include "motion/MotionControlBlock.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace HandlersTest
{
/** The engine and the machine state as plain answers and a record of the requests. */
class FakeMachine : public RunControlMachine
{
public:
    struct Start
    {
        int first, last, loops;
    };

    int estopResult = 1;
    bool requestAnswer = true, startAnswer = true, readyForCommand = true, testVerdict = true;
    int interpState = 0;
    juce::String codeError;

    std::vector<std::string> requests;      ///< "estop:1", "pause", "resume", "stop"
    std::vector<Start> programStarts;
    std::vector<juce::String> codeStarts;
    std::vector<juce::String> tested;

    int SetEStop (bool on) override { add (on ? "estop:1" : "estop:0"); return estopResult; }
    bool RequestPause() override { add ("pause"); return requestAnswer; }
    bool RequestResume() override { add ("resume"); return requestAnswer; }
    bool RequestStop() override { add ("stop"); return requestAnswer; }
    int GetInterpState() override { return interpState; }
    bool IsReadyForCommand() override { return readyForCommand; }
    bool StartProgram (Completion done, int first, int last, int loops) override
    {
        programStarts.push_back ({ first, last, loops });
        lastCompletion = std::move (done);
        return startAnswer;
    }
    bool StartCode (Completion done, const juce::String& text) override
    {
        codeStarts.push_back (text);
        lastCompletion = std::move (done);
        return startAnswer;
    }
    juce::String GetCodeError() override { return codeError; }
    bool TestFile (const juce::File& file) override { tested.push_back (file.getFullPathName()); return testVerdict; }
    bool TestCode (const std::string& utf8) override { tested.push_back (juce::String::fromUTF8 (utf8.c_str())); return testVerdict; }

    std::vector<std::string> Requests()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return requests;
    }

    Completion lastCompletion;

private:
    void add (const std::string& r)
    {
        const std::lock_guard<std::mutex> guard (lock);
        requests.push_back (r);
    }
    std::mutex lock;
};

/** The windows: a listing with marks or none, modifier keys, and the boxes shown. */
class FakeShell : public HandlerHost
{
public:
    std::optional<ListingMarks> listing;
    juce::ModifierKeys modifiers;
    std::vector<juce::String> messages;     ///< "title|text"
    int settingsOpened = 0;

    bool GetListingMarks (ListingMarks& marks) override
    {
        if (! listing)
            return false;
        marks = *listing;
        return true;
    }
    juce::ModifierKeys GetModifierKeysNow() override { return modifiers; }
    bool OpenSettings() override
    {
        ++settingsOpened;
        return true;
    }
    void ShowMessage (int, const juce::String& title, const juce::String& text) override
    {
        messages.push_back (title + "|" + text);
    }

    bool answerOk = false;                  ///< the operator's answer to every question
    std::vector<juce::String> questions;    ///< "title|text"
    int logsShown = 0, aboutsShown = 0;
    std::vector<juce::String> browsed;
    bool AskOkCancel (const juce::String& title, const juce::String& text) override
    {
        questions.push_back (title + "|" + text);
        return answerOk;
    }
    bool ShowLog() override
    {
        ++logsShown;
        return true;
    }
    void ShowAbout() override { ++aboutsShown; }
    bool OpenInBrowser (const juce::URL& address) override
    {
        browsed.push_back (address.toString (true));
        return true;
    }
};

/** A built table over the fake host, started, with an idle controller ready. */
class HandlersTestBase : public CorvantixTest::CommandsTest
{
protected:
    HandlersTestBase()
    {
        juce::MessageManager::getInstance();
        host.SetIdleMachine();
        host.started = true;
        Build();
    }

    HandlerContext Context() { return { *commands, host, host, shell }; }

    /** A running program: the engine runs, the buffer holds moves. */
    void SetRunning (int controlRequest = MotionControlBlock::requestNone)
    {
        host.engineState = MotionControlBlock::stateRunning;
        host.bufferEmpty = false;
        host.controlRequest = controlRequest;
    }

    static CommandArgsStruct Number (double value)
    {
        CommandArgsStruct a;
        a.type = CommandArgsStruct::typeNumber;
        a.value = value;
        return a;
    }

    static CommandArgsStruct Text (const std::string& text, uint32_t type = CommandArgsStruct::typeText)
    {
        CommandArgsStruct a;
        a.type = type;
        a.text = text;
        return a;
    }

    FakeShell shell;
};
}
