#include "framework/standalone/Recorder.h"

#include "framework/standalone/TakeFiles.h"
#include "framework/state/StateFiles.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    /** The take's file as the WAV writer sees it. Every write goes straight to the file (the
        threaded writer hands over thousands of samples at a time, so no buffer is needed
        here), and a write counts only once all of it is on the disk. A write that fails is
        taken back from the file: the file then ends after the last write that succeeded,
        which is exactly what the WAV writer counted, and the header it rewrites at once
        states that. From then on the file never grows again (the header may still be
        rewritten in place), and the first error ends the take through the recorder's
        ending. Runs on the writer thread, and on the message thread while a take starts
        and after it stopped. */
    class TakeFileStream final : public juce::OutputStream
    {
    public:
        TakeFileStream (int fileDescriptor, std::atomic<Recorder::Ending>& takeEnding)
            : fd (fileDescriptor), ending (takeEnding)
        {
        }

        ~TakeFileStream() override
        {
            ::close (fd);
        }

        bool hasFailed() const noexcept { return failed; }

        bool write (const void* data, size_t numBytes) override
        {
            const auto start = position;

            if (failed && start + (juce::int64) numBytes > size)
                return false;

            const auto* bytes = static_cast<const char*> (data);

            for (size_t done = 0; done < numBytes;)
            {
                const auto written = ::write (fd, bytes + done, numBytes - done);

                if (written > 0)
                {
                    done += (size_t) written;
                    continue;
                }

                if (written < 0 && errno == EINTR)
                    continue;

                // A short write is followed by one that says why; a write of nothing at all
                // that gives no reason still did not reach the disk.
                fail (written < 0 ? errno : EIO, start);
                return false;
            }

            position = start + (juce::int64) numBytes;
            size = juce::jmax (size, position);
            return true;
        }

        bool writeRepeatedByte (juce::uint8 byte, size_t numBytes) override
        {
            std::array<char, 64> run;
            run.fill ((char) byte);

            while (numBytes > 0)
            {
                const auto n = juce::jmin (numBytes, run.size());

                if (! write (run.data(), n))
                    return false;

                numBytes -= n;
            }

            return true;
        }

        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            if (newPosition < 0 || ::lseek (fd, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
                return false;

            position = newPosition;
            return true;
        }

        /** Every write has reached the file already. */
        void flush() override {}

    private:
        void fail (int error, juce::int64 start)
        {
            // What this write added to the file goes again; bytes it overwrote stay changed.
            if (::ftruncate (fd, (off_t) juce::jmax (start, size)) == 0)
                size = juce::jmax (start, size);

            if (::lseek (fd, (off_t) start, SEEK_SET) == (off_t) start)
                position = start;

            failed = true;

            auto none = Recorder::Ending::none;
            const auto why = StateFiles::problemOfError (error) == StateFiles::FileProblem::noSpace ? Recorder::Ending::diskFull
                                                                                                     : Recorder::Ending::notWritten;
            ending.compare_exchange_strong (none, why);
        }

        const int fd;
        std::atomic<Recorder::Ending>& ending;
        juce::int64 position = 0, size = 0;
        bool failed = false;

        JUCE_DECLARE_NON_COPYABLE (TakeFileStream)
    };
}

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

void Recorder::endTake (Ending why) noexcept
{
    auto none = Ending::none;
    ending.compare_exchange_strong (none, why);
}

void Recorder::setSampleRate (double newSampleRate) noexcept
{
    sampleRate.store (newSampleRate);

    // The device stopped before it was prepared again: the take ends where it stopped,
    // whole at its own rate, however the device starts now.
    if (activeWriter.load() != nullptr)
        endTake (Ending::audioRestarted);
}

void Recorder::audioStopped() noexcept
{
    setSampleRate (0.0);
}

void Recorder::startRecording (const juce::File& file, bool)
{
    stopRecording();
    ending.store (Ending::none);

    const auto rate = sampleRate.load();

    if (! (rate > 0.0))
        return;

    // A file that cannot be removed would be appended to, which makes no valid WAV file.
    if (! file.deleteFile() || ! file.getParentDirectory().createDirectory())
        return;

    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    if (fd < 0)
        return;

    auto stream = std::make_unique<TakeFileStream> (fd, ending);
    auto* takeStream = stream.get();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));

    if (writer == nullptr)
    {
        file.deleteFile();
        return;
    }

    stream.release(); // now owned by the writer

    // Not even the header fits: there is no take, and the ending says why.
    if (takeStream->hasFailed())
    {
        writer.reset();
        file.deleteFile();
        return;
    }

    if (! backgroundThread.isThreadRunning())
        backgroundThread.startThread();

    threadedWriter = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), backgroundThread,
                                                                                writerBufferSamples);

    // The WAV writer rewrites its header on a flush, which the threaded writer makes on the
    // writer thread after this many samples.
    threadedWriter->setFlushInterval (juce::jmax (1, juce::roundToInt (rate * headerUpdateSeconds)));

    {
        const juce::ScopedLock lock (writerLock);
        activeWriter.store (threadedWriter.get());
    }

    // A device prepared again while this take was being set up runs at another rate now.
    if (! juce::exactlyEqual (sampleRate.load(), rate))
        endTake (Ending::audioRestarted);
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

    if (! lock.isLocked() || ending.load (std::memory_order_relaxed) != Ending::none)
        return;

    if (auto* writer = activeWriter.load())
        writer->write (channels, numSamples);
}
