/*
 * Checks the way between the key store, the settings record and the XML file. ReadSettings fills
 * the record from the store, applying defaults, limits and derived values; WriteSettings puts the
 * record back into the store, and SaveSettingsFile also writes the file. Broad tests walk the
 * field table, so a new field is covered as soon as it has an entry there, while keys with rules
 * of their own get rows written by hand. A read also changes state outside the record, such as the
 * recent-file list and the KDE_FULL_SESSION variable of the whole process.
 */
#include "SettingsTestSupport.h"

#include "settings/PythonLibraryDefault.h"
#include "settings/SettingsPassword.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include "support/TestPaths.h"

using CorvantixTest::SettingsFixture;

namespace
{
const juce::File goldenFile() { return juce::File (std::string (CORVANTIX_TEST_DATA_DIR) + "/globals/Settings.settings"); }

/** The document with both timestamps replaced by a fixed text. */
juce::String maskTimestamps (juce::String text)
{
    // The spelling has to match the tags in the file letter for letter. A key that is not found
    // leaves the text alone, and its timestamp would then make the golden comparison fail.
    for (auto* key : { "applicatonStart", "applicatonEnd" })
    {
        const juce::String open = juce::String ("<") + key + ">", close = juce::String ("</") + key + ">";
        const int a = text.indexOf (open), b = text.indexOf (close);
        // Both tags stay and only the text between them is replaced. A missing tag, or a closing
        // tag before the opening one, leaves the document unchanged.
        if (a >= 0 && b > a)
            text = text.substring (0, a + open.length()) + "2000/01/01 00:00:00" + text.substring (b);
    }
    return text;
}

int fieldCount()
{
    int n = 0;
    SettingsKeys::GetFieldTable (n);
    return n;
}

/** A value inside the field's range that differs from its default, for element i. */
double sampleValue (const SettingsKeys::FieldInfo& f, int i, double defaultValue)
{
    using K = SettingsKeys::Kind;
    if (f.kind == K::Flag)
        return defaultValue > 0 ? 0 : 1;
    // Each element gets a colour of its own, 0x80123456 and then 0x81133557. The top bit is set,
    // so a value passed through a signed 32-bit number on the way would show.
    if (f.kind == K::Colour)
        return (double) (0x80123456u + (uint32_t) i * 0x01010101u);
    if (f.clamped)
    {
        // Starts at 37 percent of the range and moves up 1 percent per element, which stays inside
        // the range up to element 63. For a range of 0 to 10, element 0 gets 3.7, or 3 for a
        // whole-number field.
        double v = f.min + (f.max - f.min) * (0.37 + 0.01 * i);
        if (f.kind == K::Int || f.kind == K::Choice)
            v = std::floor (v);
        // A sample equal to the default would prove nothing, since a field that was never stored
        // would read back the same.
        if (v == defaultValue)
            v = f.max;
        // Rounded to what a float field can hold, so the sample equals the value in the record.
        return f.kind == K::Float ? (double) (float) v : v;
    }
    // Negative and with a long fraction, to show lost signs and digits: -1.23456789 for element 0,
    // -2.46913578 for element 1.
    if (f.kind == K::Double)
        return -1234.56789e-3 * (i + 1);
    return 12345 + i;
}

// Writes straight into the record at the field's byte offset. The kind in the table must match the
// member's real type, and i must lie below the field's count, as neither is checked here. Text
// fields are left alone; SettingsText::CopyToField fills those.
void setNumeric (SettingsStruct& s, const SettingsKeys::FieldInfo& f, int i, double v)
{
    auto* base = reinterpret_cast<char*> (&s) + f.offset;
    switch (f.kind)
    {
        case SettingsKeys::Kind::Int:
        case SettingsKeys::Kind::Flag:
        case SettingsKeys::Kind::Choice: reinterpret_cast<int32_t*> (base)[i] = (int32_t) v; break;
        case SettingsKeys::Kind::Float:  reinterpret_cast<float*> (base)[i] = (float) v; break;
        case SettingsKeys::Kind::Double: reinterpret_cast<double*> (base)[i] = v; break;
        // Converted as unsigned, because a colour from 0x80000000 upwards does not fit an int32_t.
        case SettingsKeys::Kind::Colour: reinterpret_cast<uint32_t*> (base)[i] = (uint32_t) v; break;
        case SettingsKeys::Kind::Text:   break;
    }
}

/** Fields that come back as written: stored, read plainly and not derived by a reading hook. */
bool roundTrips (const SettingsKeys::FieldInfo& f)
{
    using namespace SettingsKeys;
    if (f.flags & (notStored | notReadPlainly | notWritten))
        return false;
    // The start counter goes up by one on every read, so it never comes back as written.
    return std::strcmp (f.key, "cnt") != 0;
}
}

TEST (SettingsRecord, DefaultsWriteTheGoldenFile)
{
    SettingsFixture fx;
    fx.globals->ReadSettings();  // empty store: every field takes its default
    ASSERT_TRUE (fx.globals->SaveSettingsFile());

    // The default Python library lies in the folder of the machine's multiarch triplet.
    const auto written = maskTimestamps (fx.settingsFile().loadFileAsString())
                             .replace (DefaultPythonLibraryPath(), "/usr/lib/MULTIARCH/libpython3.11.so.1.0");

    // With the variable set, the golden file is rewritten first and the comparison below then
    // passes, so the change has to be judged from the file itself. The null line-end argument
    // keeps the text's own line ends instead of converting them.
    if (std::getenv ("CORVANTIX_UPDATE_GOLDEN") != nullptr)
        goldenFile().replaceWithText (written, false, false, nullptr);

    EXPECT_EQ (written, goldenFile().loadFileAsString()) << "set CORVANTIX_UPDATE_GOLDEN=1 to rewrite the golden file";

    // Well-formed for an independent parser as well as for the framework's.
    const juce::String command = "xmllint --noout \"" + fx.settingsFile().getFullPathName() + "\"";
    // Needs xmllint on the search path; a missing tool gives a non-zero result just as a malformed
    // file does. The quotes keep a path with spaces in one piece.
    EXPECT_EQ (std::system (command.toRawUTF8()), 0);

    auto root = juce::XmlDocument::parse (goldenFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Settings");
    // The table's keys plus "version", the two timestamps and "fileRecentCount".
    EXPECT_EQ (root->getNumChildElements(), SettingsKeys::tableKeyCount + 4);

    // Every stored field of the table is in the file under its name.
    int n = 0;
    auto* table = SettingsKeys::GetFieldTable (n);
    for (int i = 0; i < n; ++i)
    {
        const auto& f = table[i];
        if (f.flags & (SettingsKeys::notStored | SettingsKeys::notWritten))
            continue;
        // A count of 0 is treated as a single element, so the loop has to run at least once.
        for (int e = 0; e < std::max (f.count, 1); ++e)
            EXPECT_NE (root->getChildByName (CorvantixTest::storedName (f, e)), nullptr) << CorvantixTest::storedName (f, e);
    }
}

TEST (SettingsRecord, EmptyStoreGivesTheDefaults)
{
    CorvantixTest::ScopedEnv env ("KDE_FULL_SESSION");
    // Removed first, so the "false" expected below can only have been set by the read.
    unsetenv ("KDE_FULL_SESSION");

    SettingsFixture fx;
    // Left over on purpose: a read has to rebuild the list, not add to it.
    fx.globals->recentFiles.add ("stale");
    fx.globals->ReadSettings();
    const auto& s = *fx.record;

    EXPECT_EQ (s.cnt, 1);
    EXPECT_TRUE (fx.globals->recentFiles.isEmpty());
    EXPECT_STREQ (std::getenv ("KDE_FULL_SESSION"), "false");

    EXPECT_EQ (s.speedFeedOverride, 1.0);
    EXPECT_EQ (s.display3DAngleX, -0.52359879);
    EXPECT_EQ (s.displayW, 0);
    EXPECT_EQ (s.displayState, 0);
    EXPECT_EQ (s.uiColorMain, 0xff1f2930u);
    EXPECT_EQ (s.uiGCodeMDIColorFocus, 0xff41494fu);
    EXPECT_EQ (s.uiOutlineRadiusSmall, 6.0f);
    EXPECT_EQ (s.uiMenuDlgSize, 20);
    EXPECT_EQ (s.motorBacklashType, 0);
    EXPECT_EQ (s.motionKinematicsId, 1);
    EXPECT_EQ (s.motorMaxSpeed[3], 60.0);
    EXPECT_EQ (s.motorLimitPos[1], 350.0);
    EXPECT_EQ (s.motorOutputOrder[5], 5);
    EXPECT_EQ (s.ioMPGModeSpeed[2], 6.0);
    EXPECT_EQ (s.ui3DAxisEnabled[2], 1);
    EXPECT_EQ (s.ui3DAxisEnabled[3], 0);
    EXPECT_EQ (s.programTrans[4], 1.0);
    EXPECT_EQ (s.programTrans[9], 0.0);
    EXPECT_EQ (s.jogSpeedCurrent, 12.0);
    EXPECT_EQ (s.jogStepCurrent, 0.1);
    EXPECT_EQ (s.jogRoundCurrent, 0.1);
    // Both ratios are calculated during the read, hence the comparison with a small tolerance. A
    // stored jogPotCenterR0 is not used, as the key table further down shows.
    EXPECT_DOUBLE_EQ (s.jogPotCenterR1, 3.268553127449974);
    EXPECT_DOUBLE_EQ (s.jogPotCenterR0, 40.47750362844702);
    EXPECT_EQ (s.cycleTime, 0.001);
    EXPECT_EQ (s.motionEngineBuffer, 32768);
    EXPECT_EQ (SettingsText::Get (s.gcodeSubprocedureFolders), "./Scripts\n../../Samples/Sub\n");
    EXPECT_EQ (SettingsText::Get (s.midiOut), "Microsoft GS Wavetable Synth");
    EXPECT_EQ (SettingsText::Get (s.uiStateStatusLEDs), "SL,LM");
    EXPECT_EQ (SettingsText::Get (s.password), "");
    EXPECT_EQ (fx.globals->GetUIFontName(), MyGlobalsCls::DefaultUIFontName());
    // The starting modes G21 G17 G90 G91.1 G90.2, radius mode and the R-level return.
    EXPECT_EQ (s.programUnits + s.programPlane + s.programDistanceMode + s.programDistanceModeABC
               + s.programLatheMode + s.programCycleReturnMode, 0);
    // The one mode of this group that does not start at 0: G91.1, incremental arc centres.
    EXPECT_EQ (s.programDistanceModeIJK, 1);
}

// Fills every field that can make the round trip with a value other than its default, saves, and
// loads the file into a second global object. A field whose key, type or offset disagrees between
// writing and reading then differs between the two records.
TEST (SettingsRecord, EveryStoredFieldReadsBackAsWritten)
{
    SettingsFixture writer;
    // The record must hold its defaults before the loop, since sampleValue picks a value that
    // differs from what it finds there.
    writer.globals->ReadSettings();
    auto& s = *writer.record;

    int n = 0;
    auto* table = SettingsKeys::GetFieldTable (n);
    for (int i = 0; i < n; ++i)
    {
        const auto& f = table[i];
        if (! roundTrips (f))
            continue;
        if (f.kind == SettingsKeys::Kind::Text)
        {
            auto* base = reinterpret_cast<wchar_t*> (reinterpret_cast<char*> (&s) + f.offset);
            // The text holds a non-ASCII letter, the characters XML has to escape, a quote and a
            // line break. The key at its end makes each text distinct, so two swapped fields would
            // be noticed; a short field keeps only the part that fits.
            SettingsText::CopyToField (juce::String::fromUTF8 ("Fr\xc3\xa4se <&> \"x\"\n2 ") + f.key, base, (size_t) f.textSize);
            continue;
        }
        for (int e = 0; e < std::max (f.count, 1); ++e)
            setNumeric (s, f, e, sampleValue (f, e, CorvantixTest::numericField (s, f, e)));
    }

    ASSERT_TRUE (writer.globals->SaveSettingsFile());

    // Starts with a record and store of its own and shares only the folder and profile name, so
    // the sampled values can reach it only through the file.
    SettingsFixture reader;
    reader.globals->profilesFolder = writer.globals->profilesFolder;
    reader.globals->profileName = writer.globals->profileName;
    ASSERT_TRUE (reader.globals->LoadSettingsFile());
    const auto& r = *reader.record;

    int compared = 0;
    for (int i = 0; i < n; ++i)
    {
        const auto& f = table[i];
        if (! roundTrips (f))
            continue;
        ++compared;
        if (f.kind == SettingsKeys::Kind::Text)
        {
            EXPECT_EQ (CorvantixTest::textField (r, f), CorvantixTest::textField (s, f)) << f.key;
            continue;
        }
        for (int e = 0; e < std::max (f.count, 1); ++e)
            EXPECT_EQ (CorvantixTest::numericField (r, f, e), CorvantixTest::numericField (s, f, e))
                << CorvantixTest::storedName (f, e);
    }

    // Guards the loop itself: if roundTrips began to reject most fields, the test would otherwise
    // pass with hardly anything compared. Fields are counted here, not array elements.
    EXPECT_GT (compared, 600);
    EXPECT_EQ (r.cnt, s.cnt + 1);
    EXPECT_EQ (r.tim, s.tim);
}

// Stores a value beyond one end of every range, reads, and expects exactly the bound. The low end
// goes first, then the same keys are overwritten for the high end. Fields that are not read
// plainly are left out, because their result follows other rules.
TEST (SettingsRecord, EveryRangeIsClampedOnReading)
{
    SettingsFixture fx;

    int n = 0;
    auto* table = SettingsKeys::GetFieldTable (n);
    for (bool high : { false, true })
    {
        for (int i = 0; i < n; ++i)
        {
            const auto& f = table[i];
            if (! f.clamped || (f.flags & SettingsKeys::notReadPlainly))
                continue;
            // Goes past the bound by the bound's own size, but by at least 1, because the number
            // is cut to a whole one when stored. A maximum of 10 gives 20, and one of 0.5 gives
            // 1.5, stored as 1 and still too high.
            const double beyond = high ? f.max + juce::jmax (1.0, std::abs (f.max))
                                       : f.min - juce::jmax (1.0, std::abs (f.min));
            for (int e = 0; e < std::max (f.count, 1); ++e)
                fx.globals->settingsStore.setValue (CorvantixTest::storedName (f, e), juce::String ((juce::int64) beyond));
        }

        fx.globals->ReadSettings();

        for (int i = 0; i < n; ++i)
        {
            const auto& f = table[i];
            if (! f.clamped || (f.flags & SettingsKeys::notReadPlainly))
                continue;
            // A float field holds the bound rounded to float, so the expected value needs the same
            // rounding to compare equal.
            const double bound = f.kind == SettingsKeys::Kind::Float ? (double) (float) (high ? f.max : f.min)
                                                                     : (high ? f.max : f.min);
            for (int e = 0; e < std::max (f.count, 1); ++e)
                EXPECT_EQ (CorvantixTest::numericField (*fx.record, f, e), bound)
                    << CorvantixTest::storedName (f, e) << (high ? " high" : " low");
        }
    }
}

TEST (SettingsRecord, StoredValuesReadAsTheKeyTablesSay)
{
    // The key that is stored and the field that is checked may differ: uiMenuSize fills
    // uiMenuDlgSize, and jogSpeedDef fills jogSpeedCurrent. The texts also pin down how odd input
    // is read: "12abc" gives 12, "abc" gives 0, and a colour such as "ff0000" is hexadecimal
    // without a prefix, whereas importImage_BackgroundColor is decimal.
    struct Case { const char* key; const char* text; const char* field; int index; double expected; };
    const Case cases[] = {
        { "speedFeedOverride", "12", "speedFeedOverride", 0, 10 },
        { "speedTraverseOverride", "-1", "speedTraverseOverride", 0, 0 },
        { "displaySetW", "-7", "displaySetW", 0, -1 },
        { "displaySetH", "20000", "displaySetH", 0, 10000 },
        { "displayBarLeft", "10", "displayBarLeft", 0, 50 },
        { "displayCamSlider", "1", "displayCamSlider", 0, 5 },
        { "displayCamZoom", "0", "displayCamZoom", 0, 1 },
        { "softLimitsIgnore", "7", "softLimitsIgnore", 0, 3 },
        { "displayGauges", "-7", "displayGauges", 0, -7 },
        { "displayStateTab", "25", "displayStateTab", 0, 21 },
        { "cameraCalDist", "0", "cameraCalDist", 0, 0.001 },
        { "units", "2", "units", 0, 1 },
        { "enableExprEval", "-3", "enableExprEval", 0, 0 },
        { "connectionPort", "80", "connectionPort", 0, 1024 },
        { "uiMenuSize", "10", "uiMenuDlgSize", 0, 12 },
        { "uiMenuDlgSize", "99", "uiMenuDlgSize", 0, 12 },  // with the case above: never read
        { "uiOutlineRadius", "12", "uiOutlineRadiusSmall", 0, 6 },
        { "uiPositionAxisOrder3", "-4", "uiPositionAxisOrder", 3, -1 },
        { "uiPositionAxisOrder4", "11", "uiPositionAxisOrder", 4, 8 },
        { "uiPositionAxisOrder6", "2", "uiPositionAxisOrder", 7, 7 },
        { "uiSpeedOverrideSlider", "0", "uiSpeedOverrideSlider", 0, 1 },
        { "uiSpindleRPM", "5", "uiSpindleRPM", 0, 2 },
        { "ui3DRotationX", "10", "ui3DRotationX", 0, 6.283185307179586 },
        { "ui3DToolpathHistorySize", "100", "ui3DToolpathHistorySize", 0, 128 },
        { "uiColorBack", "ff0000", "uiColorBack", 0, 0x00ff0000 },
        { "uiColorText", "FF0000", "uiColorText", 0, 0x00ff0000 },
        { "uiColorOutline", "xyz", "uiColorOutline", 0, 0 },
        { "display3DPanX", "1e-3", "display3DPanX", 0, 0.001 },
        { "display3DPanY", "abc", "display3DPanY", 0, 0 },
        { "motorOutputOrder3", "-5", "motorOutputOrder", 3, -1 },
        { "motorStepWidth", "12abc", "motorStepWidth", 0, 12 },
        { "cycleTime", "0.002", "cycleTime", 0, 0.001 },
        { "motionEngineBuffer", "5", "motionEngineBuffer", 0, 32768 },
        { "jogContinuousStep", "1", "jogContinuousStep", 0, 0 },
        { "jogSpeedDef", "30", "jogSpeedCurrent", 0, 30 },
        { "jogPotCenter", "0", "jogPotCenter", 0, 1 },
        { "jogPotCenterR0", "5", "jogPotCenterR0", 0, 1.0 / 1021.0 },
        { "spindleMode", "5", "spindleMode", 0, 1 },
        { "spindlePinSpeed", "12", "spindlePinSpeed", 0, 8 },
        { "spindleEncIdxPPRDiv", "0", "spindleEncIdxPPRDiv", 0, 1 },
        { "spindlePWMFreq", "5", "spindlePWMFreq", 0, 10 },
        { "thcAxis", "-7", "thcAxis", 0, -1 },
        { "ioExtSEL1Timer", "0", "ioExtSEL1Timer", 0, 10 },
        { "ioSer0BaudRate", "3000000", "ioSer0BaudRate", 0, 2000000 },
        { "tcAction", "7", "tcAction", 0, 3 },
        { "driverMicrostepping", "9", "driverMicrostepping", 0, 6 },
        { "fsProfile", "0", "fsProfile", 0, 1 },
        { "machineType", "123", "machineType", 0, 123 },
        { "fsMaterial", "-40", "fsMaterial", 0, -40 },
        { "tcATCLoadPin2Set2", "-9", "tcATCLoadPin2Set2", 0, -9 },
        { "importCAD_Origin", "9", "importCAD_Origin", 0, 5 },
        { "importCAD_Loops", "5000", "importCAD_Loops", 0, 1000 },
        { "importCAD_Scale", "-2", "importCAD_Scale", 0, 0 },
        { "importImage_DitherColors", "1", "importImage_DitherColors", 0, 2 },
        { "importImage_QuantizeColors", "1000", "importImage_QuantizeColors", 0, 256 },
        { "importImage_DespeckleTightness", "9", "importImage_DespeckleTightness", 0, 8 },
        { "importImage_Dither", "12", "importImage_Dither", 0, 9 },
        { "importImage_BackgroundColor", "16711680", "importImage_BackgroundColor", 0, 16711680 },
        { "importGerber_CutModePasses", "3", "importGerber_CutModePasses", 0, 3 },
        { "exportCSV_Separator", "300", "exportCSV_Separator", 0, 255 },
        { "ioMPGModeRound4", "9", "ioMPGModeRound", 4, 5 },
    };

    SettingsFixture fx;
    // All rows go into one store before a single read, so rows can affect each other. The
    // jogPotCenter of 0 is raised to 1, and that gives jogPotCenterR0 its 1/1021 whatever is
    // stored under its own key. A new row must not disturb the keys of the others.
    for (const auto& c : cases)
        fx.globals->settingsStore.setValue (c.key, c.text);
    fx.globals->ReadSettings();

    for (const auto& c : cases)
    {
        auto* f = CorvantixTest::findField (c.field);
        // Stops at a field name the table does not know, before the pointer is used.
        ASSERT_NE (f, nullptr) << c.field;
        EXPECT_DOUBLE_EQ (CorvantixTest::numericField (*fx.record, *f, c.index), c.expected)
            << c.key << " = " << c.text << " -> " << c.field;
    }
}

TEST (SettingsRecord, DependentKeysTakeTheirDefaultsFromOtherKeys)
{
    // The rapid height falls back to the safe height when its own key is absent. A null rapid
    // means absent; a stored value, even the negative one in the last row, is taken instead of the
    // fallback.
    struct Case { const char* safe; const char* rapid; double safeRead, rapidRead; };
    const Case cases[] = {
        { "50", nullptr, 50, 50 },
        { "2000000", nullptr, 1000000, 1000000 },  // the default is the clamped value
        { "50", "-3", 50, -3 },
    };

    for (const auto& c : cases)
    {
        SettingsFixture fx;
        fx.globals->settingsStore.setValue ("tooloffSafeHeight", c.safe);
        if (c.rapid != nullptr)
            fx.globals->settingsStore.setValue ("tooloffRapidHeight", c.rapid);
        fx.globals->ReadSettings();
        EXPECT_EQ (fx.record->tooloffSafeHeight, c.safeRead);
        EXPECT_EQ (fx.record->tooloffRapidHeight, c.rapidRead);
    }
}

TEST (SettingsRecord, BacklashIsHeldInWholeStepsAndSelectsItsType)
{
    // The column whole is a length, not a number of steps: the backlash is rounded to full steps
    // and divided by the steps per unit again. For 4 steps and 0.125 that is 0.5, rounded to 1,
    // and 1 / 4 = 0.25. A null type leaves the key out, and the type then reads as 1 because an
    // axis has backlash. The -1 is clamped to 0 and so counts as no backlash.
    struct Case { const char* steps; const char* backlash; const char* type; double backlashRead, whole; int typeRead; };
    const Case cases[] = {
        { "3", "12", "2", 10, 10, 2 },          // clamped to 10; round (30) / 3
        { "4", "0.125", nullptr, 0.125, 0.25, 1 },  // round (0.5) takes the half up
        { "100", "0", "2", 0, 0, 0 },           // no axis with backlash: type 0 whatever is stored
        { "100", "-1", "1", 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SettingsFixture fx;
        auto& st = fx.globals->settingsStore;
        st.setValue ("motorStepsPerUnit0", c.steps);
        st.setValue ("motorBacklash0", c.backlash);
        if (c.type != nullptr)
            st.setValue ("motorBacklashType", c.type);
        fx.globals->ReadSettings();
        EXPECT_EQ (fx.record->motorBacklash[0], c.backlashRead) << c.backlash;
        EXPECT_DOUBLE_EQ (fx.record->motorBacklashSteps[0], c.whole) << c.backlash;
        EXPECT_EQ (fx.record->motorBacklashType, c.typeRead) << c.backlash;
        // An axis without a stored backlash stays at zero, whatever the first axis holds.
        EXPECT_EQ (fx.record->motorBacklashSteps[1], 0.0);
    }
}

TEST (SettingsRecord, DialogTypeSetsTheDesktopVariable)
{
    CorvantixTest::ScopedEnv env ("KDE_FULL_SESSION");

    // The stored number is first limited to 0 to 2, so 5 acts as 2 and -3 as 0. Type 2 sets the
    // variable to "true", type 1 to "false", and type 0 must not touch it.
    struct Case { const char* stored; int read; const char* variable; };
    const Case cases[] = {
        { "5", 2, "true" }, { "2", 2, "true" }, { "1", 1, "false" }, { "0", 0, "untouched" }, { "-3", 0, "untouched" },
    };

    for (const auto& c : cases)
    {
        // Set again for every row, since the row before may have left "true" or "false" behind.
        setenv ("KDE_FULL_SESSION", "untouched", 1);
        SettingsFixture fx;
        fx.globals->settingsStore.setValue ("uiDialogType", c.stored);
        fx.globals->ReadSettings();
        EXPECT_EQ (fx.record->uiDialogType, c.read) << c.stored;
        EXPECT_STREQ (std::getenv ("KDE_FULL_SESSION"), c.variable) << c.stored;
    }
}

TEST (SettingsRecord, FontNameFollowsTheDefaultFontKey)
{
    SettingsFixture fx;
    fx.globals->settingsStore.setValue ("uiDefaultFont", "DejaVu Sans");
    fx.globals->ReadSettings();
    EXPECT_EQ (fx.globals->GetUIFontName(), "DejaVu Sans");

    fx.globals->WriteSettings();
    EXPECT_EQ (fx.stored ("uiDefaultFont"), "DejaVu Sans");  // kept, not written by the writer

    // The first store already had the key, so a writer that put the same name back would go
    // unnoticed there. An empty store shows that the key is not created.
    SettingsFixture fresh;
    fresh.globals->WriteSettings();
    EXPECT_EQ (fresh.stored ("uiDefaultFont"), "<missing>");
}

TEST (SettingsRecord, LongTextsAreCutToTheirFields)
{
    SettingsFixture fx;
    // One character of each field goes to the terminating zero. The 300 characters are cut to 259,
    // and the 1040 are just one too many, which tests the exact edge.
    fx.globals->settingsStore.setValue ("lang", juce::String::repeatedString ("x", 300));
    fx.globals->settingsStore.setValue ("pythonLib", juce::String::repeatedString ("y", 1040));
    fx.globals->ReadSettings();
    EXPECT_EQ (SettingsText::Get (fx.record->lang).length(), 259);
    EXPECT_EQ (SettingsText::Get (fx.record->pythonLib).length(), 1039);
}

// The start counter rises in ReadSettings, not in WriteSettings: 41 reads as 42, two saves both
// store 42, and the next read gives 43.
TEST (SettingsRecord, UsageCounters)
{
    SettingsFixture fx;
    fx.globals->settingsStore.setValue ("cnt", "41");
    fx.globals->settingsStore.setValue ("tim", "7");
    fx.globals->ReadSettings();
    EXPECT_EQ (fx.record->cnt, 42);

    fx.globals->WriteSettings();
    fx.globals->WriteSettings();  // a second save within the minute adds nothing
    EXPECT_EQ (fx.stored ("cnt"), "42");
    EXPECT_EQ (fx.stored ("tim"), "7");
    EXPECT_EQ (fx.stored ("version"), "20211115");

    fx.globals->ReadSettings();
    EXPECT_EQ (fx.record->cnt, 43);

    // The largest 32-bit signed value, where counting one further would be undefined behaviour.
    fx.globals->settingsStore.setValue ("cnt", "2147483647");
    fx.globals->ReadSettings();
    EXPECT_EQ (fx.record->cnt, 2147483647);  // stops instead of overflowing
}

TEST (SettingsRecord, RecentFilesKeepOnlyExistingEntries)
{
    SettingsFixture fx;
    // A relative entry is looked up in the profile folder but stays in the list as the relative
    // text it was.
    const auto profile = fx.globals->GetProfileFolder();
    profile.getChildFile ("a.nc").replaceWithText ("G0 X1");
    const auto absolute = fx.root.getChildFile ("b.nc");
    absolute.replaceWithText ("G0 X2");

    auto& st = fx.globals->settingsStore;
    st.setValue ("fileRecentCount", "4");
    st.setValue ("fileRecent0", "a.nc");
    st.setValue ("fileRecent1", "missing.nc");
    st.setValue ("fileRecent2", "");
    st.setValue ("fileRecent3", absolute.getFullPathName());
    fx.globals->ReadSettings();
    // The missing file and the empty entry drop out and the list closes up, so the absolute path
    // moves from entry 3 to entry 1. The next save writes it there.
    EXPECT_EQ (fx.globals->recentFiles, juce::StringArray ("a.nc", absolute.getFullPathName()));

    fx.globals->WriteSettings();
    EXPECT_EQ (fx.stored ("fileRecentCount"), "2");
    EXPECT_EQ (fx.stored ("fileRecent1"), absolute.getFullPathName());
    EXPECT_EQ (fx.stored ("fileRecent3"), absolute.getFullPathName());  // beyond the count: left alone

    st.setValue ("fileRecentSize", "0");
    fx.globals->ReadSettings();
    EXPECT_EQ (fx.globals->recentFiles.size(), 1);  // the size is tested after each entry

    // A damaged count does not make the reader walk two billion keys.
    st.setValue ("fileRecentSize", "30");
    st.setValue ("fileRecentCount", "2000000000");
    fx.globals->ReadSettings();
    // Entries 1 and 3 now name the same file, and both are kept: reading does not remove
    // duplicates.
    EXPECT_EQ (fx.globals->recentFiles.size(), 3);  // entries 0, 1 and 3 as written above
}

// A plain password in the store is turned into its hash during the read, so from then on the
// record, the store and the saved file hold the hash alone.
TEST (SettingsRecord, PasswordIsOnlyEverHeldAsAHash)
{
    SettingsFixture fx;
    fx.globals->settingsStore.setValue ("password", "geheim");
    // Set by hand to show that a read locks the settings again.
    fx.record->settingsUnlocked = 1;
    fx.globals->ReadSettings();

    const auto held = SettingsText::Get (fx.record->password);
    EXPECT_TRUE (SettingsPassword::IsHashForm (held));
    EXPECT_TRUE (SettingsPassword::Verify ("geheim", held));
    EXPECT_EQ (fx.record->settingsUnlocked, 0);

    ASSERT_TRUE (fx.globals->SaveSettingsFile());
    const auto file = fx.settingsFile().loadFileAsString();
    EXPECT_FALSE (file.contains ("geheim"));
    // The hash is searched for as it stands, which works as long as its text has no characters
    // that XML must escape.
    EXPECT_TRUE (file.contains ("<password>" + held + "</password>"));

    // A stored hash is taken unchanged.
    fx.globals->ReadSettings();
    // Hashing a hash again would change it on every load, and the password would stop matching
    // after the first one.
    EXPECT_EQ (SettingsText::Get (fx.record->password), held);
}

TEST (SettingsRecord, KinematicsAreSelectedByNameThroughTheRegistry)
{
    // A small registry with two kinds. It notes the keys it asks for, so the test can see that
    // parameters are requested by their full key name.
    struct FakeKinematics : MyGlobalsCls::KinematicsSettings
    {
        juce::StringArray keysRead;
        double span = 0;

        // An id of 0 stands for an unknown name; the read then falls back to kind 1, as it also
        // does without a registry.
        int FindKindId (const juce::String& name) override
        {
            if (name.equalsIgnoreCase ("Trivial")) return 1;
            if (name.equalsIgnoreCase ("FoamCutter")) return 5;
            return 0;
        }

        void ReadParameters (const ParameterReader& read) override
        {
            const auto key = MyGlobalsCls::KinematicsParameterKey ("FoamCutter", "span");
            keysRead.add (key);
            // The second argument is the value used when the key is absent, so span reads 300
            // until the store has an entry.
            span = read (key, 300.0);
        }
    };

    SettingsFixture fx;
    fx.globals->ReadSettings();
    EXPECT_EQ (fx.record->motionKinematicsId, 1);  // no registry yet

    FakeKinematics kinds;
    fx.globals->SetKinematicsSettings (&kinds);

    fx.globals->settingsStore.setValue ("motionKinematics", "foamcutter");
    fx.globals->ReadSettings();
    EXPECT_EQ (fx.record->motionKinematicsId, 5);
    EXPECT_EQ (kinds.span, 300.0);

    // With an unknown kind the id goes back to 1, yet the FoamCutter span is still read as 812.5.
    // Parameters are read whichever kind is selected.
    fx.globals->settingsStore.setValue ("motionKinematics", "NoSuchKind");
    fx.globals->settingsStore.setValue ("motionKinematics_FoamCutter_span", "812.5");
    fx.globals->ReadSettings();
    EXPECT_EQ (fx.record->motionKinematicsId, 1);
    EXPECT_EQ (kinds.span, 812.5);
    EXPECT_EQ (kinds.keysRead[0], "motionKinematics_FoamCutter_span");

    // Neither key is written, and both stay in the store.
    fx.globals->WriteSettings();
    EXPECT_EQ (fx.stored ("motionKinematics"), "NoSuchKind");
    EXPECT_EQ (fx.stored ("motionKinematics_FoamCutter_span"), "812.5");
    // The fake was declared after the fixture and is destroyed before it, so the global object
    // must let go of the pointer here.
    fx.globals->SetKinematicsSettings (nullptr);
}

TEST (SettingsRecord, FieldTableMatchesTheRecord)
{
    // Every field lies inside the record and none overlaps the next.
    int n = 0;
    auto* table = SettingsKeys::GetFieldTable (n);
    ASSERT_EQ (n, fieldCount());

    std::vector<std::pair<size_t, size_t>> spans;
    for (int i = 0; i < n; ++i)
    {
        const auto& f = table[i];
        // Every numeric kind but Double takes 4 bytes per element. A text size counts characters,
        // so it is multiplied by the size of wchar_t.
        size_t element = f.kind == SettingsKeys::Kind::Double ? 8 : 4;
        size_t size = f.kind == SettingsKeys::Kind::Text ? (size_t) f.textSize * sizeof (wchar_t)
                                                         : element * (size_t) std::max (f.count, 1);
        spans.emplace_back (f.offset, f.offset + size);
    }
    // Sorted by start, because the table need not follow the order of the record. After that,
    // comparing neighbours is enough to find any overlap.
    std::sort (spans.begin(), spans.end());
    // Touching spans are fine: a field ending at byte 8 may be followed by one starting at 8. Gaps
    // left by padding pass too.
    for (size_t i = 0; i + 1 < spans.size(); ++i)
        EXPECT_LE (spans[i].second, spans[i + 1].first);
    // With no overlaps the last span also has the highest end, so this one check covers the whole
    // table.
    EXPECT_LE (spans.back().second, sizeof (SettingsStruct));
}
