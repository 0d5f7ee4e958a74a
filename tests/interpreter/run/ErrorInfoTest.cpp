/*
 * Checks how one error record grows as a failure is reported again by each caller: the first
 * message and the first source line stay, while later reports add their names to the trace.
 * FormatMessage joins the parts that are present into one text, and Clear empties the record for
 * reuse.
 */
#include "interpreter/run/ErrorInfoCls.h"

#include <gtest/gtest.h>

#include <string>

using Interpreter::ErrorInfoCls;

TEST (InterpErrorInfo, FirstFailureWinsAndCallersOnlyExtendTheTrace)
{
    ErrorInfoCls e;
    EXPECT_FALSE (e.HasError());

    e.SetError ("CalculateArcCenter", "G2 X10 Y0", 11, "/tmp/a.nc", "Arc without %s is not valid", "IJK or R");
    e.SetError ("ExecCode", "G2 X10 Y0", 11, "/tmp/a.nc", nullptr);
    // Text, line and file all lose to the first report; only the name is kept, as trace entry 2.
    e.SetError ("ParseLine", "other", 3, "/tmp/b.nc", "later %d", 2);

    int line = 0;
    EXPECT_TRUE (e.HasError());
    EXPECT_EQ (e.GetErrorLine (line), "G2 X10 Y0");
    EXPECT_EQ (line, 11);
    EXPECT_EQ (e.GetFileName(), "/tmp/a.nc");
    EXPECT_EQ (e.GetMessage(), "Arc without IJK or R is not valid");
    ASSERT_EQ (e.GetTraceCount(), 3);
    EXPECT_EQ (e.GetTrace (0), "CalculateArcCenter");
    EXPECT_EQ (e.GetTrace (2), "ParseLine");
    EXPECT_EQ (e.GetTrace (3), "");
    EXPECT_EQ (e.GetTrace (-1), "");

    EXPECT_EQ (e.FormatMessage (true),
               "Arc without IJK or R is not valid\n\nLine 12:\nG2 X10 Y0\n\nFile: /tmp/a.nc");
    EXPECT_EQ (e.FormatMessage (false),
               "Arc without IJK or R is not valid\n\nLine:\nG2 X10 Y0\n\nFile: /tmp/a.nc");

    e.Clear();
    EXPECT_FALSE (e.HasError());
    EXPECT_EQ (e.GetTraceCount(), 0);
    EXPECT_EQ (e.GetErrorLine (line), "");
    // The variable held 11 until here, so a lookup without an error must overwrite it.
    EXPECT_EQ (line, -1);
    EXPECT_EQ (e.FormatMessage (true), "");
}

TEST (InterpErrorInfo, MessageWithoutLineAndLineWithoutMessage)
{
    ErrorInfoCls noLine;
    noLine.SetError ("LoadINT", nullptr, 0, nullptr, "Program is empty");
    EXPECT_EQ (noLine.FormatMessage (true), "Program is empty");

    ErrorInfoCls noMessage;
    noMessage.SetError ("ExecCheck", "G1 X1", 0, "", nullptr);
    EXPECT_TRUE (noMessage.HasError());
    // A null format falls back to a general text, and the empty file name drops the file section.
    EXPECT_EQ (noMessage.FormatMessage (true), "Error in G code\n\nLine 1:\nG1 X1");

    // A message set by a later report is still the first message.
    noMessage.SetError ("ParseLine", "ignored", 5, "x", "Unexpected");
    // Starts at a value no lookup here returns, so the 0 below must have been written.
    int line = -2;
    EXPECT_EQ (noMessage.GetErrorLine (line), "G1 X1");
    EXPECT_EQ (line, 0);
    EXPECT_EQ (noMessage.GetMessage(), "Unexpected");
}

TEST (InterpErrorInfo, LongMessageIsCutTo511Bytes)
{
    ErrorInfoCls e;
    const std::string longText (2000, 'x');
    e.SetError ("T", nullptr, 0, nullptr, "%s", longText.c_str());
    EXPECT_EQ (e.GetMessage().size(), 511u);
}
