# The parts of the system: one object library per part, each linking only the
# parts declared before it that it names, and a check per part that fails the
# build when one of its files includes a header of a part it does not link,
# or when it links a part whose headers none of its files includes.
#
#   corvantix_part (NAME [GUI]
#                   FOLDERS folder...        below src/; a sub-folder that another
#                                            part names belongs to that part
#                   [LINKS part...]          the lower parts whose headers its files
#                                            include (declared before it)
#                   [JUCE module...]         JUCE modules it includes besides juce_core
#                   [LIBS target...]         third-party libraries, linked PRIVATE
#                   [PUBLIC_LIBS target...]  third-party libraries its headers expose
#                   [APART folder...]        its folders below src/ that may not include
#                                            one another's headers (they meet in headers
#                                            of the part outside all of them)
#                   [PCH header])            a precompiled header below src/ for its
#                                            sources (the GUI parts' framework modules);
#                                            a logic part without one shares core/CorePch.h
#
# A part may include the headers of the parts it links and of everything those
# link; a link is one that some file of the part itself includes, so the
# declared links are the part's real place in the graph. GUI marks a part of the user interface, which may include every JUCE
# module. corvantix_create_parts() makes the libraries once all are declared.

set_property (GLOBAL PROPERTY CORVANTIX_PARTS "")
set_property (GLOBAL PROPERTY CORVANTIX_TREES "")

# OpenGL is not among them: only the 3D view declares it.
set (CORVANTIX_GUI_JUCE_MODULES juce_graphics juce_gui_basics juce_gui_extra)

function (corvantix_part name)
    cmake_parse_arguments (PARSE_ARGV 1 ARG "GUI" "PCH" "FOLDERS;LINKS;JUCE;LIBS;PUBLIC_LIBS;APART")
    get_property (declared GLOBAL PROPERTY CORVANTIX_PARTS)
    if (name IN_LIST declared)
        message (FATAL_ERROR "The part '${name}' is declared twice")
    endif()

    # A part sees what the parts it links see: the closure is what its files may include.
    set (closure "")
    foreach (lower IN LISTS ARG_LINKS)
        if (NOT lower IN_LIST declared)
            message (FATAL_ERROR "The part '${name}' links '${lower}', which is not declared before it: "
                                 "a part may link only the parts below it")
        endif()
        get_property (lowerClosure GLOBAL PROPERTY CORVANTIX_PART_${lower}_CLOSURE)
        list (APPEND closure ${lower} ${lowerClosure})
    endforeach()
    list (REMOVE_DUPLICATES closure)

    foreach (folder IN LISTS ARG_APART)
        set (inside FALSE)
        foreach (own IN LISTS ARG_FOLDERS)
            string (FIND "${folder}" "${own}/" at)
            if (at EQUAL 0)
                set (inside TRUE)
            endif()
        endforeach()
        if (NOT inside)
            message (FATAL_ERROR "The part '${name}' keeps '${folder}' apart, which is not below its folders")
        endif()
    endforeach()

    set (modules juce_core ${ARG_JUCE})
    if (ARG_GUI)
        list (APPEND modules juce_events juce_data_structures ${CORVANTIX_GUI_JUCE_MODULES})
    endif()
    list (REMOVE_DUPLICATES modules)

    set_property (GLOBAL APPEND PROPERTY CORVANTIX_PARTS ${name})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_FOLDERS ${ARG_FOLDERS})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_LINKS ${ARG_LINKS})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_CLOSURE ${closure})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_JUCE ${modules})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_LIBS ${ARG_LIBS})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_PUBLIC_LIBS ${ARG_PUBLIC_LIBS})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_PCH ${ARG_PCH})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_APART ${ARG_APART})
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_GUI ${ARG_GUI})
    # Where it is declared: the include check names the call of a link that no
    # file of the part uses.
    set_property (GLOBAL PROPERTY CORVANTIX_PART_${name}_DECLARED "${CMAKE_CURRENT_LIST_FILE}")
endfunction()

# Links a part and every part below it into a target: each one's objects (an
# object library's objects come only with a direct link, never through
# another target) and usage requirements. An executable that links its part
# this way cannot reach a part above it: the link refuses the reference.
#
#   corvantix_link_part (TARGET PART)
#
# The parts go in the order they are declared, lowest first, as in the
# library: the objects' static data is then made in that order and destroyed
# in the reverse one, so a part's statics outlive those of the parts above it.
function (corvantix_link_part target part)
    get_property (parts GLOBAL PROPERTY CORVANTIX_PARTS)
    get_property (closure GLOBAL PROPERTY CORVANTIX_PART_${part}_CLOSURE)
    foreach (linked IN LISTS parts)
        if (linked STREQUAL part OR linked IN_LIST closure)
            target_link_libraries (${target} PRIVATE corvantix_${linked})
        endif()
    endforeach()
endfunction()

# Code outside the parts that uses them: the tests, the benchmarks, the tools
# and the launcher. Their includes are checked as the parts' are.
#
#   corvantix_tree (NAME ROOT LAYER [FOLDERS folder=layer...])
#
# LAYER is the part the tree stands on (it may include that part and what it
# links), top (every part), none (no part) or mirror (the folder of a file
# below ROOT names its part, as tests/ mirrors src/). FOLDERS gives sub-folders
# of ROOT a layer of their own; skip marks a folder without code.
function (corvantix_tree name root layer)
    cmake_parse_arguments (PARSE_ARGV 3 ARG "" "" "FOLDERS")
    set_property (GLOBAL APPEND PROPERTY CORVANTIX_TREES ${name})
    set_property (GLOBAL PROPERTY CORVANTIX_TREE_${name}_ROOT "${root}")
    set_property (GLOBAL PROPERTY CORVANTIX_TREE_${name}_LAYER ${layer})
    set_property (GLOBAL PROPERTY CORVANTIX_TREE_${name}_FOLDERS ${ARG_FOLDERS})
endfunction()

# The part that owns a path below src/ (or below the generated folder): the one
# whose folder is the longest prefix of it. Empty when no part owns it.
function (corvantix_part_owning relative out)
    get_property (parts GLOBAL PROPERTY CORVANTIX_PARTS)
    set (best "")
    set (bestLength -1)
    foreach (part IN LISTS parts)
        get_property (folders GLOBAL PROPERTY CORVANTIX_PART_${part}_FOLDERS)
        foreach (folder IN LISTS folders)
            string (LENGTH "${folder}" length)
            string (FIND "${relative}" "${folder}/" at)
            if (at EQUAL 0 AND length GREATER bestLength)
                set (best ${part})
                set (bestLength ${length})
            endif()
        endforeach()
    endforeach()
    set (${out} "${best}" PARENT_SCOPE)
endfunction()

# Makes the libraries, their checks and the aggregates:
#   CorvantixParts  every part's usage requirements (include root, flags, JUCE headers)
#   CorvantixObj    the same with every part's object files: what an executable links
#   CorvantixArchive the same objects as a static archive, for a tool that uses a
#                   few lower parts and runs once per file: the linker takes only
#                   the objects it reaches, so the tool neither carries nor
#                   relocates at start-up the whole user interface
# Every part uses the target CorvantixPartBase (include roots, flags, the JUCE
# headers), which the caller makes.
function (corvantix_create_parts sourceRoot generatedRoot generatedSources)
    get_property (parts GLOBAL PROPERTY CORVANTIX_PARTS)
    set (partsFile "${CMAKE_BINARY_DIR}/layers/parts.txt")
    set (checkScript "${PROJECT_SOURCE_DIR}/tools/layers/check_includes.py")
    find_package (Python3 REQUIRED COMPONENTS Interpreter)

    # The table the include check reads: the roots, the parts in layer order
    # with their links as declared and closed over, and the trees of code that
    # use them.
    get_property (trees GLOBAL PROPERTY CORVANTIX_TREES)
    set (table "source|${sourceRoot}\ngenerated|${generatedRoot}\n")
    foreach (part IN LISTS parts)
        get_property (folders GLOBAL PROPERTY CORVANTIX_PART_${part}_FOLDERS)
        get_property (links GLOBAL PROPERTY CORVANTIX_PART_${part}_LINKS)
        get_property (closure GLOBAL PROPERTY CORVANTIX_PART_${part}_CLOSURE)
        get_property (modules GLOBAL PROPERTY CORVANTIX_PART_${part}_JUCE)
        get_property (declared GLOBAL PROPERTY CORVANTIX_PART_${part}_DECLARED)
        get_property (apart GLOBAL PROPERTY CORVANTIX_PART_${part}_APART)
        string (APPEND table "part|${part}|${folders}|${links}|${closure}|${modules}|${declared}|${apart}\n")
    endforeach()
    set (treeFolders "")
    foreach (tree IN LISTS trees)
        get_property (root GLOBAL PROPERTY CORVANTIX_TREE_${tree}_ROOT)
        get_property (layer GLOBAL PROPERTY CORVANTIX_TREE_${tree}_LAYER)
        get_property (folders GLOBAL PROPERTY CORVANTIX_TREE_${tree}_FOLDERS)
        string (APPEND table "tree|${tree}|${root}|${layer}|${folders}\n")
        file (RELATIVE_PATH below "${sourceRoot}" "${root}")
        if (NOT below MATCHES "^\\.\\.")
            list (APPEND treeFolders "${below}")
        endif()
    endforeach()
    file (GENERATE OUTPUT "${partsFile}" CONTENT "${table}")

    # Every file goes to the part that owns it.
    # The include check reads every file, whatever its ending.
    file (GLOB_RECURSE allFiles CONFIGURE_DEPENDS RELATIVE "${sourceRoot}" "${sourceRoot}/*")
    foreach (part IN LISTS parts)
        set (files_${part} "")
        set (sources_${part} "")
    endforeach()
    foreach (file IN LISTS allFiles)
        if (NOT file MATCHES "/")
            continue()
        endif()
        corvantix_part_owning ("${file}" part)
        if (part STREQUAL "")
            # Only the trees below src/ (the launcher) hold code of no part.
            set (inTree FALSE)
            foreach (folder IN LISTS treeFolders)
                string (FIND "${file}" "${folder}/" at)
                if (at EQUAL 0)
                    set (inTree TRUE)
                endif()
            endforeach()
            if (NOT inTree)
                message (FATAL_ERROR "src/${file} lies in a folder that no part owns: "
                                     "declare the folder in a part in src/CMakeLists.txt")
            endif()
            continue()
        endif()
        list (APPEND files_${part} "${sourceRoot}/${file}")
        if (file MATCHES "\\.cpp$")
            list (APPEND sources_${part} "${sourceRoot}/${file}")
        endif()
    endforeach()
    foreach (generated IN LISTS generatedSources)
        file (RELATIVE_PATH relative "${generatedRoot}" "${generated}")
        corvantix_part_owning ("${relative}" part)
        if (part STREQUAL "")
            message (FATAL_ERROR "The generated file ${generated} belongs to no part")
        endif()
        list (APPEND files_${part} "${generated}")
        if (generated MATCHES "\\.cpp$")
            list (APPEND sources_${part} "${generated}")
        endif()
    endforeach()

    add_library (CorvantixParts INTERFACE)
    add_library (CorvantixObj INTERFACE)
    target_link_libraries (CorvantixObj INTERFACE CorvantixParts)
    add_library (CorvantixArchive STATIC)
    set_target_properties (CorvantixArchive PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries (CorvantixArchive PUBLIC CorvantixParts)

    set (logicPchTarget "")
    foreach (part IN LISTS parts)
        set (target corvantix_${part})
        get_property (closure GLOBAL PROPERTY CORVANTIX_PART_${part}_CLOSURE)
        get_property (libs GLOBAL PROPERTY CORVANTIX_PART_${part}_LIBS)
        get_property (publicLibs GLOBAL PROPERTY CORVANTIX_PART_${part}_PUBLIC_LIBS)
        get_property (pch GLOBAL PROPERTY CORVANTIX_PART_${part}_PCH)
        get_property (gui GLOBAL PROPERTY CORVANTIX_PART_${part}_GUI)
        # Linking every part below it that it may use gives a part their usage
        # requirements (the headers' third-party libraries) without passing
        # them on to the parts above.
        set (lowerTargets "")
        foreach (lower IN LISTS closure)
            list (APPEND lowerTargets corvantix_${lower})
        endforeach()

        if (sources_${part})
            add_library (${target} OBJECT ${sources_${part}})
            target_link_libraries (${target} PUBLIC CorvantixPartBase ${publicLibs} PRIVATE ${lowerTargets} ${libs})
            if (pch)
                # Parts that name the same header (the GUI parts) share it,
                # built once by the first of them: their compile lines are
                # the same.
                string (MAKE_C_IDENTIFIER "${pch}" pchKey)
                if (pchTarget_${pchKey})
                    target_precompile_headers (${target} REUSE_FROM ${pchTarget_${pchKey}})
                else()
                    target_precompile_headers (${target} PRIVATE "${sourceRoot}/${pch}")
                    set (pchTarget_${pchKey} ${target})
                endif()
            elseif (NOT gui)
                # The logic parts share one precompiled header of the framework's
                # core and the standard library, built once by the first of them.
                if (logicPchTarget)
                    target_precompile_headers (${target} REUSE_FROM ${logicPchTarget})
                else()
                    target_precompile_headers (${target} PRIVATE "${sourceRoot}/core/CorePch.h")
                    set (logicPchTarget ${target})
                endif()
            endif()
            target_sources (CorvantixObj INTERFACE $<TARGET_OBJECTS:${target}>)
            target_sources (CorvantixArchive PRIVATE $<TARGET_OBJECTS:${target}>)
        else()
            # A part without code yet still declares its place in the order.
            add_library (${target} INTERFACE)
            target_link_libraries (${target} INTERFACE CorvantixPartBase ${publicLibs})
        endif()
        target_link_libraries (CorvantixParts INTERFACE ${target})

        set (stamp "${CMAKE_BINARY_DIR}/layers/${part}.checked")
        add_custom_command (
            OUTPUT "${stamp}"
            COMMAND Python3::Interpreter "${checkScript}" "${partsFile}" "${part}" "${stamp}"
            DEPENDS "${checkScript}" "${partsFile}" ${files_${part}}
            COMMENT "Checking the includes of the part ${part}"
            VERBATIM)
        add_custom_target (${target}_includes DEPENDS "${stamp}")
        add_dependencies (${target} ${target}_includes)
    endforeach()

    # The trees' checks come before anything that links the parts is built.
    foreach (tree IN LISTS trees)
        get_property (root GLOBAL PROPERTY CORVANTIX_TREE_${tree}_ROOT)
        get_property (folders GLOBAL PROPERTY CORVANTIX_TREE_${tree}_FOLDERS)
        file (GLOB_RECURSE treeFiles CONFIGURE_DEPENDS "${root}/*")
        foreach (folder IN LISTS folders)
            if (folder MATCHES "^(.*)=skip$")
                list (FILTER treeFiles EXCLUDE REGEX "^${root}/${CMAKE_MATCH_1}/")
            endif()
        endforeach()
        set (stamp "${CMAKE_BINARY_DIR}/layers/tree-${tree}.checked")
        add_custom_command (
            OUTPUT "${stamp}"
            COMMAND Python3::Interpreter "${checkScript}" "${partsFile}" "${tree}" "${stamp}"
            DEPENDS "${checkScript}" "${partsFile}" ${treeFiles}
            COMMENT "Checking the includes of ${tree}"
            VERBATIM)
        add_custom_target (corvantix_tree_${tree}_includes DEPENDS "${stamp}")
        add_dependencies (CorvantixObj corvantix_tree_${tree}_includes)
        add_dependencies (CorvantixArchive corvantix_tree_${tree}_includes)
    endforeach()

    # The link-level check: no part's objects reference a symbol that only a
    # part it does not link defines (tools/layers/check_symbols.py).
    set (objectsFile "${CMAKE_BINARY_DIR}/layers/objects.txt")
    set (objects "")
    set (objectDepends "")
    foreach (part IN LISTS parts)
        if (TARGET corvantix_${part} AND sources_${part})
            string (APPEND objects "${part}|$<TARGET_OBJECTS:corvantix_${part}>\n")
            list (APPEND objectDepends $<TARGET_OBJECTS:corvantix_${part}>)
        endif()
    endforeach()
    file (GENERATE OUTPUT "${objectsFile}" CONTENT "${objects}")
    set (symbolScript "${PROJECT_SOURCE_DIR}/tools/layers/check_symbols.py")
    set (stamp "${CMAKE_BINARY_DIR}/layers/symbols.checked")
    add_custom_command (
        OUTPUT "${stamp}"
        COMMAND Python3::Interpreter "${symbolScript}" "${partsFile}" "${objectsFile}" "${CMAKE_NM}" "${stamp}"
        DEPENDS "${symbolScript}" "${checkScript}" "${partsFile}" "${objectsFile}" ${objectDepends}
        COMMENT "Checking the symbols the parts reference"
        VERBATIM)
    add_custom_target (corvantix_symbols ALL DEPENDS "${stamp}")
endfunction()
