/*
 * Tests the About window of the test editor. It checks the window's texts and which optional lines
 * are shown, its layout as fractions of the editor height, and rendered snapshots compared pixel
 * by pixel against the background colour. OpenAbout builds a processor for a given wrapper type,
 * opens an editor on it, makes the editor visible and opens the About window. The layout and
 * snapshot tests open one VST3 and one stand-alone window, run the same checks on both, and branch
 * on vstLineShown.
 */
#include "tests/framework/gui/editor/EditorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace editortest;
using namespace guitest;

namespace
{
    /** The About window opened in a 1250 × 706 test editor of the given wrapper type. */
    struct OpenAbout
    {
        // Members are initialised in declaration order, so processor exists before the editor
        // opens on it. The about reference binds last, to the window the editor already holds.
        explicit OpenAbout (juce::AudioProcessor::WrapperType type)
            : processor (makeProcessor (type)), editor (openEditor (*processor))
        {
            editor->setVisible (true);
            editor->openAbout();
        }

        std::unique_ptr<TestProcessor> processor;
        OpenEditor editor;
        // This reference is only valid while editor is alive, so it must stay declared after
        // editor.
        VanticAboutWindow& about = editor->aboutWindow;
    };

    void savePicture (const juce::Image& image, const juce::String& name)
    {
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
        // JUCE's FileOutputStream appends to an existing file, so the old picture is removed
        // first. Otherwise the new PNG would follow the previous one's bytes.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** The number of pixels in a band of the window that differ from its background. */
    int markedPixels (const juce::Image& image, juce::Rectangle<int> band, juce::Colour background)
    {
        int marked = 0;

        // The band is half-open, so its bottom row and right column are not counted, and an empty
        // band gives 0. A pixel is marked when its RGB differs from the background by more than 8.
        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
                if (! rgbNear (image.getPixelAt (x, y), background, 8))
                    ++marked;

        return marked;
    }
}

TEST (VanticAboutWindow, NamesTheProductVersionAndMakerWithTheBuildYear)
{
    VanticAboutWindow about;
    EXPECT_EQ (about.nameLabel.getText(), "Morvalden");
    EXPECT_EQ (about.versionLabel.getText(), "v 0.9.5");
    // A string in __DATE__ form yields the maker's name followed by that string's year.
    EXPECT_EQ (VanticAboutWindow::companyText ("Oct 16 2025"), "Vantic DSP 2025");
    EXPECT_EQ (about.companyLabel.getText(), VanticAboutWindow::companyText (__DATE__));
    EXPECT_EQ (about.linkButton.linkText, "www.vantic-dsp.com");
    EXPECT_TRUE (about.creditLabel.isVisible());
    EXPECT_FALSE (about.vstLabel.isVisible());
    EXPECT_FALSE (about.additionalTextLabel.isVisible());
    // By default only the credit line counts as shown. Setting additional text adds a second line.
    EXPECT_EQ (about.getNumOptionalLinesShown(), 1);

    about.setAdditionalText ("Beta");
    EXPECT_EQ (about.getNumOptionalLinesShown(), 2);
    EXPECT_TRUE (about.additionalTextLabel.isVisible());
}

TEST (VanticAboutWindow, LaysOutFromTheEditorsHeightAndLiftsTheFooterForTheTrademarkLine)
{
    OpenAbout vst3 (juce::AudioProcessor::wrapperType_VST3);
    OpenAbout standalone (juce::AudioProcessor::wrapperType_Standalone);
    // S is the unit for most vertical sizes. For example, the name label is 0.08 S = 36.71 and the
    // icon is 0.2 S = 91.78.
    const auto S = 0.65f * 706.0f; // 458.9

    for (auto* open : { &vst3, &standalone })
    {
        auto& about = open->about;
        const auto shown = about.vstLineShown;
        SCOPED_TRACE (shown ? "VST3" : "stand-alone");
        const auto H = about.heightFloat, oy = about.offsetFloat.y, ox = about.offsetFloat.x, W = about.widthFloat;

        EXPECT_NEAR (W, 0.72f * 706.0f, 0.01f);
        // The window is 0.6 × 706 = 423.6 high with the trademark line and 0.525 × 706 = 370.65
        // without it.
        EXPECT_NEAR (H, (shown ? 0.6f : 0.525f) * 706.0f, 0.01f);
        EXPECT_NEAR (about.nameLabel.heightFloat, 36.71f, 0.01f);
        EXPECT_NEAR (about.iconSize, 91.78f, 0.01f);
        EXPECT_TRUE (rectNear (floatBounds (about.nameLabel), { ox, oy + 0.062f * S, W, 0.08f * S }));
        EXPECT_TRUE (rectNear (floatBounds (about.creditLabel), { ox, oy + 0.47f * S, W, 0.084f * S }));

        // With the trademark line shown, the company label, link and logo all rise by 0.065 S ≈
        // 29.83. Without it they are placed from the bottom of the shorter window.
        const auto lift = shown ? 0.065f * S : 0.0f;
        EXPECT_TRUE (rectNear (floatBounds (about.companyLabel), { ox, oy + H - 0.2f * S - lift - 0.02f * S, W, 0.04f * S }));
        EXPECT_TRUE (rectNear (floatBounds (about.linkButton), { ox + W / 2 - 0.175f * S, oy + H - 0.13f * S - lift - 0.025f * S,
                                                                 0.35f * S, 0.05f * S }));
        EXPECT_NEAR (about.logoCentreY, oy + H - 0.055f * S - lift, 0.01f);

        if (shown)
        {
            EXPECT_TRUE (rectNear (floatBounds (about.vstLabel), { ox, oy + 0.97f * H - 0.022f * S, W, 0.022f * S }));
        }
    }
}

TEST (VanticAboutWindow, SnapshotsShowTheTrademarkLineOnlyInVst3)
{
    OpenAbout vst3 (juce::AudioProcessor::wrapperType_VST3);
    OpenAbout standalone (juce::AudioProcessor::wrapperType_Standalone);
    juce::SharedResourcePointer<VanticColors> colours;
    const auto background = colours->slot (111);
    const auto S = 0.65f * 706.0f;

    for (auto* open : { &vst3, &standalone })
    {
        auto& about = open->about;
        const auto image = snapshot (about);
        // Saves the whole editor's snapshot to the working directory under a name that depends on
        // the wrapper type. Nothing is asserted about the saved file.
        savePicture (snapshot (*open->editor), about.vstLineShown ? "about_vst3_1250x706.png" : "about_standalone_1250x706.png");

        // The trademark line's band, 0.97 H up to 0.022 S above it, holds text in VST3; in
        // the stand-alone app the strip below the logo stays empty.
        const auto H = about.heightFloat, oy = about.offsetFloat.y, W = about.widthFloat;

        if (about.vstLineShown)
        {
            // The band is rounded to whole pixels and then loses a row at each edge, so only rows
            // inside the trademark line's band are counted.
            const auto band = juce::Rectangle<float> (0.0f, oy + 0.97f * H - 0.022f * S, W, 0.022f * S).toNearestInt().reduced (0, 1);
            EXPECT_GT (markedPixels (image, band, background), 100);
        }
        else
        {
            const auto logoBottom = about.logoCentreY + about.logoHeight / 2;
            // The strip runs from one pixel below the logo to one pixel above the window's bottom.
            // It stops 0.02 × 1250 = 25 px short of the window's right edge.
            const auto strip = juce::Rectangle<float> (0.0f, logoBottom + 1.0f, W - 0.02f * 1250.0f, oy + H - logoBottom - 2.0f).toNearestInt();
            EXPECT_EQ (markedPixels (image, strip, background), 0);
        }

        // Name, icon and credit are drawn in both.
        EXPECT_GT (markedPixels (image, floatBounds (about.nameLabel).toNearestInt(), background), 100);
        const auto icon = juce::Rectangle<float> (about.widthFloat / 2 - about.iconSize / 2, about.iconCentreY - about.iconSize / 2,
                                                  about.iconSize, about.iconSize)
                              .toNearestInt();
        // The icon must differ from the background on more than a quarter of its square, not just
        // on a thin outline.
        EXPECT_GT (markedPixels (image, icon, background), icon.getWidth() * icon.getHeight() / 4);
        EXPECT_GT (markedPixels (image, floatBounds (about.creditLabel).toNearestInt(), background), 100);
    }
}
