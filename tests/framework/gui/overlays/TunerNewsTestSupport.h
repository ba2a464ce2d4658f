#pragma once

#include "tests/support/GuiTestSupport.h"
#include "framework/gui/overlays/TunerWindow.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/overlays/WebsiteNewsPopup.h"
#include "framework/news/WebsiteNewsManager.h"
#include "framework/processor/ParameterIds.h"
#include "framework/tuner/PitchMPM.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tunernewstest
{
    /** The editor's background colour (palette slot 110). */
    inline const juce::Colour editorBackground { 0xff0a0a0a };

    /** Places the tuner window as the editor's popup layout does. */
    inline void placeTunerWindow (TunerWindow& window, const juce::Component& editor)
    {
        const auto b = TunerWindow::getBoundsInEditor ((float) editor.getWidth(), (float) editor.getHeight());
        window.setBoundsFloat (b.getX(), b.getY(), b.getWidth(), b.getHeight());
    }

    /** Places the news strip as the editor does: full width, 0.035 of the height, at the bottom. */
    inline void placeNewsStrip (WebsiteNewsPopup& strip, const juce::Component& editor)
    {
        const auto w = (float) editor.getWidth(), h = (float) editor.getHeight();
        strip.setBoundsFloat (0.0f, h - 0.035f * h, w, 0.035f * h);
    }

    /** A processor holding only the reference-pitch parameter. */
    struct PitchParameterHost : testhelpers::ParameterHolder
    {
        PitchParameterHost() : ParameterHolder (createLayout()) {}

        static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { TUNER_PITCH_ID, 1 }, TUNER_PITCH_NAME,
                                                                     juce::NormalisableRange<float> (370.0f, 520.0f, 1.0f), 440.0f));
            return layout;
        }

        float pitch() const { return state.getRawParameterValue (TUNER_PITCH_ID)->load(); }

        void setPitch (float hz)
        {
            auto* parameter = state.getParameter (TUNER_PITCH_ID);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (hz));
        }
    };

    /** The frequency the detector reports for a note played cents away from 440 Hz: twice
        the played one, as its window holds every second input sample. */
    inline float detectedA (double cents)
    {
        return (float) (2.0 * 440.0 * std::pow (2.0, cents / 1200.0));
    }

    /** The news strip and manager connected as the editor connects them, with a link opener
        that only records the addresses it is given. */
    struct NewsEditor : guitest::StandInEditor
    {
        explicit NewsEditor (WebsiteNewsGetter& getter, int w = 1250, int h = 706)
            : StandInEditor (w, h, editorBackground),
              manager (std::make_shared<WebsiteNewsManager> (&getter))
        {
            strip.backgroundColour = juce::Colours::maroon;
            strip.openLink = [this] (const juce::String& address) {
                opened.add (address);
                return true;
            };

            addChildComponent (strip);
            placeNewsStrip (strip, *this);
            connectNewsStrip (*manager, strip, [this] (bool visible) { strip.setVisible (visible); });
        }

        std::shared_ptr<WebsiteNewsManager> manager;
        WebsiteNewsPopup strip;
        juce::StringArray opened;
    };
}
