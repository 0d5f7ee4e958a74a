#pragma once

#include <juce_core/juce_core.h>

/** The rules by which a command line (of this start, or handed over by a
    second start) is taken: a profile's settings file followed by a text
    command runs that command; a path to an existing file opens it when the
    machine allows; anything else goes to the text-command processor. The
    actions go through Target, so the rules run without a window. */
class CommandLineHandler
{
public:
    class Target
    {
    public:
        virtual ~Target() = default;
        virtual bool IsStartedThroughApi() = 0;
        /** File/Open exists and is enabled, the UI is ready and no program runs on the controller. */
        virtual bool MayOpenFile() = 0;
        /** Opens the file by its extension; called on the message thread. */
        virtual void OpenFile (const juce::File& file) = 0;
        /** One line of the text-command protocol; its reply. */
        virtual juce::String ProcessTextCommand (const juce::String& text) = 0;
    };

    /** What the handler decided; for tests and the log. */
    enum class Outcome { ignored, textCommand, fileOpened, fileRefused };

    explicit CommandLineHandler (Target& t) noexcept : target (t) {}

    /** Applies the rules; opening is posted to the message thread when called
        off it. A text command's reply goes to reply. */
    Outcome Process (const juce::String& text, juce::String& reply);

    /** The file a command line names by the rules above (spaces and double
        quotes trimmed, relative to the working directory); a default File
        when the line holds no slash or starts a ".settings" text command. */
    static juce::File NamedFile (const juce::String& text);
    /** The line with a relative path to an existing file made absolute, for
        a second start to hand over (the running instance has a working
        directory of its own) and for this start before its start-up moves
        the working directory; any other line is unchanged. */
    static juce::String ForForwarding (const juce::String& text);

private:
    Target& target;
};
