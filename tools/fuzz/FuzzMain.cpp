// The libFuzzer entry point: built only with CORVANTIX_FUZZ (clang), e.g.
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DCORVANTIX_FUZZ=ON -DCORVANTIX_BUILD_TESTS=OFF -DCORVANTIX_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target corvantix-fuzz
//   build/fuzz/bin/corvantix-fuzz -max_total_time=600 CORPUS_COPY tests/data/interpreter/fuzz
// (new inputs go to the first folder; keep the committed corpus as the second).

#include "DataFuzzTarget.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    CorvantixFuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return CorvantixFuzz::RunOneInput (data, size);
}
