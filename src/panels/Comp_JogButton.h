#pragma once

#include "panels/Comp_JogDrawableButton.h"

#include <memory>
#include <vector>

/** A jog widget of the on-screen jog strip: the arrows of one axis (a
    column) or of two axes (a cross). The strip listens to all its arrows. */
class Comp_JogButton : public juce::Component
{
public:
    Comp_JogButton();
    ~Comp_JogButton() override;

    /** Builds the arrows for the axis; listener hears every arrow. */
    virtual void Init (int axis, juce::Button::Listener* listener) = 0;
    virtual void SetUnitSize (int size) { unitSize = size; resized(); }
    virtual int GetPreferredWidth() const = 0;
    void SetColumn (int c) noexcept { column = c; }
    int GetColumn() const noexcept { return column; }
    int GetAxis() const noexcept { return firstAxis; }
    /** The arrows, in the order they were built. */
    const std::vector<std::unique_ptr<Comp_JogDrawableButton>>& GetArrows() const noexcept { return arrows; }
    /** The arrow of that name, or null. */
    Comp_JogDrawableButton* FindArrow (const juce::String& name) const;

protected:
    /** One row of the arrow tables. */
    struct ArrowRow
    {
        juce::String name;
        int mask;
        bool step;
        int shape;          ///< PanelIcons::Arrow
        bool large;
        float w, h, dx, dy, rotation;
    };
    Comp_JogDrawableButton& AddArrow (const ArrowRow& row, juce::Button::Listener* listener);
    void SetLabel (juce::Label& label, const juce::String& text, juce::Justification justification);

    int unitSize = 0;
    int firstAxis = -1;
    std::vector<std::unique_ptr<Comp_JogDrawableButton>> arrows;

private:
    int column = -1;
    juce::Button::Listener* arrowListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_JogButton)
};
