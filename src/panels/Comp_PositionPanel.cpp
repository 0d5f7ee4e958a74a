/*
 * Shows one axis position and runs the axis commands from its button, menu and value editor. The
 * menu comes from GetMenuItem, where entry 0 serves the icon button and entry 1 the double click.
 * Entries that edit a value open the editor; the others run at once with the axis as argument. An
 * editor's text passes through EntryValue and CommandValue before its command runs, so typed
 * values are in display units and commands receive millimetres for linear axes.
 */
#include "panels/Comp_PositionPanel.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandsCls.h"
#include "core/AxisLetters.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "panels/PanelIcons.h"
#include "panels/PanelValueEditor.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float letterSize = 30.0f;
constexpr double truncateBelow = 200000.0;
constexpr double limitEpsilon = 1e-11;

// Axes 3 to 5 are not linear, so CommandValue does not convert their entries from inches.
bool isLinear (int axis) noexcept
{
    return axis < 3 || axis > 5;
}

int positionDecimals()
{
    return juce::jmax (0, (int) MySettings.uiPositionNoOfDecimals);
}
}

Comp_PositionPanel::Comp_PositionPanel (int axisIndex, int panelKind) : axis (axisIndex), kind (panelKind)
{
    if (getName().isEmpty())
        setName ("PositionPanel");
    GetButton().setName (juce::String::charToString ((juce::juce_wchar) AxisIndexToLetter (axis)));
    iconData = PanelIcons::AxisLetterData (axis, letterSize);
    setIcon (juce::Colour (MySettings.uiColorText));
    SetDecimals (positionDecimals());
    SetBarVisible (true);
}

Comp_PositionPanel::~Comp_PositionPanel() = default;

void Comp_PositionPanel::setIcon (juce::Colour c)
{
    iconColour = c;
    SetButtonImage (iconData.getData(), (int) iconData.getSize(), false, c);
}

void Comp_PositionPanel::ApplyTextColour (juce::Colour c)
{
    if (c != GetTextColour())
        SetTextColour (c);
}

// Refreshes pass a colour each time; comparing first avoids building the button image again when
// nothing changed.
void Comp_PositionPanel::ApplyIconColour (juce::Colour c)
{
    if (c != iconColour)
        setIcon (c);
}

void Comp_PositionPanel::RefreshUI()
{
    // Kinds outside this range take nothing from the position snapshot here.
    if (kind >= kindWork && kind <= kindGCode)
        RefreshFrom (MyGlobals.machineState.GetPositionSnapshot());
}

void Comp_PositionPanel::ShowMachineExtras (const Snapshot& positions)
{
    // The second value and the limit colour use the same motor position from one snapshot, so they
    // cannot disagree.
    const double p = positions.motor[axis];
    SetValue2 (p);
    SetBarMinimum (MySettings.motionLimitNeg[axis]);
    SetBarMaximum (MySettings.motionLimitPos[axis]);
    ApplyIconColour (LimitColour (axis, p));
}

void Comp_PositionPanel::UpdateAppearance()
{
    SetMainColour (juce::Colours::transparentBlack);
    SetOutlineColour (juce::Colour (MySettings.uiColorOutline));
    SetTitleFontHeight ((float) MySettings.uiPositionSize * 0.85f);
    GetValueLabel().setFont (GetTitleFont());
    setIcon (juce::Colour (MySettings.uiColorText));
    SetDecimals (positionDecimals());
    // NaN stands for no value until the next refresh; an editor opened meanwhile starts with an
    // empty field.
    SetValue (std::numeric_limits<double>::quiet_NaN());
    resized();
    repaint();
}

juce::Colour Comp_PositionPanel::LimitColour (int a, double p)
{
    auto test = [p] (double neg, double pos, juce::Colour& out)
    {
        // Equal limits mean that no limit is set. Otherwise a position on the limit counts as
        // reached: with limits -10 and 10, exactly 10 gives the positive colour. The result tells
        // whether a colour was chosen.
        if (neg == pos)
            return false;
        if (p < neg + limitEpsilon)
            out = juce::Colour (MySettings.uiPositionColorBtnLimNeg);
        else if (p > pos - limitEpsilon)
            out = juce::Colour (MySettings.uiPositionColorBtnLimPos);
        else
            return false;
        return true;
    };
    juce::Colour c (MySettings.uiPositionColorBtn);
    // The limit arrays are indexed by axis 0 to 8, so any other number gets the normal colour.
    if (a < 0 || a > 8)
        return c;
    // The motor limits are tested only when the motion limits chose no colour, so the motion
    // limits win when both are reached.
    if (! test (MySettings.motionLimitNeg[a], MySettings.motionLimitPos[a], c))
        test (MySettings.motorLimitNeg[a], MySettings.motorLimitPos[a], c);
    return c;
}

void Comp_PositionPanel::buttonClicked (juce::Button* b)
{
    if (b != &GetButton())
        return;
    MenuItem item;
    if (HasButtonCommand() && GetMenuItem (0, item) && item.command != 0)
        RunMenuItem (0);
}

void Comp_PositionPanel::RunMenuItem (int index)
{
    MenuItem item;
    if (! GetMenuItem (index, item) || item.command == 0)
        return;
    // An editing entry needs its value first; its command runs later, from commitEntry. The others
    // need just the axis number.
    if (item.editsValue)
    {
        ShowValueEditor (item.command, GetValue());
        return;
    }
    if (commands == nullptr)
        return;
    CommandArgsStruct args;
    args.type = CommandArgsStruct::typeNumber;
    args.value = axis;
    commands->RunCommand (item.command, &args);
}

void Comp_PositionPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    MenuItem item;
    if (commands == nullptr || ! GetMenuItem (1, item))
        return;
    // The double click bypasses the menu, which would grey out a disabled entry, so the enabled
    // state is checked here.
    const auto* info = commands->GetCommand (item.command);
    if (info != nullptr && info->enabled.load())
        ShowValueEditor (item.command, GetValue());
}

void Comp_PositionPanel::ShowPopupMenu (juce::Point<int> screenPosition)
{
    if (commands == nullptr)
        return;
    juce::PopupMenu menu;
    MenuItem item;
    CommandID previousGroup = 0;
    for (int i = 0; GetMenuItem (i, item); ++i)
    {
        const auto* group = commands->GetCommand (item.group);
        const auto* command = commands->GetCommand (item.command);
        // Entries without a command, or whose group or command is not in the table, are left out;
        // the loop itself ends at the first index that GetMenuItem refuses.
        if (item.command == 0 || group == nullptr || command == nullptr)
            continue;
        // A separator goes between groups only, and not at the top when the first entries were
        // skipped.
        if (i > 0 && item.group != previousGroup && menu.getNumItems() > 0)
            menu.addSeparator();
        previousGroup = item.group;
        juce::PopupMenu::Item entry (group->GetDisplayName() + "/" + command->GetDisplayName());
        // Ids are the entry index plus one, because a menu returns 0 when it is dismissed. Skipped
        // entries leave holes, so the id still leads back to the right entry.
        entry.itemID = i + 1;
        entry.shortcutKeyDescription = command->GetShortcutText();
        entry.isEnabled = command->enabled.load();
        entry.isTicked = command->checked.load();
        menu.addItem (entry);
    }
    // The menu is asynchronous and the panel may be deleted while it is open; the safe pointer
    // then turns null.
    juce::Component::SafePointer<Comp_PositionPanel> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 })
                            .withMinimumWidth (0),
                        [self] (int result)
                        {
                            if (self != nullptr && result > 0)
                                self->RunMenuItem (result - 1);
                        });
}

void Comp_PositionPanel::ShowValueEditor (CommandID command, double value)
{
    juce::String commandText;
    if (commands != nullptr)
        if (const auto* info = commands->GetCommand (command))
            commandText = info->GetDisplayName();
    // The preset has the decimals of the display, so accepting it unchanged enters the rounded
    // value.
    const juce::String preset = std::isfinite (value) ? juce::String (value, GetDecimals()) : juce::String();
    auto editor = std::make_unique<PanelValueEditor> (commands, axis, command, commandText, preset, true);
    auto& field = editor->GetEditor();
    const juce::Colour text (MySettings.uiPositionColorBtn);
    const auto back = juce::Colour (MySettings.uiPositionColorBack).withAlpha (1.0f);
    field.setColour (juce::TextEditor::textColourId, text);
    field.setColour (juce::TextEditor::highlightedTextColourId, text);
    field.setColour (juce::TextEditor::backgroundColourId, back);
    field.setColour (juce::TextEditor::highlightColourId, back.contrasting (0.15f));
    field.applyColourToAllText (text);
    editor->SetCommit (this, [this] (PanelValueEditor& e) { commitEntry (e); });
    juce::CallOutBox::launchAsynchronously (std::move (editor), getScreenBounds(), nullptr);
}

double Comp_PositionPanel::EntryValue (const juce::String& entry, double current, bool evaluate)
{
    juce::String text = entry.trim();
    if (! evaluate)
        return text.getDoubleValue();
    // A leading equals sign makes the entry relative to the current value. At 10, "=5" becomes
    // "10.000000+5" and gives 15, while "=-2" becomes "10.000000-2" and gives 8. This works only
    // with evaluation on; plain number reading returns earlier.
    if (text.startsWithChar ('='))
    {
        const auto rest = text.substring (1).trim();
        const auto base = juce::String (current, 6);
        text = rest.startsWithChar ('+') || rest.startsWithChar ('-') ? base + rest : base + "+" + rest;
    }
    Corvantix::ExpressionUtils::Evaluator evaluator;
    double v = 0;
    std::string error;
    // NaN reports a failed expression, and commitEntry then runs no command; a result of 0 would
    // be taken for a real entry.
    if (! evaluator.Execute (text.toStdString(), v, error))
        return std::numeric_limits<double>::quiet_NaN();
    return v;
}

double Comp_PositionPanel::CommandValue (double entry, int a, bool inches)
{
    // With inches on, an entry of 1 becomes 25.4 on axis 0 but stays 1 on axis 4.
    double v = entry;
    if (inches && isLinear (a))
        v *= 25.4;
    // Cutting goes toward zero, so 0.12345 becomes 0.1234 and -0.12345 becomes -0.1234. The bound
    // keeps the scaled number within 32 bits; larger values pass unchanged.
    if (std::abs (v) < truncateBelow)
        v = (double) (int32_t) (v * 10000.0) / 10000.0;
    return v;
}

void Comp_PositionPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* editor = dynamic_cast<PanelValueEditor*> (source))
    {
        commitEntry (*editor);
        editor->Dismiss();
    }
}

void Comp_PositionPanel::commitEntry (Comp_Panel_Editor& editor)
{
    // The current value is read at commit, not when the editor opened, so a relative entry builds
    // on the position shown now. Both are in display units, which is why the conversion follows
    // the evaluation.
    const double entry = EntryValue (editor.GetText(), GetValue(), MySettings.enableExprEval != 0);
    if (std::isfinite (entry) && commands != nullptr)
    {
        CommandArgsStruct args;
        args.type = CommandArgsStruct::typeIndexNumber;
        args.index = axis;
        args.value = CommandValue (entry, axis, MySettings.units == 1);
        // The command id comes from the editor, since different menu entries open the same kind of
        // editor.
        commands->RunCommand (editor.GetCommandId(), &args);
    }
}
