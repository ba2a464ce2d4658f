/*
 * Opens and closes the editor twenty times while a second thread keeps calling prepareToPlay,
 * checking that the processor tracks its active editor. Also checks that the wrapper type decides
 * which stand-alone controls, labels and keys the editor uses.
 */
#include "tests/product/gui/ProductEditorTestSupport.h"

#include "tests/framework/gui/editor/EditorTestSupport.h"

#include <atomic>

using namespace producteditortest;

TEST (Editor, OpensAndClosesWhileTheAudioSidePrepares)
{
    auto processor = makeProcessor();
    // Prepares once before the thread starts, so the processor is ready even on the first open.
    processor->prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };
    std::atomic<int> prepares { 0 };
    std::thread audio ([&] {
        const double rates[] = { 44100.0, 48000.0, 96000.0 };

        for (int i = 0; ! done.load(); ++i)
        {
            // Cycles through 44100 Hz with 64 samples, 48000 with 128 and 96000 with 256.
            processor->prepareToPlay (rates[i % 3], 64 << (i % 3));
            prepares.fetch_add (1);
        }
    });

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE (cycle);
        const auto before = prepares.load();

        {
            auto editor = openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (processor->getActiveEditor(), editor.get());
            EXPECT_TRUE (processor->editorIsOpen.load());
            EXPECT_TRUE (editor->mainSection.isVisible());

            // A tick of the editor's timer, with the audio side preparing meanwhile.
            ASSERT_TRUE (guitest::runUntil ([&] { return prepares.load() > before; }));
            // Calls the timer callback directly instead of waiting for the timer to fire.
            editor->timerCallback();
            guitest::drainMessages();
        }

        // Leaving the scope destroys the editor, which must clear the processor's active editor
        // and its open flag.
        EXPECT_EQ (processor->getActiveEditor(), nullptr);
        EXPECT_FALSE (processor->editorIsOpen.load());
    }

    done.store (true);
    audio.join();
    // Each cycle waited for at least one new prepare, so there are at least 20 in all.
    EXPECT_GE (prepares.load(), 20);
}

TEST (Editor, StandaloneControlsAndTheTrademarkLineFollowTheWrapperType)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        const auto standalone = type == juce::AudioProcessor::wrapperType_Standalone;
        SCOPED_TRACE (standalone ? "stand-alone" : "plug-in");
        auto processor = makeProcessor (type);
        auto editor = openEditor (*processor);
        auto& e = *editor;

        // Stand-alone-only components are children of the editor only in the stand-alone build.
        for (auto* c : editortest::standaloneOnly (e))
            EXPECT_EQ (c->getParentComponent() == &e, standalone) << c->getName();

        EXPECT_EQ (e.bottomSection.studioLabel.isVisible(), standalone);
        EXPECT_EQ (e.aboutWindow.vstLineShown, ! standalone);

        // The plug-in leaves R, M and T to the host.
        if (! standalone)
        {
            // keyPressed returning false leaves the key for the host.
            for (const auto letter : { 'r', 'm', 't' })
                EXPECT_FALSE (e.keyPressed (juce::KeyPress (letter))) << letter;
        }
    }
}
