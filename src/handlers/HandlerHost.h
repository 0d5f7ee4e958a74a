#pragma once

#include "shell/ClipboardText.h"

#include <juce_gui_basics/juce_gui_basics.h>

class HandlerDialogs;
class MainWindowControl;
class OperatorPanels;
class ProgramListing;
class View3D;

/** What the command handlers need of the main form and of the windows above
    them (the program listing, message boxes, the keyboard), implemented by
    the application. A window that does not exist yet answers as the handlers
    expect of a missing window: the listing's marks are not there. Message
    thread. */
class HandlerHost
{
public:
    /** The program listing's selected row and bookmarks (0-based line indexes). */
    struct ListingMarks
    {
        int selectedRow = 0;
        int firstBookmark = 0;
        int lastBookmark = 0;
    };

    virtual ~HandlerHost() = default;

    /** The listing's marks; false while there is no listing. */
    virtual bool GetListingMarks (ListingMarks& marks) = 0;
    /** The modifier keys held at this moment. */
    virtual juce::ModifierKeys GetModifierKeysNow() = 0;
    /** Opens the settings dialog; false when it cannot be shown now. */
    virtual bool OpenSettings() = 0;
    /** A message box with one button (icon: 2 warning, 3 information); returns
        once the operator closed it. */
    virtual void ShowMessage (int icon, const juce::String& title, const juce::String& text) = 0;

    // The import, profile and help commands' windows; without them the commands refuse.
    /** A question with OK and Cancel; true once the operator chose OK. */
    virtual bool AskOkCancel (const juce::String& title, const juce::String& text)
    {
        juce::ignoreUnused (title, text);
        return false;
    }
    /** Shows the log window; false when it cannot be shown now. */
    virtual bool ShowLog() { return false; }
    /** Shows the splash screen as the About box, which closes itself after 60 s or a click. */
    virtual void ShowAbout() {}
    /** Opens an address in the desktop's browser; false when it could not be started. */
    virtual bool OpenInBrowser (const juce::URL& address)
    {
        juce::ignoreUnused (address);
        return false;
    }
    /** The windows the Program, View and Machine commands steer
        (HandlerWindows.h); null while one does not exist. */
    virtual ProgramListing* GetListing() { return nullptr; }
    virtual View3D* GetView3D() { return nullptr; }
    virtual OperatorPanels* GetPanels() { return nullptr; }
    virtual MainWindowControl* GetMainWindow() { return nullptr; }
    virtual HandlerDialogs* GetDialogs() { return nullptr; }
    /** Sets or clears the user interface lock; false when it was set already. */
    virtual bool SetUILock (bool lock) { juce::ignoreUnused (lock); return false; }
    /** The system clipboard. */
    virtual juce::String GetClipboardText() { return Corvantix::ReadClipboardText(); }
    virtual void SetClipboardText (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); }
};
