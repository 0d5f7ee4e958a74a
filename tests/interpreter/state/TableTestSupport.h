#pragma once

#include "support/RecordingAppServices.h"
#include "support/TempFolder.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <sstream>
#include <string>
#include "support/TestPaths.h"

namespace CorvantixTest
{

/** The bytes of a file; empty when it cannot be read. */
inline std::string ReadBytes (const std::wstring& path)
{
    std::ifstream in (juce::String (path.c_str()).toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ReadBytes (const char* path)
{
    return ReadBytes (std::wstring (juce::String (path).toWideCharPointer()));
}

inline void WriteBytes (const std::wstring& path, const std::string& bytes)
{
    std::ofstream out (juce::String (path.c_str()).toStdString(), std::ios::binary);
    out << bytes;
}

inline std::wstring DataPath (const char* name)
{
    return juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("interpreter").getChildFile (name)
               .getFullPathName().toWideCharPointer();
}

/** What was logged while log was installed, as one text, lines ended by line feeds. */
inline std::string LogText (const RecordingAppServices& log)
{
    std::string text;
    for (const auto& line : log.GetLines())
        text += line.toStdString() + "\n";
    return text;
}

inline std::string WithCrLf (const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace CorvantixTest
