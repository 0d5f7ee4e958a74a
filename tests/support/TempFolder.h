#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace CorvantixTest
{
/** A fresh folder under the system's temporary folder, deleted with everything
    in it when the object goes. */
class TempFolder
{
public:
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("corvantix_test", "", false))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    juce::File File (const char* name) const { return folder.getChildFile (name); }
    std::wstring Path (const char* name) const { return File (name).getFullPathName().toWideCharPointer(); }
    const juce::File& Folder() const noexcept { return folder; }

private:
    juce::File folder;
};
}
