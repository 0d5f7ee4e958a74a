/*
 * Holds an arrow's direction mask and step flag, and builds its picture from path data that the
 * button owns.
 */
#include "panels/Comp_JogDrawableButton.h"

#include "shell/gfx/IconDrawables.h"

Comp_JogDrawableButton::Comp_JogDrawableButton (const juce::String& arrowName, int jogMask, bool isStep)
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted), mask (jogMask), step (isStep)
{
    setName (arrowName);
    setButtonText (arrowName);
}

Comp_JogDrawableButton::~Comp_JogDrawableButton() = default;

void Comp_JogDrawableButton::SetArrow (juce::MemoryBlock data, juce::Colour colour, float w, float h, float dx,
                                       float dy, float rotation)
{
    // The data moves into the member first, because the picture is built from the member's memory.
    arrowData = std::move (data);
    auto picture = Corvantix::CreateJogButtonDrawable (arrowData.getData(), arrowData.getSize(), colour, 0.0f, w, h,
                                                       dx, dy, rotation);
    // The button makes its own copy of the drawable, so the local one may go.
    setImages (picture.get());
}
