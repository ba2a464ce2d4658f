#!/bin/sh
# The compiler launcher of the builds (CMakeLists.txt): runs the compile given as the
# arguments through ccache. It is one program, not a list, so that JUCE passes it on to the
# build of its helper tool (juceaide) at configure time and that build is served from the
# cache too.
#
# ccache serves compiles that make or use a precompiled header only when told to overlook what
# it cannot see through one: #defines and __DATE__/__TIME__ inside the header, and the
# header's fresh modification time (it is made during the build). Those compiles, and only
# those, get these settings; sources that read the compile date never use the precompiled
# header (CMakeLists.txt keeps them apart), so the cache still keys them by the day.
#
# The precompiled header is some 400 MB. ccache would read and hash all of it for every
# compile that uses it, about two seconds each, cache hit or not; so the compile that makes it
# writes its checksum beside it (<header>.gch.sum, ccache's own convention), and the compiles
# that use it hash that small file instead. The checksum is of the header's contents, so it
# changes exactly when the header does.
pch_output=""
uses_pch=0
previous=""
for arg in "$@"; do
    case "$arg" in
        */cmake_pch.h*) uses_pch=1 ;;
    esac
    if [ "$previous" = "-o" ]; then
        case "$arg" in
            *.gch) pch_output="$arg" ;;
        esac
    fi
    previous="$arg"
done

if [ "$uses_pch" = 1 ]; then
    CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
    CCACHE_PCH_EXTSUM=1
    export CCACHE_SLOPPINESS CCACHE_PCH_EXTSUM
fi

if [ -z "$pch_output" ]; then
    exec ccache "$@"
fi

# Making the precompiled header: a checksum left from an earlier header must not outlive it.
rm -f "$pch_output.sum"
ccache "$@" || exit $?
ccache --checksum-file "$pch_output" > "$pch_output.sum.tmp" && mv "$pch_output.sum.tmp" "$pch_output.sum"
