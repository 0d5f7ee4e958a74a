/*
 * Answers text lookups from a map fixed at construction and falls back to an English text made
 * from the key itself. Translate tries the map first, then englishFor, which looks in the cache
 * and calls DeriveEnglish on a miss. Only the cache changes after construction, so the lock guards
 * nothing else.
 */
#include "text/LanguageTable.h"

#include "core/TextEncoding.h"

namespace
{
    // Hash slots the cache of derived texts starts with.
    constexpr std::size_t initialCacheSlots = 101;

    // Stands for a "/" of the text while the path is cut at its last "/".
    constexpr const char* slashPlaceholder = "__";
    constexpr const char* escapedSlash = "//";
}

LanguageTable::LanguageTable()
    : LanguageTable (Map {}, {}, {}, false)
{
}

LanguageTable::LanguageTable (Map t, juce::String file, juce::String languageName, bool rtl)
    : translations (std::move (t)),
      fileName (std::move (file)),
      name (std::move (languageName)),
      rightToLeft (rtl)
{
    englishCache.reserve (initialCacheSlots);
}

juce::String LanguageTable::Translate (const juce::String& key) const
{
    if (key.isEmpty())
        return {};

    const auto found = translations.find (key);
    if (found != translations.end())
        return found->second;

    return englishFor (key);
}

bool LanguageTable::HasTranslation (const juce::String& key) const
{
    return translations.find (key) != translations.end();
}

juce::String LanguageTable::englishFor (const juce::String& key) const
{
    {
        const std::lock_guard<std::mutex> lock (cacheLock);
        const auto cached = englishCache.find (key);
        if (cached != englishCache.end())
            return cached->second;
    }

    // Derived without holding the lock, so two threads may both work on one key; their results are
    // equal and emplace keeps the first.
    juce::String english = DeriveEnglish (key);
    if (rightToLeft)
        english = Corvantix::ReverseUtf8 (english);

    const std::lock_guard<std::mutex> lock (cacheLock);
    if (englishCache.size() < maxCachedEnglishTexts)
        englishCache.emplace (key, english);
    return english;
}

juce::String LanguageTable::DeriveEnglish (const juce::String& key)
{
    // For example "Menu/Feed//min" becomes "Menu/Feed__min", is cut to "Feed__min" and ends as
    // "Feed/min". A key without a single "/" passes the cut whole.
    return key.replace (escapedSlash, slashPlaceholder)
              .fromLastOccurrenceOf ("/", false, false)
              .replace (slashPlaceholder, "/");
}
