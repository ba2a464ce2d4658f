/*
 * Checks the resources embedded in the program and the impulse-response loader that reads them.
 * The tables of pictures, sounds and fonts drive loops that fetch each resource by name through
 * `lookup` and check that it decodes as expected. `makeWav` builds small 16-bit PCM files in
 * memory, so that `loadDataToBuffer` can be tested against known rates and lengths and against
 * headers that lie. The last test scans pixels of the amp background to check the spacing of its
 * knob scales.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "framework/dsp/ImpulseResponseLoading.h"
#include "tests/support/TestHelpers.h"

namespace
{
    // Expected decoded size for one embedded picture, looked up by its resource name.
    struct Picture
    {
        const char* name;
        // A height written as a product, such as 324 * 101 = 32724, is compared as that single
        // number.
        int width, height;
    };

    // Every embedded picture with the size its users rely on.
    const Picture pictures[] = {
        { "vantic_logo_black_png", 1200, 150 },
        { "vantic_logo_white_png", 1200, 150 },
        { "half_octagon_png", 1400, 684 },
        { "amp_icon_png", 100, 100 },
        { "cab_icon_png", 100, 100 },
        { "stomp_icon_png", 100, 100 },
        { "morvalden_bg_png", 1252, 1653 },
        { "morvalden_boost_switch_png", 89, 89 },
        { "morvalden_cab_png", 2528, 1624 },
        { "morvalden_diode_png", 92, 92 },
        { "morvalden_knob_bottom_png", 306, 305 },
        { "morvalden_knob_cap_png", 306, 305 },
        { "morvalden_knob_marker_png", 306, 305 },
        { "morvalden_power_amp_bg_png", 1696, 1345 },
        { "morvalden_power_amp_big_switch_png", 181, 362 },
        { "morvalden_power_amp_diode_png", 74, 74 },
        { "morvalden_power_amp_knob_png", 332, 324 * 101 },
        { "morvalden_switch_png", 349, 2 * 380 },
        { "Morvalden_png", 640, 160 },
        { "icon1024_png", 1024, 1024 },
        { "icon128_png", 128, 128 },
        { "icon512_png", 512, 512 },
        { "headphones_3_png", 128, 128 },
        { "icon_about_png", 128, 128 },
        { "icon_delete_png", 128, 128 },
        { "icon_license_png", 128, 128 },
        { "icon_manual_png", 128, 128 },
        { "icon_metronome_png", 128, 128 },
        { "icon_midi_png", 128, 128 },
        { "icon_redo_png", 128, 128 },
        { "icon_save_png", 128, 128 },
        { "icon_settings_png", 128, 128 },
        { "icon_start_recording_png", 128, 128 },
        { "icon_tuner_png", 128, 128 },
        { "icon_undo_png", 128, 128 },
    };

    // Expected shape of one embedded sound. A length of 0 means the test only requires more than
    // 100 samples.
    struct Sound
    {
        const char* name;
        int channels;
        int length;
    }; // length 0: not fixed

    const Sound sounds[] = {
        { "STUDIO_ENV_wav", 2, 0 },
        { "cab_1_wav", 1, 1024 },
        { "cab_2_wav", 1, 1024 },
        { "morvalden_eq_wav", 2, 740 },
        { "metronome_click_wav", 2, 0 },
    };

    // Only the names are listed; each one must load as a typeface whose name is not empty.
    const char* fonts[] = {
        "LatoBold_ttf",
        "LatoLight_ttf",
        "LatoRegular_ttf",
        "MontserratLight_ttf",
        "MontserratMedium_ttf",
        "MontserratRegular_ttf",
        "MontserratSemiBold_ttf",
        "Vantic_Font_Bold_ttf",
        "Vantic_Font_Light_ttf",
        "Vantic_Font_Medium_ttf",
        "RobotoBold_ttf",
        "RobotoLight_ttf",
        "RobotoMedium_ttf",
        "RobotoRegular_ttf",
    };

    std::pair<const char*, int> lookup (const char* name)
    {
        // Starts at -1 rather than 0, so the tests' expectation of 0 for an unknown name shows
        // that getNamedResource set the size itself.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (name, size);
        return { data, size };
    }

    /** A WAV file made here, with a header that may lie about rate or length. */
    juce::MemoryBlock makeWav (double rate, int channels, int samples, juce::uint32 claimedDataBytes = 0)
    {
        // Writes a 44-byte header: a RIFF size of 36 plus the data, a 16-byte fmt chunk for 16-bit
        // PCM, then the data chunk. For example, 44100 Hz, 2 channels and 100 samples give 400
        // data bytes, a RIFF size of 436 and a byte rate of 176400.
        juce::MemoryOutputStream out;
        // Two bytes per sample per channel, because the format written below is 16-bit.
        const auto dataBytes = (juce::uint32) (samples * channels * 2);
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + dataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt ((int) (juce::uint32) rate);
        out.writeInt ((int) ((juce::uint32) rate * (juce::uint32) channels * 2u));
        out.writeShort ((short) (channels * 2));
        out.writeShort (16);
        out.write ("data", 4);
        // A nonzero claim replaces only the data chunk's size, so the header can promise far more
        // bytes than actually follow.
        out.writeInt ((int) (claimedDataBytes != 0 ? claimedDataBytes : dataBytes));
        // Samples are interleaved, so samples * channels values are written, as a sine of
        // amplitude 8000.
        for (int i = 0; i < samples * channels; ++i)
            out.writeShort ((short) (8000.0 * std::sin (0.05 * i)));
        return out.getMemoryBlock();
    }
}

// Only the generated identifier finds a resource. Near misses (file-style names, truncations,
// extra letters, another case), an empty name and nullptr all give nullptr with size 0.
TEST (BinaryData, LookupByExactResourceNameOnly)
{
    auto [cab, cabSize] = lookup ("cab_1_wav");
    EXPECT_EQ (cab, BinaryData::cab_1_wav);
    EXPECT_EQ (cabSize, 3856);
    EXPECT_EQ (cabSize, BinaryData::cab_1_wavSize);

    for (const char* wrong : { "cab_1.wav", "cab_1_wa", "cab_1_wavx", "CAB_1_WAV", "", "morvalden" })
    {
        auto [data, size] = lookup (wrong);
        EXPECT_EQ (data, nullptr) << wrong;
        EXPECT_EQ (size, 0) << wrong;
    }

    auto [none, noneSize] = lookup (nullptr);
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (noneSize, 0);
}

TEST (BinaryData, ANameSharingAResourcesHashGetsNothing)
{
    // "Aa" and "BB" hash alike (65 * 31 + 97 == 66 * 31 + 66); build such a twin of a real name.
    std::string twin = "cab_1_wav";
    ASSERT_EQ (twin.substr (0, 2), "ca");
    // Turns "ca" into "dB": 99 * 31 + 97 and 100 * 31 + 66 are both 3166, so the twin shares the
    // real name's hash but must still find nothing.
    twin[0] = (char) ('c' + 1);
    twin[1] = (char) ('a' - 31);
    auto [data, size] = lookup (twin.c_str());
    EXPECT_EQ (data, nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BinaryData, NamesFileNamesAndTrailingZero)
{
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("icon_start_recording_png"), "icon_start recording.png");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("LatoBold_ttf"), "Lato-Bold.ttf");
    // Only the resource identifier is accepted here; passing the original filename back gives
    // nullptr.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("icon_start recording.png"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (nullptr), nullptr);

    auto [svg, svgSize] = lookup ("folder_svg");
    ASSERT_NE (svg, nullptr);
    // Reads one byte past the stated size, where the embedded data keeps a terminating zero.
    EXPECT_EQ (svg[svgSize], 0);

    // Every listed name finds its own block, and every block ends with the extra zero byte.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        auto [data, size] = lookup (BinaryData::namedResourceList[i]);
        ASSERT_NE (data, nullptr) << BinaryData::namedResourceList[i];
        EXPECT_GT (size, 0);
        EXPECT_EQ (data[size], 0) << BinaryData::namedResourceList[i];
    }
}

TEST (BinaryData, EveryPictureDecodesAtItsSize)
{
    for (const auto& p : pictures)
    {
        auto [data, size] = lookup (p.name);
        ASSERT_NE (data, nullptr) << p.name;
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (image.isValid()) << p.name;
        EXPECT_EQ (image.getWidth(), p.width) << p.name;
        EXPECT_EQ (image.getHeight(), p.height) << p.name;
    }

    auto [svg, svgSize] = lookup ("folder_svg");
    // The SVG is not a raster image, so it is checked by parsing it as a Drawable instead.
    EXPECT_NE (juce::Drawable::createFromImageData (svg, (size_t) svgSize), nullptr);
}

TEST (BinaryData, EverySoundIs24BitAt44100WithItsShape)
{
    juce::WavAudioFormat wav;

    for (const auto& s : sounds)
    {
        auto [data, size] = lookup (s.name);
        ASSERT_NE (data, nullptr) << s.name;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
        ASSERT_NE (reader, nullptr) << s.name;
        EXPECT_EQ (reader->sampleRate, 44100.0) << s.name;
        EXPECT_EQ (reader->bitsPerSample, 24u) << s.name;
        EXPECT_FALSE (reader->usesFloatingPointData) << s.name;
        EXPECT_EQ ((int) reader->numChannels, s.channels) << s.name;
        if (s.length > 0)
            EXPECT_EQ (reader->lengthInSamples, s.length) << s.name;
        else
            EXPECT_GT (reader->lengthInSamples, 100) << s.name;
    }
}

TEST (BinaryData, EveryFontLoadsAsATypeface)
{
    for (const auto* name : fonts)
    {
        auto [data, size] = lookup (name);
        ASSERT_NE (data, nullptr) << name;
        // Loads the font from memory, without installing anything on the system.
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr) << name;
        EXPECT_FALSE (typeface->getName().isEmpty()) << name;
    }
}

TEST (ImpulseResponseLoading, LengthsFollowTheRates)
{
    juce::WavAudioFormat wav;
    struct Case
    {
        double fileRate;
        int samples;
        double target;
        int maxSamples;
        int expected;
    };
    // Expected lengths scale by target / file rate. For example, 44100 samples at 44100 Hz become
    // 48000 at 48000 Hz, and 1000 samples cut to 300 and then doubled from 44100 to 88200 Hz give
    // 600.
    const Case cases[] = {
        { 44100, 44100, 48000, 0, 48000 },
        { 48000, 48000, 44100, 0, 44099 }, // truncated after a floating-point division
        { 44100, 1000, 44100, 0, 1000 },
        { 44100, 1000, 0, 0, 1000 },      // a target of 0 counts as 44100
        { 44100, 1000, 44100, 300, 300 }, // cut before resampling
        { 44100, 1000, 88200, 300, 600 },
    };

    for (const auto& c : cases)
    {
        // Every case is built as a stereo file, so two channels are always expected.
        const auto file = makeWav (c.fileRate, 2, c.samples);
        VanticBuffer dest;
        EXPECT_TRUE (loadDataToBuffer (file.getData(), file.getSize(), dest, c.target, wav, c.maxSamples));
        EXPECT_EQ (dest.getNumSamples(), c.expected) << c.fileRate << " -> " << c.target;
        EXPECT_EQ (dest.getNumChannels(), 2);
    }
}

TEST (ImpulseResponseLoading, AtTheTargetRateTheSamplesAreCopied)
{
    juce::WavAudioFormat wav;
    auto [data, size] = lookup ("morvalden_eq_wav");
    VanticBuffer dest;
    // A target equal to the file's own 44100 Hz means no resampling, so the result must match a
    // direct read bit for bit.
    ASSERT_TRUE (loadDataToBuffer (data, (size_t) size, dest, 44100.0, wav, 0));

    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
    juce::AudioBuffer<float> direct (2, 740);
    // Reads 740 samples from the start of the file into the start of the buffer, using both the
    // left and right channels.
    reader->read (&direct, 0, 740, 0, true, true);

    ASSERT_EQ (dest.getNumChannels(), 2);
    ASSERT_EQ (dest.getNumSamples(), 740);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 740; ++i)
            ASSERT_EQ (dest.getSample (c, i), direct.getSample (c, i));
}

TEST (ImpulseResponseLoading, BadFilesLeaveTheDestinationAlone)
{
    juce::WavAudioFormat wav;
    // The header cases pass a rate of 0, a rate of two billion, and a data chunk claiming
    // 0x7ffffff0 bytes when only 200 follow.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "not a wav", juce::MemoryBlock ("hello there, this is no audio file at all", 42) },
        { "zero rate", makeWav (0, 1, 100) },
        { "absurd rate", makeWav (2.0e9, 1, 100) },
        { "absurd length", makeWav (44100, 1, 100, 0x7ffffff0u) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& [what, bytes] : cases)
    {
        // The ten samples and the marker of 0.25 at channel 0, sample 3 show whether a failed load
        // touched the destination.
        VanticBuffer dest (1, 10);
        dest.clear();
        dest.setSample (0, 3, 0.25f);
        EXPECT_FALSE (loadDataToBuffer (bytes.getData(), bytes.getSize(), dest, 48000.0, wav, 0)) << what;
        EXPECT_EQ (dest.getNumSamples(), 10) << what;
        EXPECT_EQ (dest.getSample (0, 3), 0.25f) << what;
    }

    // An absurd target rate is refused the same way.
    const auto good = makeWav (44100, 1, 100);
    // Here only the refusal is checked, not the state of the destination.
    VanticBuffer dest;
    EXPECT_FALSE (loadDataToBuffer (good.getData(), good.getSize(), dest, -1.0, wav, 0));
    EXPECT_FALSE (loadDataToBuffer (good.getData(), good.getSize(), dest, 1.0e12, wav, 0));
}

TEST (BinaryData, NeighbouringKnobScalesOfTheAmpFrontStayApart)
{
    // The amp front's knobs LOW, MID and HIGH stand side by side (design rectangles at x 138,
    // 474 and 805, 306 × 305 from y 206). Between two of them the 8 of one scale meets the 2 of
    // the next; printed too close, they read as "82". Along the numerals' rows, the widest run
    // of columns free of ink between the two knobs must be the gap between those numerals, and
    // wide enough to part them: at least 20 pixels of the picture (two numerals' widths; about
    // 5.5 screen pixels in the editor at 1250 × 706).
    auto [data, size] = lookup ("morvalden_bg_png");
    ASSERT_NE (data, nullptr);
    const auto picture = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (picture.isValid());

    // The printing ink is a near-black brown; the gold plate and its brushing are far lighter.
    const auto isInk = [] (juce::Colour c) { return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < 110; };

    // The top of the knob rectangle plus half its height: 206 + 152.5 = 358.5.
    const float knobCentreY = 206.0f + 305.0f / 2.0f;
    // Knob centres at x 291, 627 and 958, taken as adjacent pairs.
    const std::pair<float, float> neighbours[] = { { 138.0f + 153.0f, 474.0f + 153.0f }, { 474.0f + 153.0f, 805.0f + 153.0f } };

    for (const auto& [left, right] : neighbours)
    {
        int widest = 0, run = 0;

        // Skips 120 pixels on each side of each centre, so only the space between the scales is
        // searched; for the first pair that is x 411 to 507.
        for (int x = (int) left + 120; x <= (int) right - 120; ++x)
        {
            auto clear = true;

            // Checks rows 348 to 378 and stops at the first ink pixel, so a column counts as clear
            // only if every row in that band is ink-free.
            for (int y = (int) knobCentreY - 10; y <= (int) knobCentreY + 20 && clear; ++y)
                clear = ! isInk (picture.getPixelAt (x, y));

            // Counts consecutive clear columns; any inked column resets the run, so `widest` holds
            // the largest gap.
            run = clear ? run + 1 : 0;
            widest = juce::jmax (widest, run);
        }

        EXPECT_GE (widest, 20) << "between the knobs centred at x " << left << " and " << right;
    }
}
