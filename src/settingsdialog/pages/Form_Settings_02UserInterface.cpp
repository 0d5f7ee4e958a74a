/*
 * Builds the general appearance page from row descriptions that name the settings fields they
 * edit, and handles the actions that touch more than one field. The row callbacks receive the base
 * page, turn it into this class through page() and call its methods. Those change the page's
 * settings copy, partly through SettingsColourScheme, and call LoadRows where the page's own rows
 * must show new values. The start location of the skin chooser is static, so it is shared by all
 * instances of the page.
 */
#include "settingsdialog/pages/Form_Settings_02UserInterface.h"

#include "core/AppServices.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/AppearanceRows.h"
#include "widgets/MyTextEditor.h"

namespace
{
// Nothing below uses this object; constructing it during static initialisation is its whole
// purpose. The title is the same text that the constructor hands to the base class.
const SettingsPageListStore<Form_Settings_02UserInterface> registration ("02", "Set/User Interface");

using Page = Form_Settings_02UserInterface;
using Row = SettingsRow;
// The skin field and its "..." button share a line: the button is offset by 369 + 5 = 374, which
// leaves a gap of 5 after the field. Widening the field moves the button along.
constexpr int skinWidth = 369, skinGap = 5, sliderWidth = 150, gapWidth = 100;

// The cast is unchecked. It holds because the callbacks that use it are attached only to rows
// which this page's constructor adds to itself.
Page& page (Form_SettingsBase& base) { return static_cast<Page&> (base); }

Row colour (const char* caption, const char* key)
{
    return Row::Colour (caption, key).ColourOptions (true, true);
}

// The order of the texts decides what is stored: picking the first writes 0, the second 1.
// Swapping them would reverse the meaning of settings already saved.
Row choicePair (const char* caption, const char* key, const juce::String& first, const juce::String& second)
{
    return Row::Choices (caption, key, { { first, 0 }, { second, 1 } });
}
}

Form_Settings_02UserInterface::Form_Settings_02UserInterface (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/User Interface")
{
    // The native dialog kind (1 or 2) survives turning the box off and on.
    const int dialogType = GetSettings()->uiDialogType != 0 ? GetSettings()->uiDialogType : 1;
    // These captions are joined from words that are already translated, which is why their row is
    // marked Untranslated, unlike the other pairs that pass text keys.
    const auto okCancel = Corvantix::Translate ("OK") + "/" + Corvantix::Translate ("Cancel");
    const auto applyClose = Corvantix::Translate ("Apply") + "/" + Corvantix::Translate ("Close");

    // The order of the list is the order on the page. A row marked OnPreviousRow shares the line
    // of the row before it, so nothing may be inserted between the two.
    AddRows ({
        Row::Heading ("Set/User Interface/Colors"),
        colour ("Set/User Interface/Main", "uiColorMain")
            .CustomStoreInt ([] (Form_SettingsBase& base, const Row&, SettingsStruct&, int argb) {
                // The colour arrives as a signed int holding ARGB bits. An opaque colour such as
                // 0xff1f2930 is negative in that form, and the cast restores the same 32 bits for
                // juce::Colour.
                page (base).ApplyMainColour (juce::Colour ((uint32_t) argb));
            }),
        colour ("Set/User Interface/Background", "uiColorBack"),
        colour ("Set/User Interface/Outline", "uiColorOutline"),
        colour ("Set/User Interface/Text", "uiColorText"),
        Row::Separator(),
        Row::Text ("Set/User Interface/Skin", "uiColorSkin").MaxLength (1039).Width (skinWidth),
        Row::Button ("...", [] (Form_SettingsBase& base, const Row&) { page (base).chooseSkin(); })
            .Width (30).OnPreviousRow().OffsetX (skinWidth + skinGap).Id ("skin..."),
        Row::Separator(),
        Row::Button ("Set/User Interface/Reset All", [] (Form_SettingsBase& base, const Row&) {
            // Asks for the keys held at the moment of the click; either Shift or Ctrl selects the
            // light base colour.
            page (base).ResetAll (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown()
                                  || juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown());
        }),
        Row::Button ("Set/User Interface/Match Other", [] (Form_SettingsBase& base, const Row&) { page (base).MatchOtherColours(); })
            .OnPreviousRow().OffsetX (120),
        Row::Separator(),
        Row::Heading ("Set/User Interface/Properties"),
        Row::Slider ("Set/User Interface/Gap", "uiGap").Range (0, 30, 1, 1, 30, 4).Units ("pt").Width (gapWidth).RoundToEven(),
        Row::Slider ("", "uiGap2").Range (0, 30, 1, 1, 30, 1).Units ("pt").Width (gapWidth).RoundToEven()
            .OnPreviousRow().OffsetX (120),
        Row::Slider ("Set/User Interface/Outline Radius", "uiOutlineRadius").Range (0, 30, 1, 1, 30, 6).Units ("pt")
            .Width (sliderWidth).RoundToEven()
            .After ([] (Form_SettingsBase& base, const Row&) {
                auto& s = *base.GetSettings();
                // The small radius follows the main one up to 6: a radius of 4 gives 4, a radius
                // of 10 gives 6. It has no row here, so this hook keeps the two in step.
                s.uiOutlineRadiusSmall = juce::jmin (s.uiOutlineRadius, smallOutlineRadius);
            }),
        Row::Slider ("Set/User Interface/Outline Thickness", "uiOutlineThick").Range (0, 8, 0.1, 0.1, 8, 1.2).Units ("pt")
            .Width (sliderWidth),
        Row::Separator(),
        Row::Slider ("Set/User Interface/Refresh Rate", "uiRefreshRate").Range (25, 1000, 1, 10, 1000, 150).Units ("ms")
            .Width (sliderWidth).RoundToEven(),
        Row::Slider ("Set/User Interface/Line Limit", "uiLineLimit").Range (0, 2000000, 1, 100, 10000, 500)
            .Convert (Row::Unit::thousands).Width (sliderWidth).RoundToEven(),
        Row::Slider ("Set/User Interface/Time Limit", "uiTimeLimit").Range (0, 3600, 1, 60, 3600, 60).Units ("s")
            .Width (sliderWidth).RoundToEven(),
        Row::Slider ("Set/User Interface/Loop Limit", "uiLoopLimit").Range (0, 1000000, 1, 10, 1000, 100)
            .Width (sliderWidth).RoundToEven(),
        Row::Slider ("Set/User Interface/Run Time Correction", "uiRunTimeCorrection").Range (0, 1, 0.01, 0.05, 0.5, 0.5)
            .Width (sliderWidth),
        Row::Separator(),
        Row::Heading ("Set/User Interface/Dialogs"),
        Row::CheckBox ("Set/User Interface/Native File Dialogs", "uiDialogType", "Enable").Values (dialogType, 0),
        choicePair ("Set/User Interface/Dialog Options", "uiDialogOptionApply", okCancel, applyClose).Untranslated(),
        Row::Separator(),
        Row::Heading ("Set/User Interface/Commands"),
        choicePair ("Set/User Interface/Spindle Command", "uiSpindleCmd", "Set/User Interface/Native",
                    "Set/User Interface/Uses M-Code"),
        choicePair ("Set/User Interface/Coolant Command", "uiCoolantCmd", "Set/User Interface/Native",
                    "Set/User Interface/Uses M-Code"),
        Row::Separator(),
        Row::CheckBoxes ("Set/User Interface/Auto Redraw",
                         { { "Set/User Interface/On Program Cmd", "uiAutoRedraw1", -1, 140 },
                           { "Set/User Interface/On Machine Cmd", "uiAutoRedraw2", -1, 140 } })
            .TickedWhen (Row::Ticked::one).Id ("autoRedraw"),
    });
}

Form_Settings_02UserInterface::~Form_Settings_02UserInterface() = default;

void Form_Settings_02UserInterface::ApplyMainColour (juce::Colour colour)
{
    // The scheme rewrites several colour fields at once, so the rows have to be reloaded
    // afterwards or the pickers would go on showing the old colours.
    SettingsColourScheme::ApplyMainColour (*GetSettings(), colour.getARGB());
    LoadRows();
}

void Form_Settings_02UserInterface::MatchOtherColours()
{
    SettingsColourScheme::MatchOther (*GetSettings());
}

// The main colour is applied before MatchOtherColours because the other pages' colours are derived
// from the interface colours; the reverse order would match them to the old ones.
void Form_Settings_02UserInterface::ResetAll (bool light)
{
    SettingsFieldRef ("uiColorSkin", -1).SetText (*GetSettings(), {});
    ApplyMainColour (juce::Colour (light ? lightBase : darkBase));
    MatchOtherColours();
    LoadRows();
}

// A value that outlives the page: the chooser starts where it last ended,
// from one opening of the page to the next, for the whole run.
Form_Settings_02UserInterface::SkinStart Form_Settings_02UserInterface::skinStart;

void Form_Settings_02UserInterface::chooseSkin()
{
    auto* owner = GetOwner();
    // Without an owner there is no host to open the chooser, and the skin stays as it is.
    if (owner == nullptr)
        return;
    auto& host = owner->GetHost();
    // Must be a reference: a copy would lose the new location when the method returns.
    auto& start = skinStart;
    if (! start.made)
    {
        start.location = host.GetProfileFolder();
        start.made = true;
    }
    const auto chosen = host.BrowseForImage (start.location);
    // juce::File expects an absolute path, so an empty or relative answer becomes an empty File
    // instead of being passed to its constructor.
    start.location = juce::File::isAbsolutePath (chosen) ? juce::File (chosen) : juce::File();
    // A cancelled chooser answers nothing, which empties the skin.
    SettingsFieldRef ("uiColorSkin", -1).SetText (*GetSettings(), chosen);
    LoadRows();
}
