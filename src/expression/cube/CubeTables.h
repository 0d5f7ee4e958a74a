#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvantix::ExpressionUtils
{
/** The move and pruning tables of the two-phase cube solver.

    Built once per process by the first solve (Get() is guarded by the
    language's one-time initialisation, so two first solves at once do not
    build them twice) and only read afterwards; they live in memory only.
    Move tables give a coordinate after each of the 18 moves (3 x face +
    power - 1, faces U, R, F, D, L, B); pruning tables give a lower bound of
    the moves still needed, two 4-bit entries per byte. */
class CubeTables
{
public:
    static constexpr int nTwist = 2187;
    static constexpr int nFlip = 2048;
    static constexpr int nSlice1 = 495;
    static constexpr int nSlice2 = 24;
    static constexpr int nParity = 2;
    static constexpr int nURFtoDLF = 20160;
    static constexpr int nFRtoBR = 11880;
    static constexpr int nURtoUL = 1320;
    static constexpr int nUBtoDF = 1320;
    static constexpr int nURtoDF = 20160;
    static constexpr int nMerge = 336;
    static constexpr int nMove = 18;

    static const CubeTables& Get();

    int TwistMove (int twist, int move) const noexcept       { return twistMove[std::size_t (twist * nMove + move)]; }
    int FlipMove (int flip, int move) const noexcept         { return flipMove[std::size_t (flip * nMove + move)]; }
    int FRtoBRMove (int index, int move) const noexcept      { return frToBrMove[std::size_t (index * nMove + move)]; }
    int URFtoDLFMove (int index, int move) const noexcept    { return urfToDlfMove[std::size_t (index * nMove + move)]; }
    int URtoDFMove (int index, int move) const noexcept      { return urToDfMove[std::size_t (index * nMove + move)]; }
    int URtoULMove (int index, int move) const noexcept      { return urToUlMove[std::size_t (index * nMove + move)]; }
    int UBtoDFMove (int index, int move) const noexcept      { return ubToDfMove[std::size_t (index * nMove + move)]; }
    int MergeURtoULandUBtoDF (int a, int b) const noexcept   { return merge[std::size_t (a * nMerge + b)]; }
    static int ParityMove (int parity, int move) noexcept;

    int SliceURFtoDLFParityPrun (int index) const noexcept { return pruning (sliceUrfToDlfParityPrun, index); }
    int SliceURtoDFParityPrun (int index) const noexcept   { return pruning (sliceUrToDfParityPrun, index); }
    int SliceTwistPrun (int index) const noexcept          { return pruning (sliceTwistPrun, index); }
    int SliceFlipPrun (int index) const noexcept           { return pruning (sliceFlipPrun, index); }

private:
    CubeTables();

    static int pruning (const std::vector<uint8_t>& table, int index) noexcept
    {
        const uint8_t byte = table[std::size_t (index / 2)];
        return (index & 1) == 0 ? (byte & 0x0F) : (byte >> 4);
    }

    std::vector<int16_t> twistMove, flipMove, frToBrMove, urfToDlfMove, urToDfMove, urToUlMove, ubToDfMove, merge;
    std::vector<uint8_t> sliceUrfToDlfParityPrun, sliceUrToDfParityPrun, sliceTwistPrun, sliceFlipPrun;
};
}
