/*
 * Owns the command table, its hosts and the main window with its form, and connects them while the
 * program starts and runs. Startup and Shutdown hand this object to MyGlobals as the host of their
 * steps, such as those for Python and the commands. CreateMainWindow gives many long-lived objects
 * pointers to the form and window, and DeleteWindows has to take these back before it deletes
 * either. The table's hosts follow the same pattern in InitCommands and ShutdownCommands. The
 * remaining methods pass on keys, repaints, files and text commands, mostly testing first whether
 * the window or form exists.
 */
#include "app/ShellLifecycle.h"
#include "core/TextEncoding.h"

#include "commands/CommandID.h"
#include "commands/CommandStateRules.h"
#include "commands/FileKinds.h"
#include "commands/api/ApiContext.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/DialogSafety.h"
#include "handlers/scripts/BuiltInScripts.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "shell/keys/BoxKeys.h"


namespace
{
// Ids from the command table: the first is checked in MayOpenFile, the second is run when the main
// window disappears. They must stay equal to the table's ids.
constexpr CommandID commandOpen = 4;
constexpr CommandID commandExit = 261;
} // namespace

// The base class is constructed before the members, so it receives a reference to a table that
// does not exist yet; its constructor may keep the reference but must not use the table.
ShellLifecycle::ShellLifecycle()
    : CommandsLifecycleHost (commands),
      commandHost (MyGlobals),
      commands (commandHost, commandHost),
      settingsHost (MyGlobals),
      loadEndHost (MyGlobals, commands, commandHost),
      stateHost (MyGlobals, commands),
      pendantHost (MyGlobals, commands)
{
    BoxKeys::SetSafetyListener (&boxSafetyKeys);
    // A script's file chooser is the handlers' one.
    pythonDialogs.SetFileChooser (&handlers.GetFileChooser());
}

ShellLifecycle::~ShellLifecycle()
{
    // Cleared only while it is still this object's listener, so that one set by somebody else in
    // the meantime stays in place.
    if (BoxKeys::GetSafetyListener() == &boxSafetyKeys)
        BoxKeys::SetSafetyListener (nullptr);
    Corvantix::SetPythonDialogHost (nullptr);
    // May follow an earlier call, since DeleteWindows tests for a missing window and form.
    DeleteWindows();
}

bool ShellLifecycle::Startup()
{
    // Before anything can load or run a program: M2 to M6 and G65 P100 to
    // P192 find their built-in texts from the first line on.
    MyGlobals.program.SetBuiltInScripts (&builtInScripts);
    const bool started = MyGlobals.Startup (*this);
    if (started)
    {
        // Published before the started flag is set, so that whoever sees the flag finds a filled
        // state. A failed start does neither.
        publishInterface();
        handlers.GetHostInfo().SetStarted (true);
    }
    return started;
}

void ShellLifecycle::Shutdown()
{
    // The flag falls before anything is taken down, and the built-in scripts are withdrawn only
    // after MyGlobals has shut down, the reverse of Startup.
    handlers.GetHostInfo().SetStarted (false);
    MyGlobals.Shutdown (*this);
    MyGlobals.program.SetBuiltInScripts (nullptr);
}

void ShellLifecycle::InitPython()
{
    CommandsLifecycleHost::InitPython();
    // Attached once the base class has initialised Python, and detached in FinalizePython before
    // the runtime is stopped.
    Corvantix::SetPythonDialogHost (&pythonDialogs);
}

void ShellLifecycle::FinalizePython()
{
    // No script may stay waiting in a dialog while the runtime stops.
    pythonDialogs.Shutdown();
    Corvantix::SetPythonDialogHost (nullptr);
    CommandsLifecycleHost::FinalizePython();
}

void ShellLifecycle::InitCommands()
{
    // The pipe server starts with the table, so it must be known before.
    commandHost.SetPipeServer (&commands.GetPipeReader());
    // These two hosts are also set before the base class initialises the table, whereas the
    // handlers are registered after it.
    commands.SetSettingsHost (&settingsHost);
    commands.SetLoadEndHost (&loadEndHost);
    CommandsLifecycleHost::InitCommands();
    handlers.Register();
    RegisterViewToolbarHandlers (commands.GetHandlers(), [this] { return view3D(); });
    settingsHost.SetUserLists (&handlers.GetUserCommands().GetUserCommands(), &handlers.GetUserCommands().GetGenerators());
    // From here on the handlers' questions let the safety commands through; before this call
    // AskOkCancel uses a plain box.
    handlerHost.SetCommands (&commands, &commandHost);
    MyGlobals.stateManager.SetHost (&stateHost);
    pendantHost.SetEvaluator (&MyGlobals.evaluator);
    MyGlobals.hidManager.UsePendant (pendantHost, MySettings);
    // A pendant plugged in later is taken on the message thread, off the HID thread.
    MyGlobals.hidManager.SetArrivalHandler ([] { juce::MessageManager::callAsync ([] { MyGlobals.hidManager.ReloadDevices(); }); });
    // The programming interface is attached last, so that a call through it meets a table with its
    // handlers and hosts in place. ShutdownCommands detaches it first for the same reason.
    MyApi.AttachCommands (&commands, &commandHost);
    MyApi.SetHost (&apiHost);
}

void ShellLifecycle::ShutdownCommands()
{
    // Nothing may reach the table or its hosts once it is gone.
    MyApi.AttachCommands (nullptr, nullptr);
    MyApi.SetHost (nullptr);
    MyGlobals.hidManager.SetArrivalHandler ({});
    MyGlobals.hidManager.SetPendantFinder ({});
    MyGlobals.stateManager.SetHost (nullptr);
    handlers.Unregister();
    settingsHost.SetUserLists (nullptr, nullptr);
    handlerHost.SetCommands (nullptr, nullptr);
    // Covers the view toolbar handlers too, which InitCommands put straight into this table and
    // which hold a pointer to this object.
    commands.GetHandlers().Clear();
    CommandsLifecycleHost::ShutdownCommands();
    commands.SetSettingsHost (nullptr);
    commands.SetLoadEndHost (nullptr);
    commandHost.SetPipeServer (nullptr);
}

// The publisher is registered after the form and unregistered before it. Without a form neither is
// registered, so both methods must see the same form, and UnregisterMainForm has to run before
// DeleteWindows.
void ShellLifecycle::RegisterMainForm (StateManagerCls& refresh)
{
    if (mainForm != nullptr)
    {
        refresh.Register (mainForm.get());
        refresh.Register (&interfacePublisher);
    }
}

void ShellLifecycle::UnregisterMainForm (StateManagerCls& refresh)
{
    if (mainForm != nullptr)
    {
        refresh.Unregister (&interfacePublisher);
        refresh.Unregister (mainForm.get());
    }
}

// Copies what the form, its listing and the window show into one record for the host information.
// Parts that do not exist leave their fields at the defaults, so the method may be called at any
// stage.
void ShellLifecycle::publishInterface()
{
    GlobalHostInfo::InterfaceState state;
    if (mainForm != nullptr)
    {
        state.uiReady = MyGlobals.IsUIReady();
        // The form may have no progress value to point to; that is published as 0.
        state.progress = mainForm->GetProgressValue() != nullptr ? *mainForm->GetProgressValue() : 0.0;
        state.timeToEnd = mainForm->GetTimeToEnd();
        state.loop = mainForm->GetCurrentLoop();
        state.loopCount = mainForm->GetLoopCount();
        const auto& listing = mainForm->GetLayout().GetRight().GetGCodeView();
        state.selectedRow = listing.GetSelectedRow();
        state.selectedPosition = listing.GetLinePosition();
    }
    if (mainWindow != nullptr)
    {
        state.width = mainWindow->getWidth();
        state.height = mainWindow->getHeight();
    }
    handlers.GetHostInfo().PublishInterface (state);
}

void ShellLifecycle::UpdateMainWindow()
{
    if (mainWindow != nullptr)
        mainWindow->UpdateSettings();
}

Comp_OpenGL* ShellLifecycle::view3D()
{
    return mainForm != nullptr ? &mainForm->GetLayout().GetMid().GetView3D() : nullptr;
}

void ShellLifecycle::StopViewTimer()
{
    if (auto* v = view3D())
        v->StopTimer();
}

// Builds the window and the form, then gives their addresses to the hosts that need them. Each
// connection made here that can outlive the form needs its counterpart in DeleteWindows.
void ShellLifecycle::CreateMainWindow (bool hidden)
{
    mainWindow = std::make_unique<MainWindow> (commands, commandHost, hidden);
    mainWindow->SetUserLists (&handlers.GetUserCommands().GetGenerators(), &handlers.GetUserCommands().GetUserCommands());
    mainForm = std::make_unique<MainForm> (commands, commandHost);
    // The form stays owned by mainForm and not by the window, so it must be taken out of the
    // window before it is deleted. The false keeps the window's size instead of fitting it to the
    // form.
    mainWindow->setContentNonOwned (mainForm.get(), false);
    // From here on a program's messages and dialogs wait for the operator in
    // a window; the toolbar's Emergency Stop, Stop and Pause still take their
    // clicks while one is open.
    engineDialogs.SetModalPassThrough ([] (const juce::Component* target) { return DialogSafety::IsSafetyTarget (target); });
    MyGlobals.motionEngine.SetDialogs (&engineDialogs);
    MyGlobals.SetUIHost (mainForm.get());
    commandHost.SetMainForm (mainForm.get());
    handlerHost.SetMainForm (mainForm.get(), mainWindow.get());
    mainForm->GetToolWindows().GetSettingsHost().SetImageChooser ([this] (const juce::File& start) {
        // The chooser needs these two arguments, but their contents are not used afterwards.
        juce::String extension, filter;
        return handlers.GetFileChooser().BrowseForFile (FileKinds::kindImage, start, false, extension, filter);
    });
    GlobalSettingsDialogHost::ScriptAccess scripts;
    scripts.subroutineName = [] (int number, juce::String& name) { return Corvantix::GetSubroutineName (number, name); };
    scripts.mCodeScript = [] (int number) { return Corvantix::GetMCodeScript (number); };
    scripts.subroutineScript = [] (int number) { return Corvantix::GetSubroutineScript (number); };
    scripts.commandScript = [this] (int command) {
        // An id that the table does not know gives an empty script instead of a null record being
        // dereferenced.
        const auto* record = commands.GetCommand (command);
        return record != nullptr ? commandHost.GetBuiltInScript (*record) : juce::String();
    };
    scripts.showEditor = [this] (int command, int mCode, int oCode, const juce::File* file) {
        mainForm->ShowScriptEditor (command, mCode, oCode, file);
    };
    mainForm->GetToolWindows().GetSettingsHost().SetScriptAccess (std::move (scripts));
    auto& mdi = mainForm->GetMDI();
    mdi.SetCommands (&commands);
    // The callback holds a reference to a part of the form, as does the recorder below;
    // DeleteWindows clears both while the form is still alive.
    mainWindow->SetMdiHandOff ([&mdi] (const juce::String& text) {
        mdi.SetText (text, nullptr);
        mdi.grabKeyboardFocus();
    });
    mainWindow->SetMenuCommandRecorder ([&mdi] (const juce::String& text, int id) { mdi.AddToHistory (text, id); });
    // Meant for a window that goes away by another path than DeleteWindows, which stops the watch
    // first so that an ordinary teardown does not run the exit command again.
    windowWatch.Watch (*mainWindow, [this] {
        MyGlobals.LogAppend ("|!The main window is gone: the program shuts down", true);
        commands.RunCommand (commandExit, nullptr);
    });
    apiHost.SetMainWindow (mainWindow.get(), ! hidden);
    auto& listing = mainForm->GetLayout().GetRight().GetGCodeView();
    listing.SetHost (&listingHost);
    viewLink = std::make_unique<ListingViewLink> (listing);
    auto& mid = mainForm->GetLayout().GetMid();
    mid.GetSceneSource().SetSelection (viewLink.get());
    mid.GetView3D().SetHost (viewLink.get());
    settingsHost.SetView (&mid.GetView3D());
    settingsHost.SetMainWindow (mainWindow.get());
    // Both pointers are tested at the time of the call, and the two parts are independent: the
    // title is repainted even if there is no form.
    loadEndHost.SetProgramView ([this] (bool shown) {
        if (mainForm != nullptr)
            mainForm->GetLayout().GetRight().GetGCodeView().ProgramChanged (shown);
        // The title bar names the program.
        if (mainWindow != nullptr)
            mainWindow->repaint();
    });
}

// Passes a key from the listing to the main window; without a window the answer is false, which
// leaves the key unhandled.
bool ShellLifecycle::ListingHost::KeyPressed (const juce::KeyPress& key, juce::Component* from)
{
    return shell.mainWindow != nullptr && shell.mainWindow->keyPressed (key, from);
}

void ShellLifecycle::ListingHost::SetSimPosition (bool shown, const POSITION& p)
{
    if (auto* v = shell.view3D())
        v->SetSimPosition (shown, p);
    // The selection changed: a command script started right after it reads the new line.
    shell.publishInterface();
}

void ShellLifecycle::ListingHost::RequestRepaint()
{
    if (auto* v = shell.view3D())
        v->RequestRepaint();
}

void ShellLifecycle::ListingHost::TriggerRepaint()
{
    if (auto* v = shell.view3D())
        v->TriggerRepaint();
}

bool ShellLifecycle::ListingHost::KeyStateChanged (bool down, juce::Component* from)
{
    return shell.mainWindow != nullptr && shell.mainWindow->keyStateChanged (down, from);
}

void ShellLifecycle::LoadMdiHistory()
{
    if (mainForm != nullptr)
        mainForm->GetMDI().loadHistory (MyGlobals.settingsStore);
}

void ShellLifecycle::SaveMdiHistory()
{
    if (mainForm != nullptr)
        mainForm->GetMDI().saveHistory (MyGlobals.settingsStore);
}

void ShellLifecycle::StoreWindowGeometry()
{
    if (mainWindow != nullptr)
        mainWindow->SaveBounds();
}

// Undoes CreateMainWindow in an order that matters: first everything that could still call into
// the windows is detached, then the form and finally the window are deleted.
void ShellLifecycle::DeleteWindows()
{
    // The engine goes back to logging what it would show; a window still
    // open closes as cancelled.
    MyGlobals.motionEngine.SetDialogs (nullptr);
    engineDialogs.CloseAll();
    // From here on the programming interfaces find no main window, and their show and hide calls
    // return false.
    apiHost.SetMainWindow (nullptr, false);
    windowWatch.Stop();
    if (mainWindow != nullptr)
    {
        mainWindow->SetMdiHandOff ({});
        mainWindow->SetMenuCommandRecorder ({});
    }
    settingsHost.SetView (nullptr);
    settingsHost.SetMainWindow (nullptr);
    // The view is reached through mainForm, so its timer, host and selection must be dealt with
    // before the form is reset.
    if (auto* v = view3D())
    {
        v->StopTimer();
        v->SetHost (nullptr);
        mainForm->GetLayout().GetMid().GetSceneSource().SetSelection (nullptr);
    }
    commandHost.SetMainForm (nullptr);
    // Also destroys the handlers' adapters, which hold references to the form and the window.
    handlerHost.SetMainForm (nullptr);
    loadEndHost.SetProgramView ({});
    MyGlobals.SetUIHost (nullptr);
    if (mainWindow != nullptr)
        mainWindow->clearContentComponent();
    // The window no longer refers to the form as its content, so the form can go first.
    mainForm.reset();
    mainWindow.reset();
}

bool ShellLifecycle::IsStartedThroughApi() { return MyGlobals.startedByApi.load(); }

// Allows a file only if the open command exists and is enabled, the interface is ready and the
// controller is not running; a single failing condition is enough to refuse.
bool ShellLifecycle::MayOpenFile()
{
    // The state of File/Open now, not as the last refresh left it: right
    // after start-up no refresh has run yet.
    commands.UpdateCommandState (commandOpen);
    const auto* open = commands.GetCommand (commandOpen);
    return open != nullptr && open->enabled.load() && MyGlobals.IsUIReady() && ! IsControllerRunning (commandHost);
}

void ShellLifecycle::OpenFile (const juce::File& file)
{
    commands.OpenFile (file, {});
}

// Runs one text command and returns the reply as text, with the line ends at its end removed: a
// captured "a\nb\n" comes back as "a\nb".
juce::String ShellLifecycle::ProcessTextCommand (const juce::String& text)
{
    // The protocol's reply is collected rather than printed here, so that a
    // second start that handed the text over gets it back; the caller prints
    // the reply of this start's own command line.
    auto& replies = commands.GetPipeReader();
    // If no capture can begin, the command is still run, but the caller gets an empty string; an
    // empty result therefore does not show that nothing was done.
    if (! replies.BeginLocalCapture())
    {
        commands.ProcessTextCommand (text, false);
        return {};
    }
    commands.ProcessTextCommand (text, false);
    return Corvantix::ExternalUtf8ToJuceString (replies.EndLocalCapture()).trimCharactersAtEnd ("\n");
}
