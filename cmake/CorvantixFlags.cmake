# Compile options for the system's own code (not for the JUCE library).
add_library(CorvantixOwnFlags INTERFACE)
target_compile_options(CorvantixOwnFlags INTERFACE -Wall -Wextra -Wno-unused-parameter)

# The tests and benchmarks (the folders that set CORVANTIX_HARNESS) compile at
# -Og in the sanitizer builds: their files are mostly assertion macros, which
# take twice as long to optimise at -O1 under the sanitizers and run no
# faster for it. The system's code keeps -O1; every check stays on.
define_property(DIRECTORY PROPERTY CORVANTIX_HARNESS INHERITED
    BRIEF_DOCS "Test or benchmark code"
    FULL_DOCS "The targets of this folder are test or benchmark code.")
define_property(TARGET PROPERTY CORVANTIX_HARNESS INHERITED
    BRIEF_DOCS "Test or benchmark code"
    FULL_DOCS "The target is test or benchmark code (inherited from its folder).")
set(CORVANTIX_CHECKED_OPT "$<IF:$<BOOL:$<TARGET_PROPERTY:CORVANTIX_HARNESS>>,-Og,-O1>")

if(CORVANTIX_SANITIZE)
    # Line tables only (-g1): the sanitizers' reports name file and line, and
    # the objects and links stay a fraction of a full debug build's size.
    # float-cast-overflow is not part of "undefined": it catches a NaN or a
    # huge value from a file turned into a count or an index.
    set(CORVANTIX_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
        -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    target_compile_options(CorvantixOwnFlags INTERFACE ${CORVANTIX_SANITIZER_FLAGS} ${CORVANTIX_CHECKED_OPT})
    target_link_options(CorvantixOwnFlags INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(CORVANTIX_TSAN)
    if(CORVANTIX_SANITIZE)
        message(FATAL_ERROR "CORVANTIX_TSAN and CORVANTIX_SANITIZE cannot be combined")
    endif()
    target_compile_options(CorvantixOwnFlags INTERFACE -fsanitize=thread -fno-omit-frame-pointer -g1 ${CORVANTIX_CHECKED_OPT})
    target_link_options(CorvantixOwnFlags INTERFACE -fsanitize=thread)
endif()
if(CORVANTIX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "CORVANTIX_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
    endif()
    # Coverage for the fuzzer in all of the system's code; the fuzzer's own
    # main is linked into tools/fuzz only.
    target_compile_options(CorvantixOwnFlags INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(CorvantixOwnFlags INTERFACE -fsanitize=fuzzer-no-link)
endif()
