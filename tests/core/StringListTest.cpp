// String lists: the line rule of texts and of streams, access outside the
// list, assignment and sorting, for both the byte and the wide list.
#include "core/StringList.h"
#include "core/WStringList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvantix;

namespace
{
// Walks the list with a position that GetNext moves on. GetNext returns false at the end, which
// stops the loop before a stale line is added.
std::vector<std::string> linesOf (const StringList& list)
{
    std::vector<std::string> lines;
    std::string line;
    for (auto position = list.GetBegin(); list.GetNext (position, line);)
        lines.push_back (line);
    return lines;
}

// The same walk for the wide list, so both lists are compared as plain vectors.
std::vector<std::wstring> linesOf (const WStringList& list)
{
    std::vector<std::wstring> lines;
    std::wstring line;
    for (auto position = list.GetBegin(); list.GetNext (position, line);)
        lines.push_back (line);
    return lines;
}

// A list that counts its Clear calls, to see that Assign goes through the
// virtual slot (derived lists such as the subroutine path rely on it).
class CountingList : public WStringList
{
public:
    void Clear() override
    {
        ++clears;
        WStringList::Clear();
    }
    int clears = 0;
};
} // namespace

// AddText splits at line ends, strips leading tabs but not leading spaces, and drops what is then
// empty. A line of three spaces therefore stays, while a line of two tabs goes.
TEST (StringListText, LineRuleDropsEmptyAndTabOnlyLines)
{
    StringList list ("a\r\n\r\nb\n");
    EXPECT_EQ ((std::vector<std::string> { "a", "b" }), linesOf (list));

    StringList mixed;
    EXPECT_EQ (4, mixed.AddText ("   \n\t\t\n\tlead tab\n  lead spaces\nlast"));
    EXPECT_EQ ((std::vector<std::string> { "   ", "lead tab", "  lead spaces", "last" }), linesOf (mixed));

    // The result counts the lines added by this call, not the length of the list, which is still
    // 4.
    EXPECT_EQ (0, mixed.AddText (std::string()));
    EXPECT_EQ (4, mixed.GetCount());

    mixed.AddText ("more\nlines");
    EXPECT_EQ (6, mixed.GetCount());
    EXPECT_EQ ("lines", mixed.GetAt (5));

    WStringList wide (L"a\r\n\r\nb\n\t\n x");
    EXPECT_EQ ((std::vector<std::wstring> { L"a", L"b", L" x" }), linesOf (wide));
}

TEST (StringListText, NullTextIsRefused)
{
    EXPECT_THROW (StringList (static_cast<const char*> (nullptr)), std::logic_error);
    EXPECT_THROW (WStringList (static_cast<const wchar_t*> (nullptr)), std::logic_error);

    // A refused text leaves the earlier content of the list as it was.
    StringList list ("keep");
    EXPECT_THROW (list.AddText (static_cast<const char*> (nullptr)), std::logic_error);
    EXPECT_EQ (1, list.GetCount());
}

// Streams follow another rule than texts: trailing spaces, tabs and carriage returns go, leading
// ones stay. A line of spaces alone thus ends up empty and is dropped, though AddText would keep
// it. The last line counts without a line end.
TEST (StringListStream, StreamRuleKeepsLeadingAndDropsTrailing)
{
    std::istringstream in ("\tlead tab  \r\n   \n\nx \t\nlast");
    StringList list;
    list.AddFromStream (in);
    EXPECT_EQ ((std::vector<std::string> { "\tlead tab", "x", "last" }), linesOf (list));

    std::wistringstream wideIn (L"\tw  \r\n\r\n y");
    WStringList wide;
    wide.AddFromStream (wideIn);
    EXPECT_EQ ((std::vector<std::wstring> { L"\tw", L" y" }), linesOf (wide));
}

TEST (StringListAccess, OutsideTheListGivesEmptyStrings)
{
    StringList list ("a\nb");
    EXPECT_EQ ("", list.GetAt (2));
    EXPECT_EQ ("", list.GetAt (-1));
    EXPECT_EQ ("b", list.GetAtRef (1));
    const std::string& shared = list.GetAtRef (99);
    EXPECT_EQ ("", shared);
    // Compares addresses, not contents: each index outside the list must refer to the same string
    // object.
    EXPECT_EQ (&shared, &list.GetAtRef (-5)) << "one shared empty string";

    // Removing outside the list, on either side, changes nothing.
    list.RemoveAt (5);
    list.RemoveAt (-1);
    EXPECT_EQ (2, list.GetCount());
    list.RemoveAt (0);
    EXPECT_EQ ((std::vector<std::string> { "b" }), linesOf (list));

    list.Clear();
    EXPECT_EQ (0, list.GetCount());
    std::string line = "untouched";
    auto position = list.GetBegin();
    // At the end GetNext leaves the caller's string alone, so its old content must not be taken
    // for a line.
    EXPECT_FALSE (list.GetNext (position, line));
    EXPECT_EQ ("untouched", line);

    WStringList wide (L"w");
    EXPECT_EQ (L"", wide.GetAt (1));
    EXPECT_EQ (L"w", wide.GetAtRef (0));
    wide.RemoveAt (0);
    EXPECT_EQ (0, wide.GetCount());
}

TEST (StringListAssign, CopiesThroughTheVirtualClear)
{
    WStringList source (L"one\ntwo");
    CountingList target;
    target.AddText (L"old");
    // Assign returns the number of lines copied; the old line is gone because Clear ran once.
    EXPECT_EQ (2, target.Assign (source));
    EXPECT_EQ (1, target.clears);
    EXPECT_EQ ((std::vector<std::wstring> { L"one", L"two" }), linesOf (target));

    // Clearing before copying would empty the source too when both are the same list, so this case
    // needs its own check.
    EXPECT_EQ (2, target.Assign (target)) << "assigning a list to itself keeps it";
    EXPECT_EQ (2, target.GetCount());

    StringList a ("x\ny"), b;
    EXPECT_EQ (2, b.Assign (a));
    EXPECT_EQ (linesOf (a), linesOf (b));
}

TEST (StringListSort, PlainCodeUnitOrder)
{
    // Capitals (0x41, 0x42) come before small letters (0x61), a prefix before the longer text, and
    // the lead byte 0xC3 last, so bytes compare as unsigned.
    StringList list ("ab\na\nB\n\xc3\xa9\nA");
    list.Sort (false);
    EXPECT_EQ ((std::vector<std::string> { "A", "B", "a", "ab", "\xc3\xa9" }), linesOf (list));
    list.Sort (true);
    EXPECT_EQ ((std::vector<std::string> { "\xc3\xa9", "ab", "a", "B", "A" }), linesOf (list));

    WStringList wide;
    // With a signed 32-bit wchar_t this value is negative and would sort first if compared as it
    // stands.
    wide.AddText (std::wstring { L'a', L'\n', static_cast<wchar_t> (0x80000000u), L'\n', L'B', L'\n', L'a', L'b' });
    wide.Sort (false);
    EXPECT_EQ ((std::vector<std::wstring> { L"B", L"a", L"ab", std::wstring (1, static_cast<wchar_t> (0x80000000u)) }),
               linesOf (wide))
        << "characters compare as unsigned 32-bit values";
    wide.Sort (true);
    EXPECT_EQ (L"B", wide.GetAt (3));
}
