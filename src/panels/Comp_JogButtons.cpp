/*
 * Turns arrow presses into jog device calls and lays out the axis widgets. Rebuild creates the
 * widgets from the settings and resized places them; both walk the same axis order, and the width
 * is known only after Rebuild. A press sets the holding flag and starts the timer, which then
 * renews the jog or ends it. The paths that end a held jog make the same pair of device calls,
 * Stop and then OperatorSourceGone.
 */
#include "panels/Comp_JogButtons.h"

#include "core/AxisLetters.h"
#include "globals/MyGlobalsCls.h"
#include "engine/JogDeviceCls.h"
#include "panels/Comp_JogButtonV.h"
#include "panels/Comp_JogButtonXY.h"
#include "panels/SafetyKeys.h"
#include "shell/keys/HeldKeys.h"

namespace
{
constexpr int leftInset = 10, topInset = 5, narrowGap = 9, narrowRows = 4;
}

Comp_JogButtons::Comp_JogButtons() : Comp_JogButtons (MyGlobals.jogDevice) {}

Comp_JogButtons::Comp_JogButtons (JogDeviceCls& device) : jog (device) {}

Comp_JogButtons::~Comp_JogButtons()
{
    stopJog();
    for (auto& s : slots)
        s.reset();
}

// Null also comes back for a valid slot without a widget: slot 1 or 7 when a cross in slot 0 or 6
// covers that axis too.
Comp_JogButton* Comp_JogButtons::GetWidget (int slot) const
{
    return slot >= 0 && slot < (int) slots.size() ? slots[(size_t) slot].get() : nullptr;
}

Comp_JogDrawableButton* Comp_JogButtons::FindArrow (const juce::String& name) const
{
    for (auto& s : slots)
        if (s != nullptr)
            if (auto* a = s->FindArrow (name))
                return a;
    return nullptr;
}

void Comp_JogButtons::Rebuild()
{
    // The held arrow is about to be destroyed and could no longer report its release, so its jog
    // ends first.
    stopJog();
    crossXY = MySettings.uiJogCrossXY > 0;
    crossUV = MySettings.uiJogCrossUV > 0;
    for (auto& s : slots)
        s.reset();
    auto column = [] { return std::make_unique<Comp_JogButtonV>(); };
    auto cross = [] { return std::make_unique<Comp_JogButtonXY>(); };
    if (crossXY)
        slots[0] = cross();
    else
        slots[0] = column(), slots[1] = column();
    for (int i = 2; i <= 5; ++i)
        slots[(size_t) i] = column();
    if (crossUV)
        slots[6] = cross();
    else
        slots[6] = column(), slots[7] = column();
    slots[8] = column();
    for (int i = 0; i < 9; ++i)
        if (auto& w = slots[(size_t) i])
        {
            // The slot number is the widget's first axis, so a cross in slot 6 serves axes 6 and
            // 7.
            w->Init (i, this);
            addAndMakeVisible (*w);
        }

    // This sum has to mirror the placement in resized, or the last widgets get clipped. Four rows
    // showing axes 0 to 3 with the first cross on give 10 + (105 + 9) + 9 + (33 + 9) + (33 + 9) =
    // 217; the lone 9 is the row of axis 1, which has no widget but still takes its gap.
    width = leftInset;
    const int rows = juce::jlimit (0, 9, (int) MySettings.uiPositionNoOfRows);
    for (int i = 0; i < rows; ++i)
    {
        const int axis = MySettings.uiPositionAxisOrder[i];
        if (axis < 0 || axis > 8)
            continue;
        if (auto& w = slots[(size_t) axis])
        {
            w->SetUnitSize (unitSize);
            width += w->GetPreferredWidth();
        }
        if (rows <= narrowRows)
            width += narrowGap;
    }
    resized();
}

void Comp_JogButtons::resized()
{
    // Column -1 marks a widget as not placed. Those whose axis is in no row keep it and are hidden
    // at the end.
    for (auto& s : slots)
        if (s != nullptr)
            s->SetColumn (-1);
    auto area = getLocalBounds();
    area.removeFromTop (juce::jmin (topInset, area.getHeight()));
    area.removeFromLeft (juce::jmin (leftInset, area.getWidth()));
    int x = area.getX();
    const int rows = juce::jlimit (0, 9, (int) MySettings.uiPositionNoOfRows);
    for (int i = 0; i < rows; ++i)
    {
        const int axis = MySettings.uiPositionAxisOrder[i];
        if (axis < 0 || axis > 8)
            continue;
        if (auto& w = slots[(size_t) axis])
        {
            // A widget gets no more than the room left, down to zero width, so nothing is placed
            // beyond the right edge.
            const int ww = juce::jmin (w->GetPreferredWidth(), juce::jmax (0, area.getRight() - x));
            w->SetColumn (i);
            w->setBounds (x, area.getY(), ww, area.getHeight());
            x += ww;
        }
        if (rows <= narrowRows)
            x += juce::jmin (narrowGap, juce::jmax (0, area.getRight() - x));
    }
    for (auto& s : slots)
        if (s != nullptr)
            s->setVisible (s->GetColumn() >= 0);
}

void Comp_JogButtons::buttonStateChanged (juce::Button* b)
{
    auto* arrow = dynamic_cast<Comp_JogDrawableButton*> (b);
    if (arrow == nullptr)
        return;
    if (arrow->getState() == juce::Button::buttonDown)
    {
        AxisArray direction;
        JogMaskToAxisArray (arrow->GetJogMask(), direction);
        double vector[9];
        for (int i = 0; i < 9; ++i)
            vector[i] = direction[i];
        jog.OperatorJogPressed (vector, arrow->IsStep(), JogDeviceCls::sourceButtons);
        // Step arrows set the flag and start the timer as well; the timer clears both once the
        // device reports no active jog.
        holding = true;
        // A held button renews the jog; the timer also notices a release, a
        // focus loss or a hidden strip that sent no state change.
        startTimer (juce::jmax (20, jog.GetKeepAliveIntervalMs()));
    }
    else
    {
        // Any other change (release, the pointer entering or leaving an
        // arrow) ends every jog input, a keyboard jog included.
        stopTimer();
        holding = false;
        jog.Stop (true);
        jog.OperatorSourceGone (JogDeviceCls::sourceButtons);
    }
    sendChangeMessage();
}

// Unlike the release branch above, this leaves the device alone unless an arrow here holds a jog,
// so hiding, rebuilding or deleting an idle strip does not end a jog from another source.
void Comp_JogButtons::stopJog()
{
    stopTimer();
    if (! holding)
        return;
    holding = false;
    jog.Stop (true);
    jog.OperatorSourceGone (JogDeviceCls::sourceButtons);
}

bool Comp_JogButtons::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! SafetyKeys::Run (commands, key))
        return false;
    // A safety key also ends a jog held on the strip.
    stopJog();
    return true;
}

bool Comp_JogButtons::keyStateChanged (bool, juce::Component*)
{
    HeldKeys::ForgetReleased();
    return false;
}

void Comp_JogButtons::buttonClicked (juce::Button*)
{
    sendChangeMessage();
}

bool Comp_JogButtons::windowHasFocus() const
{
    // The strip's own window (the main window, or the pop-up's) must hold the
    // focus: another window or program taking it ends the jog.
    auto* peer = getPeer();
    return juce::Process::isForegroundProcess() && peer != nullptr && peer->isFocused();
}

void Comp_JogButtons::timerCallback()
{
    bool step = false;
    if (! jog.IsJogActive (step))
    {
        stopTimer();
        holding = false;
        return;
    }
    // The real-time state is asked for because the modifiers of the last mouse event would still
    // show the button down if its release was never delivered.
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool leftOnly = mods.isLeftButtonDown() && ! mods.isRightButtonDown() && ! mods.isMiddleButtonDown();
    if (leftOnly && isShowing() && windowHasFocus())
    {
        jog.OperatorJogHeld (JogDeviceCls::sourceButtons);
        return;
    }
    // No button holds the jog any more, but no state change reached the arrows.
    if (! mods.isAnyMouseButtonDown() || ! isShowing() || ! windowHasFocus())
    {
        stopJog();
        sendChangeMessage();
    }
}

void Comp_JogButtons::visibilityChanged()
{
    if (! isShowing())
        stopJog();
}

// Taking the strip or one of its parents out of a window hides it without a change of its own
// visible flag, so this case needs its own check.
void Comp_JogButtons::parentHierarchyChanged()
{
    if (! isShowing())
        stopJog();
}
