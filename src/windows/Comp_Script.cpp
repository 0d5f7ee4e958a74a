/*
 * Shows one script file in a code editor and lets the user save it, remove it or have it checked.
 * SetScript picks the file from its arguments, stores those arguments and loads the text;
 * builtInDefault reads them back, so they have to be stored before it is called. Save, Delete and
 * Verify are reached from the toolbar and work on that file or on the editor's current text. The
 * window is named only if the component already sits in one when SetScript runs, and a command's
 * default appears only if SetCommandScripts was called before.
 */
#include "windows/Comp_Script.h"
#include "core/TextEncoding.h"

#include "commands/CommandInfo.h"
#include "commands/CommandsCls.h"
#include "core/ReplacingFileWriter.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/source/BuiltInScriptsCls.h"
#include "interpreter/source/ProgramCls.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "windows/Comp_Edit.h"
#include "windows/WindowIcons.h"

namespace
{
constexpr int warningIcon = 2;
constexpr int spacerId = juce::ToolbarItemFactory::spacerId, flexibleSpacerId = juce::ToolbarItemFactory::flexibleSpacerId;

/** The file's text when it exists and is not empty. */
juce::String readScript (const juce::File& file)
{
    // An empty file gives the same result as a missing one, so for commands, subroutines and M
    // codes both lead to the built-in default.
    return file.existsAsFile() && file.getSize() > 0 ? CommandsCls::LoadTextFile (file) : juce::String();
}
} // namespace

Comp_Script::Comp_Script (bool framed, Interpreter::ProgramCls& p, CommandsCls* c)
    : Comp_WithToolbar (framed), program (p), commands (c), verifier (p)
{
    setName ("Script");
    SetTitle (MyGlobals.Translate ("Script"));
    setOpaque (false);
    editor.setReadOnly (false);
    editor.setTabSize (2, true);
    editor.setOpaque (false);
    addAndMakeVisible (editor);
    // A virtual call from a constructor runs this class's version, even if a derived class
    // overrides it.
    UpdateAppearance();
}

void Comp_Script::UpdateAppearance()
{
    Comp_WithToolbar::UpdateAppearance();
    Comp_Edit::ApplyCodeEditorLook (editor, tokeniser, IsInTabArea());
}

void Comp_Script::ResizedContent (juce::Rectangle<int>& area)
{
    // Leaves a 4 pixel margin on the left. The width stops at 0: an area 100 wide gives 96, one 3
    // wide gives 0 and not -1.
    editor.setBounds (area.getX() + 4, area.getY(), juce::jmax (area.getWidth() - 4, 0), area.getHeight());
}

juce::ToolbarItemComponent* Comp_Script::GetToolbarButton (int i)
{
    switch (i)
    {
        case 0: return MakeButton (buttonSave, MyGlobals.Translate ("Save"), WindowIcons::Save());
        case 1: return MakeButton (buttonDelete, MyGlobals.Translate ("Delete"), WindowIcons::Delete());
        case 2: return new MyToolbar::Spacer (spacerId, 0, 0.5f);
        case 3: return MakeButton (buttonVerify, MyGlobals.Translate ("Verify"), WindowIcons::Verify());
        // The last two places are filled only in the tab area, where the flexible spacer pushes
        // Close to the far end.
        case 4: return IsInTabArea() ? new MyToolbar::Spacer (flexibleSpacerId, 0, 0.0f) : nullptr;
        case 5: return IsInTabArea() ? MakeButton (buttonClose, MyGlobals.Translate ("Close"), WindowIcons::Close()) : nullptr;
        default: return nullptr;
    }
}

void Comp_Script::OnToolbarButton (MyToolbarButton* button)
{
    switch (button->getItemId())
    {
        case buttonSave: Save(); break;
        case buttonDelete: Delete(); break;
        case buttonVerify: Verify(); break;
        default: break;
    }
}

void Comp_Script::nameWindow()
{
    if (auto* window = FindParentWindow())
        window->setName (scriptFile.getRelativePathFrom (MyGlobals.GetProfileFolder()));
}

void Comp_Script::SetScript (const CommandInfo* c, int m, int o, const juce::File* userFile)
{
    if (c != nullptr && commands != nullptr)
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        {
            const CommandInfo* parent = commands->GetCommand (c->parentId);
            window->setName (parent != nullptr ? parent->GetDisplayName() + "/" + c->GetDisplayName() : c->GetDisplayName());
        }
    command = c;
    mCode = m;
    oCode = o;
    userEntry = userFile != nullptr;

    juce::String text;
    // The first match wins: user file, command, subroutine, M code. With neither of the first two,
    // mCode -1 and oCode 100 select subroutine 100, while mCode 6 selects the M code whatever
    // oCode holds.
    if (userFile != nullptr)
    {
        tokeniser.disabled = true;
        scriptFile = *userFile;
        text = readScript (scriptFile);
    }
    else if (command != nullptr && commands != nullptr)
    {
        scriptFile = commands->GetCommandScriptFile (command);
        text = readScript (scriptFile);
        if (text.isEmpty())
            text = builtInDefault();
    }
    else if (mCode < 0 && oCode >= 1 && commands != nullptr)
    {
        scriptFile = commands->GetOCodeScriptFile (oCode);
        text = readScript (scriptFile);
        if (text.isEmpty())
            text = builtInDefault();
    }
    else if (mCode >= 0 && commands != nullptr)
    {
        scriptFile = commands->GetMCodeScriptFile (mCode);
        text = readScript (scriptFile);
        if (text.isEmpty())
            text = builtInDefault();
    }
    nameWindow();
    editor.loadContent (text);
}

juce::String Comp_Script::builtInDefault() const
{
    // A user entry has no default to fall back on, so Delete leaves its editor empty.
    if (userEntry)
        return {};
    // The callback is tested first because calling an empty std::function throws.
    if (command != nullptr)
        return commandScripts ? commandScripts (*command) : juce::String();
    Interpreter::BuiltInScriptsCls* scripts = program.GetBuiltInScripts();
    if (scripts == nullptr)
        return {};
    if (mCode < 0 && oCode >= 1)
        return Corvantix::ExternalUtf8ToJuceString (scripts->GetSubroutineScript (oCode));
    if (mCode >= 0)
        return Corvantix::ExternalUtf8ToJuceString (scripts->GetMCodeScript (mCode));
    return {};
}

bool Comp_Script::Save()
{
    // No script has been chosen yet, so there is no path to write to.
    if (scriptFile == juce::File())
        return false;
    const juce::File folder = scriptFile.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    const juce::MemoryBlock bytes = Comp_Edit::DocumentBytes (document);
    // The old file stays whole until the new one is completely on the disc.
    Corvantix::ReplacingFileWriter writer (scriptFile.getFullPathName().toWideCharPointer());
    return writer.Write (bytes.getData(), bytes.getSize()) && writer.Commit();
}

void Comp_Script::Delete()
{
    if (scriptFile.existsAsFile())
        scriptFile.deleteFile();
    // scriptFile keeps its path, so a later Save creates the file again. Loading the default also
    // discards unsaved edits and the undo history.
    editor.loadContent (builtInDefault());
}

void Comp_Script::Verify()
{
    // Checks the text as it stands in the editor, saved or not, converted the same way as in Save.
    // The std::string takes a copy with an explicit length, because bytes is gone once this method
    // returns.
    const juce::MemoryBlock bytes = Comp_Edit::DocumentBytes (document);
    // The callback captures nothing, so it does not depend on this component still existing when
    // the result arrives. An empty error means there is nothing to report.
    verifier.Start (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), [] (const juce::String& error) {
        if (error.isNotEmpty())
            MyGlobals.ShowMessageAsync (warningIcon, MyGlobals.Translate ("Error in G-Code!"), error, nullptr);
    });
}
