#pragma once

/*  The process-wide source of random numbers: one 64-bit Mersenne Twister,
    created on first use and seeded once from the system's random device.
    The interpreter names its generated subroutines with it, the expression
    evaluator's random functions and the random texts draw from it.

    Drawing takes a lock, so any number of threads may draw at the same time;
    each draw is one step of the one generator. */
namespace Corvantix
{
/** A uniform double in [0, 1): the top 53 bits of one 64-bit draw scaled by
    2^-53, so 1.0 never comes out. */
double RandomDouble01();
}
