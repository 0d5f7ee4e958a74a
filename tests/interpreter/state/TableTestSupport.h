#pragma once

#include "globals/MyGlobalsCls.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <sstream>
#include <string>

namespace CorvantixTest
{

/** A fresh folder under the system's temporary folder, removed with everything
    in it when the object goes. */
class TempFolder
{
public:
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("corvantix_tables", "", false))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    std::wstring Path (const char* name) const
    {
        return folder.getChildFile (name).getFullPathName().toWideCharPointer();
    }

    juce::File File (const char* name) const { return folder.getChildFile (name); }
    const juce::File& Folder() const { return folder; }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

private:
    juce::File folder;
};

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

/** The whole log as one text, lines ended by line feeds. */
inline std::string LogText()
{
    std::string text;
    for (int i = 0; i < MyGlobals.GetLogLineCount(); ++i)
    {
        juce::String line;
        MyGlobals.GetLogLine (i, line);
        text += line.toStdString() + "\n";
    }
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
