#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <vector>

/** The profile's key-binding file "Keys.txt": one binding per line, the
    command's menu path, "=", the decimal 64-bit key (modifier flags times 2^32
    plus the key code), then optionally "/" and the MDI alias in double quotes
    and then optionally "/" and the controller-input flags in hexadecimal. A
    line that begins with "Jog " is read as if "Jog/" stood in front of it (the
    old form of the jog commands' paths).

    Reading is lenient, as the file has always been read: the key is the
    leading integer of its part (a trailing blank or text after the digits
    does not matter), the flags are the hexadecimal digits of theirs (other
    characters skipped, so "0x1001" is 1001), and parts after the third are
    ignored. Only a line without exactly one "=" outside quotes gives no
    binding. Such lines, and lines whose key part gives no number at all (the
    command is then left without a key), are collected with their line
    numbers, so that the caller can report them. A later line for the same
    path replaces an earlier one, and "PATH=" leaves the command unbound.

    Only a regular file of at most maxFileBytes is read; anything else in its
    place (a FIFO, a device, a link to one) is refused with a reason.
    Writing goes through a temporary file that replaces the old file only when
    complete. */
class KeysFile
{
public:
    static constexpr const char* fileName = "Keys.txt";
    /** A file of every command with a long alias stays far below this. */
    static constexpr juce::int64 maxFileBytes = 1024 * 1024;

    struct Binding
    {
        int64_t key = 0;
        juce::String alias;     ///< upper case
        int32_t flags = 0;      ///< 0 for none (the file's FFFFFFFF too)
        int lineNumber = 0;     ///< line it was read from, counted from 1; 0 when not read
    };

    struct BadLine
    {
        int lineNumber = 0;
        juce::String text;
        juce::String reason;    ///< English
    };

    struct Contents
    {
        std::map<juce::String, Binding> bindings;   ///< by menu path
        std::vector<BadLine> badLines;
    };

    /** One line: false for a line that gives no binding, with the reason (empty
        for a blank line, which is not an error); true with a reason for a
        binding worth reporting (its key part gives no number). */
    static bool ParseLine (const juce::String& line, juce::String& path, Binding& binding, juce::String& reason);
    /** Every line of a file's text. */
    static Contents Parse (const juce::String& text);
    /** Reads file; false with the reason in error when it exists but cannot be
        read, is no regular file or is larger than maxFileBytes (contents then
        empty). A missing file reads as empty: check existence first. */
    static bool Read (const juce::File& file, Contents& contents, juce::String& error);

    /** The line of a binding, as the shortcut settings write it: the alias
        part only when an alias or flags exist, the flags part only when they
        are neither 0 nor -1. No line end. */
    static juce::String FormatLine (const juce::String& path, int64_t key, const juce::String& alias, int32_t flags);

    /** One entry of a file to write. */
    struct Line
    {
        juce::String path;
        int64_t key = 0;
        juce::String alias;
        int32_t flags = 0;
    };

    /** Writes the entries that have a key, an alias or flags, one line each
        ending in "\n"; false with the reason in error when the file could not
        be written (the old file then stays). */
    static bool Write (const juce::File& file, const std::vector<Line>& lines, juce::String& error);
};
