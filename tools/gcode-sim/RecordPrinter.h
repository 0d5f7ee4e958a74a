#pragma once

#include "interpreter/exec/InterpreterCmdCls.h"

#include <cstdio>
#include <string>

namespace MotionCmd
{
class Data;
}

/** The command sink of the stand-alone simulation: it takes every record the
    interpreter hands over and prints it as one line, "N" and the one-based
    program line, the record type's display name, the end position in machine
    coordinates as axis words and the fields that define the record's path and
    speed. Numbers use the system's six-decimal form, whatever the locale. */
class RecordPrinter : public Interpreter::InterpreterCmdCls
{
public:
    explicit RecordPrinter (std::FILE* out) : output (out) {}

    int AddCmd (MotionCmd::Data* record) override;

    /** The text line of one record, without the line end. */
    static std::string Format (const MotionCmd::Data& record);

    long count = 0;

private:
    std::FILE* output;
};
