/*
 * Tests for TakeFiles, checking three things. First, which files it takes for the recorder's own
 * takes: mono 16-bit WAV files whose header matches the one TakeFiles would make for them byte for
 * byte. Second, how settleHeader makes a take's header state the whole samples really on disk,
 * switching to RF64 past 4 GB. Third, how removeLeftCopies deletes only copy files no process
 * still holds. Files are built with JUCE's WAV writer or with POSIX calls on raw descriptors, and
 * results are checked both through TakeFiles::readForm and through JUCE's own reader.
 */
#include <gtest/gtest.h>

#include "framework/standalone/TakeFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    // Each test gets its own folder under the home directory, emptied first so that files from an
    // earlier run cannot change the result.
    juce::File testFolder (const char* name)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("takefiles").getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    /** A WAV file as JUCE's writer makes it: the recorder's takes are mono, 16 bits, no metadata. */
    void writeWav (const juce::File& file, double rate, int channels, int bits, int samples, const juce::StringPairArray& metadata = {})
    {
        // FileOutputStream writes at the end of an existing file, so without this delete the old
        // take's bytes would stay ahead of the new header.
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, metadata, 0));
        ASSERT_NE (writer, nullptr);
        // The writer owns the stream only once it has been made; had creation failed, the
        // assertion returns with the unique_ptr still owning and deleting the stream.
        stream.release();

        // At least one frame, so the 0-sample case still gets a valid buffer while only `samples`
        // frames are written.
        juce::AudioBuffer<float> buffer (channels, juce::jmax (1, samples));

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) i));

        // The header is completed with the real length when the writer is destroyed at the end of
        // this scope.
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, samples));
    }

    // Holds a POSIX descriptor for a scope; fd is -1 when open fails, and only a valid one is
    // closed.
    struct Descriptor
    {
        explicit Descriptor (const juce::File& file, int flags = O_RDONLY) : fd (::open (file.getFullPathName().toRawUTF8(), flags)) {}
        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        int fd;
    };

    // readForm only ever sees an open descriptor; a file that cannot be opened gives no form, the
    // same as a file that is not a take.
    std::optional<TakeFiles::Form> formOf (const juce::File& file)
    {
        Descriptor d (file);
        return d.fd >= 0 ? TakeFiles::readForm (d.fd) : std::nullopt;
    }

    /** What JUCE's WAV reader reads from a file: its length in samples, -1 when it reads none. */
    juce::int64 lengthJuceReads (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        return reader != nullptr ? reader->lengthInSamples : -1;
    }
}

TEST (TakeFiles, KnowsTheRecordersOwnFormAndNothingElse)
{
    const auto folder = testFolder ("form");
    const auto file = folder.getChildFile ("take.wav");

    // The recorder's takes, as JUCE's writer leaves them: the header we would make for them is
    // theirs byte for byte.
    for (const auto& [rate, samples] : { std::pair { 44100.0, 1000 }, std::pair { 96000.0, 0 }, std::pair { 8000.0, 33 } })
    {
        // writeWav's own assertions only return from the helper, so this wrapper is what stops the
        // test when one fails.
        ASSERT_NO_FATAL_FAILURE (writeWav (file, rate, 1, 16, samples));
        const auto form = formOf (file);
        ASSERT_TRUE (form.has_value()) << rate;
        // Mono 16-bit data takes two bytes per sample: 1000 samples state 2000 bytes, 33 state 66
        // and 0 state 0.
        EXPECT_EQ (form->sampleRate, (int) rate);
        EXPECT_EQ (form->statedDataBytes, 2 * samples);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // The file is exactly header plus data, and its first headerBytes equal makeHeader's
        // output for the same rate and size.
        ASSERT_EQ ((juce::int64) bytes.getSize(), TakeFiles::headerBytes + 2 * samples);
        EXPECT_EQ (juce::MemoryBlock (bytes.getData(), (size_t) TakeFiles::headerBytes), TakeFiles::makeHeader ((int) rate, 2 * samples));
    }

    // Files that only look like takes.
    juce::StringPairArray metadata;
    // A bext description makes JUCE's writer add a chunk, so the header no longer has the plain
    // take form.
    metadata.set (juce::WavAudioFormat::bwavDescription, "a take of another program");

    // Each entry rewrites the same file so that it differs from a take in one way; formOf must
    // refuse all of them.
    const std::vector<std::pair<const char*, std::function<void()>>> others {
        { "stereo", [&] { writeWav (file, 44100.0, 2, 16, 100); } },
        { "24 bits", [&] { writeWav (file, 44100.0, 1, 24, 100); } },
        { "32-bit float", [&] { writeWav (file, 44100.0, 1, 32, 100); } },
        { "with metadata", [&] { writeWav (file, 44100.0, 1, 16, 100, metadata); } },
        { "text", [&] { ASSERT_TRUE (file.replaceWithText ("just some notes, not a take")); } },
        { "empty", [&] { ASSERT_TRUE (file.replaceWithText ("")); } },
        { "a header cut short", [&] {
             writeWav (file, 44100.0, 1, 16, 100);
             Descriptor d (file, O_WRONLY);
             // One byte short of a full header, with no data left after it.
             ASSERT_EQ (::ftruncate (d.fd, TakeFiles::headerBytes - 1), 0);
         } },
        { "no rate", [&] {
             // A header in TakeFiles' own shape but with rate 0 must still be refused.
             ASSERT_TRUE (file.replaceWithData (TakeFiles::makeHeader (0, 0).getData(), (size_t) TakeFiles::headerBytes));
         } },
    };

    for (const auto& [name, make] : others)
    {
        // A lambda's failed ASSERT only leaves the lambda; this wrapper stops the test with the
        // case's name.
        ASSERT_NO_FATAL_FAILURE (make()) << name;
        EXPECT_FALSE (formOf (file).has_value()) << name;
    }
}

TEST (TakeFiles, SettlingMakesTheHeaderStateTheWholeSamplesOnDisk)
{
    const auto folder = testFolder ("settle");
    const auto file = folder.getChildFile ("take.wav");
    constexpr int samples = 5000;
    const auto dataBytes = (juce::int64) 2 * samples;

    // change damages the freshly written take through an O_RDWR descriptor; expectedDataBytes is
    // what both the settled header and the file size must then show.
    struct Case
    {
        const char* name;
        std::function<void (int fd)> change;
        juce::int64 expectedDataBytes;
    };

    // Half a sample: truncating to header + 10000 - 1001 leaves 8999 data bytes, an odd count, so
    // settling drops the stray byte and keeps 8998 (dataBytes - 1002), which JUCE reads as 4499
    // samples.
    const std::vector<Case> cases {
        { "as written", [] (int) {}, dataBytes },
        // A write cut off in the middle of a sample, with the header stating more.
        { "states more, half a sample at the end", [&] (int fd) { ASSERT_EQ (::ftruncate (fd, TakeFiles::headerBytes + dataBytes - 1001), 0); },
          dataBytes - 1002 },
        // A crash after samples reached the disk, before the header was brought up to date.
        { "states fewer", [&] (int fd) {
             // The header claims only 64 data bytes while 10000 are on disk; settling must raise
             // it to the full 10000 rather than cut the file.
             const auto header = TakeFiles::makeHeader (44100, 64);
             ASSERT_EQ (::pwrite (fd, header.getData(), header.getSize(), 0), (ssize_t) header.getSize());
         },
          dataBytes },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NO_FATAL_FAILURE (writeWav (file, 44100.0, 1, 16, samples));
        Descriptor d (file, O_RDWR);
        ASSERT_NO_FATAL_FAILURE (c.change (d.fd));

        // Settling may shorten the file as well as rewrite the header, so the size, the stated
        // bytes and JUCE's reading are all checked.
        ASSERT_TRUE (TakeFiles::settleHeader (d.fd));
        EXPECT_EQ (file.getSize(), TakeFiles::headerBytes + c.expectedDataBytes);
        EXPECT_EQ (TakeFiles::readForm (d.fd)->statedDataBytes, c.expectedDataBytes);
        EXPECT_EQ (lengthJuceReads (file), c.expectedDataBytes / 2);
    }

    // Beyond 4 GB (a sparse file: nothing is written but the header) the header becomes the
    // RF64 form JUCE's writer uses there, and JUCE's reader reads every sample.
    ASSERT_NO_FATAL_FAILURE (writeWav (file, 48000.0, 1, 16, 10));
    // 5 << 30 is 5368709120 data bytes, more than a 32-bit RIFF size field can state; ftruncate
    // extends the file without writing samples.
    const juce::int64 large = (juce::int64) 5 << 30;
    {
        Descriptor d (file, O_RDWR);
        ASSERT_EQ (::ftruncate (d.fd, (off_t) (TakeFiles::headerBytes + large)), 0);
        ASSERT_TRUE (TakeFiles::settleHeader (d.fd));
        EXPECT_EQ (TakeFiles::readForm (d.fd)->statedDataBytes, large);
    }

    // 5368709120 bytes of mono 16-bit data are 2684354560 samples.
    EXPECT_EQ (lengthJuceReads (file), large / 2);
    juce::FileInputStream in (file);
    // Five zeroed chars, so the four bytes read form a terminated string for EXPECT_STREQ.
    char id[5] = {};
    in.read (id, 4);
    EXPECT_STREQ (id, "RF64");
    // The 5 GB file is removed at once, so it does not stay in the home folder.
    file.deleteFile();

    // No take: nothing is written.
    ASSERT_TRUE (file.replaceWithText ("just some notes, not a take"));
    {
        Descriptor d (file, O_RDWR);
        // A file that is not a take makes settleHeader fail, and its text is left as it was.
        EXPECT_FALSE (TakeFiles::settleHeader (d.fd));
    }
    EXPECT_EQ (file.loadFileAsString(), "just some notes, not a take");
}

TEST (TakeFiles, RemovesOnlyTheCopiesThatNobodyMakesAnyMore)
{
    const auto folder = testFolder ("copies");

    // Named like a copy and held by nobody, so it must be removed; beingMade has the same form but
    // is locked below.
    const auto left = folder.getChildFile (".keeping-0123456789abcdef.part");
    const auto beingMade = folder.getChildFile (".keeping-fedcba9876543210.part");
    // Each differs from a copy's name in one part (no hex digits, no leading dot, a .wav ending, a
    // plain take name) and must stay.
    const std::vector<juce::File> others { folder.getChildFile (".keeping-x.part"), folder.getChildFile ("keeping-0123456789abcdef.part"),
                                           folder.getChildFile (".keeping-0123456789abcdef.wav"), folder.getChildFile ("take.wav") };

    for (const auto& f : others)
        ASSERT_TRUE (f.replaceWithText ("not a copy of a take"));

    ASSERT_TRUE (left.replaceWithText ("part of a take"));
    ASSERT_TRUE (beingMade.replaceWithText ("part of a take"));

    // Another keep still makes this one: it holds it.
    Descriptor held (beingMade);
    // An exclusive non-blocking lock stands for a keep still making this copy; held lives to the
    // end of the test, so the lock stays held during removeLeftCopies.
    ASSERT_EQ (::flock (held.fd, LOCK_EX | LOCK_NB), 0);

    // A link named like a copy is no copy: it and its target stay.
    const auto target = folder.getChildFile ("target.txt");
    ASSERT_TRUE (target.replaceWithText ("the link's target"));
    const auto link = folder.getChildFile (".keeping-00000000000000aa.part");
    // Creates the link at `link`, pointing to target, replacing any existing file there.
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    TakeFiles::removeLeftCopies (folder);

    EXPECT_FALSE (left.exists());
    EXPECT_TRUE (beingMade.existsAsFile());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "the link's target");

    for (const auto& f : others)
        EXPECT_EQ (f.loadFileAsString(), "not a copy of a take") << f.getFileName();
}
