#include "widgets/Comp_DrawableButton.h"

Comp_DrawableButton::Comp_DrawableButton() : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted) {}

Comp_DrawableButton::~Comp_DrawableButton() = default;

void Comp_DrawableButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
    {
        juce::DrawableButton::mouseDown (e);
        return;
    }
    setState (isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

void Comp_DrawableButton::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        juce::DrawableButton::mouseDrag (e);
}

void Comp_DrawableButton::mouseUp (const juce::MouseEvent& e)
{
    // The released button is no longer in e.mods: a left-button gesture is
    // recognised by the button's own pressed state.
    if (getState() == juce::Button::buttonDown || e.mods.isLeftButtonDown())
        juce::DrawableButton::mouseUp (e);
}
