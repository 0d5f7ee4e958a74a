#pragma once

#include "globals/MyGlobalsCls.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsText.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace CorvantixTest
{
/** A global object of its own, with its own settings record and a profile in a
    fresh temporary folder, so that settings tests touch neither MySettings nor
    the real profile. */
struct SettingsFixture
{
    juce::TemporaryFile tempRoot { "settings-test" };
    juce::File root = tempRoot.getFile();
    std::unique_ptr<MyGlobalsCls> globals = std::make_unique<MyGlobalsCls>();
    std::unique_ptr<SettingsStruct> record = std::make_unique<SettingsStruct>();

    SettingsFixture()
    {
        root.createDirectory();
        std::memset (record.get(), 0, sizeof (SettingsStruct));
        globals->settingsRecord = record.get();
        globals->profilesFolder = root.getChildFile ("Profiles").getFullPathName() + "/";
        globals->profileName = "Test";
        globals->GetProfileFolder().createDirectory();
    }

    ~SettingsFixture() { root.deleteRecursively(); }

    juce::File settingsFile() const { return globals->GetSettingsFile(); }

    /** The store's text for key, or "<missing>". */
    juce::String stored (const juce::String& key) const
    {
        return globals->settingsStore.getValue (key, "<missing>");
    }
};

/** The field table entry of key, or null. */
inline const SettingsKeys::FieldInfo* findField (const char* key)
{
    int n = 0;
    auto* table = SettingsKeys::GetFieldTable (n);
    for (int i = 0; i < n; ++i)
        if (std::strcmp (table[i].key, key) == 0)
            return table + i;
    return nullptr;
}

/** Element index of a numeric field of the record, as a double. */
inline double numericField (const SettingsStruct& s, const SettingsKeys::FieldInfo& f, int index)
{
    auto* base = reinterpret_cast<const char*> (&s) + f.offset;
    switch (f.kind)
    {
        case SettingsKeys::Kind::Int:
        case SettingsKeys::Kind::Flag:
        case SettingsKeys::Kind::Choice:  return reinterpret_cast<const int32_t*> (base)[index];
        case SettingsKeys::Kind::Float:   return reinterpret_cast<const float*> (base)[index];
        case SettingsKeys::Kind::Double:  return reinterpret_cast<const double*> (base)[index];
        case SettingsKeys::Kind::Colour:  return reinterpret_cast<const uint32_t*> (base)[index];
        case SettingsKeys::Kind::Text:    break;
    }
    return 0.0;
}

inline juce::String textField (const SettingsStruct& s, const SettingsKeys::FieldInfo& f)
{
    auto* base = reinterpret_cast<const wchar_t*> (reinterpret_cast<const char*> (&s) + f.offset);
    return SettingsText::FromField (base, (size_t) f.textSize);
}

/** The stored name of element index of a field ("key" or "key" + index). */
inline juce::String storedName (const SettingsKeys::FieldInfo& f, int index)
{
    return f.count > 0 ? juce::String (f.key) + juce::String (index) : juce::String (f.key);
}

/** Restores an environment variable when the test ends. */
class ScopedEnv
{
public:
    explicit ScopedEnv (const char* variableName) : name (variableName)
    {
        if (const char* v = std::getenv (name))
        {
            had = true;
            value = v;
        }
    }

    ~ScopedEnv()
    {
        if (had)
            setenv (name, value.c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    bool had = false;
    std::string value;
};
}
