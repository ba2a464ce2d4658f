#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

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

    A take may end by itself (getEnding):
    - a write that fails (a full disk, above all) ends it on the writer thread: what that
      write put on the disk is taken back, so the file ends at the last sample written whole,
      and the header is rewritten at once to state exactly the samples the file holds; the
      file never grows again;
    - the audio device starting again (setSampleRate: another rate, device or block size)
      ends it where the device stopped, so a take never holds two rates or a gap.
    Either way the take takes no more samples, and its file is complete once stopRecording
    has closed it, as after any stop. The editor polls getEnding and then stops the take. */
class Recorder
{
public:
    Recorder();
    ~Recorder();

    /** Why the last take ended by itself. */
    enum class Ending
    {
        none,           ///< it runs, the user stopped it, or no take ran
        diskFull,       ///< a write found no room (a full disk or quota, a file size limit)
        notWritten,     ///< a write failed for another reason (a disk error, say)
        audioRestarted  ///< the audio device started again (another rate, device or block size)
    };

    /** Where this process records its takes before the user keeps them: a file of its own
        (TakeFiles::temporaryTakeIn) in getTemporaryRecordingFolder(). */
    static juce::File getTemporaryRecordingFile();

    /** "Application Support" under the user's application-data folder on macOS, the
        product's application-data folder elsewhere. */
    static juce::File getTemporaryRecordingFolder();

    /** The rate of the next take; set when the audio device is prepared, which means the
        device stopped and starts again: a take that runs then ends (Ending::audioRestarted).
        Never on the audio thread. */
    void setSampleRate (double newSampleRate) noexcept;

    /** The audio device stopped (the processor's resources were released): until it is
        prepared again no take starts, and a take that runs ends (Ending::audioRestarted).
        Never on the audio thread. */
    void audioStopped() noexcept;

    /** True while an audio device runs, from its preparation until it stops: only then can a
        take start. Any thread. */
    bool hasAudio() const noexcept { return sampleRate.load() > 0.0; }

    /** Stops any running take and starts a new one into file, replacing it. Records nothing
        without a running audio device (hasAudio), or when the file cannot be written; when
        not even the header fits, no file is left and getEnding says why. */
    void startRecording (const juce::File& file, bool isStandalone);

    /** Ends the take: every sample handed over so far is written and the file is closed.
        getEnding keeps saying why a take ended by itself until the next take starts. */
    void stopRecording();

    /** True from a start until stopRecording, also once the take has ended by itself (it
        then takes no more samples). */
    bool isRecording() const noexcept { return activeWriter.load() != nullptr; }

    /** Why the current or last take ended by itself; Ending::none while it runs or after a
        stop by the user. Any thread. */
    Ending getEnding() const noexcept { return ending.load(); }

    /** True while a take runs: the writer thread starts with a take and ends with it. */
    bool isWriterThreadRunning() const { return backgroundThread.isThreadRunning(); }

    /** Audio thread: hands channel 0 of a block to the running take, if there is one and it
        has not ended by itself. A block that does not fit into the writer's buffer is dropped. */
    void addSamples (const float* const* channels, int numSamples) noexcept;

    static constexpr int writerBufferSamples = 32768;

    /** How often the header is brought up to date while a take runs, in seconds of audio. */
    static constexpr double headerUpdateSeconds = 0.5;

private:
    /** The first reason wins; a take that already ended keeps its reason. */
    void endTake (Ending why) noexcept;

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<Ending> ending { Ending::none };
    juce::TimeSliceThread backgroundThread { "Recording Thread" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
    juce::CriticalSection writerLock;
    std::atomic<juce::AudioFormatWriter::ThreadedWriter*> activeWriter { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Recorder)
};
