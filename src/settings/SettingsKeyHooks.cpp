// The settings keys with behaviour of their own. The generated reader and
// writer (from SettingsKeys.tsv) call each hook at its key's place; the table
// names which keys have one.
#include "settings/SettingsKeyHooks.h"

#include "settings/JogPotCalibration.h"
#include "settings/KinematicsSettings.h"
#include "settings/PythonLibraryDefault.h"
#include "settings/RunningTimeCounter.h"
#include "settings/SettingsHookContext.h"
#include "settings/SettingsHookHost.h"
#include "settings/SettingsPassword.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsText.h"
#include "settings/SettingsWriter.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
/** The program's version number (release date), written as "version". */
constexpr const char* versionNumber = "20211115";

juce::String timestamp (juce::Time t)
{
    return t.formatted ("%Y/%m/%d %H:%M:%S");
}
}

namespace SettingsKeyHooks
{
//==============================================================================
// Identity, usage and files.

void Write_version (SettingsStruct&, SettingsWriter& out, SettingsHookContext&)
{
    out.Value ("version", versionNumber);
}

void Write_applicatonStart (SettingsStruct&, SettingsWriter& out, SettingsHookContext& ctx)
{
    out.Value ("applicatonStart", timestamp (ctx.host.GetStartTime()));
}

void Write_applicatonEnd (SettingsStruct&, SettingsWriter& out, SettingsHookContext& ctx)
{
    out.Value ("applicatonEnd", timestamp (ctx.now));
}

void AfterRead_cnt (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    // The field counts the reads; it stops at the largest int instead of overflowing.
    if (s.cnt < std::numeric_limits<int32_t>::max())
        ++s.cnt;
}

void BeforeWrite_tim (SettingsStruct& s, SettingsWriter&, SettingsHookContext& ctx)
{
    const auto add = (juce::int64) ctx.host.GetRunningTime().TakeMinutes (ctx.now);
    s.tim = (int32_t) juce::jlimit<juce::int64> (std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max(), (juce::int64) s.tim + add);
}

void Read_fileRecentCount (SettingsStruct& s, const SettingsReader& in, SettingsHookContext& ctx)
{
    const auto profileFolder = ctx.host.GetProfileFolder();
    // The store cannot hold more "fileRecent" keys than it has keys, so a larger
    // count (a damaged file) is cut there instead of costing millions of lookups.
    const int count = juce::jmin (in.Int ("fileRecentCount", 0), in.GetKeyCount());

    juce::StringArray recentFiles;

    for (int i = 0; i < count; ++i)
    {
        const auto t = in.Text ("fileRecent" + juce::String (i), {});
        if (t.isEmpty())
            continue;

        const auto f = juce::File::isAbsolutePath (t) ? juce::File (t) : profileFolder.getChildFile (t);
        if (! f.exists())
            continue;

        recentFiles.add (t);
        if (recentFiles.size() >= s.fileRecentSize)
            break;
    }
    ctx.host.SetRecentFiles (recentFiles);
}

void Write_fileRecentCount (SettingsStruct&, SettingsWriter& out, SettingsHookContext& ctx)
{
    const auto recentFiles = ctx.host.GetRecentFiles();

    out.Int ("fileRecentCount", recentFiles.size());
    for (int i = 0; i < recentFiles.size(); ++i)
        out.Value ("fileRecent" + juce::String (i), recentFiles[i]);
}

//==============================================================================
// General page, connection and user interface.

void Read_password (SettingsStruct& s, const SettingsReader& in, SettingsHookContext& ctx)
{
    s.settingsUnlocked = 0;

    const auto stored = in.Text ("password", {});
    juce::String hash;

    if (stored.isEmpty() || SettingsPassword::IsHashForm (stored))
    {
        hash = stored;
    }
    else if (! SettingsPassword::Hash (stored, hash))
    {
        // Never keep a password in the clear: without random bytes for a salt
        // the password is dropped, and the operator is told (the text is not logged).
        ctx.host.LogAppend ("|!|b|iSettings Error:", true);
        ctx.host.LogAppend ("|!|i  The settings password could not be stored safely and was removed.", true);
    }

    jassert (hash.length() < (int) juce::numElementsInArray (s.password));
    SettingsText::Set (s.password, hash);
}

void AfterRead_uiDefaultFont (SettingsStruct& s, const SettingsReader&, SettingsHookContext& ctx)
{
    ctx.host.SetUIFontName (SettingsText::Get (s.uiDefaultFont));
}

void AfterRead_uiOutlineRadius (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    s.uiOutlineRadiusSmall = juce::jmin (s.uiOutlineRadius, 6.0f);
}

void AfterRead_uiDialogType (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    // The framework's native file dialogs choose between the GNOME-style and
    // the KDE-style helper program by this variable.
    if (s.uiDialogType >= 1)
        setenv ("KDE_FULL_SESSION", s.uiDialogType == 1 ? "false" : "true", 1);
}

void AfterRead_pythonLib (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    // The library depends on the machine, so the default is found here, not written in the table.
    if (s.pythonLib[0] == 0)
        SettingsText::Set (s.pythonLib, DefaultPythonLibraryPath());
}

void AfterRead_uiMenuSize (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    s.uiMenuDlgSize = juce::jmin (s.uiMenuSize - 4, 32);
}

void AfterRead_uiPositionAxisOrder (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    s.positionShowsXYZ = 0;
    s.positionShowsABC = 0;
    s.positionShowsUVW = 0;
}

//==============================================================================
// Motors, motion and jogging.

void AfterRead_motorBacklash (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    // The backlash in whole motor steps; round() takes halves away from zero.
    for (int i = 0; i < 9; ++i)
    {
        const double stepsPerUnit = s.motorStepsPerUnit[i];
        s.motorBacklashSteps[i] = std::round (stepsPerUnit * s.motorBacklash[i]) / stepsPerUnit;
    }
}

void Read_motorBacklashType (SettingsStruct& s, const SettingsReader& in, SettingsHookContext&)
{
    bool anyBacklash = false;
    for (double b : s.motorBacklash)
        anyBacklash = anyBacklash || b > 0.0;

    s.motorBacklashType = anyBacklash ? in.Int ("motorBacklashType", 1, 0, 2) : 0;
}

void Read_motionKinematics (SettingsStruct& s, const SettingsReader& in, SettingsHookContext& ctx)
{
    s.motionKinematicsId = 1;

    auto* kinds = ctx.host.GetKinematicsSettings();
    if (kinds == nullptr)
        return;

    const int id = kinds->FindKindId (in.Text ("motionKinematics", {}));
    if (id > 0)
        s.motionKinematicsId = id;

    kinds->ReadParameters ([&in] (const juce::String& key, double defaultValue)
    {
        auto* v = in.Find (key);
        return v != nullptr ? SettingsReader::DecodeDouble (*v) : defaultValue;
    });
}

void AfterRead_jogSpeedDef (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    s.jogSpeedCurrent = s.jogSpeedDef;
}

void AfterRead_jogStepDef (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    s.jogStepCurrent = s.jogStepDef;
}

void AfterRead_jogRoundDef (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    s.jogRoundCurrent = s.jogRoundDef;
}

void AfterRead_jogPotCenter (SettingsStruct& s, const SettingsReader&, SettingsHookContext&)
{
    // Clamped to 1..1023 by the reader; the end stop gives no calibration.
    const auto calibration = JogPotCalibration::ForCentre (s.jogPotCenter);
    s.jogPotCenterR1 = calibration.r1;
    s.jogPotCenterR0 = calibration.r0;
}
}
