/*
 * Splits its area between the middle column and the program column, with a bar between them. Each
 * layout stores the bar position in MySettings.displayBarRight, and SetBarPosition sends a value
 * the other way, from the caller to both the setting and the manager. Inside the program column
 * the MDI panel gets its preferred height and the listing the rest.
 */
#include "app/Layout_MainRight.h"

#include "globals/MyGlobalsCls.h"

namespace
{
constexpr int minimum = 50;
constexpr int secondExtentMode = 1;
}

Layout_MainRight::ProgramColumn::ProgramColumn (CommandsCls* commands)
    : listing (MyGlobals.program, MyGlobals.toolpath, commands)
{
    addAndMakeVisible (listing);
    addAndMakeVisible (mdi);
    // Lets the MDI panel have the column divided again while the column's own size is unchanged.
    mdi.SetLayoutRequest ([this] { resized(); });
}

void Layout_MainRight::ProgramColumn::resized()
{
    auto area = getLocalBounds();
    mdi.setBounds (area.removeFromBottom (juce::jmin (mdi.GetPreferredHeight(), area.getHeight())));
    listing.setBounds (area);
}

Layout_MainRight::Layout_MainRight (CommandsCls* commands) : program (commands)
{
    setName ("MainRight");
    addAndMakeVisible (mid);
    addAndMakeVisible (program);
    addAndMakeVisible (bar);
    manager.SetFirst (&mid, minimum);
    manager.SetSecond (&program, minimum);
    manager.SetBar (&bar, MySettings.uiGap, MySettings.displayBarRight, secondExtentMode);
}

void Layout_MainRight::resized()
{
    manager.Layout (getLocalBounds());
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
