#pragma once

#include <juce_core/juce_core.h>

/** The text-file helpers of the command scripts and the key bindings: whole
    files read as text and written so that a failure never leaves half a file
    (a temporary file beside the target, renamed over it when complete). */
class CommandTextFiles
{
public:
    /** The whole text of file when it exists as a file (a byte-order mark is
        honoured, UTF-8 otherwise); empty otherwise. */
    static juce::String LoadTextFile (const juce::File& file);

    /** With overwrite false and an existing file: nothing is written, true.
        Otherwise creates the parent folder when missing and replaces the file
        by text in UTF-8 without byte-order mark, every line end "\r\n"; false
        when the folder cannot be made or the write fails. */
    static bool SaveTextFile (const juce::File& file, const juce::String& text, bool overwrite);

    /** Replaces file by the bytes of utf8Text exactly; false with the reason in
        error when the folder is missing or the write fails (the old file then
        stays as it was). */
    static bool ReplaceFile (const juce::File& file, const juce::String& utf8Text, juce::String& error);

    /** text with every line end (CR LF, LF or a lone CR) as CR LF. */
    static juce::String WithCrLfLineEnds (const juce::String& text);
};
