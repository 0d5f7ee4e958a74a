// The value displays of the state panels: parameter references with fixed
// and indirect indexes, inch display of lengths, an expression's error shown
// in place of its value and the end of evaluation after repeated failures,
// and the code words of the active-code displays.
#include "interpreter/state/ModalStateCls.h"
#include "panels/ActiveCodesText.h"
#include "panels/Comp_ValueExpr.h"
#include "panels/Comp_ValueParam.h"
#include "support/gui/LookFixture.h"

#include <cmath>

namespace
{
class ValueDisplays : public CorvantixTest::LookFixture {};
}

TEST_F (ValueDisplays, ParameterReferencesSplitIntoKeyAndIndex)
{
    // A reference and the parts it must split into at the "|". A numeric index is stored directly;
    // a name is kept in indexKey, and index then holds the marker indexFromParameter.
    struct Case
    {
        const char* reference;
        const char* key;
        int index;
        const char* indexKey;
    };
    // The key is turned to lower case, but the name of an index parameter keeps its case. Empty
    // parts and control characters drop out: "a||b" reads like "a|b", and a tab or carriage return
    // around the key vanishes.
    const Case cases[] = {
        { "_machine_axis|2", "_machine_axis", 2, "" },
        { "_machine_axis|_MyAxis", "_machine_axis", Comp_ValueParam::indexFromParameter, "_MyAxis" },
        { "_HW_Speed", "_hw_speed", Comp_ValueParam::noIndex, "" },
        { "a||b", "a", Comp_ValueParam::indexFromParameter, "b" },
        { "\tx\r|-3", "x", -3, "" },
        { "", "", Comp_ValueParam::noIndex, "" },
    };
    for (const auto& c : cases)
    {
        Comp_ValueParam p;
        p.SetParam (c.reference);
        EXPECT_EQ (p.GetKey(), c.key) << c.reference;
        EXPECT_EQ (p.GetIndex(), c.index) << c.reference;
        EXPECT_EQ (p.GetIndexKey(), c.indexKey) << c.reference;
    }
    Comp_ValueParam longOne;
    // Longer keys are cut to 511 characters instead of being refused.
    longOne.SetParam (juce::String::repeatedString ("k", 600));
    EXPECT_EQ (longOne.GetKey().size(), 511u);
}

TEST_F (ValueDisplays, IndexParameterAndInchDisplayOfLengths)
{
    auto& params = MyGlobals.program.modalState.parameters;
    Comp_ValueParam p;
    p.SetParam ("_machine_axis|_myaxis");
    // The index is rounded to the nearest whole number, halves up: 2.5 gives 3 and 2.4 gives 2. A
    // negative value or NaN gives -1, which means no index.
    for (const auto& c : { std::pair<double, int> { 2.5, 3 }, { 2.4, 2 }, { -1.0, -1 }, { std::nan (""), -1 } })
    {
        params.SetValue ("_myaxis", true, true, c.first, -1, 0, Corvantix::NameValueCls::unitNone, 0);
        EXPECT_EQ (p.ResolveIndex(), c.second) << c.first;
    }
    params.Remove ("_myaxis");
    EXPECT_EQ (p.ResolveIndex(), -1) << "a missing index parameter reads without index";

    // A length of 25.4 mm shows as 1.000 with the inch setting.
    params.SetValue ("_mylength", true, true, 25.4, -1, 0, Corvantix::NameValueCls::unitLength, 0);
    juce::Component page;
    page.setBounds (0, 0, 300, 40);
    page.addToDesktop (0);
    page.setVisible (true);
    Comp_ValueParam length;
    page.addAndMakeVisible (length);
    length.setBounds (0, 0, 300, 25);
    length.SetFormat (3);
    length.SetParam ("_MyLength");
    // Changed between refreshes without setting the parameter again, so the conversion must happen
    // at each refresh: 25.4 / 25.4 = 1.000.
    MySettings.units = 1;
    length.RefreshUI();
    EXPECT_EQ (length.GetValueLabel().getText(), "1.000");
    MySettings.units = 0;
    length.RefreshUI();
    EXPECT_EQ (length.GetValueLabel().getText(), "25.400");
    Comp_ValueParam missing;
    page.addAndMakeVisible (missing);
    missing.setBounds (0, 0, 300, 25);
    missing.SetParam ("_not_there");
    missing.RefreshUI();
    EXPECT_EQ (missing.GetValueLabel().getText(), "---");
    // The parameters are global, so a leftover would be there for the next test.
    params.Remove ("_mylength");
}

TEST_F (ValueDisplays, FailingExpressionShowsItsErrorAndStopsAfterTenFailures)
{
    Comp_ValueExpr e;
    e.SetFormat (3);
    e.SetExpression ("1/");
    // Ten failures are put up with and the eleventh is the last one counted. The further call
    // below must leave the count at 11, which shows that the expression is no longer evaluated.
    for (int i = 1; i <= 11; ++i)
        e.Evaluate();
    EXPECT_EQ (e.GetFailureCount(), 11);
    EXPECT_FALSE (e.GetError().isEmpty());
    EXPECT_EQ (e.GetValueLabel().getText(), e.GetError()) << "the error takes the value's place";
    e.Evaluate();
    EXPECT_EQ (e.GetFailureCount(), 11) << "no further evaluation";

    // A new expression starts the count afresh: ten failures give 10 and not 21. At 10 the limit
    // is not yet passed.
    e.SetExpression ("undefinedthing+");
    for (int i = 0; i < 10; ++i)
        e.Evaluate();
    EXPECT_EQ (e.GetFailureCount(), 10);
    e.SetExpression ("2*21");
    // One success clears both the count and the error. The format set at the start still applies,
    // so 42 shows with three decimals.
    e.Evaluate();
    EXPECT_EQ (e.GetFailureCount(), 0);
    EXPECT_EQ (e.GetValueLabel().getText(), "42.000");
    EXPECT_TRUE (e.GetError().isEmpty());
}

TEST_F (ValueDisplays, ActiveCodesAreWrittenAsCodeWords)
{
    Interpreter::ModalStateCls s;
    struct Motion
    {
        int value;
        const char* word;
    };
    // The value is the code times ten, which leaves room for one decimal: 382 is G38.2 and 10 is
    // G01. A value of -1 gives no word at all.
    for (const auto& m : { Motion { 0, "G00" }, { 10, "G01" }, { 382, "G38.2" }, { 800, "G80" }, { -1, "" } })
        EXPECT_EQ (ActiveCodesText::MotionWord (m.value), m.word) << m.value;

    s.motionMode = -1;
    // Coordinate system 1 is written as G54, while 7 lies beyond the plain codes and takes the
    // form G59 with a P number.
    s.coordSystem = 7;
    const auto g = ActiveCodesText::GCodes (s);
    EXPECT_TRUE (g.startsWith ("G08 G15 ")) << "no motion word: " << g;
    EXPECT_TRUE (g.contains ("G59 P7 ")) << g;
    s.motionMode = 10;
    s.coordSystem = 1;
    s.plane = Interpreter::planeYZ;
    s.units = Interpreter::unitsInches;
    // The words follow in rising order with the motion word in front: G19 for the YZ plane, G20
    // for inches and G54 for coordinate system 1.
    EXPECT_TRUE (ActiveCodesText::GCodes (s).startsWith ("G01 G08 G15 G19 G20 G40 G54 ")) << ActiveCodesText::GCodes (s);

    // Mist and flood can be on together and then give two words; with both off a single M09 takes
    // their place.
    s.mist = s.flood = true;
    EXPECT_TRUE (ActiveCodesText::MCodes (s).contains ("M07 M08 "));
    s.mist = s.flood = false;
    EXPECT_TRUE (ActiveCodesText::MCodes (s).contains ("M09 "));
    EXPECT_TRUE (ActiveCodesText::MCodes (s).startsWith ("M05 M09 ")) << ActiveCodesText::MCodes (s);

    // The feed is stored in millimetres per minute, so with this setting it is written as it is.
    s.units = Interpreter::unitsMillimetres;
    s.feedMode = Interpreter::feedPerMinuteMode;
    s.feedPerMinute = 1000;
    s.spindleRpm = 12000;
    s.currentTool = 3;
    EXPECT_EQ (ActiveCodesText::OtherCodes (s), "F1000.0 S12000 T3");
    // In this mode the feed number is left out, though it is still 1000 in the state. A tool of -1
    // drops the T word as well.
    s.feedMode = Interpreter::feedInverseTimeMode;
    s.currentTool = -1;
    EXPECT_EQ (ActiveCodesText::OtherCodes (s), "Finv  S12000");
    s.feedMode = Interpreter::feedPerMinuteMode;
    s.units = Interpreter::unitsInches;
    // 254 mm/min are written as 10.0 inches per minute, 254 / 25.4.
    s.feedPerMinute = 254;
    EXPECT_EQ (ActiveCodesText::OtherCodes (s), "F10.0 S12000");
}
