#pragma once

#include "core/OutlinePath.h"

#include <string>

namespace juce
{
class File;
class String;
}

namespace Corvantix
{

/** What the lower parts of the system need of the running application: the
    log, the profile folder, the translation of visible texts and the outlines
    of texts.

    The parts below the global object (the interpreter, the motion record ring,
    the tables, the settings store) write log lines, resolve profile files and
    get text outlines through this interface, so that none of them has to
    include the global object and, through it, the devices, nor the graphics
    module. The global object installs its implementation when it is built; the language part
    answers Translate once a language is loaded. Until something is installed
    (and in tests that install nothing) the default discards log lines, has no
    profile folder and returns every text untranslated.

    Every operation may be called from any thread. */
class AppServices
{
public:
    virtual ~AppServices() = default;

    /** Appends text to the log's current line; endLine ends the line afterwards. */
    virtual void LogAppend (const juce::String& text, bool endLine) = 0;
    /** Adds text as a line of its own after the current line. */
    virtual void LogAddLine (const juce::String& text, bool endLine) = 0;
    /** Empties the log. */
    virtual void LogClear() = 0;

    /** The current profile folder, or a default File when no profile is resolved. */
    virtual juce::File GetProfileFolder() const = 0;

    /** The visible text for an English text: its translation in the loaded
        language, or the English text itself. */
    virtual juce::String Translate (const juce::String& english) const = 0;

    /** The outline of a line of text from the framework's font engine,
        baseline at y = 0 from x = 0, y growing downwards; an empty font name
        uses the built-in typeface. Empty where no font engine can run (the
        default, and tools without a message loop). Must not be called from a
        thread the message thread is waiting for. */
    virtual OutlinePath MakeTextOutline (const juce::String& text, const juce::String& fontName, double height,
                                         bool italic, bool bold);

    /** As LogAppend, for UTF-8 text. */
    void LogAppendString (const std::string& utf8, bool endLine);
};

/** The installed services, or the default when none is installed. */
AppServices& GetAppServices() noexcept;

/** Installs services (null restores the default). The caller keeps ownership
    and must uninstall before destroying them. */
void SetAppServices (AppServices* services) noexcept;

/** Installs services unless others are installed already; true when these
    were installed. */
bool InstallAppServices (AppServices* services) noexcept;

/** Restores the default if services are the installed ones; otherwise nothing. */
void UninstallAppServices (AppServices* services) noexcept;

/** Shorthand for GetAppServices().Translate. */
juce::String Translate (const juce::String& english);

} // namespace Corvantix
