#pragma once

// The precompiled header of the GUI parts' tests: the GUI libraries' own
// precompiled header and GoogleTest.
#include "shell/ShellPch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
