#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/x11/ModalBoxOwner.h"

#include <memory>

/** The one window class behind every dialog and tool window: a document
    window with the program's background colour and title-bar height, the
    program's own title bar (never the native one), an owned content
    component, optional memory of its centre in the settings ("displayDlgX",
    "displayDlgY") and a close path that reports a modal result: 2 for OK,
    1 for Cancel, 0 for the title bar's close button.

    The constructor builds the window on the desktop without showing it; the
    caller makes it visible and usually enters the modal state. The window
    ends by CloseWithResult, its close button or Escape, all of which delete
    it with its content; the close button works whether the window has the
    focus or not.

    Like every modal box of the program it opens above the window it belongs
    to (the active window when it is built, else the main window; SetOwner
    names another), so that a window manager never stacks a dialog below a
    full-screen main window. It draws with the program's look and feel.
    Message thread only. */
class MyDocumentWindow : public OwnedModalBox<juce::DocumentWindow>
{
public:
    /** The window's title when the product title is asked for. */
    static constexpr const char* productTitle = "Corvantix Vexo";

    /** width or height 0 take the content's, and 320 x 240 when that is 0 too. */
    MyDocumentWindow (juce::Component* content, bool alwaysOnTop, bool resizable, bool withProductTitle,
                      bool allButtons, int width, int height, bool rememberPosition);
    ~MyDocumentWindow() override;

    /** Stores the centre when asked to, leaves the modal state with the result
        and deletes the window with its content. The window must not be used afterwards. */
    void CloseWithResult (int result);

    void closeButtonPressed() override;
    /** Escape closes the window as Cancel does (result 1) when its content did not take the key. */
    bool keyPressed (const juce::KeyPress& key) override;
    void activeWindowStatusChanged() override;

    /** Enables the window's title-bar buttons again after the framework
        disabled them for an inactive window: a window's close button works
        whether it has the focus or not. */
    static void KeepTitleBarButtonsEnabled (juce::DocumentWindow& window);

    juce::Component* GetContent() const noexcept { return content.get(); }

private:
    void placeWindow (int width, int height);

    std::unique_ptr<juce::Component> content;
    bool rememberPosition = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyDocumentWindow)
};
