/*
 * Paints a title-bar button whose icon follows a panel setting. panelFlag maps the command to a
 * field of MySettings, GetCurrentIcon turns that field into an icon index, and paintButton strokes
 * the result over an optional highlight. The button holds no panel state of its own.
 */
#include "shell/gfx/MyPanelsButton.h"

#include "settings/SettingsStruct.h"

namespace
{
constexpr float iconUnits = 96.0f;
constexpr int iconButtonExtra = 4;

/** The panel flag of a panel command, or null for any other command. */
const int32_t* panelFlag (int command)
{
    switch (command)
    {
        case MyPanelsButton::panelLeftCommand:      return &MySettings.displayPanelLeft;
        case MyPanelsButton::panelUtilitiesCommand: return &MySettings.displayPanelMid;
        case MyPanelsButton::panelRightCommand:     return &MySettings.displayPanelRight;
        default: return nullptr;
    }
}
}

MyPanelsButton::MyPanelsButton (int c) : juce::Button ({}), command (c) {}
MyPanelsButton::~MyPanelsButton() = default;

// The array owns a copy, so the caller's path need not outlive the call.
void MyPanelsButton::AddIcon (const juce::Path& icon) { icons.add (new juce::Path (icon)); }

void MyPanelsButton::resized() {}

float MyPanelsButton::IconScale()
{
    // The cast comes before the division, which would otherwise lose nothing only by the float
    // divisor: a uiMenuDlgSize of 28 gives 32 / 96, a third.
    return (float) (MySettings.uiMenuDlgSize + iconButtonExtra) / iconUnits;
}

const juce::Path* MyPanelsButton::GetCurrentIcon() const
{
    const auto* flag = panelFlag (command);
    if (flag == nullptr)
        return nullptr;
    // Any value other than 0 counts as shown. The array returns null for an index it does not
    // hold, so a missing icon is simply not drawn.
    return icons[*flag != 0 ? 1 : 0];
}

void MyPanelsButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const juce::Colour base (MySettings.uiMenuColorTitleText);
    // Two pixels stay free on each side; the limit keeps a button narrower than 4 from getting a
    // negative size.
    const auto back = juce::Rectangle<int> (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4));
    if (isButtonDown || isMouseOverButton)
    {
        g.setColour (base.withAlpha (isButtonDown ? 0.3f : 0.2f));
        g.fillRect (back);
    }

    const auto* icon = GetCurrentIcon();
    if (icon == nullptr)
        return;
    // A button outside any top-level window counts as inactive and is drawn faded.
    const auto* top = dynamic_cast<juce::TopLevelWindow*> (getTopLevelComponent());
    const bool active = top != nullptr && top->isActiveWindow();
    g.setColour (active ? base : base.withAlpha (0.6f));
    // The transform applies to the path's points and not to the stroke, so the line stays one
    // pixel wide at every scale.
    g.strokePath (*icon, juce::PathStrokeType (1.0f), juce::AffineTransform::scale (IconScale()));
}
