#pragma once

#include "CommandsFixture.h"

#include "commands/CommandArgsStruct.h"
#include "commands/api/ApiContext.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "globals/FormStandIn.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <string>
#include <vector>

namespace CorvantixTest
{
/** One execution a handler saw. */
struct ExecutedCommand
{
    CommandID id = 0;
    uint32_t type = 0;
    int index = 0;
    double value = 0.0, value2 = 0.0;
    std::string text;
    bool hadArgs = false;
};

/** The system "started" in this process for the programming interfaces: a
    command table over the fake host attached to MyApi, the global object's
    start flag set and a main form, and recording handlers for the commands
    the operations execute. Everything is restored at the end. */
class ApiTest : public CommandsTest
{
protected:
    ApiTest()
    {
        // The test's thread is the message thread (the first to ask for it).
        juce::MessageManager::getInstance();
        // The program check needs the code tables and an evaluator, as after start-up.
        Interpreter::BuildCodeRowIndexes();
        if (MyGlobals.program.GetExpressionEvaluator() == nullptr)
        {
            MyGlobals.program.SetExpressionEvaluator (&evaluator);
            ownEvaluator = true;
        }
        host.SetIdleMachine();
        host.started = true;
        Build();
        for (const CommandID id : { 3, 4, 6, 7, 261, 350, 355, 356, 399, 435 })
            commands->GetHandlers().Set (id, [this] (const CommandCall& call) { return record (call); });
        MyApi.AttachCommands (commands.get(), &host);
        MyGlobals.SetUIHost (&form);
        MyGlobals.initialised.store (true);
    }

    ~ApiTest() override
    {
        MyGlobals.initialised.store (false);
        MyGlobals.SetUIHost (nullptr);
        MyApi.AttachCommands (nullptr, nullptr);
        MyApi.SetHost (nullptr);
        if (ownEvaluator)
            MyGlobals.program.SetExpressionEvaluator (nullptr);
    }

    std::vector<ExecutedCommand> Executed()
    {
        const std::lock_guard<std::mutex> guard (executedLock);
        return executed;
    }

    void ClearExecuted()
    {
        const std::lock_guard<std::mutex> guard (executedLock);
        executed.clear();
    }

    /** Runs the message loop in short slices until done() holds (at most 10 s). */
    template <typename Done>
    static bool PumpUntil (Done done)
    {
        for (int waited = 0; waited < 10000; waited += 5)
        {
            if (done())
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return done();
    }

    FormStandIn form;
    bool handlerResult = true;
    Corvantix::ExpressionUtils::Evaluator evaluator;
    bool ownEvaluator = false;

private:
    bool record (const CommandCall& call)
    {
        ExecutedCommand e;
        e.id = call.id;
        e.hadArgs = call.args != nullptr;
        if (call.args != nullptr)
        {
            e.type = call.args->type;
            e.index = call.args->index;
            e.value = call.args->value;
            e.value2 = call.args->value2;
            e.text = call.args->text;
        }
        const std::lock_guard<std::mutex> guard (executedLock);
        executed.push_back (e);
        return handlerResult;
    }

    std::mutex executedLock;
    std::vector<ExecutedCommand> executed;
};
} // namespace CorvantixTest
