#pragma once

#include <juce_core/juce_core.h>

/** The stored names of a zip file's central directory, checked as bytes
    before the framework's zip reader turns them into strings: that reader
    takes every name for valid UTF-8 and reads past the end of one that is
    not. The walk over the directory is the framework reader's own (the end
    record searched backwards over the last MiB, its entry count and offset,
    the same bounds on each entry), so every name it would decode is checked
    here first. */
namespace ArchiveEntryNames
{
/** Empty when every name is well-formed UTF-8 (or the file has no directory
    the reader would find); otherwise why the archive is refused. */
juce::String Check (juce::InputStream& archive);
}
