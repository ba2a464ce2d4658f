# cmake -DLIST_FILE=<file with one absolute path per line> -DOUT_DIR=<dir> -P GenerateBinaryData.cmake
# Writes BinaryData.h and BinaryData.cpp into OUT_DIR (each only when its text changes).

file(STRINGS "${LIST_FILE}" files)

set(declarations "")
set(definitions "")
set(assembly "")
set(names "")
set(filenames "")
set(cases "")
set(index 0)

foreach(path IN LISTS files)
    get_filename_component(filename "${path}" NAME)

    # "Lato-Bold.ttf" -> "LatoBold_ttf", "icon_start recording.png" -> "icon_start_recording_png"
    string(REPLACE "-" "" name "${filename}")
    string(REPLACE " " "_" name "${name}")
    string(REPLACE "." "_" name "${name}")

    file(SIZE "${path}" size)
    # The content hash, kept in a statement that survives preprocessing, keeps compiler
    # caches honest: they cannot see what .incbin reads.
    file(SHA256 "${path}" digest)
    set(symbol "morvalden_resource_${index}")

    string(APPEND declarations "    extern const char* const ${name};\n    const int ${name}Size = ${size};\n\n")
    string(APPEND assembly "static_assert (true, \"${filename}: sha256 ${digest}\");\nMORVALDEN_RESOURCE (${symbol}, \"${path}\")\n")
    string(APPEND definitions "    const char* const ${name} = ${symbol};\n")
    string(APPEND names "        \"${name}\",\n")
    string(APPEND filenames "        \"${filename}\",\n")
    string(APPEND cases "            case hashOf (\"${name}\"): if (std::strcmp (resourceNameUTF8, \"${name}\") == 0) { dataSizeInBytes = ${size}; return ${name}; } break;\n")
    string(APPEND externs "extern \"C\" const char ${symbol}[];\n")
    math(EXPR index "${index} + 1")
endforeach()

set(header "// Generated from the files under resources/ at build time; do not edit.
#pragma once

namespace BinaryData
{
${declarations}    const int namedResourceListSize = ${index};

    /** Resource names, in table order. */
    extern const char* namedResourceList[];

    /** The files the resources were made from, in the same order. */
    extern const char* originalFilenames[];

    /** The bytes of the resource with exactly this name (followed by one zero byte not counted
        in the size), or nullptr and a size of 0. */
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

    /** The file a resource was made from, or nullptr. */
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
}
")

set(source "// Generated from the files under resources/ at build time; do not edit.
#include \"BinaryData.h\"

#include <cstring>

// Each file's bytes go into read-only data as they are, followed by one zero byte.
#if defined (__APPLE__)
 #define MORVALDEN_RESOURCE(symbol, path) \\
    asm (\".section __DATA,__const\\n.p2align 4\\n.private_extern _\" #symbol \"\\n_\" #symbol \":\\n.incbin \\\"\" path \"\\\"\\n.byte 0\\n.text\\n\");
#else
 #define MORVALDEN_RESOURCE(symbol, path) \\
    asm (\".pushsection .rodata\\n.balign 16\\n.globl \" #symbol \"\\n.hidden \" #symbol \"\\n.type \" #symbol \", @object\\n\" #symbol \":\\n.incbin \\\"\" path \"\\\"\\n.byte 0\\n.popsection\\n\");
#endif

${assembly}
${externs}
namespace BinaryData
{
${definitions}
    const char* namedResourceList[] =
    {
${names}    };

    const char* originalFilenames[] =
    {
${filenames}    };

    namespace
    {
        // h = h * 31 + byte, the bytes taken as signed values, in wrapping 32-bit arithmetic.
        constexpr unsigned int hashOf (const char* text) noexcept
        {
            unsigned int h = 0;

            while (*text != 0)
                h = 31u * h + (unsigned int) (signed char) *text++;

            return h;
        }
    }

    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
    {
        if (resourceNameUTF8 != nullptr && *resourceNameUTF8 != 0)
        {
            // A name outside the table that shares a hash with a resource gets nothing.
            switch (hashOf (resourceNameUTF8))
            {
${cases}                default: break;
            }
        }

        dataSizeInBytes = 0;
        return nullptr;
    }

    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
    {
        if (resourceNameUTF8 == nullptr)
            return nullptr;

        for (int i = 0; i < namedResourceListSize; ++i)
            if (std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)
                return originalFilenames[i];

        return nullptr;
    }
}
")

foreach(kind IN ITEMS h cpp)
    if(kind STREQUAL "h")
        set(text "${header}")
    else()
        set(text "${source}")
    endif()
    set(target "${OUT_DIR}/BinaryData.${kind}")
    set(existing "")
    if(EXISTS "${target}")
        file(READ "${target}" existing)
    endif()
    if(NOT existing STREQUAL text)
        file(WRITE "${target}" "${text}")
    endif()
endforeach()
