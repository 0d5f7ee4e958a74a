#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the hint bubble of a toolbar button goes, in the coordinates of
    the form that shows it: beside the button's centre, on its right, or on
    its left (placement juce::BubbleComponent::left) when the centre is
    within 150 px of the form's right edge (else placement right). A null
    component or form gives (0, 0) and leaves placement unchanged. */
juce::Point<int> CalcBubblePosition (const juce::Component* component, const juce::Component* form, int& placement);

/** The same rule on screen rectangles. */
juce::Point<int> CalcBubblePosition (juce::Rectangle<int> componentOnScreen, juce::Rectangle<int> formOnScreen,
                                     int& placement);
