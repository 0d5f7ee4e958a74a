// The colour helpers against the framework's colour class, Python's colorsys
// and the HSLuv reference implementation (tables made once, see the data
// folder), plus the derived colours and names.
#include "expression/colour/ColourHelpersJuce.h"
#include "expression/colour/Hsluv.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include "support/TestPaths.h"

using namespace Corvantix;

namespace
{
// Each channel must already lie in 0 to 255, since nothing is masked and a larger value would
// spill into its neighbour. Alpha is fixed at opaque: rgb (255, 128, 0) gives 0xFFFF8000.
uint32_t rgb (int r, int g, int b) { return 0xFF000000u | uint32_t (r << 16) | uint32_t (g << 8) | uint32_t (b); }

// Holds either RGB or a hue-based triple; the kind column of the reference row decides which.
struct Triple { double a, b, c; };

// Takes the next three numbers and leaves the stream behind them, so successive calls walk along a
// row.
Triple readTriple (std::istream& in)
{
    // Once an extraction has failed, later ones leave their targets untouched; the zeros keep
    // those fields defined.
    Triple t {};
    in >> t.a >> t.b >> t.c;
    return t;
}

double hueDistance (double a, double b)
{
    const double d = std::fabs (a - b);
    return std::min (d, 360.0 - d);
}
}

TEST (ColourHelpers, HsbIsTheFrameworksExactly)
{
    // Every 13th colour of the 24-bit cube, and all greys.
    for (uint32_t c = 0; c < 0x1000000; c += 13)
    {
        // The step reaches every grey because a grey is k * 0x010101 = k * 65793, and 65793 = 13 *
        // 5061. Another step could miss most of them.
        float h, s, v, jh, js, jv;
        ColourToHsbUnit (c | 0x80000000u, h, s, v);
        juce::Colour (c | 0x80000000u).getHSB (jh, js, jv);
        // Floats are compared for equality on purpose, so even a different rounding order fails.
        // ASSERT stops at the first mismatch instead of reporting up to 1.3 million.
        ASSERT_EQ (h, jh) << std::hex << c;
        ASSERT_EQ (s, js) << std::hex << c;
        ASSERT_EQ (v, jv) << std::hex << c;
    }

    for (int hue = 0; hue <= 360; hue += 5)
        for (int sat = 0; sat <= 100; sat += 10)
            for (int val = 0; val <= 100; val += 10)
            {
                // The framework wants fractions of 1 where ColourFromHsv takes degrees and
                // percent. Hue 360 is part of the grid, so the full turn must agree as well.
                const auto framework = juce::Colour::fromHSV (float (hue / 360.0), float (sat / 100.0), float (val / 100.0), 1.0f);
                ASSERT_EQ (ColourFromHsv (hue, sat, val), framework.getARGB()) << hue << " " << sat << " " << val;
            }
    EXPECT_EQ (ColourFromHsv (0, 100, 100), 0xFFFF0000u);
    EXPECT_EQ (ColourFromHsvColour (120, 100, 100), juce::Colour (0xFF00FF00u));
}

TEST (ColourHelpers, MatchTheOutsideReferences)
{
    std::ifstream file (std::string (CORVANTIX_TEST_DATA_DIR) + "/expression/colour_reference.tsv");
    ASSERT_TRUE (file.good());
    std::string line;
    int rows = 0;
    while (std::getline (file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in (line);
        std::string kind;
        // Only the kind is cut off at a tab; the numbers after it are split by any whitespace.
        std::getline (in, kind, '\t');
        // Input columns come before the expected ones, so these two reads must stay in this order.
        const Triple input = readTriple (in);
        const Triple want = readTriple (in);
        Triple got {};

        if (kind == "hsv")
        {
            // The framework works in single precision.
            ColourToHsb (rgb (int (input.a), int (input.b), int (input.c)), got.a, got.b, got.c);
            EXPECT_LT (hueDistance (got.a, want.a), 1e-4) << line;
            EXPECT_NEAR (got.b, want.b, 1e-4) << line;
            EXPECT_NEAR (got.c, want.c, 1e-4) << line;
        }
        else if (kind == "rgb2hsluv" || kind == "rgb2hpluv")
        {
            (kind == "rgb2hsluv" ? RgbToHsluv : RgbToHpluv) (input.a / 255, input.b / 255, input.c / 255, &got.a, &got.b, &got.c);
            // The hue of a nearly grey colour is ill-conditioned: compare it only with some chroma.
            if (want.b > 1e-3)
            {
                EXPECT_LT (hueDistance (got.a, want.a), 1e-6) << line;
            }
            // Saturation and lightness stay well defined near grey, so they are checked even when
            // the hue is skipped.
            EXPECT_NEAR (got.b, want.b, 1e-6) << line;
            EXPECT_NEAR (got.c, want.c, 1e-6) << line;
        }
        else
        {
            (kind == "hsluv2rgb" ? HsluvToRgb : HpluvToRgb) (input.a, input.b, input.c, &got.a, &got.b, &got.c);
            // Every kind not named above ends here, and all but hsluv2rgb are converted as HPLuv.
            // Input goes in unscaled, unlike the RGB rows, which are divided by 255.
            EXPECT_NEAR (got.a, want.a, 1e-8) << line;
            EXPECT_NEAR (got.b, want.b, 1e-8) << line;
            EXPECT_NEAR (got.c, want.c, 1e-8) << line;
        }
        ++rows;
    }
    // Guards against a truncated table, which would otherwise pass with few or no comparisons.
    EXPECT_GT (rows, 5000);
}

TEST (ColourHelpers, HsluvEdgesAndRoundTrip)
{
    double r, g, b, h, s, l;
    for (double hue : { 0.0, 123.0, 359.0 })
    {
        HsluvToRgb (hue, 77, 100, &r, &g, &b);
        EXPECT_NEAR (r, 1, 1e-9); EXPECT_NEAR (g, 1, 1e-9); EXPECT_NEAR (b, 1, 1e-9);
        HsluvToRgb (hue, 77, 0, &r, &g, &b);
        EXPECT_EQ (r, 0); EXPECT_EQ (g, 0); EXPECT_EQ (b, 0);
        // Without saturation the hue must have no influence, so the three channels agree.
        HsluvToRgb (hue, 0, 40, &r, &g, &b);
        EXPECT_NEAR (r, g, 1e-12); EXPECT_NEAR (g, b, 1e-12);
    }

    RgbToHsluv (1, 1, 1, &h, &s, &l);
    EXPECT_EQ (h, 0); EXPECT_NEAR (s, 0, 1e-6); EXPECT_NEAR (l, 100, 1e-6);
    RgbToHsluv (0.5, 0.5, 0.5, &h, &s, &l);
    // Lightness is not linear in the channel value: 0.5 is about 0.214 in linear light, and 116 *
    // cbrt (0.214) - 16 gives 53.39.
    EXPECT_EQ (h, 0); EXPECT_NEAR (s, 0, 1e-6); EXPECT_NEAR (l, 53.39, 0.01);
    RgbToHsluv (1, 0, 0, &h, &s, &l);
    EXPECT_NEAR (h, 12.18, 0.01); EXPECT_NEAR (s, 100, 1e-6); EXPECT_NEAR (l, 53.24, 0.01);

    for (double c1 = 0.05; c1 < 1; c1 += 0.15)
        for (double c2 = 0.05; c2 < 1; c2 += 0.2)
        {
            // With blue at 0.3 neither loop makes a grey (c1 runs 0.05, 0.20, 0.35 and on), so the
            // hue is always defined.
            RgbToHsluv (c1, c2, 0.3, &h, &s, &l);
            HsluvToRgb (h, s, l, &r, &g, &b);
            EXPECT_NEAR (r, c1, 1e-9); EXPECT_NEAR (g, c2, 1e-9); EXPECT_NEAR (b, 0.3, 1e-9);
            // Vivid colours exceed 100 in HPLuv saturation; clamping it would break this way back.
            RgbToHpluv (c1, c2, 0.3, &h, &s, &l);
            HpluvToRgb (h, s, l, &r, &g, &b);
            EXPECT_NEAR (r, c1, 1e-9); EXPECT_NEAR (g, c2, 1e-9); EXPECT_NEAR (b, 0.3, 1e-9);
        }
}

TEST (ColourHelpers, DerivedColoursKeepAlpha)
{
    double h, s, l;
    const uint32_t translucentOrange = 0x80FF8000u;

    // White with amount 40: lightness from 100 to 60, hue turned by 180.
    const uint32_t onWhite = ColourContrast (0xFFFFFFFFu, 40);
    // Results are rounded to 8 bits per channel, hence the wide tolerances in this test.
    ColourToHsluv (onWhite, h, s, l);
    EXPECT_NEAR (l, 60, 0.5);
    EXPECT_EQ (onWhite >> 24, 0xFFu);
    // Black has no room to darken, so the amount is added: 0 becomes 40.
    ColourToHsluv (ColourContrast (0xFF000000u, 40), h, s, l);
    EXPECT_NEAR (l, 40, 0.5);

    double h0, s0, l0;
    ColourToHsluv (translucentOrange, h0, s0, l0);
    const uint32_t contrast = ColourContrast (translucentOrange, 30);
    EXPECT_EQ (contrast >> 24, 0x80u);
    ColourToHsluv (contrast, h, s, l);
    // h0 + 180 needs no wrapping: for h0 = 200 and h = 20 the difference is 360, which hueDistance
    // turns into 0.
    EXPECT_LT (hueDistance (h, h0 + 180), 2.0);
    EXPECT_NEAR (l, l0 - 30, 0.5); // bright colour: darker text

    const uint32_t muted = ColourContrastMuted (translucentOrange, 30);
    ColourToHsluv (muted, h, s, l);
    EXPECT_NEAR (s, s0 * 0.5, 2.0);

    const uint32_t darker = ColourScaleLightness (translucentOrange, 0.5);
    EXPECT_EQ (darker >> 24, 0x80u);
    ColourToHsluv (darker, h, s, l);
    // The factor multiplies the lightness, whereas the contrast amount above is subtracted from
    // it.
    EXPECT_NEAR (l, l0 * 0.5, 0.5);
    EXPECT_LT (hueDistance (h, h0), 2.0);

    EXPECT_EQ (ColourFromHsluv (0, 0, 100), 0xFFFFFFFFu);
    EXPECT_EQ (ColourFromHsluv (250, 100, 0), 0xFF000000u);
    EXPECT_EQ (ColourContrast (juce::Colour (0x80FF8000u), 30), juce::Colour (contrast));
}

TEST (ColourHelpers, Names)
{
    EXPECT_EQ (ColourToName (0xFF808080u), "Gray");
    EXPECT_EQ (ColourToName (0xFF101010u), "Black");
    EXPECT_EQ (ColourToName (0xFFFFFFFFu), "White");
    // 0x2A is 42 / 255 = 0.165, while 0x40 on the next line is 0.251 and already counts as grey.
    EXPECT_EQ (ColourToName (0xFF2A2A2Au), "Black"); // brightness below 0.2
    EXPECT_EQ (ColourToName (0xFF404040u), "Gray");
    EXPECT_EQ (ColourToName (0xFFFF8000u), "Orange");
    EXPECT_EQ (ColourToName (0xFF00FF00u), "Yellow"); // hue 120 is the last of the yellows
    // Hue 150: green leads, and blue is half of it, 120 + 60 * 96 / 192.
    EXPECT_EQ (ColourToName (0xFF00C060u), "Green");
    EXPECT_EQ (ColourToName (0xFF0000FFu), "Blue");
    EXPECT_EQ (ColourToName (juce::Colour (0xFFFF0000u)), "Red");

    // HueToName takes the hue as a fraction of a full turn. Pairs such as 12.4 and 12.5 pin a
    // boundary from both sides, and red spans the zero point, from 345 up to 12.4.
    EXPECT_EQ (HueToName (120.0 / 360), "Yellow");
    EXPECT_EQ (HueToName (120.6 / 360), "Green");
    EXPECT_EQ (HueToName (345.0 / 360), "Red");
    EXPECT_EQ (HueToName (344.0 / 360), "Rose");
    EXPECT_EQ (HueToName (12.4 / 360), "Red");
    EXPECT_EQ (HueToName (12.5 / 360), "Orange");
    EXPECT_EQ (HueToName (250.0 / 360), "Indigo");
    EXPECT_EQ (HueToName (265.0 / 360), "Violet");
    EXPECT_EQ (HueToName (280.0 / 360), "Purple");
    EXPECT_EQ (HueToName (300.0 / 360), "Magenta");
    EXPECT_EQ (HueToName (180.0 / 360), "Cyan");
}
