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

bool ProgramImportTarget::Commit (const juce::File& source, GCodeText& text)
{
    // Taken over rather than copied: the import's blocks go while the one
    // string fills, and the string goes once the program's lines hold it.
    const std::string whole = text.TakeText();
    return program.SetImportedText (whole.data(), whole.size(), source.getFullPathName().toWideCharPointer());
}

void ProgramImportTarget::ImportEnded()
{
    program.SetImporting (false);
}
