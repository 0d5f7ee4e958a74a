/*
 * Checks a cube given as text and searches for a short turn sequence that brings it to a target.
 * CubeSolve folds a valid state and target into one relative cube and hands its text to
 * CubeSearch::Solve. There a TwoPhaseSearch finds moves into the group where quarter turns of R,
 * F, L and B are no longer used, then tries to finish within it, and takes the next phase-1
 * sequence when that fails. The search runs on integer coordinates from the shared CubeTables,
 * with moves and coordinates kept in arrays indexed by depth.
 */
#include "expression/cube/CubeSolver.h"

#include "expression/cube/CubeTables.h"
#include "expression/cube/CubieCube.h"

#include <algorithm>
#include <ctime>

namespace Corvantix::ExpressionUtils
{
namespace
{
const char faceLetters[] = "URFDLB";
const std::string solvedState = "UUUUUUUUURRRRRRRRRFFFFFFFFFDDDDDDDDDLLLLLLLLLBBBBBBBBB";

char toUpper (char c) noexcept { return c >= 'a' && c <= 'z' ? char (c - 'a' + 'A') : c; }
bool isWhiteSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

int faceIndex (char c) noexcept
{
    for (int f = 0; f < 6; ++f)
        if (faceLetters[f] == c)
            return f;
    return -1;
}

/** The letters count nine each and the stickers form a valid cube. */
bool describesValidCube (const std::string& state)
{
    // Must come first: FromFacelets reads fixed positions up to 53 without a check.
    if (state.size() != 54)
        return false;
    int count[6] = {};
    for (char c : state)
    {
        const int f = faceIndex (c);
        if (f < 0)
            return false;
        ++count[f];
    }
    for (int n : count)
        if (n != 9)
            return false;
    // Nine of each letter still allows pieces that do not exist or that turning cannot reach;
    // FromFacelets leaves unknown pieces at -1 and IsValid refuses them.
    return CubieCube::FromFacelets (state).IsValid();
}

/** The search state of one solve: the moves tried so far (face ax, power po)
    and the coordinates after each of them, in both phases. */
class TwoPhaseSearch
{
public:
    // Entry 0 of the coordinate arrays describes the cube before the first move. Dividing the FR
    // to BR coordinate by 24 drops the order of the four edges and keeps their places, 0 to 494,
    // which is all phase 1 needs of them.
    explicit TwoPhaseSearch (const CubieCube& cube) : t (CubeTables::Get())
    {
        po[0] = 0;
        ax[0] = 0;
        flip[0] = cube.GetFlip();
        twist[0] = cube.GetTwist();
        parity[0] = cube.CornerParity();
        slice[0] = cube.GetFRtoBR() / 24;
        urfToDlf[0] = cube.GetURFtoDLF();
        frToBr[0] = cube.GetFRtoBR();
        urToUl[0] = cube.GetURtoUL();
        ubToDf[0] = cube.GetUBtoDF();
    }

    // Move i leads from node i to node i + 1, and n is the move being varied. Each round fixes
    // depthPhase1 and walks the sequences of that length; the answer is empty once the length or
    // time limit is met.
    std::string Run()
    {
        const std::time_t start = std::time (nullptr);
        // Makes the first test, 1 - 0 > 1, fail, so the loop sets po[0] to 1 and tries U instead
        // of going down before move 0 exists.
        minDistPhase1[1] = 1;
        int n = 0;
        bool busy = false;
        int depthPhase1 = 1;

        for (;;)
        {
            // Next phase-1 move sequence, depth first with iterative deepening.
            do
            {
                // After move n there are depthPhase1 - n - 1 moves left, and the bound at node n +
                // 1 must fit in them: at depth 5 and n = 2, node 3 may be at most 2 away.
                if (depthPhase1 - n > minDistPhase1[n + 1] && ! busy)
                {
                    ax[n + 1] = (ax[n] == 0 || ax[n] == 3) ? 1 : 0;
                    ++n;
                    po[n] = 1;
                }
                else if (++po[n] > 3)
                {
                    // Takes the next face, skipping a repeat of the previous one and the second
                    // order of two opposite faces: U then D is tried, D then U is not, as both
                    // give the same cube.
                    do
                    {
                        if (++ax[n] > 5)
                        {
                            if (std::time (nullptr) - start > CubeSearch::timeLimitSeconds)
                                return {};
                            if (n == 0)
                            {
                                if (depthPhase1 >= CubeSearch::maxLength)
                                    return {};
                                ++depthPhase1;
                                ax[n] = 0;
                                po[n] = 1;
                                busy = false;
                                break;
                            }
                            // Back to the parent, where busy makes the loop advance its power
                            // rather than go down the same branch again.
                            --n;
                            busy = true;
                            break;
                        }
                        po[n] = 1;
                        busy = false;
                    } while (n != 0 && (ax[n - 1] == ax[n] || ax[n - 1] - 3 == ax[n]));
                }
                else
                {
                    busy = false;
                }
            } while (busy);

            const int move = 3 * ax[n] + po[n] - 1;
            flip[n + 1] = t.FlipMove (flip[n], move);
            twist[n + 1] = t.TwistMove (twist[n], move);
            // Where the four edges go does not depend on their order, so order 0 (slice x 24)
            // stands for all 24.
            slice[n + 1] = t.FRtoBRMove (slice[n] * 24, move) / 24;
            minDistPhase1[n + 1] = std::max (t.SliceFlipPrun (CubeTables::nSlice1 * flip[n + 1] + slice[n + 1]),
                                             t.SliceTwistPrun (CubeTables::nSlice1 * twist[n + 1] + slice[n + 1]));

            // Phase 1 reached: stop going deeper from here; at the full depth try phase 2.
            if (minDistPhase1[n + 1] == 0 && n >= depthPhase1 - 5)
            {
                // depthPhase1 - n is at most 5 here, so a distance of 10 fails the test for going
                // down and move n is varied next.
                minDistPhase1[n + 1] = 10;
                if (n == depthPhase1 - 1)
                {
                    // A solution is refused when its first phase-2 move could join the last
                    // phase-1 move, such as R followed by R2, which is R' in one move. Without
                    // phase-2 moves ax[depthPhase1] is a leftover, so total == depthPhase1 is
                    // tested first.
                    const int total = totalDepth (depthPhase1);
                    if (total >= 0
                        && (total == depthPhase1
                            || (ax[depthPhase1 - 1] != ax[depthPhase1] && ax[depthPhase1 - 1] != ax[depthPhase1] + 3)))
                        return toText (total);
                }
            }
        }
    }

private:
    /** Phase 2 from the end of the phase-1 moves: the total length of the
        first solution found, or -1. */
    int totalDepth (int depthPhase1)
    {
        // Keeps the whole answer within maxLength: 12 phase-1 moves leave 10, 18 leave 6.
        const int maxDepthPhase2 = std::min (10, CubeSearch::maxLength - depthPhase1);

        for (int i = 0; i < depthPhase1; ++i)
        {
            const int move = 3 * ax[i] + po[i] - 1;
            urfToDlf[i + 1] = t.URFtoDLFMove (urfToDlf[i], move);
            frToBr[i + 1] = t.FRtoBRMove (frToBr[i], move);
            parity[i + 1] = CubeTables::ParityMove (parity[i], move);
        }

        // Phase 1 has put the four edges back in the middle layer, so frToBr is below 24 here and
        // the index stays inside the table.
        const int d1 = t.SliceURFtoDLFParityPrun ((CubeTables::nSlice2 * urfToDlf[depthPhase1] + frToBr[depthPhase1]) * 2 + parity[depthPhase1]);
        if (d1 > maxDepthPhase2)
            return -1;

        for (int i = 0; i < depthPhase1; ++i)
        {
            const int move = 3 * ax[i] + po[i] - 1;
            urToUl[i + 1] = t.URtoULMove (urToUl[i], move);
            ubToDf[i + 1] = t.UBtoDFMove (ubToDf[i], move);
        }
        // The six-edge coordinate covers only edges within the U and D layers, so two sets of
        // three are followed through phase 1 and joined once all six are there.
        urToDf[depthPhase1] = t.MergeURtoULandUBtoDF (urToUl[depthPhase1], ubToDf[depthPhase1]);

        const int d2 = t.SliceURtoDFParityPrun ((CubeTables::nSlice2 * urToDf[depthPhase1] + frToBr[depthPhase1]) * 2 + parity[depthPhase1]);
        if (d2 > maxDepthPhase2)
            return -1;

        minDistPhase2[depthPhase1] = std::max (d1, d2);
        if (minDistPhase2[depthPhase1] == 0)
            return depthPhase1;

        int depthPhase2 = 1;
        int n = depthPhase1;
        bool busy = false;
        po[depthPhase1] = 0;
        ax[depthPhase1] = 0;
        minDistPhase2[n + 1] = 1;

        do
        {
            // Next phase-2 sequence: U and D any power, R, F, L, B half turns only.
            do
            {
                if (depthPhase1 + depthPhase2 - n > minDistPhase2[n + 1] && ! busy)
                {
                    if (ax[n] == 0 || ax[n] == 3)
                    {
                        ax[++n] = 1;
                        po[n] = 2;
                    }
                    else
                    {
                        ax[++n] = 0;
                        po[n] = 1;
                    }
                }
                else if ((ax[n] == 0 || ax[n] == 3) ? (++po[n] > 3) : ((po[n] += 2) > 3))
                {
                    // Side faces step from power 2 to 4 and so have the half turn alone, while U
                    // and D go through 1, 2 and 3.
                    do
                    {
                        if (++ax[n] > 5)
                        {
                            if (n == depthPhase1)
                            {
                                if (depthPhase2 >= maxDepthPhase2)
                                    return -1;
                                ++depthPhase2;
                                ax[n] = 0;
                                po[n] = 1;
                                busy = false;
                                break;
                            }
                            --n;
                            busy = true;
                            break;
                        }
                        po[n] = (ax[n] == 0 || ax[n] == 3) ? 1 : 2;
                        busy = false;
                    } while (n != depthPhase1 && (ax[n - 1] == ax[n] || ax[n - 1] - 3 == ax[n]));
                }
                else
                {
                    busy = false;
                }
            } while (busy);

            const int move = 3 * ax[n] + po[n] - 1;
            urfToDlf[n + 1] = t.URFtoDLFMove (urfToDlf[n], move);
            frToBr[n + 1] = t.FRtoBRMove (frToBr[n], move);
            parity[n + 1] = CubeTables::ParityMove (parity[n], move);
            urToDf[n + 1] = t.URtoDFMove (urToDf[n], move);
            minDistPhase2[n + 1] = std::max (
                t.SliceURtoDFParityPrun ((CubeTables::nSlice2 * urToDf[n + 1] + frToBr[n + 1]) * 2 + parity[n + 1]),
                t.SliceURFtoDLFParityPrun ((CubeTables::nSlice2 * urfToDlf[n + 1] + frToBr[n + 1]) * 2 + parity[n + 1]));
        } while (minDistPhase2[n + 1] != 0);

        // A shorter ending would have met distance 0 in an earlier round, so the last move stands
        // at index depthPhase1 + depthPhase2 - 1.
        return depthPhase1 + depthPhase2;
    }

    std::string toText (int length) const
    {
        std::string text;
        for (int i = 0; i < length; ++i)
        {
            text += faceLetters[ax[i]];
            if (po[i] == 2)
                text += '2';
            else if (po[i] == 3)
                text += '\'';
            text += ' ';
        }
        return text;
    }

    // Node indices go up to CubeSearch::maxLength, so a limit above 30 needs larger arrays.
    static constexpr int size = 31;
    const CubeTables& t;
    int ax[size] = {}, po[size] = {};
    int flip[size] = {}, twist[size] = {}, slice[size] = {}, parity[size] = {};
    int urfToDlf[size] = {}, frToBr[size] = {}, urToUl[size] = {}, ubToDf[size] = {}, urToDf[size] = {};
    int minDistPhase1[size] = {}, minDistPhase2[size] = {};
};
}

std::string CubeReadState (const std::string& text)
{
    std::string s;
    s.reserve (text.size());
    for (char c : text)
    {
        if (isWhiteSpace (c))
            continue;
        c = toUpper (c);
        switch (c)
        {
            case 'W': c = 'U'; break;
            case 'G': c = 'F'; break;
            case 'Y': c = 'D'; break;
            case 'O': c = 'L'; break;
            default: break;
        }
        s += c;
    }
    if (s.size() != 54)
        return {};

    // Each block goes where its centre says; blocks are read from the text
    // as typed, so a block moved away is not overwritten before it is read.
    std::string placed = s;
    for (size_t block = 0; block < 6; ++block)
    {
        // The centre is the fifth sticker of nine: a block with centre F (2) goes to places 18 to
        // 26.
        const int face = faceIndex (s[block * 9 + 4]);
        if (face >= 0)
            placed.replace (size_t (face) * 9, 9, s, block * 9, 9);
    }
    return placed;
}

std::string CubeSearch::Solve (const std::string& state)
{
    TwoPhaseSearch search (CubieCube::FromFacelets (state));
    return search.Run();
}

std::string CubeSolve (const std::string& state, const std::string* target)
{
    if (! describesValidCube (state))
        return {};

    if (target == nullptr)
    {
        // An answer of the search has at least one move, so a solved cube must be handled before
        // it.
        if (state == solvedState)
            return {};
        return CubeSearch::Solve (state);
    }

    if (! describesValidCube (*target))
        return {};
    if (state == *target)
        return {};

    // Solving B^-1 A gives M with A M = B.
    CubieCube relative = CubieCube::FromFacelets (*target).Inverse();
    // With a solved start and a target one R away, the product is the cube after R', and its
    // solution R also leads from start to target.
    relative.Multiply (CubieCube::FromFacelets (state));
    const std::string relativeState = relative.ToFacelets();
    if (relativeState == solvedState)
        return {};
    return CubeSearch::Solve (relativeState);
}
}
