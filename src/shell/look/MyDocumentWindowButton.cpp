/*
 * Paints a flat title-bar button whose sizes all follow from its height, with the toggle state
 * choosing between two shapes.
 */
#include "shell/look/MyDocumentWindowButton.h"

MyDocumentWindowButton::MyDocumentWindowButton (const juce::String& name, juce::Colour c, const juce::Path& normal,
                                                const juce::Path& toggled)
    : juce::Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

MyDocumentWindowButton::~MyDocumentWindowButton() = default;

void MyDocumentWindowButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const int h = getHeight();
    if (isMouseOverButton)
    {
        g.setColour (colour.withAlpha (0.4f));
        // The square keeps 2 pixels off the top and bottom, 20 wide at height 24; jmax keeps its
        // size from going negative below height 4.
        g.fillRect (2, 2, juce::jmax (0, h - 4), juce::jmax (0, h - 4));
    }

    g.setColour (isEnabled() && ! isButtonDown ? colour : colour.withAlpha (0.6f));
    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const auto side = (float) h;
    // A quarter of the height is taken off each side, so at height 24 the shape fits a centred
    // square of 12, with its proportions kept.
    const auto target = juce::Rectangle<float> (side, side).withCentre (getLocalBounds().toFloat().getCentre())
                            .reduced (side * 0.25f);
    g.fillPath (shape, shape.getTransformToScaleToFit (target, true));
}
