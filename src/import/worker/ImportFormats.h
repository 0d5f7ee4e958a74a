#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class ImportConverter;
struct SettingsStruct;

/** The import formats: one row per converter with its name, the file
    extensions that select it and the factory that makes the converter for a
    file from a settings record (taken as a value: each converter reads its
    own option record and the program settings it needs from it, as a fresh
    profile's or the settings file's values). The command-line tool and the
    import commands that start by the file's kind choose through this table; a
    new importer adds its row in ImportFormats.cpp. */
struct ImportFormat
{
    const char* name;          ///< "DXF", "CSV"; what --format takes (any case)
    const char* extensions;    ///< lower case, ';' separated, without dots: "dxf"
    std::unique_ptr<ImportConverter> (*create) (const juce::File& file, const SettingsStruct& settings);
};

namespace ImportFormats
{
/** The row of that name (case ignored), or null. */
const ImportFormat* FindByName (const juce::String& name) noexcept;
/** The row whose extensions hold the file's extension (case ignored), or null. */
const ImportFormat* FindForFile (const juce::File& file) noexcept;
}
