// Reading and writing the whole settings file: the work of a start-up load and
// of every save.
#include "globals/MyGlobalsCls.h"
#include "settings/SettingsPassword.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{
// A scratch profile on disk that each file benchmark builds for itself. Members are initialised in
// declaration order, so temp has to stay above root, which takes its path. The record is owned
// here; globals only gets a raw pointer to it.
struct BenchProfile
{
    juce::TemporaryFile temp { "settings-bench" };
    juce::File root = temp.getFile();
    std::unique_ptr<MyGlobalsCls> globals = std::make_unique<MyGlobalsCls>();
    std::unique_ptr<SettingsStruct> record = std::make_unique<SettingsStruct>();

    BenchProfile()
    {
        std::memset (record.get(), 0, sizeof (SettingsStruct));
        // The calls below take no record as an argument, so the pointer has to be set before
        // ReadSettings and SaveSettingsFile.
        globals->settingsRecord = record.get();
        // getFullPathName gives no trailing separator, hence the added slash.
        globals->profilesFolder = root.getFullPathName() + "/";
        globals->profileName = "Bench";
        globals->GetProfileFolder().createDirectory();
        globals->ReadSettings();
        globals->SaveSettingsFile();  // a complete file to read
    }

    // The body runs before the members are destroyed, so the whole tree is gone by the time temp
    // tries to delete its path; a plain delete would fail on a folder that still has files in it.
    ~BenchProfile() { root.deleteRecursively(); }
};
}

static void BM_SettingsSaveWholeFile (benchmark::State& state)
{
    BenchProfile p;
    for (auto _ : state)
        benchmark::DoNotOptimize (p.globals->SaveSettingsFile());
}
BENCHMARK (BM_SettingsSaveWholeFile)->Unit (benchmark::kMillisecond);

static void BM_SettingsReadWholeFile (benchmark::State& state)
{
    // Parse the file into the store and read the record from it.
    BenchProfile p;
    // Fetched once, so that working out the path is not part of the measured time.
    const auto file = p.globals->GetSettingsFile();
    for (auto _ : state)
        benchmark::DoNotOptimize (p.globals->ReloadSettingsFrom (file));
}
BENCHMARK (BM_SettingsReadWholeFile)->Unit (benchmark::kMillisecond);

static void BM_SettingsStartupLoad (benchmark::State& state)
{
    // A fresh store each time: load, read, and write the file back, as start-up does.
    BenchProfile p;
    for (auto _ : state)
    {
        // Building the new object and pointing it at the profile is set-up, so the clock stands
        // still until LoadSettingsFile.
        state.PauseTiming();
        auto g = std::make_unique<MyGlobalsCls>();
        // Borrowed from p and shared by all iterations, so p must outlive g.
        g->settingsRecord = p.record.get();
        g->profilesFolder = p.globals->profilesFolder;
        g->profileName = p.globals->profileName;
        state.ResumeTiming();
        benchmark::DoNotOptimize (g->LoadSettingsFile());
    }
}
BENCHMARK (BM_SettingsStartupLoad)->Unit (benchmark::kMillisecond);

static void BM_SettingsRecordToStore (benchmark::State& state)
{
    BenchProfile p;
    for (auto _ : state)
        p.globals->WriteSettings();
}
BENCHMARK (BM_SettingsRecordToStore)->Unit (benchmark::kMillisecond);

static void BM_SettingsStoreToRecord (benchmark::State& state)
{
    BenchProfile p;
    for (auto _ : state)
        p.globals->ReadSettings();
}
BENCHMARK (BM_SettingsStoreToRecord)->Unit (benchmark::kMillisecond);

static void BM_SettingsPasswordHash (benchmark::State& state)
{
    juce::String hash;
    for (auto _ : state)
        benchmark::DoNotOptimize (SettingsPassword::Hash ("geheim", hash));
}
BENCHMARK (BM_SettingsPasswordHash)->Unit (benchmark::kMillisecond);
