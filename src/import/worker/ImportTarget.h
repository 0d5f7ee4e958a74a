#pragma once

#include <juce_core/juce_core.h>

class GCodeText;

/** Where an import's program goes: the loaded program of the application (the
    global object implements it over the program and its line list), standard
    output in the command-line tool, a plain record in tests. The worker frame
    calls it from the worker thread, except ImportStarted, which runs on the
    thread that starts the import.

    Order for one import: ImportStarted, then PrepareOutput, then (once the
    converter has opened its input) CloseProgram, then Commit when the work
    succeeded, then ImportEnded in every case. */
class ImportTarget
{
public:
    virtual ~ImportTarget() = default;

    /** An import runs from now on: program starts are refused until ImportEnded. */
    virtual void ImportStarted() = 0;
    /** The converter is about to write into text: a target that writes the
        program out may set a block sink (GCodeText::SetBlockSink) so that the
        text is never held whole. Nothing by default. */
    virtual void PrepareOutput (GCodeText& text) {}
    /** The converter's input is open: the loaded program is discarded. */
    virtual void CloseProgram() = 0;
    /** The finished program: it replaces the program's lines in one step
        under the lines' lock, named after source. The target may take the
        text over (GCodeText::TakeText), so that a large program is never held
        twice; the frame does not read it afterwards. False when it could not
        be stored (the import then fails). */
    virtual bool Commit (const juce::File& source, GCodeText& text) = 0;
    /** The import has ended (committed, cancelled or failed). */
    virtual void ImportEnded() = 0;
};
