#pragma once

#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/support/WrapperTypes.h"
#include "framework/gui/editor/VanticLegacyUpdatedEditor.h"
#include "framework/plugin/VanticLegacyUpdatedProcessor.h"

#include <memory>
#include <vector>

namespace editortest
{
    /** The framework editor with its hooks filled the way the product editor fills them:
        both bars as children, the product's layout set-up, the editor background. Records
        every size its layout ran for, and the size the state held as each layout began
        (what the host would have saved then), from the first layout of its construction on. */
    class TestEditor : public VanticLegacyUpdatedEditor
    {
    public:
        explicit TestEditor (VanticLegacyUpdatedProcessor& p)
            : VanticLegacyUpdatedEditor (p, p.apvts)
        {
            setTopBarHeightMultiplier (0.028f);
            setHorizontalUI (0.565f, 1000, 565, 4000, 2260);
            initLegacyUI();
        }

        void addSections() override
        {
            addAndMakeVisible (topSection);
            addAndMakeVisible (bottomSection);
        }

        void placeSections() override
        {
            const auto W = (float) getWidth(), H = (float) getHeight();
            topSection.setBoundsFloat (0.0f, 0.04f * H, W, 0.125f * H);
            bottomSection.setBoundsFloat (0.0f, 0.84f * H, W, 0.16f * H);
            layoutSizes.push_back ({ getWidth(), getHeight() });
            storedSizes.push_back ({ processor.presetManager.lastUIWidth.load(), processor.presetManager.lastUIHeight.load() });
        }

        /** The product's refresh hook: records whether the processor counts the editor as open. */
        void refreshUI() override
        {
            openWhileRefreshing.push_back (processor.editorIsOpen.load());
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (vanticColors->slot (110));
        }

        /** One tick of the product's 30 Hz timer, with the meters fed these peaks. */
        void tick (float inputPeak = 0.0f, float outputPeak = 0.0f)
        {
            baseTimerCallbacks();
            topSection.setInOutLevels (inputPeak, outputPeak);
        }

        std::vector<EditorSizeRule::Size> layoutSizes, storedSizes;
        std::vector<bool> openWhileRefreshing;
    };

    /** The framework processor with the test editor. */
    class TestProcessor : public VanticLegacyUpdatedProcessor
    {
    public:
        juce::AudioProcessorEditor* createEditor() override { return new TestEditor (*this); }
    };

    /** A processor as the given plug-in client builds it (wrapper type and parameter layout). */
    inline std::unique_ptr<TestProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
    {
        return testhelpers::makeProcessorFor<TestProcessor> (type);
    }

    /** Closes an editor as a plug-in wrapper does: the processor lets go of it first. */
    struct EditorCloser
    {
        void operator() (TestEditor* editor) const
        {
            editor->processor.editorBeingDeleted (editor);
            delete editor;
        }
    };

    using OpenEditor = std::unique_ptr<TestEditor, EditorCloser>;

    /** Opens the processor's editor as a plug-in wrapper does. */
    inline OpenEditor openEditor (TestProcessor& p)
    {
        return OpenEditor (static_cast<TestEditor*> (p.createEditorIfNeeded()));
    }

    /** Every control and popup an editor has only in the stand-alone app. */
    inline std::vector<juce::Component*> standaloneOnly (VanticLegacyUpdatedEditor& e)
    {
        return { &e.settingsButton, &e.settingsTooltip, &e.settingsWindow, &e.standaloneTools.recordingPopup, &e.standaloneTools.deleteRecordingPopup,
                 &e.standaloneTools.recordingIndicator, &e.standaloneTools.startRecordingButton, &e.standaloneTools.stopRecordingButton, &e.standaloneTools.recordingFolderButton,
                 &e.standaloneTools.recordingTooltip, &e.standaloneTools.recordingFolderTooltip, &e.standaloneTools.metronomeIndicator, &e.standaloneTools.metronomeButton,
                 &e.standaloneTools.bpmSlider, &e.standaloneTools.tapTempoButton, &e.standaloneTools.metronomeGainSlider, &e.standaloneTools.metronomeTooltip,
                 &e.standaloneTools.metronomeTempoTooltip, &e.standaloneTools.tapTempoTooltip, &e.standaloneTools.metronomeGainTooltip, &e.standaloneTools.studioEnvButton,
                 &e.standaloneTools.studioEnvTooltip };
    }

    inline void useInputs (juce::AudioProcessor& p, const juce::AudioChannelSet& in)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    /** Whether a press on the component itself reaches it (its children aside). */
    inline bool takesClicks (const juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self;
    }

    /** The float rectangle of a kit widget in its parent's coordinates. */
    inline juce::Rectangle<float> floatBoundsInParent (const juce::Component& c, const FloatPrecision& f)
    {
        return { (float) c.getX() + f.offsetFloat.x, (float) c.getY() + f.offsetFloat.y, f.widthFloat, f.heightFloat };
    }

    template <typename Widget>
    juce::Rectangle<float> floatBounds (const Widget& w)
    {
        return floatBoundsInParent (w, w);
    }

    /** The float rectangle of a kit widget in the coordinates of an ancestor. */
    template <typename Widget>
    juce::Rectangle<float> floatBoundsIn (const juce::Component& ancestor, const Widget& w)
    {
        const auto parentOrigin = ancestor.getLocalPoint (w.getParentComponent(), juce::Point<int>()).toFloat();
        return floatBounds (w) + parentOrigin;
    }

    inline testing::AssertionResult rectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected,
                                              float tolerance = 0.01f)
    {
        if (std::abs (actual.getX() - expected.getX()) <= tolerance && std::abs (actual.getY() - expected.getY()) <= tolerance
            && std::abs (actual.getWidth() - expected.getWidth()) <= tolerance
            && std::abs (actual.getHeight() - expected.getHeight()) <= tolerance)
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
    }
}
