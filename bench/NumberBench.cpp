// Reading and writing numbers: StrToDouble on the short numbers of G-code
// and profile files, on full-precision numbers, and the C library's strtod_l
// for comparison; the six-decimal writer.
#include "core/NumberUtils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// Numbers as a G-code line holds them: up to five integer digits, up to four
// decimals, some negative, some integers.
std::vector<std::string> shortNumbers()
{
    // A fixed seed gives the same texts on each run, so results can be compared.
    std::mt19937_64 random (1);
    std::vector<std::string> texts;
    char text[64];
    for (int i = 0; i < 4096; ++i)
    {
        const int decimals = static_cast<int> (random() % 5);
        // Whole hundredths from 0 to 99999.99: 1234567 gives 12345.67, written as 12345.7 with one
        // decimal and as 12345.6700 with four.
        const double value = static_cast<double> (random() % 10000000) / 100.0;
        std::snprintf (text, sizeof text, "%s%.*f", random() % 3 == 0 ? "-" : "", decimals, value);
        texts.push_back (text);
    }
    return texts;
}

std::vector<std::string> fullPrecisionNumbers()
{
    std::mt19937_64 random (2);
    std::uniform_real_distribution<double> values (-1000.0, 1000.0);
    std::vector<std::string> texts;
    char text[64];
    for (int i = 0; i < 4096; ++i)
    {
        // 17 significant digits are enough to tell a double from its neighbours, so each text
        // stands for exactly one value.
        std::snprintf (text, sizeof text, "%.17g", values (random));
        texts.push_back (text);
    }
    return texts;
}

template <typename Read>
void readAll (benchmark::State& state, const std::vector<std::string>& texts, Read read)
{
    std::size_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (read (texts[index].c_str()));
        // The mask wraps correctly only when the number of texts is a power of two: with 4096 the
        // index goes from 4095 back to 0. The list must not be empty.
        index = (index + 1) & (texts.size() - 1);
    }
    state.SetItemsProcessed (static_cast<int64_t> (state.iterations()));
}

double libraryRead (const char* text)
{
    // Made on the first call and kept for the life of the process. The explicit C locale fixes the
    // decimal point as a dot, whatever locale the process has set.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return strtod_l (text, nullptr, cLocale);
}
} // namespace

static void BM_StrToDouble_Short (benchmark::State& state)
{
    // Static, as the library may call this function several times while it settles the iteration
    // count; the texts are made once.
    static const auto texts = shortNumbers();
    readAll (state, texts, [] (const char* t) { return Corvantix::StrToDouble (t); });
}
BENCHMARK (BM_StrToDouble_Short);

static void BM_StrToDouble_FullPrecision (benchmark::State& state)
{
    static const auto texts = fullPrecisionNumbers();
    readAll (state, texts, [] (const char* t) { return Corvantix::StrToDouble (t); });
}
BENCHMARK (BM_StrToDouble_FullPrecision);

static void BM_LibraryStrtod_Short (benchmark::State& state)
{
    static const auto texts = shortNumbers();
    // The same generator and seed as for StrToDouble, so both readers get identical texts.
    readAll (state, texts, libraryRead);
}
BENCHMARK (BM_LibraryStrtod_Short);

static void BM_LibraryStrtod_FullPrecision (benchmark::State& state)
{
    static const auto texts = fullPrecisionNumbers();
    readAll (state, texts, libraryRead);
}
BENCHMARK (BM_LibraryStrtod_FullPrecision);

static void BM_SPrintDoubleBuf (benchmark::State& state)
{
    std::mt19937_64 random (3);
    std::vector<double> values (4096);
    // Thousandths from -5000 to 4999.999: 1234567 gives -3765.433.
    for (auto& v : values)
        v = static_cast<double> (random() % 10000000) / 1000.0 - 5000.0;
    char text[64];
    std::size_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (Corvantix::SPrintDoubleBuf (text, sizeof text, values[index]));
        index = (index + 1) & (values.size() - 1);
    }
    state.SetItemsProcessed (static_cast<int64_t> (state.iterations()));
}
BENCHMARK (BM_SPrintDoubleBuf);
