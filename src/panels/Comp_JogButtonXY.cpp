/*
 * Builds a two-axis jog cross from two tables that share one order: Init adds the arrows row by
 * row, and resized gives arrow i the rectangle at index i. Init has to come first, because resized
 * does nothing until twelve arrows exist. Adding, removing or moving a row means changing both
 * tables and the count of twelve together.
 */
#include "panels/Comp_JogButtonXY.h"

#include "core/AxisLetters.h"
#include "panels/PanelIcons.h"

void Comp_JogButtonXY::Init (int axis, juce::Button::Listener* listener)
{
    firstAxis = axis;
    const char ca = AxisIndexToLetter (axis), cb = AxisIndexToLetter (axis + 1);
    const juce::String a = juce::String::charToString ((juce::juce_wchar) ca);
    const juce::String b = juce::String::charToString ((juce::juce_wchar) cb);
    // Centred: the label starts left of the widget, where a left-justified letter would be cut off.
    SetLabel (labelA, a, juce::Justification::centred);
    SetLabel (labelB, b, juce::Justification::centred);
    const int ap = AxisLetterToJogBit (ca, true), am = AxisLetterToJogBit (ca, false);
    const int bp = AxisLetterToJogBit (cb, true), bm = AxisLetterToJogBit (cb, false);
    using A = PanelIcons::Arrow;
    const float q = juce::MathConstants<float>::pi / 4;
    // A diagonal ORs one direction bit of each axis: for axes 0 and 1, minus on the first and plus
    // on the second are bits 0 and 3, so the mask is 9. Its picture is an up or down arrow turned
    // by 45 degrees.
    const ArrowRow rows[] = {
        { a + "-", am, false, (int) A::left, true, 18, 28, -3, 0, 0 },
        { a + "- Step", am, true, (int) A::left, false, 12, 12, 0, 0, 0 },
        { a + "+ Step", ap, true, (int) A::right, false, 12, 12, 0, 0, 0 },
        { a + "+", ap, false, (int) A::right, true, 18, 28, 3, 0, 0 },
        { b + "+", bp, false, (int) A::up, true, 28, 18, 0, -3, 0 },
        { b + "+ Step", bp, true, (int) A::up, false, 12, 12, 0, 0, 0 },
        { b + "- Step", bm, true, (int) A::down, false, 12, 12, 0, 0, 0 },
        { b + "-", bm, false, (int) A::down, true, 28, 18, 0, 3, 0 },
        { a + "-" + b + "+", am | bp, false, (int) A::up, true, 28, 28, -1, -1, -q },
        { a + "+" + b + "+", ap | bp, false, (int) A::up, true, 28, 28, 1, -1, q },
        { a + "-" + b + "-", am | bm, false, (int) A::down, true, 28, 28, -1, 1, q },
        { a + "+" + b + "-", ap | bm, false, (int) A::down, true, 28, 28, 1, 1, -q },
    };
    for (const auto& s : rows)
        AddArrow (s, listener);
}

void Comp_JogButtonXY::resized()
{
    if (arrows.size() < 12)
        return;
    // With a unit of 33, c is 22 and r is 11. The left arrow then spans x 6 to 28, its step arrow
    // 28 to 44, the right step arrow 67 to 83 and the right arrow 83 to 105, which is the
    // preferred width.
    const int s = unitSize, c = 2 * s / 3, r = s - c;
    labelA.setBounds (-6, s + s / 2 - 5, 24, 10);
    const juce::Rectangle<int> bounds[] = {
        { 6, s, c, s },
        { c + 6, 5 * s / 4, s / 2, s / 2 },
        { 2 * s + 6 - s / 2 + r, 5 * s / 4, s / 2, s / 2 },
        { 2 * s + 6 + r, s, c, s },
        { s + 6, 0, s, c },
        { 5 * s / 4 + 6, s - r, s / 2, s / 2 },
        { 5 * s / 4 + 6, 2 * s - s / 2 + r, s / 2, s / 2 },
        { s + 6, 2 * s + r, s, c },
        { 6, 0, s, s },
        { 2 * s + 6, 0, s, s },
        { 6, 2 * s, s, s },
        { 2 * s + 6, 2 * s, s, s },
    };
    for (size_t i = 0; i < 12; ++i)
        arrows[i]->setBounds (bounds[i]);
    labelB.setBounds (s + s / 2 - 6, 3 * s, 24, 10);
}
