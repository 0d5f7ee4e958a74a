#pragma once

#include "core/StringList.h"
#include "interpreter/exec/RunSettings.h"
#include "interpreter/run/LineTextCls.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Interpreter
{

/** What the parts of a run share: the record of the current line, the run
    options and the word slots. The run (LineParseCls) derives from this, so
    LineParseCls::Block and the rest keep their names, while the reader, the
    call flow and block execution include only this header and not the run's. */
struct LineParseTypes
{
    /** A letter word of the block: present flag and value as read (no unit
        conversion, no distance-mode resolution). */
    struct WordValue
    {
        bool present;
        double value;
    };

    /** Slots of the letter words in the block, in record order. */
    enum Word : int
    {
        wF, wS, wT, wX, wY, wZ, wA, wB, wC, wU, wV, wW, wI, wJ, wK, wP, wQ, wR, wD, wE, wH, wL,
        wPolarDist, wPolarAngle, wM, wordCount
    };

    static constexpr int gGroupCount = 21;
    static constexpr int mGroupCount = 11;
    static constexpr int lineBufferSize = LineTextCls::bufferSize;
    /** The G value that asks block execution for a G0 move beside G43/G44. */
    static constexpr int motionForToolOffset = 99430;

    /** The record of the current line. */
    struct Block
    {
        int G[gGroupCount];       ///< G value per modal group, -1 none
        int MCount;               ///< M codes stored on this line
        int M[mGroupCount];       ///< M number per M group, -1 none
        bool NPresent;
        int32_t N;
        WordValue Words[wordCount];

        int BlockLine = -1;       ///< outermost frame's line of this block
        Corvantix::StringList ScriptLines;
        bool ScriptComplete = false;
        int PauseRequest = -1;    ///< -1 none, 0 pause, 1 optional pause
        bool EndRequested = false;
        Corvantix::StringList LineComments; ///< ';' and '/' comments
        Corvantix::StringList Comments;     ///< '(' and '[' comments, substituted
        int CallKind = 0;

        /** Where to look for the words present and the codes stored, one bit
            per Word, G group and M group. Every writer that sets a word or a
            code sets its bit and ClearBlock clears them all, so a clear bit
            says the slot is empty; a word or code cleared since may leave its
            bit set, so a set bit only says to look. The non-modal G slot is
            always looked at: the call flow sets a G9 there. A block that no
            ClearBlock has reached looks everywhere. */
        uint32_t WordsSet = ~0u;
        uint32_t GSet = ~0u;
        uint32_t MSet = ~0u;
        static_assert (wordCount <= 32 && gGroupCount <= 32 && mGroupCount <= 32, "one bit of a mark per slot");

        void SetWord (Word w, double v)
        {
            Words[w] = { true, v };
            WordsSet |= 1u << w;
        }
        void SetG (int group, int code)
        {
            G[group] = code;
            GSet |= 1u << group;
        }

        bool Has (Word w) const { return Words[w].present; }
        double Value (Word w) const { return Words[w].value; }
    };

    /** How a run reads and executes its program; the program keeps three
        records (load and preview, program runs, other runs). */
    struct Options
    {
        bool ComputeExtents = false;     ///< gather extents and totals (read back by the loader)
        bool BlockDeleteEnabled = false; ///< '/' at a line start runs the line (else it is a comment)
        bool AllowNonFinite = true;      ///< non-finite values give no error
        int32_t ModalG80AsG1 = 1;        ///< axis words after G80 move as G1 (else G0)
        bool UseEWord = false;
        int32_t LineLimit = 0;           ///< lines read before the run stops, 0 none
        int32_t TimeLimit = 0;           ///< seconds, 0 none
        int32_t LoopLimit = 0;           ///< loop passes, GOTO jumps and M99 restarts, 0 none
        double TimeWeight = 1.0;         ///< weight of the time estimate with acceleration
        double PreviewTolerance = 0.5;   ///< chord tolerance of arcs in the preview, mm
        bool KeepMGroup9 = true;         ///< false: user M codes and their words are dropped
        bool EventScripts = true;        ///< start and end event scripts and expression lists
        /** Either one suppresses the command check at the start; they are also the
            preview's switches to draw probe moves as arrows (A) and as lines (B),
            and one of them lets a run to the end draw its records. */
        bool NoStartCheckA = false;
        bool NoStartCheckB = false;
        bool SingleStep = false;         ///< "Machine/Override/Single Step"
        /** The operator's switches of a run on the machine: they change while
            it runs (from the window, the pendant, the pipe), and each line
            parsed follows them. When set, they are read in place of
            SingleStep and BlockDeleteEnabled; the one who sets them keeps
            them alive as long as the run. */
        const std::atomic<bool>* LiveSingleStep = nullptr;
        const std::atomic<bool>* LiveBlockDelete = nullptr;
        /** The settings the run works with (the program fills them from the settings record). */
        RunSettings Settings;

        /** The switches in force for the line about to be parsed. */
        bool IsSingleStepOn() const noexcept { return LiveSingleStep != nullptr ? LiveSingleStep->load() : SingleStep; }
        bool IsBlockDeleteOn() const noexcept
        {
            return LiveBlockDelete != nullptr ? LiveBlockDelete->load() : BlockDeleteEnabled;
        }
    };

    using StartParams = std::vector<std::pair<std::string, double>>;

    /** Tally of the claims the codes of one line make on the letters: one bit
        per letter claimed at least once (bit = the letter's Word, N after
        them), and the claim counts of D and E, the two letters that two codes
        may share. */
    struct WordTally
    {
        uint32_t claimed;
        int32_t dClaims;
        int32_t eClaims;
    };
    /** WordTally's bit of N, which has no Word slot. */
    static constexpr int tallyBitN = wordCount;

    /** Parameter reference formats besides a count of decimals. */
    static constexpr int formatNone = -1;
    static constexpr int formatHex = -2;
};

} // namespace Interpreter
