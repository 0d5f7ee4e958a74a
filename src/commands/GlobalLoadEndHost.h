#pragma once

#include "commands/LoadEndHost.h"

#include <functional>

class CommandsCls;
class CommandStateSource;
class MyGlobalsCls;

/** The ends of loads and imports as the global object serves them: its
    loaded program, log, message boxes, main window and the host program's
    open callback, with the command table's refresh timer and recent files.

    Loads fill the global object's toolpath store, with the look the
    settings give when the load starts. The program listing stands above
    this part: the application hands its refresh in (SetProgramView); until
    then a program change refreshes nothing. */
class GlobalLoadEndHost : public LoadEndHost
{
public:
    GlobalLoadEndHost (MyGlobalsCls& globals, CommandsCls& commands, CommandStateSource& machine);

    Interpreter::ProgramCls* GetProgram() override;
    Interpreter::InterpreterPosCls* GetToolpathSink() override;
    juce::String ReportGCodeError() override;
    void ClearToolpath() override;
    void CloseProgram() override;
    void ProgramChanged (bool simulated) override;
    void StartRefreshTimer() override;
    void RefreshMainWindow() override;
    void CallOpenCallback (int value) override;
    void AddRecentFile (const std::wstring& path) override;
    bool IsControllerRunning() override;
    void LogNewLine (bool force) override;
    void LogLine (const juce::String& text) override;
    void ShowMessage (int icon, const juce::String& title, const juce::String& text) override;
    juce::String Translate (const juce::String& text) override;

    /** The listing's refresh after a program change (message thread); empty: none. */
    void SetProgramView (std::function<void (bool shown)> changed) { programView = std::move (changed); }

private:
    MyGlobalsCls& globals;
    CommandsCls& commands;
    CommandStateSource& machine;
    std::function<void (bool)> programView;
};
