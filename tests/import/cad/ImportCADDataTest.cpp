/*
 * Checks how an ImportCADData record is filled from settings, stored again and made consistent.
 * FromSettings is tried on a profile without keys for its defaults and on single stored keys for
 * its limits. StoreInto and a second FromSettings must together give back an equal record. Adjust
 * is called directly on records whose options contradict each other.
 */
#include "import/cad/ImportCADData.h"

#include "import/ImportTestSupport.h"

#include <gtest/gtest.h>

using CorvantixTest::SettingsFrom;

TEST (ImportCADData, FreshProfileDefaults)
{
    const auto s = SettingsFrom();
    const ImportCADData d = ImportCADData::FromSettings (*s, juce::File ("/tmp/a.dxf"), "DXF");
    EXPECT_EQ (d.File, juce::File ("/tmp/a.dxf"));
    EXPECT_EQ (d.FormatName, "DXF");
    EXPECT_EQ (d.Units, 0);
    EXPECT_EQ (d.Scale, 1.0);
    EXPECT_EQ (d.Origin, 0);
    EXPECT_EQ (d.Loops, 1);
    EXPECT_TRUE (d.SortShapes);
    EXPECT_TRUE (d.SortReverseShapes);
    EXPECT_FALSE (d.ProcessShapes);
    EXPECT_TRUE (d.ShapePath);
    EXPECT_TRUE (d.ShapeOffsetRound);
    EXPECT_EQ (d.FeedSpeed, 1500.0);
    EXPECT_EQ (d.PlungeSpeed, 100.0);
    EXPECT_TRUE (d.SafeHeightEnabled);
    EXPECT_EQ (d.SafeHeight, 5.0);
    EXPECT_EQ (d.StartHeight, 0.0);
    EXPECT_EQ (d.CutHeight, 0.0);
    EXPECT_EQ (d.Mode, 0);
    EXPECT_EQ (d.Plane, 0);
    EXPECT_TRUE (d.UseSpindle);
    EXPECT_EQ (d.SpindleSpeed, 24000.0);
    // One expression covers several flags: any of them being on makes it true.
    EXPECT_FALSE (d.UseFlood || d.UseMist || d.UseToolChange || d.TabEnabled || d.TangKnifeEnabled);
    EXPECT_FALSE (d.BottomOffSpindle || d.TopOnPause || d.BottomOnMist);
    EXPECT_EQ (d.TopOffDelay, 0.0);
}

// Each row stores one key in an otherwise fresh profile. Out-of-range values move to the nearest
// limit: Loops runs from 1 to 1000, so 0 gives 1 and 5000 gives 1000. A Scale of 0 is kept as it
// is.
TEST (ImportCADData, StoredValuesAreClampedOnReading)
{
    using Field = double (*) (const ImportCADData&);
    // The getters return double so that whole-number and floating-point fields fit one column. A
    // lambda converts to the function pointer only if its return type matches, hence the explicit
    // double on the whole-number fields.
    const struct { const char* key; const char* stored; double expected; Field field; } cases[] = {
        { "importCAD_Mode", "2", 1, [] (const ImportCADData& d) -> double { return d.Mode; } },
        { "importCAD_Units", "-1", 0, [] (const ImportCADData& d) -> double { return d.Units; } },
        { "importCAD_Loops", "0", 1, [] (const ImportCADData& d) -> double { return d.Loops; } },
        { "importCAD_Loops", "5000", 1000, [] (const ImportCADData& d) -> double { return d.Loops; } },
        { "importCAD_Origin", "7", 5, [] (const ImportCADData& d) -> double { return d.Origin; } },
        { "importCAD_Origin", "-2", 0, [] (const ImportCADData& d) -> double { return d.Origin; } },
        { "importCAD_Plane", "3", 2, [] (const ImportCADData& d) -> double { return d.Plane; } },
        { "importCAD_TopOnDelay", "200", 180, [] (const ImportCADData& d) { return d.TopOnDelay; } },
        { "importCAD_BottomOffDelay", "-1", 0, [] (const ImportCADData& d) { return d.BottomOffDelay; } },
        { "importCAD_ShapeOffset", "-20000", -10000, [] (const ImportCADData& d) { return d.ShapeOffset; } },
        { "importCAD_FeedSpeed", "-5", 0, [] (const ImportCADData& d) { return d.FeedSpeed; } },
        { "importCAD_Scale", "0", 0, [] (const ImportCADData& d) { return d.Scale; } },
    };
    for (const auto& c : cases)
    {
        juce::StringPairArray keys;
        keys.set (c.key, c.stored);
        const ImportCADData d = ImportCADData::FromSettings (*SettingsFrom (keys), {}, "DXF");
        EXPECT_EQ (c.field (d), c.expected) << c.key << " = " << c.stored;
    }
}

TEST (ImportCADData, RoundTripThroughTheSettingsFile)
{
    ImportCADData d = ImportCADData::FromSettings (*SettingsFrom(), {}, "SVG");
    // The values have to lie within the limits applied on reading, or the second read would change
    // them: Mode 1 and Plane 2 are the highest allowed, Origin 3 lies between 0 and 5.
    d.Units = 1;
    d.Scale = 2.5;
    d.Origin = 3;
    d.Loops = 4;
    d.Smooth = true;
    d.SortReverseShapes = false;
    d.ShapeOffset = -1.25;
    d.Mode = 1;
    d.Plane = 2;
    d.SafeHeight = 7.5;
    d.StepDown = 0.3;
    d.SpindleSpeed = 12000.0;
    d.TopOffMist = true;
    d.BottomOnDelay = 2.5;
    d.BottomOnPause = true;

    auto record = SettingsFrom();
    d.StoreInto (*record);
    juce::PropertySet store = CorvantixTest::StoreOf (*record);
    // The raw text is checked too, since a comparison of records alone would not show how a value
    // is written: a flag is stored as "1".
    EXPECT_EQ (store.getValue ("importCAD_Plane"), "2");
    EXPECT_EQ (store.getValue ("importCAD_Smooth"), "1");

    juce::StringPairArray keys;
    // The stored keys are copied into a new settings object, so the second read depends on the
    // stored text alone and not on the record written to.
    for (const auto& key : store.getAllProperties().getAllKeys())
        keys.set (key, store.getValue (key));
    const ImportCADData back = ImportCADData::FromSettings (*SettingsFrom (keys), {}, "SVG");
    EXPECT_EQ (back, d);
}

TEST (ImportCADData, DialogAdjustments)
{
    ImportCADData d;
    d.SortShapes = false;
    d.SortReverseShapes = true;
    d.UseToolChange = false;
    d.UseToolChangeOffset = true;
    d.Mode = 1;
    d.TabEnabled = true;
    d.UseUVW = true;
    d.Plane = 2;
    // With Mode 1 the tabs go off and Plane 2 falls back to 0, although UseUVW is set. The reverse
    // sorting and the tool change offset go off along with the options they belong to.
    d.Adjust();
    EXPECT_FALSE (d.SortReverseShapes);
    EXPECT_FALSE (d.UseToolChangeOffset);
    EXPECT_FALSE (d.TabEnabled);
    EXPECT_EQ (d.Plane, 0);
    d.Mode = 0;
    // The same record is used again, so UseUVW and Plane are set anew: the first call has already
    // put Plane back to 0. With Mode 0 both must be reset.
    d.UseUVW = true;
    d.Plane = 1;
    d.Adjust();
    EXPECT_FALSE (d.UseUVW);
    EXPECT_EQ (d.Plane, 0);
}
