/*
 * Configures a caller's toggle, slider or heading and shows it in the given dialog, so that import
 * dialogs using these helpers set up their widgets alike. The dialog becomes the parent but not
 * the owner, so the widgets must be kept by the caller.
 */
#include "windows/import/ImportDialogWidgets.h"

#include "shell/look/Fonts.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

namespace ImportDialogWidgets
{
// Adds a single button to the group. An empty caption leaves the group's caption untouched.
void AddToggle (juce::Component& dialog, MyBaseComp::Listener& listener, MyRadioButton& group,
                const juce::String& caption, const juce::String& text, bool on, int width)
{
    if (caption.isNotEmpty())
        group.SetCaption (caption);
    group.AddButton (text, on, false, width);
    group.SetListener (&listener);
    dialog.addAndMakeVisible (group);
}

void AddSlider (juce::Component& dialog, MyBaseComp::Listener& listener, MySlider& slider, const juce::String& caption,
                double min, double max, double interval, double step, double drag, double defaultValue, int width,
                double value)
{
    if (caption.isNotEmpty())
        slider.SetCaption (caption);
    // Range first, then value, so the value meets the final limits; the listener follows once both
    // are set.
    slider.SetRange (min, max, interval, step, drag, defaultValue);
    slider.SetValue (value);
    slider.preferredWidth = width;
    slider.SetListener (&listener);
    dialog.addAndMakeVisible (slider);
}

void AddHeading (juce::Component& dialog, MyLabel& label, const juce::String& text, float fontHeight)
{
    label.SetText (text);
    label.setFont (Corvantix::CreateUIFont (fontHeight));
    dialog.addAndMakeVisible (label);
}
} // namespace ImportDialogWidgets
