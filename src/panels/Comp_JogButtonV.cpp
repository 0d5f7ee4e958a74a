/*
 * Builds and lays out a single-axis column of four arrows with the axis letter below. Init fixes
 * the order from top to bottom, and resized relies on it, pairing arrows with heights by index.
 */
#include "panels/Comp_JogButtonV.h"

#include "core/AxisLetters.h"
#include "panels/PanelIcons.h"

void Comp_JogButtonV::Init (int axis, juce::Button::Listener* listener)
{
    firstAxis = axis;
    const char c = AxisIndexToLetter (axis);
    const juce::String l = juce::String::charToString ((juce::juce_wchar) c);
    SetLabel (label, l, juce::Justification::centred);
    const int plus = AxisLetterToJogBit (c, true), minus = AxisLetterToJogBit (c, false);
    using A = PanelIcons::Arrow;
    AddArrow ({ l + "+", plus, false, (int) A::up, true, 28, 28, 0, -3, 0 }, listener);
    AddArrow ({ l + "+ Step", plus, true, (int) A::up, false, 24, 12, 0, 0, 0 }, listener);
    AddArrow ({ l + "- Step", minus, true, (int) A::down, false, 24, 12, 0, 0, 0 }, listener);
    AddArrow ({ l + "-", minus, false, (int) A::down, true, 28, 28, 0, 3, 0 }, listener);
}

void Comp_JogButtonV::resized()
{
    auto r = getLocalBounds();
    const int s = unitSize;
    // The two step arrows share one unit, so that a column is as high as a cross (3s + 10).
    const int heights[] = { s, s / 2, s - s / 2, s };
    // With a unit of 45 the rows are 45, 22, 23 and 45, and the label brings the total to 145. In
    // a lower widget jmin cuts a row to the height that is left.
    for (size_t i = 0; i < arrows.size() && i < 4; ++i)
        arrows[i]->setBounds (r.removeFromTop (juce::jmin (heights[i], r.getHeight())));
    label.setBounds (r.removeFromTop (juce::jmin (10, r.getHeight())));
}
