#pragma once

#include <string>

namespace Corvantix::ExpressionUtils
{
/** The state reader of the cube solver: upper case, colour letters to face
    letters (W U, G F, Y D, O L), white space removed, then the six blocks of
    nine placed by their centre letters in the order U, R, F, D, L, B. Gives
    the empty text unless exactly 54 characters remain. */
std::string CubeReadState (const std::string& text);

/** The face turns that bring the state to the target (to the solved cube
    when target is null), by the two-phase algorithm: at most 24 moves, each
    written as the face letter, "2" or "'" for a half or counter-clockwise
    turn, and a blank. Empty when there is nothing to do, when a state is no
    valid cube, or when no answer was found within the limits. Runs on the
    caller's thread; the first solve of the process builds the tables. */
std::string CubeSolve (const std::string& state, const std::string* target);

/** Answers of one search of the two-phase algorithm for a valid piece state
    given as a state text; exposed for the benchmark and tests. */
class CubeSearch
{
public:
    static constexpr int maxLength = 24;
    static constexpr long timeLimitSeconds = 1000;

    /** The move text for a valid canonical state, empty when none was found. */
    static std::string Solve (const std::string& state);
};
}
