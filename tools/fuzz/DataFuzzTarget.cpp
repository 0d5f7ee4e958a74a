/*
 * Runs one input through the readers of tool tables, coordinate systems, parameters, settings and
 * programs. RunOneInput prepares the process through Initialise, then uses the first byte as a
 * selector and hands the rest to one function; without a known selector the whole input runs as a
 * program. Each function works on local objects and drops the result, so nothing it parsed is
 * handed to the next input. Program also reads the global settings record, which is why the
 * preparation comes first.
 */
#include "DataFuzzTarget.h"

#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/exec/PositionCollectorCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/LineListCls.h"
#include "interpreter/source/SourceBuffer.h"
#include "interpreter/state/CoordSystemTableCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/ParametersFileCls.h"
#include "interpreter/state/ToolTableCls.h"
#include "settings/RunningTimeCounter.h"
#include "settings/SettingsHookContext.h"
#include "settings/SettingsHookHost.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsUtilsCls.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace CorvantixFuzz
{

namespace
{
    /** The bytes as a read-only stream, as the table readers take a file. */
    std::FILE* OpenBytes (std::string& bytes)
    {
        // fmemopen cannot open an empty buffer for reading on every libc.
        if (bytes.empty())
            bytes.push_back ('\n');
        // The stream reads straight from the string's storage, so the string must outlive it and
        // stay unchanged meanwhile. This is why callers pass a local copy of their own, which may
        // also gain the line feed above.
        return fmemopen (bytes.data(), bytes.size(), "rb");
    }

    void ToolTable (std::string bytes)
    {
        ToolTableCls table;
        table.LoadFromFile (OpenBytes (bytes));
    }

    void CoordinateSystems (std::string bytes)
    {
        CoordSystemTableCls table;
        table.LoadFromFile (OpenBytes (bytes));
    }

    void Parameters (const std::string& bytes)
    {
        Corvantix::NameValueCls store;
        Interpreter::ParametersFileCls::Apply (bytes, store);
        // Formats whatever Apply stored, so names and values from the input also pass through the
        // writing side; the text is dropped.
        Interpreter::ParametersFileCls::Format (store);
    }

    /** The owner of the settings record for the key hooks: keeps nothing. */
    class QuietSettingsHost final : public SettingsHookHost
    {
    public:
        juce::Time GetStartTime() const override { return {}; }
        RunningTimeCounter& GetRunningTime() override { return runningTime; }
        juce::File GetProfileFolder() const override { return {}; }
        juce::StringArray GetRecentFiles() const override { return {}; }
        void SetRecentFiles (const juce::StringArray&) override {}
        void SetUIFontName (const juce::String&) override {}
        KinematicsSettings* GetKinematicsSettings() const noexcept override { return nullptr; }
        void LogAppend (const juce::String&, bool) override {}

    private:
        // The interface hands out a reference, so a real counter must exist for as long as the
        // host does.
        RunningTimeCounter runningTime;
    };

    void Settings (const std::string& bytes)
    {
        // The store reads files only: the input goes through a temporary one.
        juce::TemporaryFile temp (".settings");
        // A failed write ends the run, except for an empty input, which goes on to LoadXml either
        // way.
        if (! temp.getFile().replaceWithData (bytes.data(), bytes.size()) && ! bytes.empty())
            return;

        SettingsUtilsCls store;
        // Only input that LoadXml accepts gets as far as the key hooks below.
        if (! store.LoadXml (temp.getFile()))
            return;

        QuietSettingsHost host;
        SettingsHookContext context { host, juce::Time::getCurrentTime() };
        const SettingsReader in (store);
        auto record = std::make_unique<SettingsStruct>();
        SettingsKeys::ReadAll (*record, in, context);
    }

    void Program (std::string bytes)
    {
        // As a file is read: lines over the limit stop the read.
        {
            // This buffer serves only to run the file reader with its line limit; the run below
            // loads its lines from memory again.
            Interpreter::SourceBuffer file;
            file.SetMaxLineLength (Interpreter::LineListCls::maxFileLineLength);
            file.LoadFromFile (OpenBytes (bytes));
        }

        // These objects, down to the evaluator, are lent to the runner by address. Declared before
        // it, they are destroyed after it.
        Interpreter::ErrorInfoCls errors;
        Interpreter::ModalStateCls state;
        Interpreter::ModalStateCls stored;
        Interpreter::LineListCls lines;
        Corvantix::ExpressionUtils::Evaluator evaluator;
        Interpreter::InterpreterCls runner (&errors);
        Interpreter::PositionCollectorCls preview;

        // For an input of just "P", bytes holds a single line feed here, added by OpenBytes above.
        if (lines.LoadFromMemory (bytes.data(), (int) bytes.size(), L"fuzz.nc", true) <= 0)
            return;

        state.Reset (true, true, true);
        stored.valid = false;
        runner.SetLineList (&lines);
        runner.SetModalState (&state, &stored);
        runner.SetExpressionEvaluator (&evaluator);

        // Limits keep an endless loop of the input from hanging the target.
        Interpreter::LineParseCls::Options options;
        options.EventScripts = false;
        options.LoopLimit = 1000;
        options.LineLimit = 20000;
        options.NoStartCheckA = true;
        options.Settings = Interpreter::RunSettings::FromRecord (MySettings);
        runner.SetOptions (options);
        // No object is given for the first sink; the second collects the positions.
        runner.SetSinks (nullptr, &preview);
        runner.RunToEnd (true);
    }
}

void Initialise()
{
    static std::once_flag once;
    // The setup runs once per process however many inputs follow, and a second thread arriving
    // meanwhile waits until it is complete.
    std::call_once (once, []
    {
        Interpreter::BuildCodeRowIndexes();
        MyGlobals.ReadSettings(); // every setting at its default
    });
}

int RunOneInput (const uint8_t* data, size_t size)
{
    Initialise();
    // Must come before the lines below, which read data[0] and compute size - 1; for size 0 that
    // would wrap round to a huge length.
    if (data == nullptr || size == 0)
        return 0;

    const std::string rest (reinterpret_cast<const char*> (data) + 1, size - 1);
    // "S100" is taken as settings text "100", while "G1 X5" has no selector and runs whole, its
    // first letter included.
    switch (data[0])
    {
        case 'T': ToolTable (rest); break;
        case 'C': CoordinateSystems (rest); break;
        case 'A': Parameters (rest); break;
        case 'S': Settings (rest); break;
        case 'P': Program (rest); break;
        default:  Program (std::string (reinterpret_cast<const char*> (data), size)); break;
    }
    return 0;
}

} // namespace CorvantixFuzz
