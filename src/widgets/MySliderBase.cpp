/*
 * Holds one number within a range and lets it be typed, stepped, dragged, turned with the wheel or
 * reset to a default. These changes all end in SetValue, which drops a write that changes nothing,
 * stores the number in lastValue and currentValue, refreshes the text box and any open bubble, and
 * then notifies as asked. A drag runs through mouseDown, mouseDrag and mouseUp, which share
 * dragAllowed, buttonDragStarted and valueAtMouseDown. Text box and buttons are rebuilt together
 * when the look, the colours or the drag mode change.
 */
#include "widgets/MySliderBase.h"

#include "core/AppServices.h"
#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"
#include "widgets/TypedValueReader.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float bubbleFontHeight = 15.0f;
constexpr int bubbleDistance = 15;
constexpr int bubbleArrowLength = 10;
constexpr int bubbleLingerMs = 2000;
constexpr int messageLingerMs = 5000;
constexpr int buttonAreaWidth = 40;
constexpr int buttonAreaMargin = 4;
constexpr int dragThreshold = 4;
constexpr int maxDecimals = 7;
constexpr int repeatFirstMs = 300, repeatNextMs = 100, repeatFastestMs = 20;
constexpr float outlineContrast = 0.15f;

// NaN compares unequal to itself, so a plain == would take a NaN that is written again for a new
// value.
bool sameValue (double a, double b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

/** The value rounded to the nearest integer, ties to even, as digits. */
juce::String integerText (double value)
{
    char buffer[400];
    std::snprintf (buffer, sizeof (buffer), "%.0f", std::nearbyint (value));
    return buffer;
}
}

//==============================================================================
MySliderBase::BoubleDisplayComponent::BoubleDisplayComponent (MySliderBase& o)
    : owner (o), font (Corvantix::CreateUIFontBold (bubbleFontHeight))
{
    setAlwaysOnTop (true);
    setAllowedPlacement (above | below | left | right);
}

MySliderBase::BoubleDisplayComponent::~BoubleDisplayComponent() = default;

// Only stores the text. The bubble's size comes from getContentSize, which setPosition asks for,
// so callers call setPosition afterwards; otherwise a longer text would be squeezed into the old
// size.
void MySliderBase::BoubleDisplayComponent::SetText (const juce::String& newText)
{
    text = newText;
}

void MySliderBase::BoubleDisplayComponent::getContentSize (int& width, int& height)
{
    width = font.getStringWidth (text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void MySliderBase::BoubleDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

// Ends the bubble's linger time. The deletion is posted rather than done here, since it would
// destroy the timer whose callback is still running; the weak reference covers a slider that is
// gone when the message arrives.
void MySliderBase::BoubleDisplayComponent::timerCallback()
{
    stopTimer();
    // Deleting the bubble deletes this object: nothing may follow.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<MySliderBase> (&owner)]
    {
        if (auto* slider = weak.get())
            slider->deleteBubble();
    });
}

//==============================================================================
MySliderBase::StepButton::StepButton (const juce::String& sign) : juce::TextButton (sign) {}

void MySliderBase::StepButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto& look = getLookAndFeel();
    const auto back = findColour (getToggleState() ? buttonOnColourId : buttonColourId);
    look.drawButtonBackground (g, *this, back, isMouseOver, isButtonDown);
    g.setFont (look.getTextButtonFont (*this, getHeight()));
    g.setColour (findColour (textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
MySliderBase::MySliderBase()
{
    initialise();
}

void MySliderBase::initialise()
{
    evaluateExpressions = MySettings.enableExprEval != 0;
    currentValue = 0.0;
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setRepaintsOnMouseActivity (true);
    buildChildren();
    currentValue.addListener (this);
}

MySliderBase::~MySliderBase()
{
    currentValue.removeListener (this);
    cancelPendingUpdate();
    popupDisplay.reset();
    menuItems.clear();
    plusButton.reset();
    minusButton.reset();
    textBox.reset();
}

void MySliderBase::AddListener (Listener* l)
{
    listeners.addIfNotAlreadyThere (l);
}

void MySliderBase::RemoveListener (Listener* l)
{
    listeners.removeFirstMatchingValue (l);
}

double MySliderBase::GetValue() const
{
    return (double) currentValue.getValue();
}

//==============================================================================
double MySliderBase::SnapValue (double v) const
{
    if (interval > 0)
    {
        // Multiples of the step counted from zero, not from the minimum: with
        // a minimum of 0.001 a typed 750 must stay 750. A step that divides
        // one (0.1, 0.001) divides by its inverse, which keeps the decimal
        // value exact (750 * 0.001 / 0.001 would come back as 750.0000000001).
        const double steps = std::round (v / interval);
        // For a step of 0.25 the inverse is 4 and 4 * 0.25 is 1, so 0.6 becomes round (2.4) = 2
        // steps and 2 / 4 = 0.5. For 0.3 the inverse rounds to 3 and 3 * 0.3 misses 1, so the
        // steps are multiplied.
        const double inverse = std::round (1.0 / interval);
        v = (interval < 1.0 && std::abs (inverse * interval - 1.0) < 1e-12) ? steps / inverse : steps * interval;
    }
    // The clamp follows the snap, so a bound wins over the grid: in a range of 0 to 10 with
    // interval 3, 11 snaps to 12 and then becomes 10. An empty or inverted range yields the
    // minimum.
    if (v <= minimum || maximum <= minimum)
        return minimum;
    return juce::jmin (v, maximum);
}

void MySliderBase::SetValue (double v, juce::NotificationType notification)
{
    // A finite value is compared after snapping, so an input that lands on the present grid point
    // is no change. Other values skip the snap, and replacing one non-finite value by another is
    // ignored.
    if (std::isfinite (v))
    {
        v = SnapValue (v);
        if (v == lastValue)
            return;
    }
    else if (sameValue (v, lastValue) || ! std::isfinite (lastValue))
    {
        return;
    }

    // Unfinished typing is thrown away before the new value is stored, so it cannot come back
    // later as an entry.
    HideTextBoxEditor (true);
    // lastValue has to be set before currentValue: the write comes back through valueChanged, and
    // the comparison with lastValue above is what ends that round trip.
    lastValue = v;
    if (! sameValue ((double) currentValue.getValue(), v))
        currentValue = v;
    UpdateText();
    repaint();

    if (popupDisplay != nullptr)
    {
        popupDisplay->SetText (GetTextFromValue (v));
        popupDisplay->setPosition (this, bubbleDistance, bubbleArrowLength);
        popupDisplay->repaint();
    }
    // Comes last, so that a listener called synchronously finds value, text box and bubble already
    // up to date.
    TriggerChangeMessage (notification);
}

void MySliderBase::TriggerChangeMessage (juce::NotificationType notification)
{
    if (notification == juce::dontSendNotification)
        return;
    if (notification == juce::sendNotificationSync)
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void MySliderBase::SetRange (double newMinimum, double newMaximum, double newInterval, double newStep,
                             double newDragSpan, double newDefault)
{
    if (newMinimum == minimum && newMaximum == maximum && newInterval == interval && newStep == step
        && newDragSpan == dragSpan)
        return;
    minimum = newMinimum;
    maximum = newMaximum;
    interval = newInterval;
    defaultValue = newDefault;
    // Passing 0 leaves these two out: the step falls back to the interval, the drag span to the
    // whole range.
    step = newStep != 0 ? newStep : newInterval;
    dragSpan = newDragSpan != 0 ? newDragSpan : newMaximum - newMinimum;

    // The decimals shown are those the interval needs: 0.25 shows 2, 1 shows 0.
    decimals = maxDecimals;
    if (interval != 0)
    {
        // 0.25 scales to 2500000; five trailing zeros come off, so 7 - 5 = 2 decimals remain. An
        // interval too small for seven decimals scales to 0, skips the loop and keeps all 7; the
        // last condition stops an interval of 10 at 0.
        auto digits = (juce::int64) std::llround (std::abs (interval * std::pow (10.0, maxDecimals)));
        while (digits != 0 && digits % 10 == 0 && decimals > 0)
        {
            --decimals;
            digits /= 10;
        }
    }
    // Brings the current value into the new range without telling the listeners. SetValue returns
    // early when the number stays the same, so the text is refreshed separately for the new count
    // of decimals.
    SetValue (GetValue(), juce::dontSendNotification);
    UpdateText();
}

//==============================================================================
juce::String MySliderBase::GetTextFromValue (double value) const
{
    if (! std::isfinite (value))
        return "---";
    if (decimals < 1)
        return integerText (value);
    return juce::String (value, decimals);
}

double MySliderBase::GetValueFromText (const juce::String& text)
{
    if (evaluateExpressions && text.trim().isNotEmpty())
    {
        const auto result = TypedValueReader::Evaluate (text);
        if (result.ok && std::isfinite (result.value))
            return result.value;
        // An unknown name evaluates to NaN without an error: say so too.
        showMessage (result.ok ? Corvantix::Translate ("Not a number") + ": " + text.trim() : result.error);
        return std::numeric_limits<double>::quiet_NaN();
    }
    return TypedValueReader::ReadPlainNumber (text);
}

void MySliderBase::UpdateText()
{
    if (textBox == nullptr)
        return;
    const auto text = GetTextFromValue (GetValue());
    if (textBox->getText() != text)
        textBox->setText (text, juce::dontSendNotification);
}

void MySliderBase::labelTextChanged (juce::Label* label)
{
    const double v = GetValueFromText (label->getText());
    if (std::isfinite (v) && v != GetValue())
        SetValue (v, juce::sendNotificationSync);
    // Needed on both paths: it puts the old text back after a refused entry, and rewrites one that
    // snaps to the present value, such as 5.2 typed over 5 with an interval of 1, where SetValue
    // returns early.
    UpdateText();
}

void MySliderBase::HideTextBoxEditor (bool discard)
{
    if (textBox == nullptr)
        return;
    textBox->hideEditor (discard);
    if (discard)
        UpdateText();
}

void MySliderBase::SetReadOnly (bool shouldBeReadOnly)
{
    readOnly = shouldBeReadOnly;
    UpdateTextBoxEnablement();
}

void MySliderBase::UpdateTextBoxEnablement()
{
    if (textBox == nullptr)
        return;
    const bool editable = ! readOnly && isEnabled();
    // Editing starts on a single click, and losing the focus keeps the typed text. mouseDrag asks
    // the box whether it is editable, so a read-only slider cannot be dragged either.
    textBox->setEditable (editable, false, false);
}

void MySliderBase::SetButtonDragMode (int mode)
{
    if (mode == buttonDragMode)
        return;
    buttonDragMode = mode;
    // The mode decides how buildButtons wires the buttons, so the children are made anew. Pointers
    // taken earlier from GetTextBox, GetPlusButton or GetMinusButton are invalid after this.
    buildChildren();
}

void MySliderBase::SetPopupDisplayEnabled (bool enabled, juce::Component* parent)
{
    popupDisplayEnabled = enabled;
    popupDisplayParent = parent;
}

void MySliderBase::AddMenuItem (const juce::String& text)
{
    menuItems.push_back (text);
}

//==============================================================================
void MySliderBase::handleAsyncUpdate()
{
    callListeners (false, 0);
}

// Runs from the last listener added to the first. Counting down with the bounds check copes with
// listeners that remove themselves or others during a call, and the checker ends the loop when one
// of them has deleted this slider.
void MySliderBase::callListeners (bool menuChoice, int itemId)
{
    cancelPendingUpdate();
    juce::Component::BailOutChecker checker (this);
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;
        if (menuChoice)
            listeners.getUnchecked (i)->SliderMenuItemSelected (this, itemId);
        else
            listeners.getUnchecked (i)->SliderValueChanged (this);
        if (checker.shouldBailOut())
            return;
    }
}

// Also fires for the slider's own writes to currentValue; SetValue then finds the number equal to
// lastValue and stops there.
void MySliderBase::valueChanged (juce::Value&)
{
    SetValue ((double) currentValue.getValue(), juce::dontSendNotification);
}

void MySliderBase::buttonClicked (juce::Button* button)
{
    // Releasing the mouse after a drag can still produce a click, which must not add a step. The
    // flag stays set until the next mouseDown, so it is still up when that click arrives.
    if (buttonDragStarted)
        return;
    // Only a plain left click steps: Shift, Ctrl or Alt with it leave the value alone.
    if (modifiersAtMouseDown.getRawFlags() != juce::ModifierKeys::leftButtonModifier)
        return;
    const double delta = button == plusButton.get() ? step : -step;
    SetValue (GetValue() + delta, juce::sendNotificationSync);
}

//==============================================================================
bool MySliderBase::isDragGesture() const
{
    return isEnabled() && dragAllowed && maximum > minimum && buttonDragStarted;
}

void MySliderBase::mouseDown (const juce::MouseEvent& e)
{
    dragAllowed = false;
    buttonDragStarted = false;
    modifiersAtMouseDown = e.mods;
    mouseDownPosition = lastDragPosition = e.position;
    if (! isEnabled())
        return;
    if (e.mods.isPopupMenu() && popupMenuEnabled)
    {
        ShowPopupMenu();
        return;
    }
    if (maximum <= minimum)
        return;
    dragAllowed = true;
    HideTextBoxEditor (true);
    // The fixed base of the gesture: mouseDrag computes from it, not from the last value, and
    // mouseUp compares with it.
    valueAtMouseDown = valueWhileDragging = GetValue();
    if (popupDisplayEnabled)
        showBubble();
}

void MySliderBase::showBubble()
{
    popupDisplay = std::make_unique<BoubleDisplayComponent> (*this);
    popupDisplay->SetText (GetTextFromValue (GetValue()));
    if (popupDisplayParent != nullptr)
        popupDisplayParent->addChildComponent (popupDisplay.get());
    else
        popupDisplay->addToDesktop (0);
    popupDisplay->setPosition (this, bubbleDistance, bubbleArrowLength);
    popupDisplay->setVisible (true);
}

void MySliderBase::showMessage (const juce::String& message)
{
    showBubble();
    popupDisplay->SetText (message);
    popupDisplay->setPosition (this, bubbleDistance, bubbleArrowLength);
    popupDisplay->repaint();
    popupDisplay->startTimer (messageLingerMs);
}

juce::String MySliderBase::GetShownMessage() const
{
    return popupDisplay != nullptr ? popupDisplay->GetText() : juce::String();
}

void MySliderBase::deleteBubble()
{
    popupDisplay.reset();
}

void MySliderBase::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! dragAllowed || maximum <= minimum || textBox == nullptr || ! textBox->isEditable())
        return;
    const auto pos = e.position;
    float d = buttonDragMode == dragHorizontal ? pos.x - mouseDownPosition.x : mouseDownPosition.y - pos.y;
    if (! buttonDragStarted)
    {
        if (std::abs (d) <= (float) dragThreshold || e.mouseWasClicked())
            return;
        buttonDragStarted = true;
        // The origin moves to where the threshold was passed, so the drag starts at offset 0 and
        // the value does not jump.
        mouseDownPosition = pos;
        d = 0;
    }
    plusButton->setState (d >= 0 ? juce::Button::buttonDown : juce::Button::buttonNormal);
    minusButton->setState (d <= 0 ? juce::Button::buttonDown : juce::Button::buttonNormal);
    // The offset is the whole distance since the drag began, so rounding to the interval does not
    // add up. With 250 pixels for a full drag and a span of 100, 25 pixels add 10: 50 becomes 60.
    valueWhileDragging = juce::jlimit (minimum, maximum,
                                       valueAtMouseDown + (double) d / pixelsForFullDrag * dragSpan);
    e.source.enableUnboundedMouseMovement (true);
    SetValue (valueWhileDragging, notifyOnlyOnRelease ? juce::dontSendNotification : juce::sendNotificationSync);
    lastDragPosition = pos;
}

void MySliderBase::mouseUp (const juce::MouseEvent&)
{
    if (isDragGesture())
    {
        // The drag itself was silent in this mode, so one notification goes out here, unless the
        // value ended where it began.
        if (notifyOnlyOnRelease && GetValue() != valueAtMouseDown)
            triggerAsyncUpdate();
        deleteBubble();
        plusButton->setState (juce::Button::buttonNormal);
        minusButton->setState (juce::Button::buttonNormal);
        return;
    }
    if (popupDisplay != nullptr)
        popupDisplay->startTimer (bubbleLingerMs);
}

void MySliderBase::mouseDoubleClick (const juce::MouseEvent&) {}

void MySliderBase::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! scrollWheelEnabled || ! isEnabled())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;
    if (maximum <= minimum || e.mods.isAnyMouseButtonDown())
        return;
    // Typed text is committed first, so the step starts from it: 12 typed over 5, then one step of
    // 1 up, gives 13.
    if (textBox != nullptr && textBox->isBeingEdited())
        textBox->hideEditor (false);
    // The stronger axis decides. Only the sign of the amount is used below, so a fast turn moves
    // the value by one step per event, like a slow one.
    float amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        amount = -amount;
    // Wheel up raises the value, whatever its sign.
    if (amount == 0)
        return;
    // With step 1, Shift moves by 10 and Ctrl by 0.1. SetValue snaps the sum, so with an interval
    // of 1 the Ctrl step rounds back and the value stays.
    double stepSize = step;
    if (e.mods.isShiftDown())
        stepSize = step * 10;
    else if (e.mods.isCtrlDown())
        stepSize = step / 10;
    else if (e.mods.isAltDown())
        stepSize = interval;
    SetValue (GetValue() + (amount > 0 ? stepSize : -stepSize), juce::sendNotificationSync);
}

//==============================================================================
bool MySliderBase::ShowPopupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // A default that is not finite means there is none. The id -1 keeps this entry apart from 0, a
    // dismissed menu, and from the added entries, which count from 1.
    if (std::isfinite (defaultValue))
    {
        menu.addItem (-1, Corvantix::Translate ("Default") + ": " + GetTextFromValue (defaultValue));
        menu.addSeparator();
    }
    for (size_t i = 0; i < menuItems.size(); ++i)
        menu.addItem ((int) i + 1, menuItems[i]);
    if (menu.getNumItems() == 0)
        return false;
    // The menu answers after this method has returned, when the slider may no longer exist.
    juce::WeakReference<MySliderBase> weak (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [weak] (int result)
    {
        if (auto* slider = weak.get())
            slider->PopupMenuResult (result);
    });
    return true;
}

void MySliderBase::PopupMenuResult (int result)
{
    if (result == -1)
    {
        if (std::isfinite (defaultValue))
            SetValue (defaultValue, juce::sendNotificationAsync);
        return;
    }
    if (result != 0)
        callListeners (true, result);
}

//==============================================================================
void MySliderBase::buildChildren()
{
    const juce::String kept = textBox != nullptr ? textBox->getText() : GetTextFromValue (GetValue());
    buildTextBox (kept);
    buildButtons();
    setComponentEffect (nullptr);
    resized();
    repaint();
}

void MySliderBase::buildTextBox (const juce::String& kept)
{
    textBox = std::make_unique<MySliderBaseLabelComp>();
    auto& t = *textBox;
    t.setJustificationType (juce::Justification::centred);
    t.setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    const auto text = findColour (juce::Slider::textBoxTextColourId);
    const auto back = findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = findColour (juce::Slider::textBoxOutlineColourId);
    t.setColour (juce::Label::textColourId, text);
    t.setColour (juce::Label::textWhenEditingColourId, text);
    t.setColour (juce::Label::backgroundColourId, back);
    t.setColour (juce::Label::backgroundWhenEditingColourId, back);
    t.setColour (juce::Label::outlineColourId, outline);
    t.setColour (juce::Label::outlineWhenEditingColourId, outline.contrasting (outlineContrast));
    t.setColour (juce::TextEditor::textColourId, text);
    t.setColour (juce::TextEditor::highlightedTextColourId, text);
    t.setColour (juce::TextEditor::backgroundColourId, back);
    t.setColour (juce::TextEditor::highlightColourId, back.contrasting (outlineContrast));
    t.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    t.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (t);
    t.setWantsKeyboardFocus (false);
    t.setMouseClickGrabsKeyboardFocus (false);
    t.setText (kept, juce::dontSendNotification);
    t.setTooltip (getTooltip());
    UpdateTextBoxEnablement();
    t.addListener (this);
}

void MySliderBase::buildButtons()
{
    plusButton = std::make_unique<StepButton> ("+");
    minusButton = std::make_unique<StepButton> ("-");
    for (auto* b : { plusButton.get(), minusButton.get() })
    {
        addAndMakeVisible (b);
        b->addListener (this);
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
        b->setTooltip (getTooltip());
        // In a drag mode, a press on a button also runs this slider's mouseDown, mouseDrag and
        // mouseUp, which hold the drag logic.
        if (buttonDragMode != buttonsRepeat)
            b->addMouseListener (this, false);
        else
            b->setRepeatSpeed (repeatFirstMs, repeatNextMs, repeatFastestMs);
    }
}

void MySliderBase::lookAndFeelChanged()
{
    buildChildren();
}

void MySliderBase::colourChanged()
{
    buildChildren();
}

void MySliderBase::enablementChanged()
{
    repaint();
    UpdateTextBoxEnablement();
}

void MySliderBase::paint (juce::Graphics&) {}

void MySliderBase::focusOfChildComponentChanged (FocusChangeType)
{
    repaint();
}

void MySliderBase::resized()
{
    if (textBox == nullptr || plusButton == nullptr)
        return;
    const auto r = getLocalBounds();
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    textBox->setBounds (x, y, juce::jmax (0, w - buttonAreaWidth), h);

    const int area = juce::jmin (w, buttonAreaWidth);
    // A slider at least 40 wide gets 40 - 8 = 32 pixels for the buttons; below 8 the width is 0
    // instead of negative.
    const int b = w < 2 * buttonAreaMargin ? 0 : area - 2 * buttonAreaMargin;
    const int left = x + w - area + buttonAreaMargin;
    // At 100 x 22, 22 is less than 32, so minus spans x 64 to 80 and plus 80 to 96. At 100 x 33
    // they stack, plus on top with 17 pixels and minus below with 16; an odd pixel goes to plus.
    buttonsSideBySide = h < b;
    if (buttonsSideBySide)
    {
        minusButton->setBounds (left, y, b / 2, h);
        minusButton->setConnectedEdges (juce::Button::ConnectedOnRight);
        plusButton->setBounds (left + b / 2, y, b - b / 2, h);
        plusButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    }
    else
    {
        plusButton->setBounds (left, y, b, h - h / 2);
        plusButton->setConnectedEdges (juce::Button::ConnectedOnBottom);
        minusButton->setBounds (left, y + h - h / 2, b, h / 2);
        minusButton->setConnectedEdges (juce::Button::ConnectedOnTop);
    }
}
