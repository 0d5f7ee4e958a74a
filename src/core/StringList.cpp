/*
 * Keeps an ordered vector of text lines, filled from strings, a stream or another list and read by
 * index or position. Strings are cut by StrSplit, while stream input has its own trimming that
 * leaves leading white space alone. Reads outside the list yield an empty line or false, not an
 * error.
 */
#include "core/StringList.h"

#include "core/StringUtils.h"

#include <algorithm>
#include <stdexcept>

namespace Corvantix
{
StringList::StringList (const std::string& text)
{
    AddText (text);
}

StringList::StringList (const char* text)
{
    AddText (text);
}

void StringList::Clear()
{
    lines.clear();
}

int StringList::AddText (const std::string& text)
{
    return StrSplit (text, '\n', lines, true);
}

int StringList::AddText (const char* text)
{
    // Checked first, since building a std::string from null is undefined.
    if (text == nullptr)
        throw std::logic_error ("StringList::AddText: null text");
    return AddText (std::string (text));
}

void StringList::AddFromStream (std::istream& stream)
{
    std::string line;
    while (std::getline (stream, line))
    {
        const auto last = line.find_last_not_of (" \n\r\t");
        // A line of spaces only is dropped here, while AddText keeps it.
        if (last == std::string::npos)
            continue;
        // For "  a \r" last is 2, so "  a" remains.
        line.erase (last + 1);
        lines.push_back (line);
    }
}

int StringList::Assign (const StringList& other)
{
    // Without this test, Clear would empty the source before it is copied.
    if (&other == this)
        return GetCount();
    Clear();
    lines.insert (lines.end(), other.lines.begin(), other.lines.end());
    return GetCount();
}

std::string StringList::GetAt (int index) const
{
    return GetAtRef (index);
}

const std::string& StringList::GetAtRef (int index) const
{
    static const std::string emptyLine;
    if (index < 0 || static_cast<std::size_t> (index) >= lines.size())
        return emptyLine;
    return lines[static_cast<std::size_t> (index)];
}

void StringList::RemoveAt (int index)
{
    if (index < 0 || static_cast<std::size_t> (index) >= lines.size())
        return;
    lines.erase (lines.begin() + index);
}

bool StringList::GetNext (Position& position, std::string& line) const
{
    if (position >= lines.size())
        return false;
    line = lines[position++];
    return true;
}

void StringList::Sort (bool descending)
{
    // std::string compares its bytes as unsigned values, shorter prefix first.
    std::sort (lines.begin(), lines.end());
    if (descending)
        std::reverse (lines.begin(), lines.end());
}
} // namespace Corvantix
