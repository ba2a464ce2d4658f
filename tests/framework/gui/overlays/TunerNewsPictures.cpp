// Renders the tuner window over the dimmed editor with the news strip along the bottom, at
// two editor sizes, into one PNG for a person to look at: tuner_news_pictures [output.png]

#include <juce_gui_basics/juce_gui_basics.h>

#include "framework/gui/overlays/TunerWindow.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/overlays/WebsiteNewsPopup.h"
#include "framework/news/WebsiteNewsManager.h"
#include "framework/processor/ParameterIds.h"

#include "tests/support/ParameterHolder.h"

#include <cmath>
#include <iostream>

namespace
{
    // Holds only the reference-pitch parameter the window reads: 370–520 Hz in 1 Hz steps,
    // defaulting to 440.
    juce::AudioProcessorValueTreeState::ParameterLayout pitchLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { TUNER_PITCH_ID, 1 }, TUNER_PITCH_NAME,
                                                                 juce::NormalisableRange<float> (370.0f, 520.0f, 1.0f), 440.0f));
        return layout;
    }

    /** An editor-sized scene: background, veil, the open tuner window and the news strip. */
    struct Scene : juce::Component
    {
        // Builds one picture. The window sits at the editor's layout bounds for w × h and shows
        // detectedFrequency with mute set as given, and the news strip fills the bottom 3.5 % of
        // the height.
        Scene (int w, int h, float detectedFrequency, bool muted, const juce::String& news)
            : window (parameters.state)
        {
            setSize (w, h);
            addAndMakeVisible (veil);
            addAndMakeVisible (window);
            addAndMakeVisible (strip);

            veil.setBoundsFloat (0.0f, 0.0f, (float) w, (float) h);
            const auto b = TunerWindow::getBoundsInEditor ((float) w, (float) h);
            window.setBoundsFloat (b.getX(), b.getY(), b.getWidth(), b.getHeight());
            window.setNote (detectedFrequency);
            // dontSendNotification sets the look without running the button's click handling.
            window.muteButton.setToggleState (muted, juce::dontSendNotification);

            strip.backgroundColour = juce::Colours::maroon;
            strip.linkButton.setLinkText (news);
            strip.setBoundsFloat (0.0f, (float) h - 0.035f * (float) h, (float) w, 0.035f * (float) h);
        }

        void paint (juce::Graphics& g) override
        {
            // Palette slots from the shared colour set; the inset block gives the veil something
            // visible to darken.
            g.fillAll (colours->slot (110));

            // Something to dim: a panel-like block and a caption.
            g.setColour (colours->slot (134));
            // Inset by 8 % of the width at each side and 20 % of the height at top and bottom.
            g.fillRect (getLocalBounds().toFloat().reduced (0.08f * (float) getWidth(), 0.2f * (float) getHeight()));
        }

        testhelpers::ParameterHolder parameters { pitchLayout() };
        juce::SharedResourcePointer<VanticColors> colours;
        VanticBackgroundVeil veil;
        TunerWindow window;
        WebsiteNewsPopup strip;
    };

    // Twice the played frequency, cents away from noteHz. For example, detected (12, 440) = 880 ×
    // 2^0.01 ≈ 886.1 Hz.
    float detected (double cents, double noteHz)
    {
        return (float) (2.0 * noteHz * std::pow (2.0, cents / 1200.0));
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // Uses the first argument as the output path if given, otherwise tuner_news.png in the working
    // directory.
    const juce::File out (argc > 1 ? juce::String (argv[1]) : juce::File::getCurrentWorkingDirectory().getChildFile ("tuner_news.png").getFullPathName());

    Scene large (1250, 706, detected (12.0, 440.0), false, "New cabinet pack out now");
    // 1000 × 565 keeps nearly the larger scene's aspect ratio; it shows the low E string 30 cents
    // flat, with mute on.
    Scene small (1000, 565, detected (-30.0, 82.4069), true, "Update available!");

    // Both pictures stacked with a 10-pixel gap: 706 + 10 + 565 = 1281 high.
    juce::Image sheet (juce::Image::ARGB, 1250, 706 + 565 + 10, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (large.createComponentSnapshot (large.getLocalBounds()), 0, 0);
        g.drawImageAt (small.createComponentSnapshot (small.getLocalBounds()), 0, 706 + 10);
    }

    // Deleted first because a FileOutputStream on an existing file writes after its old contents.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;

    // Exit code 1 if the file could not be opened or the PNG could not be written.
    if (! stream.openedOk() || ! png.writeImageToStream (sheet, stream))
    {
        std::cerr << "could not write " << out.getFullPathName() << "\n";
        return 1;
    }

    std::cout << out.getFullPathName() << "\n";
    return 0;
}
