#pragma once

#include "import/worker/ImportJob.h"

#include <juce_core/juce_core.h>

/** A converter of one input format into a G-code program: the work step that
    the worker frame (ImportWorker) runs on its own thread. The converter
    copies its options when it is made and refers to nothing of its caller's
    afterwards; the frame owns it from Start on and destroys it on the worker
    thread when the work has ended.

    Convert reads the input, calls job.BeginOutput() once the input is open,
    writes the program into job.GetOutput() and reports progress before each
    piece of work, stopping when the answer is false. It may throw: the frame
    turns any exception into a failed import. */
class ImportConverter
{
public:
    virtual ~ImportConverter() = default;

    /** The input file; the program takes its name. */
    virtual juce::File GetInputFile() const = 0;
    /** The format's name ("DXF", "CSV"), for messages. */
    virtual juce::String GetFormatName() const = 0;

    virtual ImportResult Convert (ImportJob& job) = 0;
};
