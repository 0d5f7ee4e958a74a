#pragma once

#include "shell/look/MySliderLabelComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <memory>
#include <vector>

/** The numeric core of the program's number input: a text box holding the
    value with a "+" and a "-" button at its right end (no track, no thumb).
    The value can be typed (as an expression of the program's language when
    evaluate expressions is on), stepped with the buttons, changed by dragging
    on the buttons, reset from a right-click menu, and set by the program.

    Every value change snaps to the interval and clamps to the range, except a
    value that is not finite, which the program may set and which shows as
    "---". Changes made by the program notify nobody unless asked; the
    operator's changes notify the listeners synchronously, except the default
    chosen from the menu and the release of a drag with notify only on
    release, which notify on the next message-loop pass.

    A typed expression that the evaluator refuses keeps the old value and
    shows the evaluator's message in a bubble beside the slider (and in the
    log), so that a mistyped value never passes silently as another number.
    Message thread only. */
class MySliderBase : public juce::Component,
                     public juce::SettableTooltipClient,
                     public juce::AsyncUpdater,
                     public juce::Button::Listener,
                     public juce::Label::Listener,
                     public juce::Value::Listener
{
public:
    /** Hears value changes and menu choices. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void SliderValueChanged (MySliderBase* slider) = 0;
        /** An added entry of the right-click menu was chosen (ids from 1). */
        virtual void SliderMenuItemSelected (MySliderBase* slider, int itemId) { juce::ignoreUnused (slider, itemId); }
        /** Never sent by the core; part of the interface for drag-aware hosts. */
        virtual void SliderDragStarted (MySliderBase* slider) { juce::ignoreUnused (slider); }
        virtual void SliderDragEnded (MySliderBase* slider) { juce::ignoreUnused (slider); }
    };

    /** The text box: a label that swallows the mouse wheel. */
    using MySliderBaseLabelComp = MySliderLabelComp;

    /** The value bubble shown while the buttons are pressed, and the message
        bubble of a refused expression; it deletes itself when its timer runs out. */
    class BoubleDisplayComponent : public juce::BubbleComponent, public juce::Timer
    {
    public:
        explicit BoubleDisplayComponent (MySliderBase& owner);
        ~BoubleDisplayComponent() override;

        void SetText (const juce::String& newText);
        const juce::String& GetText() const noexcept { return text; }
        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;
        void timerCallback() override;

    private:
        MySliderBase& owner;
        juce::Font font;
        juce::String text;
    };

    /** The "+" and "-" buttons: text buttons whose sign is drawn over the
        whole button, so that it shows on the narrow buttons of a 22 px high
        slider (the look's text indents leave too little room for it). */
    class StepButton : public juce::TextButton
    {
    public:
        explicit StepButton (const juce::String& sign);
        void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    };

    /** Button drag modes. */
    enum DragMode
    {
        buttonsRepeat = 0,
        dragHorizontal = 1,
        dragVertical = 2
    };

    MySliderBase();
    ~MySliderBase() override;

    void AddListener (Listener*);
    void RemoveListener (Listener*);

    double GetValue() const;
    void SetValue (double value, juce::NotificationType notification = juce::dontSendNotification);
    void SetRange (double minimum, double maximum, double interval, double step, double dragSpan,
                   double defaultValue = std::numeric_limits<double>::quiet_NaN());

    double GetMinimum() const noexcept { return minimum; }
    double GetMaximum() const noexcept { return maximum; }
    double GetInterval() const noexcept { return interval; }
    double GetStep() const noexcept { return step; }
    double GetDragSpan() const noexcept { return dragSpan; }
    int GetDecimals() const noexcept { return decimals; }
    double GetDefaultValue() const noexcept { return defaultValue; }

    juce::String GetTextFromValue (double value) const;
    /** Snaps to the interval, then clamps to the range. */
    double SnapValue (double value) const;
    /** Writes the current value's text into the text box when it differs. */
    void UpdateText();
    void TriggerChangeMessage (juce::NotificationType notification);

    /** The text of a value; NaN when it cannot be read (the old value is kept). */
    virtual double GetValueFromText (const juce::String& text);

    juce::Label* GetTextBox() const noexcept { return textBox.get(); }
    juce::Button* GetPlusButton() const noexcept { return plusButton.get(); }
    juce::Button* GetMinusButton() const noexcept { return minusButton.get(); }
    void HideTextBoxEditor (bool discard);

    void SetReadOnly (bool readOnly);
    bool IsReadOnly() const noexcept { return readOnly; }
    void UpdateTextBoxEnablement();

    void SetChangeNotificationOnlyOnRelease (bool onlyOnRelease) noexcept { notifyOnlyOnRelease = onlyOnRelease; }
    void SetEvaluateExpressions (bool evaluate) noexcept { evaluateExpressions = evaluate; }
    bool IsEvaluatingExpressions() const noexcept { return evaluateExpressions; }
    void SetButtonDragMode (int mode);
    int GetButtonDragMode() const noexcept { return buttonDragMode; }
    void SetPixelsForFullDrag (int pixels) noexcept { pixelsForFullDrag = juce::jmax (1, pixels); }
    int GetPixelsForFullDrag() const noexcept { return pixelsForFullDrag; }
    void SetScrollWheelEnabled (bool enabled) noexcept { scrollWheelEnabled = enabled; }
    void SetPopupMenuEnabled (bool enabled) noexcept { popupMenuEnabled = enabled; }
    void SetPopupDisplayEnabled (bool enabled, juce::Component* parent);
    BoubleDisplayComponent* GetCurrentPopupDisplay() const noexcept { return popupDisplay.get(); }
    /** Entry n (from 1) of the right-click menu reports item id n. */
    void AddMenuItem (const juce::String& text);

    /** Builds and shows the right-click menu; false when it would be empty. */
    bool ShowPopupMenu();
    /** What a menu result does (0: dismissed). */
    void PopupMenuResult (int result);

    /** The message bubble of the last refused expression, or empty. */
    juce::String GetShownMessage() const;

    //==============================================================================
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button*) override;
    void valueChanged (juce::Value&) override;
    void labelTextChanged (juce::Label*) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;
    void colourChanged() override;

private:
    void initialise();
    void buildChildren();
    void buildTextBox (const juce::String& keptText);
    void buildButtons();
    void showBubble();
    void showMessage (const juce::String& message);
    void deleteBubble();
    void callListeners (bool menuChoice, int itemId);
    bool isDragGesture() const;

    juce::Array<Listener*> listeners;
    bool notifyOnlyOnRelease = false;
    bool evaluateExpressions = true;
    juce::Value currentValue;
    double lastValue = 0.0;
    double maximum = 10.0;
    double minimum = 0.0;
    double interval = 0.0;
    double step = 1.0;
    double dragSpan = 0.0;
    int decimals = 7;
    double defaultValue = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<MySliderBaseLabelComp> textBox;
    std::unique_ptr<StepButton> plusButton, minusButton;
    bool readOnly = false;
    int buttonDragMode = buttonsRepeat;
    bool buttonsSideBySide = false;
    int pixelsForFullDrag = 250;
    double valueWhileDragging = 0.0, valueAtMouseDown = 0.0;
    bool scrollWheelEnabled = false;
    bool dragAllowed = false, buttonDragStarted = false;
    juce::Point<float> mouseDownPosition, lastDragPosition;
    juce::ModifierKeys modifiersAtMouseDown;
    bool popupMenuEnabled = false;
    bool popupDisplayEnabled = false;
    juce::Component* popupDisplayParent = nullptr;
    std::vector<juce::String> menuItems;
    std::unique_ptr<BoubleDisplayComponent> popupDisplay;
    /** The wheel reaches the core twice for one turn over a button (as the
        button's parent and as its mouse listener); the second is dropped. */
    juce::Time lastWheelTime;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MySliderBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySliderBase)
};
