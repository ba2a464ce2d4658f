#include "tests/framework/standalone/ToolsTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GuardedArrays.h"
#include "tests/support/OtherFileSystem.h"
#include "tests/support/ReadOnlyFolder.h"

#include "framework/standalone/RecordingManager.h"
#include "framework/state/StateFiles.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace toolstest;

namespace
{
    /** A stand-alone device with a recording manager linked to its recorder, as the editor
        links them, and a clean recordings folder. */
    struct LinkedManager
    {
        LinkedManager()
        {
            manager->setup (&device.processor->recorder);
            clearRecordings (manager->recordingsFolder, manager->temporaryFile);
        }

        /** Records a take of the given number of blocks and ends it. */
        void recordTake (int blocks)
        {
            manager->startRecording();
            device.runBlocks (blocks);
            manager->stopRecording();
        }

        StandaloneDevice device;
        std::unique_ptr<RecordingManager> manager = std::make_unique<RecordingManager>();
    };

    /** The file a name gives (links not followed): tells a file moved from one made anew. */
    std::optional<ino_t> inodeOf (const juce::File& file)
    {
        struct stat state {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &state) == 0 ? std::optional<ino_t> (state.st_ino) : std::nullopt;
    }

    /** A whole take as the recorder writes it, of the given number of blocks. */
    juce::MemoryBlock recordedTake (int blocks)
    {
        LinkedManager linked;
        linked.recordTake (blocks);
        juce::MemoryBlock take;
        EXPECT_TRUE (linked.manager->temporaryFile.loadFileAsData (take));
        linked.manager->discardTake();
        return take;
    }
}

TEST (RecordingManager, KeepsTheTakeInAFileOfItsProcessAndMakesTheRecordingsFolder)
{
    const auto folder = StateFiles::getProductDocumentsFolder().getChildFile ("Recordings");
    folder.deleteRecursively();

    const RecordingManager manager, another;

    // One file per process, beside the product's settings, named after the process; every
    // manager of the process uses it.
    EXPECT_EQ (manager.temporaryFile, Recorder::getTemporaryRecordingFile());
    EXPECT_EQ (manager.temporaryFile.getParentDirectory(), StateFiles::getProductApplicationSupportFolder());
    EXPECT_TRUE (manager.temporaryFile.getFileName().startsWith ("TmpRec-" + juce::String ((int) ::getpid()) + "-"))
        << manager.temporaryFile.getFileName();
    EXPECT_EQ (manager.temporaryFile.getFileExtension(), ".wav");
    EXPECT_EQ (another.temporaryFile, manager.temporaryFile);

    EXPECT_EQ (manager.recordingsFolder, folder);
    EXPECT_TRUE (manager.recordingsFolder.getFullPathName().endsWith ("/Vantic DSP/Morvalden/Recordings"))
        << manager.recordingsFolder.getFullPathName();

    // Made by every manager, linked or not: the plug-in's editors make it too.
    EXPECT_TRUE (folder.isDirectory());
}

TEST (RecordingManager, RecordsTheOutputIntoTheTemporaryFile)
{
    LinkedManager linked;
    linked.manager->startRecording();
    EXPECT_TRUE (linked.manager->isRecording());
    linked.device.runBlocks (20);
    linked.manager->stopRecording();
    EXPECT_FALSE (linked.manager->isRecording());

    const auto take = standalonetest::readWav (linked.manager->temporaryFile);
    EXPECT_EQ (take.numChannels, 1);
    EXPECT_EQ (take.bitsPerSample, 16);
    EXPECT_EQ (take.sampleRate, sampleRate);
    EXPECT_EQ (take.samples.getNumSamples(), 20 * blockSize);
    EXPECT_GT (take.samples.getMagnitude (0, 0, take.samples.getNumSamples()), 0.01f);
}

TEST (RecordingManager, SavesUnderTheNameAndThenUnderFreeNumberedNames)
{
    LinkedManager linked;
    auto& manager = *linked.manager;
    const auto folder = manager.recordingsFolder;

    /** A take of its own length each time, saved under name; what the take held. */
    const auto saveTake = [&] (int blocks, const char* name) {
        linked.recordTake (blocks);
        juce::MemoryBlock take;
        EXPECT_TRUE (manager.temporaryFile.loadFileAsData (take));
        return std::pair { manager.saveToFile (name), take };
    };

    int blocks = 3;

    for (const auto* expected : { "take.wav", "take_1.wav", "take_2.wav" })
    {
        const auto [written, take] = saveTake (++blocks, "take");
        EXPECT_EQ (written, folder.getChildFile (expected));
        juce::MemoryBlock saved;
        EXPECT_TRUE (written.loadFileAsData (saved) && saved == take) << expected;
        EXPECT_TRUE (manager.getSaveFailure().isEmpty());

        // Saved and checked, the take waits nowhere else.
        EXPECT_FALSE (manager.temporaryFile.exists()) << expected;
        EXPECT_FALSE (manager.hasUnsavedTake()) << expected;
    }

    EXPECT_EQ (fileNames (folder), (std::vector<std::string> { "take.wav", "take_1.wav", "take_2.wav" }));

    // Whatever already has a name keeps it, also when it is not a take: N, N_1 and N_2 exist
    // here (N_2 a link to nothing).
    folder.getChildFile ("mine.wav").replaceWithText ("not a take");
    folder.getChildFile ("mine_1.wav").createDirectory();
    ASSERT_TRUE (folder.getChildFile ("nowhere").createSymbolicLink (folder.getChildFile ("mine_2.wav"), true));
    EXPECT_EQ (saveTake (2, "mine").first, folder.getChildFile ("mine_3.wav"));
    EXPECT_EQ (folder.getChildFile ("mine.wav").loadFileAsString(), "not a take");
    EXPECT_TRUE (folder.getChildFile ("mine_1.wav").isDirectory());
    EXPECT_TRUE (folder.getChildFile ("mine_2.wav").isSymbolicLink());
    EXPECT_FALSE (folder.getChildFile ("nowhere").exists());

    // The default name the save popup proposes is a plain file name.
    EXPECT_EQ (saveTake (2, "2024_03_05_02-07PM").first, folder.getChildFile ("2024_03_05_02-07PM.wav"));
}

TEST (RecordingManager, KeepsATakeByRenameOnItsFileSystemAndByACheckedCopyElsewhere)
{
    for (const auto elsewhere : { false, true })
    {
        SCOPED_TRACE (elsewhere ? "the recordings folder on another file system" : "one file system");
        LinkedManager linked;
        auto& manager = *linked.manager;
        const testsupport::OtherFileSystem otherDisk;

        if (elsewhere)
        {
            if (! otherDisk.available)
                GTEST_SKIP() << "the take was kept on one file system; the copy to another was left out: " << otherDisk.whyNot;

            ASSERT_TRUE (otherDisk.linkAs (manager.recordingsFolder));
        }

        linked.recordTake (30);
        juce::MemoryBlock take;
        ASSERT_TRUE (manager.temporaryFile.loadFileAsData (take));
        const auto recorded = inodeOf (manager.temporaryFile);

        const auto written = manager.saveToFile ("kept");
        ASSERT_EQ (written, manager.recordingsFolder.getChildFile ("kept.wav")) << manager.getSaveFailure();
        juce::MemoryBlock saved;
        EXPECT_TRUE (written.loadFileAsData (saved) && saved == take);
        EXPECT_TRUE (standalonetest::isCompleteTake (written));

        // On one file system the take's own file takes the name; elsewhere only the copy is
        // there, no hidden file is left beside it, and the take's file has gone.
        if (! elsewhere)
        {
            EXPECT_EQ (inodeOf (written), recorded);
        }

        EXPECT_EQ (fileNames (manager.recordingsFolder), (std::vector<std::string> { "kept.wav" }));
        EXPECT_FALSE (manager.temporaryFile.exists());
        EXPECT_FALSE (manager.hasUnsavedTake());
    }
}

TEST (RecordingManager, ATakeWhoseFileWasTakenAwayWhileItRanIsStillSaved)
{
    // What an instance that does not see the take as running would do to its file.
    struct Case
    {
        const char* name;
        const char* otherFile; // what then has the take's name, if anything
    };

    for (const auto& c : { Case { "removed", nullptr }, Case { "replaced by another file", "another file" } })
    {
        SCOPED_TRACE (c.name);
        LinkedManager linked;
        auto& manager = *linked.manager;

        manager.startRecording();
        linked.device.runBlocks (5);
        ASSERT_TRUE (manager.temporaryFile.deleteFile());

        if (c.otherFile != nullptr)
        {
            ASSERT_TRUE (manager.temporaryFile.replaceWithText (c.otherFile));
        }

        linked.device.runBlocks (5);
        manager.stopRecording();

        // The take is still there to be saved, whole, and saying so is true.
        EXPECT_TRUE (manager.hasUnsavedTake());
        const auto written = manager.saveToFile ("mytake");
        ASSERT_EQ (written, manager.recordingsFolder.getChildFile ("mytake.wav")) << manager.getSaveFailure();
        EXPECT_EQ (standalonetest::readWav (written).samples.getNumSamples(), 10 * blockSize);
        EXPECT_TRUE (standalonetest::isCompleteTake (written));
        EXPECT_FALSE (manager.hasUnsavedTake());

        // What has the name now is not the take's: it stays.
        if (c.otherFile != nullptr)
            EXPECT_EQ (manager.temporaryFile.loadFileAsString(), c.otherFile);
        else
            EXPECT_FALSE (manager.temporaryFile.exists());

        manager.temporaryFile.deleteFile();
    }
}

TEST (RecordingManager, ASavedOrRecoveredTakeStatesExactlyTheSamplesItHolds)
{
    struct Case
    {
        const char* name;
        std::function<void (int fd, juce::int64 bytes)> change;
    };

    const std::vector<Case> cases {
        // Cut off in the middle of a sample, the header stating more (a write that failed).
        { "states more than it holds", [] (int fd, juce::int64 bytes) { ASSERT_EQ (::ftruncate (fd, (off_t) (bytes - 2001)), 0); } },
        // A crash after samples reached the disk, before the header was brought up to date.
        { "states fewer than it holds", [] (int fd, juce::int64) {
             const char header[] = { 8, 0, 0, 0 };
             ASSERT_EQ (::pwrite (fd, header, 4, 100), 4);
         } },
    };

    for (const auto& c : cases)
    {
        for (const auto recovered : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (recovered ? ", recovered" : ", saved"));
            LinkedManager linked;
            auto& manager = *linked.manager;
            linked.recordTake (20);

            auto take = manager.temporaryFile;

            if (recovered)
            {
                // Left by a run that ended.
                take = manager.temporaryFile.getSiblingFile ("TmpRec-" + juce::String ((int) ::getpid()) + "-b0.wav");
                ASSERT_TRUE (manager.temporaryFile.copyFileTo (take));
                manager.discardTake();
            }

            {
                const auto fd = ::open (take.getFullPathName().toRawUTF8(), O_RDWR);
                ASSERT_GE (fd, 0);
                c.change (fd, take.getSize());
                ::close (fd);
            }

            const auto holds = (take.getSize() - standalonetest::wavHeaderBytes()) / 2;
            juce::File written;

            if (recovered)
            {
                RecordingManager next;
                next.setup (&linked.device.processor->recorder);
                const auto kept = fileNames (next.recordingsFolder);
                ASSERT_EQ (kept.size(), 1u);
                written = next.recordingsFolder.getChildFile (kept[0]);
            }
            else
            {
                written = manager.saveToFile ("mytake");
            }

            ASSERT_TRUE (written.existsAsFile());
            EXPECT_TRUE (standalonetest::isCompleteTake (written));
            EXPECT_EQ (standalonetest::readWav (written).samples.getNumSamples(), holds);
            EXPECT_FALSE (take.exists());
        }
    }
}

TEST (RecordingManager, RefusesNamesThatAreNoPlainFileNamesAndWritesNothing)
{
    LinkedManager linked;
    linked.recordTake (5);
    auto& manager = *linked.manager;
    const auto documents = manager.recordingsFolder.getParentDirectory();
    const auto documentsBefore = fileNames (documents);

    for (const auto* name : { "", "..", "../escape", "../../escape", "a/b", "/tmp/morvalden-recording-escape", "a\\b", ".hidden",
                              "tab\there", "new\nline", "bell\x07", "~user", " padded", "colon:name" })
    {
        EXPECT_EQ (manager.saveToFile (name), juce::File()) << '"' << name << '"';
    }

    EXPECT_TRUE (fileNames (manager.recordingsFolder).empty());
    EXPECT_EQ (fileNames (documents), documentsBefore);
    EXPECT_FALSE (juce::File ("/tmp/morvalden-recording-escape.wav").exists());
}

TEST (RecordingManager, SavesNothingWithoutATakeAndEndsARunningTakeBeforeCopyingIt)
{
    LinkedManager linked;
    auto& manager = *linked.manager;

    // No take yet.
    EXPECT_EQ (manager.saveToFile ("nothing"), juce::File());
    EXPECT_TRUE (fileNames (manager.recordingsFolder).empty());

    // Saved while still recording: the copy is a complete file with every sample so far.
    manager.startRecording();
    linked.device.runBlocks (8);
    const auto written = manager.saveToFile ("running");
    EXPECT_FALSE (manager.isRecording());
    EXPECT_EQ (standalonetest::readWav (written).samples.getNumSamples(), 8 * blockSize);

    // A recordings folder removed while the app runs is made again.
    linked.recordTake (2);
    manager.recordingsFolder.deleteRecursively();
    EXPECT_EQ (manager.saveToFile ("again"), manager.recordingsFolder.getChildFile ("again.wav"));
}

TEST (RecordingManager, ANewTakeFirstKeepsAnUnsavedOneUnderItsDefaultName)
{
    LinkedManager linked;
    auto& manager = *linked.manager;
    linked.recordTake (5);
    manager.defaultTakeName = "2024_03_05_02-07PM";

    // Without room for the new take's header no new take starts, but the old one is kept all
    // the same, and no save hands it out as the new one.
    {
        const testsupport::FileSizeLimit fullDisk ((rlim_t) standalonetest::wavHeaderBytes() / 2);
        ASSERT_TRUE (fullDisk.applied);
        EXPECT_FALSE (manager.startRecording());
    }

    EXPECT_EQ (manager.getStartFailure(), RecordingManager::diskFullRefusal);
    ASSERT_EQ (fileNames (manager.recordingsFolder), (std::vector<std::string> { "2024_03_05_02-07PM.wav" }));
    EXPECT_EQ (standalonetest::readWav (manager.recordingsFolder.getChildFile ("2024_03_05_02-07PM.wav")).samples.getNumSamples(),
               5 * blockSize);
    EXPECT_FALSE (manager.temporaryFile.exists());
    EXPECT_FALSE (manager.hasUnsavedTake());
    EXPECT_EQ (manager.saveToFile ("stale"), juce::File());

    // A take that cannot be kept (the folder cannot be written) is not recorded over.
    linked.recordTake (4);
    juce::MemoryBlock take;
    ASSERT_TRUE (manager.temporaryFile.loadFileAsData (take));
    ASSERT_TRUE (manager.recordingsFolder.deleteRecursively());
    ASSERT_TRUE (manager.recordingsFolder.replaceWithText ("in the folder's place"));

    EXPECT_FALSE (manager.startRecording());
    EXPECT_FALSE (manager.isRecording());
    EXPECT_EQ (manager.getSaveFailure(), "The folder cannot be written");
    EXPECT_EQ (manager.getStartFailure(), "The folder cannot be written");
    juce::MemoryBlock after;
    EXPECT_TRUE (manager.temporaryFile.loadFileAsData (after) && after == take);
    ASSERT_TRUE (manager.recordingsFolder.deleteFile());
}

TEST (RecordingManager, WithoutARunningDeviceNoTakeStartsAndADeviceThatStopsEndsTheTake)
{
    // A processor that no device ever prepared, and one whose device stopped (the player
    // releases the processor's resources then): nothing starts, no file is made, and the
    // manager says why. Nothing else changes either: an unsaved take stays as it was.
    struct Case
    {
        const char* name;
        bool takeWaiting;
    };

    for (const auto& c : { Case { "never prepared", false }, Case { "the device stopped, a take waiting", true } })
    {
        SCOPED_TRACE (c.name);
        auto processor = standalonetest::makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        StandaloneDevice device;
        auto& recorder = (c.takeWaiting ? device.processor : processor)->recorder;
        RecordingManager manager;
        manager.setup (&recorder);
        clearRecordings (manager.recordingsFolder, manager.temporaryFile);
        juce::MemoryBlock take;

        if (c.takeWaiting)
        {
            ASSERT_TRUE (manager.startRecording());
            device.runBlocks (6);

            // The device stops while the take runs: the take ends where it stopped.
            device.processor->releaseResources();
            EXPECT_EQ (manager.getTakeEnding(), RecordingManager::deviceChangedEnding);
            device.runBlocks (3);
            manager.stopRecording();
            EXPECT_EQ (standalonetest::readWav (manager.temporaryFile).samples.getNumSamples(), 6 * blockSize);
            ASSERT_TRUE (manager.temporaryFile.loadFileAsData (take));
        }

        EXPECT_FALSE (manager.hasAudio());
        EXPECT_FALSE (manager.startRecording());
        EXPECT_EQ (manager.getStartFailure(), RecordingManager::noAudioDeviceRefusal);
        EXPECT_FALSE (manager.isRecording());
        EXPECT_TRUE (fileNames (manager.recordingsFolder).empty());
        EXPECT_EQ (manager.hasUnsavedTake(), c.takeWaiting);

        juce::MemoryBlock after;
        EXPECT_EQ (manager.temporaryFile.loadFileAsData (after), c.takeWaiting);
        EXPECT_TRUE (after == take);

        // Prepared (again), the device runs: a take starts and the line is gone.
        (c.takeWaiting ? device.processor : processor)->prepareToPlay (sampleRate, blockSize);
        EXPECT_TRUE (manager.hasAudio());
        EXPECT_TRUE (manager.startRecording());
        EXPECT_TRUE (manager.getStartFailure().isEmpty());
        EXPECT_TRUE (manager.isRecording());
        manager.discardTake();
        clearRecordings (manager.recordingsFolder, manager.temporaryFile);
    }
}

TEST (RecordingManager, GoingKeepsATakeThatWasNeitherSavedNorDiscarded)
{
    struct Case
    {
        const char* name;
        bool stopped;
        const char* proposed; // the save popup's name, when it was open
        const char* keptAs;   // empty: the default name of the time now
    };

    for (const auto& c : { Case { "mid-take", false, "", "" }, Case { "stopped, not yet named", true, "", "" },
                           Case { "with the save popup open", true, "2024_03_05_02-07PM", "2024_03_05_02-07PM.wav" } })
    {
        SCOPED_TRACE (c.name);
        LinkedManager linked;
        auto& recorder = linked.device.processor->recorder;
        const auto temporaryFile = linked.manager->temporaryFile;
        const auto folder = linked.manager->recordingsFolder;

        linked.manager->startRecording();
        linked.device.runBlocks (5);

        if (c.stopped)
            linked.manager->stopRecording();

        linked.manager->defaultTakeName = c.proposed;
        const auto before = RecordingManager::formatDefaultName (std::time (nullptr));
        linked.manager.reset();
        const auto after = RecordingManager::formatDefaultName (std::time (nullptr));

        // The take was ended before it was copied: whole, with every block.
        const auto kept = fileNames (folder);
        ASSERT_EQ (kept.size(), 1u);

        if (juce::String (c.keptAs).isNotEmpty())
            EXPECT_EQ (kept[0], c.keptAs);
        else
            EXPECT_TRUE (kept[0] == (before + ".wav").toStdString() || kept[0] == (after + ".wav").toStdString()) << kept[0];

        EXPECT_EQ (standalonetest::readWav (folder.getChildFile (kept[0])).samples.getNumSamples(), 5 * blockSize);
        EXPECT_FALSE (recorder.isRecording());
        EXPECT_FALSE (temporaryFile.exists());

        // The blocks after it go nowhere: no writer brings the file back or keeps one open.
        linked.device.runBlocks (5);
        EXPECT_FALSE (recorder.isRecording());
        EXPECT_FALSE (temporaryFile.exists());
    }
}

TEST (RecordingManager, ATakeThatCannotBeKeptWhenItGoesStaysForTheNextStart)
{
    LinkedManager linked;
    const auto temporaryFile = linked.manager->temporaryFile;
    const auto folder = linked.manager->recordingsFolder;
    linked.recordTake (5);
    juce::MemoryBlock take;
    ASSERT_TRUE (temporaryFile.loadFileAsData (take));

    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the folder's place"));
    linked.manager.reset();

    juce::MemoryBlock after;
    EXPECT_TRUE (temporaryFile.loadFileAsData (after) && after == take);
    ASSERT_TRUE (folder.deleteFile());
    temporaryFile.deleteFile();
}

TEST (RecordingManager, AnUnlinkedManagerTouchesNoTake)
{
    const auto recordings = StateFiles::getProductDocumentsFolder().getChildFile ("Recordings");
    ASSERT_TRUE (recordings.deleteRecursively());

    // The stand-alone editor's take in this process (a plug-in may share the process with
    // it), and the take of an ended run.
    const auto temporaryFile = Recorder::getTemporaryRecordingFile();
    ASSERT_TRUE (temporaryFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (temporaryFile.replaceWithText ("the stand-alone editor's take"));
    const auto left = temporaryFile.getSiblingFile ("TmpRec-" + juce::String ((int) ::getpid()) + "-0.wav");
    ASSERT_TRUE (left.replaceWithText ("an ended run's take"));

    // A plug-in editor's manager: it never records, so no take is its own.
    {
        RecordingManager unlinked;
        unlinked.startRecording();
        unlinked.stopRecording();
        unlinked.discardTake();
        EXPECT_FALSE (unlinked.isRecording());
        EXPECT_FALSE (unlinked.hasUnsavedTake());
    }

    EXPECT_EQ (temporaryFile.loadFileAsString(), "the stand-alone editor's take");
    EXPECT_EQ (left.loadFileAsString(), "an ended run's take");
    EXPECT_TRUE (fileNames (recordings).empty());

    temporaryFile.deleteFile();
    left.deleteFile();
}

TEST (RecordingManager, TheLinkRecoversTheTakesNobodyHoldsAndNoOtherFile)
{
    const auto folder = Recorder::getTemporaryRecordingFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto take = recordedTake (7);
    const auto ownId = juce::String ((int) ::getpid());
    const auto named = [&] (const juce::String& start) { return folder.getChildFile ("TmpRec-" + ownId + "-" + start + ".wav"); };

    // Whole takes that nobody holds, whatever their process id says: of an earlier run of this
    // process id, of a process that has ended, and of a process id that runs here (process 1)
    // but that was another PID namespace's, or another host's.
    pid_t endedProcess = 0;
    char* const argv[] = { const_cast<char*> ("true"), nullptr };
    ASSERT_EQ (::posix_spawnp (&endedProcess, "true", nullptr, nullptr, argv, environ), 0);
    ASSERT_EQ (::waitpid (endedProcess, nullptr, 0), endedProcess);

    const std::vector<juce::File> left { named ("0"), folder.getChildFile ("TmpRec-" + juce::String ((int) endedProcess) + "-1a2b.wav"),
                                         folder.getChildFile ("TmpRec-1-1a2b.wav") };
    std::vector<std::optional<ino_t>> leftFiles;

    for (const auto& f : left)
    {
        ASSERT_TRUE (f.replaceWithData (take.getData(), take.getSize()));
        ASSERT_TRUE (f.setLastModificationTime (juce::Time (2024, 2, 5, 14, 7)));
        leftFiles.push_back (inodeOf (f));
    }

    // A take that another instance records: it holds its file.
    const auto held = named ("5e");
    ASSERT_TRUE (held.replaceWithData (take.getData(), take.getSize()));
    const auto holder = ::open (held.getFullPathName().toRawUTF8(), O_RDWR);
    ASSERT_EQ (::flock (holder, LOCK_EX | LOCK_NB), 0);

    // Not to be touched: this process's own take, files of an older version and files that
    // only look alike, and, under a take's exact name, what the recorder never wrote: notes, a
    // stereo file, a folder, a link to a take elsewhere, a sparse file of 2 GB.
    const auto own = Recorder::getTemporaryRecordingFile();
    std::vector<juce::File> untouched { own, folder.getChildFile ("TmpRec.wav"), folder.getChildFile ("TmpRec-x-1.wav"),
                                        folder.getChildFile ("TmpRec-12-.wav"), folder.getChildFile ("TmpRec-1-2-3.wav"),
                                        folder.getChildFile ("TmpRec-1-notes.wav") };

    for (const auto& f : untouched)
        ASSERT_TRUE (f.replaceWithData (take.getData(), take.getSize()));

    const auto notes = named ("a1");
    ASSERT_TRUE (notes.replaceWithText ("just some notes"));

    const auto stereo = named ("a2");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (stereo), sampleRate, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (2, 1000);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 1000);
    }

    ASSERT_TRUE (named ("a3").createDirectory());

    const auto elsewhere = juce::File ("~").getChildFile ("a take elsewhere.wav");
    ASSERT_TRUE (elsewhere.replaceWithData (take.getData(), take.getSize()));
    const auto link = named ("a4");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    const auto sparse = named ("a5");
    {
        juce::FileOutputStream out (sparse);
        ASSERT_TRUE (out.openedOk() && out.truncate().wasOk());
    }
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), (off_t) 2 << 30), 0);

    for (const auto& f : { notes, stereo })
        untouched.push_back (f);

    StandaloneDevice device;
    RecordingManager manager;
    ASSERT_TRUE (manager.recordingsFolder.deleteRecursively() && manager.recordingsFolder.createDirectory());

    // A take that a keep cut off between its two steps left under both names: it is not
    // recovered a second time.
    const auto keptBefore = manager.recordingsFolder.getChildFile ("kept before.wav");
    const auto keptTwice = named ("a6");
    ASSERT_TRUE (keptBefore.replaceWithData (take.getData(), take.getSize()));
    ASSERT_EQ (::link (keptBefore.getFullPathName().toRawUTF8(), keptTwice.getFullPathName().toRawUTF8()), 0);

    manager.setup (&device.processor->recorder);

    // Each under the time it was last written, saying it was recovered; moved, not copied.
    const auto recordings = fileNames (manager.recordingsFolder);
    EXPECT_EQ (recordings, (std::vector<std::string> { "2024_03_05_02-07PM_recovered.wav", "2024_03_05_02-07PM_recovered_1.wav",
                                                       "2024_03_05_02-07PM_recovered_2.wav", "kept before.wav" }));

    std::vector<std::optional<ino_t>> recoveredFiles;

    for (const auto& name : recordings)
    {
        juce::MemoryBlock recovered;
        EXPECT_TRUE (manager.recordingsFolder.getChildFile (name).loadFileAsData (recovered) && recovered == take) << name;

        if (name != "kept before.wav")
            recoveredFiles.push_back (inodeOf (manager.recordingsFolder.getChildFile (name)));
    }

    std::sort (leftFiles.begin(), leftFiles.end());
    std::sort (recoveredFiles.begin(), recoveredFiles.end());
    EXPECT_EQ (recoveredFiles, leftFiles);

    for (const auto& f : left)
        EXPECT_FALSE (f.exists()) << f.getFileName();

    EXPECT_FALSE (keptTwice.exists());

    for (const auto& f : untouched)
    {
        juce::MemoryBlock now;
        EXPECT_TRUE (f.existsAsFile() && f.loadFileAsData (now)) << f.getFileName();
    }

    EXPECT_EQ (notes.loadFileAsString(), "just some notes");
    EXPECT_TRUE (named ("a3").isDirectory());
    EXPECT_TRUE (link.isSymbolicLink());
    juce::MemoryBlock elsewhereNow;
    EXPECT_TRUE (elsewhere.loadFileAsData (elsewhereNow) && elsewhereNow == take);
    EXPECT_EQ (sparse.getSize(), (juce::int64) 2 << 30);
    EXPECT_TRUE (held.existsAsFile());

    // Once its holder lets go, the held take is recovered too.
    ::close (holder);
    RecordingManager next;
    next.setup (&device.processor->recorder);
    EXPECT_FALSE (held.exists());
    EXPECT_EQ (fileNames (next.recordingsFolder).size(), 5u);

    // This process's own take, which the manager now holds as left by an earlier one of it.
    manager.discardTake();

    for (const auto& f : untouched)
        f.deleteFile();

    for (const auto& f : { notes, named ("a3"), link, elsewhere, sparse })
        f.deleteRecursively();
}

TEST (RecordingManager, ALeftTakeThatACutOffKeepPutInRecordingsIsRemovedAndNoOtherFile)
{
    // What a keep that was cut off leaves, and files that look alike: a take left under a
    // take's exact name, with what else the recordings folder holds then. The next link
    // removes the take only when the recordings folder already has it under a name of its
    // own; it recovers a take that is there nowhere else, and leaves alone what the recorder
    // did not make.
    enum class Outcome { removed, recovered, leftAlone };

    struct Left
    {
        juce::File file;
        std::vector<juce::File> alsoThere; ///< files made in the recordings folder
        std::vector<juce::File> alsoNamed; ///< the file's other names in the take folder
    };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File& takeFolder, const juce::File& recordings, const juce::MemoryBlock& take, Left&)> leave;
        Outcome expected;
    };

    const auto write = [] (const juce::File& file, const juce::MemoryBlock& bytes) {
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFileName();
        struct stat state {};
        EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &state), 0);
        return state.st_ino;
    };

    const auto markedAs = [] (const juce::File& takeFolder, ino_t copy) {
        return takeFolder.getChildFile ("TmpRec-1-c0-kept-" + juce::String::toHexString ((juce::int64) copy) + ".wav");
    };

    const auto link = [] (const juce::File& from, const juce::File& to) {
        EXPECT_EQ (::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()), 0) << to.getFileName();
    };

    const std::vector<Case> cases {
        { "a take with a second name in Recordings (a keep cut off between its link and its unlink)",
          [&] (const juce::File& takeFolder, const juce::File& recordings, const juce::MemoryBlock& take, Left& left) {
              left.alsoThere = { recordings.getChildFile ("kept.wav") };
              write (left.alsoThere[0], take);
              left.file = takeFolder.getChildFile ("TmpRec-1-c0.wav");
              link (left.alsoThere[0], left.file);
          },
          Outcome::removed },
        { "notes with a second name in Recordings, under a take's name",
          [&] (const juce::File& takeFolder, const juce::File& recordings, const juce::MemoryBlock&, Left& left) {
              left.alsoThere = { recordings.getChildFile ("notes.wav") };
              ASSERT_TRUE (left.alsoThere[0].replaceWithText ("just some notes"));
              left.file = takeFolder.getChildFile ("TmpRec-1-c0.wav");
              link (left.alsoThere[0], left.file);
          },
          Outcome::leftAlone },
        { "a take with a second name outside Recordings",
          [&] (const juce::File& takeFolder, const juce::File&, const juce::MemoryBlock& take, Left& left) {
              const auto elsewhere = takeFolder.getChildFile ("a take of mine.wav");
              write (elsewhere, take);
              left.file = takeFolder.getChildFile ("TmpRec-1-c0.wav");
              link (elsewhere, left.file);
          },
          Outcome::leftAlone },
        { "marked, its copy in Recordings byte for byte (cut off after the copy got its name)",
          [&] (const juce::File& takeFolder, const juce::File& recordings, const juce::MemoryBlock& take, Left& left) {
              left.alsoThere = { recordings.getChildFile ("gig.wav") };
              left.file = markedAs (takeFolder, write (left.alsoThere[0], take));
              write (left.file, take);
          },
          Outcome::removed },
        { "marked, its copy still under its hidden name (cut off before the copy got its name)",
          [&] (const juce::File& takeFolder, const juce::File& recordings, const juce::MemoryBlock& take, Left& left) {
              left.file = markedAs (takeFolder, write (recordings.getChildFile (".keeping-00000000000000c0.part"), take));
              write (left.file, take);
          },
          Outcome::recovered },
        { "marked, and no copy anywhere",
          [&] (const juce::File& takeFolder, const juce::File&, const juce::MemoryBlock& take, Left& left) {
              left.file = markedAs (takeFolder, 12345);
              write (left.file, take);
          },
          Outcome::recovered },
        { "under its name and its marked name (a mark cut off between its link and its unlink, on a disk that cannot rename without replacing)",
          [&] (const juce::File& takeFolder, const juce::File&, const juce::MemoryBlock& take, Left& left) {
              left.alsoNamed = { takeFolder.getChildFile ("TmpRec-1-c0.wav") };
              write (left.alsoNamed[0], take);
              left.file = markedAs (takeFolder, 12345);
              link (left.alsoNamed[0], left.file);
          },
          Outcome::recovered },
        { "marked, the file of that number in Recordings other audio",
          [&] (const juce::File& takeFolder, const juce::File& recordings, const juce::MemoryBlock& take, Left& left) {
              auto other = take;
              static_cast<char*> (other.getData())[other.getSize() - 1] ^= 0x55;
              left.alsoThere = { recordings.getChildFile ("another take.wav") };
              left.file = markedAs (takeFolder, write (left.alsoThere[0], other));
              write (left.file, take);
          },
          Outcome::recovered },
    };

    const auto takeFolder = Recorder::getTemporaryRecordingFolder();
    ASSERT_TRUE (takeFolder.createDirectory());
    const auto take = recordedTake (4);
    StandaloneDevice device;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingManager manager;
        clearRecordings (manager.recordingsFolder, manager.temporaryFile);

        Left left;
        ASSERT_NO_FATAL_FAILURE (c.leave (takeFolder, manager.recordingsFolder, take, left));
        ASSERT_TRUE (left.file.setLastModificationTime (juce::Time (2024, 2, 5, 14, 7)));
        juce::MemoryBlock leftBytes;
        ASSERT_TRUE (left.file.loadFileAsData (leftBytes));
        std::vector<juce::MemoryBlock> thereBytes (left.alsoThere.size());

        for (size_t i = 0; i < left.alsoThere.size(); ++i)
            ASSERT_TRUE (left.alsoThere[i].loadFileAsData (thereBytes[i]));

        manager.setup (&device.processor->recorder);

        // What was in the recordings folder under a name of its own is there as it was.
        std::vector<std::string> expectedNames;

        for (size_t i = 0; i < left.alsoThere.size(); ++i)
        {
            juce::MemoryBlock now;
            EXPECT_TRUE (left.alsoThere[i].loadFileAsData (now) && now == thereBytes[i]) << left.alsoThere[i].getFileName();

            if (! left.alsoThere[i].getFileName().startsWithChar ('.'))
                expectedNames.push_back (left.alsoThere[i].getFileName().toStdString());
        }

        if (c.expected == Outcome::recovered)
            expectedNames.push_back ("2024_03_05_02-07PM_recovered.wav");

        std::sort (expectedNames.begin(), expectedNames.end());
        EXPECT_EQ (fileNames (manager.recordingsFolder), expectedNames);

        if (c.expected == Outcome::leftAlone)
        {
            juce::MemoryBlock now;
            EXPECT_TRUE (left.file.loadFileAsData (now) && now == leftBytes) << "the file was taken";
        }
        else
        {
            EXPECT_FALSE (left.file.exists());

            for (const auto& name : left.alsoNamed)
                EXPECT_FALSE (name.exists()) << name.getFileName();
        }

        if (c.expected == Outcome::recovered)
        {
            juce::MemoryBlock recovered;
            EXPECT_TRUE (manager.recordingsFolder.getChildFile ("2024_03_05_02-07PM_recovered.wav").loadFileAsData (recovered)
                         && recovered == take);
        }

        for (const auto& f : takeFolder.findChildFiles (juce::File::findFiles, false, "TmpRec-*"))
            f.deleteFile();

        takeFolder.getChildFile ("a take of mine.wav").deleteFile();
    }
}

TEST (RecordingManager, TheLinkLeavesFilesWhoseNamesAreNotUtf8Alone)
{
    // Whole takes under names another program gave them, in bytes that are not UTF-8. Read
    // leniently (each stray byte as its low seven bits), some say a take's name
    // ("TmpRec-\xb1\xb2-\xc1\xa1.wav" reads "TmpRec-12-a.wav") or a separator before one, and
    // one in the recordings folder a keep's hidden copy; the long ones show a copy of a name that
    // runs past its text. A marked take whose copy is nowhere has the link look through the
    // recordings folder as well.
    const auto takeFolder = Recorder::getTemporaryRecordingFolder();
    ASSERT_TRUE (takeFolder.createDirectory());
    const auto take = recordedTake (4);
    const auto damagedBefore = GuardedArrays::damagedBlocks();

    StandaloneDevice device;
    RecordingManager manager;
    clearRecordings (manager.recordingsFolder, manager.temporaryFile);

    const auto inTakes = takeFolder.getFullPathName().toStdString() + "/";
    const auto inRecordings = manager.recordingsFolder.getFullPathName().toStdString() + "/";
    const std::vector<std::string> namesInRecordings { "a" + std::string (200, '\x80') + ".wav",
                                                       ".keeping-" + std::string (16, '\xb0') + ".part" };
    const std::vector<std::string> strangers { inTakes + "TmpRec-" + std::string (200, '\x80') + ".wav",
                                               inTakes + "TmpRec-\xb1\xb2-\xc1\xa1.wav",
                                               inTakes + "TmpRec-\xaf" "TmpRec-12-a.wav",
                                               inRecordings + namesInRecordings[0],
                                               inRecordings + namesInRecordings[1] };
    const auto bytesOf = [] (const std::string& path) {
        std::ifstream in (path, std::ios::binary);
        const std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        return juce::MemoryBlock (bytes.data(), bytes.size());
    };

    for (const auto& path : strangers)
    {
        const auto out = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE (out, 0) << path;
        EXPECT_EQ (::write (out, take.getData(), take.getSize()), (ssize_t) take.getSize());
        ::close (out);
    }

    const auto marked = takeFolder.getChildFile ("TmpRec-1-c1-kept-3039.wav");
    ASSERT_TRUE (marked.replaceWithData (take.getData(), take.getSize()));
    ASSERT_TRUE (marked.setLastModificationTime (juce::Time (2024, 2, 5, 14, 7)));

    manager.setup (&device.processor->recorder);

    EXPECT_EQ (GuardedArrays::damagedBlocks(), damagedBefore) << "a walk of a folder wrote past the end of a name";

    for (const auto& path : strangers)
        EXPECT_EQ (bytesOf (path), take) << "taken: " << path;

    EXPECT_FALSE (marked.exists());
    auto expectedInRecordings = namesInRecordings;
    expectedInRecordings.push_back ("2024_03_05_02-07PM_recovered.wav");
    std::sort (expectedInRecordings.begin(), expectedInRecordings.end());
    EXPECT_EQ (fileNames (manager.recordingsFolder), expectedInRecordings);

    for (const auto& path : strangers)
        ::unlink (path.c_str());
}

TEST (RecordingManager, APipeNamedLikeATakeNeverStopsTheLink)
{
    const auto folder = Recorder::getTemporaryRecordingFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto pipe = folder.getChildFile ("TmpRec-" + juce::String ((int) ::getpid()) + "-f1f0.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    StandaloneDevice device;
    RecordingManager manager;
    const auto recordingsBefore = fileNames (manager.recordingsFolder);
    auto linked = std::async (std::launch::async, [&] { manager.setup (&device.processor->recorder); });

    // Opening the pipe to read would wait for a writer for ever; the link must not open it.
    const auto finished = linked.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    EXPECT_TRUE (finished) << "the link waits on the pipe";

    while (linked.wait_for (std::chrono::milliseconds (100)) != std::future_status::ready)
        if (const auto writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
            ::close (writer); // lets a reader that waits go on

    linked.get();
    struct stat state {};
    EXPECT_TRUE (::lstat (pipe.getFullPathName().toRawUTF8(), &state) == 0 && S_ISFIFO (state.st_mode));
    EXPECT_EQ (fileNames (manager.recordingsFolder), recordingsBefore);
    pipe.deleteFile();
}

TEST (RecordingManager, ASaveThatFailsRemovesItsCopyKeepsTheTakeAndSaysWhy)
{
    // A full disk is a file size limit below the take (its signal ignored, so writes fail as
    // on a full disk), where a take is copied: a recordings folder on another file system. A
    // folder that cannot be written is a file in the folder's place, or a read-only folder.
    const testsupport::OtherFileSystem otherDisk;
    struct Case
    {
        const char* name;
        const char* failure;
        std::function<void (const juce::File& folder, juce::int64 takeBytes)> breakIt;
        std::function<void (const juce::File& folder)> mendIt;
    };

    std::optional<testsupport::FileSizeLimit> limit;
    std::optional<testsupport::ReadOnlyFolder> readOnly;

    std::vector<Case> cases {
        { "a full disk", "The disk is full",
          [&] (const juce::File& folder, juce::int64 takeBytes) {
              ASSERT_TRUE (otherDisk.linkAs (folder));
              ASSERT_TRUE (limit.emplace ((rlim_t) takeBytes / 2).applied);
          },
          [&] (const juce::File&) { limit.reset(); } },
        { "a file in the folder's place", "The folder cannot be written",
          [] (const juce::File& folder, juce::int64) {
              ASSERT_TRUE (folder.deleteRecursively());
              ASSERT_TRUE (folder.replaceWithText ("in the folder's place"));
          },
          [] (const juce::File& folder) { ASSERT_TRUE (folder.deleteFile()); } },
    };

    std::string leftOut;

    if (! otherDisk.available)
    {
        leftOut = "a full disk, which only a copy meets (" + otherDisk.whyNot + ")";
        cases.erase (cases.begin());
    }

    const auto readOnlyProblem = testsupport::ReadOnlyFolder::whyNotPossible();

    if (! readOnlyProblem.empty())
        leftOut += (leftOut.empty() ? "" : "; ") + std::string ("a read-only folder (") + readOnlyProblem + ")";
    else
        cases.push_back ({ "a read-only folder", "The folder cannot be written",
                           [&] (const juce::File& folder, juce::int64) {
                               readOnly.emplace (folder.getFullPathName().toStdString());
                               ASSERT_TRUE (readOnly->applied) << readOnly->whyNot;
                           },
                           [&] (const juce::File&) { readOnly.reset(); } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LinkedManager linked;
        auto& manager = *linked.manager;
        linked.recordTake (40);

        juce::MemoryBlock take;
        ASSERT_TRUE (manager.temporaryFile.loadFileAsData (take));
        ASSERT_NO_FATAL_FAILURE (c.breakIt (manager.recordingsFolder, (juce::int64) take.getSize()));

        // Under a name of its own and under the default name alike.
        EXPECT_EQ (manager.saveToFile ("mytake"), juce::File());
        EXPECT_EQ (manager.getSaveFailure(), c.failure);
        EXPECT_EQ (manager.keepTake(), juce::File());
        EXPECT_EQ (manager.getSaveFailure(), c.failure);

        ASSERT_NO_FATAL_FAILURE (c.mendIt (manager.recordingsFolder));

        EXPECT_TRUE (fileNames (manager.recordingsFolder).empty()) << "a partial copy is left";
        EXPECT_TRUE (manager.hasUnsavedTake());
        juce::MemoryBlock after;
        EXPECT_TRUE (manager.temporaryFile.loadFileAsData (after) && after == take);

        // The next try, with room again, saves it whole.
        const auto saved = manager.saveToFile ("mytake");
        EXPECT_EQ (saved, manager.recordingsFolder.getChildFile ("mytake.wav"));
        juce::MemoryBlock copy;
        EXPECT_TRUE (saved.loadFileAsData (copy) && copy == take);
        EXPECT_TRUE (manager.getSaveFailure().isEmpty());
    }

    if (! leftOut.empty())
        GTEST_SKIP() << "the other cases ran; left out: " << leftOut;
}

TEST (RecordingManager, OpensTheRecordingsFolderOnlyWhenItExists)
{
    RecordingManager manager;
    std::vector<juce::File> opened;
    manager.openFolder = [&] (const juce::File& f) { opened.push_back (f); };

    manager.openRecordingsFolder();
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], manager.recordingsFolder);

    manager.recordingsFolder.deleteRecursively();
    manager.openRecordingsFolder();
    EXPECT_EQ (opened.size(), 1u);
}
