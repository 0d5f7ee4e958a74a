#pragma once

// The precompiled header of the logic parts: the framework's core module and
// the standard headers that most of their files include. It holds nothing of
// the system's own, so a change to a header here never rebuilds a part that
// does not include it.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
