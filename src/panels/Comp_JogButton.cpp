/*
 * Holds the arrow and label set-up that jog widgets share. A derived class calls AddArrow once per
 * arrow; the base owns the arrows and keeps them in call order. The listener is not owned and must
 * outlive the widget, since the destructor unregisters it.
 */
#include "panels/Comp_JogButton.h"

#include "panels/PanelIcons.h"
#include "settings/SettingsStruct.h"

Comp_JogButton::Comp_JogButton() = default;

Comp_JogButton::~Comp_JogButton()
{
    for (auto& a : arrows)
        if (arrowListener != nullptr)
            a->removeListener (arrowListener);
}

Comp_JogDrawableButton& Comp_JogButton::AddArrow (const ArrowRow& s, juce::Button::Listener* listener)
{
    auto arrow = std::make_unique<Comp_JogDrawableButton> (s.name, s.mask, s.step);
    arrow->SetArrow (PanelIcons::ArrowData ((PanelIcons::Arrow) s.shape, s.large, s.w, s.h),
                     juce::Colour (MySettings.uiJogColorArrows), s.w, s.h, s.dx, s.dy, s.rotation);
    addAndMakeVisible (*arrow);
    // One pointer serves the destructor for the whole widget, so every call must pass the same
    // listener.
    arrowListener = listener;
    if (listener != nullptr)
        arrow->addListener (listener);
    arrows.push_back (std::move (arrow));
    // The reference stays valid when the vector grows, because the arrow itself lives on the heap.
    return *arrows.back();
}

void Comp_JogButton::SetLabel (juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, juce::Colour (MySettings.uiJogColorArrows));
    label.setFont (juce::Font (10.0f));
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

Comp_JogDrawableButton* Comp_JogButton::FindArrow (const juce::String& name) const
{
    for (auto& a : arrows)
        if (a->getName() == name)
            return a.get();
    return nullptr;
}
