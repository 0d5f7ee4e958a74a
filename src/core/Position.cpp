/*
 * Converts positions to and from text, builds them from axis masks, and supplies the shared
 * constants and the scratch value for bad indices. Reading starts with every axis undefined and
 * fills in those named; writing leaves undefined axes out, so partial positions keep their gaps.
 */
#include "core/Position.h"

#include "core/AxisLetters.h"
#include "core/NumberUtils.h"

#include <juce_core/juce_core.h>

POSITION::POSITION (const char* mask) noexcept
{
    jassert (mask != nullptr);
    // Where jassert is compiled out, a null mask gives nine zeros.
    for (int i = 0; i < numAxes; ++i)
        axes[i] = (mask != nullptr && mask[i] != 0) ? 1.0 : 0.0;
}

double& POSITION::Scratch() noexcept
{
    // One value per thread, so that writes through bad indices on different
    // threads never race; reset on every hand-out so that a read gives 0 like Get.
    thread_local double scratch = 0.0;
    scratch = 0.0;
    return scratch;
}

const POSITION& POSITION::SharedUndefined()
{
    static const POSITION shared (Undefined());
    return shared;
}

const POSITION& POSITION::SharedZero()
{
    static const POSITION shared (Zero());
    return shared;
}

const POSITION& POSITION::SharedOne()
{
    static const POSITION shared (One());
    return shared;
}

POSITION POSITION::FromString (const char* text, bool* ok)
{
    POSITION p (Undefined());
    bool understood = false;
    const char* c = text != nullptr ? text : "";

    for (;;)
    {
        const char ch = *c;
        if (ch == '\0' || ch == '\n' || ch == '\r' || ch == '/' || ch == ';')
        {
            // Null, blank or comment-only text also ends here: ok is true with every axis
            // undefined.
            understood = true;
            break;
        }
        if (ch == ' ' || ch == '\t')
        {
            ++c;
            continue;
        }

        const int axis = AxisLetterToIndexAnyCase (ch);
        if (axis < 0)
            break;

        const char* numberStart = c + 1;
        const char* numberEnd = numberStart;
        const double value = Corvantix::StrToDouble (numberStart, &numberEnd);
        // Tested before storing, so a letter with no number or a non-finite one leaves its axis
        // untouched.
        if (numberEnd == numberStart || ! Def (value))
            break;

        // A repeated letter overwrites: "X1 X2" gives X = 2.
        p.axes[axis] = value;
        c = numberEnd;
    }

    if (ok != nullptr)
        *ok = understood;
    return p;
}

std::string POSITION::ToString() const
{
    std::string text;
    for (int i = 0; i < numAxes; ++i)
    {
        if (! Def (axes[i]))
            continue;
        text += AxisIndexToLetter (i);
        text += Corvantix::FormatDouble (axes[i], 6, false);
        // Tests the axis, not the last word written: X alone at 1 gives "X1.000000 " with its
        // blank.
        if (i != numAxes - 1)
            text += ' ';
    }
    return text;
}
