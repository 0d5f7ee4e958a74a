/*
 * Models the cube as pieces: which corner or edge sits at each place and how it is twisted or
 * flipped. FromFacelets turns 54 stickers into this form, IsValid tells whether turning can reach
 * it, and ToFacelets goes back. Single turns and whole cubes are combined by the same
 * multiplication, with corners and edges handled apart. The Get and Set pairs number parts of the
 * state as integers and invert each other, which the move tables build on. They rely on the order
 * of the Corner and Edge enums.
 */
#include "expression/cube/CubieCube.h"

#include <algorithm>

namespace Corvantix::ExpressionUtils
{
namespace
{
// The order fixes the coordinates: the first six corners and the first six edges form piece sets,
// and the middle-layer edges must be 8 to 11.
enum Corner { URF, UFL, ULB, UBR, DFR, DLF, DBL, DRB };
enum Edge { UR, UF, UL, UB, DR, DF, DL, DB, FR, FL, BL, BR };

const char faceLetters[] = "URFDLB";

// Sticker index of face f, sticker n (1..9) of the text.
constexpr int sticker (int face, int n) { return face * 9 + n - 1; }
constexpr int U = 0, R = 1, F = 2, D = 3, L = 4, B = 5;

// Row i lists the stickers of place i with the U or D one first, so a twist is a shift along the
// row; URF is 8, 9, 20.
constexpr int cornerFacelet[8][3] = {
    { sticker (U, 9), sticker (R, 1), sticker (F, 3) }, { sticker (U, 7), sticker (F, 1), sticker (L, 3) },
    { sticker (U, 1), sticker (L, 1), sticker (B, 3) }, { sticker (U, 3), sticker (B, 1), sticker (R, 3) },
    { sticker (D, 3), sticker (F, 9), sticker (R, 7) }, { sticker (D, 1), sticker (L, 9), sticker (F, 7) },
    { sticker (D, 7), sticker (B, 9), sticker (L, 7) }, { sticker (D, 9), sticker (R, 9), sticker (B, 7) }
};

constexpr int edgeFacelet[12][2] = {
    { sticker (U, 6), sticker (R, 2) }, { sticker (U, 8), sticker (F, 2) }, { sticker (U, 4), sticker (L, 2) },
    { sticker (U, 2), sticker (B, 2) }, { sticker (D, 6), sticker (R, 8) }, { sticker (D, 2), sticker (F, 8) },
    { sticker (D, 4), sticker (L, 8) }, { sticker (D, 8), sticker (B, 8) }, { sticker (F, 6), sticker (R, 4) },
    { sticker (F, 4), sticker (L, 6) }, { sticker (B, 6), sticker (L, 4) }, { sticker (B, 4), sticker (R, 6) }
};

// The second and third colours, in this order, differ for all eight corners, so FromFacelets can
// tell a corner without its U or D colour.
constexpr int cornerColour[8][3] = {
    { U, R, F }, { U, F, L }, { U, L, B }, { U, B, R }, { D, F, R }, { D, L, F }, { D, B, L }, { D, R, B }
};

constexpr int edgeColour[12][2] = {
    { U, R }, { U, F }, { U, L }, { U, B }, { D, R }, { D, F }, { D, L }, { D, B }, { F, R }, { F, L }, { B, L }, { B, R }
};

int faceOfLetter (char c) noexcept
{
    for (int f = 0; f < 6; ++f)
        if (faceLetters[f] == c)
            return f;
    return -1;
}

// Gives 0 when k exceeds n, which the place sums depend on. After step j, s is itself a binomial,
// so each division is exact: for 5 over 3, k becomes 2 and s goes 5, then 5 x 4 / 2 = 10.
int binomial (int n, int k) noexcept
{
    if (n < k || k < 0)
        return 0;
    k = std::min (k, n - k);
    int s = 1;
    for (int i = n, j = 1; i != n - k; --i, ++j)
        s = s * i / j;
    return s;
}

template <typename T>
void rotateLeft (T* a, int left, int right) noexcept
{
    const T first = a[left];
    for (int i = left; i < right; ++i)
        a[i] = a[i + 1];
    a[right] = first;
}

template <typename T>
void rotateRight (T* a, int left, int right) noexcept
{
    const T last = a[right];
    for (int i = right; i > left; --i)
        a[i] = a[i - 1];
    a[left] = last;
}

constexpr int factorial (int n) noexcept
{
    return n <= 1 ? 1 : n * factorial (n - 1);
}

/*  The coordinate of the N pieces numbered first..first+N-1 within a
    permutation: the places they take as a combination counted from place 0,
    times N!, plus their order within those places. */
template <int N, size_t Places>
int getPieceSet (const std::array<int8_t, Places>& perm, int first) noexcept
{
    // Pieces at the lowest N places give a = 0; with N = 3, places 0, 1 and 3 give 0 + 0 +
    // binomial (3, 3) = 1.
    int a = 0, x = 0;
    int8_t pieces[N] = {};
    for (int j = 0; j < (int) Places; ++j)
        if (perm[size_t (j)] >= first && perm[size_t (j)] < first + N)
        {
            a += binomial (j, x + 1);
            pieces[x++] = perm[size_t (j)];
        }

    // Turns the order into digits: for each j from the top, k is the number of rotations that
    // bring piece first + j to position j. With first = 0 the order 1, 0, 2 gives k = 0, then 1,
    // so b = 1. A missing piece would keep the loop turning for ever, so all N must be present.
    int b = 0;
    for (int j = N - 1; j > 0; --j)
    {
        int k = 0;
        while (pieces[j] != first + j)
        {
            rotateLeft (pieces, 0, j);
            ++k;
        }
        b = (j + 1) * b + k;
    }
    return factorial (N) * a + b;
}

/*  The permutation of a piece-set coordinate. The other places hold the last
    piece, which is never one of the set, as a marker or, with fillRest, the
    other pieces in ascending order. */
template <int N, size_t Places>
void setPieceSet (std::array<int8_t, Places>& perm, int first, int index, bool fillRest) noexcept
{
    const int8_t marker = int8_t (Places - 1);
    int8_t pieces[N];
    for (int i = 0; i < N; ++i)
        pieces[i] = int8_t (first + i);

    int b = index % factorial (N);
    int a = index / factorial (N);
    perm.fill (marker);

    // Undoes the digits from the last one added: b = 1 rotates 0, 1 into 1, 0 at j = 1 and leaves
    // j = 2 alone.
    for (int j = 1; j < N; ++j)
    {
        int k = b % (j + 1);
        b /= j + 1;
        while (k-- > 0)
            rotateRight (pieces, 0, j);
    }

    // Walks down from the highest place and takes each binomial that fits: a = 1 with N = 3 takes
    // place 3, then 1 and 0. After the last piece a is 0 and binomial (j, 0) is 1, so no more
    // places match.
    int x = N - 1;
    for (int j = (int) Places - 1; j >= 0; --j)
        if (a - binomial (j, x + 1) >= 0)
        {
            perm[size_t (j)] = pieces[x];
            a -= binomial (j, x-- + 1);
        }

    if (! fillRest)
        return;

    int next = 0;
    for (auto& piece : perm)
        if (piece == marker)
        {
            if (next == first)
                next += N;
            piece = int8_t (next++);
        }
}

CubieCube makeMove (std::array<int8_t, 8> cp, std::array<int8_t, 8> co,
                    std::array<int8_t, 12> ep, std::array<int8_t, 12> eo)
{
    CubieCube c;
    c.cp = cp; c.co = co; c.ep = ep; c.eo = eo;
    return c;
}

// The solved cube after a clockwise quarter turn of U, R, F, D, L and B. Entry i is the piece that
// comes to place i, so U brings UBR to URF. U and D twist no corner, and only F and B flip edges.
const CubieCube basicMoves[6] = {
    makeMove ({ UBR, URF, UFL, ULB, DFR, DLF, DBL, DRB }, { 0, 0, 0, 0, 0, 0, 0, 0 },
              { UB, UR, UF, UL, DR, DF, DL, DB, FR, FL, BL, BR }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }),
    makeMove ({ DFR, UFL, ULB, URF, DRB, DLF, DBL, UBR }, { 2, 0, 0, 1, 1, 0, 0, 2 },
              { FR, UF, UL, UB, BR, DF, DL, DB, DR, FL, BL, UR }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }),
    makeMove ({ UFL, DLF, ULB, UBR, URF, DFR, DBL, DRB }, { 1, 2, 0, 0, 2, 1, 0, 0 },
              { UR, FL, UL, UB, DR, FR, DL, DB, UF, DF, BL, BR }, { 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0 }),
    makeMove ({ URF, UFL, ULB, UBR, DLF, DBL, DRB, DFR }, { 0, 0, 0, 0, 0, 0, 0, 0 },
              { UR, UF, UL, UB, DF, DL, DB, DR, FR, FL, BL, BR }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }),
    makeMove ({ URF, ULB, DBL, UBR, DFR, UFL, DLF, DRB }, { 0, 1, 2, 0, 0, 2, 1, 0 },
              { UR, UF, BL, UB, DR, DF, FL, DB, FR, UL, DL, BR }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }),
    makeMove ({ URF, UFL, UBR, DRB, DFR, DLF, ULB, DBL }, { 0, 0, 1, 2, 0, 0, 2, 1 },
              { UR, UF, UL, BR, DR, DF, DL, BL, FR, FL, UB, DB }, { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1 })
};
}

CubieCube::CubieCube() noexcept
{
    for (int i = 0; i < 8; ++i) { cp[size_t (i)] = int8_t (i); co[size_t (i)] = 0; }
    for (int i = 0; i < 12; ++i) { ep[size_t (i)] = int8_t (i); eo[size_t (i)] = 0; }
}

const CubieCube& CubieCube::BasicMove (int face) noexcept
{
    return basicMoves[face];
}

CubieCube CubieCube::FromFacelets (const std::string& f)
{
    CubieCube c;
    // A place whose stickers match no piece keeps -1, which IsValid refuses before it uses the
    // number as an index.
    c.cp.fill (-1);
    c.ep.fill (-1);
    c.co.fill (0);
    c.eo.fill (0);

    for (int i = 0; i < 8; ++i)
    {
        // The twist is the place of the U or D sticker among the corner's three.
        int ori = 0;
        for (; ori < 3; ++ori)
        {
            const int face = faceOfLetter (f[size_t (cornerFacelet[i][ori])]);
            if (face == U || face == D)
                break;
        }
        if (ori == 3)
            continue;
        const int colour1 = faceOfLetter (f[size_t (cornerFacelet[i][(ori + 1) % 3])]);
        const int colour2 = faceOfLetter (f[size_t (cornerFacelet[i][(ori + 2) % 3])]);
        for (int j = 0; j < 8; ++j)
            if (colour1 == cornerColour[j][1] && colour2 == cornerColour[j][2])
            {
                c.cp[size_t (i)] = int8_t (j);
                c.co[size_t (i)] = int8_t (ori);
                break;
            }
    }

    for (int i = 0; i < 12; ++i)
    {
        const int a = faceOfLetter (f[size_t (edgeFacelet[i][0])]);
        const int b = faceOfLetter (f[size_t (edgeFacelet[i][1])]);
        for (int j = 0; j < 12; ++j)
        {
            if (a == edgeColour[j][0] && b == edgeColour[j][1])
            {
                c.ep[size_t (i)] = int8_t (j);
                c.eo[size_t (i)] = 0;
                break;
            }
            if (a == edgeColour[j][1] && b == edgeColour[j][0])
            {
                c.ep[size_t (i)] = int8_t (j);
                c.eo[size_t (i)] = 1;
                break;
            }
        }
    }
    return c;
}

std::string CubieCube::ToFacelets() const
{
    std::string f (54, ' ');
    for (int face = 0; face < 6; ++face)
        f[size_t (sticker (face, 5))] = faceLetters[face];

    // Needs a piece number at each place, as these index the colour tables without a check. Colour
    // n goes to sticker n + twist, the reverse of the reading in FromFacelets.
    for (int i = 0; i < 8; ++i)
        for (int n = 0; n < 3; ++n)
            f[size_t (cornerFacelet[i][(n + co[size_t (i)]) % 3])] = faceLetters[cornerColour[cp[size_t (i)]][n]];

    for (int i = 0; i < 12; ++i)
        for (int n = 0; n < 2; ++n)
            f[size_t (edgeFacelet[i][(n + eo[size_t (i)]) % 2])] = faceLetters[edgeColour[ep[size_t (i)]][n]];
    return f;
}

// Applies b after this cube: place c receives what stood at place b.cp[c], and the twists add
// modulo 3. The results need their own arrays because the old values are read until the loop ends.
void CubieCube::CornerMultiply (const CubieCube& b) noexcept
{
    std::array<int8_t, 8> newCp, newCo;
    for (size_t c = 0; c < 8; ++c)
    {
        const auto from = size_t (b.cp[c]);
        newCp[c] = cp[from];
        newCo[c] = int8_t ((co[from] + b.co[c]) % 3);
    }
    cp = newCp;
    co = newCo;
}

void CubieCube::EdgeMultiply (const CubieCube& b) noexcept
{
    std::array<int8_t, 12> newEp, newEo;
    for (size_t e = 0; e < 12; ++e)
    {
        const auto from = size_t (b.ep[e]);
        newEp[e] = ep[from];
        newEo[e] = int8_t ((b.eo[e] + eo[from]) % 2);
    }
    ep = newEp;
    eo = newEo;
}

CubieCube CubieCube::Inverse() const noexcept
{
    CubieCube d;
    for (size_t e = 0; e < 12; ++e)
        d.ep[size_t (ep[e])] = int8_t (e);
    // Needs the finished permutation of the loop before. A flip undoes itself, while a twist of 1
    // is undone by 2.
    for (size_t e = 0; e < 12; ++e)
        d.eo[e] = eo[size_t (d.ep[e])];
    for (size_t c = 0; c < 8; ++c)
        d.cp[size_t (cp[c])] = int8_t (c);
    for (size_t c = 0; c < 8; ++c)
        d.co[c] = int8_t ((3 - co[size_t (d.cp[c])]) % 3);
    return d;
}

bool CubieCube::IsValid() const noexcept
{
    int edgeCount[12] = {};
    for (auto e : ep)
    {
        if (e < 0 || e >= 12)
            return false;
        ++edgeCount[e];
    }
    for (int n : edgeCount)
        if (n != 1)
            return false;

    int flipSum = 0;
    for (auto o : eo)
        flipSum += o;
    // F and B flip four edges each and the other turns none, so an odd sum cannot be reached.
    if (flipSum % 2 != 0)
        return false;

    int cornerCount[8] = {};
    for (auto c : cp)
    {
        if (c < 0 || c >= 8)
            return false;
        ++cornerCount[c];
    }
    for (int n : cornerCount)
        if (n != 1)
            return false;

    int twistSum = 0;
    for (auto o : co)
        twistSum += o;
    if (twistSum % 3 != 0)
        return false;

    // A quarter turn cycles four corners and four edges, so both parities change together.
    return EdgeParity() == CornerParity();
}

// Base-3 number of the first seven twists, 0 to 2186; the eighth follows from the sum. One R from
// solved has the digits 2, 0, 0, 1, 1, 0, 0, which give 1458 + 27 + 9 = 1494.
int CubieCube::GetTwist() const noexcept
{
    int twist = 0;
    for (size_t i = URF; i < DRB; ++i)
        twist = 3 * twist + co[i];
    return twist;
}

void CubieCube::SetTwist (int twist) noexcept
{
    int parity = 0;
    for (int i = DRB - 1; i >= URF; --i)
    {
        co[size_t (i)] = int8_t (twist % 3);
        parity += co[size_t (i)];
        twist /= 3;
    }
    // Completes the sum to a multiple of 3: a digit sum of 4 gives 2.
    co[DRB] = int8_t ((3 - parity % 3) % 3);
}

// Base-2 number of the first eleven flips, 0 to 2047; SetFlip restores the twelfth from the even
// sum.
int CubieCube::GetFlip() const noexcept
{
    int flip = 0;
    for (size_t i = UR; i < BR; ++i)
        flip = 2 * flip + eo[i];
    return flip;
}

void CubieCube::SetFlip (int flip) noexcept
{
    int parity = 0;
    for (int i = BR - 1; i >= UR; --i)
    {
        eo[size_t (i)] = int8_t (flip % 2);
        parity += eo[size_t (i)];
        flip /= 2;
    }
    eo[BR] = int8_t ((2 - parity % 2) % 2);
}

int CubieCube::CornerParity() const noexcept
{
    int s = 0;
    for (int i = DRB; i >= URF + 1; --i)
        for (int j = i - 1; j >= URF; --j)
            if (cp[size_t (j)] > cp[size_t (i)])
                ++s;
    return s % 2;
}

int CubieCube::EdgeParity() const noexcept
{
    int s = 0;
    for (int i = BR; i >= UR + 1; --i)
        for (int j = i - 1; j >= UR; --j)
            if (ep[size_t (j)] > ep[size_t (i)])
                ++s;
    return s % 2;
}

// The permutation coordinates: a = which positions the chosen pieces occupy
// (a combination index), b = their order among themselves (a permutation index).

int CubieCube::GetFRtoBR() const noexcept
{
    // Places are counted from BR back, so a = 0 when the four edges are in the middle layer, and
    // the coordinate is then just their order, 0 to 23, as the phase-2 tables expect. edge4 is
    // filled from its end to keep the order of the places.
    int a = 0, x = 0;
    int8_t edge4[4];
    for (int j = BR; j >= UR; --j)
        if (ep[size_t (j)] >= FR && ep[size_t (j)] <= BR)
        {
            a += binomial (11 - j, x + 1);
            edge4[3 - x++] = ep[size_t (j)];
        }

    int b = 0;
    for (int j = 3; j > 0; --j)
    {
        int k = 0;
        while (edge4[j] != j + 8)
        {
            rotateLeft (edge4, 0, j);
            ++k;
        }
        b = (j + 1) * b + k;
    }
    return 24 * a + b;
}

void CubieCube::SetFRtoBR (int index) noexcept
{
    int8_t sliceEdge[4] = { FR, FL, BL, BR };
    const int8_t otherEdge[8] = { UR, UF, UL, UB, DR, DF, DL, DB };
    int b = index % 24;
    int a = index / 24;
    ep.fill (DB);

    for (int j = 1; j < 4; ++j)
    {
        int k = b % (j + 1);
        b /= j + 1;
        while (k-- > 0)
            rotateRight (sliceEdge, 0, j);
    }

    // Takes the binomials that fit from UR on: a = 494 is 330 + 120 + 36 + 8, the four edges at
    // places 0 to 3.
    int x = 3;
    for (int j = UR; j <= BR; ++j)
        if (a - binomial (11 - j, x + 1) >= 0)
        {
            ep[size_t (j)] = sliceEdge[3 - x];
            a -= binomial (11 - j, x-- + 1);
        }

    x = 0;
    for (int j = UR; j <= BR; ++j)
        if (ep[size_t (j)] == DB)
            ep[size_t (j)] = otherEdge[x++];
}

int CubieCube::GetURFtoDLF() const noexcept { return getPieceSet<6> (cp, URF); }
void CubieCube::SetURFtoDLF (int index) noexcept { setPieceSet<6> (cp, URF, index, true); }
int CubieCube::GetURtoDF() const noexcept { return getPieceSet<6> (ep, UR); }
void CubieCube::SetURtoDF (int index) noexcept { setPieceSet<6> (ep, UR, index, true); }
int CubieCube::GetURtoUL() const noexcept { return getPieceSet<3> (ep, UR); }
// The rest is not filled in, so BR marks the places without a piece of the set, which
// MergeURtoULandUBtoDF looks for.
void CubieCube::SetURtoUL (int index) noexcept { setPieceSet<3> (ep, UR, index, false); }
int CubieCube::GetUBtoDF() const noexcept { return getPieceSet<3> (ep, UB); }
void CubieCube::SetUBtoDF (int index) noexcept { setPieceSet<3> (ep, UB, index, false); }

// Both indices must be below 336, so that the edges lie in the first eight places. The solved cube
// has 0 and 114, which merge to 0; 0 with 0 claims places 0 to 2 twice and gives -1.
int CubieCube::MergeURtoULandUBtoDF (int urToUl, int ubToDf) noexcept
{
    CubieCube a, b;
    a.SetURtoUL (urToUl);
    b.SetUBtoDF (ubToDf);
    for (size_t i = 0; i < 8; ++i)
        if (a.ep[i] != BR)
        {
            if (b.ep[i] != BR)
                return -1;
            b.ep[i] = a.ep[i];
        }
    return b.GetURtoDF();
}
}
