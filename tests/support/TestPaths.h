#pragma once

#include <string>

// The folders of the checkout and of its build that the tests read from and
// write to. Their values are compiled into one generated object (see
// tests/CMakeLists.txt), so that no other test object carries the checkout's
// absolute path and a clone in another folder builds its tests from the
// compiler cache.
namespace CorvantixTest
{
const char* TestDataDir();    // tests/data of the checkout
const char* SourceDir();      // the checkout
const char* BinaryDir();      // the build
const char* TestOutputDir();  // where failed image comparisons leave their images
const char* TestPluginDir();  // the motion plugins built for the tests
}

#define CORVANTIX_TEST_DATA_DIR (CorvantixTest::TestDataDir())
#define CORVANTIX_SOURCE_DIR (CorvantixTest::SourceDir())
#define CORVANTIX_BINARY_DIR (CorvantixTest::BinaryDir())
#define CORVANTIX_TEST_OUTPUT_DIR (CorvantixTest::TestOutputDir())
#define CORVANTIX_TEST_PLUGIN_DIR (CorvantixTest::TestPluginDir())
