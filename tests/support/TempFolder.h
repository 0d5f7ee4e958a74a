#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>
#include <string>

namespace CorvantixTest
{
/** A fresh folder under the system's temporary folder, deleted with everything
    in it when the object goes. The name is made and the folder created in one
    step (mkdtemp): test processes running side by side never share one. */
class TempFolder
{
public:
    TempFolder() : folder (makeUnique()) {}
    ~TempFolder() { folder.deleteRecursively(); }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    juce::File File (const char* name) const { return folder.getChildFile (name); }
    std::wstring Path (const char* name) const { return File (name).getFullPathName().toWideCharPointer(); }
    const juce::File& Folder() const noexcept { return folder; }

private:
    static juce::File makeUnique()
    {
        std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("corvantix_test_XXXXXX")
                                  .getFullPathName()
                                  .toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
            return {};
        return juce::File (pattern);
    }

    juce::File folder;
};
}
