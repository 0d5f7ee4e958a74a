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

private:
    Target& target;
};
