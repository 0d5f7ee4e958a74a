#pragma once

#include "widgets/MyBaseComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MyLabel;
class MyRadioButton;
class MySlider;

/** The widget set-up the import option dialogs share: each widget captioned
    (when a caption is given), filled, listened to by the dialog and shown on
    it. Captions and texts are taken as they are given. */
namespace ImportDialogWidgets
{
void AddToggle (juce::Component& dialog, MyBaseComp::Listener& listener, MyRadioButton& group,
                const juce::String& caption, const juce::String& text, bool on, int width);
void AddSlider (juce::Component& dialog, MyBaseComp::Listener& listener, MySlider& slider, const juce::String& caption,
                double min, double max, double interval, double step, double drag, double defaultValue, int width,
                double value);
void AddHeading (juce::Component& dialog, MyLabel& label, const juce::String& text, float fontHeight);
} // namespace ImportDialogWidgets
