#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace Corvantix
{
/** An ordered list of text lines held as byte strings (usually UTF-8): the
    lines of profile text files and of texts handed over by other parts
    (event expression lists, user command lists, G-code built for the
    interpreter, file lists).

    A multi-line text is cut into lines by one fixed rule: cut at every line
    feed, strip CR, LF and TAB from both ends of each piece (spaces stay), drop
    the pieces that are then empty. WStringList is the twin over wide strings.
    The list has no lock; it belongs to one owner at a time. */
class StringList
{
public:
    /** An iteration position; valid until the list is changed. */
    using Position = std::size_t;

    StringList() = default;
    /** A list of the lines of text. */
    explicit StringList (const std::string& text);
    /** A list of the lines of text; a null text throws std::logic_error. */
    explicit StringList (const char* text);
    StringList (const StringList&) = default;
    StringList& operator= (const StringList&) = default;
    virtual ~StringList() = default;

    /** Removes all lines. */
    virtual void Clear();

    int GetCount() const noexcept { return static_cast<int> (lines.size()); }

    /** Appends the lines of text by the line rule; returns how many. */
    int AddText (const std::string& text);
    /** As above; a null text throws std::logic_error and leaves the list as it was. */
    int AddText (const char* text);

    /** Appends the lines read from the stream until it fails or ends, each
        with trailing spaces, LF, CR and TAB removed (leading ones stay);
        lines that are then empty are skipped. */
    void AddFromStream (std::istream& stream);

    /** Clear, then copies of all lines of other in order; returns the count. */
    int Assign (const StringList& other);

    /** A copy of the line at index; empty when index is not within the list
        (a negative index is outside too). */
    std::string GetAt (int index) const;
    /** The line at index; outside the list, one shared empty string that lives
        for the whole run. */
    const std::string& GetAtRef (int index) const;

    /** Removes the line at index, the later lines move up; an index outside
        the list changes nothing. */
    void RemoveAt (int index);

    Position GetBegin() const noexcept { return 0; }
    /** False at the end; otherwise copies the line at position into line and
        advances position. */
    bool GetNext (Position& position, std::string& line) const;

    /** Sorts by plain unsigned byte comparison (a shorter string first when it
        is a prefix); descending reverses the sorted list as a whole. */
    void Sort (bool descending);

protected:
    std::vector<std::string> lines;
};
}
