// The cube solver, checked by turning a sticker model of the cube that is
// independent of the solver: every sticker has a position and an outward
// normal in space, and a face turn rotates the stickers of its layer.
#include "expression/cube/CubeSolver.h"
#include "expression/cube/CubieCube.h"

#include "expression/Evaluator.h"

#include <array>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace
{
using Corvantix::ExpressionUtils::CubeReadState;
using Corvantix::ExpressionUtils::CubeSolve;

const std::string solved = "UUUUUUUUURRRRRRRRRFFFFFFFFFDDDDDDDDDLLLLLLLLLBBBBBBBBB";
const char faces[] = "URFDLB";

struct Vec { int x, y, z; };
bool operator== (Vec a, Vec b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

/** Outward normal of each face: x to R, y to U, z to F. */
const Vec normals[6] = { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 }, { -1, 0, 0 }, { 0, 0, -1 } };

/** Position of sticker (row, column) of a face in the unfolded net: U seen
    from above with B at the top, D from below with F at the top, the side
    faces from outside with U at the top. */
Vec stickerPosition (int face, int row, int col)
{
    switch (face)
    {
        case 0: return { col - 1, 1, row - 1 };
        case 1: return { 1, 1 - row, 1 - col };
        case 2: return { col - 1, 1 - row, 1 };
        case 3: return { col - 1, -1, 1 - row };
        case 4: return { -1, 1 - row, col - 1 };
        default: return { 1 - col, 1 - row, -1 };
    }
}

int dot (Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/** A clockwise quarter turn seen from outside: -90 degrees about the outward axis. */
Vec rotateClockwise (Vec v, Vec axis)
{
    const Vec cross { axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x };
    const int along = dot (axis, v);
    return { -cross.x + axis.x * along, -cross.y + axis.y * along, -cross.z + axis.z * along };
}

int stickerIndex (Vec position, Vec normal)
{
    for (int f = 0; f < 6; ++f)
        if (normals[f] == normal)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if (stickerPosition (f, r, c) == position)
                        return f * 9 + r * 3 + c;
    ADD_FAILURE() << "no sticker there";
    return 0;
}

std::string turnFace (const std::string& state, int face)
{
    std::string next = state;
    const Vec axis = normals[face];
    for (int f = 0; f < 6; ++f)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                const Vec p = stickerPosition (f, r, c);
                if (dot (p, axis) != 1)
                    continue;
                next[size_t (stickerIndex (rotateClockwise (p, axis), rotateClockwise (normals[f], axis)))]
                    = state[size_t (f * 9 + r * 3 + c)];
            }
    return next;
}

/** Applies a move text such as "U2 R' F "; counts the moves. */
std::string applyMoves (std::string state, const std::string& moves, int* count = nullptr)
{
    std::istringstream words (moves);
    std::string word;
    int n = 0;
    while (words >> word)
    {
        const int face = int (std::string (faces).find (word[0]));
        EXPECT_GE (face, 0) << word;
        EXPECT_LE (word.size(), 2u) << word;
        const int turns = word.size() == 1 ? 1 : (word[1] == '2' ? 2 : 3);
        EXPECT_TRUE (word.size() == 1 || word[1] == '2' || word[1] == '\'') << word;
        for (int i = 0; i < turns; ++i)
            state = turnFace (state, face);
        ++n;
    }
    if (count != nullptr)
        *count = n;
    return state;
}

std::string scramble (std::mt19937& random, int length)
{
    std::string moves;
    for (int i = 0; i < length; ++i)
    {
        moves += faces[random() % 6];
        const int power = int (random() % 3);
        moves += power == 0 ? "" : (power == 1 ? "2" : "'");
        moves += ' ';
    }
    return moves;
}

void expectWellFormed (const std::string& answer)
{
    ASSERT_FALSE (answer.empty());
    EXPECT_EQ (answer.back(), ' ');
    int count = 0;
    applyMoves (solved, answer, &count);
    EXPECT_LE (count, 24);
}
}

TEST (ExpressionCube, StickerModelTurnsLikeACube)
{
    // Four quarter turns of any face give the cube back; U moves the front row to the left face.
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ (applyMoves (solved, std::string (1, faces[f]) + "2 " + faces[f] + "2"), solved);
    const auto u = applyMoves (solved, "U");
    EXPECT_EQ (u.substr (36, 3), "FFF");
    EXPECT_EQ (u.substr (18, 3), "RRR");
}

TEST (ExpressionCube, ReadStateNormalises)
{
    EXPECT_EQ (CubeReadState ("wwwwwwwww rrrrrrrrr\tggggggggg\nyyyyyyyyy ooooooooo bbbbbbbbb"), solved);
    // Faces typed in the order F, U, R, D, L, B land in the order U, R, F, D, L, B.
    const std::string state = applyMoves (solved, "R U F' L2 D B'");
    const std::string reordered = state.substr (18, 9) + state.substr (0, 9) + state.substr (9, 9) + state.substr (27);
    EXPECT_EQ (CubeReadState (reordered), state);
    EXPECT_EQ (CubeReadState (solved.substr (1)), "");
    EXPECT_EQ (CubeReadState (solved + "U"), "");
    EXPECT_EQ (CubeSolve (CubeReadState (solved + "U"), nullptr), "");
}

TEST (ExpressionCube, InvalidCubesGiveNoAnswer)
{
    std::string oneSticker = applyMoves (solved, "R U");
    oneSticker[0] = oneSticker[0] == 'F' ? 'B' : 'F';
    EXPECT_EQ (CubeSolve (oneSticker, nullptr), "");

    // One corner twisted in place (URF: U9, R1, F3): the counts stay 9 each.
    std::string twisted = solved;
    twisted[8] = 'F'; twisted[9] = 'U'; twisted[20] = 'R';
    EXPECT_EQ (CubeSolve (twisted, nullptr), "");

    // One edge flipped (UR: U6, R2).
    std::string flipped = solved;
    flipped[5] = 'R'; flipped[10] = 'U';
    EXPECT_EQ (CubeSolve (flipped, nullptr), "");

    // Two edges swapped: unequal parities.
    std::string swapped = solved;
    std::swap (swapped[7], swapped[5]);   // U8 <-> U6
    std::swap (swapped[19], swapped[10]); // F2 <-> R2
    EXPECT_EQ (CubeSolve (swapped, nullptr), "");

    EXPECT_EQ (CubeSolve (solved, &oneSticker), "");
    EXPECT_EQ (CubeSolve (solved, nullptr), "");
    EXPECT_EQ (CubeSolve (oneSticker.substr (1), nullptr), "");
}

TEST (ExpressionCube, OneTurnIsUndoneByOneTurn)
{
    EXPECT_EQ (CubeSolve (applyMoves (solved, "U"), nullptr), "U' ");
    EXPECT_EQ (CubeSolve (applyMoves (solved, "R2"), nullptr), "R2 ");
}

TEST (ExpressionCube, ScramblesAreSolvedAndTargetsReached)
{
    std::mt19937 random (20261215);
    for (int i = 0; i < 12; ++i)
    {
        const std::string state = applyMoves (solved, scramble (random, 25));
        const std::string answer = CubeSolve (state, nullptr);
        expectWellFormed (answer);
        EXPECT_EQ (applyMoves (state, answer), solved) << "scramble " << i << " answer " << answer;
    }

    for (int i = 0; i < 4; ++i)
    {
        const std::string state = applyMoves (solved, scramble (random, 20));
        const std::string target = applyMoves (solved, scramble (random, 20));
        const std::string answer = CubeSolve (state, &target);
        expectWellFormed (answer);
        EXPECT_EQ (applyMoves (state, answer), target) << answer;
        EXPECT_EQ (CubeSolve (target, &target), "");
    }

    // From the solved cube to a scrambled one: the answer produces that cube.
    const std::string target = applyMoves (solved, "F R U' B2 L D");
    const std::string answer = CubeSolve (solved, &target);
    EXPECT_EQ (applyMoves (solved, answer), target) << answer;
}

TEST (ExpressionCube, RubikBuiltInGivesTheMovesAsResultText)
{
    struct Last : Corvantix::ExpressionUtils::Callback
    {
        void OnResult (const std::string&, const std::string& text, double) override { resultText = text; }
        void OnError (const std::string&, const std::string&) override {}
        std::string resultText;
    } last;

    const std::string state = applyMoves (solved, "L' U2 B D'");
    std::string lower;
    for (char c : state)
        lower += char (std::tolower ((unsigned char) c));

    Corvantix::ExpressionUtils::Evaluator evaluator;
    double value = 0;
    std::string error;
    ASSERT_TRUE (evaluator.Execute ("rubik('" + lower + "')", value, error, &last)) << error;
    EXPECT_EQ (value, double (last.resultText.size()));
    EXPECT_EQ (applyMoves (state, last.resultText), solved);

    ASSERT_TRUE (evaluator.Execute ("rubik('" + solved + "', '" + state + "')", value, error, &last)) << error;
    EXPECT_EQ (applyMoves (solved, last.resultText), state);
}

// The move tables are built by setting every coordinate and reading it back, so
// each coordinate must survive the round trip over its whole range, and a
// second coordinate merged onto the first must give the coordinate of both.
TEST (ExpressionCube, CoordinatesRoundTrip)
{
    using Corvantix::ExpressionUtils::CubieCube;

    struct Coordinate
    {
        const char* name;
        int size;
        void (CubieCube::*set) (int) noexcept;
        int (CubieCube::*get)() const noexcept;
    };
    const Coordinate coordinates[] = {
        { "twist", 2187, &CubieCube::SetTwist, &CubieCube::GetTwist },
        { "flip", 2048, &CubieCube::SetFlip, &CubieCube::GetFlip },
        { "FRtoBR", 11880, &CubieCube::SetFRtoBR, &CubieCube::GetFRtoBR },
        { "URFtoDLF", 20160, &CubieCube::SetURFtoDLF, &CubieCube::GetURFtoDLF },
        { "URtoDF", 20160, &CubieCube::SetURtoDF, &CubieCube::GetURtoDF },
        { "URtoUL", 1320, &CubieCube::SetURtoUL, &CubieCube::GetURtoUL },
        { "UBtoDF", 1320, &CubieCube::SetUBtoDF, &CubieCube::GetUBtoDF },
    };

    for (const Coordinate& c : coordinates)
    {
        SCOPED_TRACE (c.name);
        int wrong = 0;
        for (int i = 0; i < c.size; ++i)
        {
            CubieCube cube;
            (cube.*c.set) (i);
            if ((cube.*c.get)() != i)
                ++wrong;
        }
        EXPECT_EQ (wrong, 0);
    }

    // UR, UF, UL in their home places and UB, DR, DF in theirs: the solved cube.
    EXPECT_EQ (CubieCube::MergeURtoULandUBtoDF (0, 114), 0);
    // Both sets on the same places cannot merge.
    EXPECT_EQ (CubieCube::MergeURtoULandUBtoDF (0, 0), -1);
}
