// "Parameters.txt": reading a profile's file into the modal state, writing it
// back, and doing both the same way under a locale with a decimal comma.
#include "interpreter/state/NamedParamFixture.h"

#include "interpreter/state/ParametersFileCls.h"
#include "support/RecordingAppServices.h"
#include "support/ScopedLocale.h"
#include "support/TempFolder.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include "support/TestPaths.h"

using namespace Interpreter;
using CorvantixTest::NamedParamTest;

namespace
{
juce::File DataFile (const char* name)
{
    return juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("interpreter/state").getChildFile (name);
}

std::wstring WidePath (const juce::File& file)
{
    return file.getFullPathName().toWideCharPointer();
}

std::string ReadText (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString().toStdString();
}

/** A folder of its own for each test, removed afterwards. */
class ParametersFile : public NamedParamTest
{
protected:
    ParametersFile() : folder (scratch.Folder()) {}

    double Value (ModalStateCls& s, const char* name) { return s.parameters.GetValue (name, true, true, -1); }
    bool Marked (ModalStateCls& s, const char* name)
    {
        const auto entry = s.parameters.Find (name);
        return entry.has_value() && entry->flags != 0;
    }

    CorvantixTest::TempFolder scratch;
    juce::File folder;
};
}

TEST_F (ParametersFile, LoadSaveLoadUnderAGermanLocale)
{
    CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
    ASSERT_TRUE (german.isActive()) << "the test set-up provides de_DE.UTF-8";

    const juce::File file = folder.getChildFile ("Parameters.txt");
    ASSERT_TRUE (DataFile ("Parameters.txt").copyFileTo (file));

    ASSERT_EQ (state.LoadParameters (WidePath (file)), 0);
    EXPECT_TRUE (state.HasParametersFile());

    // Registered names went to what they stand for.
    EXPECT_EQ (state.coordSystem, 2);
    EXPECT_EQ (state.workOffset, POSITION (1.5, 0, -2.25, 0, 90, 0, 0, 0, 0));
    EXPECT_EQ (state.home1, POSITION (100, 200, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ (state.home2.Get (2), -5);
    EXPECT_EQ (settings.motorMaxSpeed[0], 3000);
    EXPECT_TRUE (Marked (state, "_motorspeed_x"));
    EXPECT_TRUE (Marked (state, "_workoff_b"));
    EXPECT_FALSE (Marked (state, "_workoff_y"));

    // Other names became plain entries, lower case, marked for saving.
    EXPECT_EQ (Value (state, "_mydepth"), 2.5);
    EXPECT_EQ (state.parameters.Find ("_mydepth")->id, 0);
    EXPECT_EQ (Value (state, "_hexvalue"), 16);
    EXPECT_TRUE (std::isnan (Value (state, "_empty")));
    EXPECT_TRUE (Marked (state, "_empty"));
    EXPECT_EQ (Value (state, "_leading"), 1);
    EXPECT_EQ (Value (state, "_comma"), 1); // reading stops at the comma
    EXPECT_EQ (Value (state, "_crlf"), 4.5);
    EXPECT_EQ (Value (state, "_two_fields"), 7);
    EXPECT_EQ (Value (state, "_longline"), 1);
    EXPECT_EQ (Value (state, "_tail"), 3); // the rest of a 600-character line is a line of its own
    EXPECT_EQ (Value (state, "_last"), 6);
    EXPECT_FALSE (state.parameters.Exists ("no_underscore"));
    EXPECT_FALSE (state.parameters.Exists (";indented"));

    // Saved: the fixed values first, then every marked name, in millimetres,
    // with a point as the decimal separator.
    ASSERT_TRUE (state.SaveParameters());
    const std::string saved = ReadText (file);
    EXPECT_EQ (saved, ReadText (DataFile ("Parameters.expected.txt")));

    // A second state reads the saved file to the same values and writes it the same.
    settings.motorMaxSpeed[0] = 0;
    ModalStateCls again;
    again.SetSettingsRecord (&settings);
    again.RegisterSystemParameters();
    ASSERT_EQ (again.LoadParameters (WidePath (file)), 0);
    EXPECT_EQ (again.coordSystem, 2);
    EXPECT_EQ (again.workOffset, state.workOffset);
    EXPECT_EQ (again.home1, state.home1);
    EXPECT_EQ (settings.motorMaxSpeed[0], 3000);
    EXPECT_EQ (Value (again, "_mydepth"), 2.5);
    ASSERT_TRUE (again.SaveParameters());
    EXPECT_EQ (ReadText (file), saved);
}

TEST_F (ParametersFile, AMissingFileIsCreatedOnSave)
{
    const juce::File file = folder.getChildFile ("Parameters.txt");
    EXPECT_EQ (state.LoadParameters (WidePath (file)), -1);
    EXPECT_TRUE (state.HasParametersFile());
    EXPECT_FALSE (file.exists());

    state.coordSystem = 0;                           // no number worth keeping
    state.workOffset.SetY (std::numeric_limits<double>::quiet_NaN());
    state.home2.SetW (0.000001);
    state.home2.SetV (0.0000004);
    ASSERT_TRUE (state.SaveParameters());
    const std::string text = ReadText (file);
    EXPECT_EQ (text.rfind ("\n_workoff_x 0.0\n_workoff_z 0.0\n", 0), 0u) << text; // blank first line, no Y
    EXPECT_NE (text.find ("\n_home2_v 0.0\n_home2_w 0.000001\n\n"), std::string::npos) << text;
    EXPECT_EQ (text.find ("_coordsys"), std::string::npos);

    state.coordSystem = 999;
    ASSERT_TRUE (state.SaveParameters());
    EXPECT_EQ (ReadText (file).rfind ("_coordsys 999\n\n_workoff_x", 0), 0u);
}

TEST_F (ParametersFile, NamesOnceReadAreWrittenBackWithTheirCurrentValues)
{
    const juce::File file = folder.getChildFile ("Parameters.txt");
    ASSERT_TRUE (file.replaceWithText ("_workoff_x 5\n_coordsys 3\n_home1_x 1\n_keep 1\n"));
    ASSERT_EQ (state.LoadParameters (WidePath (file)), 0);

    EXPECT_EQ (Write ("_keep", 12.125), 1);
    EXPECT_EQ (Write ("_new_one", 4), 1);   // programs' own names are not saved
    EXPECT_EQ (Write ("_workoff_x", 6), 1);
    state.parameters.SetValue ("_huge", true, true, 1e300, -1, 1, 0, 1);
    ASSERT_TRUE (state.SaveParameters());

    const std::string text = ReadText (file);
    EXPECT_NE (text.find ("_keep 12.125\n"), std::string::npos);
    EXPECT_EQ (text.find ("_new_one"), std::string::npos);
    // The fixed names appear once, at the top.
    EXPECT_EQ (text.find ("_workoff_x 6.0\n"), text.rfind ("_workoff_x"));
    EXPECT_EQ (text.find ("_coordsys 3\n"), 0u);
    EXPECT_EQ (text.find ("_coordsys"), text.rfind ("_coordsys"));

    // A value of any size is written in full and reads back the same.
    ModalStateCls again;
    again.SetSettingsRecord (&settings);
    again.RegisterSystemParameters();
    ASSERT_EQ (again.LoadParameters (WidePath (file)), 0);
    EXPECT_EQ (Value (again, "_huge"), 1e300);
}

TEST_F (ParametersFile, CopiesAndFailuresWriteNothing)
{
    ModalStateCls copy;
    const juce::File file = folder.getChildFile ("Parameters.txt");
    state.LoadParameters (WidePath (file));
    copy.CopyFrom (&state, true);
    EXPECT_FALSE (copy.HasParametersFile());
    EXPECT_TRUE (copy.SaveParameters());
    EXPECT_FALSE (file.exists());

    // A target that cannot be replaced is reported, and the answer says so.
    const juce::File blocked = folder.getChildFile ("Blocked.txt");
    ASSERT_TRUE (blocked.createDirectory());
    state.LoadParameters (WidePath (blocked));
    CorvantixTest::RecordingAppServices log;
    EXPECT_FALSE (state.SaveParameters());
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (log.Count ("Parameters file can not be written"), 1);
}

TEST (ParametersFileText, LinesThatAreSkipped)
{
    Corvantix::NameValueCls store;
    const int written = ParametersFileCls::Apply ("\n;_commented 1\n\r\n \t\nname 2\n\t_tabbed\t3\t\n_bare", store);
    EXPECT_EQ (written, 2);
    EXPECT_FALSE (store.Exists ("_commented"));
    EXPECT_FALSE (store.Exists ("name"));
    EXPECT_EQ (store.GetValue ("_tabbed", true, true, -1), 3);
    EXPECT_TRUE (store.Exists ("_bare"));
    EXPECT_TRUE (std::isnan (store.GetValue ("_bare", true, true, -1)));

    // A piece of exactly the longest length, then the line feed on its own.
    std::string longLine = "_exact " + std::string (ParametersFileCls::maxPieceLength - 8, ' ') + "9";
    ASSERT_EQ (longLine.size(), static_cast<size_t> (ParametersFileCls::maxPieceLength));
    Corvantix::NameValueCls second;
    EXPECT_EQ (ParametersFileCls::Apply (longLine + "\n_next 1\n", second), 2);
    EXPECT_EQ (second.GetValue ("_exact", true, true, -1), 9);
    EXPECT_EQ (second.GetValue ("_next", true, true, -1), 1);
}
