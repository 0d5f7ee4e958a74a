// Text: runs, white space between them, the pen, fonts and the transform.
#include "SvgTestSupport.h"

using namespace SvgTest;

namespace
{
std::string TextOutlines (const std::string& body, const std::string& root = {})
{
    // Points are compared as text with two decimals, so equal means the same number of outlines
    // and points in the same order, each alike after rounding to 0.01 px.
    return SvgTest::Text (Outlines (Doc (body, root)));
}
}

TEST (SvgText, RunsSetLikeOneText)
{
    // Each text on the left must give the very outlines of the one on the right.
    struct Case
    {
        const char* text;
        const char* same;
    };
    // 12pt is 12 * 96 / 72 = 16 px, while text without a size is set at 15. Spaces on both sides
    // of a run boundary join into one, and those at the ends of the text go. A transform acts on
    // pen and glyph alike: scale(2) turns x 5, y 10, size 10 into 10, 20, 20.
    const Case cases[] = {
        { "<text x=\"10\" y=\"20\">H<tspan>I</tspan></text>", "<text x=\"10\" y=\"20\">HI</text>" },
        { "<text>H<tspan> I</tspan></text>", "<text>H I</text>" },
        { "<text>H <tspan>I</tspan></text>", "<text>H I</text>" },
        { "<text>H   <tspan>   I</tspan></text>", "<text>H I</text>" },
        { "<text>  H  </text>", "<text>H</text>" },
        { "<text>H  I</text>", "<text>H  I</text>" },
        { "<text x=\"10 20 30\" y=\"20\">H</text>", "<text x=\"10\" y=\"20\">H</text>" },
        { "<text style=\"font-size:12pt\">H</text>", "<text font-size=\"16\">H</text>" },
        { "<text>H</text>", "<text font-size=\"15\">H</text>" },
        { "<g font-size=\"30\"><text>H</text></g>", "<text font-size=\"30\">H</text>" },
        { "<text font-weight=\"700\">H</text>", "<text font-weight=\"bold\">H</text>" },
        { "<text font-weight=\"BOLD\">H</text>", "<text font-weight=\"bold\">H</text>" },
        { "<text font-weight=\"500\">H</text>", "<text>H</text>" },
        { "<text font-style=\"oblique\">H</text>", "<text font-style=\"italic\">H</text>" },
        { "<text font-family=\"'Times New Roman', serif\">H</text>", "<text font-family=\"serif\">H</text>" },
        { "<text font-family=\"Arial\">H</text>", "<text font-family=\"sans-serif\">H</text>" },
        { "<text x=\"10\" y=\"20\">H<tspan x=\"50\" y=\"60\">I</tspan></text>",
          "<text x=\"10\" y=\"20\">H</text><text x=\"50\" y=\"60\">I</text>" },
        { "<text x=\"5\" y=\"20\" transform=\"translate(5 0)\">H</text>", "<text x=\"10\" y=\"20\">H</text>" },
        { "<g transform=\"scale(2)\"><text x=\"5\" y=\"10\" font-size=\"10\">H</text></g>", "<text x=\"10\" y=\"20\" font-size=\"20\">H</text>" },
    };
    // Both sides go through the same import, so no glyph coordinates are written down here.
    for (const Case& c : cases)
        EXPECT_EQ (TextOutlines (c.text), TextOutlines (c.same)) << c.text;
}

TEST (SvgText, FacesAndSizesDiffer)
{
    struct Case
    {
        const char* text;
        const char* other;
    };
    const Case cases[] = {
        { "<text>H</text>", "<text font-weight=\"bold\">H</text>" },
        { "<text>H</text>", "<text font-family=\"serif\">H</text>" },
        { "<text>H</text>", "<text font-family=\"monospace\">H</text>" },
        { "<text>H</text>", "<text font-size=\"16\">H</text>" },
        { "<text>H</text>", "<text font-size=\"50%\">H</text>" },
    };
    for (const Case& c : cases)
    {
        const std::string a = TextOutlines (c.text), b = TextOutlines (c.other);
        // Without this, a text on the left that gave no outlines would still count as different.
        EXPECT_FALSE (a.empty()) << c.text;
        EXPECT_NE (a, b) << c.other;
    }
}

TEST (SvgText, PenStartsAtTheOriginAndMovesBetweenRuns)
{
    // At size 100 one hundredth of an em is 1 px, so the limits below read as percentages of the
    // em.
    const auto plain = Outlines (Doc ("<text font-size=\"100\">H</text>"));
    ASSERT_FALSE (plain.empty());
    const auto box = Box (plain);
    // An H stands on the baseline at y = 0 and begins a little right of the pen.
    EXPECT_NEAR (box[3], 0.0, 1e-6);
    EXPECT_GT (box[0], 0.0);
    EXPECT_LT (box[0], 20.0);
    EXPECT_NEAR (box[1], -72.9, 1.0);   // DejaVu Sans capitals: 0.729 em

    // dx of the second run moves it 10 px on, dy 5 px down.
    const auto moved = Outlines (Doc ("<text font-size=\"100\">H<tspan dx=\"10\" dy=\"5\">H</tspan></text>"));
    // The same two runs without dx and dy: the advance of the first H is in both and drops out of
    // the difference.
    const auto still = Outlines (Doc ("<text font-size=\"100\">H<tspan>H</tspan></text>"));
    // The loop walks both last outlines, which belong to the second run, by one index, so their
    // sizes must agree first.
    ASSERT_EQ (moved.size(), still.size());
    ASSERT_EQ (moved.back().size(), still.back().size());
    for (size_t i = 0; i < moved.back().size(); ++i)
    {
        EXPECT_NEAR (moved.back()[i].x - still.back()[i].x, 10.0, 1e-4);
        EXPECT_NEAR (moved.back()[i].y - still.back()[i].y, 5.0, 1e-4);
    }
}

TEST (SvgText, PensAreMappedWithTheTransform)
{
    // In a millimetre document the pen at (10, 20) mm lands at 10 mm, 20 mm
    // down, and a rotated text turns about the user space's origin.
    const auto mm = Box (Outlines (Doc ("<text x=\"10\" y=\"20\" font-size=\"5\">H</text>",
                                        "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"")));
    // The view box maps 100 units to 100 mm, so one unit is 1 mm or 96 / 25.4 = 3.7795277 px, and
    // the baseline lies at about 75.59 px.
    EXPECT_NEAR (mm[3], 20.0 * 3.7795277, 1e-3);
    EXPECT_GT (mm[0], 10.0 * 3.7795277);
    EXPECT_LT (mm[0], 11.0 * 3.7795277);

    const auto turned = Box (Outlines (Doc ("<text transform=\"rotate(90)\" x=\"10\" y=\"0\" font-size=\"10\">H</text>")));
    // rotate(90) takes (x, y) to (-y, x): the pen at (10, 0) lands at (0, 10), and the letter's
    // upward direction points to positive x, which makes the baseline the left edge of the box.
    EXPECT_NEAR (turned[0], 0.0, 1e-6);   // the baseline, turned to x = 0
    EXPECT_GT (turned[1], 10.0);
    EXPECT_LT (turned[1], 12.0);
}

TEST (SvgText, FullTextAndPaint)
{
    SVGCls doc (Doc ("<text id=\"t\" fill=\"red\" stroke=\"blue\" stroke-width=\"2\">One <tspan id=\"s\" fill=\"none\">two</tspan>"
                     "<a>lost</a> three</text>"));
    auto* t = dynamic_cast<SVGTextCls*> (FindElement (&doc, "t"));
    ASSERT_NE (t, nullptr);
    std::string full;
    t->GetFullText (full);
    // The content of the a element is left out, but the space after it stays and parts "two" from
    // "three".
    EXPECT_EQ (full, "One two three");

    Corvantix::PolyList list;
    doc.ToPolyList (list, VECTOR(), 1.0);
    // An empty list would skip the stroke width check in the loop.
    ASSERT_GT (list.GetCount(), 0);
    int filled = 0, unfilled = 0;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        (list.GetPoly (i)->GetFilled() ? filled : unfilled)++;
        // 2 px at 96 px to the inch is about 0.529 mm. The tspan sets only its fill, so its
        // outlines must carry the stroke width of the text around it.
        EXPECT_NEAR (list.GetPoly (i)->GetStrokeWidth(), 2.0 / 96.0 * 25.4, 1e-9);
    }
    EXPECT_GT (filled, 0);
    EXPECT_GT (unfilled, 0);   // "two" has no fill
}
