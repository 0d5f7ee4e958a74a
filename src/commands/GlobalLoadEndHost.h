#pragma once

#include "commands/LoadEndHost.h"

class CommandsCls;
class CommandStateSource;
class MyGlobalsCls;

/** The ends of loads and imports as the global object serves them: its
    loaded program, log, message boxes, main window and the host program's
    open callback, with the command table's refresh timer and recent files.

    The 3D view's toolpath collector and the G-code listing are not part of
    this build yet: the collector is null (loads run without a sink), and
    clearing the toolpath and refreshing the listing do nothing until they
    take over by overriding these functions. */
class GlobalLoadEndHost : public LoadEndHost
{
public:
    GlobalLoadEndHost (MyGlobalsCls& globals, CommandsCls& commands, CommandStateSource& machine);

    Interpreter::ProgramCls* GetProgram() override;
    Interpreter::InterpreterPosCls* GetToolpathSink() override { return nullptr; }
    juce::String ReportGCodeError() override;
    void ClearToolpath() override {}
    void CloseProgram() override;
    void ProgramChanged (bool) override {}
    void StartRefreshTimer() override;
    void RefreshMainWindow() override;
    void CallOpenCallback (int value) override;
    void AddRecentFile (const std::wstring& path) override;
    bool IsControllerRunning() override;
    void LogNewLine (bool force) override;
    void LogLine (const juce::String& text) override;
    void ShowMessage (int icon, const juce::String& title, const juce::String& text) override;
    juce::String Translate (const juce::String& text) override;

private:
    MyGlobalsCls& globals;
    CommandsCls& commands;
    CommandStateSource& machine;
};
