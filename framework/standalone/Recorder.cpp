#include "framework/standalone/Recorder.h"

#include "framework/standalone/TakeFiles.h"
#include "framework/state/StateFiles.h"

Recorder::Recorder() = default;

Recorder::~Recorder()
{
    stopRecording();
}

juce::File Recorder::getTemporaryRecordingFile()
{
    return TakeFiles::temporaryTakeIn (getTemporaryRecordingFolder());
}

juce::File Recorder::getTemporaryRecordingFolder()
{
#if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
#else
    // Without a shared "Application Support" folder the take waits in the product's own
    // application-data folder, beside its settings.
    return StateFiles::getProductApplicationSupportFolder();
#endif
}

void Recorder::setSampleRate (double newSampleRate) noexcept
{
    sampleRate.store (newSampleRate);
}

void Recorder::startRecording (const juce::File& file, bool)
{
    stopRecording();

    const auto rate = sampleRate.load();

    if (! (rate > 0.0))
        return;

    // A file that cannot be removed would be appended to, which makes no valid WAV file.
    if (! file.deleteFile() || ! file.getParentDirectory().createDirectory())
        return;

    auto stream = std::make_unique<juce::FileOutputStream> (file, (size_t) streamBufferBytes);

    if (! stream->openedOk())
        return;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));

    if (writer == nullptr)
        return;

    stream.release(); // now owned by the writer

    if (! backgroundThread.isThreadRunning())
        backgroundThread.startThread();

    threadedWriter = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), backgroundThread,
                                                                                writerBufferSamples);

    // The WAV writer rewrites its header on a flush, which the threaded writer makes on the
    // writer thread after this many samples.
    threadedWriter->setFlushInterval (juce::jmax (1, juce::roundToInt (rate * headerUpdateSeconds)));

    const juce::ScopedLock lock (writerLock);
    activeWriter.store (threadedWriter.get());
}

void Recorder::stopRecording()
{
    {
        // Once the pointer is cleared under the lock, no block is being handed over and
        // none will be: the writer can go.
        const juce::ScopedLock lock (writerLock);
        activeWriter.store (nullptr);
    }

    // Deleting the threaded writer writes whatever is still buffered and closes the file;
    // then the writer thread has nothing left to do until the next take.
    threadedWriter.reset();
    backgroundThread.stopThread (5000);
}

void Recorder::addSamples (const float* const* channels, int numSamples) noexcept
{
    const juce::ScopedTryLock lock (writerLock);

    if (! lock.isLocked())
        return;

    if (auto* writer = activeWriter.load())
        writer->write (channels, numSamples);
}
