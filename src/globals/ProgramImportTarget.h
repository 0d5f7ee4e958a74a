#pragma once

#include "import/worker/ImportTarget.h"

namespace Interpreter
{
class ProgramCls;
}

/** The loaded program as the target of the imports: while a converter runs
    the program counts as importing (runs are refused), the converter's open
    input closes it, and the finished program replaces its text in one step
    under the lines' lock. Called from the import's worker thread. */
class ProgramImportTarget : public ImportTarget
{
public:
    explicit ProgramImportTarget (Interpreter::ProgramCls& p) : program (p) {}

    void ImportStarted() override;
    void CloseProgram() override;
    bool Commit (const juce::File& source, GCodeText& text) override;
    void ImportEnded() override;

private:
    Interpreter::ProgramCls& program;
};
