#pragma once

#include "interpreter/state/ProgramDefaults.h"

#include <cstdint>
#include <string>

struct SettingsStruct;

namespace Interpreter
{

/** The settings one run of the interpreter works with, as values: the traverse
    rates and spindle synchronisation that complete the move records, the
    tolerances of arcs and warped lines, what the preview leaves out, the limits
    of its time estimate, the remote-control speed range, the operator's units
    and the start and end event scripts with what a start from a line restores.

    The program object fills it from the settings record when the settings are
    applied (FromRecord) and hands it to each run inside the run's options, so
    that nothing below reads the global record while a program runs. A default
    record is all zero and empty, as a settings record before any file is read. */
struct RunSettings
{
    double speedTraverse = 0.0;           ///< mm/min, rapid moves of linear axes
    double speedTraverseABC = 0.0;        ///< degrees/min, rapid moves of A B C alone
    int32_t spindleSync = 0;              ///< feed per revolution: 0 programmed speed, 1 index, 2 encoder
    double warpResolution = 0.0;          ///< mm, segment length of warped lines
    double curveTolerance = 0.0;          ///< mm, chord tolerance of arcs on a machine run
    double ui3DResolution = 0.0;          ///< mm, chord tolerance of arcs in the preview
    bool ui3DToolOff = false;             ///< the preview draws without the tool length offset
    int32_t ui3DHideSubLevel = 0;         ///< call depth above which the preview draws nothing, 0 none
    bool ui3DHideExternalSubs = false;    ///< the preview leaves out subroutines from files
    bool ui3DHideExternalMCode = false;   ///< the preview leaves out user M-code files
    double motionMaxAcceleration = 0.0;   ///< mm/s², path limit of the time estimate
    double motionMaxDeceleration = 0.0;
    double motorMaxAcceleration[9] = {};  ///< per axis X..W, mm/s² or degrees/s²
    double motorMaxDeceleration[9] = {};
    int32_t spindleRCLo = 0;              ///< revolutions per minute of the remote-control range
    int32_t spindleRCHi = 0;
    bool displayUnitsInch = false;        ///< the operator's units are inches
    bool eventStartFromState = false;     ///< a start from a line re-applies the run-up's modal state
    bool eventStartFromMist = false;      ///< ... and writes its mist, flood, spindle and position
    bool eventStartFromFlood = false;
    bool eventStartFromSpindle = false;
    bool eventStartFromPosition = false;
    std::string eventOnStart;             ///< UTF-8 name of the start event script, empty none
    std::string eventOnEnd;               ///< UTF-8 name of the end event script, empty none
    /** The modes a run given no modal state of its own starts its state with. */
    ProgramDefaults programDefaults;

    /** The values of a settings record. */
    static RunSettings FromRecord (const SettingsStruct& record);
};

} // namespace Interpreter
