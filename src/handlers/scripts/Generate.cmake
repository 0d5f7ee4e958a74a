# The built-in G-code texts (M-code scripts, the measuring subroutine library,
# the probe check blocks and, in data/scripts/commands, the command scripts)
# are reviewed files in data/scripts; the build embeds them as one table of
# the handlers part.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_SCRIPTS_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/embed_texts.py")
set(CORVANTIX_SCRIPTS_OUTPUT "${CORVANTIX_GENERATED_INCLUDE_DIR}/handlers/scripts/EmbeddedScriptsData.cpp")
file(GLOB CORVANTIX_SCRIPTS_INPUTS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/scripts/*.gcode"
     "${PROJECT_SOURCE_DIR}/data/scripts/commands/*.gcode")
list(SORT CORVANTIX_SCRIPTS_INPUTS)

add_custom_command(
    OUTPUT "${CORVANTIX_SCRIPTS_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANTIX_GENERATED_INCLUDE_DIR}/handlers/scripts"
    COMMAND Python3::Interpreter "${CORVANTIX_SCRIPTS_SCRIPT}" "${CORVANTIX_SCRIPTS_OUTPUT}"
            "handlers/scripts/EmbeddedScripts.h" "EmbeddedScripts" ${CORVANTIX_SCRIPTS_INPUTS}
    DEPENDS ${CORVANTIX_SCRIPTS_INPUTS} "${CORVANTIX_SCRIPTS_SCRIPT}"
    COMMENT "Embedding the built-in G-code scripts"
    VERBATIM)

# The table includes only its small declaring header, not the part's precompiled one.
set_source_files_properties("${CORVANTIX_SCRIPTS_OUTPUT}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
list(APPEND CORVANTIX_GENERATED_SOURCES "${CORVANTIX_SCRIPTS_OUTPUT}")
