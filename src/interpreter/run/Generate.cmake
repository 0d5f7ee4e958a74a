# The G- and M-code tables of the line parser and the named constants of the
# codes (GMCodeNumbers.h) are generated from GMCodes.tsv.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_GMCODES_TABLE "${CMAKE_CURRENT_LIST_DIR}/GMCodes.tsv")
set(CORVANTIX_GMCODES_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/gmcodes.py")
set(CORVANTIX_GMCODES_OUTPUT "${CORVANTIX_GENERATED_INCLUDE_DIR}/interpreter/run/GMCodeTablesData.cpp")
set(CORVANTIX_GMCODES_NUMBERS "${CORVANTIX_GENERATED_INCLUDE_DIR}/interpreter/run/GMCodeNumbers.h")

add_custom_command(
    OUTPUT "${CORVANTIX_GMCODES_OUTPUT}" "${CORVANTIX_GMCODES_NUMBERS}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANTIX_GENERATED_INCLUDE_DIR}/interpreter/run"
    COMMAND Python3::Interpreter "${CORVANTIX_GMCODES_SCRIPT}" "${CORVANTIX_GMCODES_TABLE}" "${CORVANTIX_GMCODES_OUTPUT}"
        "${CORVANTIX_GMCODES_NUMBERS}"
    DEPENDS "${CORVANTIX_GMCODES_TABLE}" "${CORVANTIX_GMCODES_SCRIPT}"
    COMMENT "Generating the G- and M-code tables"
    VERBATIM)

list(APPEND CORVANTIX_GENERATED_SOURCES "${CORVANTIX_GMCODES_OUTPUT}" "${CORVANTIX_GMCODES_NUMBERS}")
