#pragma once

#include "expression/Callback.h"
#include "windows/mdi/Comp_MDIHistory.h"
#include "windows/mdi/MdiHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CommandsCls;

/** The manual data input line at the bottom of the G-code listing: the
    operator types one line, or several separated with Shift+Return, and
    presses Return. By its first characters the text is a list of
    expressions ("=", results to the log), a command by its MDI name ("/"),
    a command entry chosen from the history ("//", runs only right after
    the choice), or G-code, which is tested and then run by the motion
    engine as a small program of its own (the simulator by default). Every
    text that ran goes to the front of the history (MdiHistory).

    The text is normalised while it is typed (upper case and decimal points
    for G-code). G-code is refused with a warning box, at once, while the
    machine cannot take it (a program runs, the controller is missing); it
    is never queued. The box is modal but does not hold the message thread,
    and the safety keys act in it. Emergency Stop, Stop and Pause act while
    the line has the focus as in the main window; the keys that edit the
    text (characters, BackSpace, Delete, the caret keys) stay the line's.

    Threads: SetText from any thread (off the message thread it posts a
    copy and returns); the job end runs on the "MotionEngine" thread and
    touches only the job's own state, the named parameters, the log and the
    refresh timer. Everything else on the message thread. */
class Comp_MDI : public juce::TextEditor,
                 public juce::TextEditor::Listener,
                 public juce::KeyListener,
                 public Comp_MDIHistory::Listener,
                 public Corvantix::ExpressionUtils::Callback
{
public:
    static constexpr int maxLines = 25;
    static constexpr const char* watermark = "MDI MDI MDI MDI MDI MDI MDI MDI MDI MDI";

    /** Shows the warning of a G-code text that could not run (title, message). */
    using WarningShower = std::function<void (const juce::String& title, const juce::String& message)>;

    Comp_MDI();
    ~Comp_MDI() override;

    /** The command table the "/" texts, command entries and safety keys use; may be null. */
    void SetCommands (CommandsCls* table) noexcept { commands = table; }
    CommandsCls* GetCommands() const noexcept { return commands; }
    /** Replaces the warning box (tests); empty restores the box. */
    void SetWarningShower (WarningShower shower) { warningShower = std::move (shower); }
    /** Called when the line's preferred height may have changed. */
    void SetLayoutRequest (std::function<void()> request) { layoutRequest = std::move (request); }

    /** Runs one text as Return does (without emptying the line). */
    void executeLine (const juce::String& text);

    /** Any thread: inserts the text at the caret; done is signalled afterwards. */
    void SetText (const juce::String& text, juce::WaitableEvent* done);

    void ApplyAppearance();
    int GetPreferredHeight() const;
    int GetLineCount() const noexcept { return lineCount; }

    //==============================================================================
    // History
    void AddToHistory (const juce::String& text, int command);
    /** Opens the history box unless one is open (or the history is empty). */
    void ShowHistory();
    void ClearHistory();
    void saveHistory (juce::PropertySet& store) const;
    void loadHistory (const juce::PropertySet& store);
    int GetHistoryCount() const noexcept { return history.GetCount(); }
    juce::String GetHistoryText (int index) const { return history.GetText (index); }
    const MdiHistory::Entry* GetHistoryEntry (int index) const { return history.GetEntry (index); }
    bool RemoveHistoryEntry (int index) { return history.Remove (index); }
    bool AppendHistoryText (const juce::String& text) { return history.AppendText (text); }
    bool AppendHistoryEntry (const MdiHistory::Entry& entry) { return history.AppendEntry (entry); }
    MdiHistory& GetHistory() noexcept { return history; }
    /** The open history box, or null. */
    juce::CallOutBox* GetHistoryBox() const noexcept { return historyBox.getComponent(); }
    Comp_MDIHistory* GetHistoryList() const noexcept { return historyList.getComponent(); }

    /** The lines of a typed text after normalising (see textEditorTextChanged). */
    static juce::StringArray NormaliseLines (const juce::String& text);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    using juce::TextEditor::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    void HistoryItemChosen (const juce::String& text, int command) override;
    void HistoryClosed() override;
    void OnResult (const std::string& statement, const std::string& resultText, double value) override;
    void OnError (const std::string& statement, const std::string& message) override;

private:
    /** What a G-code job and the posted calls share with the line: the job's
        first line, and whether the line still exists. */
    struct Shared
    {
        std::mutex lock;
        std::string lastJobLine;
        std::atomic<Comp_MDI*> owner { nullptr };
    };

    void normalise();
    void runReturn (const juce::String& chosenText, int chosenCommand);
    void runCommandEntry (const juce::String& text, const juce::String& chosenText, int chosenCommand);
    void runCommandText (const juce::String& text);
    /** The G-code text: checks, test run and job; false with title and message set. */
    bool runGCode (const juce::String& text, juce::String& title, juce::String& message, bool& translateMessage);
    void giveFocusToMainWindow();
    void showWarning (const juce::String& title, const juce::String& message, bool translateMessage);
    static void jobDone (Shared& shared, CommandsCls* commands);

    juce::StringArray normalisedLines;
    int lineCount = 0;
    MdiHistory history;
    juce::String chosenText;
    int chosenCommand = 0;
    juce::Component::SafePointer<juce::CallOutBox> historyBox;
    juce::Component::SafePointer<Comp_MDIHistory> historyList;
    CommandsCls* commands = nullptr;
    WarningShower warningShower;
    std::function<void()> layoutRequest;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_MDI)
};
