#include "app/Layout_MainMid.h"

#include "globals/MyGlobalsCls.h"

namespace
{
constexpr int minimum = 50;
constexpr int secondExtentMode = 1;
}

Layout_MainMid::Layout_MainMid()
    : view (MyGlobals.toolpath, MySettings, &sceneSource), viewHost (&view, MySettings)
{
    setName ("MainMid");
    // CORVANTIX_NO_3D_VIEW keeps the view out of the window (its frame stays):
    // the window tests that do not look at the view run without the software
    // renderer drawing beside them.
    if (juce::SystemStats::getEnvironmentVariable ("CORVANTIX_NO_3D_VIEW", {}).isEmpty())
        viewHost.AddView();
    addAndMakeVisible (viewHost);
    addAndMakeVisible (midTab);
    addAndMakeVisible (bar);
    manager.SetFirst (&viewHost, minimum);
    manager.SetSecond (&midTab, minimum);
    manager.SetBar (&bar, MySettings.uiGap, MySettings.displayBarMid, secondExtentMode);
}

void Layout_MainMid::resized()
{
    manager.Layout (getLocalBounds());
    MySettings.displayBarMid = manager.GetPosition();
}

void Layout_MainMid::SetBarPosition (int position)
{
    MySettings.displayBarMid = position;
    manager.SetBar (&bar, MySettings.uiGap, position, secondExtentMode);
}

void Layout_MainMid::mouseDown (const juce::MouseEvent&)
{
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();
}
