#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** What every input widget of the program shares: a caption label that the
    widget attaches to the left of its control, a units label that the host
    places to the right, a preferred size, a free integer tag, two layout
    offsets and one listener that hears the operator's edits.

    It is not a component itself: each widget derives first from MyBaseComp
    and second from a framework control (a label, text editor, combo box or a
    plain component holding the real controls), called the control. Setters of
    the widgets never notify; only what the operator does reaches the
    listener, through exactly one of the six operations of Listener.

    Settings pages lay widgets out in one column: rows from y 48, the control
    at x 150 (+ offset X) with its preferred width, or the value column's full
    width when the preferred width is 0, the units label after a control of
    fixed width, y advancing by the preferred height plus 6 after a MyLabel
    and 11 after any other widget. Message thread only. */
class MyBaseComp
{
public:
    /** The one event interface of the widget library. Every operation has an
        empty default; the sender is the widget itself. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void ButtonClicked (MyBaseComp* sender) { juce::ignoreUnused (sender); }
        virtual void ValueChangedInt (MyBaseComp* sender, int32_t value) { juce::ignoreUnused (sender, value); }
        virtual void ValueChangedDouble (MyBaseComp* sender, double value) { juce::ignoreUnused (sender, value); }
        virtual void TextChanged (MyBaseComp* sender, const juce::String& text) { juce::ignoreUnused (sender, text); }
        /** index: the button's index in its group (-1 when not one of the group's);
            state 0 or 1; count: number of buttons of the group. */
        virtual void ToggleChanged (MyBaseComp* sender, int32_t index, int32_t state, int32_t count)
        {
            juce::ignoreUnused (sender, index, state, count);
        }
        virtual void ValueChangedInt64 (MyBaseComp* sender, int64_t value) { juce::ignoreUnused (sender, value); }
    };

    /** Height of a widget row. */
    static constexpr int defaultHeight = 22;

    MyBaseComp();
    virtual ~MyBaseComp();

    /** Sets the caption without notification. The first caption also names the
        caption label, after the text without trailing blanks and colons; later
        captions keep that name. Widgets then name their control the same. */
    virtual void SetCaption (const juce::String& caption);
    /** The one listener (not owned; null for none). */
    virtual void SetListener (Listener* newListener);

    juce::String GetCaption() const { return captionLabel.getText(); }
    void SetUnitsText (const juce::String& text);
    juce::String GetUnitsText() const { return unitsLabel.getText(); }

    juce::Label& GetCaptionLabel() noexcept { return captionLabel; }
    juce::Label& GetUnitsLabel() noexcept { return unitsLabel; }

    void SetOffsetX (int32_t x) noexcept { offsetX = x; }
    int32_t GetOffsetX() const noexcept { return offsetX; }
    void SetOffsetY (int32_t y) noexcept { offsetY = y; }
    int32_t GetOffsetY() const noexcept { return offsetY; }

    /** Shows or hides both labels (widgets with a setVisible of their own call it). */
    void SetLabelsVisible (bool visible);

    Listener* GetListener() const noexcept { return listener; }

    /** 0: no preferred width (the host gives the full value column). */
    int32_t preferredWidth = 0;
    int32_t preferredHeight = defaultHeight;
    /** Free for the owner; -1 initially. */
    int32_t tag = -1;

protected:
    /** Attaches the caption label to the left of the widget's control. */
    void AttachCaptionTo (juce::Component& control);
    /** The control carries the caption label's name. */
    void NameControl (juce::Component& control) { control.setName (captionLabel.getName()); }

private:
    juce::Label captionLabel;
    juce::Label unitsLabel;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MyBaseComp)
};
