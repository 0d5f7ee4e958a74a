// The SVG document model: sizes, view boxes and their mapping, lengths,
// transforms, the style cascade and visibility.
#include "SvgTestSupport.h"

using namespace SvgTest;

TEST (SvgModel, LengthsWithUnits)
{
    struct Case
    {
        const char* text;
        double base, px;
    };
    // Absolute units work at 96 px to the inch, so 10mm is 10 / 25.4 * 96 = 37.795277 and 12pt is
    // 12 / 72 * 96 = 16. The rows for inches, millimetres and points pass a base of 0 to show that
    // it plays no part there, while 50% takes half of its base of 200. Blanks around the text and
    // an exponent before the unit are accepted.
    const Case cases[] = {
        { "10", 100.0, 10.0 },        { "10px", 100.0, 10.0 },  { "1in", 0.0, 96.0 },
        { "10mm", 0.0, 37.795277 },   { "1cm", 0.0, 37.795277 }, { "12pt", 0.0, 16.0 },
        { "2pc", 0.0, 32.0 },         { "50%", 200.0, 100.0 },   { "5%", 200.0, 5.0 },
        { "2em", 0.0, 2.0 },          { " 3mm ", 0.0, 11.338583 }, { "-1.5e1mm", 0.0, -56.692916 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR (SVGGetCoordLength (c.text, c.base), c.px, 1e-5) << c.text;
}

TEST (SvgModel, RootSizeViewBoxAndMapping)
{
    struct Case
    {
        const char* attributes;
        double width, height;   // size, px
        double px, py;          // where the user point (5, 5) lands
    };
    // With meet the smaller scale wins and the rest is centred: 100 by 100 px over a view box of
    // 200 by 100 gives min(0.5, 1) = 0.5 and leaves 50 px of height, so y lands at 5 * 0.5 + 25 =
    // 27.5. With slice the larger wins: max(20, 10) = 20, and yMax shifts by 100 - 200, so y is 5
    // * 20 - 100 = 0. A view box of three numbers is passed over, and a width or height that is
    // not positive gives way to the view box's.
    const Case cases[] = {
        { "width=\"10mm\" height=\"20mm\" viewBox=\"0 0 10 20\"", 37.795277, 75.590554, 18.897638, 18.897638 },
        { "", 100.0, 100.0, 5.0, 5.0 },
        { "width=\"50%\" viewBox=\"0 0 200 100\"", 100.0, 100.0, 2.5, 27.5 },
        { "width=\"5%\" height=\"5\"", 5.0, 5.0, 5.0, 5.0 },
        { "width=\"200\" height=\"100\" viewBox=\"0,0,10,10\" preserveAspectRatio=\"none\"", 200.0, 100.0, 100.0, 50.0 },
        { "width=\"200\" height=\"100\" viewBox=\"0 0 10 10\"", 200.0, 100.0, 100.0, 50.0 },
        { "width=\"200\" height=\"100\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMinYMax slice\"", 200.0, 100.0, 100.0, 0.0 },
        { "width=\"200\" height=\"100\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMaxYMid meet\"", 200.0, 100.0, 150.0, 50.0 },
        { "width=\"100\" height=\"100\" viewBox=\"10 10 20\"", 100.0, 100.0, 5.0, 5.0 },
        { "width=\"-3\" height=\"0\" viewBox=\"0 0 50 50\"", 50.0, 50.0, 5.0, 5.0 },
    };
    for (const Case& c : cases)
    {
        // A rectangle of no size has all its corners at (5, 5), so the first outline point shows
        // where that point lands, whichever corner the outline starts from.
        SVGCls doc (Doc ("<rect id=\"r\" x=\"5\" y=\"5\" width=\"0\" height=\"0\"/>", c.attributes));
        ASSERT_NE (doc.documentXml, nullptr) << c.attributes;
        EXPECT_NEAR (doc.size.width, c.width, 1e-4) << c.attributes;
        EXPECT_NEAR (doc.size.height, c.height, 1e-4) << c.attributes;
        const auto outlines = Outlines (doc);
        // Both levels are checked because the next lines index the first point of the first
        // outline.
        ASSERT_FALSE (outlines.empty() || outlines[0].empty()) << c.attributes;
        EXPECT_NEAR (outlines[0][0].x, c.px, 1e-4) << c.attributes;
        EXPECT_NEAR (outlines[0][0].y, c.py, 1e-4) << c.attributes;
    }
}

TEST (SvgModel, TransformLists)
{
    struct Case
    {
        const char* transform;
        double x, y;    // the point given
        double tx, ty;  // where it lands
    };
    // A list applies from right to left: translate(10,0) scale(2) takes (1,0) to (2,0) and then to
    // (12,0). A rotation about a centre first subtracts it, so (10,5) about (5,5) is (5,0), turns
    // to (0,5) and ends at (5,10). A sign starts a new number without a separator, as in
    // translate(10-5), and an unknown function is skipped while the rest of the list still counts.
    const Case cases[] = {
        { "translate(10,0) scale(2)", 1, 0, 12, 0 },
        { "rotate(90 5 5)", 10, 5, 5, 10 },
        { "rotate(90)", 1, 0, 0, 1 },
        { "scale(3)", 1, 2, 3, 6 },
        { "scale(2,4)", 1, 1, 2, 4 },
        { "  translate(5 6)", 0, 0, 5, 6 },
        { "translate(5,6),scale(2)", 1, 1, 7, 8 },
        { "translate(10-5)", 0, 0, 10, -5 },
        { "matrix(1 0 0 1 7 -3)", 1, 1, 8, -2 },
        { "matrix(0,1,-1,0,0,0)", 1, 0, 0, 1 },
        { "skewX(45)", 0, 1, 1, 1 },
        { "skewY(45)", 1, 0, 1, 1 },
        { "frobnicate(3) translate(1 1)", 0, 0, 1, 1 },
    };
    for (const Case& c : cases)
    {
        // The transform sits on a group, so the case also needs it to reach the child. The line's
        // first point is the one under test; its second end is only there to complete the line.
        const std::string body = "<g transform=\"" + std::string (c.transform) + "\"><line x1=\"" + std::to_string (c.x)
                               + "\" y1=\"" + std::to_string (c.y) + "\" x2=\"0\" y2=\"0\"/></g>";
        const auto outlines = Outlines (Doc (body));
        ASSERT_EQ (outlines.size(), 1u) << c.transform;
        EXPECT_NEAR (outlines[0][0].x, c.tx, 1e-9) << c.transform;
        EXPECT_NEAR (outlines[0][0].y, c.ty, 1e-9) << c.transform;
    }
}

TEST (SvgModel, NestedTransformsApplyInnerFirstThenTheViewBox)
{
    // The root is 20mm wide over a view box of 20, so one user unit is one millimetre and the view
    // box adds a scale but no offset.
    const auto outlines = Outlines (Doc ("<g transform=\"translate(10 0)\"><g transform=\"scale(2)\">"
                                         "<line transform=\"translate(1 1)\" x1=\"1\" y1=\"0\" x2=\"0\" y2=\"0\"/></g></g>",
                                         "width=\"20mm\" height=\"20mm\" viewBox=\"0 0 20 20\""));
    ASSERT_EQ (outlines.size(), 1u);
    // (1,0) -> (2,1) -> (4,2) -> (14,2) user units, times 96/25.4 px.
    EXPECT_NEAR (outlines[0][0].x, 14.0 * 3.7795277, 1e-4);
    EXPECT_NEAR (outlines[0][0].y, 2.0 * 3.7795277, 1e-4);
}

TEST (SvgModel, StyleCascade)
{
    // The expected text is what the lookup returns for the element; an empty one means that no
    // attribute or rule gave the property.
    struct Case
    {
        const char* body;
        const char* property;
        const char* expected;
    };
    // The rows fix the ranking: a style attribute beats a presentation attribute, and so does a
    // class rule, as .a{fill:red} wins over fill="blue". Among rules for the same class the later
    // one wins. The word inherit is never returned; the group's value comes back instead, and
    // !important is cut from the value. A selector has to match a whole class name, so .ab does
    // not apply to class a.
    const Case cases[] = {
        // The style attribute wins over the presentation attribute.
        { "<path id=\"e\" d=\"\" fill=\"red\" style=\"fill:blue\"/>", "fill", "blue" },
        { "<path id=\"e\" d=\"\" fill=\"red\" style=\"stroke:blue\"/>", "fill", "red" },
        { "<g fill=\"green\"><path id=\"e\" d=\"\" fill=\"inherit\"/></g>", "fill", "green" },
        { "<g style=\"fill:green\"><path id=\"e\" d=\"\"/></g>", "fill", "green" },
        { "<g fill=\"green\"><path id=\"e\" d=\"\" style=\"fill:inherit\"/></g>", "fill", "green" },
        // Class rules, from a style element in defs and from a later style element.
        { "<defs><style>.a { fill: #123456 }</style></defs><path id=\"e\" class=\"a\" d=\"\"/>", "fill", "#123456" },
        { "<style>.a{fill:red}</style><style>.a{fill:blue}</style><path id=\"e\" class=\"a\" d=\"\"/>", "fill", "blue" },
        { "<style>.a,.b{stroke:red}</style><path id=\"e\" class=\"b\" d=\"\"/>", "stroke", "red" },
        { "<style>.a{stroke:red}</style><path id=\"e\" class=\"a\" d=\"\" style=\"fill:none\"/>", "stroke", "red" },
        { "<style>.a{fill:red}</style><path id=\"e\" class=\"a\" d=\"\" fill=\"blue\"/>", "fill", "red" },
        { "<style>.a{fill:red}.b{stroke:blue}</style><path id=\"e\" class=\"a b\" d=\"\"/>", "stroke", "blue" },
        { "<style>.ab{fill:red}</style><path id=\"e\" class=\"a\" d=\"\"/>", "fill", "" },
        { "<style>.a{fill:red !important}</style><path id=\"e\" class=\"a\" d=\"\"/>", "fill", "red" },
        // A name inside a longer name is not the property.
        { "<path id=\"e\" d=\"\" style=\"fill-opacity:0.5\"/>", "fill", "" },
        { "<path id=\"e\" d=\"\" style=\"stroke-width:2;fill: olive ;\"/>", "fill", "olive" },
        // A style element after the element still counts.
        { "<path id=\"e\" class=\"late\" d=\"\"/><style>.late{fill:teal}</style>", "fill", "teal" },
    };
    for (const Case& c : cases)
    {
        // The document stays a local because the element found below belongs to its tree.
        SVGCls doc (Doc (c.body));
        SVGBaseCls* e = FindElement (&doc, "e");
        ASSERT_NE (e, nullptr) << c.body;
        EXPECT_EQ (e->GetStyleAttribute (c.property, {}, true), c.expected) << c.body;
    }
}

TEST (SvgModel, DisplayAndVisibility)
{
    struct Case
    {
        const char* body;
        size_t outlines;
    };
    // display:none takes out the whole subtree, however deep, while visibility is only an
    // inherited value: in the third row the child that says visible is drawn inside a hidden
    // group, so one outline of two remains. The last row gathers content that gives no outline
    // where it stands: defs, use, image and a nested svg.
    const Case cases[] = {
        { "<g style=\"display:none\"><g><rect width=\"1\" height=\"1\"/></g></g>", 0 },
        { "<g display=\"none\"><rect width=\"1\" height=\"1\"/></g><rect width=\"1\" height=\"1\"/>", 1 },
        { "<g visibility=\"hidden\"><rect width=\"1\" height=\"1\"/><rect visibility=\"visible\" width=\"1\" height=\"1\"/></g>", 1 },
        { "<rect style=\"visibility:collapse\" width=\"1\" height=\"1\"/>", 0 },
        { "<g style=\"display:none\"><text x=\"1\" y=\"10\">Hidden</text></g>", 0 },
        { "<text visibility=\"hidden\" x=\"1\" y=\"10\">Hidden</text>", 0 },
        { "<defs><rect width=\"1\" height=\"1\"/></defs><use href=\"#x\"/><image width=\"5\" height=\"5\"/>"
          "<svg><rect width=\"1\" height=\"1\"/></svg>", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ (Outlines (Doc (c.body)).size(), c.outlines) << c.body;
}

TEST (SvgModel, SwitchDrawsTheChildItChose)
{
    // Both children with a systemLanguage are passed over here, and the first one without it is
    // taken. The fourth would fit as well but is not drawn, since a switch draws a single child.
    const auto outlines = Outlines (Doc ("<switch><rect systemLanguage=\"de\" width=\"1\" height=\"1\"/>"
                                         "<rect systemLanguage=\"en-US\" width=\"2\" height=\"2\"/>"
                                         "<rect width=\"3\" height=\"3\"/><rect width=\"4\" height=\"4\"/></switch>"));
    ASSERT_EQ (outlines.size(), 1u);
    // The rectangles differ in width and all start at x = 0, so the right edge of the box names
    // the child that was drawn.
    EXPECT_NEAR (Box (outlines)[2], 3.0, 1e-9);
}

TEST (SvgModel, UnsupportedElementsAreMarked)
{
    // An element with a namespace prefix is stored under its plain name, while one that cannot be
    // drawn stays in the tree with the mark added to its tag name.
    SVGCls doc (Doc ("<use id=\"u\"/><svg:rect xmlns:svg=\"http://www.w3.org/2000/svg\" id=\"r\" width=\"1\" height=\"1\"/>"));
    EXPECT_EQ (FindElement (&doc, "u")->tagName, "use (NOT IMPLEMENTED)");
    EXPECT_EQ (FindElement (&doc, "r")->tagName, "rect");
    // The prefix is accepted on children but not on the root, which leaves no document. The
    // explicit std::string says that this is the drawing's text, as SVGCls can also be built from
    // a juce::File.
    EXPECT_EQ (SVGCls (std::string ("<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"/>")).documentXml, nullptr);
}

// A stop request ends the building of the tree and the making of its
// outlines within a thousand elements, so that a cancel ends a large drawing.
TEST (SvgModel, AStopRequestEndsTheTreeAndItsOutlines)
{
    std::string lines;
    for (int i = 0; i < 5000; ++i)
        lines += "<line x1=\"" + std::to_string (i) + "\" y1=\"0\" x2=\"" + std::to_string (i) + "\" y2=\"1\" stroke=\"black\"/>";
    const std::string text = Doc (lines);

    int asked = 0;
    SVGCls all (text, [&asked] { ++asked; return false; });
    EXPECT_FALSE (all.IsStopped());
    EXPECT_EQ (all.children.size(), 5000u);
    // With 5000 elements and a question at least once per thousand, the callback has to be asked
    // four times or more; answering false must not shorten the tree.
    EXPECT_GE (asked, 4);

    SVGCls stopped (text, [] { return true; });
    EXPECT_TRUE (stopped.IsStopped());
    EXPECT_LE (stopped.children.size(), (size_t) SVGCls::stopCheckElements);

    // Stopped while the outlines are made: the list stays short.
    bool stop = false;
    // The callback reads the flag by reference, so the same document can be built in full first
    // and stopped later.
    SVGCls late (text, [&stop] { return stop; });
    // A tree cut short would make the bound on the outlines below pass without testing anything.
    ASSERT_EQ (late.children.size(), 5000u);
    stop = true;
    Corvantix::PolyList outlines;
    late.ToPolyList (outlines, VECTOR(), 1.0);
    EXPECT_TRUE (late.IsStopped());
    EXPECT_LE (outlines.GetCount(), 2 * SVGCls::stopCheckElements);
}

TEST (SvgModel, NumberTokens)
{
    struct Case
    {
        const char* text;
        bool units;
        const char* tokens;   // what is read, '|' between
    };
    // A second decimal point or a sign ends one number and starts the next, so 1.5.5 reads as 1.5
    // and .5. An e without digits is left out of the token. A no-break space is no separator, so
    // nothing is read after it; its literal is split because the digit 5 would otherwise be taken
    // into the hex escape.
    const Case cases[] = {
        { "1.5.5", false, "1.5|.5" },  { "10-5", false, "10|-5" },   { "2E-1,3", false, "2E-1|3" },
        { " ,, 7 , 8", false, "7|8" }, { "1e", false, "1" },         { "10mm 5", true, "10mm|5" },
        { "10mm", false, "10" },       { "+.5e+2x", false, "+.5e+2" }, { "\xc2\xa0" "5", false, "" },
    };
    for (const Case& c : cases)
    {
        const std::string text = c.text;
        const char* p = text.data();
        std::string token, all;
        // Each call moves p past the token it read. The loop ends at the end of the text or where
        // no number starts, as at mm when units are not wanted.
        while (SVGParseNumberText (p, text.data() + text.size(), token, c.units))
            all += (all.empty() ? "" : "|") + token;
        EXPECT_EQ (all, c.tokens) << c.text;
    }
}

// Converting while deleting gives the outlines that converting alone gives,
// in the same order (styles inherited from groups whose earlier children are
// already gone), and leaves no element behind; a refused drawing stops there.
TEST (SvgModel, ConvertingFreesEachElementOnceDone)
{
    // The first body has a polygon after a nested group, so the outer fill and transform are
    // needed when earlier children are already gone. The second has children that give no outline,
    // the switch's unchosen one and a hidden group, which must be removed all the same.
    const char* bodies[] = {
        "<g fill=\"#000\" transform=\"translate(5,5)\"><rect width=\"2\" height=\"2\"/>"
        "<g stroke=\"#f00\"><path d=\"M0 0 C1 2 3 2 4 0\"/><circle cx=\"9\" cy=\"9\" r=\"2\"/></g>"
        "<polygon points=\"0,0 3,0 1,2\"/></g><line x1=\"1\" y1=\"1\" x2=\"8\" y2=\"3\"/>",
        "<switch><rect systemLanguage=\"de\" width=\"1\" height=\"1\"/><rect width=\"3\" height=\"3\"/></switch>"
        "<g style=\"display:none\"><rect width=\"1\" height=\"1\"/></g><text x=\"1\" y=\"10\">Ab</text>",
    };
    for (const char* body : bodies)
    {
        // Two trees are built from the same text because MoveToPolyList uses up the one it
        // converts.
        SVGCls kept (Doc (body));
        SVGCls moved (Doc (body));
        Corvantix::PolyList list;
        moved.MoveToPolyList (list, VECTOR(), 1.0);
        std::vector<Outline> outlines;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            outlines.emplace_back();
            AppendPoints (*list.GetPoly (i), outlines.back());
        }
        EXPECT_EQ (Text (outlines), Text (Outlines (kept))) << body;
        EXPECT_TRUE (moved.children.empty()) << body;
    }

    // Past the coordinate bound the conversion stops with the reason; what
    // was not reached stays in the document.
    SVGCls refused (Doc ("<rect width=\"1\" height=\"1\"/><rect x=\"1e9\" width=\"1\" height=\"1\"/><rect width=\"2\" height=\"2\"/>"));
    Corvantix::PolyList list;
    refused.MoveToPolyList (list, VECTOR(), 1.0);
    EXPECT_FALSE (refused.GetError().empty());
    // Only the first rectangle was converted before the one at x = 1e9 was refused.
    EXPECT_EQ (list.GetCount(), 1);
    // Of three children the converted one and the refused one are gone; the last was never
    // reached.
    EXPECT_EQ (refused.children.size(), 1u);
}
