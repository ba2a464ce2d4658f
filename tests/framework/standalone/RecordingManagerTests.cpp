#include "tests/framework/standalone/ToolsTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFolder.h"

#include "framework/standalone/RecordingManager.h"
#include "framework/state/StateFiles.h"

#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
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

    // Whatever already has a name keeps it, also when it is not a take: N and N_1 exist here.
    folder.getChildFile ("mine.wav").replaceWithText ("not a take");
    folder.getChildFile ("mine_1.wav").createDirectory();
    EXPECT_EQ (saveTake (2, "mine").first, folder.getChildFile ("mine_2.wav"));
    EXPECT_EQ (folder.getChildFile ("mine.wav").loadFileAsString(), "not a take");
    EXPECT_TRUE (folder.getChildFile ("mine_1.wav").isDirectory());

    // The default name the save popup proposes is a plain file name.
    EXPECT_EQ (saveTake (2, "2024_03_05_02-07PM").first, folder.getChildFile ("2024_03_05_02-07PM.wav"));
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

    // Without a sample rate the recorder cannot record: the old take is kept all the same,
    // and no save hands it out as the new one.
    linked.device.processor->recorder.setSampleRate (0.0);
    EXPECT_TRUE (manager.startRecording());
    manager.stopRecording();

    ASSERT_EQ (fileNames (manager.recordingsFolder), (std::vector<std::string> { "2024_03_05_02-07PM.wav" }));
    EXPECT_EQ (standalonetest::readWav (manager.recordingsFolder.getChildFile ("2024_03_05_02-07PM.wav")).samples.getNumSamples(),
               5 * blockSize);
    EXPECT_FALSE (manager.temporaryFile.exists());
    EXPECT_EQ (manager.saveToFile ("stale"), juce::File());

    // A take that cannot be kept (the folder cannot be written) is not recorded over.
    linked.device.processor->recorder.setSampleRate (sampleRate);
    linked.recordTake (4);
    juce::MemoryBlock take;
    ASSERT_TRUE (manager.temporaryFile.loadFileAsData (take));
    ASSERT_TRUE (manager.recordingsFolder.deleteRecursively());
    ASSERT_TRUE (manager.recordingsFolder.replaceWithText ("in the folder's place"));

    EXPECT_FALSE (manager.startRecording());
    EXPECT_FALSE (manager.isRecording());
    EXPECT_EQ (manager.getSaveFailure(), "The folder cannot be written");
    juce::MemoryBlock after;
    EXPECT_TRUE (manager.temporaryFile.loadFileAsData (after) && after == take);
    ASSERT_TRUE (manager.recordingsFolder.deleteFile());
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

TEST (RecordingManager, TheLinkRecoversTheTakesOfEndedRunsAndNoOtherFile)
{
    const auto folder = Recorder::getTemporaryRecordingFolder();
    ASSERT_TRUE (folder.createDirectory());

    // A whole take, as a run that ended (crashed) leaves it: its process id is this one's, of
    // an earlier run (it started at another time), or of a process that has ended.
    juce::MemoryBlock take;
    {
        LinkedManager linked;
        linked.recordTake (7);
        ASSERT_TRUE (linked.manager->temporaryFile.loadFileAsData (take));
        linked.manager->discardTake();
    }

    pid_t endedProcess = 0;
    char* const argv[] = { const_cast<char*> ("true"), nullptr };
    ASSERT_EQ (::posix_spawnp (&endedProcess, "true", nullptr, nullptr, argv, environ), 0);
    ASSERT_EQ (::waitpid (endedProcess, nullptr, 0), endedProcess);

    const auto earlierRun = folder.getChildFile ("TmpRec-" + juce::String ((int) ::getpid()) + "-0.wav");
    const auto endedRun = folder.getChildFile ("TmpRec-" + juce::String ((int) endedProcess) + "-1a2b.wav");

    for (const auto& f : { earlierRun, endedRun })
    {
        ASSERT_TRUE (f.replaceWithData (take.getData(), take.getSize()));
        ASSERT_TRUE (f.setLastModificationTime (juce::Time (2024, 2, 5, 14, 7)));
    }

    // Not to be touched: a running process's take (process 1 runs as long as the machine),
    // this process's own, a file of an older version, and files that only look alike.
    const auto running = folder.getChildFile ("TmpRec-1-1a2b.wav");
    const auto own = Recorder::getTemporaryRecordingFile();
    const std::vector<juce::File> untouched { running, own, folder.getChildFile ("TmpRec.wav"), folder.getChildFile ("TmpRec-x-1.wav"),
                                              folder.getChildFile ("TmpRec-12-.wav"), folder.getChildFile ("TmpRec-1-2-3.wav") };

    for (const auto& f : untouched)
        ASSERT_TRUE (f.replaceWithData (take.getData(), take.getSize()));

    StandaloneDevice device;
    RecordingManager manager;
    ASSERT_TRUE (manager.recordingsFolder.deleteRecursively() && manager.recordingsFolder.createDirectory());
    manager.setup (&device.processor->recorder);

    // Both under the time they were last written, saying they were recovered.
    const auto recordings = fileNames (manager.recordingsFolder);
    EXPECT_EQ (recordings, (std::vector<std::string> { "2024_03_05_02-07PM_recovered.wav", "2024_03_05_02-07PM_recovered_1.wav" }));

    for (const auto& name : recordings)
    {
        juce::MemoryBlock recovered;
        EXPECT_TRUE (manager.recordingsFolder.getChildFile (name).loadFileAsData (recovered) && recovered == take) << name;
    }

    EXPECT_FALSE (earlierRun.exists());
    EXPECT_FALSE (endedRun.exists());

    for (const auto& f : untouched)
    {
        juce::MemoryBlock now;
        EXPECT_TRUE (f.loadFileAsData (now) && now == take) << f.getFileName();
        f.deleteFile();
    }
}

TEST (RecordingManager, ASaveThatFailsRemovesItsCopyKeepsTheTakeAndSaysWhy)
{
    // A full disk is a file size limit below the take (its signal ignored, so writes fail as
    // on a full disk); a folder that cannot be written is a file in the folder's place, or a
    // read-only folder.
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
        { "a full disk", "The disk is full", [&] (const juce::File&, juce::int64 takeBytes) { ASSERT_TRUE (limit.emplace ((rlim_t) takeBytes / 2).applied); },
          [&] (const juce::File&) { limit.reset(); } },
        { "a file in the folder's place", "The folder cannot be written",
          [] (const juce::File& folder, juce::int64) {
              ASSERT_TRUE (folder.deleteRecursively());
              ASSERT_TRUE (folder.replaceWithText ("in the folder's place"));
          },
          [] (const juce::File& folder) { ASSERT_TRUE (folder.deleteFile()); } },
    };

    const auto readOnlyProblem = testsupport::ReadOnlyFolder::whyNotPossible();

    if (readOnlyProblem.empty())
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

    if (! readOnlyProblem.empty())
        GTEST_SKIP() << "the other cases ran; a read-only folder's was left out: " << readOnlyProblem;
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
