#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The framework's file chooser window as a desktop chooser behaves: the
    keyboard focus starts in the file-name field, so a name or a path can be
    typed at once; Return on a typed path acts at once (a folder is entered,
    a file is chosen when the chooser accepts it, as its OK button would);
    and Escape in the name field and the window manager's close request
    close it as Cancel does.

    The browser stays the caller's and must outlive the box. */
class FileChooserBox : public juce::FileChooserDialogBox
{
public:
    FileChooserBox (const juce::String& title, const juce::String& instructions, juce::FileBrowserComponent& browser,
                    bool warnAboutOverwriting, juce::Colour background);
    ~FileChooserBox() override;

    /** The browser's file-name field; null when it has none. */
    static juce::TextEditor* FindNameField (juce::FileBrowserComponent& browser);

    void focusGained (FocusChangeType cause) override;
    void userTriedToCloseWindow() override;

private:
    void nameReturned();
    void cancel();

    juce::FileBrowserComponent& browser;
    juce::TextEditor* nameField = nullptr;
    std::function<void()> browserReturn;
};
