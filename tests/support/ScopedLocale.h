#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace CorvantixTest
{
/** Switches the C and C++ global locales for the lifetime of the object and
    restores the previous ones afterwards. Used to show that number parsing and
    formatting do not follow the process locale. */
class ScopedLocale
{
public:
    explicit ScopedLocale (const char* name)
    {
        const char* previous = std::setlocale (LC_ALL, nullptr);
        previousC = previous != nullptr ? previous : "C";
        previousCpp = std::locale();
        ok = std::setlocale (LC_ALL, name) != nullptr;
        if (ok)
        {
            try { std::locale::global (std::locale (name)); }
            catch (...) { ok = false; }
        }
    }

    ~ScopedLocale()
    {
        std::setlocale (LC_ALL, previousC.c_str());
        std::locale::global (previousCpp);
    }

    /** True when the locale exists on this machine (the set-up generates de_DE.UTF-8). */
    bool isActive() const noexcept { return ok; }

    ScopedLocale (const ScopedLocale&) = delete;
    ScopedLocale& operator= (const ScopedLocale&) = delete;

private:
    std::string previousC;
    std::locale previousCpp;
    bool ok = false;
};

inline constexpr const char* germanLocale = "de_DE.UTF-8";
}
