# The rows of the command table are generated from CommandTable.tsv; the
# generator checks the settings conditions against SettingsKeys.tsv.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CORVANTIX_COMMANDS_TABLE "${CMAKE_CURRENT_LIST_DIR}/CommandTable.tsv")
set(CORVANTIX_COMMANDS_SETTINGS "${CMAKE_CURRENT_LIST_DIR}/../settings/SettingsKeys.tsv")
set(CORVANTIX_COMMANDS_SCRIPT "${PROJECT_SOURCE_DIR}/tools/codegen/command_table.py")
set(CORVANTIX_COMMANDS_OUTPUTS
    "${CORVANTIX_GENERATED_INCLUDE_DIR}/commands/CommandTableRows.h"
    "${CORVANTIX_GENERATED_INCLUDE_DIR}/commands/CommandTableData.cpp")

add_custom_command(
    OUTPUT ${CORVANTIX_COMMANDS_OUTPUTS}
    COMMAND Python3::Interpreter "${CORVANTIX_COMMANDS_SCRIPT}" "${CORVANTIX_COMMANDS_TABLE}"
            "${CORVANTIX_COMMANDS_SETTINGS}" "${CORVANTIX_GENERATED_INCLUDE_DIR}"
    DEPENDS "${CORVANTIX_COMMANDS_TABLE}" "${CORVANTIX_COMMANDS_SETTINGS}" "${CORVANTIX_COMMANDS_SCRIPT}"
            "${PROJECT_SOURCE_DIR}/tools/codegen/settings_keys.py"
    COMMENT "Generating the command table from CommandTable.tsv"
    VERBATIM)

list(APPEND CORVANTIX_GENERATED_SOURCES "${CORVANTIX_GENERATED_INCLUDE_DIR}/commands/CommandTableData.cpp")
