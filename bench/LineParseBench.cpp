/*
 * Walks one parser through a program of 4096 lines held in memory and reports lines per second.
 * The line list, error record, modal state and subs object are built and handed to the parser
 * before the loop, and each iteration then parses one line. A nonzero result starts the parser
 * again outside the measured time.
 */
#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/run/LineParseCls.h"
#include "interpreter/run/SubsCls.h"
#include "interpreter/state/ModalStateCls.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
    /** ParseLine with its CheckLine over typical CAM output, lines per second. */
    void BM_ParseLineCamLines (benchmark::State& st)
    {
        Interpreter::BuildCodeRowIndexes();

        const std::vector<std::string> typical = {
            "G1 X12.345 Y-6.789 Z-0.5 F1200", "X12.401 Y-6.812", "G1 X13.002 Y-7.115 Z-0.52",
            "G0 Z5.000", "G2 X20.5 Y10.25 I2.5 J0 F800", "N120 G1 X1.5 Y2.25 Z-1", "Y-7.5", "G1 Z-0.75 F300",
        };

        Interpreter::LineListCls lines;
        // The eight texts repeat by index modulo 8, so each stands in the list 512 times.
        for (int i = 0; i < 4096; ++i)
            lines.AddLine (typical[(size_t) i % typical.size()]);

        Interpreter::ErrorInfoCls errors;
        Interpreter::ModalStateCls state;
        state.motionMode = 10;
        state.selectedTool = 1;
        Interpreter::SubsCls subs;
        Interpreter::LineParseCls parser (&errors, &subs);
        parser.SetLineList (&lines);
        parser.BeginWithState (&state, nullptr, nullptr);

        int64_t parsed = 0;
        for (auto _ : st)
        {
            const int r = parser.ParseLine();
            if (r != 0)
            {
                // This iteration yields no line and is left out of the count.
                st.PauseTiming();
                parser.BeginWithState (&state, nullptr, nullptr);
                st.ResumeTiming();
                continue;
            }
            ++parsed;
            benchmark::DoNotOptimize (parser.GetBlock().Words[0].value);
        }

        st.SetItemsProcessed (parsed);
    }
}

BENCHMARK (BM_ParseLineCamLines);
