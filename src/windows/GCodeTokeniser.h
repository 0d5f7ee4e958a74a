#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The colouring of G-code in the code editors: splits each line into the
    token kinds below and gives each kind its colour from the settings. It
    classifies text for display only; it checks and changes nothing. A
    malformed construct becomes an "Error" token.

    With disabled set (a user command's file), every line is one "Disabled"
    token, shown uncoloured. Message thread (inside the editor's painting). */
class GCodeTokeniser : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        tokenError = 0,
        tokenOther,
        tokenLineNo,
        tokenGWord,
        tokenMWord,
        tokenAxisWord,
        tokenIJKRWord,
        tokenNWord,
        tokenOWord,
        tokenSWord,
        tokenTWord,
        tokenFWord,
        tokenNumber,
        tokenParameter,
        tokenExpression,
        tokenComment,
        tokenScript,
        tokenDisabled
    };

    GCodeTokeniser() = default;

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** The names of the token kinds, in order: the keys of the colour scheme. */
    static const char* const* GetTokenNames();

    /** Every line one "Disabled" token; set directly by the owner. */
    bool disabled = false;

    /** Forgets which line was started last (the memory all tokenisers share). */
    static void ResetLineStart();

private:
    static int readWord (juce::CodeDocument::Iterator& source, int type, bool decimals);
    static int readAxisWord (juce::CodeDocument::Iterator& source, int type);
    static int readNumber (juce::CodeDocument::Iterator& source);
    static int readOWord (juce::CodeDocument::Iterator& source);
    static int readScriptBlock (juce::CodeDocument::Iterator& source);
    /** Counting open up and close down from depth 1 to 0, within the line; true when balanced. */
    static bool readBalanced (juce::CodeDocument::Iterator& source, juce::juce_wchar open, juce::juce_wchar close);

    /** The line that was started last and the position of its first token,
        shared by every tokeniser of the process; -1 at program start. */
    static int lastLine;
    static int lineStart;
};
