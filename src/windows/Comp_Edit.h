#pragma once

#include "windows/CodeVerifier.h"
#include "widgets/Comp_WithToolbar.h"
#include "windows/GCodeTokeniser.h"

#include <functional>

namespace Interpreter
{
class ProgramCls;
}

/** The program editor: the text of the loaded program in a code editor with
    the G-code colours, loaded back as the program with Upload, fetched again
    with Download, checked with Verify (off the message thread, the window
    usable meanwhile), with Undo and Redo. In its own window or as the tab
    "Edit" of the middle column (with Close). Message thread only. */
class Comp_Edit : public Comp_WithToolbar, public juce::CodeDocument::Listener
{
public:
    enum ButtonId { buttonUpload = 1, buttonDownload = 2, buttonVerify = 3, buttonUndo = 5, buttonRedo = 6, buttonClose = 100 };

    /** Loads a text as the program: data, size (UTF-8) and the file name. */
    using Uploader = std::function<void (const char* data, size_t size, const juce::String& fileName)>;
    /** Closes the tab that holds the editor (in a tab only). */
    using TabCloser = std::function<void (Comp_Edit&)>;

    Comp_Edit (bool framed, Interpreter::ProgramCls& program);
    ~Comp_Edit() override;

    void SetUploader (Uploader u) { uploader = std::move (u); }
    void SetTabCloser (TabCloser c) { tabCloser = std::move (c); }

    /** The loaded program's whole text into the editor. */
    void Download();
    void Upload();
    void Verify();

    void UpdateAppearance() override;
    void RefreshUI() override {}
    void ResizedContent (juce::Rectangle<int>& area) override;
    void OnToolbarButton (MyToolbarButton* button) override;
    juce::ToolbarItemComponent* GetToolbarButton (int i) override;

    void codeDocumentTextInserted (const juce::String&, int) override { updateUndoButtons(); }
    void codeDocumentTextDeleted (int, int) override { updateUndoButtons(); }

    juce::CodeDocument& GetDocument() noexcept { return document; }
    juce::CodeEditorComponent& GetEditor() noexcept { return editor; }
    const juce::String& GetFileName() const noexcept { return fileName; }
    CodeVerifier& GetVerifier() noexcept { return verifier; }

    /** Both editors' colours and font from the settings. */
    static void ApplyCodeEditorLook (juce::CodeEditorComponent& editor, juce::CodeTokeniser& tokeniser, bool inTab);
    /** The document as writeToStream writes it (UTF-8, the lines with their own ends). */
    static juce::MemoryBlock DocumentBytes (juce::CodeDocument& document);

private:
    void updateUndoButtons();

    Interpreter::ProgramCls& program;
    juce::CodeDocument document;
    GCodeTokeniser tokeniser;
    juce::CodeEditorComponent editor { document, &tokeniser };
    juce::String fileName;
    CodeVerifier verifier;
    Uploader uploader;
    TabCloser tabCloser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_Edit)
};
