/*
 * Holds the dialog's edits in working data and, on OK, works out which parts changed before
 * writing them. The constructor fills the shortcut list and the kinematics values before it
 * selects a row, because selecting runs selectedRowsChanged and showPage, which build a page that
 * can ask for them. The buttons and plain Escape lead to PressOk or PressCancel, which close the
 * window through closeWith. Colours and the gap beside the list come from the host's live
 * settings, not from the edited copy.
 */
#include "settingsdialog/Form_Settings.h"

#include "core/AppServices.h"
#include "expression/colour/ColourHelpersJuce.h"
#include "motion/kinematics/KinematicsItem.h"
#include "settings/SettingsPassword.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsPageList.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/look/DrawingHelpers.h"
#include "shell/look/Fonts.h"

#include <exception>

namespace
{
constexpr int rowHeight = 22;
constexpr int buttonStrip = 35, buttonCell = 80, buttonInset = 5;
// Pages are laid out 18 narrower than the viewport, and the panel painted behind them ends 20
// before its right edge.
constexpr int scrollBarRoom = 18, panelScrollBarRoom = 20;
constexpr float listFontHeight = 15.0f;
constexpr float maxCornerRadius = 6.0f;
constexpr int subPageIndent = 30, textIndent = 6;

// Rethrows the exception to reach its type. The pointer must not be null; both callers pass
// std::current_exception() from inside a catch block.
juce::String failureText (std::exception_ptr failure)
{
    try
    {
        std::rethrow_exception (failure);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}
}

Form_Settings::Form_Settings (SettingsStruct* copy, SettingsDialogHost& h)
    : host (h), settings (copy), original (std::make_unique<SettingsStruct> (*copy))
{
    setName ("Settings");
    if (auto* commands = host.GetCommands())
        shortcuts.Build (*commands, host);

    for (const auto* kind : KinematicsItem::GetRegistry())
    {
        KinematicsParamsEntry e;
        e.id = kind->GetId();
        for (int i = 0; i < kind->GetParameterCount(); ++i)
            e.values.add (kind->GetParameter (i));
        kinematics.push_back (e);
    }
    kinematicsAtOpen = kinematics;

    pageList.setModel (this);
    // Transparent, so that the rounded panel drawn in paint shows behind the rows.
    pageList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    const int count = SettingsPageList::getPageList().size();
    // The stored number may not fit the registered pages: with 12 pages, 15 becomes 11. An empty
    // list is handled apart because its upper limit would be -1.
    const int page = count == 0 ? 0 : juce::jlimit (0, count - 1, host.GetLiveSettings().settingsPageNumber);
    host.SetPageNumber (page);
    settings->settingsPageNumber = page;
    original->settingsPageNumber = page;

    pageList.setRowHeight (rowHeight);
    addAndMakeVisible (pageList);
    addAndMakeVisible (viewport);
    // Shows the first page through the list box's callback, so the model must be set by now.
    pageList.selectRow (page);

    okButton.setButtonText (Corvantix::Translate ("OK"));
    cancelButton.setButtonText (Corvantix::Translate ("Cancel"));
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    setWantsKeyboardFocus (true);
}

Form_Settings::~Form_Settings()
{
    // The page goes first, while the data it was created to edit still exists. Left to member
    // destruction, it would outlive the shortcuts and the kinematics values, which are declared
    // after it.
    viewport.setViewedComponent (nullptr, false);
    currentPage.reset();
    pageList.setModel (nullptr);
    pendingPassword.clear();
}

//==============================================================================
void Form_Settings::GetKinematicsParams (int id, juce::Array<double>& values) const
{
    // An unknown id therefore yields an empty array, not the caller's old values.
    values.clearQuick();
    for (const auto& e : kinematics)
        if (e.id == id)
        {
            values = e.values;
            return;
        }
}

void Form_Settings::SetKinematicsParams (int id, const juce::Array<double>& values)
{
    for (auto& e : kinematics)
        if (e.id == id)
        {
            e.values = values;
            return;
        }
}

void Form_Settings::ApplyKinematicsParams()
{
    // A kind that is no longer registered is skipped. Missing values are written as 0: three
    // parameters with two stored values set the third to 0.0, while surplus values are ignored.
    for (const auto& e : kinematics)
        if (auto* kind = KinematicsItem::FindById (e.id))
            for (int j = 0; j < kind->GetParameterCount(); ++j)
                kind->SetParameter (j, j < e.values.size() ? e.values[j] : 0.0);
}

bool Form_Settings::kinematicsChanged() const
{
    if (kinematics.size() != kinematicsAtOpen.size())
        return true;
    // Compares values, not whether a page called the setter, so an edit that is undone by hand
    // counts as no change.
    for (size_t i = 0; i < kinematics.size(); ++i)
        if (kinematics[i].id != kinematicsAtOpen[i].id || kinematics[i].values != kinematicsAtOpen[i].values)
            return true;
    return false;
}

void Form_Settings::SetPendingPassword (const juce::String& typed)
{
    pendingPassword = typed;
    // A separate flag is needed because an empty text is itself a request, to remove the password.
    passwordPending = true;
}

// Returns false only when hashing fails, and then leaves the copy's password field as it was. With
// nothing pending it succeeds without touching the field.
bool Form_Settings::hashPendingPassword()
{
    if (! passwordPending)
        return true;
    const SettingsFieldRef field ("password", 0);
    if (pendingPassword.isEmpty())
    {
        field.SetText (*settings, {});
        return true;
    }
    juce::String hash;
    if (! SettingsPassword::Hash (pendingPassword, hash))
        return false;
    field.SetText (*settings, hash);
    return true;
}

//==============================================================================
SettingsEdits Form_Settings::GetEdits() const
{
    // The page number is kept in step with the live record at every switch.
    return SettingsEdits::Between (*original, *settings, { "settingsPageNumber" });
}

void Form_Settings::PressOk()
{
    try
    {
        if (! hashPendingPassword())
        {
            host.ShowMessage ("Settings", Corvantix::Translate ("The password could not be stored: the system gives no random numbers."));
            return;
        }
        // Must follow the hashing, which is what makes a new password appear as a changed field.
        const auto edits = GetEdits();
        auto* commands = host.GetCommands();
        // Without a command table there is nothing to compare with or write to, so the shortcuts
        // count as unchanged.
        const bool shortcutsChanged = commands != nullptr && shortcuts.IsChanged (*commands);
        const bool kinematicsEdited = kinematicsChanged();
        if (edits.IsEmpty() && ! shortcutsChanged && ! kinematicsEdited)
        {
            result = 2;
            closeWith (2);
            return;
        }
        // What a run reads must not change under it; the operator waits for
        // the end of the run or cancels.
        if (host.IsMachineBusy())
        {
            host.ShowMessage ("Settings", Corvantix::Translate ("The settings cannot be applied while the machine runs a "
                                                               "program, a command or a jog. Press OK again when it has ended, or Cancel."));
            return;
        }
        if (shortcutsChanged)
        {
            juce::String error;
            // A failed write does not stop OK: the other edits are still applied and the window
            // closes.
            if (! shortcuts.Write (*commands, host.GetKeysFile(), error))
            {
                host.Log ("|!Keys.txt could not be written (" + error + "); the shortcuts in force stay");
                host.ShowMessage ("Settings", Corvantix::Translate ("The shortcuts could not be saved; the shortcuts in force stay:")
                                                  + " " + error);
            }
        }
        if (kinematicsEdited)
            ApplyKinematicsParams();
        result = 2;
        // Runs after the kinematics values are in the registry, and is skipped when only shortcuts
        // or kinematics changed, since there are no record fields to hand over.
        if (onAccepted && ! edits.IsEmpty())
            onAccepted (edits);
        closeWith (2);
    }
    catch (...)
    {
        const auto why = failureText (std::current_exception());
        host.Log ("|!Settings: OK failed: " + why);
        host.ShowMessage ("Settings", Corvantix::Translate ("The settings were not applied:") + " " + why);
    }
}

void Form_Settings::PressCancel()
{
    result = 1;
    closeWith (1);
}

void Form_Settings::closeWith (int code)
{
    // The cast gives null when the form has no parent or sits in another kind of component; then
    // nothing closes and only GetResult tells the outcome.
    if (auto* window = dynamic_cast<MyDocumentWindow*> (getParentComponent()))
        window->CloseWithResult (code);
}

void Form_Settings::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        PressOk();
    else if (button == &cancelButton)
        PressCancel();
}

bool Form_Settings::keyPressed (const juce::KeyPress& key)
{
    // Shares the listener's code, so a key acts the same by either route.
    return keyPressed (key, this);
}

bool Form_Settings::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = (uint32_t) key.getModifiers().withoutMouseButtons().getRawFlags();
    // Modifiers fill the upper 32 bits and the key code the lower: modifiers 2 with code 0x53 give
    // 0x200000053. The uint32_t cast stops a negative code from sign-extending over the modifiers.
    const int64_t shortcut = (int64_t) (((uint64_t) modifiers << 32) | (uint32_t) key.getKeyCode());
    // Emergency Stop, Stop and Pause act from every window.
    const bool safety = host.RunSafetyCommandForKey (shortcut);
    // The safety command has already run by now, so a binding on Escape acts before the dialog
    // cancels. Escape with a modifier does not cancel.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && modifiers == 0)
    {
        PressCancel();
        return true;
    }
    return safety;
}

//==============================================================================
void Form_Settings::resized()
{
    auto area = getLocalBounds();
    area.removeFromLeft (10);
    area.removeFromRight (2);
    area.removeFromTop (5);
    area.removeFromBottom (2);
    auto strip = area.removeFromBottom (juce::jmin (buttonStrip, area.getHeight()));
    pageList.setBounds (area.removeFromLeft (listWidth));
    area.removeFromLeft (host.GetLiveSettings().uiGap);
    viewport.setBounds (area);

    if (currentPage != nullptr)
    {
        currentPage->setSize (juce::jmax (0, viewport.getWidth() - scrollBarRoom), viewport.getHeight());
        // setSize calls resized only when the size changes; this lays the page out even when it
        // does not.
        currentPage->resized();
    }

    // Each call cuts a cell off the strip's right end, so Cancel, placed first, is the rightmost.
    // A full 80 by 35 cell gives a 70 by 25 button; with only 50 left, the button is 40 wide.
    auto cell = [&strip] {
        const int w = juce::jmin (buttonCell, strip.getWidth());
        auto c = strip.removeFromRight (w);
        if (w < buttonCell)
            return c.withWidth (juce::jmax (0, w - 10)).withHeight (juce::jmax (0, c.getHeight() - 2 * buttonInset))
                .translated (0, buttonInset);
        return c.reduced (buttonInset);
    };
    cancelButton.setBounds (cell());
    okButton.setBounds (cell());
}

void Form_Settings::paint (juce::Graphics& g)
{
    const auto& s = host.GetLiveSettings();
    const float radius = juce::jlimit (0.0f, maxCornerRadius, s.uiOutlineRadius);
    const juce::Colour fill (s.uiColorMain), outline (s.uiColorOutline);
    auto behindPage = viewport.getBounds();
    behindPage.setWidth (juce::jmax (0, behindPage.getWidth() - panelScrollBarRoom));
    Corvantix::DrawRoundedRectFilled (g, behindPage, outline, fill, radius, s.uiOutlineThick);
    Corvantix::DrawRoundedRectFilled (g, pageList.getBounds(), outline, fill, radius, s.uiOutlineThick);
}

//==============================================================================
int Form_Settings::getNumRows()
{
    return SettingsPageList::getPageList().size();
}

void Form_Settings::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& s = host.GetLiveSettings();
    const juce::Colour text (s.uiColorText);
    const float thick = s.uiOutlineThick;
    if (selected)
    {
        g.setColour (text);
        g.fillRect (juce::Rectangle<float> (thick, 2.0f, (float) width - 2.0f * thick, (float) height - 4.0f));
    }
    const auto* page = SettingsPageList::getPage (row);
    if (page == nullptr)
        return;
    // The title is split after translation, so a translated title must keep its colon to be shown
    // as a sub-page: "A: B" appears as "B", indented by 30 instead of the outline's thickness.
    auto shown = Corvantix::Translate (page->titlePath);
    int indent = (int) thick;
    if (shown.containsChar (':'))
    {
        shown = shown.fromFirstOccurrenceOf (":", false, false).trim();
        indent = subPageIndent;
    }
    g.setFont (Corvantix::CreateUIFont (listFontHeight));
    // A selected row is filled with the text colour itself, so its title needs a contrasting one.
    g.setColour (selected ? Corvantix::ColourContrast (text, 70.0) : text);
    g.drawText (shown, indent + textIndent, 0, juce::jmax (0, width - 2), height, juce::Justification::centredLeft, true);
}

juce::MouseCursor Form_Settings::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

void Form_Settings::selectedRowsChanged (int row)
{
    // A selection without a registered page leaves the current page in place; showPage relies on
    // this check, as it uses the registration untested.
    if (SettingsPageList::getPage (row) == nullptr)
        return;
    showPage (row);
}

void Form_Settings::showPage (int row)
{
    const auto* registration = SettingsPageList::getPage (row);
    host.SetPageNumber (row);
    settings->settingsPageNumber = row;

    // The old page goes before the new one is made: only one page exists at a time.
    viewport.setViewedComponent (nullptr, false);
    currentPage.reset();
    try
    {
        currentPage.reset (registration->create (this));
    }
    catch (...)
    {
        // The viewport stays empty and currentPage null, which resized allows for; the dialog
        // remains usable for choosing another row.
        const auto why = failureText (std::current_exception());
        host.Log ("|!Settings page " + registration->titlePath + " could not be shown: " + why);
        host.ShowMessage ("Settings", Corvantix::Translate ("The settings page could not be shown:") + " "
                                          + Corvantix::Translate (registration->titlePath) + " (" + why + ")");
        return;
    }
    currentPage->setName (registration->titlePath);
    // The false leaves ownership with currentPage; the viewport would otherwise delete the page as
    // well.
    viewport.setViewedComponent (currentPage.get(), false);
    // Gives the new page its size, which depends on the viewport's.
    resized();
}
