/*
 * Wraps a panel in a frame and keeps it inside the window's margins. The constructor styles, shows
 * and measures the content; each later resize places it again, and the title and the window hook
 * pass straight through to it.
 */
#include "shell/Form_Comp.h"

#include "settings/SettingsStruct.h"

namespace
{
constexpr int topMargin = 5;
}

Form_Comp::Form_Comp (FormContent* c, bool owns) : content (c), ownsContent (owns)
{
    if (content == nullptr)
        return;
    // The look is applied before the size is read, so a size that depends on the fonts is already
    // settled.
    content->UpdateAppearance();
    addAndMakeVisible (content);
    setSize (content->getWidth(), content->getHeight());
}

Form_Comp::~Form_Comp()
{
    if (ownsContent)
    {
        delete content;
        content = nullptr;
    }
}

juce::String Form_Comp::GetTitle() const
{
    return content != nullptr ? content->GetTitle() : juce::String();
}

void Form_Comp::InitWindow()
{
    if (content != nullptr)
        content->InitWindow();
}

void Form_Comp::resized()
{
    if (content == nullptr)
        return;
    // With a margin of 5, a frame of 100 by 60 leaves the content 90 by 50 at (5, 5).
    auto area = getLocalBounds();
    area.removeFromTop (juce::jmin (topMargin, area.getHeight()));
    // The frame's margin is the gap plus the outline, so the content clears the window's border.
    const int margin = (int) ((float) MySettings.uiGap + MySettings.uiOutlineThick);
    area.removeFromLeft (juce::jmin (margin, area.getWidth()));
    area.removeFromRight (juce::jmin (margin, area.getWidth()));
    area.removeFromBottom (juce::jmin (margin, area.getHeight()));
    content->setBounds (area);
}
