/*
 * Shows one section of a diagnostic report in a read-only text view and saves all four sections to
 * a file. Both ways go through BuildSection: ShowSection joins its lines into the view, while
 * SaveReport hands it an open file that the writers fill as they go. The section buttons carry the
 * section numbers as their item ids, so a press leads straight to ShowSection. The flag
 * followCaret decides what becomes of the scroll position when the text is replaced: a refresh
 * keeps it, a change of section starts at the top.
 */
#include "windows/log/Comp_Log.h"

#include "core/ReplacingFileWriter.h"
#include "globals/MyGlobalsCls.h"
#include "shell/look/Fonts.h"
#include "windows/WindowIcons.h"
#include "windows/log/OuiTable.h"
#include "windows/log/SystemReport.h"
#include "windows/midtab/Comp_MidTab.h"

namespace
{
constexpr int viewIndent = 4;
constexpr float codeFontHeight = 16.0f;
constexpr float highlightContrast = 0.4f;
} // namespace

// The registry file is set in the initialiser list because ShowSection, called at the end, already
// builds the computer section and reads it. A file given later through SetOuiRegistry counts from
// the next build on.
Comp_Log::Comp_Log (bool separateWindow)
    : Comp_WithToolbar (separateWindow), tabForm (! separateWindow), ouiRegistry (OuiTable::DefaultFile())
{
    setName ("Log");
    view.setName ("LogView");
    view.setReadOnly (true);
    view.setMultiLine (true, false);
    view.setScrollbarsShown (true);
    view.setCaretVisible (false);
    setFollowCaret (false);
    addAndMakeVisible (view);
    ShowSection (computer);
}

Comp_Log::~Comp_Log() = default;

juce::StringArray Comp_Log::BuildSection (int which, std::FILE* file)
{
    juce::StringArray lines;
    switch (which)
    {
        case computer: SystemReport::WriteSystemInfo (lines, file, ouiRegistry); break;
        case usb: SystemReport::WriteUsbDeviceList (lines, file); break;
        // The null backend makes WriteHidInfo create one of its own; the manager is passed so that
        // the devices it has open are marked.
        case usbHid: SystemReport::WriteHidInfo (lines, file, nullptr, &MyGlobals.hidManager); break;
        case device: SystemReport::WriteDeviceInfo (lines, file); break;
        default: break;
    }
    return lines;
}

void Comp_Log::ShowSection (int which)
{
    // Kept as the current section, so that a second press of the same button is taken as a
    // refresh.
    section = which;
    // The editor moves its view when its text is replaced; a refresh keeps
    // the place the operator scrolled to.
    juce::Viewport* viewport = nullptr;
    for (auto* child : view.getChildren())
        if ((viewport = dynamic_cast<juce::Viewport*> (child)) != nullptr)
            break;
    const auto place = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
    view.setText (BuildSection (which, nullptr).joinIntoString ("\n"), false);
    // While the caret is followed the old offset belongs to another section, so it is not put
    // back.
    if (viewport != nullptr && ! followCaret)
        viewport->setViewPosition (place);
}

bool Comp_Log::SaveReport (const juce::File& file)
{
    Corvantix::ReplacingFileWriter out (std::wstring (file.getFullPathName().toWideCharPointer()));
    std::FILE* f = out.GetFile();
    if (f == nullptr)
        return false;
    const struct
    {
        const char* header;
        int section;
    } parts[] = { { "SystemInfo ", computer }, { "USBInfo ", usb }, { "HIDInfo ", usbHid }, { "DeviceInfo ", device } };
    for (const auto& part : parts)
    {
        out.Write (SystemReport::SectionHeader (part.header).toStdString());
        std::fflush (f);
        BuildSection (part.section, f);
    }
    // An empty name gives a plain line of 64 dashes, which closes the report.
    out.Write (SystemReport::SectionHeader ({}).toStdString());
    return out.Commit();
}

void Comp_Log::setFollowCaret (bool follow)
{
    followCaret = follow;
    view.setScrollToShowCursor (follow);
}

void Comp_Log::save()
{
    setFollowCaret (false);
    if (! saveChooser)
        return;
    // The chooser runs its own modal loop; the window may be gone when it returns.
    juce::Component::SafePointer<Comp_Log> self (this);
    const auto file = saveChooser();
    // The pointer is tested first, since SaveReport reads members that are gone if the window was
    // deleted meanwhile.
    if (self != nullptr && file != juce::File())
        SaveReport (file);
}

//==============================================================================
juce::ToolbarItemComponent* Comp_Log::GetToolbarButton (int index)
{
    switch (index)
    {
        case 0: return MakeButton (itemRefresh, "Refresh", WindowIcons::Refresh());
        case 1: return MakeButton (itemSave, "Save", WindowIcons::Save());
        case 2: return new MyToolbar::Spacer (-2, 0, 1.0f);
        case 3: return MakeButton (computer, "Computer", WindowIcons::Computer());
        case 4: return MakeButton (usb, "USB", WindowIcons::Usb());
        case 5: return MakeButton (usbHid, "USB HID", WindowIcons::Hid());
        case 6: return MakeButton (device, "Device", WindowIcons::Device());
        case 7: return tabForm ? new MyToolbar::Spacer (-3, 0, 0.0f) : nullptr;
        case 8: return tabForm ? MakeButton (itemClose, "Close", WindowIcons::Close()) : nullptr;
        default: return nullptr;
    }
}

void Comp_Log::OnToolbarButton (MyToolbarButton* button)
{
    if (button == nullptr)
        return;
    const int id = button->getItemId();
    // With section 10 shown, item 10 refreshes in place, while item 11 falls to the next branch
    // and opens at the top.
    if (id == itemRefresh || id == section)
    {
        setFollowCaret (false);
        ShowSection (section);
    }
    else if (id >= computer && id <= device)
    {
        setFollowCaret (true);
        // The caret goes to the top both before and after the text is replaced, so that the view,
        // which follows it, ends at the first line of the new section.
        view.moveCaretToTop (false);
        ShowSection (id);
        view.moveCaretToTop (false);
    }
    else if (id == itemSave)
        save();
    else if (id == itemClose && tabArea != nullptr)
        tabArea->RemoveTab (this);   // deletes this window once the message loop runs again
}

//==============================================================================
void Comp_Log::UpdateAppearance()
{
    Comp_WithToolbar::UpdateAppearance();
    const SettingsStruct& s = MySettings;
    const juce::Colour text (IsInTabArea() ? s.uiMidColorText : s.uiColorText);
    SetMainColour (juce::Colour (IsInTabArea() ? s.uiMidColorBack : s.uiColorMain));
    SetTextColour (text);
    view.setColour (juce::TextEditor::textColourId, text);
    view.setColour (juce::TextEditor::highlightedTextColourId, text.contrasting (highlightContrast));
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::highlightColourId,
                     juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                     juce::TextEditor::shadowColourId })
        view.setColour (id, juce::Colours::transparentBlack);
    // setFont counts for text inserted later and applyFontToAllText for the text already there, so
    // both are needed.
    view.setFont (Corvantix::CreateCodeFont (codeFontHeight));
    view.applyFontToAllText (Corvantix::CreateCodeFont (codeFontHeight));
    view.applyColourToAllText (text);
    repaint();
}

void Comp_Log::ResizedContent (juce::Rectangle<int>& area)
{
    // Keeps the view's width from going below zero: an area 3 wide gives an indent of 3 and a
    // width of 0, one 100 wide gives 4 and 96.
    const int indent = juce::jmin (viewIndent, area.getWidth());
    view.setBounds (area.getX() + indent, area.getY(), area.getWidth() - indent, area.getHeight());
}
