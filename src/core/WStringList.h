#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace Corvantix
{
/** The twin of StringList over wide strings (one code point per 4-byte
    character): the same operations with the same behaviour. It holds the
    wide lists of the system, among them the subroutine search path, which
    derives from it. Lines are cut by the same rule as StringList's (cut at
    every line feed, strip CR, LF and TAB from both ends, drop empty pieces).
    The list has no lock; it belongs to one owner at a time. */
class WStringList
{
public:
    /** An iteration position; valid until the list is changed. */
    using Position = std::size_t;

    WStringList() = default;
    /** A list of the lines of text. */
    explicit WStringList (const std::wstring& text);
    /** A list of the lines of text; a null text throws std::logic_error. */
    explicit WStringList (const wchar_t* text);
    WStringList (const WStringList&) = default;
    WStringList& operator= (const WStringList&) = default;
    virtual ~WStringList() = default;

    /** Removes all lines. */
    virtual void Clear();

    int GetCount() const noexcept { return static_cast<int> (lines.size()); }

    /** Appends the lines of text by the line rule; returns how many. */
    int AddText (const std::wstring& text);
    /** As above; a null text throws std::logic_error and leaves the list as it was. */
    int AddText (const wchar_t* text);

    /** Appends the lines read from the stream until it fails or ends, each
        with trailing spaces, LF, CR and TAB removed (leading ones stay);
        lines that are then empty are skipped. */
    void AddFromStream (std::wistream& stream);

    /** Clear, then copies of all lines of other in order; returns the count. */
    int Assign (const WStringList& other);

    /** A copy of the line at index; empty when index is not within the list
        (a negative index is outside too). */
    std::wstring GetAt (int index) const;
    /** The line at index; outside the list, one shared empty string that lives
        for the whole run. */
    const std::wstring& GetAtRef (int index) const;

    /** Removes the line at index, the later lines move up; an index outside
        the list changes nothing. */
    void RemoveAt (int index);

    Position GetBegin() const noexcept { return 0; }
    /** False at the end; otherwise copies the line at position into line and
        advances position. */
    bool GetNext (Position& position, std::wstring& line) const;

    /** Sorts by plain comparison of the characters as unsigned 32-bit
        values (a shorter string first when it is a prefix); descending
        reverses the sorted list as a whole. */
    void Sort (bool descending);

protected:
    std::vector<std::wstring> lines;
};
}
