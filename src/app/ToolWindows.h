#pragma once

#include "commands/CommandID.h"
#include "panels/SafetyKeys.h"
#include "settingsdialog/GlobalSettingsDialogHost.h"
#include "settingsdialog/SettingsDialog.h"
#include "tooltable/ToolTableHost.h"
#include "windows/dialogs/Comp_ControllerParams.h"
#include "windows/dialogs/ProgramTransformTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <future>
#include <memory>

class CommandsCls;
class Comp_Edit;
class Comp_GCode;
class Comp_Script;
class Comp_WithButtons;
class FormContent;
class MyDocumentWindow;
struct SettingsStruct;

/** The tool windows the main form keeps beside the main window, at most one
    of each kind: the settings dialog (behind the settings password), the
    program editor, the script editor, the log, the tool table, the
    coordinate systems and the program transformations. The Emergency Stop,
    Stop and Pause keys act in each of them as in the main window (a modal
    one keeps every key from it), and Escape also closes the window. Each
    window's centre
    and size are remembered in its settings keys when it is deleted and
    used when it opens again. An accepted settings dialog is applied on a
    worker of its own with the user interface locked.

    The settings window is the settings dialog (SettingsDialog), the log
    window shows the system report (Comp_Log), the program editor (Comp_Edit)
    shows the loaded program's text and loads it back as the program, the
    script editor (Comp_Script) shows and saves one script file. A content
    not built yet leaves its window an empty host of its size and title. The
    editor and the log in the middle column's tab area are the main form's,
    so in tab mode they answer false here. Message thread. */
class ToolWindows : public juce::ComponentListener
{
public:
    enum class Kind { settings, editor, script, log, toolTable, coordSys, transform };
    static constexpr int kindCount = 7;

    /** Asks for the settings password; true with the typed text, false when cancelled. */
    using PasswordPrompt = std::function<bool (juce::String& typed)>;

    explicit ToolWindows (CommandsCls& commands);
    ~ToolWindows() override;

    bool OpenSettingsWindow();
    bool ShowEditor();
    bool IsEditorShown() const;
    bool ShowLog();
    /** Opens the script editor (once) and shows in it the script of the
        command, of M code mCode (0 or more) or of subroutine oCode (1 or
        more), or the user file (not null); see Comp_Script::SetScript. */
    bool ShowScriptEditor (CommandID command, int mCode, int oCode, const juce::File* userFile);
    /** A program editor over the loaded program, its Upload loading the text
        as the program; framed for a window, unframed for a tab. */
    Comp_Edit* MakeProgramEditor (bool framed);
    /** The editors in their windows; null while a window is closed. */
    Comp_Edit* GetProgramEditor() const;
    Comp_Script* GetScriptEditor() const;
    bool ShowToolTable();
    bool ShowCoordinateSystems();
    bool ShowTransformWindow (int kind);
    /** Shows dialog (taken over) in a modal window of its own, one at a time;
        done gets the window's result (2 OK) after it closed. False, with the
        dialog deleted, while such a window is open. */
    bool ShowModalDialog (Comp_WithButtons* dialog, std::function<void (int result)> done);
    /** What the program dialogs act on; the listing is the main form's. */
    ProgramTransformTarget& GetTransformTarget() noexcept { return transformTarget; }
    ControllerParamsLink& GetControllerLink() noexcept { return controllerLink; }
    void SetListing (const Comp_GCode* listing) noexcept { transformTarget.SetListing (listing); }
    /** Asks for a coordinate-system file (the coordinate systems dialog's Import and Export). */
    std::function<juce::String (bool save, const juce::File& start)> coordSysChooser;
    /** Asks for the file the log's report is saved to (the log's Save, in a window or a tab). */
    std::function<juce::File()> logSaveChooser;
    /** The tool table dialog's host; its chooser is the application's. */
    GlobalToolTableHost& GetToolTableHost() noexcept { return toolTableHost; }
    bool IsAnyWindowOpen() const;
    bool IsModalWindowOpen() const;
    MyDocumentWindow* GetWindow (Kind kind) const noexcept { return windows[(size_t) kind]; }
    GlobalSettingsDialogHost& GetSettingsHost() noexcept { return settingsHost; }

    /** Waits at most timeoutMs for a settings application still running; false on a time-out. */
    bool WaitForSettingsWorker (int timeoutMs);

    void SetPasswordPrompt (PasswordPrompt prompt) { passwordPrompt = std::move (prompt); }
    /** Runs after an accepted settings dialog was applied (on the worker). */
    void SetAfterSettingsApplied (std::function<void()> f) { afterApplied = std::move (f); }

    /** The settings window's size from the stored size and the height of the
        display's user area (0 or less: no display). */
    static juce::Point<int> SettingsWindowSize (int storedWidth, int storedHeight, int displayHeight);

    void componentBeingDeleted (juce::Component&) override;

    static constexpr int settingsWorkerWaitMs = 30000;

private:
    /** content: the window's content (taken over), null for the empty host. */
    MyDocumentWindow* open (Kind kind, const juce::String& title, int width, int height,
                            FormContent* content = nullptr);
    /** content: taken over; null for the empty host. */
    bool showModalTool (Kind kind, const juce::String& title, Comp_WithButtons* content = nullptr);
    bool askPassword();
    template <class Content>
    Content* contentOf (Kind kind) const;

    CommandsCls& commands;
    SafetyKeys safetyKeys;
    GlobalSettingsDialogHost settingsHost { commands };
    SettingsDialog settingsDialog { settingsHost };
    GlobalToolTableHost toolTableHost;
    std::array<MyDocumentWindow*, kindCount> windows {};
    GlobalProgramTransformTarget transformTarget { commands };
    GlobalControllerParamsLink controllerLink;
    juce::Component::SafePointer<MyDocumentWindow> modalDialog;
    PasswordPrompt passwordPrompt;
    std::function<void()> afterApplied;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
