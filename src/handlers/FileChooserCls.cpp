/*
 * Turns a file kind, a start file and the settings into a modal file chooser, and its answer into
 * a path. BrowseForFile gathers the settings, MakeRequest decides everything as plain data,
 * runChooser shows the window, and GetChosenFilePath reduces the result to one path. Because
 * runChooser is virtual and the two steps around it are static, the decisions can be exercised
 * without a window. The extension passes through the request, so it is added to a saved name and
 * not to an opened one.
 */
#include "handlers/FileChooserCls.h"

#include "commands/CommandHost.h"
#include "commands/FileKinds.h"
#include "core/AppServices.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/DialogSafety.h"
#include "handlers/FileChooserBox.h"
#include "settings/SettingsText.h"

namespace
{
constexpr int framework = 0;
constexpr int lastDialogType = 2;

// Takes the first folder that exists: that of the start file, the start folder itself, then the
// last opened program's when the kind asks for it. A start path that is gone falls through to the
// later choices; the profile folder is the last resort and is not checked.
juce::File startingFolder (const juce::File& initial, bool lastFolder, const FileChooserCls::Settings& s)
{
    if (initial.existsAsFile())
        return initial.getParentDirectory();
    if (initial.isDirectory())
        return initial;
    // juce::File expects an absolute path, so other text is turned away before a File is built
    // from it.
    if (lastFolder && s.lastOpen.isNotEmpty() && juce::File::isAbsolutePath (s.lastOpen))
    {
        const auto folder = juce::File (s.lastOpen).getParentDirectory();
        if (folder.isDirectory())
            return folder;
    }
    return s.profileFolder;
}

/** The name a save chooser offers: the start file's (the file last chosen),
    in the kind's extension when the kind does not list its own; else the
    loaded program's, the profile's or the kind's word, as the kind says. */
juce::String saveName (const FileKinds::ChooserKind& kind, const juce::File& initial, const juce::String& extension,
                       const juce::String& filter, const FileChooserCls::Settings& s)
{
    if (initial.existsAsFile())
    {
        const juce::WildcardFileFilter listed (FileKinds::FirstPatterns (filter), {}, {});
        // With the extension .nc and the patterns *.nc;*.tap, part.tap is offered unchanged while
        // part.txt becomes part.nc. Without an extension there is nothing to swap in, so the name
        // stays.
        if (extension.isEmpty() || listed.isFileSuitable (initial))
            return initial.getFileName();
        return initial.getFileNameWithoutExtension() + extension;
    }
    juce::String stem;
    using From = FileKinds::ChooserKind::SaveNameFrom;
    if (kind.saveNameFrom == From::program && s.programFile != juce::File())
        stem = s.programFile.getFileNameWithoutExtension();
    else if (kind.saveNameFrom == From::profile)
        stem = juce::File::createLegalFileName (s.profileName);
    // Also reached by a program kind with no program file and by an empty profile name, so the
    // offered name always has a stem.
    if (stem.isEmpty())
        stem = kind.saveName.isNotEmpty() ? kind.saveName : juce::String ("Untitled");
    return stem + extension;
}
} // namespace

FileChooserCls::FileChooserCls (CommandsCls& c, CommandStateSource& f) : commands (c), facts (f) {}

FileChooserCls::Request FileChooserCls::MakeRequest (int kind, const juce::File& initial, bool save,
                                                     juce::String& defaultExtension, juce::String& filter,
                                                     const Settings& settings)
{
    FileKinds::ChooserKind chooserKind;
    // For kindGiven the caller's extension and filter are used as they came, and chooserKind keeps
    // its defaults for the folder and the name.
    if (kind != FileKinds::kindGiven)
    {
        chooserKind = FileKinds::GetChooserKind (kind);
        defaultExtension = chooserKind.defaultExtension;
        filter = chooserKind.filter;
    }

    Request r;
    r.save = save;
    r.titleKey = save ? "Save" : "Open";
    const auto folder = startingFolder (initial, chooserKind.lastFolder, settings);
    r.initialFile = save ? folder.getChildFile (saveName (chooserKind, initial, defaultExtension, filter, settings))
                         : folder;
    // A setting outside the range is pulled to the nearest end: -3 gives 0, the framework's
    // chooser, and 7 gives 2, a native one.
    const int dialogType = juce::jlimit (framework, lastDialogType, settings.dialogType);
    r.native = dialogType != framework;
    // The framework's chooser lists every file; the kind's patterns narrow the native one, and
    // stay in force if runChooser has to fall back from it.
    r.patterns = r.native ? FileKinds::FirstPatterns (filter) : juce::String ("*");
    r.defaultExtension = save ? defaultExtension : juce::String();
    return r;
}

bool FileChooserCls::GetChosenFilePath (const juce::Array<juce::URL>& results, const juce::String& defaultExtension,
                                        juce::String& path)
{
    path.clear();
    if (results.isEmpty() || ! results.getFirst().isLocalFile())
        return false;
    // The file of the address, its escape sequences decoded.
    const auto file = results.getFirst().getLocalFile();
    if (file == juce::File())
        return false;
    path = file.getFullPathName();
    // Any dot in the name counts as an extension: with .nc, part becomes part.nc but part.v2
    // stays. Only the file name is looked at, so a dot in a folder name does not matter.
    if (defaultExtension.isNotEmpty() && ! file.getFileName().containsChar ('.'))
        path += defaultExtension;
    return true;
}

juce::String FileChooserCls::BrowseForFile (int kind, const juce::File& initial, bool save,
                                            juce::String& defaultExtension, juce::String& filter)
{
    // Remembered so that a caller that already holds the lock still holds it afterwards.
    const bool wasLocked = MyGlobals.IsLocked();
    MyGlobals.SetLock (true);

    const auto& s = MySettings;
    Settings settings;
    settings.dialogType = s.uiDialogType;
    settings.lastOpen = SettingsText::Get (s.fileLastOpen);
    settings.profileFolder = MyGlobals.GetProfileFolder();
    settings.profileName = MyGlobals.profileName;
    if (MyGlobals.IsProgramLoaded())
        settings.programFile = juce::File (juce::String (MyGlobals.program.lines.GetFileName().c_str()));
    const auto request = MakeRequest (kind, initial, save, defaultExtension, filter, settings);

    juce::String path;
    // The result can be dropped because path is cleared first: a cancelled chooser leaves it
    // empty, and that is what the caller gets.
    GetChosenFilePath (runChooser (request), request.defaultExtension, path);

    if (! wasLocked)
        MyGlobals.SetLock (false);
    return path;
}

juce::Array<juce::URL> FileChooserCls::runChooser (const Request& request)
{
    const auto title = Corvantix::Translate (request.titleKey);
    // Without the desktop's chooser program the framework would show its own
    // chooser, without the safety commands: this one is shown instead.
    if (request.native && juce::FileChooser::isPlatformDialogAvailable())
    {
        juce::FileChooser chooser (title, request.initialFile, request.patterns, true, false);
        const bool chosen = request.save ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen();
        return chosen ? chooser.getURLResults() : juce::Array<juce::URL>();
    }

    // The framework's chooser is built here, so that the safety commands pass its modal state.
    const int flags = juce::FileBrowserComponent::canSelectFiles
                    | (request.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                    : juce::FileBrowserComponent::openMode);
    // The order of these three matters: the browser keeps a pointer to the filter, and the box
    // puts the name field's callbacks back in its destructor, so each must be destroyed before the
    // one it uses.
    juce::WildcardFileFilter wildcard (request.patterns, "*", {});
    juce::FileBrowserComponent browser (flags, request.initialFile, &wildcard, nullptr);
    SafetyModalWindow<FileChooserBox> box (commands, facts, title, juce::String(), browser, request.save,
                                           juce::Colours::lightgrey);
    if (! box.show())
        return {};
    juce::Array<juce::URL> chosen;
    for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
        chosen.add (juce::URL (browser.getSelectedFile (i)));
    return chosen;
}
