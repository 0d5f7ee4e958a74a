#pragma once

#include "windows/CodeVerifier.h"
#include "widgets/Comp_WithToolbar.h"
#include "windows/GCodeTokeniser.h"

#include <functional>

class CommandInfo;
class CommandsCls;

namespace Interpreter
{
class ProgramCls;
}

/** The script editor: the G-code script that replaces a command's built-in
    action, the script of an M code or of a numbered subroutine, or the file
    of a user command or generator, all text files in the profile folder.
    Save writes the file (through a temporary file and a rename, so the old
    file stays whole until the new one is), Delete removes it and shows the
    built-in default again, Verify checks the text off the message thread.
    Always in a window of its own. Message thread only. */
class Comp_Script : public Comp_WithToolbar
{
public:
    enum ButtonId { buttonSave = 1, buttonDelete = 2, buttonVerify = 3, buttonClose = 100 };

    /** The built-in script of a command (empty when it has none). */
    using CommandScripts = std::function<juce::String (const CommandInfo&)>;

    Comp_Script (bool framed, Interpreter::ProgramCls& program, CommandsCls* commands);

    void SetCommandScripts (CommandScripts s) { commandScripts = std::move (s); }

    /** Shows one script: a user entry's file (userFile not null, shown
        uncoloured), a command's, a subroutine's (mCode < 0, oCode >= 1) or
        an M code's (mCode >= 0). */
    void SetScript (const CommandInfo* command, int mCode, int oCode, const juce::File* userFile);
    /** Writes the file; false when its folder or the file cannot be written (the old file stays). */
    bool Save();
    void Delete();
    void Verify();

    void UpdateAppearance() override;
    void RefreshUI() override {}
    void ResizedContent (juce::Rectangle<int>& area) override;
    void OnToolbarButton (MyToolbarButton* button) override;
    juce::ToolbarItemComponent* GetToolbarButton (int i) override;

    juce::CodeDocument& GetDocument() noexcept { return document; }
    juce::CodeEditorComponent& GetEditor() noexcept { return editor; }
    const juce::File& GetScriptFile() const noexcept { return scriptFile; }
    GCodeTokeniser& GetTokeniser() noexcept { return tokeniser; }
    CodeVerifier& GetVerifier() noexcept { return verifier; }

private:
    juce::String builtInDefault() const;
    void nameWindow();

    Interpreter::ProgramCls& program;
    CommandsCls* commands;
    juce::CodeDocument document;
    GCodeTokeniser tokeniser;
    juce::CodeEditorComponent editor { document, &tokeniser };
    juce::File scriptFile;
    const CommandInfo* command = nullptr;
    int mCode = -1;
    int oCode = 0;
    bool userEntry = false;
    CodeVerifier verifier;
    CommandScripts commandScripts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_Script)
};
