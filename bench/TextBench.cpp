// Translation lookups, which every caption, menu entry and message makes, often
// on each repaint; the load of a whole language file; shortcut texts.
#include "AllocationCounter.h"
#include "text/KeyCodes.h"
#include "text/KeyNames.h"
#include "text/LanguageCls.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** A language folder holding the full template, loaded. */
struct BenchLanguage
{
    juce::TemporaryFile temp { "language-bench" };
    juce::File folder = temp.getFile();
    std::unique_ptr<LanguageCls> language = std::make_unique<LanguageCls>();

    // The order matters: the folder must exist and be known to the language object before the
    // table is written, and the table must be written before it can be loaded by its bare file
    // name.
    BenchLanguage()
    {
        folder.createDirectory();
        language->SetLanguageFolder (folder);
        language->WriteEnglishTable (nullptr);
        language->LoadLanguageFile (LanguageCls::templateFileName);
    }

    ~BenchLanguage()
    {
        // The language object goes first, so that it is no longer alive when its folder is
        // removed.
        language.reset();
        folder.deleteRecursively();
    }
};
}

static void BM_TranslatePresentKey (benchmark::State& state)
{
    BenchLanguage b;
    // Making a juce::String from a literal allocates, so the key is built before the counter
    // starts.
    const juce::String key ("Set/Input//Output:Spindle/Output Pin - Direction");
    // Created after the set-up, so that loading the language file lies outside its lifetime.
    AllocationCounter allocations (state);
    for (auto _ : state)
        benchmark::DoNotOptimize (b.language->Translate (key));
}
BENCHMARK (BM_TranslatePresentKey);

static void BM_TranslateCachedMissingKey (benchmark::State& state)
{
    BenchLanguage b;
    const juce::String key ("Wnd/A Caption No File Lists");
    // The first lookup of the missing key happens here, so the loop sees only repeated ones.
    b.language->Translate (key);
    AllocationCounter allocations (state);
    for (auto _ : state)
        benchmark::DoNotOptimize (b.language->Translate (key));
}
BENCHMARK (BM_TranslateCachedMissingKey);

static void BM_LoadFullLanguageFile (benchmark::State& state)
{
    BenchLanguage b;
    for (auto _ : state)
        benchmark::DoNotOptimize (b.language->LoadLanguageFile (LanguageCls::templateFileName));
}
BENCHMARK (BM_LoadFullLanguageFile)->Unit (benchmark::kMillisecond);

static void BM_KeyPressToText (benchmark::State& state)
{
    // Ctrl+Shift+F5, combined once outside the loop, so that only the conversion to text is timed.
    const auto shortcut = KeyCodes::MakeShortcut (KeyCodes::FunctionKey (5), KeyCodes::ctrlModifier | KeyCodes::shiftModifier);
    for (auto _ : state)
        benchmark::DoNotOptimize (KeyPressToText (shortcut));
}
BENCHMARK (BM_KeyPressToText);
