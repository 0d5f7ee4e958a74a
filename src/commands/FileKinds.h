#pragma once

#include <juce_core/juce_core.h>

/** The kinds of file the operator picks or opens: a small number that says
    how a file is chosen (the chooser's filter, default extension and
    starting folder) and what opening it does (a G-code program, one of the
    importers, or a settings file). Pure functions of their arguments; any
    thread. */
namespace FileKinds
{
enum Kind : int
{
    kindGiven = 0,          ///< chooser: extension and filter are the caller's; by extension: a G-code program
    kindOpenable = 1,       ///< everything that can be opened ("*")
    kindGCode = 2,
    kindDxf = 3,
    kindPlt = 4,
    kindSvg = 5,
    kindGerber = 10,
    kindNcDrill = 11,
    kindCsv = 12,
    kindImage = 13,
    kindMidi = 20,
    kindStl = 21,
    kindPython = 22,
    kindText = 29,
    kindZip = 30,
    kindPoints = 40,
    kindCoordinateSystems = 50,
    kindToolTable = 60,
    kindToolTableCsv = 61,
    kindToolTableCsvTsv = 62,
    kindSettings = 1001
};

/** The kinds up to this one are opened as programs or imports; above it, settings. */
constexpr int lastOpenableKind = 1000;

/** What the chooser takes from a kind. */
struct ChooserKind
{
    juce::String defaultExtension;  ///< with its dot; empty for none
    /** Pairs of a description and a ";"-separated pattern list, all joined by "|". */
    juce::String filter;
    /** Without a starting folder of its own the chooser starts in the folder
        of the last opened program. */
    bool lastFolder = false;
    /** The name a save chooser offers when its start file names none: the
        kind's word ("Points"), or for the kinds a loaded program is written
        as, the program's name (the word when none is loaded), and for the
        profile's own files the profile's name. */
    juce::String saveName;
    enum class SaveNameFrom { kind, program, profile };
    SaveNameFrom saveNameFrom = SaveNameFrom::kind;
};

/** The chooser's extension, filter and folder rule of a kind; kind 0 gives
    empty texts (the caller's stay), an unknown kind those of everything
    openable. */
ChooserKind GetChooserKind (int kind);

/** The kind of a file by its extension (with the leading dot), compared whole
    and ignoring case: 0 for a G-code program (any extension not listed,
    none included; kind 2 is never returned), 1 for "*". */
int GetFileKind (const juce::String& extension);
int GetFileKindOfFile (const juce::File& file);
/** Anything but a settings file: a program or an import. */
bool IsOpenableFileKind (const juce::File& file);
/** The kinds handed to an importer rather than loaded as a program. */
bool IsImportKind (int kind) noexcept;

/** The patterns of a filter's first pair, for a chooser that shows one
    pattern list ("*.dxf" of "DXF Files|*.dxf|All Files|*"); "*" when the
    filter holds no pattern. */
juce::String FirstPatterns (const juce::String& filter);
}
