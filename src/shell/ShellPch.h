#pragma once

// The precompiled header of the GUI libraries: the framework's GUI modules,
// which every file of these folders includes. Logic code never sees it.
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>
