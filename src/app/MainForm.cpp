/*
 * Builds the main window's content: the layout, a status row below it, a hint bubble, a lock cover
 * and the tool windows with their file choosers. The methods for status text, progress, repaint,
 * lock and toolbar refresh post themselves to the message thread when called from another one,
 * through a SafePointer, so a call that arrives after the form is gone does not touch it. Panel
 * visibility runs upward through nested managers, the inner ones first. UpdateSettings applies
 * changed settings to the parts and lays them out again.
 */
#include "app/MainForm.h"
#include "commands/FileKinds.h"
#include "handlers/FileChooserCls.h"

#include "shell/look/Fonts.h"
#include "windows/Comp_Edit.h"
#include "windows/log/Comp_Log.h"

namespace
{
bool onMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}
} // namespace

MainForm::MainForm (CommandsCls& c, CommandStateSource& facts)
    : commands (c), commandHost (facts), layout (c), toolWindows (c)
{
    setName ("MainForm");
    addAndMakeVisible (layout);
    addAndMakeVisible (statusLeds);
    statusLeds.setName ("StatusLEDs");
    statusLeds.SetFrameStyle (0);
    statusLeds.SetCaption ({});
    applyStatusLeds();
    addAndMakeVisible (statusText);
    addAndMakeVisible (bufferBar);
    addAndMakeVisible (connectionLed);
    addAndMakeVisible (progressBar);
    addChildComponent (bubble);
    toolWindows.SetListing (&layout.GetRight().GetGCodeView());
    toolWindows.GetTransformTarget().pointFileChooser = [this] (bool save, const juce::File& start) {
        FileChooserCls chooser (commands, commandHost);
        juce::String extension, filter;
        return chooser.BrowseForFile (FileKinds::kindPoints, start, save, extension, filter);
    };
    toolWindows.coordSysChooser = [this] (bool save, const juce::File& start) {
        FileChooserCls chooser (commands, commandHost);
        juce::String extension, filter;
        return chooser.BrowseForFile (FileKinds::kindCoordinateSystems, start, save, extension, filter);
    };
    toolWindows.GetToolTableHost().chooser = [this] (bool save, const juce::File& start) {
        FileChooserCls chooser (commands, commandHost);
        juce::String extension, filter;
        return chooser.BrowseForFile (save ? FileKinds::kindToolTableCsv : FileKinds::kindToolTableCsvTsv, start, save,
                                      extension, filter);
    };
    toolWindows.logSaveChooser = [this] {
        FileChooserCls chooser (commands, commandHost);
        juce::String extension, filter;
        const auto path = chooser.BrowseForFile (FileKinds::kindText, MyGlobals.GetProfileFolder(), true, extension, filter);
        return path.isNotEmpty() ? juce::File (path) : juce::File();
    };
    toolWindows.GetTransformTarget().profileFolder = MyGlobals.GetProfileFolder();
    layout.SetBubbleShower ([this] (const juce::String& text, int x, int y, int placement) {
        ShowBubbleMessage (text, x, y, placement);
    });
    connectionLed.setName ("ConnectionLED");
    applyConnectionLed();

    const auto& s = MySettings;
    layout.GetPanelManager().SetFirstVisible (s.displayPanelLeft != 0);
    auto& mid = layout.GetMid().GetPanelManager();
    mid.SetFirstVisible (s.displayPanel3D != 0);
    mid.SetSecondVisible (s.displayPanelMid != 0);
    auto& right = layout.GetRight().GetPanelManager();
    right.SetSecondVisible (s.displayPanelRight != 0);
    // The settings cover the single panels; the visibility of the columns that contain them is
    // derived here, after all of them are set.
    applyMidVisibility();
    // Set last: resized() returns at once until then, so a resize during construction does not lay
    // out a half-built form.
    constructed = true;
}

MainForm::~MainForm() = default;

void MainForm::filesDropped (const juce::StringArray& files, int, int)
{
    if (! files.isEmpty())
        commands.OpenFile (juce::File (files[0]), {});
}

void MainForm::ShowBubbleMessage (const juce::String& text, int x, int y, int placement)
{
    juce::AttributedString shown;
    shown.append (text, Corvantix::CreateUIFont (15.0f), juce::Colour (MySettings.uiColorText));
    bubble.setAllowedPlacement (placement);
    bubble.setVisible (true);
    // The empty rectangle makes the bubble point at x, y. The last two arguments let a click
    // remove it and keep JUCE from deleting it, which matters because bubble is a member.
    bubble.showAt (juce::Rectangle<int> (x, y, 0, 0), shown, bubbleShownMs, true, false);
    bubbleText = text;
}

void MainForm::resized()
{
    if (! constructed)
        return;
    // With w 1000, h 700, s 22 and g 4 the layout gets x 4, width 992 and height 676, and the row
    // starts at y0 679 with c 21, ending at 700. From the right, the connection lamp is at 979,
    // the buffer bar at 949 and the progress bar at 847.
    const int w = getWidth(), h = getHeight();
    const int s = MySettings.uiStatusSize, g = MySettings.uiGap;
    layout.setBounds (g, 0, w - 2 * g, juce::jmin (h, h - 2 - s));
    const int y0 = h - s - 2 + 3;
    const int c = s - 1;
    const int bufferWidth = (int) (s / 22.0 * 28.0);
    const int progressWidth = (int) (s / 22.0 * 90.0);
    const int bufferX = w - c - 2 - bufferWidth;
    const int progressX = bufferX - 12 - progressWidth;
    bufferBar.setBounds (bufferX, y0, bufferWidth, c);
    connectionLed.setBounds (w - c, y0, c, c);
    progressBar.setBounds (progressX, y0, progressWidth, c);
    const int ledsWidth = statusLeds.GetRowWidth();
    statusLeds.setBounds (44, y0 - 6, ledsWidth, statusLeds.GetLedSize() + 5);
    // The text ends where the progress bar begins so that it never runs under it.
    const int textX = 44 + ledsWidth;
    statusText.setBounds (textX, y0, juce::jmax (0, progressX - textX - 4), c);
    // Kept in size even while unlocked, so the cover already fits when SetLock adds it.
    lockOverlay.setBounds (getLocalBounds());
}

// Returns 0 while controllerInit is false, 2 while util is above 0 and the lock is off, and 1
// otherwise. Locked calls leave buffer as it was. A util of 0.005 puts 0.01 in buffer, 1.0 or more
// puts 0.9999, and 0 or less puts 0.
int MainForm::ConnectionState (bool controllerInit, bool locked, double util, double& buffer)
{
    if (! controllerInit)
    {
        if (! locked)
            buffer = 0.0;
        return 0;
    }
    if (locked)
        return 1;
    if (util >= 1.0)
        return buffer = 0.9999, 2;
    if (util > 0.0)
        return buffer = juce::jmax (util, 0.01), 2;
    buffer = 0.0;
    return 1;
}

// done is signalled after the text is set, or when the form is gone by the time the posted call
// runs, so a waiting thread is released either way. The event must outlive the posted call, which
// holds only a pointer to it.
void MainForm::SetStatusText (const juce::String& text, juce::WaitableEvent* done)
{
    if (! onMessageThread())
    {
        juce::Component::SafePointer<MainForm> self (this);
        juce::MessageManager::callAsync ([self, text, done] {
            if (self != nullptr)
                self->SetStatusText (text, done);
            else if (done != nullptr)
                done->signal();
        });
        return;
    }
    statusText.setText (text, juce::dontSendNotification);
    if (done != nullptr)
        done->signal();
}

void MainForm::SetProgressText (const juce::String& text)
{
    if (! onMessageThread())
    {
        juce::Component::SafePointer<MainForm> self (this);
        juce::MessageManager::callAsync ([self, text] { if (self != nullptr) self->SetProgressText (text); });
        return;
    }
    progressTextShown = text.isNotEmpty();
    // Replaces any value from SetProgress: a text sets 100 and an empty text 0. A caller that
    // wants both a text and a value sets the text first.
    progress = progressTextShown ? 100.0 : 0.0;
    progressBarText = text;
    progressBar.SetText (text);
    progressBar.Refresh();
}

void MainForm::SetProgress (double value)
{
    if (! onMessageThread())
    {
        juce::Component::SafePointer<MainForm> self (this);
        juce::MessageManager::callAsync ([self, value] { if (self != nullptr) self->SetProgress (value); });
        return;
    }
    progress = value;
    progressBar.Refresh();
}

void MainForm::RefreshMainWindow()
{
    if (! onMessageThread())
    {
        juce::Component::SafePointer<MainForm> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->RefreshMainWindow(); });
        return;
    }
    if (auto* top = getTopLevelComponent())
        top->repaint();
}

void MainForm::SetLock (bool lock)
{
    if (! onMessageThread())
    {
        juce::Component::SafePointer<MainForm> self (this);
        juce::MessageManager::callAsync ([self, lock] { if (self != nullptr) self->SetLock (lock); });
        return;
    }
    const juce::ScopedLock sl (lockSection);
    if (lock && ! lockOverlay.isVisible())
    {
        addAndMakeVisible (lockOverlay);
        // The cover must lie above the layout to catch the mouse; false leaves the keyboard focus
        // where it is.
        lockOverlay.toFront (false);
    }
    else if (! lock && lockOverlay.isVisible())
    {
        removeChildComponent (&lockOverlay);
        // Removing a component does not clear its visible flag, and with the flag still set the
        // next SetLock (true) would be ignored.
        lockOverlay.setVisible (false);
    }
}

// A column without visible panels is hidden itself. With the 3D view and the tab area both off and
// the program column on, the middle column goes but the right part stays. The inner result is set
// first because the outer line reads it.
void MainForm::applyMidVisibility()
{
    auto& mid = layout.GetMid().GetPanelManager();
    auto& right = layout.GetRight().GetPanelManager();
    right.SetFirstVisible (mid.IsFirstVisible() || mid.IsSecondVisible());
    layout.GetPanelManager().SetSecondVisible (right.IsFirstVisible() || right.IsSecondVisible());
}

void MainForm::ShowPanelLeft (bool visible)
{
    layout.GetPanelManager().SetFirstVisible (visible);
    layout.resized();
}

void MainForm::ShowPanel3D (bool visible)
{
    layout.GetMid().GetPanelManager().SetFirstVisible (visible);
    applyMidVisibility();
    // Each level is laid out explicitly, as hiding a panel need not change the size of the
    // component around it.
    layout.GetMid().resized();
    layout.GetRight().resized();
    layout.resized();
}

void MainForm::ShowPanelUtilities (bool visible)
{
    layout.GetMid().GetPanelManager().SetSecondVisible (visible);
    applyMidVisibility();
    layout.GetMid().resized();
    layout.GetRight().resized();
    layout.resized();
}

void MainForm::ShowPanelRight (bool visible)
{
    layout.GetRight().GetPanelManager().SetSecondVisible (visible);
    applyMidVisibility();
    layout.GetRight().resized();
    layout.resized();
}

void MainForm::applyStatusLeds()
{
    const auto& s = MySettings;
    // The list is set first, so that the colours below go to the lamps of the new row; null
    // entries are skipped.
    statusLeds.SetLedList (juce::String (s.uiStateStatusLEDs), s.uiStatusSize);
    for (const auto& lamp : statusLeds.GetRowLamps())
        if (lamp != nullptr)
            lamp->SetColours (juce::Colour (s.uiColorMain).withAlpha ((juce::uint8) 0xff), juce::Colour (s.uiLEDColorOrange),
                              juce::Colour (s.uiLEDColorRed), juce::Colour (s.uiLEDColorDarkGreen),
                              juce::Colour (s.uiLEDColorRed));
}

void MainForm::applyConnectionLed()
{
    const auto& s = MySettings;
    connectionLed.SetColours (juce::Colour (s.uiColorMain).withAlpha ((juce::uint8) 0xff), juce::Colour (s.uiLEDColorOrange),
                              juce::Colour (s.uiLEDColorRed), juce::Colour (s.uiLEDColorDarkGreen),
                              juce::Colour (s.uiLEDColorRed));
    connectionLed.SetSize (s.uiStatusSize);
}

void MainForm::UpdateSettings()
{
    applyConnectionLed();
    // Needed before resized(), which reads the lamps' row width and size.
    applyStatusLeds();
    auto& midTab = layout.GetMid().GetMidTab();
    midTab.CreateDefaultTabs();
    midTab.UpdateAppearance();
    layout.GetRight().GetMDIPanel().UpdateAppearance();
    resized();
    layout.RebuildToolbars();
}

bool MainForm::ShowLog()
{
    if (MySettings.uiMidUseForLog == 0)
        return toolWindows.ShowLog();
    auto& midTab = layout.GetMid().GetMidTab();
    int index = -1;
    if (midTab.FindTab ("Log", index) != nullptr)
    {
        midTab.SelectTab (index);
        return true;
    }
    auto* log = new Comp_Log (false);
    log->SetSaveChooser (toolWindows.logSaveChooser);
    log->SetTabArea (&midTab);
    log->UpdateAppearance();
    midTab.AddTab (log);
    return true;
}

// An editor that is already open stays where it is when uiMidUseForEdit changes: a tab survives a
// switch to 0, and a window survives a switch to non-zero. In those two cases the method returns
// true without selecting a tab or calling Download.
bool MainForm::ShowEditor()
{
    auto& midTab = GetMidTab();
    int index = -1;
    auto* tab = dynamic_cast<Comp_Edit*> (midTab.FindTab ("Edit", index));
    if (MySettings.uiMidUseForEdit == 0)
    {
        // A tab made before the setting changed stays the editor.
        if (toolWindows.GetProgramEditor() == nullptr && tab != nullptr)
            return true;
        return toolWindows.ShowEditor();
    }
    if (toolWindows.GetProgramEditor() != nullptr)
        return true;
    if (tab != nullptr)
        midTab.SelectTab (index);
    else
    {
        tab = toolWindows.MakeProgramEditor (false);
        tab->setName ("Edit");
        // midTab refers to the layout's tab area, not to a local object, so the stored callback
        // can use it after this method returns.
        tab->SetTabCloser ([&midTab] (Comp_Edit& editor) { midTab.RemoveTab (&editor); });
        tab->UpdateAppearance();
        midTab.AddTab (tab);
    }
    tab->Download();
    return true;
}

bool MainForm::IsEditorShown()
{
    if (toolWindows.IsEditorShown())
        return true;
    int index = -1;
    // The cast makes a tab found as "Edit" count only if it really is a Comp_Edit.
    return MySettings.uiMidUseForEdit != 0 && dynamic_cast<Comp_Edit*> (GetMidTab().FindTab ("Edit", index)) != nullptr;
}

void MainForm::RefreshToolbars (int command)
{
    if (! onMessageThread())
    {
        // Posted, the call refreshes every item: the command is not carried.
        juce::Component::SafePointer<MainForm> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->RefreshToolbars (0); });
        return;
    }
    layout.RefreshToolbars (command);
}
