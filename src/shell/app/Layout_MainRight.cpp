/*
 * Splits its area between the middle column and the G-code view, with a movable bar between them.
 * The bar's position lives in the settings: the constructor reads it from there, and each layout
 * writes it back.
 */
#include "shell/app/Layout_MainRight.h"

#include "globals/MyGlobalsCls.h"

namespace
{
constexpr int minimum = 50;
constexpr int secondExtentMode = 1;
}

Layout_MainRight::Layout_MainRight()
{
    setName ("MainRight");
    gcodeView.setName ("Comp_GCode");
    addAndMakeVisible (mid);
    addAndMakeVisible (gcodeView);
    addAndMakeVisible (bar);
    manager.SetFirst (&mid, minimum);
    manager.SetSecond (&gcodeView, minimum);
    manager.SetBar (&bar, MySettings.uiGap, MySettings.displayBarRight, secondExtentMode);
}

void Layout_MainRight::resized()
{
    manager.Layout (getLocalBounds());
    // Stores the position the manager holds after the layout, so the setting follows it.
    MySettings.displayBarRight = manager.GetPosition();
}

void Layout_MainRight::SetBarPosition (int position)
{
    MySettings.displayBarRight = position;
    manager.SetBar (&bar, MySettings.uiGap, position, secondExtentMode);
}

void Layout_MainRight::mouseDown (const juce::MouseEvent&)
{
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();
}
