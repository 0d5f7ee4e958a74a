#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <mutex>
#include <unordered_map>

/** One loaded language: the translations of a language file, keyed by the
    texts' keys, with the file's name, the language's name and its writing
    direction.

    The translations never change once the table is built, so any number of
    threads may look them up without a lock while the language owner swaps in
    a new table. A key the table lacks shows its English form, derived from the
    key (its last path component, "//" standing for "/") and kept in a small
    cache of the table's own under a lock, so each key is derived once per
    loaded language; the cache goes with the table when another language is
    loaded. */
class LanguageTable
{
public:
    struct KeyHash
    {
        std::size_t operator() (const juce::String& key) const noexcept { return key.hash(); }
    };
    using Map = std::unordered_map<juce::String, juce::String, KeyHash>;

    /** The table without translations: every key shows its English form. */
    LanguageTable();
    LanguageTable (Map translations, juce::String fileName, juce::String name, bool rightToLeft);

    LanguageTable (const LanguageTable&) = delete;
    LanguageTable& operator= (const LanguageTable&) = delete;

    /** The translation of the key, else its English form (reversed for a
        right-to-left language); an empty key gives an empty text. */
    juce::String Translate (const juce::String& key) const;

    /** True when the language file gave a translation for the key. */
    bool HasTranslation (const juce::String& key) const;
    int GetTranslationCount() const noexcept { return (int) translations.size(); }

    const juce::String& GetFileName() const noexcept { return fileName; }
    const juce::String& GetName() const noexcept { return name; }
    bool IsRightToLeft() const noexcept { return rightToLeft; }

    /** The English text of a key: every "//" stands for a "/" of the text, and
        of a path only the part after its last "/" is shown. */
    static juce::String DeriveEnglish (const juce::String& key);

    /** Most derived texts kept per table; further keys are derived on each call
        so that texts built at run time cannot make the cache grow without end. */
    static constexpr std::size_t maxCachedEnglishTexts = 20000;

private:
    juce::String englishFor (const juce::String& key) const;

    const Map translations;
    const juce::String fileName;
    const juce::String name;
    const bool rightToLeft;

    mutable std::mutex cacheLock;
    mutable Map englishCache;
};
