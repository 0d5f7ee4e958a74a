#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Corvantix::ExpressionUtils
{
/** The piece state of a 3x3x3 cube for the two-phase solver: which corner and
    edge sits at each position and how it is turned, the conversions from and
    to the 54-sticker text, composition, and the coordinates the solver's
    tables are indexed by. Positions and pieces are numbered as the two-phase
    algorithm defines them (corners URF, UFL, ULB, UBR, DFR, DLF, DBL, DRB;
    edges UR, UF, UL, UB, DR, DF, DL, DB, FR, FL, BL, BR). */
class CubieCube
{
public:
    /** The solved cube. */
    CubieCube() noexcept;

    /** Reads a 54-character state of face letters; pieces whose stickers name
        no piece are left as -1, which IsValid rejects. */
    static CubieCube FromFacelets (const std::string& facelets);
    std::string ToFacelets() const;

    /** One of the six clockwise quarter turns U, R, F, D, L, B (0 to 5). */
    static const CubieCube& BasicMove (int face) noexcept;

    /** This state followed by the other one (corners only, edges only, both). */
    void CornerMultiply (const CubieCube& other) noexcept;
    void EdgeMultiply (const CubieCube& other) noexcept;
    void Multiply (const CubieCube& other) noexcept { CornerMultiply (other); EdgeMultiply (other); }
    CubieCube Inverse() const noexcept;

    /** Every piece exactly once, even edge flip, corner twist divisible by 3,
        equal permutation parities of edges and corners. */
    bool IsValid() const noexcept;

    // Coordinates (ranges in the comments) and their inverse setters.
    int GetTwist() const noexcept;        // 0..2186
    void SetTwist (int twist) noexcept;
    int GetFlip() const noexcept;         // 0..2047
    void SetFlip (int flip) noexcept;
    int CornerParity() const noexcept;    // 0..1
    int EdgeParity() const noexcept;      // 0..1
    int GetFRtoBR() const noexcept;       // 0..11879
    void SetFRtoBR (int index) noexcept;
    int GetURFtoDLF() const noexcept;     // 0..20159
    void SetURFtoDLF (int index) noexcept;
    int GetURtoDF() const noexcept;       // 0..20159
    void SetURtoDF (int index) noexcept;
    int GetURtoUL() const noexcept;       // 0..1319
    void SetURtoUL (int index) noexcept;
    int GetUBtoDF() const noexcept;       // 0..1319
    void SetUBtoDF (int index) noexcept;

    /** URtoDF from the two three-edge coordinates, or -1 where they claim the same position. */
    static int MergeURtoULandUBtoDF (int urToUl, int ubToDf) noexcept;

    std::array<int8_t, 8> cp;   // corner at each position
    std::array<int8_t, 8> co;   // its twist, 0..2
    std::array<int8_t, 12> ep;  // edge at each position
    std::array<int8_t, 12> eo;  // its flip, 0..1
};
}
