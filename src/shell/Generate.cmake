# The files the application shell embeds at build time: its typefaces and the
# program icon, each turned into a byte array of the shell part.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_EMBED_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/embed_binary.py")
set(CORVANTIX_SHELL_GENERATED_SOURCES "")

# Each face is taken from the Debian font package that scripts/setup.sh
# installs (licences in data/fonts). Columns: function name, file name, folder.
set(CORVANTIX_SHELL_FACES
    "FontPanelBoldData|Courier Prime Sans Bold.otf|/usr/share/fonts/opentype/courier-prime"
    "FontPanelRegularData|Courier Prime Sans.otf|/usr/share/fonts/opentype/courier-prime"
    "FontCodeData|DejaVuSansMono.ttf|/usr/share/fonts/truetype/dejavu"
    "FontCodeBoldData|DejaVuSansMono-Bold.ttf|/usr/share/fonts/truetype/dejavu"
    "FontCodeItalicData|DejaVuSansMono-Oblique.ttf|/usr/share/fonts/truetype/dejavu"
    "FontCodeBoldItalicData|DejaVuSansMono-BoldOblique.ttf|/usr/share/fonts/truetype/dejavu"
    "FontTitleData|DejaVuSerif.ttf|/usr/share/fonts/truetype/dejavu"
    "FontUiData|DejaVuSans.ttf|/usr/share/fonts/truetype/dejavu"
    "FontUiBoldData|DejaVuSans-Bold.ttf|/usr/share/fonts/truetype/dejavu")

foreach(face IN LISTS CORVANTIX_SHELL_FACES)
    string(REPLACE "|" ";" fields "${face}")
    list(GET fields 0 function)
    list(GET fields 1 fileName)
    list(GET fields 2 folder)
    set(input "${folder}/${fileName}")
    if(NOT EXISTS "${input}")
        message(FATAL_ERROR "Typeface ${input} is missing: run scripts/setup.sh")
    endif()
    set(output "${CORVANTIX_GENERATED_INCLUDE_DIR}/shell/look/${function}.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANTIX_GENERATED_INCLUDE_DIR}/shell/look"
        COMMAND Python3::Interpreter "${CORVANTIX_EMBED_SCRIPT}" "${input}" "${output}"
                "shell/look/EmbeddedFontData.h" "${function}"
        DEPENDS "${input}" "${CORVANTIX_EMBED_SCRIPT}"
        COMMENT "Embedding the built-in typeface ${fileName}"
        VERBATIM)
    list(APPEND CORVANTIX_SHELL_GENERATED_SOURCES "${output}")
endforeach()

# The program icon: data/icons/AppIcon.txt becomes the framework's binary path
# data, then a byte array.
set(CORVANTIX_ICON_INPUT "${PROJECT_SOURCE_DIR}/data/icons/AppIcon.txt")
set(CORVANTIX_ICON_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/path_data.py")
set(CORVANTIX_ICON_BINARY "${CORVANTIX_GENERATED_INCLUDE_DIR}/shell/gfx/AppIcon.bin")
set(CORVANTIX_ICON_OUTPUT "${CORVANTIX_GENERATED_INCLUDE_DIR}/shell/gfx/AppIconData.cpp")
add_custom_command(
    OUTPUT "${CORVANTIX_ICON_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANTIX_GENERATED_INCLUDE_DIR}/shell/gfx"
    COMMAND Python3::Interpreter "${CORVANTIX_ICON_SCRIPT}" "${CORVANTIX_ICON_INPUT}" "${CORVANTIX_ICON_BINARY}"
    COMMAND Python3::Interpreter "${CORVANTIX_EMBED_SCRIPT}" "${CORVANTIX_ICON_BINARY}"
            "${CORVANTIX_ICON_OUTPUT}" "shell/gfx/AppIconData.h" "AppIconPathData"
    DEPENDS "${CORVANTIX_ICON_INPUT}" "${CORVANTIX_ICON_SCRIPT}" "${CORVANTIX_EMBED_SCRIPT}"
    COMMENT "Embedding the program icon"
    VERBATIM)
list(APPEND CORVANTIX_SHELL_GENERATED_SOURCES "${CORVANTIX_ICON_OUTPUT}")

# The arrays include only their small declaring header: they stay out of the
# part's precompiled header.
set_source_files_properties(${CORVANTIX_SHELL_GENERATED_SOURCES} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
list(APPEND CORVANTIX_GENERATED_SOURCES ${CORVANTIX_SHELL_GENERATED_SOURCES})
