#pragma once

// The precompiled header of the logic parts' tests: GoogleTest, the
// framework's core module and the standard headers the tests use most.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
