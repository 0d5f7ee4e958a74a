#include "interpreter/exec/ErrorInfoCls.h"
#include "interpreter/source/GMCodeTables.h"
#include "interpreter/source/LineParseCls.h"
#include "interpreter/source/SimpleParameterTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
    struct BenchState : Interpreter::ParserStateIf
    {
        Interpreter::SimpleParameterTable globals;
        int GetUnits() override { return 0; }
        int GetPlane() override { return 0; }
        int GetMotionMode() override { return 10; }
        int GetSelectedTool() override { return 1; }
        void ResetLineValue() override {}
        Interpreter::ParameterTableIf& GetParameters() override { return globals; }
        bool GetNamedText (const std::string&, std::string&) override { return false; }
        double ToMachineAxis (double v, int) override { return v; }
        double ToWorkAxis (double v, int) override { return v; }
    };

    /** ParseLine with its CheckLine over typical CAM output, lines per second. */
    void BM_ParseLineCamLines (benchmark::State& st)
    {
        Interpreter::BuildCodeRowIndexes();

        const std::vector<std::string> typical = {
            "G1 X12.345 Y-6.789 Z-0.5 F1200", "X12.401 Y-6.812", "G1 X13.002 Y-7.115 Z-0.52",
            "G0 Z5.000", "G2 X20.5 Y10.25 I2.5 J0 F800", "N120 G1 X1.5 Y2.25 Z-1", "Y-7.5", "G1 Z-0.75 F300",
        };

        Interpreter::LineListCls lines;
        for (int i = 0; i < 4096; ++i)
            lines.AddLine (typical[(size_t) i % typical.size()]);

        Interpreter::ErrorInfoCls errors;
        BenchState state;
        Interpreter::LineParseCls parser (&errors);
        parser.SetLineList (&lines);
        parser.BeginWithState (&state, nullptr, nullptr);

        int64_t parsed = 0;
        for (auto _ : st)
        {
            const int r = parser.ParseLine();
            if (r != 0)
            {
                st.PauseTiming();
                parser.BeginWithState (&state, nullptr, nullptr);
                st.ResumeTiming();
                continue;
            }
            ++parsed;
            benchmark::DoNotOptimize (parser.Blk.Words[0].value);
        }

        st.SetItemsProcessed (parsed);
    }
}

BENCHMARK (BM_ParseLineCamLines);
