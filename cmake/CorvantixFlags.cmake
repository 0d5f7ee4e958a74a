# Compile options for the system's own code (not for the JUCE library).
add_library(CorvantixOwnFlags INTERFACE)
target_compile_options(CorvantixOwnFlags INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(CORVANTIX_SANITIZE)
    set(CORVANTIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer -g)
    target_compile_options(CorvantixOwnFlags INTERFACE ${CORVANTIX_SANITIZER_FLAGS} -O1)
    target_link_options(CorvantixOwnFlags INTERFACE -fsanitize=address,undefined)
endif()
