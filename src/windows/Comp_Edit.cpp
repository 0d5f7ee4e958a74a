/*
 * Provides an editor panel whose toolbar moves text to and from the loaded program, verifies it,
 * and steps through the undo history. Download copies the program's lines into the document;
 * Upload and Verify both take the document's bytes, one for the uploader callback and the other
 * for the verifier. What is verified is therefore the text on screen, not the loaded program. The
 * panel listens to its document from constructor to destructor, and displayEditVisible in the
 * settings is set and cleared along with it.
 */
#include "windows/Comp_Edit.h"

#include "core/TextEncoding.h"
#include "windows/WindowIcons.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/source/ProgramCls.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr int warningIcon = 2;
constexpr int spacerId = juce::ToolbarItemFactory::spacerId, flexibleSpacerId = juce::ToolbarItemFactory::flexibleSpacerId;

void setUpEditor (juce::CodeEditorComponent& editor)
{
    editor.setReadOnly (false);
    // The Tab key inserts spaces up to the next multiple of two columns instead of a tab
    // character.
    editor.setTabSize (2, true);
    editor.setOpaque (false);
}
} // namespace

void Comp_Edit::ApplyCodeEditorLook (juce::CodeEditorComponent& editor, juce::CodeTokeniser& tokeniser, bool inTab)
{
    const SettingsStruct& s = MySettings;
    editor.setColourScheme (tokeniser.getDefaultColourScheme());
    editor.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (inTab ? s.uiMidColorText : s.uiColorText));
    // Together with setOpaque (false) in setUpEditor this lets the panel behind show through; an
    // opaque component would have to fill its whole area itself.
    editor.setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colours::transparentBlack);
    // Shifting the back colour towards its contrast keeps the selection visible on dark and light
    // settings alike.
    editor.setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (s.uiMidColorBack).contrasting (0.15f));
    editor.setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colours::grey.withAlpha (0.2f));
    editor.setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (s.uiGCodeColorLineNo));
    editor.setFont (Corvantix::CreateCodeFont (16.0f));
}

Comp_Edit::Comp_Edit (bool framed, Interpreter::ProgramCls& p) : Comp_WithToolbar (framed), program (p), verifier (p)
{
    setName ("Edit");
    SetTitle (MyGlobals.Translate ("Edit"));
    setOpaque (false);
    setUpEditor (editor);
    addAndMakeVisible (editor);
    MySettings.displayEditVisible = 1;
    document.addListener (this);
    UpdateAppearance();
}

Comp_Edit::~Comp_Edit()
{
    document.removeListener (this);
    MySettings.displayEditVisible = 0;
}

void Comp_Edit::UpdateAppearance()
{
    Comp_WithToolbar::UpdateAppearance();
    ApplyCodeEditorLook (editor, tokeniser, IsInTabArea());
    updateUndoButtons();
}

void Comp_Edit::ResizedContent (juce::Rectangle<int>& area)
{
    // Leaves a margin of 4 at the left: an area at x 10 of width 200 puts the editor at x 14 with
    // width 196. The jmax covers areas narrower than the margin.
    editor.setBounds (area.getX() + 4, area.getY(), juce::jmax (area.getWidth() - 4, 0), area.getHeight());
}

// Builds a new item for position i. The 0.5 spacers are gaps of up to half the bar's thickness.
// Positions 7 and 8 give items only in a tab area, where the spacer of size 0 is flexible and
// takes up the free room before Close.
juce::ToolbarItemComponent* Comp_Edit::GetToolbarButton (int i)
{
    switch (i)
    {
        case 0: return MakeButton (buttonUpload, MyGlobals.Translate ("Upload"), WindowIcons::Upload());
        case 1: return MakeButton (buttonDownload, MyGlobals.Translate ("Download"), WindowIcons::Download());
        case 2: return new MyToolbar::Spacer (spacerId, 0, 0.5f);
        case 3: return MakeButton (buttonVerify, MyGlobals.Translate ("Verify"), WindowIcons::Verify());
        case 4: return new MyToolbar::Spacer (spacerId, 0, 0.5f);
        case 5: return MakeButton (buttonUndo, MyGlobals.Translate ("Undo"), WindowIcons::Undo());
        case 6: return MakeButton (buttonRedo, MyGlobals.Translate ("Redo"), WindowIcons::Redo());
        case 7: return IsInTabArea() ? new MyToolbar::Spacer (flexibleSpacerId, 0, 0.0f) : nullptr;
        case 8: return IsInTabArea() ? MakeButton (buttonClose, MyGlobals.Translate ("Close"), WindowIcons::Close()) : nullptr;
        default: return nullptr;
    }
}

void Comp_Edit::OnToolbarButton (MyToolbarButton* button)
{
    switch (button->getItemId())
    {
        case buttonUpload: Upload(); break;
        case buttonDownload: Download(); break;
        case buttonVerify: Verify(); break;
        case buttonUndo: editor.undo(); updateUndoButtons(); break;
        case buttonRedo: editor.redo(); updateUndoButtons(); break;
        case buttonClose:
            // Nothing uses the panel or the button after this call, which matters if the closer
            // destroys them.
            if (tabCloser)
                tabCloser (*this);
            break;
        default: break;
    }
}

void Comp_Edit::updateUndoButtons()
{
    // The cast gives null when the toolbar has no such button, so this can be called whatever
    // items are present.
    if (auto* undo = dynamic_cast<MyToolbarButton*> (FindToolbarItem (buttonUndo)))
        undo->setEnabled (document.getUndoManager().canUndo());
    if (auto* redo = dynamic_cast<MyToolbarButton*> (FindToolbarItem (buttonRedo)))
        redo->setEnabled (document.getUndoManager().canRedo());
}

// The document writes its lines as UTF-8, so the size counts bytes, not characters. The returned
// block is a copy that outlives the stream.
juce::MemoryBlock Comp_Edit::DocumentBytes (juce::CodeDocument& doc)
{
    juce::MemoryOutputStream out;
    doc.writeToStream (out);
    return out.getMemoryBlock();
}

void Comp_Edit::Download()
{
    // Kept so that Upload can hand the same name on with the edited text.
    fileName = juce::String (program.lines.GetFileName().c_str());
    // The whole text: an editor that held only the first part of a long
    // program would upload a cut program.
    const std::string text = program.lines.GetText (std::numeric_limits<int>::max());
    if (text.empty())
        document.replaceAllContent ({});
    else
        document.replaceAllContent (juce::String (Corvantix::Utf8ToWide (text).c_str()));
    // Makes the loaded text the unchanged state, so only later edits count as changes since the
    // save point.
    document.setSavePoint();
    editor.moveCaretTo (juce::CodeDocument::Position (document, 0), false);
    editor.scrollToLine (0);
    // Replacing the content goes through the undo manager too, so after a download Undo can bring
    // back the earlier text.
    updateUndoButtons();
}

void Comp_Edit::Upload()
{
    const juce::MemoryBlock bytes = DocumentBytes (document);
    // The bytes live only until this method returns, so an uploader that works later needs its own
    // copy. They carry no terminating zero, hence the size. Without an uploader nothing happens.
    if (uploader)
        uploader (static_cast<const char*> (bytes.getData()), bytes.getSize(), fileName);
}

void Comp_Edit::Verify()
{
    const juce::MemoryBlock bytes = DocumentBytes (document);
    // Start copies the text and refuses while a check is running; that result is ignored here, so
    // a second press has no effect. The callback captures nothing of the panel and shows a message
    // only for an error.
    verifier.Start (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), [] (const juce::String& error) {
        if (error.isNotEmpty())
            MyGlobals.ShowMessageAsync (warningIcon, MyGlobals.Translate ("Error in G-Code!"), error, nullptr);
    });
}
