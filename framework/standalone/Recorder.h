#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Records the stand-alone application's output into a mono 16-bit WAV file.

    The audio thread hands each block over with addSamples(); only its first channel is
    kept. The samples wait in a threaded writer's buffer and reach the disk on the
    "Recording Thread", which runs only while a take runs: a processor that never records
    (every plug-in instance) has no writer thread at all.

    The audio thread never waits for the message thread here: it only tries to take the
    writer lock, and skips the block in the rare case that a take is being started or
    stopped at that very moment.

    The writer thread brings the file's header up to date every half second of audio, so a
    take cut short by a crash or a kill reads back up to then.
*/
class Recorder
{
public:
    Recorder();
    ~Recorder();

    /** Where this process records its takes before the user keeps them: a file of its own
        (TakeFiles::temporaryTakeIn) in getTemporaryRecordingFolder(). */
    static juce::File getTemporaryRecordingFile();

    /** "Application Support" under the user's application-data folder on macOS, the
        product's application-data folder elsewhere. */
    static juce::File getTemporaryRecordingFolder();

    /** The rate of the next take; set when the audio device is prepared. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Stops any running take and starts a new one into file, replacing it. Records nothing
        before a sample rate is known, or when the file cannot be written. */
    void startRecording (const juce::File& file, bool isStandalone);

    /** Ends the take: every sample handed over so far is written and the file is closed. */
    void stopRecording();

    bool isRecording() const noexcept { return activeWriter.load() != nullptr; }

    /** True while a take runs: the writer thread starts with a take and ends with it. */
    bool isWriterThreadRunning() const { return backgroundThread.isThreadRunning(); }

    /** Audio thread: hands channel 0 of a block to the running take, if there is one.
        A block that does not fit into the writer's buffer is dropped. */
    void addSamples (const float* const* channels, int numSamples) noexcept;

    static constexpr int streamBufferBytes = 32768;
    static constexpr int writerBufferSamples = 32768;

    /** How often the header is brought up to date while a take runs, in seconds of audio. */
    static constexpr double headerUpdateSeconds = 0.5;

private:
    std::atomic<double> sampleRate { 0.0 };
    juce::TimeSliceThread backgroundThread { "Recording Thread" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
    juce::CriticalSection writerLock;
    std::atomic<juce::AudioFormatWriter::ThreadedWriter*> activeWriter { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Recorder)
};
