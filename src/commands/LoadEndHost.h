#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace Interpreter
{
class InterpreterPosCls;
class ProgramCls;
}

/** What the ends of program loads and imports act on: the loaded program,
    the 3D view's toolpath collector, the G-code listing, the main window,
    the log, message boxes, the recent files and the host program's open
    callback. Every operation is called on the message thread.

    The global object's implementation is GlobalLoadEndHost; tests give their
    own. */
class LoadEndHost
{
public:
    virtual ~LoadEndHost() = default;

    /** The loaded program; null when there is none to read. */
    virtual Interpreter::ProgramCls* GetProgram() = 0;
    /** Where a load hands the toolpath; null while the 3D view's collector
        does not exist (the load then runs without one). */
    virtual Interpreter::InterpreterPosCls* GetToolpathSink() = 0;

    /** Logs the program's last error and returns its text (empty when none). */
    virtual juce::String ReportGCodeError() = 0;
    virtual void ClearToolpath() = 0;
    virtual void CloseProgram() = 0;
    /** Refreshes the G-code listing; simulated is false only after a load
        that did not simulate the program. */
    virtual void ProgramChanged (bool simulated) = 0;
    virtual void StartRefreshTimer() = 0;
    virtual void RefreshMainWindow() = 0;
    /** The host program's open callback, when it registered one. */
    virtual void CallOpenCallback (int value) = 0;
    virtual void AddRecentFile (const std::wstring& path) = 0;
    /** A controller runs a program now. */
    virtual bool IsControllerRunning() = 0;

    /** Starts a new log line unless the last one is empty (or force). */
    virtual void LogNewLine (bool force) = 0;
    /** Appends text as one complete line. */
    virtual void LogLine (const juce::String& text) = 0;
    /** A message box (icon type 2 warning, 3 information); title and text as given. */
    virtual void ShowMessage (int icon, const juce::String& title, const juce::String& text) = 0;
    virtual juce::String Translate (const juce::String& text) = 0;
};
