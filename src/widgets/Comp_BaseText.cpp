/*
 * Shows a caption above a text and works out how tall the panel must be for that text. SetText
 * keeps the string, its words and its unscaled width; GetPreferredHeight later wraps those words
 * against the current panel width. A changed text width makes a distant ancestor lay out again, so
 * that the new height can take effect.
 */
#include "widgets/Comp_BaseText.h"

#include <cmath>

namespace
{
constexpr float textFontHeight = 24.0f;
constexpr float minimumScale = 0.88f;
constexpr float lineStart = 10.0f;
/** The panel list that lays the panel out: the fourth ancestor. */
constexpr int listDepth = 4;
}

Comp_BaseText::Comp_BaseText (bool shouldWrap) : Comp_Base (frameLineBottom), wrap (shouldWrap)
{
    SetTitleFontHeight (textFontHeight);
    AddPanelLabel (textLabel, GetTitleFont(), juce::Justification::centredRight, {});
    textLabel.setMinimumHorizontalScale (minimumScale);
    AddPanelLabel (captionLabel, GetTextFont(), juce::Justification::topLeft, "Name:");

    // The labels did not exist while the base was constructed, so its current colours are applied
    // to them here.
    SetTextColour (GetTextColour());
    SetValueColour (GetValueColour());
}

Comp_BaseText::~Comp_BaseText() = default;

void Comp_BaseText::SetText (const juce::String& s)
{
    if (s == text)
        return;
    text = s;
    words = juce::StringArray::fromTokens (s, " ", {});
    // A label being edited keeps what the user has typed; the stored text and words still change.
    if (! textLabel.isBeingEdited())
        textLabel.setText (s, juce::dontSendNotification);
    const float width = GetTitleFont().getStringWidthFloat (s);
    if (width == textWidth)
        return;
    textWidth = width;
    // Climbs four parents from this panel. With fewer ancestors, as before the panel is added, the
    // pointer ends null and nothing is laid out.
    juce::Component* ancestor = this;
    for (int i = 0; i < listDepth && ancestor != nullptr; ++i)
        ancestor = ancestor->getParentComponent();
    if (ancestor != nullptr)
        ancestor->resized();
}

void Comp_BaseText::SetCaption (const juce::String& caption)
{
    captionLabel.setText (caption, juce::dontSendNotification);
}

int Comp_BaseText::GetPreferredHeight()
{
    const float line = GetTitleFont().getHeight() + 2;
    if (! wrap)
        return (int) std::round (line * 2);
    int lines = 2;
    const int width = getWidth();
    if (width >= 1 && ! words.isEmpty())
    {
        // Words are measured at the narrowest scale the label may squeeze its text to, here 0.88;
        // a scale of 0 counts as full width.
        const float scale = textLabel.getMinimumHorizontalScale() == 0 ? 1.0f : textLabel.getMinimumHorizontalScale();
        int textLines = 1;
        float used = lineStart;
        for (const auto& word : words)
        {
            const float w = scale * GetTitleFont().getStringWidthFloat (word + " ");
            used += w;
            if (used > (float) width)
            {
                ++textLines;
                used = w + lineStart;
            }
        }
        lines = textLines + 1;
    }
    return (int) (line * (float) lines);
}

void Comp_BaseText::SetTextColour (juce::Colour c)
{
    Comp_Base::SetTextColour (c);
    ColourLabel (textLabel, c);
}

void Comp_BaseText::SetValueColour (juce::Colour c)
{
    Comp_Base::SetValueColour (c);
    ColourLabel (captionLabel, c);
}

void Comp_BaseText::resized()
{
    const auto r = getLocalBounds();
    captionLabel.setBounds (r.getX(), r.getY() + 2, r.getWidth(), r.getHeight());
    const int t = (int) GetTextFont().getHeight();
    textLabel.setBounds (r.getX(), r.getY() + t, r.getWidth(), juce::jmax (0, r.getHeight() - t));
}
