/*
 * Checks the numeric side of the line parser: operators, functions, literals, parameters and the
 * text handed to the EXPR evaluator. A bracketed expression alone on a line leaves its result in
 * the global _expr, while word values are read from the parsed block. A single line answers 0 on
 * success and 1 on failure, and a run of several lines answers -1 when none failed. Where the
 * parser has a fast path for short operands, the tests demand the identical double, not a close
 * one, because the path taken must not show in the result.
 */
#include "ParserFixture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

using Interpreter::LineParseCls;
using ParserTest::Parser;

namespace
{
    // One expression with either its value or its error text. When a message is given the value is
    // ignored, so those rows put 0 there.
    struct ValueCase
    {
        const char* expression;
        double value;
        const char* message = ""; ///< non-empty: the line fails with it
        bool allowNonFinite = false;
    };

}

// Comparisons and rounding work with a tolerance, which the rows pin from both sides: 1 EQ
// 1.0000005 holds but 1 EQ 1.000002 does not, and FLOOR[2.99999999999999] is 3. A divisor as small
// as 1e-14 already counts as zero for / and DIV. MOD by zero differs: it gives NaN without an
// error, even with AllowNonFinite off.
TEST (ParserValues, ExpressionsAndFunctions)
{
    const double nan = std::nan ("");
    // Powers group from the left, so 2 ** 3 ** 2 is 8 ** 2 = 64, and the sign binds first, so -8
    // ** 2 is 64 as well. DIV cuts towards zero (-7 DIV 2 is -3) while -7 MOD 3 is 2. Bytes are
    // joined with the first one highest: CHR['AB'] is 65 * 256 + 66 = 16706 and TOU16[1, 2] is
    // 258. INC[9, 9, 1] steps past its limit 9 and wraps to 1; a NaN start counts as 1 and gives
    // 2.
    const std::vector<ValueCase> cases = {
        { "[1 + 2 * 3]", 7 }, { "[[1 + 2] * 3]", 9 }, { "[2 ** 3 ** 2]", 64 }, { "[10 - 4 - 3]", 3 },
        { "[1 + 2 * 3 ** 2]", 19 }, { "[7 MOD 3]", 1 }, { "[-7 MOD 3]", 2 }, { "[7 DIV 2]", 3 }, { "[-7 DIV 2]", -3 },
        { "[1 MOD2]", 1 }, { "[1 EQ 1.0000005]", 1 }, { "[1 EQ 1.000002]", 0 }, { "[2 GE 2.0000001]", 1 },
        { "[1 LT 2 AND 3 GT 2]", 1 }, { "[0 OR 0]", 0 }, { "[1 XOR 1]", 0 }, { "[1 NAND 1]", 0 }, { "[0 XNOR 0]", 1 },
        { "[1 / 0]", 0, "Invalid argument for '/'" }, { "[1 DIV 0.00000000000001]", 0, "Invalid argument for '/'" },
        { "[1 MOD 0]", nan }, { "[-8 ** 0.5]", 0, "Invalid argument for '**'" }, { "[-8 ** 2]", 64 },
        { "[1 + ]", 0, "Invalid number " }, { "[1 FOO 2]", 0, "Unknown operator 'FOO'" }, { "[1 2]", 0, "Invalid string" },
        { "[1 & 2]", 0, "Invalid string" }, { "[1 + 2", 0, "Missing right expression bracket" },
        { "[sin[30]]", 0.5 }, { "[SIN [30]]", 0.5 }, { "[SiN[ 30 ]]", 0.5 }, { "[SIN[30 + 60]]", 1 },
        { "[POW[2, 10]]", 1024 }, { "[POW[2; 10]]", 1024 }, { "[POW[2 10]]", 0, "Unexpected character '1'" },
        { "[POW[2]]", 0, "Unexpected character ']'" }, { "[MIN[1, 2, 3]]", 0, "Missing right expression bracket" },
        { "[ROUNDUP[2.1]]", 3 }, { "[ROUNDUP[-2.1]]", -3 }, { "[ROUNDUP[2.00000000000001]]", 2 },
        { "[ROUND[2.5]]", 3 }, { "[ROUND[-2.5]]", -3 }, { "[FLOOR[2.99999999999999]]", 3 }, { "[ROUNDDEC[1.2345, 2]]", 1.23 },
        { "[SQRT[-1]]", 0, "Invalid argument for 'SQRT'" }, { "[SQRT[-1]]", nan, "", true },
        { "[NOT[0]]", 4294967295.0 }, { "[AND[-1, 255]]", 0 }, { "[SHL[1, 31]]", 2147483648.0 }, { "[SHL[1, 32]]", 0 },
        { "[U8[-1]]", 255 }, { "[S8[255]]", -1 }, { "[S16[32768]]", -32768 }, { "[U32[-1]]", 4294967295.0 },
        { "[TOS16[255, 255]]", -1 }, { "[TOU16[1, 2]]", 258 }, { "[TOU32[0, 0, 1, 2]]", 258 }, { "[TOU32[1, 0, 0, 0]]", 16777216 },
        { "[HEX[ff]]", 255 }, { "[HEX[]]", 0, "Invalid number " }, { "[HEX[FFFFFFFFF]]", 4294967295.0 }, { "[BIN[1010]]", 10 },
        { "[CHR['AB']]", 16706 }, { "[CHR[AB]]", 16706 }, { "[CHR[]]", 0 }, { "[CHR['A]", 0, "Missing right expression bracket" },
        { "[DEF[#<unset>, 5]]", 5 }, { "[DEFNZ[0, 5]]", 5 }, { "[INC[9, 9, 1]]", 1 }, { "[INC[NAN[], 9, 1]]", 2 },
        { "[DEC[1, 1, 9]]", 9 }, { "[EXISTS[#<_never_set>]]", 0 }, { "[EXISTS[#5]]", 1 }, { "[NOTEXISTS[#<x>]]", 1 },
        { "[ACTIVE[]]", 0 }, { "[ATAN2[1, 1]]", 45 }, { "[ATAN2[0, 0]]", 0, "Invalid argument for 'ATAN2'" },
        { "[ATAN[1]]", 45 }, { "[PI[] * 2]", 6.283185307179586 }, { "[E[]]", 2.718281828459045 },
        { "[LOG10[1000]]", 3 }, { "[LOG[0]]", 0, "Invalid argument for 'LOG'" }, { "[EXP2[10]]", 1024 },
        { "[MIN3[3, 1, 2]]", 1 }, { "[MAX3[3, 1, 2]]", 3 }, { "[TRUNC[-2.7]]", -2 }, { "[LNOT[0]]", 1 },
        { "[TOMACHINE[5, 2]]", 205 }, { "[TOWORK[5, 9]]", 0, "Invalid argument for 'ToWork'" },
        { "[SINX[1]]", 0, "Missing left expression bracket" }, { "[FOO [1]]", 0, "Unknown function 'FOO'" },
        { "[FOO[1]]", 0, "Invalid string" }, { "[--2]", 2 }, { "[-[1 + 1]]", -2 }, { "[1.2.3]", 0, "Invalid string" },
        { "[MILLISEC[12.3456]]", 346 }, { "[EXPR[foo(1)]]", 0, "Unknown function 'foo'." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        // A new parser for each row keeps parameters unset, which the DEF and EXISTS rows rely on.
        // EXISTS[#5] is still 1, since a numbered parameter exists without an assignment and a
        // named one does not.
        Parser p;
        // The second argument of TOMACHINE is an axis index from 0, so TOMACHINE[5, 2] adds the Z
        // offset: 5 + 200 = 205. Index 9 names no axis and is an error.
        p.state.coordSystemOffset = POSITION (0, 0, 200); // TOMACHINE and TOWORK see it
        p.parser.GetOptions().AllowNonFinite = c.allowNonFinite;

        const int r = p.line (c.expression);
        // Compared for the good rows too: their message is empty, so an unexpected error text
        // shows up here before the value is read.
        EXPECT_EQ (p.message(), c.message);
        if (c.message[0] != 0)
        {
            EXPECT_EQ (r, 1);
            continue;
        }
        ASSERT_EQ (r, 0);
        const double v = p.global ("_expr");
        // NaN is unequal to everything, itself included, so EXPECT_NEAR could not match it.
        if (std::isnan (c.value))
            EXPECT_TRUE (std::isnan (v));
        else
            EXPECT_NEAR (v, c.value, 1e-12);
    }
}

TEST (ParserValues, EveryFunctionNameHasAnEvaluation)
{
    // Each name of the value language with arguments in its domain: a name
    // that reads but has no evaluation would answer "Unexpected".
    const char* const calls[] = {
        "EXPR[1 + 1]", "EXISTS[#1]", "NOTEXISTS[#1]", "ACTIVE[]", "DEFNZ[1, 2]", "DEF[1, 2]", "ABS[1]", "SQRT[1]",
        "SQR[1]", "SIN[1]", "ASIN[1]", "COS[1]", "ACOS[1]", "TAN[1]", "ATAN2[1, 2]", "ATAN[1]", "PI[]", "RAD2DEG[1]",
        "DEG2RAD[1]", "POW[1, 2]", "EXP10[1]", "EXP2[1]", "EXP[1]", "LOG10[1]", "LOG2[1]", "LOG[1]", "E[]", "RAND[]",
        "INC[1, 2, 3]", "DEC[1, 2, 3]", "DATETIME[]", "YEAR[1]", "MONTH[1]", "DAY[1]", "HOUR[1]", "MINUTE[1]",
        "SECOND[1]", "MILLISEC[1]", "MIN3[1, 2, 3]", "MAX3[1, 2, 3]", "MIN[1, 2]", "MAX[1, 2]", "ROUNDDEC[1, 2]",
        "ROUNDUP[1]", "ROUND[1]", "FLOOR[1]", "FIX[1]", "CEIL[1]", "FUP[1]", "TRUNC[1]", "NOT[1]", "AND[1, 2]",
        "OR[1, 2]", "XOR[1, 2]", "NAND[1, 2]", "NOR[1, 2]", "XNOR[1, 2]", "SHL[1, 2]", "SHR[1, 2]", "LNOT[1]",
        "LAND[1, 2]", "LOR[1, 2]", "LXOR[1, 2]", "LNAND[1, 2]", "LNOR[1, 2]", "LXNOR[1, 2]", "NOP[]", "NAN[]",
        "HEX[f]", "BIN[1]", "CHR['A']", "TOMACHINE[1, 2]", "TOWORK[1, 2]", "MMTOUNIT[1]", "UNITTOMM[1]", "U8[1]",
        "S8[1]", "U16[1]", "S16[1]", "U32[1]", "S32[1]", "TOU16[1, 2]", "TOS16[1, 2]", "TOU32[1, 2, 3, 4]",
        "TOS32[1, 2, 3, 4]", "FROMU16[1, 2]", "FROMS16[1, 2]", "FROMU32[1, 2]", "FROMS32[1, 2]",
    };

    Parser p;
    for (const char* call : calls)
    {
        SCOPED_TRACE (call);
        // Only success is checked, because RAND and DATETIME have no fixed result. A new function
        // name needs a row here, with arguments in its domain, to be covered.
        EXPECT_EQ (p.line (std::string ("[") + call + "]"), 0);
        EXPECT_EQ (p.message(), "");
    }
}

TEST (ParserValues, ActiveTellsAMachineRunFromASimulation)
{
    Parser p;
    ASSERT_EQ (p.line ("[ACTIVE[]]", true), 0);
    EXPECT_EQ (p.global ("_expr"), 1.0);
    ASSERT_EQ (p.line ("[ACTIVE[]]"), 0);
    EXPECT_EQ (p.global ("_expr"), 0.0);
}

TEST (ParserValues, NumbersIgnoreTheLocaleAndExponents)
{
    Parser p;
    ASSERT_EQ (p.line ("G1 X12.345 Y-6.789 Z-.5 F1200."), 0);
    EXPECT_DOUBLE_EQ (p.block().Value (LineParseCls::wX), 12.345);
    EXPECT_DOUBLE_EQ (p.block().Value (LineParseCls::wY), -6.789);
    EXPECT_DOUBLE_EQ (p.block().Value (LineParseCls::wZ), -0.5);
    EXPECT_DOUBLE_EQ (p.block().Value (LineParseCls::wF), 1200);

    // Signs may repeat and each minus flips the value, so X--2 is 2.
    ASSERT_EQ (p.line ("G1 X--2"), 0);
    EXPECT_DOUBLE_EQ (p.block().Value (LineParseCls::wX), 2);

    // No exponent, hex or inf in program-line numbers.
    EXPECT_EQ (p.line ("G81 X1e5 R1"), 1);
    // The digits end before the e, so X is 1 and "e5" is read as a word E, which G81 does not use.
    EXPECT_EQ (p.message(), "Word 'E' without command that uses it");
    EXPECT_EQ (p.line ("G1 X0x10"), 1);
    EXPECT_EQ (p.line ("G1 Xinf"), 1);
    EXPECT_EQ (p.message(), "Unknown function 'inf'");

    // The whole-number rule of M codes and parameter numbers.
    ASSERT_EQ (p.line ("M2.99995"), 0);
    EXPECT_EQ (p.block().M[10], -1); // M3 (spindle) lands in group 3
    EXPECT_EQ (p.block().M[3], 3);
    ASSERT_EQ (p.line ("M3.00005"), 0);
    // A code may be off a whole number by 0.00005 in either direction, as the two lines above are,
    // and is then rounded: M2.99995 is stored as 3. At 0.2 off it is refused, not rounded.
    EXPECT_EQ (p.line ("M3.2"), 1);
    EXPECT_EQ (p.message(), "Invalid number ");
}

// The list sits on both sides of 19 digits and of 2^53 = 9007199254740992. The next integer,
// 9007199254740993, has no double of its own and must round just as from_chars rounds it.
TEST (ParserValues, NumbersAroundTheShortDecimalLimits)
{
    // Short numbers take an exact shortcut, longer ones from_chars: either
    // way the value is from_chars' and the next word starts after the digits.
    const char* const numbers[] = {
        "0", "7", "0.2002", "1.", ".5", "00000000000000000000001.5", "1234567890123456789",
        "12345678901234567890", "123456789.0123456789", "12345678.90123456789", "9007199254740992",
        "9007199254740993", "900719925474099.3", "0.000000000000000001", "0.0000000000000000000001",
        "0.30000000000000004", "1.2.3", "1234567890123456789.", ".1234567890123456789", "1234567890123456789.5",
        "123456789012345678.9", "0.", "12.34.", "4503599627370496.5",
    };
    for (const char* number : numbers)
    {
        SCOPED_TRACE (number);
        const char* end = number + std::strlen (number);
        const char* run = number;
        while (run < end && (*run == '.' || (*run >= '0' && *run <= '9')))
            ++run;
        double expected = 0;
        // The expected value comes from the digits without a sign, since from_chars accepts no
        // plus; the sign is applied in the comparison. It stops at a second dot, so "1.2.3" gives
        // 1.2 and leaves ".3" as the rest.
        const auto result = std::from_chars (number, run, expected, std::chars_format::fixed);
        ASSERT_EQ (result.ec, std::errc());
        const std::string rest = result.ptr == end ? "" : std::string (result.ptr);

        Parser p;
        for (const char* sign : { "", "-", "+" })
        {
            // Y1 is added when the number is read to its end, to show that the parser goes on at
            // the right character after it.
            const std::string line = std::string ("G1 X") + sign + number + (rest.empty() ? " Y1" : "");
            if (! rest.empty())
            {
                // The text after the number is no word: the error is at it.
                ASSERT_EQ (p.line (line), 1);
                EXPECT_EQ (p.message(), "Unknown character '.'");
                continue;
            }
            ASSERT_EQ (p.line (line), 0) << p.message();
            // Exact equality is meant here: a tolerance would hide a shortcut that is off in the
            // last bit.
            EXPECT_EQ (p.block().Value (LineParseCls::wX), *sign == '-' ? -expected : expected);
            EXPECT_EQ (p.block().Value (LineParseCls::wY), 1.0);
        }
    }
}

TEST (ParserValues, ExprTextKeepsFullValuesAndGivenFormats)
{
    Parser p;

    // The text handed over is what counts here; the evaluator may refuse the FF.
    p.run ({ "#1 = 2", "#2 = 0.0004", "#<h> = 255", "[EXPR[1 + #1 * #2 + #<h,X> + #<h,0> + #<h,2> + #<unset>]]" });
    // The part after the comma picks the format: X gives hex (FF), a digit gives that many
    // decimals (255 and 255.00). Without a format the value keeps its digits, so 0.0004 is not
    // rounded away, and an unset parameter becomes NAN.
    EXPECT_EQ (p.parser.seen, "1 + 2 * 0.0004 + FF + 255 + 255.00 + NAN");

    ASSERT_EQ (p.run ({ "#2 = 0.0004", "[EXPR[1 + #2 * 2]]" }), -1);
    EXPECT_DOUBLE_EQ (p.global ("_expr"), 1.0008);

    ASSERT_EQ (p.run ({ "#1 = [1 / 3]", "[EXPR[#1]]" }), -1);
    // The text must carry enough digits to read back as the same double; a third written with
    // fewer would fail this equality.
    EXPECT_EQ (std::stod (p.parser.seen), 1.0 / 3.0);
}

TEST (ParserValues, PlainOperandsReadAsEveryOtherValue)
{
    // Short numbers and numbered parameters in plain digits inside brackets,
    // beside the same values written so that they take the general reading
    // (more than 19 digits, a blank after '#' or a sign, a bracketed
    // parameter number): the same bits, or the same error.
    const char* const pairs[][2] = {
        { "[1.0000]", "[1.00000000000000000000000]" },
        { "[-0.2002]", "[-0.20020000000000000000000]" },
        { "[+.5]", "[+.50000000000000000000000]" },
        { "[ 1. ]", "[ 1.00000000000000000000000 ]" },
        { "[9007199254740992]", "[9007199254740992.0000000]" },
        { "[0.0000000000000000001]", "[0.00000000000000000010000]" },
        { "[1234567890123456789]", "[1234567890123456789.0000]" },
        { "[#1 + 0.5]", "[# 1 + 0.50000000000000000000000]" },
        { "[#2 + 0.5]", "[#[2] + 0.5]" },
        { "[#3*#1-#2]", "[# 3 * # 1 - # 2]" },
        { "[#1 - -0.25]", "[# 1 - - 0.25]" },
        { "[-#1]", "[- # 1]" },
        { "[#1 ** 2]", "[# 1 ** 2.00000000000000000000000]" },
        { "[1 + 2 * 3 - 4 / 8 ** 2]", "[1.00000000000000000000000 + 2 * 3 - 4 / 8 ** 2]" },
        { "[#1 + [#2 * 0.5]]", "[# 1 + [# 2 * 0.5]]" },
        { "[SIN[#1 * 30]]", "[SIN[# 1 * 30.0000000000000000000000]]" },
        { "[#1 GT 0.05 AND #2 LT 0]", "[# 1 GT 0.05 AND # 2 LT 0]" },
        { "[#4]", "[# 4]" },
        { "[#1001 / #3]", "[# 1001 / # 3]" },
        { "[#<x> + #1]", "[#<x> + # 1]" },
        { "[#1.5]", "[#[1.5]]" },
        { "[#1234567890]", "[#[1234567890]]" },
        { "[#1 / 0]", "[# 1 / 0.0000000000000000000000]" },
        { "[1 + ]", "[1.00000000000000000000000 + ]" },
        { "[#1", "[# 1" },
        { "[#1 #2]", "[# 1 # 2]" },
        { "[-.]", "[- .]" },
        { "[1 +]", "[1 + ]" },
        { "G1 X[#1 + 0.5] Y[#2 + 0.5] Z-0.5", "G1 X[# 1 + 0.5000000000000000000000] Y[#[2] + 0.5] Z-0.5" },
    };

    // Compares the stored pattern, since == would call 0 and -0 equal and a NaN different from
    // itself. The memcpy is the well-defined way to view a double as an integer.
    auto bits = [] (double v) {
        uint64_t b = 0;
        std::memcpy (&b, &v, sizeof b);
        return b;
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair[0]);
        Parser plain, general;
        const std::vector<std::string> setup = { "#1 = 0.1", "#2 = -2.5", "#3 = 0.2", "#1001 = 7", "#<x> = 3" };
        // Both spellings run after the same assignments, each in its own parser, so neither sees
        // what the other left behind. #4 is not assigned, which makes its row test an unset
        // parameter.
        auto program = [&] (const char* text) {
            std::vector<std::string> lines = setup;
            lines.push_back (text);
            return lines;
        };
        const int r = plain.run (program (pair[0]));
        // The result is compared and not required to be a success: rows such as "[1 + ]" and "[#1"
        // are meant to fail, and both readings must then fail alike, with the same message and the
        // same values left behind.
        EXPECT_EQ (r, general.run (program (pair[1])));
        EXPECT_EQ (plain.message(), general.message());
        EXPECT_EQ (bits (plain.global ("_expr")), bits (general.global ("_expr")));
        EXPECT_EQ (bits (plain.block().Value (LineParseCls::wX)), bits (general.block().Value (LineParseCls::wX)));
        EXPECT_EQ (bits (plain.block().Value (LineParseCls::wY)), bits (general.block().Value (LineParseCls::wY)));
    }

    // The order of operations and the rounding of each operand as written.
    Parser p;
    ASSERT_EQ (p.run ({ "#1 = 0.1", "#3 = 0.2", "[#1 + #3 * 0.3 - 0.7]" }), -1) << p.message();
    EXPECT_EQ (bits (p.global ("_expr")), bits (0.1 + 0.2 * 0.3 - 0.7));
    ASSERT_EQ (p.run ({ "#1 = 0.1", "[#1 + 0.2 + 0.3]" }), -1) << p.message();
    // Addition must run from the left: (0.1 + 0.2) + 0.3 and 0.1 + (0.2 + 0.3) differ in the last
    // bit, so a regrouped sum fails here.
    EXPECT_EQ (bits (p.global ("_expr")), bits ((0.1 + 0.2) + 0.3));
}
