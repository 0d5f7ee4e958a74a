#pragma once

#include "widgets/MyToolbarButton.h"

#include <vector>

/** A toolbar button that opens a menu of values: picking an entry makes its
    value the button's value text and clicks the button, so the listener
    runs with that argument. "---" entries are separators. */
class MyToolbarButtonMenu : public MyToolbarButton
{
public:
    MyToolbarButtonMenu (int itemId, const juce::String& label, std::unique_ptr<juce::Drawable> normal,
                         std::unique_ptr<juce::Drawable> toggled);

    /** Adds the entries of "value@label|value|..." (a piece without "@" is
        both); the value text itself stays empty until a pick. */
    void SetValue (const juce::String& text) override;
    /** Takes the pick of entry n (from 1): value n becomes the value text and
        the button is clicked; anything else is ignored. */
    void Pick (int n);

    const std::vector<std::string>& GetLabels() const noexcept { return labels; }
    const std::vector<std::string>& GetValues() const noexcept { return values; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}

private:
    std::vector<std::string> labels, values;
};
