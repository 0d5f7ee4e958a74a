/*
 * Recognises comment commands by a linear search through a constant table. Find hands back a
 * pointer to the matching row, from which the caller reads the action and the sub-code, and an
 * index at which it can cut the argument out of its own string. The rows have static storage, so
 * the pointers stay valid while the program runs and nobody frees them. A new command is a new
 * row, and its place matters as much as its text.
 */
#include "interpreter/run/CommentCommandTable.h"

#include "core/StringUtils.h"

#include <cstring>
#include <iterator>

namespace Interpreter
{

namespace
{
    using M = CommentCommandTable::Match;
    using A = CommentCommandTable::Action;

    // The order is part of the language: earlier rows shadow later ones
    // ("pointsclear" before "point,", "point," before "point").
    const CommentCommandTable::Row rows[] = {
        { "clear",        M::exact,  A::queueNoText,   commentClear },
        { "print,",       M::prefix, A::queue,         commentPrint },
        { "status,",      M::prefix, A::queue,         commentStatus },
        { "status",       M::exact,  A::queueNoText,   commentStatus },
        { "msg,",         M::prefix, A::queue,         commentMessage },
        { "msgdlg,",      M::prefix, A::queue,         commentMessage },
        { "clipboard,",   M::prefix, A::queue,         commentClipboard },
        { "mdi,",         M::prefix, A::queue,         commentMdi },
        { "log,",         M::prefix, A::queue,         commentLog },
        { "logcreate,",   M::prefix, A::queueFile,     commentLogCreate },
        { "logopen,",     M::prefix, A::queueFile,     commentLogOpen },
        { "logclose",     M::exact,  A::queueNoText,   commentLogClose },
        { "paramsclear",  M::exact,  A::queueNoText,   commentParamsClear },
        { "pointsclear",  M::exact,  A::queueNoText,   commentPointsClear },
        { "pointssave,",  M::prefix, A::queueFile,     commentPointsSave },
        { "pointsload,",  M::prefix, A::queueFile,     commentPointsLoad },
        { "pointsshapes", M::exact,  A::queueNoText,   commentPointsShapes },
        { "point,",       M::prefix, A::queue,         commentPointAdd },
        { "pointpos",     M::exact,  A::queueNoText,   commentPointPos },
        { "point",        M::prefix, A::queueNoText,   commentPointProbe },
        { "py,",          M::prefix, A::queue,         commentPython },
        { "pythr,",       M::prefix, A::queue,         commentPythonThread },
        { "name,",        M::prefix, A::programName,   commentNone },
        { "desc,",        M::prefix, A::programDesc,   commentNone },
        { "dlgname,",     M::prefix, A::dialogHeader,  commentNone },
        { "dlgname",      M::exact,  A::dialogClear,   commentNone },
        { "dlg,",         M::prefix, A::dialogItem,    commentNone },
        { "dlgshow",      M::exact,  A::dialogShow,    commentDialogShow },
        { "array,",       M::prefix, A::array,         commentNone },
        { "arrchr,",      M::prefix, A::charArray,     commentNone },
        { "crc16,",       M::prefix, A::crc16,         commentNone },
        { "crc32,",       M::prefix, A::ignored,       commentNone },
        { "txt,",         M::prefix, A::queue,         commentText },
        { "sw_reset",     M::exact,  A::queueNoText,   commentStopwatchReset },
        { "sw_print",     M::exact,  A::queueNoText,   commentStopwatchPrint },
        { "block_begin",  M::exact,  A::blockBegin,    commentNone },
        { "block_end",    M::exact,  A::blockEnd,      commentNone },
        { "usb,",         M::prefix, A::queue,         commentUsb },
        { "expr,",        M::prefix, A::queue,         commentExpr },
        { "color=",       M::prefix, A::colourSet,     commentNone },
        { "color",        M::exact,  A::colourReset,   commentNone },
    };
}

// Two traces show how the order works. "POINT,1" passes the "pointsclear" row, matches "point,"
// and gives argumentStart 6, leaving "1". "pointposition" has the letters of "pointpos" but is 13
// characters long instead of 8, so that exact row is skipped and the later prefix row "point"
// takes it with argumentStart 5.
const CommentCommandTable::Row* CommentCommandTable::Find (const std::string& comment, std::size_t& argumentStart)
{
    for (const Row& row : rows)
    {
        // The length includes the comma or equals sign of the row's text, so the argument starts
        // behind it. Blanks are not skipped: "print, hello" gives 6 and the argument " hello".
        const std::size_t n = std::strlen (row.text);
        if (Corvantix::StrCompareNoCaseN (comment, row.text, n) != 0)
            continue;
        // Without the length test "clearance" would run the clear command. The search goes on
        // after a mismatch, because a later row may still match.
        if (row.match == Match::exact && comment.size() != n)
            continue;
        // For an exact row this equals the comment's length, so the rest of the comment is empty.
        argumentStart = n;
        return &row;
    }
    // The index is set on this path too, so the caller never reads an old value; the null pointer,
    // not the 0, says that nothing matched.
    argumentStart = 0;
    return nullptr;
}

const CommentCommandTable::Row* CommentCommandTable::GetRows (int& count)
{
    // The count comes from the array itself and follows when rows are added. The caller needs it
    // because the returned pointer no longer carries the size.
    count = static_cast<int> (std::size (rows));
    return rows;
}

} // namespace Interpreter
