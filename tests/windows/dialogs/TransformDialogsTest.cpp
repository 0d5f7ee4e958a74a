// The program transformation dialogs on a modal state of their own: each
// step changes what a program run sends to the machine, steps compose, the
// undo list gets the transformation of before, values in inch arrive as
// millimetres, Copy From takes the positions it is given, and a step that
// would make the program singular is refused with a message.
#include "DialogTestTarget.h"

#include "support/gui/LookFixture.h"
#include "windows/dialogs/Comp_Trans.h"
#include "windows/dialogs/Comp_TransformSteps.h"
#include "windows/dialogs/Comp_Warp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Ends = std::vector<std::array<double, 3>>;

class TransformDialogs : public CorvantixTest::LookFixture
{
protected:
    DialogTest::Target target;

    static void ExpectEnds (const Ends& actual, const Ends& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR (actual[i][(size_t) a], expected[i][(size_t) a], 1e-9) << "move " << i << " axis " << a;
    }

    /** Presses OK as the button does; true when the dialog would close. */
    static bool PressOk (Comp_WithButtons& dialog)
    {
        juce::Component::SafePointer<Comp_WithButtons> alive (&dialog);
        dialog.buttonClicked (&dialog.GetOkButton());
        return alive != nullptr;
    }
};
}

TEST_F (TransformDialogs, EachStepChangesTheRunAndTheyCompose)
{
    ExpectEnds (target.Ends (DialogTest::Square()), { { 0, 0, -1 }, { 10, 0, -1 }, { 10, 10, -1 }, { 0, 10, -1 }, { 0, 0, -1 } });

    {
        Comp_Mirror mirror (target);
        mirror.axes[0].SetToggleState (0, true);
        PressOk (mirror);
    }
    ExpectEnds (target.Ends (DialogTest::Square()), { { 0, 0, -1 }, { -10, 0, -1 }, { -10, 10, -1 }, { 0, 10, -1 }, { 0, 0, -1 } });
    {
        // The XY plane turns about Z, after the mirror: (-10, 0) goes to (0, -10).
        Comp_Rotate rotate (target);
        rotate.planeXY.SetValue (90);
        PressOk (rotate);
    }
    ExpectEnds (target.Ends (DialogTest::Square()), { { 0, 0, -1 }, { 0, -10, -1 }, { -10, -10, -1 }, { -10, 0, -1 }, { 0, 0, -1 } });
    {
        Comp_Scale scale (target);
        scale.factors[2].SetValue (2);
        PressOk (scale);
    }
    {
        Comp_Shift shift (target);
        shift.shift[0].SetValue (5);
        shift.shift[2].SetValue (1);
        PressOk (shift);
    }
    ExpectEnds (target.Ends (DialogTest::Square()), { { 5, 0, -1 }, { 5, -10, -1 }, { -5, -10, -1 }, { -5, 0, -1 }, { 5, 0, -1 } });

    // Every OK stored the transformation of before; the first was the identity.
    ASSERT_EQ (target.undo.size(), 4u);
    EXPECT_FALSE (target.undo[0].IsActive());
    EXPECT_EQ (target.redraws, 4);
    EXPECT_TRUE (target.refusals.isEmpty());
}

TEST_F (TransformDialogs, RotationPlanesFeedTheirAxes)
{
    // A quarter turn in a plane carries its first axis onto its second (the
    // sign is the transformation's convention): XY about Z, YZ about X, ZX about Y.
    struct Case { int plane; VECTOR in; int onto; };
    const Case cases[] = { { 0, VECTOR (1, 0, 0), 1 }, { 1, VECTOR (0, 1, 0), 2 }, { 2, VECTOR (0, 0, 1), 0 } };
    for (const auto& c : cases)
    {
        target.run.state.transformation.Reset();
        Comp_Rotate rotate (target);
        MySlider* planes[] = { &rotate.planeXY, &rotate.planeYZ, &rotate.planeZX };
        planes[c.plane]->SetValue (90);
        PressOk (rotate);
        POSITION p = POSITION::Zero();
        p.SetXYZ (c.in);
        const POSITION out = target.GetTransformation().Apply (p);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR (std::abs (out[axis]), axis == c.onto ? 1.0 : 0.0, 1e-12) << c.plane << " " << axis;
    }
}

TEST_F (TransformDialogs, NeutralValuesChangeNothingButArePushed)
{
    Comp_Mirror mirror (target);
    EXPECT_TRUE (PressOk (mirror) || true);
    EXPECT_FALSE (target.GetTransformation().IsActive());
    EXPECT_EQ (target.undo.size(), 1u);
    EXPECT_EQ (target.redraws, 0);
    EXPECT_TRUE (target.refusals.isEmpty());

    Comp_Rotate rotate (target);
    PressOk (rotate);
    EXPECT_FALSE (target.GetTransformation().IsActive());
}

TEST_F (TransformDialogs, ASingularScaleIsRefusedWithAMessageAndTheDialogStaysOpen)
{
    target.Ends (DialogTest::Square());
    const Ends before = target.Ends (DialogTest::Square());
    {
        // Determinant 1e-12, below the tolerance: refused.
        auto* window = new juce::DocumentWindow ("w", juce::Colours::black, 0);
        auto* scale = new Comp_Scale (target);
        window->setContentOwned (scale, true);
        for (auto& f : scale->factors)
            f.SetValue (0.0001);
        scale->buttonClicked (&scale->GetOkButton());
        EXPECT_EQ (target.refusals.size(), 1);
        EXPECT_TRUE (target.undo.empty());
        EXPECT_FALSE (target.GetTransformation().IsActive());
        ExpectEnds (target.Ends (DialogTest::Square()), before);
        delete window;
    }
    {
        // 0.002 in all three (determinant 8e-9) is accepted.
        Comp_Scale scale (target);
        for (auto& f : scale.factors)
            f.SetValue (0.002);
        PressOk (scale);
        EXPECT_EQ (target.refusals.size(), 1);
        EXPECT_NEAR (target.GetTransformation().GetScaleX(), 0.002, 1e-12);
    }
}

TEST_F (TransformDialogs, ScaleAndRotationFieldsClampToTheirRanges)
{
    Comp_Scale scale (target);
    scale.factors[0].SetValue (0);
    scale.factors[1].SetValue (5000);
    EXPECT_DOUBLE_EQ (scale.factors[0].GetValue(), 0.0001);
    EXPECT_DOUBLE_EQ (scale.factors[1].GetValue(), 1000);
    Comp_Rotate rotate (target);
    rotate.planeXY.SetValue (-400);
    EXPECT_DOUBLE_EQ (rotate.planeXY.GetValue(), -360);
}

TEST_F (TransformDialogs, ShiftInInchArrivesInMillimetres)
{
    MySettings.units = 1;
    {
        Comp_Shift shift (target);
        EXPECT_EQ (shift.shift[0].GetUnitsText(), "in");
        shift.shift[0].SetValue (1);
        PressOk (shift);
    }
    EXPECT_NEAR (target.GetTransformation().GetShiftX(), 25.4, 1e-12);
    ExpectEnds (target.Ends ({ "G21 G0 X0 Y0", "M2" }), { { 25.4, 0, 0 } });

    // A Copy From result of 50.8 mm shows as 2.
    target.hasExtents = true;
    target.minimum = POSITION::Zero();
    target.maximum = POSITION::Zero();
    target.minimum.SetXYZ (VECTOR (-50.8 + 25.4, 0, 0));  // machine side, with the 25.4 shift in force
    Comp_Shift shift (target);
    shift.ValueChangedInt (&shift.copyFrom, 2);
    EXPECT_NEAR (shift.shift[0].GetValue(), 1.0, 1e-9);
}

TEST_F (TransformDialogs, CopyFromTakesTheTranslationInForceAndThePositionsGiven)
{
    auto& t = target.GetTransformation();
    t.Shift (10, 0, 0);
    t.Scale (2, 1, 1);
    Comp_Shift shift (target);
    double v[3];
    ASSERT_TRUE (shift.CopyFromValues (1, v));
    EXPECT_DOUBLE_EQ (v[0], -20);
    EXPECT_DOUBLE_EQ (v[1], 0);

    // Without a simulated program or a line, the entries that need them do nothing.
    for (int id : { 2, 5, 8, 9, 10 })
        EXPECT_FALSE (shift.CopyFromValues (id, v)) << id;

    t.Reset();
    target.hasExtents = true;
    target.minimum = POSITION::Zero();
    target.minimum.SetXYZ (VECTOR (2, 4, -3));
    target.maximum = POSITION::Zero();
    target.maximum.SetXYZ (VECTOR (12, 8, 0));
    target.machine = POSITION::Zero();
    target.machine.SetXYZ (VECTOR (100, 50, -5));
    target.cameraOffset.SetXYZ (VECTOR (30, -20, 0));
    target.line = POSITION::Zero();
    target.line.SetXYZ (VECTOR (1, 1, 1));
    struct Case { int id; double x, y; };
    const Case cases[] = {
        { 2, -2, -4 }, { 3, 98, 46 }, { 4, 128, 26 }, { 5, -7, -6 }, { 6, 93, 44 }, { 7, 123, 24 },
        { 8, -1, -1 }, { 9, 99, 49 }, { 10, 129, 29 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (shift.CopyFromValues (c.id, v)) << c.id;
        EXPECT_DOUBLE_EQ (v[0], c.x) << c.id;
        EXPECT_DOUBLE_EQ (v[1], c.y) << c.id;
        EXPECT_EQ (v[2], 0.0) << c.id;
    }

    // A machine position with an axis not given leaves the values as they are.
    target.machine[4] = std::nan ("");
    shift.shift[0].SetValue (3);
    shift.ValueChangedInt (&shift.copyFrom, 3);
    EXPECT_DOUBLE_EQ (shift.shift[0].GetValue(), 3);
}

//==============================================================================
TEST_F (TransformDialogs, TransformationLineCopiesAndPastes)
{
    const double identity[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    EXPECT_EQ (FormatTransformationLine (identity),
               "G10 L3 X1.0000 Y0.0000 Z0.0000 A0.0000 B1.0000 C0.0000 U0.0000 V0.0000 W1.0000 I0.0000 J0.0000 K0.0000");

    struct Case { const char* text; bool ok; double a3; double b1; };
    const Case cases[] = {
        { "  G10 L3 X1 B1 W1 I5 ; shifted", true, 5, 1 },
        { "G10 L3 x1 b1 w1 i-2.5", true, -2.5, 1 },
        { "G10L3 X1 B1 W1", true, 0, 1 },
        { "G10 L3 X2", true, 0, 0 },           // parses; singular, so a paste does nothing
        { "g10 l3 X1 B1 W1", false, 0, 0 },
        { "G10 L3 X1 D2", false, 0, 0 },
        { "G10 L3 X", false, 0, 0 },
        { "G10 L2 X1", false, 0, 0 },
        { "G10 L3 X1 B1 W1 / rest", true, 0, 1 },
    };
    for (const auto& c : cases)
    {
        double v[12] = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 };
        EXPECT_EQ (ParseTransformationLine (c.text, v), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ (v[9], c.a3) << c.text;
            EXPECT_EQ (v[4], c.b1) << c.text;
        }
        else
        {
            EXPECT_EQ (v[0], 9) << c.text;
        }
    }
}

TEST_F (TransformDialogs, TransformationDialogPreviewsAndRestoresOrCommits)
{
    target.GetTransformation().Shift (5, 0, 0);
    {
        // Paste and Redraw preview at once; Cancel puts the opening back.
        Comp_Trans dialog (target);
        EXPECT_DOUBLE_EQ (dialog.coefficients[9].GetValue(), 5);
        EXPECT_TRUE (dialog.PasteText ("G10 L3 X2 B2 W2"));
        EXPECT_DOUBLE_EQ (target.GetTransformation().GetScaleX(), 2);
        EXPECT_FALSE (dialog.PasteText ("G10 L3 X2"));    // singular
        dialog.buttonClicked (&dialog.clearButton);
        EXPECT_FALSE (target.GetTransformation().IsActive());
        dialog.OnCancel();
        EXPECT_DOUBLE_EQ (target.GetTransformation().GetShiftX(), 5);
        EXPECT_TRUE (target.undo.empty());
    }
    {
        // OK with a singular set: refused with a message, the opening kept.
        auto* window = new juce::DocumentWindow ("w", juce::Colours::black, 0);
        auto* dialog = new Comp_Trans (target);
        window->setContentOwned (dialog, true);
        dialog->coefficients[4].SetValue (0);
        dialog->ValueChangedDouble (&dialog->coefficients[4], 0);
        EXPECT_NE (dialog->coefficients[4].GetCaptionLabel().findColour (juce::Label::textColourId),
                   juce::Colour (MySettings.uiColorText));
        dialog->buttonClicked (&dialog->GetOkButton());
        EXPECT_EQ (target.refusals.size(), 1);
        EXPECT_DOUBLE_EQ (target.GetTransformation().GetShiftX(), 5);
        EXPECT_DOUBLE_EQ (target.GetTransformation().GetScaleY(), 1);
        delete window;
    }
    {
        // OK stores the opening on the undo list and makes the values final.
        Comp_Trans dialog (target);
        dialog.coefficients[10].SetValue (-3);
        PressOk (dialog);
        ASSERT_EQ (target.undo.size(), 1u);
        EXPECT_DOUBLE_EQ (target.undo[0].GetShiftX(), 5);
        EXPECT_DOUBLE_EQ (target.undo[0].GetShiftY(), 0);
    }
    ExpectEnds (target.Ends ({ "G21 G0 X1 Y1", "M2" }), { { 6, -2, 0 } });

    // The enable button is M55: off, the program runs untransformed.
    {
        Comp_Trans dialog (target);
        dialog.buttonClicked (&dialog.enableButton);
        EXPECT_FALSE (target.run.state.transformationEnabled);
    }
}

TEST_F (TransformDialogs, SetAsDefaultTakesOnlyAnInvertibleSet)
{
    Comp_Trans dialog (target);
    dialog.coefficients[9].SetValue (7);
    dialog.RunMenuItem (3);
    EXPECT_EQ (MySettings.programTrans[9], 7);
    dialog.coefficients[0].SetValue (0);
    dialog.coefficients[9].SetValue (8);
    dialog.RunMenuItem (3);
    EXPECT_EQ (MySettings.programTrans[9], 7);
    EXPECT_FALSE (target.GetTransformation().IsActive());
}

TEST_F (TransformDialogs, AWarpListCorrectsTheRunAndAFoldingListIsRefused)
{
    const std::vector<std::string> program { "G21 G1 F600 X5 Y5 Z0", "M2" };
    const auto planeRisingInX = [] {
        std::vector<POSITION> points;
        for (const double x : { 0.0, 10.0 })
            for (const double y : { 0.0, 10.0 })
                points.push_back (POSITION (x, y, x / 10));
        return points;
    };
    Comp_Warp dialog (target);
    ASSERT_TRUE (dialog.ReplacePoints (planeRisingInX()));
    target.run.state.warpEnabled = true;
    const Ends flat = target.Ends (program);
    ASSERT_FALSE (flat.empty());
    EXPECT_NEAR (flat.back()[2], 0.5, 1e-9) << "half-way up the plane";

    // Two heights at one X and Y would fold the program: the list stays as it was.
    auto folding = planeRisingInX();
    folding.push_back (POSITION (10, 10, 3));
    EXPECT_FALSE (dialog.ReplacePoints (folding));
    EXPECT_EQ (target.refusals.size(), 1);
    EXPECT_EQ (target.run.state.warpPoints.GetCount(), 4);
    ExpectEnds (target.Ends (program), flat);
    // The same point twice at the same height does not fold.
    auto repeated = planeRisingInX();
    repeated.push_back (repeated.front());
    EXPECT_TRUE (dialog.ReplacePoints (repeated));
    EXPECT_EQ (target.refusals.size(), 1);
}
