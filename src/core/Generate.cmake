# The built-in typeface of the text outlines is carried in the library:
# data/fonts/NotoMono-Regular.ttf becomes a byte array.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_FONT_INPUT "${PROJECT_SOURCE_DIR}/data/fonts/NotoMono-Regular.ttf")
set(CORVANTIX_EMBED_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/embed_binary.py")
set(CORVANTIX_FONT_OUTPUT "${CORVANTIX_GENERATED_INCLUDE_DIR}/core/BuiltinFontData.cpp")

add_custom_command(
    OUTPUT "${CORVANTIX_FONT_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANTIX_GENERATED_INCLUDE_DIR}/core"
    COMMAND Python3::Interpreter "${CORVANTIX_EMBED_SCRIPT}" "${CORVANTIX_FONT_INPUT}"
            "${CORVANTIX_FONT_OUTPUT}" "core/BuiltinFont.h" "BuiltinFontData"
    DEPENDS "${CORVANTIX_FONT_INPUT}" "${CORVANTIX_EMBED_SCRIPT}"
    COMMENT "Embedding the built-in typeface"
    VERBATIM)

list(APPEND CORVANTIX_GENERATED_SOURCES "${CORVANTIX_FONT_OUTPUT}")
