#include <gtest/gtest.h>

#include "tests/framework/app/AppProcessSupport.h"
#include "tests/framework/state/StateTestSupport.h"

#include <map>
#include <vector>

namespace
{
    using statetest::stateBlock;

    /** The processor's state the app keeps in its settings file. */
    std::unique_ptr<juce::XmlElement> savedProcessorState (const juce::File& home)
    {
        juce::PropertiesFile settings (shelltest::expectedSettingsFile (home), juce::VanticStandaloneFilterWindow::getSettingsOptions());
        juce::MemoryBlock block;

        if (! block.fromBase64Encoding (settings.getValue ("filterState")))
            return {};

        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    float savedValue (const juce::XmlElement& state, const juce::String& id)
    {
        const auto* child = state.getChildByAttribute ("id", id);
        return child != nullptr ? (float) child->getDoubleAttribute ("value", -1.0) : -1.0f;
    }

    /** Preset B in the user's preset folder: it holds the amp's gain at 5. */
    void seedPresetB (const juce::File& home)
    {
        const auto presets = home.getChildFile ("Documents/Vantic DSP/Morvalden/Presets");
        ASSERT_TRUE (presets.createDirectory());
        const auto preset = stateBlock ({ { "PresetName", "B" } }, { { "morvalden-gain", 5.0f } });
        ASSERT_TRUE (presets.getChildFile ("B.xml").replaceWithData (preset.getData(), preset.getSize()));
    }

    /** Presets in the user's preset folder, each holding its own output gain. */
    void seedPresets (const juce::File& home, const std::vector<std::pair<juce::String, float>>& presets)
    {
        const auto folder = home.getChildFile ("Documents/Vantic DSP/Morvalden/Presets");
        ASSERT_TRUE (folder.createDirectory());

        for (const auto& [name, outputGain] : presets)
        {
            const auto preset = stateBlock ({ { "PresetName", name } }, { { "output-gain", outputGain } });
            ASSERT_TRUE (folder.getChildFile (name + ".xml").replaceWithData (preset.getData(), preset.getSize()));
        }
    }

    /** The sound the app last ended with, as its settings file keeps it. */
    void seedSavedSound (const juce::File& home, const juce::MemoryBlock& state)
    {
        apptest::seedSettings (home, [&] (juce::PropertiesFile& settings) { settings.setValue ("filterState", state.toBase64Encoding()); });
    }

    /** The preset bar's "next preset" button (or, with next false, "previous"), in window
        coordinates. The bar lies in the middle of the editor's top, 0.3 of its width, 0.017
        of its height from the top and 0.029 high; its buttons are squares of 0.99 of the bar's
        height, and "next" and "previous" lie a quarter of that height right and left of the
        preset list, which is 8.8 buttons wide around the bar's centre
        (PresetManagerComponent's layout). */
    juce::Point<int> nextPresetButton (const apptest::OpenedApp& app, bool next = true)
    {
        const auto W = (float) apptest::OpenedApp::editorWidth, H = (float) apptest::OpenedApp::editorHeight;
        const auto barHeight = 0.029f * H, button = 0.99f * barHeight, gap = 0.25f * barHeight;
        const auto offset = 4.4f * button + gap + 0.5f * button;
        return app.inEditor ({ 0.5f * W + (next ? offset : -offset), 0.017f * H + 0.5f * barHeight });
    }
}

TEST (StandaloneAppPresets, ARestartKeepsTheSoundTheAppEndedWith)
{
    apptest::OpenedApp app ("app-restart-keeps-the-sound");

    // Preset B holds the amp's gain at 5. The app last ended with B current and unmarked but
    // the gain turned to 7.4: an earlier version did not mark the preset for the amp's knobs,
    // so its users' settings files hold such states.
    ASSERT_NO_FATAL_FAILURE (seedPresetB (app.home));
    ASSERT_NO_FATAL_FAILURE (seedSavedSound (app.home, stateBlock ({ { "PresetName", "B" }, { "presetWasModified", "0" }, { "lastUIWidth", "1250" }, { "lastUIHeight", "706" } },
                                                                   { { "morvalden-gain", 7.4f }, { "output-gain", -2.0f } })));

    // Started with its window shown and the editor open, then ended as a logout ends it;
    // twice, as a user restarts the app day after day.
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE ("run " + juce::String (run));
        ASSERT_NO_FATAL_FAILURE (app.open());
        ASSERT_NO_FATAL_FAILURE (app.endCleanly());

        const auto saved = savedProcessorState (app.home);
        ASSERT_NE (saved, nullptr) << app.log();
        EXPECT_NEAR (savedValue (*saved, "morvalden-gain"), 7.4f, 1e-4f) << "the gain went back to B's";
        EXPECT_NEAR (savedValue (*saved, "output-gain"), -2.0f, 1e-4f);
        EXPECT_EQ (saved->getStringAttribute ("PresetName"), "B");
    }
}

TEST (StandaloneAppPresets, ASavedSoundWithAnEndlessPresetNameOpensAndEndsPromptly)
{
    apptest::OpenedApp app ("app-endless-preset-name");

    // A damaged or hostile settings file: the preset name of the saved sound runs to 20,000
    // characters, where the save popup takes 35.
    const auto longName = juce::String::repeatedString ("Crunch ", 3000).substring (0, 20000);
    ASSERT_NO_FATAL_FAILURE (seedSavedSound (app.home, stateBlock ({ { "PresetName", longName }, { "presetWasModified", "0" }, { "lastUIWidth", "1250" }, { "lastUIHeight", "706" } },
                                                                   { { "output-gain", -2.0f } })));

    ASSERT_NO_FATAL_FAILURE (app.open());

    // Asked to end, as a logout asks, it ends at once: its window is not stuck measuring the name.
    ::kill (app.app->getPid(), SIGTERM);
    const auto status = app.app->waitForExit (std::chrono::seconds (5));
    ASSERT_TRUE (status.has_value()) << "still running 5 s after SIGTERM";
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << app.log();

    // The sound is kept, under the name cut to what the save popup takes.
    const auto saved = savedProcessorState (app.home);
    ASSERT_NE (saved, nullptr) << app.log();
    EXPECT_EQ (saved->getStringAttribute ("PresetName"), longName.substring (0, 35));
    EXPECT_NEAR (savedValue (*saved, "output-gain"), -2.0f, 1e-4f);
}

TEST (StandaloneAppPresets, AChangedSoundIsWrittenWithinSecondsWhileTheAppRuns)
{
    apptest::OpenedApp app ("app-sound-written-soon");

    // Preset B holds the amp's gain at 5; the app starts without a preset and the gain at 7.4.
    ASSERT_NO_FATAL_FAILURE (seedPresetB (app.home));
    ASSERT_NO_FATAL_FAILURE (seedSavedSound (app.home, stateBlock ({ { "PresetName", "Default" } }, { { "morvalden-gain", 7.4f } })));

    ASSERT_NO_FATAL_FAILURE (app.open());

    // The user steps to the next preset, B, and goes on playing. Within two seconds of that
    // change the settings on disk hold the new sound, with the app still running, so a crash,
    // a kill or a power cut from then on loses nothing of it. Counted from the click, with 3 s
    // more for a busy machine; each write of the file is looked at as it lands.
    const auto holdsB = [&] {
        const auto saved = savedProcessorState (app.home);
        return saved != nullptr && saved->getStringAttribute ("PresetName") == "B" && std::abs (savedValue (*saved, "morvalden-gain") - 5.0f) < 1e-4f;
    };

    constexpr auto claim = std::chrono::seconds (2), margin = std::chrono::seconds (3);
    const auto settingsFile = shelltest::expectedSettingsFile (app.home);
    apptest::FolderWatch writes (settingsFile.getParentDirectory(), IN_CLOSE_WRITE | IN_MOVED_TO);

    const auto next = nextPresetButton (app);
    const auto changed = apptest::Clock::now();
    app.display.click (app.window, next.x, next.y);

    const auto written = writes.waitFor (settingsFile.getFileName(), changed + claim + margin, holdsB);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (apptest::Clock::now() - changed).count();
    EXPECT_TRUE (written) << "the settings did not hold preset B " << took << " ms after the change; the app said:\n" << app.log();

    if (written)
        std::cout << "the changed sound was written " << took << " ms after the change\n";

    EXPECT_FALSE (app.app->waitForExit (std::chrono::seconds (0)).has_value()) << "the app ended";

    ::kill (app.app->getPid(), SIGKILL);
    ASSERT_TRUE (app.app->waitForExit (std::chrono::seconds (60)).has_value());
    EXPECT_TRUE (holdsB());
}

TEST (StandaloneAppPresets, ASavedSoundIsReadUpToTheStateCapAndKeptAsideAboveIt)
{
    // The sound a user left (the output gain at -12 dB), as the processor writes it, padded
    // with a comment: to the largest state the processor reads, and to 66,000 bytes.
    const auto [sound, defaultOutputGain] = [] {
        Processor processor;
        const auto defaultGain = statetest::plain (processor, "output-gain");
        statetest::setPlain (processor, "output-gain", -12.0f);
        return std::pair (statetest::hostState (processor), defaultGain);
    }();

    for (const auto bytes : { StateAndPresetManager::maxStateBytes, (size_t) 66000 })
    {
        const auto readable = bytes <= StateAndPresetManager::maxStateBytes;
        SCOPED_TRACE (juce::String (bytes) + " bytes");

        apptest::OpenedApp app (readable ? "app-saved-sound-at-the-cap" : "app-saved-sound-over-the-cap");
        const auto padded = testsupport::paddedWithAComment (sound, bytes);
        ASSERT_EQ (padded.getSize(), bytes);
        ASSERT_NO_FATAL_FAILURE (seedSavedSound (app.home, padded));

        ASSERT_NO_FATAL_FAILURE (app.open());
        ASSERT_NO_FATAL_FAILURE (app.endCleanly());

        // Read, the sound stays; not read, the file that holds it is kept beside the new one,
        // and the app starts from its defaults.
        const auto saved = savedProcessorState (app.home);
        ASSERT_NE (saved, nullptr) << app.log();
        EXPECT_NEAR (savedValue (*saved, "output-gain"), readable ? -12.0f : defaultOutputGain, 1e-4f);

        const auto settingsFile = shelltest::expectedSettingsFile (app.home);
        const auto kept = settingsFile.getSiblingFile (settingsFile.getFileName() + ".bad");
        EXPECT_EQ (kept.existsAsFile(), ! readable);

        if (! readable)
        {
            const juce::PropertiesFile keptSettings (kept, juce::VanticStandaloneFilterWindow::getSettingsOptions());
            EXPECT_TRUE (keptSettings.getValue ("filterState") == padded.toBase64Encoding()) << kept.getFullPathName() << " does not hold the sound";
        }
    }
}

TEST (StandaloneAppPresets, PreviousAndNextStepThroughThePresetsInNameOrder)
{
    apptest::OpenedApp app ("app-presets-in-name-order");

    // Names whose order ignores case and reads numbers by value; the file system returns them
    // in an order of its own.
    const std::vector<std::pair<juce::String, float>> inOrder { { "A", -1.0f }, { "b", -2.0f }, { "c", -3.0f }, { "Lead 2", -4.0f }, { "Lead 10", -5.0f } };
    ASSERT_NO_FATAL_FAILURE (seedPresets (app.home, inOrder));
    ASSERT_NO_FATAL_FAILURE (seedSavedSound (app.home, stateBlock ({ { "PresetName", "Default" } }, { { "output-gain", 0.0f } })));

    ASSERT_NO_FATAL_FAILURE (app.open());

    // Each click loads the next preset; the app writes its sound within seconds, so the
    // settings file tells which preset the click loaded.
    const auto holds = [&] (const std::pair<juce::String, float>& preset) {
        const auto saved = savedProcessorState (app.home);
        return saved != nullptr && saved->getStringAttribute ("PresetName") == preset.first
               && std::abs (savedValue (*saved, "output-gain") - preset.second) < 1e-4f;
    };

    auto steps = inOrder;
    steps.push_back (inOrder.front()); // next wraps from the last to the first
    steps.push_back (inOrder.back());  // and previous from the first to the last

    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto next = i < steps.size() - 1;
        const auto button = nextPresetButton (app, next);
        app.display.click (app.window, button.x, button.y);

        EXPECT_TRUE (app.waitUntil ([&] { return holds (steps[i]); }, std::chrono::seconds (30)))
            << (next ? "next" : "previous") << " did not load " << steps[i].first << "; the settings hold "
            << [&] { const auto saved = savedProcessorState (app.home); return saved != nullptr ? saved->getStringAttribute ("PresetName") : juce::String ("nothing"); }();
    }

    ASSERT_NO_FATAL_FAILURE (app.endCleanly());
}
