// The whole-line check of the line parser: which code of the line claims
// which words, the modal motion for axis words without a motion code, and the
// rejection of lines whose codes compete for words, lack a required word or
// carry words that no code uses.

#include "interpreter/source/LineParseCls.h"

#include "interpreter/source/GMCodeTables.h"
#include "interpreter/state/ModalStateCls.h"

#include <cstring>

namespace Interpreter
{

namespace
{
    // Tally slots: 0 non-word letters, 1..11 the axis letters, 12..26 the other
    // word letters, 27 the axis total.
    constexpr int tallyAxisTotal = 27;

    int tallySlot (char c)
    {
        switch (c)
        {
            case 'X': return 1; case 'Y': return 2; case 'Z': return 3; case 'A': return 4; case 'B': return 5;
            case 'C': return 6; case 'U': return 7; case 'V': return 8; case 'W': return 9; case '@': return 10;
            case '^': return 11; case 'I': return 12; case 'J': return 13; case 'K': return 14; case 'P': return 15;
            case 'Q': return 16; case 'R': return 17; case 'D': return 18; case 'E': return 19; case 'H': return 20;
            case 'L': return 21; case 'N': return 22; case 'F': return 23; case 'S': return 24; case 'T': return 25;
            case 'M': return 26;
            default: return 0;
        }
    }

    /** The record slot of a word letter, or -1 (N has its own field). */
    int wordSlot (char c)
    {
        using W = LineParseCls::Word;
        switch (c)
        {
            case 'F': return W::wF; case 'S': return W::wS; case 'T': return W::wT; case 'X': return W::wX;
            case 'Y': return W::wY; case 'Z': return W::wZ; case 'A': return W::wA; case 'B': return W::wB;
            case 'C': return W::wC; case 'U': return W::wU; case 'V': return W::wV; case 'W': return W::wW;
            case 'I': return W::wI; case 'J': return W::wJ; case 'K': return W::wK; case 'P': return W::wP;
            case 'Q': return W::wQ; case 'R': return W::wR; case 'D': return W::wD; case 'E': return W::wE;
            case 'H': return W::wH; case 'L': return W::wL; case '@': return W::wPolarDist;
            case '^': return W::wPolarAngle; case 'M': return W::wM;
            default: return -1;
        }
    }

    const char axisLetters[] = "XYZABCUVW";
}

bool LineParseCls::IsGWordAllowed (int code, char letter)
{
    const GCodeRow* row = FindGCodeRow (code);
    return row != nullptr && letter != 0 && std::memchr (row->allowed, letter, strnlen (row->allowed, sizeof (row->allowed))) != nullptr;
}

bool LineParseCls::IsMWordAllowed (int code, char letter)
{
    const MCodeRow* row = FindMCodeRow (code);
    return row != nullptr && letter != 0 && std::memchr (row->allowed, letter, strnlen (row->allowed, sizeof (row->allowed))) != nullptr;
}

char LineParseCls::ClaimWords (const char* letters, WordTally& tally)
{
    for (const char* p = letters; *p != 0; ++p)
    {
        const char c = *p;
        const int slot = tallySlot (c);

        if (slot >= 1 && slot <= 11)
        {
            ++tally.counts[tallyAxisTotal];
            if (++tally.counts[slot] > 1)
                return c;
        }
        else if (slot >= 12)
        {
            ++tally.counts[slot];
            // D and E may each be claimed twice; a claim of one stops the walk
            // once the other was claimed twice.
            if (c == 'D')
            {
                if (tally.counts[tallySlot ('E')] > 1)
                    return 'E';
            }
            else if (c == 'E')
            {
                if (tally.counts[tallySlot ('D')] > 1)
                    return 'D';
            }
            else if (tally.counts[slot] > 1)
            {
                return c;
            }
        }
        else
        {
            ++tally.counts[0];
        }
    }
    return 0;
}

char LineParseCls::FindMissingWord (const char* letters) const
{
    for (const char* p = letters; *p != 0; ++p)
    {
        const char c = *p;

        if (c == '*')
        {
            bool any = Blk.Words[wE].present;
            for (const char* a = axisLetters; *a != 0; ++a)
                any = any || Blk.Words[wordSlot (*a)].present;
            if (! any)
                return '*';
            continue;
        }

        if (c == 'N')
        {
            if (! Blk.NPresent)
                return c;
            continue;
        }

        const int slot = wordSlot (c);
        if (slot >= 0 && ! Blk.Words[slot].present)
            return c;
    }
    return 0;
}

char LineParseCls::FindUnclaimedWord (const WordTally& tally) const
{
    static constexpr char order[] = "XYZABCUVW@^IJKPQRDEHLM";
    for (const char* p = order; *p != 0; ++p)
    {
        const int slot = wordSlot (*p);
        if (slot >= 0 && Blk.Words[slot].present && tally.counts[tallySlot (*p)] == 0)
            return *p;
    }
    return 0;
}

int LineParseCls::ClearWords (const char* letters)
{
    int cleared = 0;
    auto clear = [this, &cleared] (int slot)
    {
        if (slot >= 0 && Blk.Words[slot].present)
        {
            Blk.Words[slot].present = false;
            ++cleared;
        }
    };

    for (const char* p = letters; *p != 0; ++p)
    {
        if (*p == '*')
        {
            for (const char* a = "XYZABCUVW@^"; *a != 0; ++a)
                clear (wordSlot (*a));
        }
        else
        {
            clear (wordSlot (*p));
        }
    }
    return cleared;
}

int LineParseCls::CheckG (int code, WordTally& tally, bool shareH)
{
    if (code < 0)
        return 0;

    const int value = code == motionForToolOffset ? 0 : code;
    if (value > 999)
        return fail ("CheckG", "Unexpected");

    const GCodeRow* row = FindGCodeRow (value);
    if (row == nullptr)
        return fail ("CheckG", "Unexpected");

    const char clash = ClaimWords (row->allowed, tally);
    if (clash != 0 && ! (clash == 'H' && shareH))
        return fail ("CheckG", "Commands that use same words are not allowed");

    const char missing = FindMissingWord (row->required);
    if (missing != 0)
    {
        const char letter[2] = { missing, 0 };
        return fail ("CheckG", "Command '%s' without required '%s' word", GCodeText (row->code).c_str(),
                     missing == '*' ? "AXIS" : letter);
    }
    return 0;
}

int LineParseCls::CheckM (int code, WordTally& tally)
{
    if (code < 0)
        return 0;

    const MCodeRow* row = FindMCodeRow (code);

    if (row == nullptr)
    {
        if (ClaimWords ("ABCIJKDEFHLMPQRSTUVWXYZ", tally) != 0)
            return fail ("CheckM", "Commands that use same words are not allowed");
        return 0;
    }

    const char clash = ClaimWords (row->allowed, tally);
    if (clash != 0)
    {
        const int slot = wordSlot (clash);
        if (slot >= 0 && Blk.Words[slot].present)
            return fail ("CheckM", "Commands that use same words are not allowed");
    }

    const char missing = FindMissingWord (row->required);
    if (missing != 0)
    {
        const char letter[2] = { missing, 0 };
        return fail ("CheckM", "Command '%s' without required '%s' word", MCodeText (row->code).c_str(), letter);
    }
    return 0;
}

int LineParseCls::ReplaceEWord()
{
    std::string present;
    for (const char* a = "ABC"; *a != 0; ++a)
        if (Blk.Words[wordSlot (*a)].present)
            present += *a;

    if (! present.empty())
        return fail ("ReplaceEWord", "Commands '%s' and '%s' can not be used in same line", "E", present.c_str());

    const int tool = State != nullptr ? State->selectedTool : 0;
    const Word target = tool == 2 ? wB : tool == 3 ? wC : wA;
    Blk.Words[target] = { true, Blk.Words[wE].value };
    Blk.Words[wE] = { false, 0.0 };
    return 0;
}

int LineParseCls::CheckLine()
{
    WordTally tally {};
    int* G = Blk.G;
    int* M = Blk.M;
    const bool offset = G[12] == 430 || G[12] == 440;

    if (Opts.UseEWord && Blk.Words[wE].present)
    {
        const int m = G[1];
        const bool motionTakesE = (m == 0 || m == 10 || m == 20 || m == 30 || m == 280 || m == 300) && ! Blk.Words[wH].present;
        const bool otherTakesE = m < 0 && (G[0] == 90 || G[15] == 520 || G[14] == 920 || G[14] == 921);
        if ((motionTakesE || otherTakesE) && ReplaceEWord() != 0)
            return fail ("CheckLine");
    }

    // H is the one word that a G0 or G1 may share with the tool length offset.
    const bool shareH = offset && (G[1] == 0 || G[1] == 10);
    for (int g = 0; g < gGroupCount; ++g)
        if (CheckG (G[g], tally, shareH) != 0)
            return fail ("CheckLine");

    for (int g = 0; g < mGroupCount; ++g)
        if (CheckM (M[g], tally) != 0)
            return fail ("CheckLine");

    const bool polar = Blk.Words[wPolarDist].present || Blk.Words[wPolarAngle].present;
    std::string axisText;
    for (const char* a = axisLetters; *a != 0; ++a)
        if (Blk.Words[wordSlot (*a)].present)
            axisText += *a;
    const bool axis = ! axisText.empty();

    auto failAxis = [this, &axisText]
    {
        return fail ("CheckLine", "Commands '%s' and '%s' can not be used in same line", "M", axisText.c_str());
    };
    auto failPolar = [this]
    {
        std::string text;
        if (Blk.Words[wPolarAngle].present)
            text += '^';
        if (Blk.Words[wPolarDist].present)
            text += '@';
        return fail ("CheckLine", "Commands '%s' and '%s' can not be used in same line", "M", text.c_str());
    };

    if (tally.counts[tallyAxisTotal] == 0)
    {
        bool fillMotion = true;

        if (axis || polar)
        {
            if (M[0] >= 0)
                return polar ? failPolar() : failAxis();
        }
        else if (! Blk.Words[wI].present && ! Blk.Words[wJ].present && ! Blk.Words[wK].present)
        {
            fillMotion = false;
        }
        else if (M[0] >= 0)
        {
            return failAxis();
        }

        if (fillMotion)
        {
            if (M[10] >= 0)
                return polar ? failPolar() : failAxis();

            if (M[9] >= 0)
            {
                if (polar)
                    return failPolar();
            }
            else
            {
                const int m = G[1];
                int r = 0;

                if (m == 800)
                {
                    r = CheckG (800, tally, offset);
                }
                else if (m >= 0)
                {
                    return fail ("CheckLine", "Unexpected");
                }
                else if (offset)
                {
                    G[1] = motionForToolOffset;
                    r = CheckG (motionForToolOffset, tally, true);
                }
                else
                {
                    int modal = State != nullptr ? State->motionMode : 0;
                    if (modal == 800)
                        modal = Opts.ModalG80AsG1 != 0 ? 10 : 0;
                    G[1] = modal;
                    r = CheckG (modal, tally, false);
                }

                if (r != 0)
                    return fail ("CheckLine");
            }
        }
    }

    const char unclaimed = FindUnclaimedWord (tally);
    if (unclaimed != 0)
    {
        const char letter[2] = { unclaimed, 0 };
        return fail ("CheckLine", "Word '%s' without command that uses it", letter);
    }

    if (! polar)
        return 0;

    const int plane = State != nullptr ? State->plane : 0;
    const char* order = plane == 0 ? "XY" : plane == 1 ? "YZ" : plane == 2 ? "ZX" : "";
    for (const char* p = order; *p != 0; ++p)
    {
        if (Blk.Words[wordSlot (*p)].present)
        {
            const char letter[2] = { *p, 0 };
            return fail ("CheckLine", "Polar coordinates and %s word not allowed", letter);
        }
    }
    return 0;
}

} // namespace Interpreter
