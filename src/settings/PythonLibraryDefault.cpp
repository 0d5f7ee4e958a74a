/*
 * Puts the path together as text, without checking that the library exists; a triplet adds its own
 * folder below /usr/lib.
 */
#include "settings/PythonLibraryDefault.h"

#ifndef CORVANTIX_MULTIARCH
#define CORVANTIX_MULTIARCH ""
#endif

juce::String DefaultPythonLibraryPath()
{
    const juce::String triplet (CORVANTIX_MULTIARCH);
    const juce::File folder (triplet.isEmpty() ? juce::String ("/usr/lib") : "/usr/lib/" + triplet);
    return folder.getChildFile ("libpython3.11.so.1.0").getFullPathName();
}
