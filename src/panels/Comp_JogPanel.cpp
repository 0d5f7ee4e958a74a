/*
 * Shows and edits the jog speed, with the jog strip inside the panel or in a pop-up. Speeds and
 * steps are kept in mm/s and mm; they are converted to inches and to units per minute only for
 * display, and entries are converted back before the command runs. RefreshUI copies the setting
 * into the read-out, while a committed entry shows at once and goes out through the command table.
 * UpdateAppearance must rebuild the strip before the layout, which reads the strip's width.
 */
#include "panels/Comp_JogPanel.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandsCls.h"
#include "globals/MyGlobalsCls.h"
#include "engine/JogDeviceCls.h"
#include "panels/PanelIcons.h"
#include "panels/PanelValueEditor.h"

#include <cmath>

namespace
{
// The speed shows one decimal fewer than the positions, but not less than none: 3 gives 2, and 0
// stays 0.
int speedDecimals()
{
    return juce::jmax (0, (int) MySettings.uiPositionNoOfDecimals - 1);
}

double unitsFactor()
{
    return MySettings.units == 1 ? 1.0 / 25.4 : 1.0;
}
}

Comp_JogPanel::Comp_JogPanel() : Comp_BasePanel (frameFilled)
{
    setName ("JogPanel");
    SetPanelListener (this);
    SetTitleFontHeight ((float) MySettings.uiJogSize * 0.85f);
    iconData = PanelIcons::JogData();
    setIcon();
    SetDecimals (speedDecimals());
    SetValue (0);
    addChildComponent (strip);
    strip.addChangeListener (this);
    MyGlobals.stateManager.Register (this);
}

Comp_JogPanel::~Comp_JogPanel()
{
    // Both registrations hold a pointer to this panel, so they are undone before its members are
    // destroyed.
    MyGlobals.stateManager.Unregister (this);
    strip.removeChangeListener (this);
}

void Comp_JogPanel::setIcon()
{
    SetButtonImage (iconData.getData(), (int) iconData.getSize(), false, juce::Colour (MySettings.uiJogColorBtn));
}

void Comp_JogPanel::UpdateAppearance()
{
    SetMainColour (juce::Colour (MySettings.uiJogColorBack));
    SetOutlineColour (juce::Colour (MySettings.uiColorOutline));
    SetTextColour (juce::Colour (MySettings.uiJogColorValue));
    SetTitleFontHeight ((float) MySettings.uiJogSize * 0.85f);
    GetValueLabel().setFont (GetTitleFont());
    setIcon();
    SetDecimals (speedDecimals());
    if (MySettings.uiJogPanel == 2)
    {
        strip.Rebuild();
        strip.setVisible (true);
    }
    else
    {
        // Hiding the strip also ends a jog held on it, through its visibilityChanged.
        strip.setVisible (false);
    }
    resized();
    repaint();
}

void Comp_JogPanel::RefreshUI()
{
    // From mm/s to units per minute: 25.4 mm/s shows as 1524 in millimetres and as 60 in inches.
    SetValue (MySettings.jogSpeedCurrent * 60.0 * unitsFactor());
}

int Comp_JogPanel::GetPreferredHeight()
{
    int h = Comp_BasePanel::GetPreferredHeight();
    // The same gap and strip height are taken off the top in resized, so the two have to change
    // together.
    if (strip.isVisible())
        h += MySettings.uiGap2 + Comp_JogButtons::stripHeight;
    return h;
}

void Comp_JogPanel::resized()
{
    auto r = getLocalBounds();
    if (strip.isVisible())
    {
        const int h = juce::jmin (Comp_JogButtons::stripHeight, r.getHeight());
        auto top = r.removeFromTop (h);
        const int w = strip.GetWidth();
        // A strip narrower than the panel is centred; a wider one gets the full panel width and
        // clips its own widgets.
        strip.setBounds (w < top.getWidth() ? top.withSizeKeepingCentre (w, h) : top);
        r.removeFromTop (juce::jmin ((int) MySettings.uiGap2, r.getHeight()));
    }
    SetMargins (0, r.getY());
    Comp_BasePanel::resized();
}

juce::String Comp_JogPanel::FormatMenuNumber (double v)
{
    juce::String s (v, juce::jmax (0, (int) MySettings.uiPositionNoOfDecimals));
    // Zeros are trimmed only behind a decimal point, otherwise 100 would turn into 1. With three
    // decimals, 0.500 becomes 0.5 and 2.000 becomes 2.
    if (s.containsChar ('.'))
    {
        s = s.trimCharactersAtEnd ("0");
        s = s.trimCharactersAtEnd (".");
    }
    return s;
}

bool Comp_JogPanel::ApplyMenuChoice (int id)
{
    auto& s = MySettings;
    switch (id)
    {
        case 2:  s.jogStepCurrent = s.jogStepDef / 10; break;
        case 3:  s.jogStepCurrent = s.jogStepDef; break;
        case 4:  s.jogStepCurrent = s.jogStepDef * 10; break;
        case 22: s.jogRoundCurrent = s.jogRoundDef / 10; break;
        case 23: s.jogRoundCurrent = s.jogRoundDef; break;
        case 24: s.jogRoundCurrent = s.jogRoundDef * 10; break;
        case 25: s.jogRoundCurrent = 0; break;
        // Id 0 (menu dismissed) and the heading items 1 and 21 end here, so nothing is published
        // for them.
        default: return false;
    }
    MyGlobals.PublishLiveSettings();
    return true;
}

void Comp_JogPanel::ShowPopupMenu (juce::Point<int> screenPosition)
{
    const double k = unitsFactor();
    const juce::String unit = MySettings.units == 1 ? " in" : " mm";
    const auto& s = MySettings;
    // Only the text is converted: a default step of 1 mm reads 0.0394 in with four decimals, while
    // ApplyMenuChoice stores the value in mm.
    auto item = [&] (double v) { return "->    " + FormatMenuNumber (v * k) + unit; };
    juce::PopupMenu menu;
    menu.addItem (1, Corvantix::Translate ("Set/Jogging/Current Step") + ": " + FormatMenuNumber (s.jogStepCurrent * k) + unit);
    menu.addItem (2, item (s.jogStepDef / 10));
    menu.addItem (3, item (s.jogStepDef));
    menu.addItem (4, item (s.jogStepDef * 10));
    menu.addSeparator();
    menu.addItem (21, Corvantix::Translate ("Set/Jogging/Current Round") + ": " + FormatMenuNumber (s.jogRoundCurrent * k) + unit);
    menu.addItem (22, item (s.jogRoundDef / 10));
    menu.addItem (23, item (s.jogRoundDef));
    menu.addItem (24, item (s.jogRoundDef * 10));
    menu.addItem (25, "->    " + Corvantix::Translate ("Disable"));
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 })
                            .withMinimumWidth (0),
                        [] (int result) { ApplyMenuChoice (result); });
}

void Comp_JogPanel::ShowSpeedEditor()
{
    juce::String commandText;
    if (commands != nullptr)
        if (const auto* info = commands->GetCommand (speedSetCommand))
            commandText = info->GetDisplayName();
    auto editor = std::make_unique<PanelValueEditor> (commands, -1, speedSetCommand, commandText,
                                                       juce::String (GetValue(), speedDecimals()), false);
    auto& field = editor->GetEditor();
    const juce::Colour text (MySettings.uiJogColorBtn);
    // The panel's back colour may be translucent; the field needs an opaque one, from which the
    // highlight is derived too.
    const auto back = juce::Colour (MySettings.uiJogColorBack).withAlpha (1.0f);
    field.setColour (juce::TextEditor::textColourId, text);
    field.setColour (juce::TextEditor::highlightedTextColourId, text);
    field.setColour (juce::TextEditor::backgroundColourId, back);
    field.setColour (juce::TextEditor::highlightColourId, back.contrasting (0.15f));
    field.applyColourToAllText (text);
    editor->SetCommit (this, [this] (PanelValueEditor& e) { commitSpeed (e); });
    juce::CallOutBox::launchAsynchronously (std::move (editor), getScreenBounds(), nullptr);
}

void Comp_JogPanel::PanelButtonClicked (Comp_BasePanel*)
{
    // This comes before the mode check, so the icon stops jogging in every mode, even where it
    // opens nothing.
    MyGlobals.jogDevice.Stop (true);
    if (MySettings.uiJogPanel != 1)
        return;
    auto popup = std::make_unique<Comp_JogButtons>();
    // The width is zero until Rebuild has run, so the size can be set only afterwards.
    popup->Rebuild();
    popup->setName ("Jog");
    popup->setSize (popup->GetWidth(), Comp_JogButtons::stripHeight);
    // The box takes ownership of the strip below; this plain pointer is kept to reach it after the
    // move.
    auto* strip = popup.get();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), getScreenBounds(), nullptr);
    // The box is modal: the safety keys typed while it is open reach the command table through it.
    strip->SetCommands (commands);
    box.addKeyListener (strip);
}

// An entry of 100 inches per minute becomes 100 / 60 * 25.4 = 42.33333 mm/s and is cut to 42.3333.
double Comp_JogPanel::SpeedFromEntry (const juce::String& text, bool inches)
{
    double s = text.trim().getDoubleValue() / 60.0;
    if (inches)
        s *= 25.4;
    // The cut to four decimals goes through a 32-bit integer. Below 200000 the product stays under
    // 2000000000 and fits; larger speeds skip the cut.
    if (std::abs (s) < 200000.0)
        s = (double) (int32_t) (s * 10000.0) / 10000.0;
    // Text that is no number reads as zero, so it gives 12 mm/s, as do negative and tiny entries;
    // the upper end is capped at 1000000.
    if (s <= 0.01)
        s = 12;
    else if (s > 1000000)
        s = 1000000;
    return s;
}

void Comp_JogPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The strip's messages are not used; an editor commits through commitSpeed.
    if (auto* editor = dynamic_cast<PanelValueEditor*> (source))
    {
        commitSpeed (*editor);
        editor->Dismiss();
    }
}

void Comp_JogPanel::commitSpeed (Comp_Panel_Editor& editor)
{
    const double s = SpeedFromEntry (editor.GetText(), MySettings.units == 1);
    // The accepted speed is shown at once, after cutting and limiting, so it can differ from the
    // typed text. The command below gets it in mm/s.
    SetValue (s * 60.0 * unitsFactor());
    if (commands != nullptr)
    {
        CommandArgsStruct args;
        args.type = CommandArgsStruct::typeNumber;
        args.value = s;
        commands->RunCommand (speedSetCommand, &args);
    }
}
