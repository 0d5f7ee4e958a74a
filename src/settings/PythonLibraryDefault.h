#pragma once

#include <juce_core/juce_core.h>

/** The Python library that "pythonLib" names when a profile gives none: the
    system's libpython3.11 in the multiarch library folder of the target this
    build is for (the compiler's triplet, for example x86_64-linux-gnu or
    arm-linux-gnueabihf). */
juce::String DefaultPythonLibraryPath();
