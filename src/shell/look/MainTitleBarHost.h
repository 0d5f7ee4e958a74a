#pragma once

#include <juce_core/juce_core.h>

/** What the look and feel needs of the program's main window to draw its
    title bar: the main window implements it beside juce::DocumentWindow, and
    the look recognises the main window by it. Other document windows get the
    plain title bar. */
class MainTitleBarHost
{
public:
    virtual ~MainTitleBarHost() = default;

    /** The right edge (x + width) of the window's menu bar, in title-bar pixels. */
    virtual int GetMenuBarRight() const = 0;
    /** The file name of the loaded program shown beside the title; empty for none. */
    virtual juce::String GetLoadedFileName() const = 0;
};
