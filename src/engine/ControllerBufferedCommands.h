#pragma once

#include <cstdint>

/** The buffered commands of a motion controller, one per kind of motion record
    the motion engine forwards: the seam through which every command reaches
    the machine.

    The controllers implement it (ControllerCls and its models), and so does
    the machine state, whose forwarders hand each command to the current
    controller. The commands and their parameters are listed once, in
    ControllerBufferedCommands.inc, which also gives the argument conventions.
    A command answers 1 when done and 0 when it failed or is not supported;
    the base here does nothing and answers 0, so an implementation overrides
    only the commands it carries out. */
class ControllerBufferedCommands
{
public:
    virtual ~ControllerBufferedCommands() = default;

#define CORVANTIX_BUFFERED_COMMAND(name, parameters, arguments) \
    virtual int name parameters { return 0; }
#include "engine/ControllerBufferedCommands.inc"
#undef CORVANTIX_BUFFERED_COMMAND
};
