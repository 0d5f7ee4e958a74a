#pragma once

#include "commands/python/PythonDialogHost.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class Comp_DlgCustom;
class FileChooserCls;
namespace juce
{
class Component;
class WaitableEvent;
}

/** The scripting dialogs of the application: custom dialogs that scripts
    build item by item, show modally (in the program's dialog window, without
    a nested message loop) and read after they closed, and the open-file
    chooser. Every operation does its window work on the message thread; a
    caller on another thread waits for it, and a caller on the message thread
    that shows a dialog or the chooser runs the message loop nested until the
    operator answered. The waits end early once Shutdown
    has run, which closes any dialog still open as Cancel, so that no script
    thread stays blocked in a dialog while the runtime stops.

    Any thread, except Shutdown and destruction (message thread). */
class PythonDialogs : public Corvantix::PythonDialogHost
{
public:
    PythonDialogs();
    ~PythonDialogs() override;

    std::uintptr_t NewDialog (const juce::String& title, int options, int width, int height) override;
    void AddLabel (std::uintptr_t dialog, const juce::String& text, int x, int y, int width, int height,
                   std::uint32_t colour) override;
    void AddCheckbox (std::uintptr_t dialog, const juce::String& caption, int value, int x, int y, int width,
                      std::uint32_t colour) override;
    void AddInput (std::uintptr_t dialog, const juce::String& caption, double value, double minimum, double maximum,
                   int decimals, int x, int y, int width, int height, std::uint32_t colour) override;
    void AddImage (std::uintptr_t dialog, const juce::File& file, const juce::String& name, int x, int y, int width,
                   int height) override;
    bool Show (std::uintptr_t dialog) override;
    double GetValue (std::uintptr_t dialog, int index) override;
    void Close (std::uintptr_t dialog) override;
    bool IsDialog (std::uintptr_t dialog) override;
    juce::String BrowseForFile (const juce::String& fileName) override;

    /** The program's file chooser that BrowseForFile shows (null: none, and
        nothing is chosen); it must outlive the dialogs or Shutdown. Message
        thread. */
    void SetFileChooser (FileChooserCls* fileChooser) noexcept { chooser = fileChooser; }

    /** Closes open dialogs as Cancel and ends every wait; later calls do
        nothing. On the message thread (the components go there). */
    void Shutdown();

    /** Presses OK or Cancel of the open dialog (for tests, as the operator
        would); message thread. False when none is open. */
    bool PressOpenDialog (bool ok);
    bool HasOpenDialog();

private:
    struct Record;
    struct Call;

    /** Runs work on the message thread and waits for it (ending early at shut-down). */
    bool runOnMessageThread (std::function<void()> work);
    /** Waits until the operator answered; on the message thread with the
        message loop running nested (the modal window's own loop first, when
        one is given), elsewhere in slices that look for shut-down. False once
        shut-down has begun. */
    bool waitForOperator (juce::WaitableEvent& answered, juce::Component* modal);
    std::shared_ptr<Record> find (std::uintptr_t handle);

    std::mutex lock;
    std::map<std::uintptr_t, std::shared_ptr<Record>> dialogs;
    std::atomic<bool> closing { false };
    FileChooserCls* chooser = nullptr;     ///< message thread
};
