// Paint: colours, opacities and stroke widths, and what they make of the polylines.
#include "SvgTestSupport.h"

using namespace SvgTest;

TEST (SvgPaint, Colours)
{
    struct Case
    {
        const char* text;
        int r, g, b, a;
    };
    // Three digits are each doubled, so a becomes aa, 170. Percentages are cut, not rounded: 50%
    // of 255 is 127.5 and gives 127. A url reads as opaque black unless a colour follows it, which
    // then counts. An alpha of 0 marks no colour, as for an unknown name.
    const Case cases[] = {
        { "#abc", 170, 187, 204, 255 },      { "#abcd", 171, 205, 0, 255 },     { "#", 0, 0, 0, 255 },
        { "#102030", 16, 32, 48, 255 },      { "#10203", 16, 32, 48, 255 },      { "rgb(300, 0, 0)", 44, 0, 0, 255 },
        { "rgb(100%, 50%, 0%)", 255, 127, 0, 255 }, { "rgba(10, 20, 30, 0.5)", 10, 20, 30, 255 },
        { "red", 255, 0, 0, 255 },           { "DarkGrey", 169, 169, 169, 255 }, { "nosuchcolour", 0, 0, 0, 0 },
        { "transparent", 0, 0, 0, 0 },       { "url(#gradient)", 0, 0, 0, 255 }, { "url(#gradient) #00ff00", 0, 255, 0, 255 },
        { " blue ", 0, 0, 255, 255 },        { "rgb(1e300%, 0%, 0%)", 0, 0, 0, 0 },   // beyond any colour: none
    };
    for (const Case& c : cases)
    {
        const SvgColour colour = SVGParseColour (c.text);
        EXPECT_EQ ((int) colour.r, c.r) << c.text;
        EXPECT_EQ ((int) colour.g, c.g) << c.text;
        EXPECT_EQ ((int) colour.b, c.b) << c.text;
        EXPECT_EQ ((int) colour.a, c.a) << c.text;
    }
}

TEST (SvgPaint, FillStrokeAndTheirPolylines)
{
    struct Case
    {
        const char* body;
        const char* root;
        bool filled;
        double strokeMm;
        int fillAlpha;   // -1: not checked
    };
    // Opacity is rounded: 0.5 * 255 = 127.5 gives 128. An element's own opacity replaces the
    // group's, so 0.8 inside 0.5 gives 204, and values are held between 0 and 1. A fill-opacity of
    // 0 leaves the polyline unfilled, whereas an opacity of 0 does not. A stroke width of 50% is
    // half the view box's diagonal: 300 by 400 has 500, which gives 250 px.
    const Case cases[] = {
        { "<rect id=\"e\" width=\"1\" height=\"1\"/>", "", false, 0.0, -1 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" fill=\"black\" fill-opacity=\"0\"/>", "", false, 0.0, 0 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" fill=\"red\" opacity=\"0\"/>", "", true, 0.0, 0 },
        { "<g opacity=\"0.5\"><rect id=\"e\" width=\"1\" height=\"1\" fill=\"red\"/></g>", "", true, 0.0, 128 },
        { "<g opacity=\"0.5\"><rect id=\"e\" width=\"1\" height=\"1\" fill=\"red\" opacity=\"0.8\"/></g>", "", true, 0.0, 204 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" fill=\"red\" fill-opacity=\"2\" opacity=\"-1\"/>", "", true, 0.0, 0 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" fill=\"url(#g)\"/>", "", true, 0.0, 255 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" stroke=\"red\" stroke-width=\"1mm\"/>", "", false, 3.7795277 / 96.0 * 25.4, -1 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" stroke=\"red\" stroke-width=\"50%\"/>", "viewBox=\"0 0 300 400\"", false,
          250.0 / 96.0 * 25.4, -1 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" stroke=\"red\" stroke-width=\"5%\"/>", "viewBox=\"0 0 300 400\"", false,
          5.0 / 96.0 * 25.4, -1 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" stroke=\"red\"/>", "", false, 0.0, -1 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" stroke=\"red\" stroke-width=\"-3\"/>", "", false, 3.0 / 96.0 * 25.4, -1 },
        { "<rect id=\"e\" width=\"1\" height=\"1\" stroke=\"none\" stroke-width=\"3\"/>", "", false, 0.0, -1 },
        { "<g color=\"green\"><rect id=\"e\" width=\"1\" height=\"1\" fill=\"currentColor\"/></g>", "", true, 0.0, 255 },
        // The element transform does not scale the stroke width.
        { "<g transform=\"scale(10)\"><rect id=\"e\" width=\"1\" height=\"1\" stroke=\"red\" stroke-width=\"2\"/></g>", "", false,
          2.0 / 96.0 * 25.4, -1 },
    };
    for (const Case& c : cases)
    {
        SVGCls doc (Doc (c.body, c.root));
        auto* e = dynamic_cast<SVGPathCls*> (FindElement (&doc, "e"));
        // Fails both when no element has the id and when the one found is not a path.
        ASSERT_NE (e, nullptr) << c.body;
        if (c.fillAlpha >= 0)
        {
            EXPECT_EQ ((int) e->fillColour.a, c.fillAlpha) << c.body;
        }
        Corvantix::PolyList list;
        // The factor turns px into millimetres, the unit of the expected stroke widths: 3 px
        // become 3 / 96 * 25.4 = 0.79375.
        doc.ToPolyList (list, VECTOR(), 25.4 / 96.0);
        // Each body draws a single element, so the polyline at index 0 is the one under test.
        ASSERT_EQ (list.GetCount(), 1) << c.body;
        EXPECT_EQ (list.GetPoly (0)->GetFilled() != 0, c.filled) << c.body;
        EXPECT_NEAR (list.GetPoly (0)->GetStrokeWidth(), c.strokeMm, 1e-6) << c.body;
    }
}

TEST (SvgPaint, EmptyOutlineOfAVisibleElementIsOneEmptyPolyline)
{
    Corvantix::PolyList list;
    // The three elements have no points for different reasons: empty path data, a points list
    // without a number, and no path data at all. Each still has to give its polyline, so the index
    // of a polyline matches the element's place.
    SVGCls doc (Doc ("<path d=\"\" fill=\"red\"/><polyline points=\"x\"/><path/>"));
    doc.ToPolyList (list, VECTOR(), 1.0);
    ASSERT_EQ (list.GetCount(), 3);
    EXPECT_EQ (list.GetPoly (0)->GetCount(), 0);
    // The fill is kept although there is nothing to paint it on.
    EXPECT_NE (list.GetPoly (0)->GetFilled(), 0);
    EXPECT_EQ (list.GetPoly (2)->GetCount(), 0);
}
