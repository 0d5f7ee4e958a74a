#pragma once

#include "interpreter/source/ParameterTableIf.h"

#include <string>

namespace Interpreter
{

/** The part of the interpreter's working modal state that the line parser
    reads and writes: units, plane, modal motion, selected tool, the global
    named parameters and the named texts, and the coordinate conversions of
    the TOMACHINE and TOWORK functions. */
class ParserStateIf
{
public:
    virtual ~ParserStateIf() = default;

    /** 1 = inches (after G20), anything else millimetres. */
    virtual int GetUnits() = 0;
    /** 0 XY, 1 YZ, 2 ZX. */
    virtual int GetPlane() = 0;
    /** The modal motion as the G value times ten (800 = G80). */
    virtual int GetMotionMode() = 0;
    virtual int GetSelectedTool() = 0;
    /** Clears the per-line value that block execution keeps for each new line. */
    virtual void ResetLineValue() = 0;
    /** The global named parameters. */
    virtual ParameterTableIf& GetParameters() = 0;
    /** The stored text of an exact name; false when there is none. */
    virtual bool GetNamedText (const std::string& name, std::string& text) = 0;
    /** Axis (0..8) of the machine position of the current program position with that axis replaced. */
    virtual double ToMachineAxis (double value, int axis) = 0;
    /** Axis (0..8) of the program position of the current machine position with that axis replaced. */
    virtual double ToWorkAxis (double value, int axis) = 0;
};

/** The application's expression evaluator as the line parser uses it for
    EXPR[...]: evaluate a text, give its numeric value or an error message. */
class LineExpressionEvaluatorIf
{
public:
    virtual ~LineExpressionEvaluatorIf() = default;
    /** True with the value on success; false with the evaluator's message. */
    virtual bool Evaluate (const std::string& text, double& value, std::string& message) = 0;
};

} // namespace Interpreter
