#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class CommandTableAccess;

/** Builds the text of the language file template: the name line, then every
    section of the key catalogue with each key, "=" and its current text, and
    the menu section taken from the command table. A translator starts a new
    language from this file; written with a language loaded it holds that
    language's texts and the English form of every key the language lacks.

    Only the text is built here (UTF-8 lines ended by LF); LanguageCls writes
    it to the file. Any thread, as long as the command table stays. */
class LanguageTemplateWriter
{
public:
    using TranslateFunction = std::function<juce::String (const juce::String& key)>;

    /** The whole template. commands may be null: the menu section is then
        written without entries. */
    static juce::String BuildText (const juce::String& languageName, const TranslateFunction& translate,
                                   const CommandTableAccess* commands);

    // Table indexes of the five menus' commands; the Jog group after them is not written.
    static constexpr int lastMenuCommandIndex = 993;
    // Commands whose captions come from the profile (generators and user commands).
    static constexpr int firstGeneratorCommand = 120;
    static constexpr int lastGeneratorCommand = 219;
    static constexpr int firstUserCommand = 837;
    static constexpr int lastUserCommand = 936;

private:
    static void writeMenuEntries (juce::String& out, const CommandTableAccess& commands);
};
