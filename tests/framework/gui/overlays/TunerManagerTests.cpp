#include <gtest/gtest.h>

#include "product/PluginProcessor.h"
#include "tests/support/TestHelpers.h"
#include "tests/framework/gui/overlays/TunerNewsTestSupport.h"
#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/overlays/TunerManager.h"

using namespace guitest;
using namespace tunernewstest;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 400;
    constexpr int samplesPerTick = 1600; // one tick of the editor's 30 Hz timer

    /** The tuner's pieces as the editor holds them, in a plain parent, with the product's
        processor behind them. */
    struct TunerEditor : StandInEditor
    {
        explicit TunerEditor (Processor& p)
            : StandInEditor (1250, 706, editorBackground),
              processor (p),
              window (p.apvts),
              manager (std::make_unique<TunerManager> (&p.tuner, &window, &tunerButton, &veil))
        {
            addChildComponent (veil);
            addChildComponent (window);
            addAndMakeVisible (tunerButton);
            veil.setBounds (getLocalBounds());
            tunerButton.setBoundsFloat (1200.0f, 10.0f, 30.0f, 30.0f);

            manager->placeTunerWindow = [this] { placeTunerWindow (window, *this); };
            manager->setLambdas();
        }

        /** One tick: the audio of a tick through processBlock, then the manager's poll.
            Returns the loudest output sample of the tick. */
        float tick (double frequency, float amplitude = 0.5f)
        {
            const auto loudest = testhelpers::playSine (processor, frequency, amplitude, sampleRate, samplesPerTick,
                                                        blockSize, position);

            if (manager != nullptr)
                manager->getTunerPitch();

            return loudest;
        }

        /** Ticks of silence. */
        float silentTick() { return tick (0.0, 0.0f); }

        Processor& processor;
        VanticBackgroundVeil veil;
        TunerWindow window;
        VanticTolveTopIconButton tunerButton { "tuner" };
        std::unique_ptr<TunerManager> manager;
        int position = 0;
    };

    /** Ticks of an A2 (110 Hz) until the window shows a note; the number of ticks taken. */
    int ticksUntilANoteShows (TunerEditor& e, int cap = 20)
    {
        for (int ticks = 1; ticks <= cap; ++ticks)
        {
            e.tick (110.0);

            if (! e.window.noNote)
                return ticks;
        }

        return cap + 1;
    }

    std::unique_ptr<Processor> preparedProcessor()
    {
        auto p = std::make_unique<Processor>();
        p->prepareToPlay (sampleRate, blockSize);
        return p;
    }
}

TEST (TunerManager, TheTunerButtonOpensTheWindowAndSwitchesTheFeedOn)
{
    auto p = preparedProcessor();
    TunerEditor e (*p);
    p->tuner.setMuteOutput (true); // left on from an earlier opening

    EXPECT_FALSE (e.window.isVisible());
    EXPECT_FALSE (p->tuner.isEnabled());

    click (e.tunerButton, leftButton);

    EXPECT_TRUE (e.window.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    EXPECT_TRUE (p->tuner.isEnabled());
    EXPECT_TRUE (e.window.muteButton.getToggleState());
    EXPECT_EQ (e.window.getBoundsInEditor (1250.0f, 706.0f).getWidth(), e.window.widthFloat);
    EXPECT_EQ (e.getChildComponent (e.getNumChildComponents() - 1), &e.window);

    // The close button closes it and switches the feed off.
    click (e.window.quitButton, leftButton);
    EXPECT_FALSE (e.window.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
    EXPECT_FALSE (p->tuner.isEnabled());
    EXPECT_TRUE (p->tuner.isMuteOutputOn());
}

TEST (TunerManager, ShowsThePlayedNoteAndMutesTheOutputUntilTheWindowCloses)
{
    auto p = preparedProcessor();
    TunerEditor e (*p);

    // Closed: the poll does nothing, and the sound passes.
    for (int i = 0; i < 5; ++i)
        EXPECT_GT (e.tick (110.0), 0.0f);

    EXPECT_TRUE (e.window.noNote);

    click (e.tunerButton, leftButton);

    // The first analysis needs 4096 samples (and a few milliseconds of filter warm-up).
    const auto ticks = ticksUntilANoteShows (e);
    EXPECT_LE (ticks, 4);
    EXPECT_EQ (e.window.noteText, "A");
    EXPECT_EQ (e.window.accuracyClass, 0);
    EXPECT_LT (std::abs (e.window.centsFraction), 0.01f);

    // MUTE: once the chain's memory of the sound before has run out, the output is silent;
    // the tuner still hears the input.
    click (e.window.muteButton, leftButton);
    EXPECT_TRUE (p->tuner.isMuteOutputOn());

    for (int i = 0; i < 3; ++i)
        e.tick (110.0);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e.tick (110.0), 0.0f) << "tick " << i;

    EXPECT_EQ (e.window.noteText, "A");

    // Closing lets the signal through again; MUTE stays stored for the next opening.
    click (e.window.quitButton, leftButton);
    e.tick (110.0);
    EXPECT_GT (e.tick (110.0), 0.01f);

    click (e.tunerButton, leftButton);
    EXPECT_TRUE (e.window.muteButton.getToggleState());

    for (int i = 0; i < 3; ++i)
        e.tick (110.0);

    EXPECT_EQ (e.tick (110.0), 0.0f);

    // A closing editor destroys the manager with the window still open: the feed goes off.
    e.manager.reset();
    EXPECT_FALSE (p->tuner.isEnabled());
    EXPECT_GT (e.tick (110.0), 0.01f);
}

TEST (TunerManager, SilenceClearsTheNoteAfterFifteenPollsWhileTheWindowIsOpen)
{
    auto p = preparedProcessor();
    TunerEditor e (*p);
    click (e.tunerButton, leftButton);
    ASSERT_LE (ticksUntilANoteShows (e), 4);

    for (int i = 0; i < 14; ++i)
        e.silentTick();

    EXPECT_EQ (e.window.noteText, "A");
    EXPECT_TRUE (p->tuner.isInputSilent());

    e.silentTick();
    EXPECT_EQ (e.window.noteText, "-");
    EXPECT_TRUE (e.window.noNote);

    // Between openings the window keeps what it showed: polls while closed count nothing.
    ASSERT_LE (ticksUntilANoteShows (e), 4);
    click (e.window.quitButton, leftButton);

    for (int i = 0; i < 30; ++i)
        e.silentTick();

    EXPECT_EQ (e.window.noteText, "A");
    EXPECT_EQ (e.window.noSignalCount, 0);
}
