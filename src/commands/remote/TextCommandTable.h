#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

class NamedPipeReaderCls;

/** The verbs of the text-command protocol as one table: for each verb its
    match kind, whether it moves the machine or changes its safety state
    (such verbs are logged when they arrive), and the action that calls the
    in-process operation and writes the reply in the verb's reply form.

    A text matches an exact verb when it equals it, a prefix verb when it
    begins with it (the verb includes its blank); a text matches at most one
    verb. The table is built once and never changes; any thread. */
class TextCommandTable
{
public:
    /** How a reply is written: through the server's writers with the pipe
        flag of the request and the protocol's write time-out. */
    struct Reply
    {
        NamedPipeReaderCls& out;
        bool pipe;
        static constexpr int timeoutMs = 250;

        void Bool (bool value) const;
        void Int (int value) const;
        void Hex (uint32_t value) const;
        void Double (double value) const;
        void NaN() const;
        /** Text through "%s": nothing for an empty text. */
        void Text (const std::string& text) const;
        /** The text, or "<empty>" when it is empty or null. */
        void TextOrEmpty (const char* text) const;
        /** A caller-owned result: TextOrEmpty, then freed. */
        void OwnedText (char* text) const;
        /** A static result: "<empty>" for null, nothing for an empty text. */
        void StaticText (const char* text) const;
    };

    using Action = std::function<void (const Reply& reply, const juce::String& argument)>;

    struct Verb
    {
        std::string name;           ///< with its blank for a prefix verb (except "getcmdcount")
        bool prefix = false;
        bool safety = false;        ///< moves the machine or changes its safety state
        bool immediate = false;     ///< never waits (see IsImmediate)
        Action action;
    };

    static const TextCommandTable& Get();

    /** The emergency stop, stop and pause verbs: they act on the calling
        thread without waiting, so the server runs them ahead of a request
        that waits. UTF-8 text of a whole request line. */
    bool IsImmediate (const std::string& line) const;

    /** The verb matching text, or null. */
    const Verb* Find (const juce::String& text) const;
    /** The argument of a prefix verb: the rest after the verb, with every
        leading and trailing double quote removed. */
    static juce::String ArgumentOf (const Verb& verb, const juce::String& text);

    const std::vector<Verb>& GetVerbs() const noexcept { return verbs; }

private:
    TextCommandTable();

    void addExact (const std::string& name, Action action, bool safety = false);
    void addPrefix (const std::string& name, Action action, bool safety = false);
    void addIdentity();
    void addWindowAndMessages();
    void addStates();
    void addMachineCommands();
    void addCommands();
    void addPrograms();
    void addMachineInfo();
    void addBitSets();

    std::vector<Verb> verbs;
};
