/*
 * Keeps an ordered list of wide text lines in one vector. Text is split and appended, streams are
 * read line by line, and lines are fetched by index or by an advancing position. Index access
 * outside the list is harmless: reads give an empty line and removals do nothing.
 */
#include "core/WStringList.h"

#include "core/StringUtils.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace Corvantix
{
WStringList::WStringList (const std::wstring& text)
{
    AddText (text);
}

WStringList::WStringList (const wchar_t* text)
{
    AddText (text);
}

void WStringList::Clear()
{
    lines.clear();
}

int WStringList::AddText (const std::wstring& text)
{
    return WStrSplit (text, L'\n', lines, true);
}

int WStringList::AddText (const wchar_t* text)
{
    // Checked before the conversion, because building a std::wstring from a null pointer is
    // undefined.
    if (text == nullptr)
        throw std::logic_error ("WStringList::AddText: null text");
    return AddText (std::wstring (text));
}

void WStringList::AddFromStream (std::wistream& stream)
{
    std::wstring line;
    while (std::getline (stream, line))
    {
        // Finds the last character to keep; a line of blanks has none and is skipped. "  G1 \r"
        // becomes "  G1".
        const auto last = line.find_last_not_of (L" \n\r\t");
        if (last == std::wstring::npos)
            continue;
        line.erase (last + 1);
        lines.push_back (line);
    }
}

int WStringList::Assign (const WStringList& other)
{
    // Without this test Clear would empty the source before it is copied.
    if (&other == this)
        return GetCount();
    Clear();
    lines.insert (lines.end(), other.lines.begin(), other.lines.end());
    return GetCount();
}

std::wstring WStringList::GetAt (int index) const
{
    return GetAtRef (index);
}

const std::wstring& WStringList::GetAtRef (int index) const
{
    // Static, so the returned reference stays valid after the call.
    static const std::wstring emptyLine;
    if (index < 0 || static_cast<std::size_t> (index) >= lines.size())
        return emptyLine;
    return lines[static_cast<std::size_t> (index)];
}

void WStringList::RemoveAt (int index)
{
    if (index < 0 || static_cast<std::size_t> (index) >= lines.size())
        return;
    lines.erase (lines.begin() + index);
}

bool WStringList::GetNext (Position& position, std::wstring& line) const
{
    if (position >= lines.size())
        return false;
    // The position moves on only after a successful copy, so at the end it stays put.
    line = lines[position++];
    return true;
}

void WStringList::Sort (bool descending)
{
    // wchar_t is signed here, so compare the characters as unsigned 32-bit
    // values explicitly; a shorter prefix sorts first.
    std::sort (lines.begin(), lines.end(), [] (const std::wstring& a, const std::wstring& b)
    {
        return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end(),
                                             [] (wchar_t x, wchar_t y)
                                             { return static_cast<std::uint32_t> (x) < static_cast<std::uint32_t> (y); });
    });
    if (descending)
        std::reverse (lines.begin(), lines.end());
}
} // namespace Corvantix
