/*
 * Executes commands written as G-code comments and checks their effect, which is a queued comment
 * record, a change of the interpreter's own state, or an error. Which of these can happen depends
 * on the sinks of the Host: queued commands and block groups need cmdSink and the preview colour
 * needs posSink, while names and parameter arrays work without either. RunComment covers the
 * table-driven cases with a new host per comment. The array tests keep one host, because later
 * commands such as crc16 work on parameters stored by earlier ones.
 */
#include "FeatureFixture.h"

#include "interpreter/run/CommentCommandTable.h"
#include "interpreter/exec/ProfileFileNameCls.h"
#include "support/TempFolder.h"

#include <cmath>

using FeatureTest::Host;
using FeatureTest::Param;
using namespace Interpreter;

namespace
{
    /** What one comment did with a command sink attached: the records it queued
        (sub-code and text) or the error it raised. */
    struct Effect
    {
        int subCode;            ///< 0: no record
        std::string text;
        std::string error;      ///< "" when the block went on
    };

    Effect RunComment (const std::string& comment)
    {
        Host h;
        // Without a command sink no record would be queued, and every comment would look like one
        // without effect.
        h.handlers.cmdSink = true;
        Effect e { 0, {}, {} };
        // Error and record are collected independently, so a test can also prove that a refused
        // comment queued nothing.
        if (h.exec ("(" + comment + ")") != 0)
            e.error = h.message();
        if (! h.records().empty())
        {
            // ASSERT_EQ cannot be used in a function that returns a value, so a wrong count is
            // only reported and the first record is still returned.
            EXPECT_EQ (h.records().size(), 1u) << comment;
            const MotionCmd::Data& r = h.records().front();
            EXPECT_EQ (r.type, MotionCmd::typeComment);
            EXPECT_EQ (r.line, 12);
            e.subCode = r.comment.kind;
            e.text = r.comment.text;
        }
        return e;
    }
}

TEST (FeatComments, TableOfCommentsToRecords)
{
    // The text is everything after the first comma, so "txt,part,Bracket 7" keeps its second
    // comma. Sub-code 0 stands both for plain remarks and for commands that queue no record, such
    // as name.
    const struct
    {
        const char* comment;
        int subCode;
        const char* text;
    } cases[] = {
        { "clear", commentClear, "" },
        { "CLEAR", commentClear, "" },
        { "clear now", 0, "" },                         // exact match only
        { "print,x", commentPrint, "x" },
        { "PRINT, two words ", commentPrint, " two words " },  // the argument is not trimmed
        { "status,ready", commentStatus, "ready" },
        { "status", commentStatus, "" },
        { "status,", commentStatus, "" },
        { "msg,Title|Line 1\\Line 2", commentMessage, "Title|Line 1\\Line 2" },
        { "msgdlg,Done", commentMessage, "Done" },
        { "clipboard,$<name>", commentClipboard, "$<name>" },
        { "mdi,G0 X1", commentMdi, "G0 X1" },
        { "log,hole done", commentLog, "hole done" },
        { "logcreate,run.log", commentLogCreate, "run.log" },
        { "logopen,logs/today.txt", commentLogOpen, "logs/today.txt" },
        { "logclose", commentLogClose, "" },
        { "paramsclear", commentParamsClear, "" },
        { "pointsclear", commentPointsClear, "" },
        { "pointssave,points.txt", commentPointsSave, "points.txt" },
        { "pointsload,points.txt", commentPointsLoad, "points.txt" },
        { "pointsshapes", commentPointsShapes, "" },
        { "point,X10 Y20.5 Z-1", commentPointAdd, "X10 Y20.5 Z-1" },
        { "pointpos", commentPointPos, "" },
        { "pointposition", commentPointProbe, "" },     // not exactly "pointpos": the prefix row
        { "points", commentPointProbe, "" },
        { "Pointer", commentPointProbe, "" },
        { "point", commentPointProbe, "" },
        { "py,probe.py", commentPython, "probe.py" },
        { "pythr,watch.py", commentPythonThread, "watch.py" },
        { "dlgshow", commentDialogShow, "" },
        { "crc32,100", 0, "" },                         // recognised, no effect
        { "txt,part,Bracket 7", commentText, "part,Bracket 7" },
        { "sw_reset", commentStopwatchReset, "" },
        { "sw_print", commentStopwatchPrint, "" },
        { "usb,pendant,led 1", commentUsb, "pendant,led 1" },
        { "expr,_x+1", commentExpr, "_x+1" },
        { "name,part", 0, "" },
        { "just a remark", 0, "" },
    };
    for (const auto& c : cases)
    {
        const Effect e = RunComment (c.comment);
        // An expected sub-code of 0 would also fit a refused comment; the empty error tells the
        // two apart.
        EXPECT_EQ (e.error, "") << c.comment;
        EXPECT_EQ (e.subCode, c.subCode) << c.comment;
        EXPECT_EQ (e.text, c.text) << c.comment;
    }
}

TEST (FeatComments, FileNamesOutsideTheProfileFolderAreRefused)
{
    // The refused forms are absolute paths, the home folder, drive letters and paths that climb
    // out, with either kind of slash. "data/../../x.txt" goes down one level and up two, so it
    // ends above the folder. A name of blanks counts as missing.
    const struct
    {
        const char* comment;
        const char* error;
    } cases[] = {
        { "logcreate,/etc/passwd", "File name '/etc/passwd' must be relative to the profile folder" },
        { "logopen,../Other/Settings.settings", "File name '../Other/Settings.settings' must be relative to the profile folder" },
        { "pointssave,data/../../x.txt", "File name 'data/../../x.txt' must be relative to the profile folder" },
        { "pointsload,~/points.txt", "File name '~/points.txt' must be relative to the profile folder" },
        { "logcreate,C:\\log.txt", "File name 'C:\\log.txt' must be relative to the profile folder" },
        { "logopen,..\\Settings.settings", "File name '..\\Settings.settings' must be relative to the profile folder" },
        { "pointssave,", "File name is missing" },
        { "logcreate,   ", "File name is missing" },
    };
    for (const auto& c : cases)
    {
        const Effect e = RunComment (c.comment);
        EXPECT_EQ (e.error, c.error) << c.comment;
        EXPECT_EQ (e.subCode, 0) << c.comment;
    }

    // Refused in a preview too, so that the operator sees it at once.
    Host preview;
    // This host has no command sink, so a valid command would queue nothing; the name is checked
    // all the same and the block fails.
    EXPECT_EQ (preview.exec ("(logcreate,/tmp/x)"), 1);
    EXPECT_EQ (preview.trace (0), "ExecCode");

    // Names with dots that do not climb out stay allowed.
    for (const char* ok : { "a..b.txt", "logs/.hidden", "./here.txt", "..x" })
        EXPECT_EQ (RunComment (std::string ("logopen,") + ok).error, "") << ok;
}

TEST (FeatComments, ProfileFileNamesResolveInsideTheFolder)
{
    CorvantixTest::TempFolder temp;
    const juce::File folder = temp.Folder();
    juce::File file;
    std::string message;
    // Blanks around the name are removed before it is joined to the folder.
    ASSERT_TRUE (ProfileFileNameCls::Resolve (" logs/run.log ", folder, file, message));
    EXPECT_EQ (file, folder.getChildFile ("logs").getChildFile ("run.log"));
    // A refused name must leave the output file as it was; the last check compares it with the
    // result of the successful call.
    EXPECT_FALSE (ProfileFileNameCls::Resolve ("../x", folder, file, message));
    EXPECT_FALSE (ProfileFileNameCls::Resolve ("/x", folder, file, message));
    EXPECT_EQ (file, folder.getChildFile ("logs").getChildFile ("run.log"));   // unchanged
}

TEST (FeatComments, QueuedCommandsNeedACommandSinkImmediateOnesDoNot)
{
    Host h;
    // The print is dropped without an error for lack of a sink, while name and desc act during the
    // block itself.
    EXPECT_EQ (h.exec ("(print,x) (name,Bracket) (desc,Left side)"), 0);
    EXPECT_TRUE (h.records().empty());
    EXPECT_EQ (h.state().name, "Bracket");
    EXPECT_EQ (h.features.ProgramName, "Bracket");
    EXPECT_EQ (h.state().desc, "Left side");

    // Several commands of one block run in their order.
    h.handlers.cmdSink = true;
    EXPECT_EQ (h.exec ("(status,one) (print,two)"), 0);
    ASSERT_EQ (h.records().size(), 2u);
    EXPECT_EQ (h.records()[0].comment.kind, commentStatus);
    EXPECT_EQ (h.records()[1].comment.kind, commentPrint);
}

TEST (FeatComments, NumberedParameterArrays)
{
    Host h;
    // The first number is where the count is stored, and the values follow it. Halves are rounded
    // away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    ASSERT_EQ (h.exec ("(array,100,1.4,2.5,-2.5)"), 0);
    EXPECT_EQ (Param (h.locals, 100), 3.0);
    EXPECT_EQ (Param (h.locals, 101), 1.0);
    EXPECT_EQ (Param (h.locals, 102), 3.0);
    EXPECT_EQ (Param (h.locals, 103), -3.0);

    // Array 100 went to the local parameters, array 1000 goes to those of the state. NaN marks a
    // parameter that was never set.
    ASSERT_EQ (h.exec ("(array,1000,7)"), 0);
    EXPECT_EQ (Param (h.state().parameters, 1000), 1.0);
    EXPECT_EQ (Param (h.state().parameters, 1001), 7.0);
    EXPECT_TRUE (std::isnan (Param (h.locals, 1000)));

    // With 0 as the start nothing is stored, not even in parameter 1, and the block still
    // succeeds.
    ASSERT_EQ (h.exec ("(array,0,1,2)"), 0);
    EXPECT_TRUE (std::isnan (Param (h.locals, 1)));
    ASSERT_EQ (h.exec ("(array,)"), 0);

    // A field that is no number fails the block; what came before stays.
    EXPECT_EQ (h.exec ("(array,10,1,x)"), 1);
    EXPECT_EQ (h.message(), "Invalid argument for '(array)'");
    EXPECT_EQ (h.trace (0), "ExecCode");
    EXPECT_EQ (Param (h.locals, 10), 1.0);
    EXPECT_EQ (Param (h.locals, 11), 1.0);
    // An empty field between two commas is no number and fails, unlike the final comma below.
    EXPECT_EQ (h.exec ("(array,20,1,,2)"), 1);

    // A final comma adds no field.
    ASSERT_EQ (h.exec ("(array,30,5,)"), 0);
    EXPECT_EQ (Param (h.locals, 30), 1.0);
}

TEST (FeatComments, CharacterArraysDecodeEscapes)
{
    Host h;
    // Three digits after a backslash are decimal: \065 is 65, where octal would give 53. \x41 is
    // 65 as well and \n is 10.
    ASSERT_EQ (h.exec ("(arrchr,200,AB\\x41\\065\\n)"), 0);
    EXPECT_EQ (Param (h.locals, 200), 5.0);
    const double codes[] = { 65, 66, 65, 65, 10 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (Param (h.locals, 201 + i), codes[i]) << i;

    // The escape ends at G, which is no hex digit. The 4 read so far is stored, and G is used up
    // with it, so the count is 1.
    ASSERT_EQ (h.exec ("(arrchr,300,\\x4G)"), 0);
    EXPECT_EQ (Param (h.locals, 300), 1.0);
    EXPECT_EQ (Param (h.locals, 301), 4.0);

    // Named escapes, a quote taken as itself, an open escape at the end giving nothing,
    // bytes of UTF-8 one by one, only the first two fields.
    ASSERT_EQ (h.exec ("(arrchr,400,\\t\\e\\\"\\x4)"), 0);
    EXPECT_EQ (Param (h.locals, 400), 3.0);
    EXPECT_EQ (Param (h.locals, 401), 9.0);
    EXPECT_EQ (Param (h.locals, 402), 27.0);
    EXPECT_EQ (Param (h.locals, 403), 34.0);
    // The two bytes are stored as 195 and 169; read as signed characters they would be negative.
    // The second comma ends the text, so "rest" is not stored.
    ASSERT_EQ (h.exec ("(arrchr,1500,\xc3\xa9,rest)"), 0);
    EXPECT_EQ (Param (h.state().parameters, 1500), 2.0);
    EXPECT_EQ (Param (h.state().parameters, 1501), 0xC3);
    EXPECT_EQ (Param (h.state().parameters, 1502), 0xA9);

    ASSERT_EQ (h.exec ("(arrchr,x,AB)"), 0);   // no N: nothing stored
    EXPECT_TRUE (std::isnan (Param (h.locals, 1)));
}

TEST (FeatComments, Crc16AppendsItsChecksumLowByteFirst)
{
    Host h;
    h.exec ("(array,300,1,2)");
    // The count grows from 2 to 4, and the two checksum bytes follow the data in 303 and 304.
    ASSERT_EQ (h.exec ("(crc16,300)"), 0);
    EXPECT_EQ (Param (h.locals, 300), 4.0);
    EXPECT_EQ (Param (h.locals, 303), 0x81);    // CRC-16/MODBUS of 01 02 is 0xE181
    EXPECT_EQ (Param (h.locals, 304), 0xE1);

    // Nine characters fill 1101 to 1109, so the checksum lands in 1110 and 1111.
    h.exec ("(arrchr,1100,123456789)");
    ASSERT_EQ (h.exec ("(crc16,1100)"), 0);
    EXPECT_EQ (Param (h.state().parameters, 1110), 0x37);   // the check value 0x4B37
    EXPECT_EQ (Param (h.state().parameters, 1111), 0x4B);

    for (const char* count : { "0", "5000" })
    {
        // The count is written directly, as (array) only stores counts that match its values.
        // Neither 0 nor 5000 is processed: the count stays unchanged and no error is raised.
        h.locals.SetValue ("500", true, true, Corvantix::StrToDouble (count), -1, 1, 0, 0);
        ASSERT_EQ (h.exec ("(crc16,500)"), 0);
        EXPECT_EQ (Param (h.locals, 500), Corvantix::StrToDouble (count));
    }
}

TEST (FeatComments, BlockGroupingNeedsACommandSink)
{
    Host h;
    h.exec ("(block_begin)");
    EXPECT_FALSE (h.state().inBlockGroup);

    h.handlers.cmdSink = true;
    // An end without an open group is ignored and must not be counted.
    h.exec ("(block_end)");
    EXPECT_EQ (h.counted, 0);
    h.exec ("(block_begin)");
    EXPECT_TRUE (h.state().inBlockGroup);
    h.exec ("(block_end)");
    EXPECT_FALSE (h.state().inBlockGroup);
    EXPECT_EQ (h.counted, 1);
}

TEST (FeatComments, PreviewColourNeedsAPositionSink)
{
    Host h;
    h.exec ("(color=#FF0000)");
    EXPECT_EQ (h.handlers.PreviewColour, 0);

    h.handlers.posSink = true;
    h.exec ("(color=#FF0000)");
    // Six hex digits carry no alpha, so FF is put in front. The cast is needed because the top bit
    // is then set.
    EXPECT_EQ (static_cast<uint32_t> (h.handlers.PreviewColour), 0xFFFF0000u);
    // A decimal number is accepted too: 255 is 0x0000FF, pure blue, and gets the same alpha.
    h.exec ("(color=255)");
    EXPECT_EQ (static_cast<uint32_t> (h.handlers.PreviewColour), 0xFF0000FFu);
    h.exec ("(color=red)");
    EXPECT_EQ (h.handlers.PreviewColour, 0);
    // The failed "red" already left 0, so a colour is set first; otherwise the reset by (COLOR)
    // would prove nothing.
    h.exec ("(color=#00FF00)");
    h.exec ("(COLOR)");
    EXPECT_EQ (h.handlers.PreviewColour, 0);
}

TEST (FeatComments, EveryRowIsReachable)
{
    // Each row's own text finds that row, so no earlier row shadows one completely.
    int count = 0;
    const CommentCommandTable::Row* rows = CommentCommandTable::GetRows (count);
    // Adding or removing a row means changing this number.
    ASSERT_EQ (count, 41);
    for (int i = 0; i < count; ++i)
    {
        std::size_t start = 99;
        // Compares addresses, so a hit on an earlier row whose text is a prefix of this one fails
        // the test.
        EXPECT_EQ (CommentCommandTable::Find (rows[i].text, start), &rows[i]) << rows[i].text;
        // The start position is the length of the matched text, which overwrites the 99 given
        // before the call.
        EXPECT_EQ (start, std::string (rows[i].text).size());
    }
}
