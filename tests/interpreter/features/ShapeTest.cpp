/*
 * Checks the shape list: how blocks are captured into it, how G6 replays it as moves, how G6.1
 * empties it and how G6.2 adds text outlines. StartShapeCapture opens a capture, after which each
 * captured block adds vertices to the state's shapeList instead of moving. G6 reads that same
 * list, so capture and replay have to use one Host. The expected vertices are written as text, one
 * string per shape.
 */
#include "FeatureFixture.h"

#include "core/AppServices.h"
#include "core/OutlinePath.h"
#include "support/RecordingAppServices.h"

#include <cmath>
#include <vector>

using FeatureTest::Host;
using namespace Interpreter;

namespace
{
    /** The X Y Z of every vertex of every shape: "x,y,z ..." per shape. */
    std::vector<std::string> Shapes (Host& h)
    {
        std::vector<std::string> shapes;
        Corvantix::PolyList& list = h.state().shapeList;
        for (int s = 0; s < list.GetCount(); ++s)
        {
            std::string text;
            const Corvantix::Poly& p = *list.GetPoly (s);
            for (int i = 0; i < p.GetCount(); ++i)
            {
                const POSITION v = p.GetPosition (i);
                // Up to three decimals without trailing zeros, so 25.4 gives "25.4" and 10 gives
                // "10".
                text += (i > 0 ? " " : "") + Corvantix::FormatDouble (v[0], 3, true) + ","
                        + Corvantix::FormatDouble (v[1], 3, true) + "," + Corvantix::FormatDouble (v[2], 3, true);
            }
            shapes.push_back (text);
        }
        return shapes;
    }

    // Does not empty the list first, so a second call on the same host adds to the shapes already
    // there. A refused block ends only this helper, not the test that called it.
    void Capture (Host& h, const std::vector<std::string>& blocks, const POSITION& origin = POSITION (0, 0, 0))
    {
        BlockFeaturesCls::StartShapeCapture (h.state(), origin);
        for (const auto& b : blocks)
            ASSERT_EQ (h.capture (b), 0) << b << ": " << h.message();
    }
}

TEST (FeatShapes, CaptureRecordsMovesAsShapes)
{
    Host h;
    // A G0 opens a shape with its end point as first vertex and each G1 adds one, so the second G0
    // splits the moves into shapes of three and two vertices.
    Capture (h, { "G0 X0 Y0", "G1 X10", "G1 Y10", "G0 X20 Y0", "G1 X30" });
    EXPECT_EQ (Shapes (h), (std::vector<std::string> { "0,0,0 10,0,0 10,10,0", "20,0,0 30,0,0" }));

    // A second capture starts on a new shape; its origin moves every vertex.
    Host o;
    Capture (o, { "G0 X0 Y0", "G1 X10" }, POSITION (100, 0, 0, 0, 0, 0, 0, 0, 0));
    // Back at the default origin, X20 stays 20 instead of becoming 120. The shape has one vertex
    // because a capture that begins with G1 records only the end point.
    Capture (o, { "G1 X20" });
    EXPECT_EQ (Shapes (o), (std::vector<std::string> { "100,0,0 110,0,0", "20,0,0" }));
    EXPECT_TRUE (o.handlers.records.empty());   // nothing moved
}

TEST (FeatShapes, CaptureArcsModesAndOffsets)
{
    Host h;
    Capture (h, { "G0 X0 Y0", "G3 X10 Y0 I5 J0" });
    // Vertex 0 is the end of the G0; an arc is kept on the vertex where it ends.
    const Corvantix::Vertex* arc = h.state().shapeList.GetPoly (0)->GetVertex (1);
    EXPECT_EQ (arc->direction, 1);
    EXPECT_EQ (arc->plane, 0);
    // The arc starts at 0,0, so I5 J0 gives this centre whether it is measured from the start or
    // from the origin.
    EXPECT_EQ (arc->centre.x, 5.0);
    EXPECT_EQ (arc->centre.y, 0.0);

    // Inches, incremental, the ZX plane and a clockwise arc with R.
    Host m;
    // G20 and G91 make each 1 a step of 25.4 mm: X goes to 25.4, then the arc adds 25.4 to both X
    // and Z and ends at X50.8 Z25.4.
    Capture (m, { "G0 X0 Y0 Z0", "G20 G91 G18", "G1 X1", "G2 Z1 X1 R1" });
    EXPECT_EQ (Shapes (m), (std::vector<std::string> { "0,0,0 25.4,0,0 50.8,0,25.4" }));
    const Corvantix::Vertex* zx = m.state().shapeList.GetPoly (0)->GetVertex (2);
    EXPECT_EQ (zx->direction, -1);
    EXPECT_EQ (zx->plane, 2);
    EXPECT_EQ (m.state().units, 0);             // only the capture's units changed

    // G9 starts a new shape and shifts what follows; G9 alone takes the shift back; G80 ends a shape.
    Host g;
    // G9 X1 opens a shape and turns X6 into 7; the bare G9 opens another in which X7 is again 7.
    // After G80 the last shape starts at X8. G52 Y2 shifts X9 to 9,2 and G52.1 removes that shift,
    // both without starting a new shape.
    Capture (g, { "G0 X0 Y0", "G1 X5", "G9 X1", "G1 X6", "G9", "G1 X7", "G80", "G1 X8", "G52 Y2", "G1 X9", "G52.1",
                  "G1 X10" });
    EXPECT_EQ (Shapes (g), (std::vector<std::string> { "0,0,0 5,0,0", "7,0,0", "7,0,0", "8,0,0 9,2,0 10,0,0" }));
}

TEST (FeatShapes, CaptureRefusesWhatItCannotRecord)
{
    // The tag is the first trace entry, so a case also checks which step refused the block, not
    // just the wording.
    const struct
    {
        const char* block;
        const char* message;
        const char* tag;
    } cases[] = {
        { "G1 X10 F100", "Word 'F' without command that uses it", "RedirectCmds" },
        { "M3", "Command 'M3' can not be used here", "RedirectCmds" },
        { "G4 P1", "Command 'G4' can not be used here", "RedirectCmds" },
        { "G10 L2 P1 X0", "Command 'G10' can not be used here", "RedirectCmds" },
        { "G53 G0 X1", "Command 'G53' can not be used here", "RedirectCmds" },
        { "G0 @5 ^10", "Command 'POLAR' can not be used here", "FixRedirectPos" },
        { "G2 X10 Y0", "Arc without IJK or R is not valid", "CalculateArcCenter" },
    };
    for (const auto& c : cases)
    {
        Host h;
        // Called directly because the Capture helper asserts that every block succeeds.
        BlockFeaturesCls::StartShapeCapture (h.state(), POSITION (0, 0, 0));
        EXPECT_EQ (h.capture (c.block), 1) << c.block;
        EXPECT_EQ (h.message(), c.message) << c.block;
        EXPECT_EQ (h.trace (0), c.tag) << c.block;
    }
}

TEST (FeatShapes, CaptureCommentsPrintAtOnceWithACommandSink)
{
    Host h;
    CorvantixTest::RecordingAppServices log;
    BlockFeaturesCls::StartShapeCapture (h.state(), POSITION (0, 0, 0));
    // Without a command sink the comments are accepted but print nothing.
    EXPECT_EQ (h.capture ("(print,not yet) (msg,x)"), 0);
    EXPECT_TRUE (log.GetLines().isEmpty());

    h.handlers.cmdSink = true;
    h.state().name = "Bracket";
    EXPECT_EQ (h.capture ("(print,hello $<name>) (msg,x) (status,y)"), 0);
    ASSERT_FALSE (log.GetLines().isEmpty());
    EXPECT_EQ (log.GetLines()[0], "hello Bracket");
    // The text went straight to the log; no record was queued to print it later.
    EXPECT_TRUE (h.records().empty());
    EXPECT_EQ (h.capture ("(CLEAR)"), 0);
    EXPECT_TRUE (log.GetLines().isEmpty());
}

TEST (FeatShapes, FollowShiftsEveryShape)
{
    Host h;
    Capture (h, { "G91.1", "G0 X0 Y0", "G1 X10", "G3 X0 Y0 I-5 J0", "G0 X20 Y0", "G1 X30" });
    h.handlers.cmdSink = true;
    ASSERT_EQ (h.exec ("G6 X5"), 0) << h.message();
    const auto& r = h.records();
    // One record per vertex: a traverse to the start of each shape, then its lines and arcs. X5 is
    // added to every end point, so 0, 10, 0, 20, 30 become 5, 15, 5, 25, 35.
    ASSERT_EQ (r.size(), 5u);
    EXPECT_EQ (r[0].type, MotionCmd::typeMoveTraverse);
    EXPECT_EQ (r[0].move.end[0], 5.0);
    EXPECT_EQ (r[1].type, MotionCmd::typeMoveLine);
    EXPECT_EQ (r[1].move.end[0], 15.0);
    EXPECT_EQ (r[2].type, MotionCmd::typeMoveArc);
    EXPECT_EQ (r[2].move.end[0], 5.0);
    EXPECT_EQ (r[3].type, MotionCmd::typeMoveTraverse);
    EXPECT_EQ (r[3].move.end[0], 25.0);
    EXPECT_EQ (r[4].move.end[0], 35.0);
    // G6 in tenths.
    EXPECT_EQ (h.state().motionMode, 60);
    EXPECT_EQ (h.unused(), "");
    // The whole G6 counts as one command, however many moves it makes.
    EXPECT_EQ (h.counted, 1);

    // G6.1 deletes them; G6 then moves nothing.
    h.records().clear();
    ASSERT_EQ (h.exec ("G6.1"), 0);
    EXPECT_EQ (h.state().shapeList.GetCount(), 0);
    // An empty list is no error: the block succeeds without a move.
    ASSERT_EQ (h.exec ("G6"), 0);
    EXPECT_TRUE (h.records().empty());
}

TEST (FeatShapes, WrongCodesAndWords)
{
    Host h;
    EXPECT_EQ (h.exec ("G6.2 H3"), 1);
    EXPECT_EQ (h.message(), "Invalid number H");
    // A missing H is reported like one out of range.
    EXPECT_EQ (h.exec ("G6.2"), 1);
    EXPECT_EQ (h.message(), "Invalid number H");
    EXPECT_EQ (h.exec ("G6.3"), 1);
    EXPECT_EQ (h.message(), "Not implemented in this version");
    // H2 is accepted here, so the check gets as far as the missing Q.
    EXPECT_EQ (h.exec ("G6.2 H2 P100"), 1);
    EXPECT_EQ (h.message(), "Command 'G06.2 H2' without required 'Q' word");
}

TEST (FeatShapes, TextOutlinesOfTheServicesBecomeShapesAtTheGivenPlace)
{
    // A font engine whose every text is one box 5 wide and 10 high above the
    // baseline (y grows downwards in the engine's outline).
    struct BoxOutlines final : Corvantix::AppServices
    {
        void LogAppend (const juce::String&, bool) override {}
        void LogAddLine (const juce::String&, bool) override {}
        void LogClear() override {}
        juce::File GetProfileFolder() const override { return {}; }
        juce::String Translate (const juce::String& english) const override { return english; }
        Corvantix::OutlinePath MakeTextOutline (const juce::String& text, const juce::String&, double height,
                                                bool, bool) override
        {
            asked.push_back (text);
            // The height is only noted: the box has the same size whatever is asked, so the test
            // below compares proportions rather than lengths.
            askedHeight = height;
            Corvantix::OutlinePath box;
            box.StartNewSubPath (0.0f, 0.0f);
            box.LineTo (5.0f, 0.0f);
            box.LineTo (5.0f, -10.0f);
            box.LineTo (0.0f, -10.0f);
            box.CloseSubPath();
            return box;
        }
        std::vector<juce::String> asked;
        double askedHeight = 0.0;
    } outlines;
    Corvantix::AppServices& previous = Corvantix::GetAppServices();
    Corvantix::SetAppServices (&outlines);

    Host h;
    // Puts the text at parameter 100, which is where P100 below tells G6.2 to read it.
    h.exec ("(arrchr,100,LO)");
    const int result = h.exec ("G6.2 H2 P100 Q10 X50 Y5 D1");
    // Restored before the first assertion: a failed ASSERT returns at once and would leave the
    // services pointing at a local object that is gone.
    Corvantix::SetAppServices (&previous);
    ASSERT_EQ (result, 0) << h.message();
    ASSERT_EQ (outlines.asked, std::vector<juce::String> ({ "LO" }));
    ASSERT_EQ (Shapes (h).size(), 1u);
    // The limits start beyond any coordinate expected here, so the first vertex replaces all four.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    const Corvantix::Poly& p = *h.state().shapeList.GetPoly (0);
    for (int i = 0; i < p.GetCount(); ++i)
    {
        minX = std::min (minX, p.GetPosition (i)[0]);
        maxX = std::max (maxX, p.GetPosition (i)[0]);
        minY = std::min (minY, p.GetPosition (i)[1]);
        maxY = std::max (maxY, p.GetPosition (i)[1]);
    }
    // From X50 on the baseline at Y5, upwards.
    EXPECT_NEAR (minX, 50.0, 1e-6);
    // The outline's -10 has to end up above the baseline: without the flip in y the smallest Y
    // would lie below 5.
    EXPECT_NEAR (minY, 5.0, 1e-6);
    EXPECT_GT (maxX, minX);
    // The box is 10 high and 5 wide, and the ratio of 2 holds at any uniform scale.
    EXPECT_NEAR ((maxY - minY) / (maxX - minX), 2.0, 1e-6);
}
