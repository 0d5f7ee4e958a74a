#pragma once

/*  The wall-clock time stamp of the motion engine and the controllers, for
    time stamps and time-outs. It follows the system clock, so it jumps when
    the clock is set; use it where a wall time is meant. */
namespace Corvantix
{
/** Seconds since the Unix epoch with microsecond resolution. */
double GetTimeSeconds();
}
