/*
 * Opens the program's separate windows and keeps one slot per kind, so a second request finds the
 * window already there. The openers build a content component and pass it to open(), which wraps
 * it in a form and a window, places it from the settings and listens for its deletion;
 * componentBeingDeleted then empties the slot and stores the geometry. The settings window comes
 * from its own dialog object but shares the slots and that listener. Dialogs given to
 * ShowModalDialog are tracked apart from the slots.
 */
#include "app/ToolWindows.h"

#include "commands/CommandsCls.h"
#include "globals/MyGlobalsCls.h"
#include "settings/SettingsPassword.h"
#include "shell/Form_Comp.h"
#include "app/EmptyToolContent.h"
#include "handlers/scripts/CommandScripts.h"
#include "tooltable/Comp_ToolTable.h"
#include "windows/Comp_Edit.h"
#include "windows/Comp_Script.h"
#include "windows/log/Comp_Log.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/x11/ModalBoxOwner.h"
#include "windows/dialogs/Comp_CoordSys.h"
#include "windows/dialogs/Comp_Points.h"
#include "windows/dialogs/Comp_Trans.h"
#include "windows/dialogs/Comp_TransformSteps.h"
#include "windows/dialogs/Comp_Warp.h"

#include <limits>

namespace
{
using Field = int32_t SettingsStruct::*;

/** Options and remembered geometry of one kind of window. */
struct WindowKind
{
    // Untranslated; it is the key handed to Translate.
    const char* title;
    bool alwaysOnTop, resizable, remember;
    // x and y keep the window's centre, not its corner. A kind has either all four fields or none,
    // because the code tests only x before using the others.
    Field x, y, w, h;     // null: none kept
};

// Indexed by the numeric value of ToolWindows::Kind, so the rows must stay in the order of that
// enumeration.
const WindowKind kinds[ToolWindows::kindCount] = {
    { "Settings", false, true, false, &SettingsStruct::displaySetX, &SettingsStruct::displaySetY,
      &SettingsStruct::displaySetW, &SettingsStruct::displaySetH },
    { "Edit", true, true, false, &SettingsStruct::displayEditX, &SettingsStruct::displayEditY,
      &SettingsStruct::displayEditW, &SettingsStruct::displayEditH },
    { "Script", true, true, false, &SettingsStruct::displayScriptX, &SettingsStruct::displayScriptY,
      &SettingsStruct::displayScriptW, &SettingsStruct::displayScriptH },
    { "Log", true, true, false, &SettingsStruct::displayLogX, &SettingsStruct::displayLogY,
      &SettingsStruct::displayLogW, &SettingsStruct::displayLogH },
    { "Tool Table", true, false, true, &SettingsStruct::displayTTX, &SettingsStruct::displayTTY,
      &SettingsStruct::displayTTW, &SettingsStruct::displayTTH },
    { "Coordinate Systems", true, false, true, &SettingsStruct::displayCSX, &SettingsStruct::displayCSY,
      &SettingsStruct::displayCSW, &SettingsStruct::displayCSH },
    { "Transformation", true, false, true, nullptr, nullptr, nullptr, nullptr },
};

// Indexed by the kind number given to ShowTransformWindow; the order must match the switch there.
const char* const transformTitles[] = { "Transformation", "Shift", "Scale", "Rotate", "Mirror", "Points", "Warp",
                                        "Code Generator" };
// Upper bound of the range check that guards transformTitles, so it must equal the number of
// titles.
constexpr int transformKinds = 8;
constexpr int emptyContentWidth = 480, emptyContentHeight = 320;

const WindowKind& kindOf (ToolWindows::Kind k) { return kinds[(size_t) k]; }

// Blocks in a modal loop until a button or its key ends it. The text is copied out on Cancel too,
// so the caller must look at the result before using it.
bool defaultPasswordPrompt (juce::String& typed)
{
    OwnedModalBox<juce::AlertWindow> prompt (MyGlobals.Translate ("Password Required"),
                              MyGlobals.Translate ("Please enter your password to access settings."),
                              juce::MessageBoxIconType::QuestionIcon);
    prompt.addTextEditor ("password", {}, MyGlobals.Translate ("Password:"), true);
    prompt.addButton (MyGlobals.Translate ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    prompt.addButton (MyGlobals.Translate ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    const bool ok = prompt.runModalLoop() == 1;
    typed = prompt.getTextEditorContents ("password");
    return ok;
}
} // namespace

ToolWindows::ToolWindows (CommandsCls& c) : commands (c), safetyKeys (&c), passwordPrompt (defaultPasswordPrompt) {}

ToolWindows::~ToolWindows()
{
    alive.reset();
    for (auto*& window : windows)
        if (window != nullptr)
        {
            // With the listener removed first, componentBeingDeleted does not run for these
            // windows: no geometry is stored and no refresh timer is started during destruction.
            auto* w = window;
            w->removeComponentListener (this);
            window = nullptr;
            delete w;
        }
    // A limited wait: after the timeout a line is logged and destruction goes on.
    WaitForSettingsWorker (settingsWorkerWaitMs);
}

//==============================================================================
MyDocumentWindow* ToolWindows::open (Kind kind, const juce::String& title, int width, int height, FormContent* content)
{
    const auto& k = kindOf (kind);
    const SettingsStruct& s = MySettings;
    // Each dimension is chosen on its own: the caller's if positive, else the stored one, else the
    // default. A log opened with 0 by 0 and stored values 0 and 500 becomes 480 by 500.
    const int w = width > 0 ? width : (k.w != nullptr && s.*k.w > 0 ? s.*k.w : emptyContentWidth);
    const int h = height > 0 ? height : (k.h != nullptr && s.*k.h > 0 ? s.*k.h : emptyContentHeight);
    if (content != nullptr)
        content->setSize (w, h);
    else
        content = new EmptyToolContent (MyGlobals.Translate (title), w, h);
    auto* form = new Form_Comp (content, true);
    auto* window = new MyDocumentWindow (form, k.alwaysOnTop, k.resizable, false, false, w, h, k.remember);
    window->setName (form->GetTitle());
    // A negative stored coordinate means no position is kept, and the window stays where its
    // constructor put it.
    if (k.x != nullptr && s.*k.x >= 0 && s.*k.y >= 0)
        window->setCentrePosition (s.*k.x, s.*k.y);
    window->addComponentListener (this);
    window->addKeyListener (&safetyKeys);
    // The slot is a plain pointer; it stays valid only because the listener added above clears it
    // when the window is deleted.
    windows[(size_t) kind] = window;
    window->setVisible (true);
    return window;
}

void ToolWindows::componentBeingDeleted (juce::Component& component)
{
    // Called from the Component destructor, when the derived window parts are already gone: only
    // the address and the Component's own data, such as its bounds, may be used here.
    for (size_t i = 0; i < windows.size(); ++i)
    {
        if (windows[i] != &component)
            continue;
        windows[i] = nullptr;
        const auto& k = kinds[i];
        // The transform kind keeps no geometry; its closing starts the refresh timer instead.
        if (k.x == nullptr)
        {
            commands.StartRefreshTimer();
            return;
        }
        const auto b = component.getScreenBounds();
        SettingsStruct& s = MySettings;
        // Stores the centre, which open() passes back to setCentrePosition: a left edge of 100 and
        // a width of 800 give 500.
        s.*k.x = b.getX() + b.getWidth() / 2;
        s.*k.y = b.getY() + b.getHeight() / 2;
        s.*k.w = b.getWidth();
        s.*k.h = b.getHeight();
        return;
    }
}

//==============================================================================
template <class Content>
Content* ToolWindows::contentOf (Kind kind) const
{
    // Follows window, form and content in turn; null when the window is closed or holds another
    // type, such as the empty placeholder.
    auto* window = windows[(size_t) kind];
    auto* form = window != nullptr ? dynamic_cast<Form_Comp*> (window->GetContent()) : nullptr;
    return form != nullptr ? dynamic_cast<Content*> (form->GetContent()) : nullptr;
}

Comp_Edit* ToolWindows::GetProgramEditor() const { return contentOf<Comp_Edit> (Kind::editor); }
Comp_Script* ToolWindows::GetScriptEditor() const { return contentOf<Comp_Script> (Kind::script); }

Comp_Edit* ToolWindows::MakeProgramEditor (bool framed)
{
    auto* editor = new Comp_Edit (framed, MyGlobals.program);
    // The uploader holds a reference to the command table, which must therefore outlive every
    // editor made here.
    editor->SetUploader ([&c = commands] (const char* data, size_t size, const juce::String& fileName) {
        // The load call takes its length as an int, so a size beyond that range is refused before
        // the cast could change its value.
        if (size > (size_t) std::numeric_limits<int>::max())
        {
            MyGlobals.LogAppend ("|!" + MyGlobals.Translate ("The edited program is too large to load."), true);
            return;
        }
        c.OpenProgramFromMemory (data, (int) size, fileName.toWideCharPointer(), true);
    });
    return editor;
}

bool ToolWindows::ShowEditor()
{
    // In tab mode the main form shows the editor as a tab; a window opened
    // before the setting changed stays as it is.
    if (MySettings.uiMidUseForEdit != 0)
        return windows[(size_t) Kind::editor] != nullptr;
    if (windows[(size_t) Kind::editor] == nullptr)
        open (Kind::editor, kindOf (Kind::editor).title, 0, 0, MakeProgramEditor (true));
    // Runs for a new editor and for one already open alike.
    if (auto* editor = GetProgramEditor())
        editor->Download();
    return true;
}

bool ToolWindows::IsEditorShown() const { return windows[(size_t) Kind::editor] != nullptr; }

bool ToolWindows::ShowLog()
{
    // False both when the log belongs to a tab and when its window is already open, so false does
    // not mean that no log is visible.
    if (MySettings.uiMidUseForLog != 0 || windows[(size_t) Kind::log] != nullptr)
        return false;
    auto* log = new Comp_Log (true);
    log->SetSaveChooser (logSaveChooser);
    log->SetTitle (MyGlobals.Translate (kindOf (Kind::log).title));
    open (Kind::log, kindOf (Kind::log).title, 0, 0, log);
    return true;
}

bool ToolWindows::ShowScriptEditor (CommandID command, int mCode, int oCode, const juce::File* userFile)
{
    auto* window = windows[(size_t) Kind::script];
    // The window is built once and reused; each later call only gives the existing editor another
    // script.
    if (window == nullptr)
    {
        auto* editor = new Comp_Script (true, MyGlobals.program, &commands);
        editor->SetCommandScripts ([] (const CommandInfo& c) { return Corvantix::GetCommandScript (&c); });
        window = open (Kind::script, kindOf (Kind::script).title, 0, 0, editor);
    }
    if (auto* editor = GetScriptEditor())
        editor->SetScript (commands.GetCommand (command), mCode, oCode, userFile);
    // Above the modal settings window the script editor must be modal too to take input.
    if (windows[(size_t) Kind::settings] != nullptr && ! window->isCurrentlyModal())
        window->enterModalState (true, juce::ModalCallbackFunction::create ([] (int) {}));
    return true;
}

bool ToolWindows::showModalTool (Kind kind, const juce::String& title, Comp_WithButtons* content)
{
    // Takes ownership at once, so a dialog that is refused because its slot is taken is deleted on
    // return.
    std::unique_ptr<Comp_WithButtons> owned (content);
    if (windows[(size_t) kind] != nullptr)
        return false;
    // The sizes are read through the raw pointer, so they stay correct whichever argument is
    // evaluated first, release() included.
    auto* window = open (kind, title, content != nullptr ? content->getWidth() : 0, content != nullptr ? content->getHeight() : 0,
                         owned.release());
    if (auto* form = dynamic_cast<Form_Dlg*> (window->GetContent()))
        form->InitWindow();
    // enterModalState returns immediately, so the timer starts while the window is still open.
    window->enterModalState (true);
    commands.StartRefreshTimer();
    return true;
}

bool ToolWindows::ShowToolTable()
{
    if (windows[(size_t) Kind::toolTable] != nullptr)
        return false;
    const SettingsStruct& s = MySettings;
    auto* content = new Comp_ToolTable (toolTableHost);
    // The stored size is raised to at least 660 by 585: 500 by 700 opens as 660 by 700.
    auto* window = open (Kind::toolTable, kindOf (Kind::toolTable).title, juce::jmax (660, (int) s.displayTTW),
                         juce::jmax (585, (int) s.displayTTH), content);
    content->InitWindow();
    window->enterModalState (true);
    commands.StartRefreshTimer();
    return true;
}

bool ToolWindows::ShowCoordinateSystems()
{
    // Tested here as well as in showModalTool, so that no dialog is built for an occupied slot.
    if (windows[(size_t) Kind::coordSys] != nullptr)
        return false;
    auto* dialog = new Comp_CoordSys (transformTarget.GetModalState().coordSystemTable, coordSysChooser,
                                      transformTarget.profileFolder);
    return showModalTool (Kind::coordSys, kindOf (Kind::coordSys).title, dialog);
}

bool ToolWindows::ShowTransformWindow (int kind)
{
    // All the transform kinds share one slot, so an open Shift window also keeps Rotate from
    // opening.
    if (windows[(size_t) Kind::transform] != nullptr || kind < 0 || kind >= transformKinds)
        return false;
    Comp_WithButtons* dialog = nullptr;
    switch (kind)
    {
        case 0: dialog = new Comp_Trans (transformTarget); break;
        case 1: dialog = new Comp_Shift (transformTarget); break;
        case 2: dialog = new Comp_Scale (transformTarget); break;
        case 3: dialog = new Comp_Rotate (transformTarget); break;
        case 4: dialog = new Comp_Mirror (transformTarget); break;
        case 5: dialog = new Comp_Points (transformTarget); break;
        case 6: dialog = new Comp_Warp (transformTarget); break;
        default: break;
    }
    // Kind 7 has no dialog class and gets the placeholder, at 480 by 320 because this kind of
    // window stores no size.
    auto* window = dialog != nullptr ? open (Kind::transform, transformTitles[kind], dialog->getWidth(), dialog->getHeight(), dialog)
                                     : open (Kind::transform, transformTitles[kind], 0, 0);
    if (auto* form = dynamic_cast<Form_Dlg*> (window->GetContent()))
        form->InitWindow();
    // Kinds 6 and 7 are modal; 0 to 5 leave the other windows usable.
    if (kind >= 6)
    {
        window->enterModalState (true, juce::ModalCallbackFunction::create ([] (int) {}));
        commands.StartRefreshTimer();
    }
    return true;
}

bool ToolWindows::IsAnyWindowOpen() const
{
    // Looks at the slots only; a dialog opened by ShowModalDialog does not count.
    for (auto* window : windows)
        if (window != nullptr)
            return true;
    return false;
}

bool ToolWindows::ShowModalDialog (Comp_WithButtons* dialog, std::function<void (int)> done)
{
    // A refused dialog is deleted here and its done callback is never called.
    std::unique_ptr<Comp_WithButtons> owned (dialog);
    if (dialog == nullptr || modalDialog != nullptr)
        return false;
    const int w = dialog->getWidth(), h = dialog->getHeight();
    auto* form = new Form_Comp (owned.release(), true);
    auto* window = new MyDocumentWindow (form, true, false, false, false, w, h, true);
    window->setName (form->GetTitle());
    const SettingsStruct& s = MySettings;
    if (s.displayDlgX >= 0 && s.displayDlgY >= 0)
        window->setCentrePosition (s.displayDlgX, s.displayDlgY);
    window->addKeyListener (&safetyKeys);
    modalDialog = window;
    window->setVisible (true);
    // True from this method only means that the dialog was opened. Its result arrives later
    // through done, which may be empty.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([done = std::move (done)] (int result) {
        if (done)
            done (result);
    }));
    return true;
}

bool ToolWindows::IsModalWindowOpen() const
{
    if (modalDialog != nullptr)
        return true;
    // The same slot holds modal and non-modal transform windows, so the window itself is asked.
    if (auto* transform = windows[(size_t) Kind::transform])
        return transform->isCurrentlyModal();
    return windows[(size_t) Kind::settings] != nullptr;
}

//==============================================================================
juce::Point<int> ToolWindows::SettingsWindowSize (int storedWidth, int storedHeight, int displayHeight)
{
    // An unknown display height, given as 0, counts as 480.
    const int hs = displayHeight > 0 ? displayHeight : 480;
    // Display heights of 1080, 1000, 600 and 480 give 750, 600, 480 and 400.
    const int defaultHeight = hs > 1000 ? 750 : hs > 600 ? 600 : hs <= 480 ? 400 : 480;
    const int width = storedWidth <= 0 ? 780 : juce::jlimit (780, 4096, storedWidth);
    // A stored height is used only if smaller than the display. On a display of 800, a stored 900
    // falls back to 600, while a stored 300 is raised to 400.
    const int height = storedHeight > 0 && storedHeight < hs ? juce::jlimit (400, 4096, storedHeight) : defaultHeight;
    return { width, height };
}

bool ToolWindows::askPassword()
{
    SettingsStruct& s = MySettings;
    const juce::String stored (s.password);
    // No question is asked without a stored password, or once the settings have been unlocked.
    if (stored.isEmpty() || s.settingsUnlocked != 0)
        return true;
    juce::String typed;
    // The order matters: a missing prompt or a Cancel ends the test before the typed text is
    // verified.
    if (! passwordPrompt || ! passwordPrompt (typed) || ! SettingsPassword::Verify (typed, stored))
        return false;
    s.settingsUnlocked = 1;
    return true;
}

bool ToolWindows::OpenSettingsWindow()
{
    if (windows[(size_t) Kind::settings] != nullptr)
        return true;
    // Other windows are checked first, so nobody is asked for a password only to be refused
    // afterwards.
    if (IsAnyWindowOpen() || ! askPassword())
        return false;
    SettingsStruct& s = MySettings;
    s.settingsUnlocked = 1;

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto size = SettingsWindowSize (s.displaySetW, s.displaySetH, display != nullptr ? display->userArea.getHeight() : 0);
    // The corrected size goes back into the settings, replacing a missing or out-of-range one even
    // before the window closes.
    s.displaySetW = size.x;
    s.displaySetH = size.y;

    SettingsDialog::Options options;
    options.width = size.x;
    options.height = size.y;
    options.centreX = s.displaySetX;
    options.centreY = s.displaySetY;
    // The callback is copied into the options, so replacing afterApplied later does not affect a
    // dialog already open.
    options.onApplied = [after = afterApplied] (bool) {
        if (after)
            after();
    };
    if (! settingsDialog.Open (options))
        return true;
    auto* window = settingsDialog.GetWindow();
    // This window does not pass through open(), so it needs the listener added here to have its
    // slot cleared and its geometry stored on closing.
    window->addComponentListener (this);
    windows[(size_t) Kind::settings] = window;
    return true;
}

bool ToolWindows::WaitForSettingsWorker (int timeoutMs)
{
    // A timeout does not cancel the work; it is logged and reported as false.
    if (settingsDialog.WaitForApply (timeoutMs))
        return true;
    MyGlobals.LogAppend ("|!The settings are still being applied; shut-down waits for them", true);
    return false;
}
