#pragma once

// The precompiled header of the benchmarks: the logic parts' one and the
// benchmark library.
#include "core/CorePch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
