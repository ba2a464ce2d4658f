#pragma once

/** Paths of this build, known only once it is configured. Each program defines the ones it
    uses in a small source the build writes (morvalden_build_paths in CMakeLists.txt), so that
    the sources that use them read the same in every checkout and the compiler cache serves
    them to a fresh clone. */
namespace buildpaths
{
    /** The built stand-alone app. */
    extern const char* const standaloneApp;
    /** Where the LV2 editor tests write their pictures. */
    extern const char* const lv2UiPictures;
    /** The built VST3 plug-in's binary inside its bundle. */
    extern const char* const vst3Binary;
    /** The built LV2 plug-in's binary inside its bundle, and the plug-in's URI. */
    extern const char* const lv2Binary;
    extern const char* const lv2Uri;
    /** The neural tests' fixtures folder. */
    extern const char* const neuralFixtures;
}
