#include "globals/ProgramImportTarget.h"

#include "import/writer/GCodeText.h"
#include "interpreter/source/ProgramCls.h"

void ProgramImportTarget::ImportStarted()
{
    program.SetImporting (true);
}

void ProgramImportTarget::CloseProgram()
{
    program.Close();
}

bool ProgramImportTarget::Commit (const juce::File& source, const GCodeText& text)
{
    return program.SetImportedText (text.GetText().data(), text.GetText().size(),
                                    source.getFullPathName().toWideCharPointer());
}

void ProgramImportTarget::ImportEnded()
{
    program.SetImporting (false);
}
