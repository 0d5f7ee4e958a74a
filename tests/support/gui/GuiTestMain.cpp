// Entry point of the GUI tests: GoogleTest inside the framework's GUI
// initialisation (message manager, desktop), with a fixed C locale. Tests run
// on this thread, which is the message thread; they render components into
// images and need a display only where they put windows on the desktop (the
// tests run under xvfb-run).
#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/x11/XEventQueueKeeper.h"

#include <clocale>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>

/** Defined in WindowManagerAtoms.cpp, apart from the X headers' macros. */
void* CreateWindowManagerAtoms();
void ReleaseWindowManagerAtoms (void* connection);

int main (int argc, char** argv)
{
    std::setlocale (LC_ALL, "C");
    ::testing::InitGoogleTest (&argc, argv);
    auto* atoms = CreateWindowManagerAtoms();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        // As in the application: events that a round trip outside the
        // framework's handler pulled into Xlib's queue are dispatched at once.
        std::unique_ptr<XEventQueueKeeper> xEventQueue;
        if (const char* display = std::getenv ("DISPLAY"); display != nullptr && *display != 0)
            xEventQueue = std::make_unique<XEventQueueKeeper>();
        result = RUN_ALL_TESTS();
    }
    ReleaseWindowManagerAtoms (atoms);
    return result;
}
