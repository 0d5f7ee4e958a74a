#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <future>
#include <memory>

class CommandsCls;
class MyDocumentWindow;
struct SettingsStruct;

/** The tool windows the main form keeps beside the main window, at most one
    of each kind: the settings dialog (behind the settings password), the
    program editor, the script editor, the log, the tool table, the
    coordinate systems and the program transformations. Each window's centre
    and size are remembered in its settings keys when it is deleted and
    used when it opens again. An accepted settings dialog is applied on a
    worker of its own with the user interface locked.

    The contents of these windows are later parts of the program; until
    they exist each window hosts an empty content of its size and title.
    The editor and the log in the middle column's tab area need that area,
    so in tab mode they answer false. Message thread. */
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
    bool ShowScriptEditor (int command, double a, double b, double c);
    bool ShowToolTable();
    bool ShowCoordinateSystems();
    bool ShowTransformWindow (int kind);
    bool IsAnyWindowOpen() const;
    bool IsModalWindowOpen() const;
    MyDocumentWindow* GetWindow (Kind kind) const noexcept { return windows[(size_t) kind]; }

    /** The settings window's end: 2 (OK) applies the copy on a worker, any
        other result frees it. */
    void SettingsWindow_CB (int result, SettingsStruct* copy);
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
    MyDocumentWindow* open (Kind kind, const juce::String& title, int width, int height);
    bool showModalTool (Kind kind, const juce::String& title);
    bool askPassword();

    CommandsCls& commands;
    std::array<MyDocumentWindow*, kindCount> windows {};
    PasswordPrompt passwordPrompt;
    std::function<void()> afterApplied;
    std::shared_future<void> settingsWorker;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
