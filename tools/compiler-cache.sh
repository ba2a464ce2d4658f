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
for arg in "$@"; do
    case "$arg" in
        */cmake_pch.h*)
            CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
            export CCACHE_SLOPPINESS
            break
            ;;
    esac
done
exec ccache "$@"
