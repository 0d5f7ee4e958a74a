# Compile options for the system's own code (not for the JUCE library).
add_library(CorvantixOwnFlags INTERFACE)
target_compile_options(CorvantixOwnFlags INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(CORVANTIX_SANITIZE)
    # Line tables only (-g1): the sanitizers' reports name file and line, and
    # the objects and links stay a fraction of a full debug build's size.
    set(CORVANTIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer -g1)
    target_compile_options(CorvantixOwnFlags INTERFACE ${CORVANTIX_SANITIZER_FLAGS} -O1)
    target_link_options(CorvantixOwnFlags INTERFACE -fsanitize=address,undefined)
endif()
if(CORVANTIX_TSAN)
    if(CORVANTIX_SANITIZE)
        message(FATAL_ERROR "CORVANTIX_TSAN and CORVANTIX_SANITIZE cannot be combined")
    endif()
    target_compile_options(CorvantixOwnFlags INTERFACE -fsanitize=thread -fno-omit-frame-pointer -g1 -O1)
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
