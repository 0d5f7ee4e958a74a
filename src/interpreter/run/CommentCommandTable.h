#pragma once

#include <cstdint>
#include <string>

namespace Interpreter
{

/** The sub-code of a Comment record: which queued comment command the motion
    engine is to carry out. "msg," and "msgdlg," share Message. */
enum CommentCmd : int32_t
{
    commentNone = 0,
    commentClear = 1,
    commentPrint = 2,
    commentStatus = 3,
    commentMessage = 4,
    commentClipboard = 5,
    commentMdi = 6,
    commentText = 7,
    commentLog = 8,
    commentLogCreate = 9,
    commentLogOpen = 10,
    commentLogClose = 11,
    commentParamsClear = 12,
    commentPointAdd = 13,
    commentPointPos = 14,
    commentPointProbe = 15,
    commentPointsClear = 16,
    commentPointsSave = 17,
    commentPointsLoad = 18,
    commentPointsShapes = 19,
    commentPython = 20,
    commentPythonThread = 21,
    commentDialogShow = 22,
    commentStopwatchReset = 23,
    commentStopwatchPrint = 24,
    commentUsb = 25,
    commentExpr = 26
};

/** The comment-command language: the ordered table that decides whether a
    parenthesised comment of a block is a command, which one, and where its
    argument starts.

    A comment is tested against the rows in order and the first row that
    matches decides. A row matches when the comment begins with the row's
    text, letters compared without regard to case; an exact row also requires
    the comment to be exactly that long. The argument is the rest of the
    comment after the matched characters, unchanged. Because "point" is a
    prefix row without a length check and comes after the other point rows,
    any comment that begins with those letters and matched nothing earlier
    (points, Pointer) is the probe-point command.

    Queued rows become one Comment record each (carried out by the motion
    engine in motion order); immediate rows act while the block executes. The
    table is plain constant data; matching keeps no state. */
class CommentCommandTable
{
public:
    enum class Match : uint8_t
    {
        prefix,     ///< the comment begins with the text
        exact       ///< the comment is the text
    };

    /** What block execution does with a matched comment. */
    enum class Action : uint8_t
    {
        queue,          ///< a Comment record with the argument as its text
        queueNoText,    ///< a Comment record with an empty text
        queueFile,      ///< a Comment record whose argument names a file of the profile folder
        programName,
        programDesc,
        dialogHeader,   ///< "dlgname,"
        dialogClear,    ///< "dlgname"
        dialogItem,     ///< "dlg,"
        dialogShow,
        array,
        charArray,
        crc16,
        ignored,        ///< recognised, no effect ("crc32,")
        blockBegin,
        blockEnd,
        colourSet,
        colourReset
    };

    struct Row
    {
        const char* text;
        Match match;
        Action action;
        CommentCmd subCode;     ///< for the queued actions, else commentNone
    };

    /** The row that the comment matches, or null for an ordinary comment;
        argumentStart receives the index where the argument begins. */
    static const Row* Find (const std::string& comment, std::size_t& argumentStart);

    /** The rows in test order, for tools and tests. */
    static const Row* GetRows (int& count);
};

} // namespace Interpreter
