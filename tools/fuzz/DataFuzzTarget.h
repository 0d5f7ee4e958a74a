#pragma once

#include <cstddef>
#include <cstdint>

/*  The fuzz target of the line parser and of the data files the interpreter
    and the settings read. One input is one file: its first byte says what
    kind of file the rest is, so that one corpus and one mutator cover them
    all (a byte of another value reads the rest as a program):

        'P'  a G-code program, read as a file is read and simulated as
             File/Open does, with loop and line limits
        'T'  a tool table          'C'  a coordinate-system table
        'A'  a parameters file     'S'  a settings file

    Any result is fine; a crash, a hang or a sanitizer report is the finding.
    The libFuzzer entry point (built with CORVANTIX_FUZZ) and the corpus test
    call the same RunOneInput. */
namespace CorvantixFuzz
{
/** Makes the tables and the default settings the interpreter needs; once per
    process, before the first RunOneInput (RunOneInput calls it too). */
void Initialise();

/** Reads one input; always 0. */
int RunOneInput (const uint8_t* data, size_t size);
}
