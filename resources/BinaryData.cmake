# Embeds resource files into a target as the table `BinaryData` (header "BinaryData.h"):
# one byte block per file (followed by one zero byte not counted in its size), its size,
# the name and file-name lists and a lookup by name.
#
#   morvalden_add_binary_data(<target> <files...>)
#
# The bytes are pulled in by the assembler (.incbin), so even large pictures cost no
# compile time; the sources are regenerated whenever the list or a file changes.

set(MORVALDEN_BINARY_DATA_GENERATOR "${CMAKE_CURRENT_LIST_DIR}/GenerateBinaryData.cmake")

function(morvalden_add_binary_data target)
    set(out_dir "${CMAKE_BINARY_DIR}/binary_data")
    set(list_file "${out_dir}/resources.txt")
    set(files)

    foreach(file IN LISTS ARGN)
        get_filename_component(path "${file}" ABSOLUTE)
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "embedded resource missing: ${path}")
        endif()
        if(path MATCHES "[\"\\\\\n]")
            message(FATAL_ERROR "embedded resource paths may not hold quotes or backslashes: ${path}")
        endif()
        list(APPEND files "${path}")
    endforeach()

    string(REPLACE ";" "\n" listed "${files}")
    file(MAKE_DIRECTORY "${out_dir}")
    file(CONFIGURE OUTPUT "${list_file}" CONTENT "${listed}\n" @ONLY)

    add_custom_command(
        OUTPUT "${out_dir}/BinaryData.h" "${out_dir}/BinaryData.cpp"
        COMMAND "${CMAKE_COMMAND}" -DLIST_FILE=${list_file} -DOUT_DIR=${out_dir} -P "${MORVALDEN_BINARY_DATA_GENERATOR}"
        DEPENDS "${list_file}" "${MORVALDEN_BINARY_DATA_GENERATOR}" ${files}
        COMMENT "Generating the embedded resource table"
        VERBATIM)

    # The assembler's .incbin keeps the compiler cache from serving this source, so it is
    # compiled every time: without the precompiled header, which it does not need, that is quick.
    # It stays out of the unity units too (where it would take the cache from the seven sources
    # beside it): once built, it exists when CMake next runs.
    set_source_files_properties("${out_dir}/BinaryData.cpp" PROPERTIES OBJECT_DEPENDS "${files}"
        SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target} PRIVATE "${out_dir}/BinaryData.h" "${out_dir}/BinaryData.cpp")
    target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
