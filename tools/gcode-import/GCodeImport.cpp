// gcode-import: the importers without a user interface.
//
//   gcode-import [--settings FILE] [--format NAME] [--quiet] INPUT
//       runs the importer that the file's kind selects (its extension, or
//       --format: DXF, CSV, ...) with the import options of the settings file
//       (else a fresh profile's), in the same worker frame and writer as
//       File/Import, and writes the G-code program to standard output; with
//       --quiet only one summary line: lines, bytes, seconds.
//
// A failed import prints its reason on standard error and exits with 1; a
// usage error or an unreadable settings file exits with 2.
//
// The program is not held whole: each block of its text goes, as it fills,
// to an unnamed temporary file (counted only, with --quiet), which is copied
// to standard output once the import has succeeded, so a failed import
// prints no part of a program.

#include "core/NumberUtils.h"
#include "core/SignalCallback.h"
#include "globals/MyGlobalsCls.h"
#include "import/worker/ImportConverter.h"
#include "import/worker/ImportFormats.h"
#include "import/worker/ImportTarget.h"
#include "import/worker/ImportWorker.h"
#include "import/writer/GCodeText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace
{
int usage()
{
    std::fputs ("usage: gcode-import [--settings FILE] [--format NAME] [--quiet] INPUT\n", stderr);
    return 2;
}

/** The program goes to this tool's output instead of a loaded program: its
    blocks are spooled as they fill, only their counts are kept. */
class CapturedProgram : public ImportTarget
{
public:
    explicit CapturedProgram (bool keepText) : keep (keepText) {}
    ~CapturedProgram() override
    {
        if (spool != nullptr)
            std::fclose (spool);
    }

    void ImportStarted() override {}
    void PrepareOutput (GCodeText& program) override
    {
        if (keep && spool == nullptr)
            spool = std::tmpfile();
        std::FILE* to = spool;
        const bool keepText = keep;
        program.SetBlockSink ([to, keepText] (const std::string& block)
        {
            return ! keepText || (to != nullptr && std::fwrite (block.data(), 1, block.size(), to) == block.size());
        });
    }
    void CloseProgram() override
    {
        lines = 0;
        bytes = 0;
        if (spool != nullptr)
            std::rewind (spool);
    }
    bool Commit (const juce::File&, GCodeText& program) override
    {
        if (! program.FlushBlocks() || (spool != nullptr && std::fflush (spool) != 0))
            return false;
        lines = program.GetLineCount();
        bytes = program.GetSize();
        return true;
    }
    void ImportEnded() override {}

    /** The spooled program to standard output; false when it could not be copied. */
    bool CopyToOutput()
    {
        if (spool == nullptr)
            return ! keep;
        std::rewind (spool);
        char buffer[65536];
        size_t left = bytes, got = 0;
        while (left > 0 && (got = std::fread (buffer, 1, std::min (left, sizeof (buffer)), spool)) > 0)
        {
            if (std::fwrite (buffer, 1, got, stdout) != got)
                return false;
            left -= got;
        }
        return left == 0;
    }

    int lines = 0;
    size_t bytes = 0;

private:
    const bool keep;
    std::FILE* spool = nullptr;
};

class EndCode : public Corvantix::SignalCallback
{
public:
    void Signal (int code) override { result.store (code); }
    std::atomic<int> result { -1 };
};
}

int main (int argc, char** argv)
{
    std::string settingsPath, formatName, inputPath;
    bool quiet = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--settings" && i + 1 < argc)
            settingsPath = argv[++i];
        else if (a == "--format" && i + 1 < argc)
            formatName = argv[++i];
        else if (a == "--quiet")
            quiet = true;
        else if (! a.empty() && a[0] == '-')
            return usage();
        else if (inputPath.empty())
            inputPath = a;
        else
            return usage();
    }
    if (inputPath.empty())
        return usage();

    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File input = cwd.getChildFile (juce::String::fromUTF8 (inputPath.c_str()));

    if (! settingsPath.empty())
    {
        const juce::File settingsFile = cwd.getChildFile (juce::String::fromUTF8 (settingsPath.c_str()));
        if (! MyGlobals.ReloadSettingsFrom (settingsFile))
        {
            std::fprintf (stderr, "Settings file can not be read: %s\n", settingsPath.c_str());
            return 2;
        }
    }
    else
    {
        MyGlobals.ReadSettings(); // every setting at its default
    }

    const ImportFormat* format = formatName.empty() ? ImportFormats::FindForFile (input)
                                                    : ImportFormats::FindByName (juce::String::fromUTF8 (formatName.c_str()));
    if (format == nullptr)
    {
        if (formatName.empty())
            std::fprintf (stderr, "No importer for this kind of file: %s (name one with --format)\n", inputPath.c_str());
        else
            std::fprintf (stderr, "Unknown import format: %s\n", formatName.c_str());
        return 2;
    }

    CapturedProgram program (! quiet);
    EndCode end;
    const auto start = std::chrono::steady_clock::now();
    {
        ImportWorker worker (program);
        if (! worker.Start (format->create (input, MySettings), nullptr, &end))
        {
            std::fprintf (stderr, "%s\n", ImportWorker::busyMessage);
            return 1;
        }
        worker.Wait (-1);
        if (end.result.load() != 0)
        {
            std::fprintf (stderr, "%s import of %s failed: %s\n", format->name, inputPath.c_str(),
                          worker.GetLastError().toRawUTF8());
            return 1;
        }
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    if (quiet)
        std::printf ("%d lines, %zu bytes, %s seconds\n", program.lines, program.bytes,
                     Corvantix::FormatDouble (seconds, 3, false).c_str());
    else if (! program.CopyToOutput())
    {
        std::fprintf (stderr, "the program could not be written to standard output\n");
        return 1;
    }
    return std::fflush (stdout) == 0 ? 0 : 1;
}
