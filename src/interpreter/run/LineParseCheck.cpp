// The whole-line check of the line parser: which code of the line claims
// which words, the modal motion for axis words without a motion code, and the
// rejection of lines whose codes compete for words, lack a required word or
// carry words that no code uses.

#include "interpreter/run/LineParseCls.h"

#include "interpreter/run/BlockWords.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/state/ModalStateCls.h"

#include <cstdint>
#include <cstring>

namespace Interpreter
{

namespace
{
    /** The record slot (-1: none; N has its own field) and the tally bit (-1:
        no word letter) of every character, looked up in one table: the check
        of every program line asks for them many times. */
    struct LetterSlots
    {
        int8_t word[128];
        int8_t bit[128];
    };

    constexpr LetterSlots makeLetterSlots()
    {
        using W = LineParseCls::Word;
        LetterSlots s {};
        for (int i = 0; i < 128; ++i)
        {
            s.word[i] = -1;
            s.bit[i] = -1;
        }

        struct Pair { char letter; W word; };
        const Pair words[] = {
            { 'F', W::wF }, { 'S', W::wS }, { 'T', W::wT }, { 'X', W::wX }, { 'Y', W::wY }, { 'Z', W::wZ },
            { 'A', W::wA }, { 'B', W::wB }, { 'C', W::wC }, { 'U', W::wU }, { 'V', W::wV }, { 'W', W::wW },
            { 'I', W::wI }, { 'J', W::wJ }, { 'K', W::wK }, { 'P', W::wP }, { 'Q', W::wQ }, { 'R', W::wR },
            { 'D', W::wD }, { 'E', W::wE }, { 'H', W::wH }, { 'L', W::wL }, { '@', W::wPolarDist },
            { '^', W::wPolarAngle }, { 'M', W::wM },
        };
        for (const Pair& p : words)
        {
            s.word[(int) p.letter] = (int8_t) p.word;
            s.bit[(int) p.letter] = (int8_t) p.word;
        }
        s.bit[(int) 'N'] = (int8_t) LineParseCls::tallyBitN;
        return s;
    }

    constexpr LetterSlots letterSlots = makeLetterSlots();

    static_assert (LineParseCls::tallyBitN < 32, "one tally bit per letter");

    /** The record slot of a word letter, or -1 (N has its own field). */
    inline int wordSlot (char c)
    {
        return (unsigned char) c < 128 ? letterSlots.word[(unsigned char) c] : -1;
    }

    /** The tally bit of a word letter or N, or -1. */
    inline int tallyBit (char c)
    {
        return (unsigned char) c < 128 ? letterSlots.bit[(unsigned char) c] : -1;
    }

    constexpr uint32_t wordBit (int word) { return 1u << word; }

    constexpr uint32_t axisWordBits = wordBit (LineParseCls::wX) | wordBit (LineParseCls::wY)
                                      | wordBit (LineParseCls::wZ) | wordBit (LineParseCls::wA)
                                      | wordBit (LineParseCls::wB) | wordBit (LineParseCls::wC)
                                      | wordBit (LineParseCls::wU) | wordBit (LineParseCls::wV)
                                      | wordBit (LineParseCls::wW);
    constexpr uint32_t polarWordBits = wordBit (LineParseCls::wPolarDist) | wordBit (LineParseCls::wPolarAngle);
    constexpr uint32_t dBit = wordBit (LineParseCls::wD);
    constexpr uint32_t eBit = wordBit (LineParseCls::wE);

    const char axisLetters[] = "XYZABCUVW";

    constexpr uint32_t wordBits = (1u << LineParseCls::wordCount) - 1;
    constexpr uint32_t gSlotBits = (1u << LineParseCls::gGroupCount) - 1;
    constexpr uint32_t mSlotBits = (1u << LineParseCls::mGroupCount) - 1;

    /** The words present in the record, one bit per Word: only the words
        the block marks as set are looked at. */
    inline uint32_t presentWords (const LineParseCls::Block& block)
    {
        uint32_t present = 0;
        for (uint32_t look = block.WordsSet & wordBits; look != 0; look &= look - 1)
        {
            const uint32_t bit = look & (0u - look);
            if (block.Words[LowestBit (bit)].present)
                present |= bit;
        }
        return present;
    }

    /** Claims the letters one by one. A letter claimed a second time stops the
        walk and is answered; D and E may each be claimed twice, and a claim of
        one stops the walk once the other was claimed twice. Characters that are
        no word letter claim nothing. */
    char claimLetters (const char* letters, LineParseCls::WordTally& tally)
    {
        for (const char* p = letters; *p != 0; ++p)
        {
            const char c = *p;
            const int bit = tallyBit (c);
            if (bit < 0)
                continue;

            const uint32_t mask = 1u << bit;
            if (c == 'D')
            {
                tally.claimed |= mask;
                ++tally.dClaims;
                if (tally.eClaims > 1)
                    return 'E';
            }
            else if (c == 'E')
            {
                tally.claimed |= mask;
                ++tally.eClaims;
                if (tally.dClaims > 1)
                    return 'D';
            }
            else
            {
                if ((tally.claimed & mask) != 0)
                    return c;
                tally.claimed |= mask;
            }
        }
        return 0;
    }

    /** What a code row claims, gathered once from its letters. A row is plain
        when no letter repeats and it holds at most one of D and E: its claim is
        then one mask when it meets no earlier claim. */
    struct RowClaim
    {
        uint32_t mask;
        bool plain;
    };

    RowClaim makeRowClaim (const char* letters, size_t size)
    {
        RowClaim claim { 0, true };
        for (size_t i = 0; i < size && letters[i] != 0; ++i)
        {
            const int bit = tallyBit (letters[i]);
            if (bit < 0)
                continue;
            if ((claim.mask & (1u << bit)) != 0)
                claim.plain = false;
            claim.mask |= 1u << bit;
        }
        if ((claim.mask & (dBit | eBit)) == (dBit | eBit))
            claim.plain = false;
        return claim;
    }

    struct RowClaims
    {
        RowClaim g[GCodeTableSize];
        RowClaim m[MCodeTableSize];
    };

    /** The claims of the table rows; the tables are constant, so they are gathered once. */
    const RowClaims& rowClaims()
    {
        static const RowClaims claims = []
        {
            RowClaims c {};
            for (int r = 0; r < GCodeTableSize; ++r)
                c.g[r] = makeRowClaim (GCodeTable[r].allowed, sizeof (GCodeTable[r].allowed));
            for (int r = 0; r < MCodeTableSize; ++r)
                c.m[r] = makeRowClaim (MCodeTable[r].allowed, sizeof (MCodeTable[r].allowed));
            return c;
        }();
        return claims;
    }

    /** claimLetters for the letters of a table row: the walk is taken only when
        it could stop or meets D or E counts that could stop it. */
    inline char claimRow (const RowClaim& claim, const char* letters, LineParseCls::WordTally& tally)
    {
        const bool meets = (claim.mask & tally.claimed & ~(dBit | eBit)) != 0;
        const bool dStops = (claim.mask & dBit) != 0 && tally.eClaims > 1;
        const bool eStops = (claim.mask & eBit) != 0 && tally.dClaims > 1;
        if (! claim.plain || meets || dStops || eStops)
            return claimLetters (letters, tally);

        tally.claimed |= claim.mask;
        tally.dClaims += (claim.mask & dBit) != 0 ? 1 : 0;
        tally.eClaims += (claim.mask & eBit) != 0 ? 1 : 0;
        return 0;
    }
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
    return claimLetters (letters, tally);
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

namespace
{
    /** The letters CheckLine looks for an unclaimed word among, in its order:
        every word letter but F, S and T. */
    const char unclaimedOrder[] = "XYZABCUVW@^IJKPQRDEHLM";

    constexpr uint32_t unclaimedCandidates = ((1u << LineParseCls::wordCount) - 1)
                                             & ~(wordBit (LineParseCls::wF) | wordBit (LineParseCls::wS)
                                                 | wordBit (LineParseCls::wT));

    /** The first word of unclaimedOrder that is present and unclaimed, or 0. */
    char firstUnclaimed (uint32_t present, const LineParseCls::WordTally& tally)
    {
        // Nearly every line passes: only a line that fails looks for its first letter.
        const uint32_t unclaimed = present & ~tally.claimed & unclaimedCandidates;
        if (unclaimed == 0)
            return 0;
        for (const char* p = unclaimedOrder; *p != 0; ++p)
            if ((unclaimed & (1u << wordSlot (*p))) != 0)
                return *p;
        return 0;
    }
}

int LineParseCls::ClearWords (const char* letters)
{
    return RunState::ClearWords (letters);
}

// Beside the letter table that the check uses too.
int RunState::ClearWords (const char* letters)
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

    // The row's place is read from the index again: dividing it out of the
    // row's address costs more.
    const char clash = claimRow (rowClaims().g[GCodeRowIndex[value]], row->allowed, tally);
    if (clash != 0 && ! (clash == 'H' && shareH))
        return fail ("CheckG", "Commands that use same words are not allowed");

    // Most codes require no word.
    const char missing = row->required[0] != 0 ? FindMissingWord (row->required) : 0;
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
        if (claimLetters ("ABCIJKDEFHLMPQRSTUVWXYZ", tally) != 0)
            return fail ("CheckM", "Commands that use same words are not allowed");
        return 0;
    }

    const char clash = claimRow (rowClaims().m[MCodeRowIndex[code]], row->allowed, tally);
    if (clash != 0)
    {
        const int slot = wordSlot (clash);
        if (slot >= 0 && Blk.Words[slot].present)
            return fail ("CheckM", "Commands that use same words are not allowed");
    }

    const char missing = row->required[0] != 0 ? FindMissingWord (row->required) : 0;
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
    Blk.SetWord (target, Blk.Words[wE].value);
    Blk.Words[wE] = { false, 0.0 };
    return 0;
}

int LineParseCls::CheckLine()
{
    WordTally tally {};
    int* G = Blk.G;
    int* M = Blk.M;
    const bool offset = G[GGroup::toolLength] == GCode::G43 || G[GGroup::toolLength] == GCode::G44;

    if (Opts.UseEWord && Blk.Words[wE].present)
    {
        const int m = G[GGroup::motion];
        const bool motionTakesE = (m == GCode::G0 || m == GCode::G1 || m == GCode::G2 || m == GCode::G3 || m == GCode::G28 || m == GCode::G30) && ! Blk.Words[wH].present;
        const bool otherTakesE = m < 0 && (G[GGroup::nonModal] == GCode::G9 || G[GGroup::offsetG52] == GCode::G52 || G[GGroup::offsetG92] == GCode::G92 || G[GGroup::offsetG92] == GCode::G92_1);
        if ((motionTakesE || otherTakesE) && ReplaceEWord() != 0)
            return fail ("CheckLine");
    }

    NoteMarksRead (Blk);

    // H is the one word that a G0 or G1 may share with the tool length offset.
    const bool shareH = offset && (G[GGroup::motion] == GCode::G0 || G[GGroup::motion] == GCode::G1);
    // In slot order, as the tally's first clash decides the message; a line
    // holds few codes, so only the slots the block marks as set are visited
    // (a slot emptied since holds -1, which the checks pass over). The
    // non-modal slot is always marked and nearly always empty: an empty slot
    // is passed over here, without a call.
    for (uint32_t look = Blk.GSet & gSlotBits; look != 0; look &= look - 1)
    {
        const int code = G[LowestBit (look)];
        if (code >= 0 && CheckG (code, tally, shareH) != 0)
            return fail ("CheckLine");
    }

    for (uint32_t look = Blk.MSet & mSlotBits; look != 0; look &= look - 1)
    {
        const int code = M[LowestBit (look)];
        if (code >= 0 && CheckM (code, tally) != 0)
            return fail ("CheckLine");
    }

    const uint32_t present = presentWords (Blk);
    const bool polar = (present & polarWordBits) != 0;
    const bool axis = (present & axisWordBits) != 0;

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

    if ((tally.claimed & (axisWordBits | polarWordBits)) == 0)
    {
        bool fillMotion = true;

        if (axis || polar)
        {
            if (M[MGroup::modalStore] >= 0)
                return polar ? failPolar() : failAxis();
        }
        else if (! Blk.Words[wI].present && ! Blk.Words[wJ].present && ! Blk.Words[wK].present)
        {
            fillMotion = false;
        }
        else if (M[MGroup::modalStore] >= 0)
        {
            return failAxis();
        }

        if (fillMotion)
        {
            if (M[MGroup::flow] >= 0)
                return polar ? failPolar() : failAxis();

            if (M[MGroup::userM] >= 0)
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
                    r = CheckG (GCode::G80, tally, offset);
                }
                else if (m >= 0)
                {
                    return fail ("CheckLine", "Unexpected");
                }
                else if (offset)
                {
                    Blk.SetG (GGroup::motion, motionForToolOffset);
                    r = CheckG (motionForToolOffset, tally, true);
                }
                else
                {
                    int modal = State != nullptr ? State->motionMode : 0;
                    if (modal == GCode::G80)
                        modal = Opts.ModalG80AsG1 != 0 ? GCode::G1 : GCode::G0;
                    Blk.SetG (GGroup::motion, modal);
                    r = CheckG (modal, tally, false);
                }

                if (r != 0)
                    return fail ("CheckLine");
            }
        }
    }

    // The checks of the codes change no word: the words present above stand.
    const char unclaimed = firstUnclaimed (present, tally);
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
