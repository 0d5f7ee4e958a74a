/*
 * Builds the page for the subroutine folders and the Python library and keeps two labels in step
 * with the library path. ResolveLibrary turns the path in the settings into a file, and both
 * ShowLibrary and CheckLibrary use it, so the file on display is the one that "Check" tries to
 * load. Editing the path only refreshes the labels; loading is left to CheckLibrary.
 */
#include "settingsdialog/pages/Form_Settings_ProgramOptionsPaths.h"

#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/ProgramOptionsRows.h"
#include "widgets/MyLabel.h"
#include "widgets/MyTextMulti.h"

namespace
{
const SettingsPageListStore<Form_Settings_ProgramOptionsPaths> registration ("501", "Set/Program Options:Paths");

using Page = Form_Settings_ProgramOptionsPaths;
using Row = SettingsRow;
constexpr int pathWidth = 325, folderLineLimit = 260;
}

Form_Settings_ProgramOptionsPaths::Form_Settings_ProgramOptionsPaths (Form_Settings* owner)
    : Form_SettingsBase (owner, "Set/Program Options:Paths")
{
    AddRows ({
        Row::TextMulti ("Set/Program Options:Paths/G-Code Folders", "gcodeSubprocedureFolders").Height (128),
        Row::Separator(),
        Row::Heading ("Set/Program Options:Paths/Python"),
        Row::Text ("Set/Program Options:Paths/Python Library", "pythonLib").Width (pathWidth)
            .After ([] (Form_SettingsBase& page, const Row&) { static_cast<Page&> (page).ShowLibrary(); }),
        Row::Button ("Set/Program Options:Paths/Check", [] (Form_SettingsBase& page, const Row&) { static_cast<Page&> (page).CheckLibrary(); })
            .Width (75).Height (22).OnPreviousRow().OffsetX (pathWidth + 5).Id ("check"),
        Row::Label ("Set/Program Options:Paths/Loaded From").Id ("resolved"),
        Row::Label ("Set/Program Options:Paths/Running").Id ("running"),
    });
    if (auto* folders = Find<MyTextMulti> ("gcodeSubprocedureFolders"))
        folders->SetMaxLineLength (folderLineLimit);
    // Comes after AddRows because the labels are looked up by the Ids set there.
    ShowLibrary();
}

Form_Settings_ProgramOptionsPaths::~Form_Settings_ProgramOptionsPaths() = default;

juce::File Form_Settings_ProgramOptionsPaths::ResolveLibrary() const
{
    const juce::String path (GetSettings()->pythonLib);
    // An absolute path is taken as it stands; juce::File expects one in its constructor, so
    // relative paths go through getChildFile instead.
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);
    auto* owner = GetOwner();
    const auto profile = owner != nullptr ? owner->GetHost().GetProfileFolder() : juce::File();
    // With the profile folder /data/profile, "py/lib.so" becomes /data/profile/py/lib.so. An empty
    // path gives the folder itself, which CheckLibrary then turns down, since existsAsFile is
    // false for a folder.
    return path.isEmpty() ? profile : profile.getChildFile (path);
}

void Form_Settings_ProgramOptionsPaths::ShowLibrary()
{
    auto* owner = GetOwner();
    if (auto* resolved = Find<MyLabel> ("resolved"))
        resolved->SetText (ResolveLibrary().getFullPathName());
    if (auto* running = Find<MyLabel> ("running"))
    {
        // Asked from the host and not derived from the path, so the two labels may name different
        // files.
        const auto loaded = owner != nullptr ? owner->GetHost().GetLoadedPythonLibrary() : juce::String();
        running->SetText (loaded.isNotEmpty() ? loaded : Corvantix::Translate ("Set/Program Options:Paths/No library is loaded"));
    }
}

void Form_Settings_ProgramOptionsPaths::CheckLibrary()
{
    auto* owner = GetOwner();
    if (owner == nullptr)
        return;
    auto& host = owner->GetHost();
    const auto file = ResolveLibrary();
    juce::String version;
    // The order of the tests matters: loading is tried only when Python is enabled and the file
    // exists, and version is used only after a successful load. Each click ends in one message.
    if (host.IsPythonDisabled())
        host.ShowMessage ("", Corvantix::Translate ("Python is disabled."));
    else if (! file.existsAsFile())
        host.ShowMessage ("", Corvantix::Translate ("File is not available."));
    else if (host.LoadPythonLibrary (file, version))
        host.ShowMessage ("", Corvantix::Translate ("Python version: ") + version);
    else
        host.ShowMessage ("", Corvantix::Translate ("Python is not available"));
    // Refreshed whatever the outcome, since the attempt may have changed which library is loaded.
    ShowLibrary();
}
