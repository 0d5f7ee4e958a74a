#include "import/writer/GCodeText.h"

#include "import/writer/ImportLimits.h"

#include <cstring>

void GCodeText::AddLine (const char* line, int length)
{
    if (line == nullptr || length < 0)
        length = 0;
    if (length > 0)
        if (const void* feed = std::memchr (line, '\n', (size_t) length))
            length = (int) (static_cast<const char*> (feed) - line);
    if (overflowed || text.size() + (size_t) length + 1 > maxBytes || lineCount >= ImportLimits::maxLines)
    {
        overflowed = true;
        return;
    }
    text.append (line, (size_t) length);
    text.push_back ('\n');
    ++lineCount;
}

std::vector<std::string> GCodeText::GetLines() const
{
    std::vector<std::string> lines;
    lines.reserve ((size_t) lineCount);
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find ('\n', start);
        lines.push_back (text.substr (start, end - start));
        start = end + 1;
    }
    return lines;
}

void GCodeText::Clear()
{
    text.clear();
    lineCount = 0;
    overflowed = false;
}
