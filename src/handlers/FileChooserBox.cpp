#include "handlers/FileChooserBox.h"

FileChooserBox::FileChooserBox (const juce::String& title, const juce::String& instructions,
                                juce::FileBrowserComponent& b, bool warnAboutOverwriting, juce::Colour background)
    : juce::FileChooserDialogBox (title, instructions, b, warnAboutOverwriting, background), browser (b)
{
    nameField = FindNameField (browser);
    if (nameField != nullptr)
    {
        browserReturn = nameField->onReturnKey;
        nameField->onReturnKey = [this] { nameReturned(); };
        // The field keeps Escape from the Cancel button: it cancels from here too.
        nameField->onEscapeKey = [this] { cancel(); };
    }
}

FileChooserBox::~FileChooserBox()
{
    // The browser outlives the box: its field answers for itself again.
    if (nameField != nullptr)
    {
        nameField->onReturnKey = browserReturn;
        nameField->onEscapeKey = nullptr;
    }
}

juce::TextEditor* FileChooserBox::FindNameField (juce::FileBrowserComponent& browser)
{
    // The browser's only text editor of its own: the path box above the list
    // is a combo box, whose editor exists only while it is edited.
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;
    return nullptr;
}

void FileChooserBox::focusGained (FocusChangeType cause)
{
    // The window takes the focus when it opens (and when it is activated with
    // nothing inside it focused); the operator then types a name, so the
    // name field gets it.
    juce::FileChooserDialogBox::focusGained (cause);
    if (nameField == nullptr || ! nameField->isShowing() || nameField->isReadOnly())
        return;
    // It selects its whole text: a typed name or path replaces an offered
    // name (the kind's extension is appended to a name without one).
    nameField->grabKeyboardFocus();
}

void FileChooserBox::userTriedToCloseWindow() { cancel(); }

void FileChooserBox::cancel()
{
    // Only the foremost window: a question the chooser asks (overwrite, new
    // folder) is answered first.
    if (isCurrentlyModal())
        exitModalState (0);
}

void FileChooserBox::nameReturned()
{
    const auto text = nameField->getText();
    const auto typed = browser.getRoot().getChildFile (text);
    // A bare name, or a folder: the browser's own answer (a folder is entered,
    // a bare name chosen as OK would choose it).
    if (text.isEmpty() || typed.isDirectory() || ! text.containsChar (juce::File::getSeparatorChar()))
    {
        if (browserReturn)
            browserReturn();
        return;
    }
    // A path of a file: in a folder that is not there nothing can be opened
    // or saved, and the typed text stays to be mended.
    if (! typed.getParentDirectory().isDirectory())
        return;
    // The browser goes into the file's folder with its name in the field;
    // then the file is chosen as with OK, which takes it only when it is
    // valid (an existing file to open; any name to save, asking before
    // overwriting).
    if (browserReturn)
        browserReturn();
    browser.fileDoubleClicked (browser.getSelectedFile (0));
}
