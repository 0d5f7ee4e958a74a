/*
 * Lets a test run feature blocks one at a time without the interpreter's run loop. ParseBlock
 * turns a line of text into a Block, and Host passes that block, with the state, records and
 * errors of its handlers, to BlockFeaturesCls through the FeatureHostCls overrides. State, dialog
 * items and shapes stay in the Host from one block to the next, so blocks build on each other and
 * a new Host is a fresh start. Errors are cleared at the start of each block, so a message has to
 * be read before the next one runs.
 */
#pragma once

#include "core/NameValueCls.h"
#include "core/NumberUtils.h"
#include "expression/Evaluator.h"
#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/FeatureHostCls.h"
#include "interpreter/exec/FeatureWords.h"
#include "interpreter/exec/HandlerFixture.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/run/LineParseCls.h"
#include "motioncmd/MotionCmd.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace FeatureTest
{

/** Fills a block from a line of words the way the line parser does for the
    simple lines these tests use: letter words with numbers, G and M codes in
    their groups' slots, "(...)" comments in order. No expressions, no
    parameters, no checks. */
inline void ParseBlock (const std::string& text, Interpreter::LineParseCls::Block& block)
{
    // Done on every call, ahead of the row lookups below, so that no test has to prepare the
    // tables itself.
    Interpreter::BuildCodeRowIndexes();
    // -1 stands for "no code in this group"; 0 cannot, because G0 itself is stored as 0.
    for (int& g : block.G)
        g = -1;
    for (int& m : block.M)
        m = -1;
    block.MCount = 0;
    block.NPresent = false;
    for (auto& w : block.Words)
        w = { false, 0.0 };
    block.Comments.Clear();

    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == ' ')
        {
            ++i;
            continue;
        }
        if (c == '(')
        {
            // Comments do not nest: the first ')' ends one. The text goes in without its
            // parentheses, so "(dlg,Depth)" is added as "dlg,Depth".
            const std::size_t close = text.find (')', i);
            block.Comments.AddText (text.substr (i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const char letter = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
        // StrToDouble leaves end just behind the number and the loop resumes there, so words need
        // no blank between them.
        const char* end = nullptr;
        const double value = Corvantix::StrToDouble (text.c_str() + i + 1, &end);
        i = static_cast<std::size_t> (end - text.c_str());
        if (letter == 'G')
        {
            // G codes are kept in tenths: G6 is 60, G6.2 is 62 and G91.1 is 911. Rounding is
            // needed because 91.1 * 10 need not come out as exactly 911.
            const int code = static_cast<int> (std::lround (value * 10.0));
            const Interpreter::GCodeRow* row = Interpreter::FindGCodeRow (code);
            // A failed assertion leaves only this function; the caller goes on with the words read
            // so far.
            ASSERT_NE (row, nullptr) << text;
            // Of two codes from one group in a line, the later one stays.
            block.G[row->group] = code;
        }
        else if (letter == 'M')
        {
            const int number = static_cast<int> (std::lround (value));
            const Interpreter::MCodeRow* row = Interpreter::FindMCodeRow (number);
            // An M number without a table row is kept in slot 9 rather than failing the test.
            block.M[row != nullptr ? row->group : 9] = number;
            ++block.MCount;
        }
        else if (letter == 'N')
        {
            block.NPresent = true;
            block.N = static_cast<int32_t> (value);
        }
        else
        {
            const auto w = Interpreter::FeatureWords::Slot (letter);
            ASSERT_NE (w, Interpreter::LineParseCls::wordCount) << text;
            block.Words[w] = { true, value };
        }
    }
}

/** One call the host queued: a generated subroutine. */
struct QueuedSub
{
    std::string name;
    std::string text;
};

/** The features over the block handlers of the handler tests: moves and
    records land in the handlers' lists, queued subroutines and counted
    commands are recorded. */
class Host : public Interpreter::FeatureHostCls
{
public:
    // Owns the modal state, the records and the errors; the accessors below hand out references
    // into it.
    HandlerTest::Handlers handlers;
    Interpreter::BlockFeaturesCls features;
    Interpreter::LineParseCls::Block block {};
    Corvantix::NameValueCls locals;
    std::vector<QueuedSub> queued;
    std::string lineText;
    int counted = 0;
    // Call depth that exec and FeatureCallDepth pass on; a test changes it to run a block as if at
    // another call level.
    int callDepth = 1;
    int line = 12;
    std::wstring mainFile;
    Corvantix::ExpressionUtils::Evaluator evaluator;

    // The value-initialised block has 0 in its G slots, which would read as G0; parsing an empty
    // line sets them to -1.
    Host() { ParseBlock ("", block); }

    Interpreter::ModalStateCls& state() { return handlers.state; }
    std::vector<MotionCmd::Data>& records() { return handlers.records; }
    std::string message() const { return handlers.errors.GetMessage(); }
    std::string trace (int i) const { return handlers.errors.GetTrace (i); }

    /** Executes one block's comments and motion code (as block execution would). */
    int exec (const std::string& text)
    {
        // Kept as a member because the error site hands out a pointer into this text.
        lineText = text;
        ParseBlock (text, block);
        handlers.errors.Clear();
        // Comments run before the motion code, and one that fails ends the block with 1.
        if (features.ExecComments (*this) != 0)
            return 1;
        const int code = block.G[Interpreter::FeatureWords::groupMotion];
        if (code < 0)
            return 0;
        // Comes before the check below, so a motion the features do not handle, such as G0, still
        // ends a modal cycle although exec then returns -2.
        features.EndCycleOnOtherMotion (code, callDepth);
        if (! Interpreter::BlockFeaturesCls::HandlesMotion (code))
            return -2;
        return features.ExecMotion (*this, code);
    }

    /** One block of a shape capture. */
    int capture (const std::string& text)
    {
        lineText = text;
        ParseBlock (text, block);
        handlers.errors.Clear();
        // The whole block goes to the capture; ExecComments and ExecMotion are not called.
        // StartShapeCapture has to come first.
        return features.RedirectCmds (*this);
    }

    /** The letters of the words a block left unused. */
    std::string unused() const
    {
        std::string letters;
        // A word counts as used once Has no longer finds it in the block.
        for (const char c : std::string ("FSTXYZABCUVWIJKPQRDEHL@^"))
            if (Interpreter::FeatureWords::Has (block, c))
                letters += c;
        return letters;
    }

    // FeatureHostCls
    Interpreter::ModalStateCls& FeatureState() override { return handlers.state; }
    Interpreter::LineParseCls::Block& FeatureBlock() override { return block; }
    Interpreter::BlockErrorSite FeatureErrorSite() override { return { &handlers.errors, lineText.c_str(), line, "" }; }
    int FeatureLine() override { return line; }
    // Tests switch handlers.cmdSink on to act as a run with the engine attached.
    bool FeatureHasCmdSink() override { return handlers.cmdSink; }
    bool FeatureHasPosSink() override { return handlers.posSink; }
    // Joins the list the handlers' moves go to, so one list shows the order of both.
    void FeatureEmit (const MotionCmd::Data& record) override { handlers.records.push_back (record); }
    void FeatureCountCommand() override { ++counted; }
    int32_t& FeaturePreviewColour() override { return handlers.PreviewColour; }
    Corvantix::NameValueCls& FeatureLocals() override { return locals; }
    int FeatureCallDepth() override { return callDepth; }
    std::wstring FeatureMainFileName() override { return mainFile; }
    Corvantix::ExpressionUtils::Evaluator* FeatureEvaluator() override { return &evaluator; }

    int FeatureStraight (bool machineCoords, bool traverse, const POSITION& programEnd,
                         const POSITION& machineEnd) override
    {
        return handlers.Cmd_MotionStraight (machineCoords, traverse, programEnd, machineEnd);
    }
    int FeatureArc (bool machineCoords, int plane, int turns, const POSITION& start, const POSITION& end,
                    const VECTOR& centre, const POSITION& programEnd, const POSITION& machineEnd) override
    {
        return handlers.Cmd_MotionArc (machineCoords, plane, turns, start, end, centre, programEnd, machineEnd);
    }
    int FeatureQueueSubroutine (const std::string& name, const std::string& text) override
    {
        // Accepted but not run: a test inspects the generated text instead of the moves it would
        // make.
        queued.push_back ({ name, text });
        return 0;
    }
};

/** Numbered parameter n as stored (NaN when unset). */
inline double Param (Corvantix::NameValueCls& table, int n)
{
    return table.GetValue (std::to_string (n), true, true, -1);
}

} // namespace FeatureTest
