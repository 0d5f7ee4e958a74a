#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Corvantix
{
/** What the scripting dialog functions need of the user interface: custom
    dialogs built item by item, shown modally and read after they closed, and
    the open-file chooser. The application installs its implementation at
    start-up (SetPythonDialogHost); without one the dialog functions raise
    "Python dialogs are not available".

    Every operation is called on a script's thread without the interpreter
    lock; the implementation does its window work on the message thread and
    waits for it. Dialogs are identified by the handle NewDialog gave. */
class PythonDialogHost
{
public:
    virtual ~PythonDialogHost() = default;

    /** A new hidden dialog; options bit 0 set: no Cancel button. 0 on failure. */
    virtual std::uintptr_t NewDialog (const juce::String& title, int options, int width, int height) = 0;
    virtual void AddLabel (std::uintptr_t dialog, const juce::String& text, int x, int y, int width, int height,
                           std::uint32_t colour) = 0;
    virtual void AddCheckbox (std::uintptr_t dialog, const juce::String& caption, int value, int x, int y, int width,
                              std::uint32_t colour) = 0;
    virtual void AddInput (std::uintptr_t dialog, const juce::String& caption, double value, double minimum,
                           double maximum, int decimals, int x, int y, int width, int height, std::uint32_t colour) = 0;
    /** Adds the image read from file (an empty image when it cannot be read). */
    virtual void AddImage (std::uintptr_t dialog, const juce::File& file, const juce::String& name, int x, int y,
                           int width, int height) = 0;
    /** Shows the dialog modally until it is closed; true when closed with OK. */
    virtual bool Show (std::uintptr_t dialog) = 0;
    /** The value of item index after the dialog closed; NaN for no such item. */
    virtual double GetValue (std::uintptr_t dialog, int index) = 0;
    virtual void Close (std::uintptr_t dialog) = 0;
    /** True while the handle names a dialog that NewDialog made and Close has not freed. */
    virtual bool IsDialog (std::uintptr_t dialog) = 0;
    /** The open-file chooser for the kind of files that fileName's extension names; empty when cancelled. */
    virtual juce::String BrowseForFile (const juce::String& fileName) = 0;
};

/** Installs the host (null: none). The caller keeps ownership. */
void SetPythonDialogHost (PythonDialogHost* host) noexcept;
} // namespace Corvantix
