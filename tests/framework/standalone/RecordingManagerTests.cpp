#include "tests/framework/standalone/ToolsTestSupport.h"

#include "framework/standalone/RecordingManager.h"
#include "framework/state/StateFiles.h"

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

TEST (RecordingManager, KeepsTheTakeInTheApplicationDataFolderAndMakesTheRecordingsFolder)
{
    const auto folder = StateFiles::getProductDocumentsFolder().getChildFile ("Recordings");
    folder.deleteRecursively();

    const RecordingManager manager;

    EXPECT_EQ (manager.temporaryFile, Recorder::getTemporaryRecordingFile());
    EXPECT_EQ (manager.temporaryFile.getFileName(), "TmpRec.wav");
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
    linked.recordTake (10);
    auto& manager = *linked.manager;
    const auto folder = manager.recordingsFolder;

    for (const auto* expected : { "take.wav", "take_1.wav", "take_2.wav" })
    {
        const auto written = manager.saveToFile ("take");
        EXPECT_EQ (written, folder.getChildFile (expected));
        EXPECT_TRUE (written.hasIdenticalContentTo (manager.temporaryFile)) << expected;
    }

    EXPECT_EQ (fileNames (folder), (std::vector<std::string> { "take.wav", "take_1.wav", "take_2.wav" }));

    // Whatever already has a name keeps it, also when it is not a take: N and N_1 exist here.
    folder.getChildFile ("mine.wav").replaceWithText ("not a take");
    folder.getChildFile ("mine_1.wav").createDirectory();
    EXPECT_EQ (manager.saveToFile ("mine"), folder.getChildFile ("mine_2.wav"));
    EXPECT_EQ (folder.getChildFile ("mine.wav").loadFileAsString(), "not a take");
    EXPECT_TRUE (folder.getChildFile ("mine_1.wav").isDirectory());

    // The default name the save popup proposes is a plain file name.
    EXPECT_EQ (manager.saveToFile ("2024_03_05_02-07PM"), folder.getChildFile ("2024_03_05_02-07PM.wav"));

    // The take stays where it was for the next recording to replace.
    EXPECT_TRUE (manager.temporaryFile.existsAsFile());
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
    manager.recordingsFolder.deleteRecursively();
    EXPECT_EQ (manager.saveToFile ("again"), manager.recordingsFolder.getChildFile ("again.wav"));
}

TEST (RecordingManager, ANewTakeThatCannotStartLeavesNoOldTakeToSave)
{
    LinkedManager linked;
    linked.recordTake (5);
    auto& manager = *linked.manager;
    ASSERT_TRUE (manager.temporaryFile.existsAsFile());

    // Without a sample rate the recorder cannot record.
    linked.device.processor->recorder.setSampleRate (0.0);
    manager.startRecording();
    manager.stopRecording();

    EXPECT_FALSE (manager.temporaryFile.exists());
    EXPECT_EQ (manager.saveToFile ("stale"), juce::File());
}

TEST (RecordingManager, GoingMidRecordingEndsTheTakeBeforeDeletingItsFile)
{
    LinkedManager linked;
    auto& recorder = linked.device.processor->recorder;
    const auto temporaryFile = linked.manager->temporaryFile;

    linked.manager->startRecording();
    linked.device.runBlocks (5);
    ASSERT_TRUE (recorder.isRecording());

    linked.manager.reset();

    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (temporaryFile.exists());

    // The blocks after it go nowhere: no writer brings the file back or keeps one open.
    linked.device.runBlocks (5);
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (temporaryFile.exists());
}

TEST (RecordingManager, OnlyALinkedManagerDeletesTheTemporaryFile)
{
    const auto temporaryFile = Recorder::getTemporaryRecordingFile();
    ASSERT_TRUE (temporaryFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (temporaryFile.replaceWithText ("another instance's take"));

    // A plug-in editor's manager: it never recorded, so the file is not its own.
    {
        RecordingManager unlinked;
        unlinked.startRecording();
        unlinked.stopRecording();
        EXPECT_FALSE (unlinked.isRecording());
    }
    EXPECT_TRUE (temporaryFile.existsAsFile());

    {
        Recorder recorder;
        RecordingManager linked;
        linked.setup (&recorder);
    }
    EXPECT_FALSE (temporaryFile.exists());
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
