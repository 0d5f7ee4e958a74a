/*
 * Builds the lookup tables that let the cube search replace piece arithmetic by array reads. Move
 * tables come first: a cube is set to each coordinate value, turned, and its coordinate read back.
 * The pruning tables are then filled by a breadth-first walk over those move tables, so the order
 * of the steps in the constructor matters. The single instance is made on the first call of Get()
 * and is constant afterwards.
 */
#include "expression/cube/CubeTables.h"

#include "expression/cube/CubieCube.h"

namespace Corvantix::ExpressionUtils
{
namespace
{
constexpr uint8_t unset = 0x0F;

// An even index uses the low half of its byte, an odd one the high half: index 5 is the high half
// of byte 2, and index 4 beside it is kept.
void setPruning (std::vector<uint8_t>& table, int index, int value) noexcept
{
    auto& byte = table[size_t (index / 2)];
    if ((index & 1) == 0)
        byte = uint8_t ((byte & 0xF0) | (value & 0x0F));
    else
        byte = uint8_t ((byte & 0x0F) | ((value & 0x0F) << 4));
}

int getPruning (const std::vector<uint8_t>& table, int index) noexcept
{
    const uint8_t byte = table[size_t (index / 2)];
    return (index & 1) == 0 ? (byte & 0x0F) : (byte >> 4);
}

/** Fills a move table: for each coordinate value, the value after each move.
    The fourth quarter turn of a face brings the cube back for the next face. */
template <typename Set, typename GetCoord, typename Apply>
std::vector<int16_t> buildMoveTable (int size, Set set, GetCoord get, Apply apply)
{
    std::vector<int16_t> table (size_t (size) * CubeTables::nMove);
    CubieCube a;
    for (int i = 0; i < size; ++i)
    {
        // Sets only the pieces behind this coordinate; the rest of the cube may hold leftovers,
        // which the matching getter does not read.
        set (a, i);
        for (int face = 0; face < 6; ++face)
        {
            for (int power = 0; power < 3; ++power)
            {
                apply (a, CubieCube::BasicMove (face));
                // R' is face 1, power 2, so it lands in column 5 of the row.
                table[size_t (i * CubeTables::nMove + 3 * face + power)] = int16_t (get (a));
            }
            apply (a, CubieCube::BasicMove (face));
        }
    }
    return table;
}

/** Quarter turns of R, F, L and B leave the phase-2 group. */
bool isPhase2Move (int move) noexcept
{
    switch (move)
    {
        case 3: case 5: case 6: case 8: case 12: case 14: case 15: case 17: return false;
        default: return true;
    }
}

/** Breadth-first search from the solved coordinate (entry 0), depth by depth,
    until every entry has its distance. */
template <typename Successor>
std::vector<uint8_t> buildPruningTable (int entries, bool phase2Moves, Successor successor)
{
    std::vector<uint8_t> table (size_t ((entries + 1) / 2), 0xFF);
    setPruning (table, 0, 0);
    int done = 1;
    // Ends only when each entry has been reached, so the allowed moves must connect them all to
    // entry 0, in fewer than 15 steps because 15 means unset.
    for (int depth = 0; done < entries; ++depth)
        for (int i = 0; i < entries; ++i)
        {
            if (getPruning (table, i) != depth)
                continue;
            for (int move = 0; move < CubeTables::nMove; ++move)
            {
                if (phase2Moves && ! isPhase2Move (move))
                    continue;
                const int next = successor (i, move);
                // Depths are done in order, so the first visit comes along a shortest way. A new
                // entry holds depth + 1 and waits for the next pass.
                if (getPruning (table, next) == unset)
                {
                    setPruning (table, next, depth + 1);
                    ++done;
                }
            }
        }
    return table;
}
}

const CubeTables& CubeTables::Get()
{
    static const CubeTables tables;
    return tables;
}

int CubeTables::ParityMove (int parity, int move) noexcept
{
    // Quarter turns change the corner permutation parity, half turns keep it.
    const int power = move % 3;
    return power == 1 ? parity : 1 - parity;
}

CubeTables::CubeTables()
{
    const auto corners = [] (CubieCube& a, const CubieCube& m) { a.CornerMultiply (m); };
    const auto edges = [] (CubieCube& a, const CubieCube& m) { a.EdgeMultiply (m); };

    twistMove = buildMoveTable (nTwist, [] (CubieCube& a, int i) { a.SetTwist (i); },
                                [] (const CubieCube& a) { return a.GetTwist(); }, corners);
    flipMove = buildMoveTable (nFlip, [] (CubieCube& a, int i) { a.SetFlip (i); },
                               [] (const CubieCube& a) { return a.GetFlip(); }, edges);
    frToBrMove = buildMoveTable (nFRtoBR, [] (CubieCube& a, int i) { a.SetFRtoBR (i); },
                                 [] (const CubieCube& a) { return a.GetFRtoBR(); }, edges);
    urfToDlfMove = buildMoveTable (nURFtoDLF, [] (CubieCube& a, int i) { a.SetURFtoDLF (i); },
                                   [] (const CubieCube& a) { return a.GetURFtoDLF(); }, corners);
    // Quarter turns of R, F, L and B can carry these edges out of the U and D layers, where the
    // coordinate outgrows its range; the table is read for phase-2 moves only.
    urToDfMove = buildMoveTable (nURtoDF, [] (CubieCube& a, int i) { a.SetURtoDF (i); },
                                 [] (const CubieCube& a) { return a.GetURtoDF(); }, edges);
    urToUlMove = buildMoveTable (nURtoUL, [] (CubieCube& a, int i) { a.SetURtoUL (i); },
                                 [] (const CubieCube& a) { return a.GetURtoUL(); }, edges);
    ubToDfMove = buildMoveTable (nUBtoDF, [] (CubieCube& a, int i) { a.SetUBtoDF (i); },
                                 [] (const CubieCube& a) { return a.GetUBtoDF(); }, edges);

    // 336 is 56 choices of three places among eight, times 6 orders. Pairs that claim the same
    // place hold -1.
    merge.resize (size_t (nMerge * nMerge));
    for (int a = 0; a < nMerge; ++a)
        for (int b = 0; b < nMerge; ++b)
            merge[size_t (a * nMerge + b)] = int16_t (CubieCube::MergeURtoULandUBtoDF (a, b));

    // Phase-2 index: (24 x coordinate + slice permutation) x 2 + corner parity.
    sliceUrfToDlfParityPrun = buildPruningTable (nSlice2 * nURFtoDLF * nParity, true, [this] (int i, int move)
    {
        // i = 101 gives parity 1, coordinate 2 and slice 2, and (24 x 2 + 2) x 2 + 1 is 101 again.
        // Phase-2 moves keep the slice below 24.
        const int parity = i % 2, urfToDlf = (i / 2) / nSlice2, slice = (i / 2) % nSlice2;
        return (nSlice2 * URFtoDLFMove (urfToDlf, move) + FRtoBRMove (slice, move)) * 2 + ParityMove (parity, move);
    });
    sliceUrToDfParityPrun = buildPruningTable (nSlice2 * nURtoDF * nParity, true, [this] (int i, int move)
    {
        const int parity = i % 2, urToDf = (i / 2) / nSlice2, slice = (i / 2) % nSlice2;
        return (nSlice2 * URtoDFMove (urToDf, move) + FRtoBRMove (slice, move)) * 2 + ParityMove (parity, move);
    });

    // Phase-1 index: orientation coordinate x 495 + slice (the middle-layer edges' places).
    sliceTwistPrun = buildPruningTable (nSlice1 * nTwist, false, [this] (int i, int move)
    {
        // The move table wants the full coordinate, so the places go in with order 0 and the order
        // is dropped from the result.
        const int twist = i / nSlice1, slice = i % nSlice1;
        return nSlice1 * TwistMove (twist, move) + FRtoBRMove (slice * 24, move) / 24;
    });
    sliceFlipPrun = buildPruningTable (nSlice1 * nFlip, false, [this] (int i, int move)
    {
        const int flip = i / nSlice1, slice = i % nSlice1;
        return nSlice1 * FlipMove (flip, move) + FRtoBRMove (slice * 24, move) / 24;
    });
}
}
