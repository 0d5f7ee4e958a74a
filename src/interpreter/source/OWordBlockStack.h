#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace Interpreter
{

/** The open O-word blocks of a run (subs, calls, conditionals and loops), the
    last opened on top.

    Control flow keeps no jump table: a block records where it opened and how
    far it has come, the line parser skips forward to the O-word that closes a
    block, and loops jump back by setting the frame's line. Entries stay where
    they are while others are pushed above them. */
class OWordBlockStack
{
public:
    /** O-word codes: the CallKind of a line and the Kind of a block. */
    enum Code : int32_t
    {
        codeNone = 0, codeLabel = 1, codeSub = 2, codeReturn = 3, codeEndSub = 4, codeCall = 5,
        codeMacro = 6, codeExec = 7, codeData = 8, codeIf = 9, codeElseIf = 10, codeElse = 11,
        codeEndIf = 12, codeDo = 13, codeWhile = 14, codeEndWhile = 15, codeRepeat = 16,
        codeEndRepeat = 17, codeBreak = 18, codeContinue = 19
    };

    struct Block
    {
        std::string Name;           ///< the matching key
        int32_t Kind = 0;           ///< Code of the opener (a conditional moves to 10 or 11)
        int32_t Line = 0;           ///< line of the opening O-word; for calls the entry's start line
        int32_t Count = 0;          ///< passes made (loops), repetitions made (calls)
        bool Done = false;          ///< conditional: a branch was taken; loop: leave at the closing word
        bool ContinueRequested = false;
        int32_t Remaining = 0;      ///< repeat: passes still allowed; call: repetitions still to make
        bool Returned = false;      ///< sub: return was met
        bool EndsProgram = false;   ///< call: the program ends when the call ends
    };

    Block& Push (const std::string& name, int32_t kind, int32_t line);
    /** The top block, or null. */
    Block* Top() noexcept { return blocks.empty() ? nullptr : &blocks.back(); }
    /** The block nearest the top whose name is exactly name, or null. */
    Block* FindByName (const std::string& name) noexcept;
    /** The block nearest the top of the given kind, or null. */
    const Block* FindByKind (int32_t kind) const noexcept;
    /** The top block is closed. */
    void Pop() noexcept { if (! blocks.empty()) blocks.pop_back(); }
    void Clear() noexcept { blocks.clear(); }
    int GetCount() const noexcept { return (int) blocks.size(); }

private:
    std::deque<Block> blocks;
};

} // namespace Interpreter
