#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CommandsCls;
class CommandStateSource;

/** The one file chooser of the handlers: from a file kind (FileKinds) it
    takes the title, the file-type filter, the starting folder and the
    default extension, shows the desktop's native chooser or the framework's
    own (setting "uiDialogType"; the framework's own also when the desktop
    has no chooser program), and returns the chosen path. A save offers a
    name: the start file's, else one of its kind (FileKinds::ChooserKind).
    The interface is locked while it is open (the lock it found is
    restored); the Emergency Stop, Stop and Pause buttons of the toolbars
    still take clicks meanwhile, and their keys act from inside it
    (DialogSafety).

    MakeRequest and GetChosenFilePath are pure; the browse operations run
    modally on the message thread. */
class FileChooserCls
{
public:
    /** What the chooser reads of the settings and the profile. */
    struct Settings
    {
        int dialogType = 1;         ///< 0 the framework's chooser, 1 or 2 the native one
        juce::String lastOpen;      ///< path of the last program opened
        juce::File profileFolder;
        juce::String profileName;
        juce::File programFile;     ///< the loaded program's file; none when no program is loaded
    };

    /** One chooser as it is to be shown. */
    struct Request
    {
        bool save = false;
        juce::String titleKey;      ///< "Open" or "Save", to translate
        juce::File initialFile;     ///< the starting folder, or for a save the name offered in it
        juce::String patterns;      ///< ";"-separated wildcards the chooser lists
        bool native = true;
        juce::String defaultExtension;  ///< appended to a saved name without a dot
    };

    FileChooserCls (CommandsCls& commands, CommandStateSource& facts);
    virtual ~FileChooserCls() = default;

    /** Shows the chooser of kind and returns the chosen path, empty when the
        operator cancelled. For every kind but 0 defaultExtension and filter
        are first set to the kind's. */
    juce::String BrowseForFile (int kind, const juce::File& initial, bool save, juce::String& defaultExtension,
                                juce::String& filter);
    juce::String BrowseForFileToOpen (int kind, const juce::File& initial, juce::String& defaultExtension,
                                      juce::String& filter)
    {
        return BrowseForFile (kind, initial, false, defaultExtension, filter);
    }

    /** The chooser of kind as data (the kind's texts copied into the two in/out texts). */
    static Request MakeRequest (int kind, const juce::File& initial, bool save, juce::String& defaultExtension,
                                juce::String& filter, const Settings& settings);
    /** The first chosen item as a path (a local file; the extension appended
        when given and the name has no dot); false, path empty, for none. */
    static bool GetChosenFilePath (const juce::Array<juce::URL>& results, const juce::String& defaultExtension,
                                   juce::String& path);

protected:
    /** Shows the chooser modally and returns what was chosen (nothing when cancelled). */
    virtual juce::Array<juce::URL> runChooser (const Request& request);

private:
    CommandsCls& commands;
    CommandStateSource& facts;
};
