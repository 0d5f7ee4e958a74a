// The whole-line check of the line parser: which code of the line claims
// which words, the modal motion for axis words without a motion code, and the
// rejection of lines whose codes compete for words, lack a required word or
// carry words that no code uses.

#include "interpreter/source/LineParseCls.h"

#include "interpreter/source/GMCodeTables.h"
#include "interpreter/state/ModalStateCls.h"

#include <cstdint>
#include <cstring>

namespace Interpreter
{

namespace
{
    // Tally slots: 0 non-word letters, 1..11 the axis letters, 12..26 the other
    // word letters, 27 the axis total.
    constexpr int tallyAxisTotal = 27;

    /** The tally slot and the record slot (-1: none; N has its own field) of
        every character, looked up in one table: the check of every program line
        asks for them many times. */
    struct LetterSlots
    {
        // The lookups cast to unsigned char and test for values below 128 before they index, so
        // bytes of multi-byte characters never reach these arrays. The signed type is needed for
        // the -1 in word.
        int8_t tally[128];
        int8_t word[128];
    };

    // Fills both tables with their "no slot" values first and then enters the known letters, so a
    // character missing from either list stays 0 or -1.
    constexpr LetterSlots makeLetterSlots()
    {
        using W = LineParseCls::Word;
        LetterSlots s {};
        for (int i = 0; i < 128; ++i)
        {
            s.tally[i] = 0;
            s.word[i] = -1;
        }
        // The position in this string is the slot minus one: 'X' at index 0 gets 1, '^' at index
        // 10 gets 11, 'I' at index 11 gets 12. ClaimWords tells axis letters from the rest by that
        // border, so a new letter must go on the right side of it and the tally size must follow.
        const char tallyOrder[] = "XYZABCUVW@^IJKPQRDEHLNFSTM";
        for (int i = 0; tallyOrder[i] != 0; ++i)
            s.tally[(int) tallyOrder[i]] = (int8_t) (i + 1);

        struct Pair { char letter; W word; };
        // N is left out because the record keeps it in NPresent and N. Its word slot stays -1,
        // which is why FindMissingWord tests it separately and ClearWords cannot clear it.
        const Pair words[] = {
            { 'F', W::wF }, { 'S', W::wS }, { 'T', W::wT }, { 'X', W::wX }, { 'Y', W::wY }, { 'Z', W::wZ },
            { 'A', W::wA }, { 'B', W::wB }, { 'C', W::wC }, { 'U', W::wU }, { 'V', W::wV }, { 'W', W::wW },
            { 'I', W::wI }, { 'J', W::wJ }, { 'K', W::wK }, { 'P', W::wP }, { 'Q', W::wQ }, { 'R', W::wR },
            { 'D', W::wD }, { 'E', W::wE }, { 'H', W::wH }, { 'L', W::wL }, { '@', W::wPolarDist },
            { '^', W::wPolarAngle }, { 'M', W::wM },
        };
        for (const Pair& p : words)
            s.word[(int) p.letter] = (int8_t) p.word;
        return s;
    }

    constexpr LetterSlots letterSlots = makeLetterSlots();

    /** Tally slot of a letter: 1..11 the axis letters, 12..26 the other word letters, 0 anything else. */
    inline int tallySlot (char c)
    {
        return (unsigned char) c < 128 ? letterSlots.tally[(unsigned char) c] : 0;
    }

    /** The record slot of a word letter, or -1 (N has its own field). */
    inline int wordSlot (char c)
    {
        return (unsigned char) c < 128 ? letterSlots.word[(unsigned char) c] : -1;
    }

    static_assert (letterSlots.tally[(int) 'X'] == 1 && letterSlots.tally[(int) '^'] == 11
                       && letterSlots.tally[(int) 'I'] == 12 && letterSlots.tally[(int) 'M'] == 26,
                   "tally slots: 1..11 the axis letters, 12..26 the other word letters");

    // The polar letters @ and ^ are not in this list, although their tally slots lie in the axis
    // range. Code that loops over it must look at the polar words by itself, as CheckLine does.
    const char axisLetters[] = "XYZABCUVW";
}

bool LineParseCls::IsGWordAllowed (int code, char letter)
{
    const GCodeRow* row = FindGCodeRow (code);
    // The strnlen bound keeps the search inside the field. Letter 0 is refused first, so a caller
    // that has no letter gets false.
    return row != nullptr && letter != 0 && std::memchr (row->allowed, letter, strnlen (row->allowed, sizeof (row->allowed))) != nullptr;
}

bool LineParseCls::IsMWordAllowed (int code, char letter)
{
    const MCodeRow* row = FindMCodeRow (code);
    return row != nullptr && letter != 0 && std::memchr (row->allowed, letter, strnlen (row->allowed, sizeof (row->allowed))) != nullptr;
}

// Counts each letter that a code may use, whether or not the line has the word, and gives the
// first letter that clashes with an earlier claim, or 0. One tally runs through all codes of a
// line: the first code that lists X brings its count to 1, the second to 2, and X is returned. The
// walk stops there, so the letters after the clash are not counted.
char LineParseCls::ClaimWords (const char* letters, WordTally& tally)
{
    for (const char* p = letters; *p != 0; ++p)
    {
        const char c = *p;
        const int slot = tallySlot (c);

        if (slot >= 1 && slot <= 11)
        {
            // Counted before the clash test, so the total includes the claim that clashes.
            // CheckLine reads a total of 0 as "no code on this line takes axis words".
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
                // The answer is the letter that was claimed twice, not the one being claimed:
                // after D, D the claim of E returns 'D'.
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
            // Letters without a slot, such as '*', can repeat freely. No later test reads this
            // count.
            ++tally.counts[0];
        }
    }
    return 0;
}

// Gives the first required letter that the line lacks, or 0 when all are there. The letters are
// joined by "and"; '*' alone is an "or" over the axes. With "*P", a line with X and P passes, and
// a line with X alone returns 'P'.
char LineParseCls::FindMissingWord (const char* letters) const
{
    for (const char* p = letters; *p != 0; ++p)
    {
        const char c = *p;

        if (c == '*')
        {
            // An E word counts as an axis here, while the polar words @ and ^ do not.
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
        // A letter without a record slot is passed over, since its presence cannot be looked up.
        if (slot >= 0 && ! Blk.Words[slot].present)
            return c;
    }
    return 0;
}

namespace
{
    /** The letters FindUnclaimedWord tries, in its order, with their record and tally slots. */
    struct UnclaimedOrder
    {
        // F, S, T and N are not among the 22 letters, so these words may stand on a line without a
        // code that claims them. The array has one more element for the closing NUL of the string.
        static constexpr int count = 22;
        char letter[count + 1];
        int8_t word[count];
        int8_t tally[count];
    };

    constexpr UnclaimedOrder makeUnclaimedOrder()
    {
        UnclaimedOrder o { "XYZABCUVW@^IJKPQRDEHLM", {}, {} };
        for (int i = 0; i < UnclaimedOrder::count; ++i)
        {
            o.word[i] = letterSlots.word[(int) o.letter[i]];
            o.tally[i] = letterSlots.tally[(int) o.letter[i]];
        }
        return o;
    }

    constexpr UnclaimedOrder unclaimedOrder = makeUnclaimedOrder();

    // Stops the build if a letter added to the order has no slot: a word slot of -1 would index
    // before Blk.Words, and tally slot 0 counts unrelated characters.
    static_assert ([] {
        for (int i = 0; i < UnclaimedOrder::count; ++i)
            if (unclaimedOrder.word[i] < 0 || unclaimedOrder.tally[i] <= 0)
                return false;
        return true;
    }(), "every letter of the order is a word letter with a tally slot");
}

char LineParseCls::FindUnclaimedWord (const WordTally& tally) const
{
    // Every line is checked and nearly every line passes: the test of all
    // letters is gathered into one bit per letter without a branch, and only a
    // line that fails looks for its first letter.
    uint32_t unclaimed = 0;
    for (int i = 0; i < UnclaimedOrder::count; ++i)
    {
        // The single & is deliberate: both sides are evaluated and no jump is needed. A word is
        // bad when it is on the line and no code has claimed its letter.
        const bool bad = Blk.Words[unclaimedOrder.word[i]].present & (tally.counts[unclaimedOrder.tally[i]] == 0);
        // Bit i stands for letter i of the order. If Z is the one unclaimed word, i is 2, the mask
        // is 4, and the search below stops at 2 and returns 'Z'. The 22 letters fit the 32 bits.
        unclaimed |= (uint32_t) bad << i;
    }
    if (unclaimed == 0)
        return 0;

    // The mask is not zero here, so the loop must meet a set bit.
    int first = 0;
    while ((unclaimed & (1u << first)) == 0)
        ++first;
    return unclaimedOrder.letter[first];
}

// Takes words off the record and gives the number that were present. The values stay and just the
// present flag drops, so a letter named twice is counted once. With "*P" and a line of X, Y and P
// the answer is 3.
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
            // Here '*' includes the polar words but not E, the reverse of its meaning in
            // FindMissingWord.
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

// Claims the letters of a G code and then looks for its required words. Gives 0 when the code fits
// the line or is negative, which marks an empty group, and 1 after reporting an error.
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
    // Just H is excused. The walk stops at its first clash, so another shared letter that comes
    // earlier in the list is still reported.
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

// Does for an M code what CheckG does for a G code, but with a milder clash rule and with an
// answer for codes that have no table row.
int LineParseCls::CheckM (int code, WordTally& tally)
{
    if (code < 0)
        return 0;

    const MCodeRow* row = FindMCodeRow (code);

    if (row == nullptr)
    {
        // A code without a row claims nearly all letters, so it fails beside a code that already
        // claimed one of them, except that D and E bear a second claim. The claimed axis letters
        // also make the axis total non-zero, so CheckLine adds no modal motion to such a line.
        if (ClaimWords ("ABCIJKDEFHLMPQRSTUVWXYZ", tally) != 0)
            return fail ("CheckM", "Commands that use same words are not allowed");
        return 0;
    }

    const char clash = ClaimWords (row->allowed, tally);
    if (clash != 0)
    {
        // A clash matters here only if the word is on the line: two M codes whose lists share just
        // P can stand together as long as no P is written.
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

// Turns the E word into a rotary axis word chosen by the selected tool: 2 gives B, 3 gives C, and
// any other tool or a missing state gives A. With tool 3, E5 becomes C5. A line that already has
// A, B or C is refused, since the value could overwrite one of them.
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
    // The value must be taken over before the next line clears the E word.
    Blk.Words[target] = { true, Blk.Words[wE].value };
    Blk.Words[wE] = { false, 0.0 };
    return 0;
}

// Decides whether the codes and words of a line fit together, and may change the record on the
// way: E can become an axis word and an implied motion is stored in the motion group. The order
// matters, because claims and required words are judged on the record after the E change, and
// unclaimed words only after the implied motion has made its claims.
int LineParseCls::CheckLine()
{
    WordTally tally {};
    int* G = Blk.G;
    int* M = Blk.M;
    const bool offset = G[GGroup::toolLength] == GCode::G43 || G[GGroup::toolLength] == GCode::G44;

    if (Opts.UseEWord && Blk.Words[wE].present)
    {
        const int m = G[GGroup::motion];
        // With an H word on the line, E stays an E word for these motions. The second rule applies
        // only when the line has no motion code.
        const bool motionTakesE = (m == GCode::G0 || m == GCode::G1 || m == GCode::G2 || m == GCode::G3 || m == GCode::G28 || m == GCode::G30) && ! Blk.Words[wH].present;
        const bool otherTakesE = m < 0 && (G[GGroup::nonModal] == GCode::G9 || G[GGroup::offsetG52] == GCode::G52 || G[GGroup::offsetG92] == GCode::G92 || G[GGroup::offsetG92] == GCode::G92_1);
        if ((motionTakesE || otherTakesE) && ReplaceEWord() != 0)
            return fail ("CheckLine");
    }

    // H is the one word that a G0 or G1 may share with the tool length offset.
    const bool shareH = offset && (G[GGroup::motion] == GCode::G0 || G[GGroup::motion] == GCode::G1);
    for (int g = 0; g < gGroupCount; ++g)
        if (G[g] >= 0 && CheckG (G[g], tally, shareH) != 0)
            return fail ("CheckLine");

    for (int g = 0; g < mGroupCount; ++g)
        if (M[g] >= 0 && CheckM (M[g], tally) != 0)
            return fail ("CheckLine");

    // Read after the E change, so an E that became A, B or C counts as an axis word here.
    const bool polar = Blk.Words[wPolarDist].present || Blk.Words[wPolarAngle].present;
    bool axis = false;
    for (const char* a = axisLetters; *a != 0; ++a)
        axis = axis || Blk.Words[wordSlot (*a)].present;

    auto failAxis = [this]
    {
        std::string axisText;
        for (const char* a = axisLetters; *a != 0; ++a)
            if (Blk.Words[wordSlot (*a)].present)
                axisText += *a;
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

    // Zero means that no code on the line takes axis words. If such words are there, or I, J or K,
    // a motion has to be supplied for them.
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

            // With a code in this group no motion is added. Axis words then remain unclaimed and
            // FindUnclaimedWord rejects them below, so just I, J and K that some code claims get
            // through.
            if (M[9] >= 0)
            {
                if (polar)
                    return failPolar();
            }
            else
            {
                const int m = G[GGroup::motion];
                int r = 0;

                if (m == GCode::G80)
                {
                    r = CheckG (800, tally, offset);
                }
                else if (m >= 0)
                {
                    // A motion code that is written on the line but takes no axis words is not
                    // replaced by the modal one.
                    return fail ("CheckLine", "Unexpected");
                }
                else if (offset)
                {
                    G[GGroup::motion] = motionForToolOffset;
                    // H may clash here because the offset code has made its claim already.
                    r = CheckG (motionForToolOffset, tally, true);
                }
                else
                {
                    int modal = State != nullptr ? State->motionMode : 0;
                    // 800 is the cancelled state and moves nothing, so axis words need another
                    // motion: 10 (G1) if the option is set, else 0 (G0). After G1, where the mode
                    // is 10, a line with just Y5 gets motion 10.
                    if (modal == 800)
                        modal = Opts.ModalG80AsG1 != 0 ? 10 : 0;
                    G[GGroup::motion] = modal;
                    r = CheckG (modal, tally, false);
                }

                if (r != 0)
                    return fail ("CheckLine");
            }
        }
    }

    // A line with just P5 gets no motion, so P has a count of 0 and is reported here.
    const char unclaimed = FindUnclaimedWord (tally);
    if (unclaimed != 0)
    {
        const char letter[2] = { unclaimed, 0 };
        return fail ("CheckLine", "Word '%s' without command that uses it", letter);
    }

    if (! polar)
        return 0;

    const int plane = State != nullptr ? State->plane : 0;
    // The polar words take the place of the two axes of the plane, and the third axis stays free:
    // in plane 0, @10 with Z5 passes and @10 with X5 fails. For another plane number the order is
    // empty and nothing is refused.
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
