/*
 * Takes typed lines and runs them as an expression, a command or G-code. A change of the text goes
 * through normalise, which fixes case and decimal commas and counts the lines for the layout.
 * Return leads through runReturn to runCommandEntry or executeLine, whose first characters decide
 * the way: "//" for an entry picked from the history, "=" for an expression, "/" for a command,
 * anything else for G-code. What succeeds goes into the history, shown in a call-out box. A small
 * shared state, held weakly by callbacks that can come later, lets them find out whether the line
 * still exists.
 */
#include "windows/mdi/Comp_MDI.h"
#include "core/TextEncoding.h"

#include "commands/CommandsCls.h"
#include "core/NumberUtils.h"
#include "core/WStringList.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "panels/SafetyKeys.h"
#include "shell/look/Fonts.h"
#include "windows/mdi/MdiWarningBox.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int historyWidthMargin = 20, historyMinWidth = 250;
constexpr int historyMinRows = 3, historyMaxRows = 19;
constexpr int heightPadding = 10;
constexpr float fontScale = 0.85f;
constexpr float highlightContrast = 0.15f;

// False as well when there is no message manager, for instance after it was shut down.
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

/** A line that keeps its case and commas: a command, a message or a comment. */
bool keepsCase (const juce::String& line)
{
    return line.startsWithChar ('/') || line.startsWithChar ('!') || line.startsWithChar ('(');
}

juce::String formatValue (double value)
{
    return juce::String (Corvantix::FormatDouble (value, 8, true));
}

// These keys give no printable character, so keyPressed would swallow them without this list.
bool isEditingKey (const juce::KeyPress& key)
{
    for (int code : { juce::KeyPress::homeKey, juce::KeyPress::endKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey,
                      juce::KeyPress::backspaceKey, juce::KeyPress::deleteKey })
        if (key.getKeyCode() == code)
            return true;
    return false;
}
} // namespace

Comp_MDI::Comp_MDI()
{
    setName ("MDI");
    setMultiLine (true, false);
    setScrollbarsShown (false);
    setReturnKeyStartsNewLine (false);
    setText ({}, false);
    // The caret blinks on a timer of its own, which would wake the program
    // three times a second while the line waits: it exists only while the
    // line has the focus, the only time it shows.
    setCaretVisible (false);
    // Added after the first setText, so setting up the empty line does not call back.
    addListener (this);
    // The line listens to its own keys because key listeners are asked before the component
    // itself: keyPressed below decides before the text editor sees a key.
    addKeyListener (this);
    shared->owner.store (this);
}

void Comp_MDI::focusGained (FocusChangeType)
{
    setCaretVisible (true);
    repaint();
}

void Comp_MDI::focusLost (FocusChangeType)
{
    setCaretVisible (false);
    repaint();
}

Comp_MDI::~Comp_MDI()
{
    // Cleared first, so that a posted insertion that still gets hold of the shared state finds no
    // line to write to.
    shared->owner.store (nullptr);
    // The list was built with a pointer to the history, a member of this line, and a dismissed box
    // is deleted only later; it must therefore let go before the history is destroyed.
    if (auto* list = historyList.getComponent())
        list->Detach();
    if (auto* box = historyBox.getComponent())
        box->dismiss();
    removeKeyListener (this);
    removeListener (this);
}

//==============================================================================
juce::StringArray Comp_MDI::NormaliseLines (const juce::String& text)
{
    juce::StringArray lines;
    // Blanks and line breaks in front are dropped; text made of nothing else gives no lines at
    // all.
    const auto trimmed = text.trimStart();
    if (trimmed.isEmpty())
        return lines;
    lines.addTokens (trimmed.replace ("\r\n", "\n"), "\n", {});
    // An expression is left as typed, with all its lines: only the first line is looked at for the
    // "=".
    if (lines[0].startsWithChar ('='))
        return lines;
    // Decided line by line: "g1 x1,5" becomes "G1 X1.5", while "/home" and "(a, b)" stay as they
    // are.
    for (auto& line : lines)
        if (! keepsCase (line))
            line = line.toUpperCase().replaceCharacter (',', '.');
    return lines;
}

void Comp_MDI::normalise()
{
    normalisedLines = NormaliseLines (getText());
    lineCount = normalisedLines.size();
    const auto joined = normalisedLines.joinIntoString ("\n");
    // Replacing the text sends a change notice that leads back here. That second pass finds
    // nothing more to alter, which ends the loop; a new rule in NormaliseLines must keep it so, or
    // the notices would go on.
    if (joined != getText())
        setText (joined, true);
    if (layoutRequest)
        layoutRequest();
}

void Comp_MDI::textEditorTextChanged (juce::TextEditor&) { normalise(); }

int Comp_MDI::GetPreferredHeight() const
{
    // Three lines at a text size of 20 need 3 * 20 + 10 = 70; an empty line still gets the height
    // of one, 30.
    return juce::jmax (1, lineCount) * MySettings.uiGCodeMDITextSize + heightPadding;
}

void Comp_MDI::ApplyAppearance()
{
    const SettingsStruct& s = MySettings;
    const juce::Colour text (s.uiGCodeMDIColorText), back (s.uiGCodeMDIColorBack), focus (s.uiGCodeMDIColorFocus);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::highlightedTextColourId, text);
    setColour (juce::TextEditor::backgroundColourId, back);
    setColour (juce::TextEditor::highlightColourId, focus.contrasting (highlightContrast));
    setColour (juce::TextEditor::focusedOutlineColourId, focus.contrasting (highlightContrast));
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::shadowColourId, juce::Colours::red);
    // Restyles the text already there, while setFont below counts for what is inserted later.
    applyFontToAllText (Corvantix::CreateCodeFontBold ((float) s.uiGCodeMDITextSize * fontScale));
    setFont (Corvantix::CreateCodeFontBold ((float) s.uiGCodeMDITextSize * fontScale));
    if (layoutRequest)
        layoutRequest();
}

void Comp_MDI::paint (juce::Graphics& g)
{
    const juce::Colour focus (MySettings.uiGCodeMDIColorFocus);
    g.fillAll (hasKeyboardFocus (true) ? focus : juce::Colour (MySettings.uiGCodeMDIColorBack));
    if (isEmpty())
    {
        // In the focused colour: it shows only while the line has no focus.
        g.setColour (focus);
        g.setFont (getFont());
        g.drawText (watermark, getLocalBounds(), juce::Justification::centred, false);
    }
}

//==============================================================================
void Comp_MDI::SetText (const juce::String& text, juce::WaitableEvent* done)
{
    if (! onMessageThread())
    {
        // The block holds the shared state and not the line, which may be deleted before the
        // message is handled. The event is signalled either way, so a thread waiting for it is not
        // left hanging; the event itself must outlive the block.
        std::weak_ptr<Shared> target = shared;
        juce::MessageManager::callAsync ([target, text, done] {
            if (auto s = target.lock())
                if (auto* self = s->owner.load())
                    self->insertTextAtCaret (text);
            if (done != nullptr)
                done->signal();
        });
        return;
    }
    insertTextAtCaret (text);
    if (done != nullptr)
        done->signal();
}

//==============================================================================
void Comp_MDI::giveFocusToMainWindow()
{
    // A line without a parent is its own top-level component; it then just gives the focus away.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        top->grabKeyboardFocus();
    else
        giveAwayKeyboardFocus();
}

// Returning true ends the key's way here; false passes it on to the text editor.
bool Comp_MDI::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();
    // Emergency Stop, Stop and Pause act here as in the main window; the
    // keys that edit the text stay the line's. Escape goes on below.
    const bool safety = commands != nullptr && ! SafetyKeys::IsTextEditingKey (key) && SafetyKeys::Run (commands, key);
    if (safety && ! key.isKeyCode (juce::KeyPress::escapeKey))
        return true;

    if (modifiers.isCtrlDown())
    {
        // The key code is compared as well as the character, since with Ctrl held the character
        // may not be the plain letter.
        const auto c = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());
        const int code = key.getKeyCode();
        const bool clipboard = c == 'C' || c == 'V' || c == 'X' || code == 'C' || code == 'V' || code == 'X'
                            || code == 'c' || code == 'v' || code == 'x';
        // The clipboard keys work on the text and keep the focus here. Other Ctrl keys move it to
        // the main window, and the false below lets the key travel on.
        if (! clipboard)
            giveFocusToMainWindow();
        return false;
    }

    // The choice made in the history counts for this key only.
    const auto chosen = std::exchange (chosenText, {});
    // Ctrl keys and handled safety keys have returned by now and leave the choice standing; a key
    // that gets this far uses it up, whether or not it is Return.
    const int chosenId = std::exchange (chosenCommand, 0);
    const bool noModifiers = ! modifiers.isAnyModifierKeyDown();

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (modifiers.isShiftDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown() && ! modifiers.isCommandDown())
        {
            // At the limit Shift+Return is still taken but adds nothing: with maxLines at 5, it
            // works at 4 lines and not at 5.
            if (lineCount <= maxLines - 1)
                insertTextAtCaret ("\n");
            return true;
        }
        if (! noModifiers)
            return false;
        // Runs before the text is cleared, since runReturn reads the line. The clearing sends its
        // notice so that the line count and the height follow.
        runReturn (chosen, chosenId);
        setText ({}, true);
        giveFocusToMainWindow();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        giveFocusToMainWindow();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        // With two or more lines the arrow keys move the caret between them, so they open the
        // history only from a single line.
        if (lineCount >= 2)
            return false;
        if (history.GetCount() > 0 && historyBox == nullptr)
        {
            ShowHistory();
            return true;
        }
        return false;
    }
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        if (history.GetCount() > 0 && historyBox == nullptr)
        {
            ShowHistory();
            return true;
        }
        return false;
    }
    // Printable characters start at the blank. What is left, such as function keys, is swallowed
    // by the true below.
    if (isEditingKey (key) || key.getTextCharacter() >= ' ')
        return false;
    return true;
}

void Comp_MDI::runReturn (const juce::String& chosen, int chosenId)
{
    // What runs is what the line shows, even when the last change has not
    // been normalised yet.
    normalise();
    const auto text = getText();
    if (text.isEmpty())
        return;
    // Has to come before executeLine, which would take the second slash as part of a command's "/"
    // and run it.
    if (text.startsWith ("//"))
        runCommandEntry (text, chosen, chosenId);
    else
        executeLine (text);
}

void Comp_MDI::runCommandEntry (const juce::String& text, const juce::String& chosen, int chosenId)
{
    // Only the entry just chosen from the history runs; one typed by hand does nothing.
    if (chosen.isEmpty() || chosenId == 0 || chosen != text || commands == nullptr)
        return;
    auto* command = commands->GetCommand (chosenId);
    if (command == nullptr)
        return;
    // Refreshes the enabled flag read on the next line, which could otherwise be out of date. The
    // entry is stored again only when the command did run.
    commands->UpdateCommandState (chosenId);
    if (command->enabled.load() && commands->RunCommand (chosenId, nullptr))
        AddToHistory (text, chosenId);
}

//==============================================================================
void Comp_MDI::executeLine (const juce::String& text)
{
    {
        // Forgets the previous line, so that a job ending from here on does not report it under
        // this input.
        const std::lock_guard<std::mutex> g (shared->lock);
        shared->lastJobLine.clear();
    }
    const bool ready = MyGlobals.motionEngine.IsReadyForCommand();

    if (text.startsWithChar ('='))
    {
        double value = 0.0;
        // Strips all the leading signs, so "==2+3" is evaluated as "2+3".
        const auto expression = text.trimCharactersAtStart ("=");
        if (MyGlobals.evaluator.Evaluate (expression.toStdString(), value, this))
            AddToHistory (text, 0);
        return;
    }
    if (text.startsWithChar ('/'))
    {
        runCommandText (text);
        return;
    }

    // Expressions and commands have returned above and so work without a controller. The checks
    // run in order and the first that fails gives the warning; runGCode fills in its own texts.
    juce::String title, message;
    bool translateMessage = true;
    if (! MyGlobals.machineState.IsInit())
        title = "Error", message = "Controller is not connected!";
    else if (! MyGlobals.machineState.IsVersionOk())
        title = "Error", message = "Firmware version is not correct!";
    else if (! ready)
        title = "Machine is running!", message = "Motion engine is not ready!";
    else if (runGCode (text, title, message, translateMessage))
        return;
    showWarning (title, message, translateMessage);
}

void Comp_MDI::runCommandText (const juce::String& text)
{
    if (commands == nullptr)
        return;
    // The line keeps the case of a command as typed, so it is raised here for the search: "/home"
    // is looked up as "HOME".
    const auto name = text.trimCharactersAtStart ("/").toUpperCase();
    const int id = commands->FindCommandByMdi (name.toStdString());
    auto* command = id > 0 ? commands->GetCommand (id) : nullptr;
    if (command == nullptr)
        return;
    commands->UpdateCommandState (id);
    if (command->enabled.load() && commands->RunCommand (id, nullptr))
        AddToHistory (text, id);
}

// Tests the code first and then prepares a context in the engine, loads the lines into it and sets
// it going. On false, title and message hold what to show. Once PrepareCode has given a runner,
// each failure must take its context off again with PopContext.
bool Comp_MDI::runGCode (const juce::String& text, juce::String& title, juce::String& message, bool& translateMessage)
{
    int errorLine = 0;
    std::string error;
    if (! MyGlobals.TestCode (text.toStdString(), errorLine, error))
    {
        // The interpreter's own text is shown as it is.
        title = "Error in G-Code!";
        message = error.empty() ? juce::String ("Error in G-Code!") : Corvantix::ExternalUtf8ToJuceString (error);
        translateMessage = error.empty();
        return false;
    }

    auto& engine = MyGlobals.motionEngine;
    std::weak_ptr<Shared> target = shared;
    auto* table = commands;
    // The callback captures the weak shared state and the command table, not the line. If the line
    // has gone by the time the job ends, there is nothing to log but the refresh timer is still
    // started; the table has to outlive the job.
    Interpreter::InterpreterCls* runner = engine.PrepareCode ([target, table] {
        if (auto s = target.lock())
            jobDone (*s, table);
        else if (table != nullptr)
            table->StartRefreshTimer();
    });
    // Set in advance for the failures that follow, which return without texts of their own.
    title = "Error";
    message = "Motion engine error!";
    if (runner == nullptr)
        return false;
    auto* lines = runner->GetLineList();
    if (lines == nullptr)
    {
        engine.PopContext (runner);
        return false;
    }
    const Corvantix::WStringList split (std::wstring (text.toWideCharPointer()));
    std::vector<std::wstring> items;
    for (int i = 0; i < split.GetCount(); ++i)
        items.push_back (juce::String (split.GetAtRef (i).c_str()).trim().toWideCharPointer());
    // Blank lines are dropped after trimming, so "G0 X1", an empty line and " G1 X2" load as two
    // lines.
    items.erase (std::remove_if (items.begin(), items.end(), [] (const std::wstring& l) { return l.empty(); }), items.end());
    lines->LoadFromWStringList (items, std::wstring());
    {
        const std::lock_guard<std::mutex> g (shared->lock);
        // Only the first line is kept, for jobDone to show beside the value. It is stored before
        // SetParams so that it is in place when the job ends, and under the lock jobDone reads it
        // with.
        shared->lastJobLine = items.empty() ? std::string() : juce::String (items.front().c_str()).toStdString();
    }
    // Removes the value an earlier job left behind; jobDone would otherwise log it as the result
    // of this one.
    MyGlobals.program.modalState.parameters.RemoveByKey ("_expr");
    if (auto* modal = runner->GetModalState())
        modal->motionMode = Interpreter::GCode::G80;
    if (! engine.SetParams (false, nullptr))
    {
        engine.PopContext (runner);
        return false;
    }
    AddToHistory (text, 0);
    return true;
}

void Comp_MDI::showWarning (const juce::String& title, const juce::String& message, bool translateMessage)
{
    // The fixed texts are translated; the interpreter's text is shown as it is.
    const auto shownTitle = MyGlobals.Translate (title);
    const auto shownMessage = translateMessage ? MyGlobals.Translate (message) : message;
    // A function set for it takes the place of the warning box and gets the texts already
    // translated.
    if (warningShower)
        warningShower (shownTitle, shownMessage);
    else
        MdiWarningBox::Show (commands, shownTitle, shownMessage);
}

//==============================================================================
void Comp_MDI::jobDone (Shared& s, CommandsCls* table)
{
    std::string line;
    {
        const std::lock_guard<std::mutex> g (s.lock);
        // Copied under the lock, which is released before the logging below.
        line = s.lastJobLine;
    }
    if (! line.empty())
    {
        auto shown = Corvantix::ExternalUtf8ToJuceString (line).trim();
        // A line in brackets is shown without them: "[1+2]" is logged as "1+2" and its value.
        if (shown.startsWithChar ('['))
        {
            shown = shown.substring (1);
            if (shown.endsWithChar (']'))
                shown = shown.dropLastCharacters (1);
            shown = shown.trim();
        }
        // The parameter exists only if the job left a value, so ordinary motion lines log nothing.
        if (const auto entry = MyGlobals.program.modalState.parameters.FindByKey ("_expr"))
        {
            MyGlobals.LogAppend ("GCode:", true);
            MyGlobals.LogAppendString (("  " + shown + " = " + formatValue (entry->value)).toStdString(), true);
        }
    }
    if (table != nullptr)
        table->StartRefreshTimer();
}

void Comp_MDI::OnResult (const std::string& statement, const std::string& resultText, double value)
{
    // The text a statement printed comes first on a line of its own; without it the log goes
    // straight to the expression.
    if (! resultText.empty())
    {
        MyGlobals.LogNewLine (false);
        MyGlobals.LogAppendString (resultText, true);
    }
    MyGlobals.LogNewLine (false);
    MyGlobals.LogAppend ("Expression:", true);
    MyGlobals.LogAppendString ("  " + statement + " = " + formatValue (value).toStdString(), true);
}

void Comp_MDI::OnError (const std::string& statement, const std::string& message)
{
    MyGlobals.OnError (statement, message);
}

//==============================================================================
void Comp_MDI::AddToHistory (const juce::String& text, int command)
{
    history.Add (text, command, MySettings.uiGCodeMDIHistoryCnt);
    // A history that is open at this moment has to be told that its number of rows changed.
    if (auto* list = historyList.getComponent())
        list->GetList().updateContent();
}

void Comp_MDI::ShowHistory()
{
    if (historyBox != nullptr || history.GetCount() == 0)
        return;
    auto list = std::make_unique<Comp_MDIHistory> (&history, commands);
    list->SetListener (this);
    list->setName ("MDI History");
    // One entry still gets 3 rows and 50 get 19; the height adds one more row to that.
    const int rows = juce::jlimit (historyMinRows, historyMaxRows, history.GetCount());
    list->setSize (juce::jmax (historyMinWidth, getWidth() - historyWidthMargin), Comp_MDIHistory::rowHeight * (rows + 1));
    // Taken before the box receives ownership of the list, after which the unique pointer is
    // empty. The members hold safe pointers, which turn null when the box is deleted.
    auto* shown = list.get();
    historyList = shown;
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (list), getScreenBounds(), nullptr);
    historyBox = &box;
    shown->GetList().grabKeyboardFocus();
}

void Comp_MDI::ClearHistory()
{
    // The list lets go of the history before the entries are removed, as the box is still there
    // for a while after dismiss.
    if (auto* list = historyList.getComponent())
        list->Detach();
    if (auto* box = historyBox.getComponent())
        box->dismiss();
    history.Clear();
}

void Comp_MDI::HistoryItemChosen (const juce::String& text, int command)
{
    if (text.isNotEmpty())
    {
        setText (text, true);
        moveCaretToEnd();
    }
    // Remembered for the next key: runCommandEntry compares this text with the line, so a "//"
    // entry that was edited afterwards does not run.
    chosenText = text;
    chosenCommand = command;
    if (auto* box = historyBox.getComponent())
        box->dismiss();
    grabKeyboardFocus();
    // The box gives the focus back when it has gone, which is after this
    // call: the line takes it again then.
    juce::Component::SafePointer<Comp_MDI> self (this);
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr)
            self->grabKeyboardFocus();
    });
}

void Comp_MDI::HistoryClosed()
{
    // Reset so that the next Up, Down or Tab can open a new box; keyPressed and ShowHistory both
    // refuse while one is set.
    historyBox = nullptr;
    historyList = nullptr;
}

void Comp_MDI::saveHistory (juce::PropertySet& store) const { history.Save (store); }

void Comp_MDI::loadHistory (const juce::PropertySet& store)
{
    // The box shows the entries that are about to be replaced, so it is closed first.
    if (auto* box = historyBox.getComponent())
        box->dismiss();
    auto* table = commands;
    // Gives Load the present display name of a stored command id, and false when there is no such
    // command or no table. The command table must therefore be set before the history is loaded.
    history.Load (store, [table] (int id, juce::String& name) {
        const auto* command = table != nullptr ? table->GetCommand (id) : nullptr;
        if (command == nullptr)
            return false;
        name = command->GetDisplayName();
        return true;
    });
}
