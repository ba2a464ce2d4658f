#include "tests/framework/gui/presets/PresetUiTestSupport.h"
#include "tests/support/SmallStackThread.h"

#include "framework/state/PresetNames.h"

using namespace presettest;
using namespace guitest;

namespace
{
    juce::Font listFont (float height)
    {
        juce::SharedResourcePointer<VanticFonts> fonts;
        return fonts->slot (VanticFonts::montserratRegularCopy).withHeight (height);
    }

    float widthOf (const juce::String& text, const juce::Font& font)
    {
        return juce::GlyphArrangement::getStringWidth (font, text);
    }

    /** An item as the menu draws it, on black. */
    juce::Image drawItem (TolvePresetComboBoxLookAndFeel& look, const juce::String& text, bool highlighted, bool ticked,
                          int w = 300, int h = 46, bool hasSubMenu = false)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        look.drawPopupMenuItem (g, { 0, 0, w, h }, false, true, highlighted, ticked, hasSubMenu, text, {}, nullptr, nullptr);
        return image;
    }

    /** True when no pixel of an area is lit. */
    bool isBlack (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getRed() > 24)
                    return false;

        return true;
    }

    /** From the first to the last lit column. */
    int inkWidth (const juce::Image& image)
    {
        int first = image.getWidth(), last = -1;

        for (int x = 0; x < image.getWidth(); ++x)
            if (! isBlack (image, { x, 0, 1, image.getHeight() }))
            {
                first = juce::jmin (first, x);
                last = x;
            }

        return last - first + 1;
    }

    bool sameColumns (const juce::Image& a, const juce::Image& b, int fromX, int toX)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = fromX; x < toX; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

}

TEST (TolvePresetComboBoxLookAndFeel, CentralEllipsisTakesCharactersFromTheMiddleOnly)
{
    const auto font = listFont (20.0f);

    struct Case
    {
        juce::String text;
        juce::String widthOfText;
        float extra;
        juce::String expected;
    };
    const Case cases[] = {
        { "ABCDEFGH", "ABCDEFGH", 0.0f, "ABCDEFGH" },      // fits: unchanged
        { "ABCDEFGH", "ABC...FGH", 0.0f, "ABC...FGH" },    // first step: the two middle characters go
        { "ABCDEFGH", "ABC...FGH", -0.5f, "AB...GH" },     // one more on each side
        { "ABCDEFGHI", "ABC...FGHI", 0.0f, "ABC...FGHI" }, // odd length: the middle is at 4
        { "ABCDEFGH", "A...H", 0.0f, "A...H" },
        { "ABCDEFGH", "", 1.0f, "..." }, // nothing left to take
    };

    for (const auto& c : cases)
    {
        auto text = c.text;
        const auto maxWidth = (c.widthOfText.isEmpty() ? 0.0f : widthOf (c.widthOfText, font)) + c.extra;
        insertCentralEllipsisIfNeeded (text, font, maxWidth);
        EXPECT_EQ (text, c.expected) << c.text << " in " << maxWidth;
    }
}

TEST (TolvePresetComboBoxLookAndFeel, CentralEllipsisOfAnyLengthIsQuickAndCutsNoMoreThanNeeded)
{
    const auto font = listFont (20.0f);
    const auto maxWidth = 200.0f;

    // However long the text, it is shortened by measuring a few texts about as long as the
    // width shows: 5,000 characters in all at most, where measuring a 200,000-character text
    // once is 40 times that. Past that count every text fits, so a shortening that measures
    // more ends at once with a count that says so. The work runs on a thread of its own: a
    // shortening that never ends fails the test after 20 s.
    constexpr int measuredAtMost = 5000;

    struct Shortened
    {
        juce::String text;
        int measuredCharacters = 0;
    };

    for (const auto length : { 37, 200, 20000, 200000 })
    {
        SCOPED_TRACE (length);
        juce::String text;
        text.preallocateBytes ((size_t) length);

        for (int i = 0; i < length; ++i)
            text += juce::String::charToString ((juce::juce_wchar) ("aWmi"[i % 4]));

        const auto shortened = testhelpers::resultWithin (std::chrono::seconds (20), [text, font, maxWidth] {
            Shortened result { text };
            insertCentralEllipsisIfNeeded (result.text, font, maxWidth, [&result, &font] (const juce::String& t) {
                result.measuredCharacters += t.length();
                return result.measuredCharacters <= measuredAtMost ? widthOf (t, font) : 0.0f;
            });
            return result;
        });

        if (! shortened.has_value())
            return; // failed, with the work left running

        ASSERT_LE (shortened->measuredCharacters, measuredAtMost);

        // Both ends kept around "...", within the width, and one character more of each would not fit.
        const auto left = shortened->text.upToFirstOccurrenceOf ("...", false, false);
        const auto right = shortened->text.fromFirstOccurrenceOf ("...", false, false);
        EXPECT_TRUE (text.startsWith (left) && text.endsWith (right));
        EXPECT_LE (widthOf (shortened->text, font), maxWidth);
        EXPECT_GT (widthOf (text.substring (0, left.length() + 1) + "..." + text.substring (length - right.length() - 1), font),
                   maxWidth);
    }
}

TEST (TolvePresetComboBoxLookAndFeel, ItemSizeFollowsTheBoxHeight)
{
    TolvePresetComboBoxLookAndFeel look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);

    struct Case
    {
        int boxHeight;
        int standardHeight;
        bool separator;
        float fontHeight;
        int expectedHeight;
    };
    const Case cases[] = {
        { 40, 60, false, 22.0f, 46 }, // font 0.55 × 40 = 22, items 2.1 × 22 = 46.2
        { 20, 30, false, 11.0f, 23 },
        { 40, 20, false, 20.0f / 1.3f, 32 }, // a short standard height caps the font at 20 / 1.3
        { 40, 60, true, 22.0f, 6 },          // separators: a quarter of the font height
    };

    for (const auto& c : cases)
    {
        box.setBounds (0, 0, 300, c.boxHeight);
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize ("Clean", c.separator, c.standardHeight, w, h);
        EXPECT_EQ (h, c.expectedHeight) << c.boxHeight << " " << c.standardHeight;

        if (c.separator)
            EXPECT_EQ (w, 50);
        else
            EXPECT_EQ (w, juce::roundToInt (widthOf ("Clean", listFont (c.fontHeight))) + 2 * h) << c.boxHeight;
    }

    // The list's label is 1.5 box heights high: the menu's standard item height.
    box.setBounds (0, 0, 300, 40);
    EXPECT_FLOAT_EQ (look.menuFontHeight, 22.0f);

    // Over 40 characters, a text is measured by its 19 first and 19 last characters: what
    // lies between does not count; up to 40 it all counts.
    const auto measure = [&] (const juce::String& text) {
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize (text, false, 60, w, h);
        return w;
    };

    const juce::String ends19 ("abcdefghijklmnopqrs");
    EXPECT_EQ (measure (ends19 + "WWW" + ends19), measure (ends19 + "iii" + ends19)); // 41 characters
    EXPECT_NE (measure (ends19 + "WW" + ends19), measure (ends19 + "ii" + ends19));   // 40 characters
    EXPECT_EQ (measure (ends19 + "WWW" + ends19), measure (ends19 + "..." + ends19));

    box.setLookAndFeel (nullptr);
}

TEST (TolvePresetComboBoxLookAndFeel, ItemsShowCategoriesWithAChevronAndLightTheCurrentPreset)
{
    TolvePresetComboBoxLookAndFeel look;
    look.menuFontHeight = 22.0f;

    // The chevron of a 300 × 46 item: a = 0.3 h, b = 0.6 a, from x = w - 2.2 b, a high and
    // centred; the text stays inside (h / 2, w - h / 2), left of it.
    const auto h = 46.0f, a = 0.3f * h, b = 0.6f * a, x0 = 300.0f - 2.2f * b;
    const auto chevronArea = juce::Rectangle<float> (x0, (h - a) / 2.0f, b, a).expanded (2.0f).getSmallestIntegerContainer();
    ASSERT_GE (chevronArea.getX(), 300 - 23) << "the probe must not reach the text";

    const auto hasChevron = [&] (const juce::Image& item) { return ! isBlack (item, chevronArea); };

    // A category submenu, "User_category", is a header: "User" with the chevron at its right.
    const auto category = drawItem (look, "User_category", false, false, 300, 46, true);
    const auto plainUser = drawItem (look, "User", false, false);
    EXPECT_TRUE (hasChevron (category));
    EXPECT_TRUE (sameColumns (category, plainUser, 0, chevronArea.getX()));

    // Plain items have none: the submenu titled "User" (no presets yet), a preset whose name
    // holds "_", and presets named like a category, which all show whole.
    const auto underscored = drawItem (look, "Take_2", false, false);
    EXPECT_FALSE (hasChevron (drawItem (look, "User", false, false, 300, 46, true)));
    EXPECT_FALSE (hasChevron (underscored));
    EXPECT_GT (inkWidth (underscored), inkWidth (drawItem (look, "Take", false, false)));

    const auto namedLikeACategory = drawItem (look, "Lead_category", false, false);
    EXPECT_FALSE (hasChevron (namedLikeACategory));
    EXPECT_FALSE (hasChevron (drawItem (look, "category", false, false)));
    EXPECT_GT (inkWidth (namedLikeACategory), inkWidth (drawItem (look, "Lead", false, false)));

    // Fills: the current preset slot 112, a highlighted item 113, the others none; text
    // white on the current preset, light grey on the others.
    struct Case
    {
        bool highlighted, ticked;
        juce::Colour face;
        juce::Colour text;
    };
    const Case cases[] = {
        { false, true, slotColour (112), slotColour (9) },
        { true, false, slotColour (113), slotColour (10) },
        { false, false, juce::Colours::black, slotColour (10) },
    };

    for (const auto& c : cases)
    {
        const auto image = drawItem (look, "Clean", c.highlighted, c.ticked);
        EXPECT_TRUE (rgbNear (image.getPixelAt (5, 5), c.face)) << c.highlighted << c.ticked;
        EXPECT_TRUE (rgbNear (image.getPixelAt (0, 0), juce::Colours::black)) << "inset by 0.0075 w";
        EXPECT_TRUE (rgbNear (brightestPixel (image), c.text, 12)) << c.highlighted << c.ticked;
    }
}

TEST (TolvePresetComboBoxLookAndFeel, BoxTextIsUpperCaseCentredAndShortenedInTheMiddle)
{
    TolvePresetComboBoxLookAndFeel look;
    PresetListComboBox box ("presets");
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 200, 20);
    box.addItem ("clean", 1);
    box.addItem ("a rather long preset name that cannot fit", 2);

    // Drawn as upper case: the same pixels as an upper-case name.
    box.setSelectedId (1, juce::dontSendNotification);
    const auto lower = snapshot (box);
    box.changeItemText (1, "CLEAN");
    box.setSelectedId (1, juce::dontSendNotification);
    box.setText ("CLEAN", juce::dontSendNotification);
    EXPECT_TRUE (sameColumns (lower, snapshot (box), 0, 200));

    // Nothing selected reads "Default", drawn like a name.
    box.setSelectedId (0, juce::dontSendNotification);
    const auto nothing = snapshot (box);
    box.setText ("Default", juce::dontSendNotification);
    EXPECT_TRUE (sameColumns (nothing, snapshot (box), 0, 200));

    // A long name keeps both ends inside the box.
    box.setSelectedId (2, juce::dontSendNotification);
    const auto longName = snapshot (box);
    int left = 200, right = -1;

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            if (longName.getPixelAt (x, y).getAlpha() > 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    EXPECT_GE (left, 0);
    EXPECT_LT (right, 200);
    EXPECT_NEAR ((float) (left + right) / 2.0f, 100.0f, 3.0f) << "centred";

    box.setLookAndFeel (nullptr);
}

TEST (TolvePresetComboBoxLookAndFeel, NamesAreDrawnWithPlaceholdersTheListFontHas)
{
    // Names as they come from the folder: control and direction characters, and U+FFFD where a
    // file's name is not UTF-8, are drawn as placeholders in plain ASCII, in the box (upper
    // case) and in the menu alike.
    const auto replaced = juce::String::charToString (0xfffd);

    struct Case
    {
        const char* what;
        juce::String name;
        juce::String drawn;
    };
    const Case cases[] = {
        { "a right-to-left override", juce::String::fromUTF8 ("rtl\xe2\x80\xaelmx.exe"), "rtl<U+202E>lmx.exe" },
        { "an escape sequence", "esc\x1b[31mred", "esc<U+001B>[31mred" },
        { "a newline", "two\nlines", "two<U+000A>lines" },
        { "bytes that are not UTF-8", "bad" + replaced + replaced + "utf8", "bad<U+FFFD><U+FFFD>utf8" },
        { "a plain name", "Lead 2", "Lead 2" },
    };

    TolvePresetComboBoxLookAndFeel look;
    look.menuFontHeight = 22.0f;

    const auto boxShowing = [&look] (const juce::String& text) {
        PresetListComboBox box ("presets");
        box.setLookAndFeel (&look);
        box.setBounds (0, 0, 400, 20);
        box.addItem (text, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        auto image = snapshot (box);
        box.setLookAndFeel (nullptr);
        return image;
    };

    const auto font = listFont (22.0f);

    for (const auto& c : cases)
    {
        EXPECT_TRUE (sameColumns (drawItem (look, c.name, false, false), drawItem (look, c.drawn, false, false), 0, 300)) << c.what;
        EXPECT_TRUE (sameColumns (boxShowing (c.name), boxShowing (c.drawn.toUpperCase()), 0, 400)) << c.what;

        const auto asDrawn = presetNameAsDrawn (c.name, font, 1000.0f);

        for (const auto character : asDrawn)
            EXPECT_TRUE (font.getTypefacePtr()->getNominalGlyphForCodepoint (character).has_value())
                << c.what << ": the list's font has no glyph for U+" << juce::String::toHexString ((int) character);
    }
}

TEST (TolvePresetComboBoxLookAndFeel, LongNamesAreCutBetweenTheirCharacters)
{
    // Names longer than the list is wide, with characters of two and four bytes and
    // placeholders near their middle: whatever the width, what is drawn is the shown form of
    // a start of the name, "...", and the shown form of an end of it.
    const auto replaced = juce::String::charToString (0xfffd);
    const juce::String names[] = {
        juce::String::fromUTF8 ("\xc3\x9c" "berall \xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\xa8 Stra\xc3\x9f" "e"),
        juce::String::fromUTF8 ("Riff \xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8 Solo"),
        juce::String::fromUTF8 ("abcdefgh\xe2\x80\xae\xe2\x80\xae\x1b\xe2\x80\xaeijklmnop"),
        "bad" + replaced + replaced + replaced + "utf8 bad" + replaced + "utf8",
    };

    const auto font = listFont (20.0f);

    for (const auto& name : names)
    {
        const auto whole = PresetNames::shownAs (name);
        const auto wholeWidth = widthOf (whole, font);

        for (auto maxWidth = 10.0f; maxWidth < wholeWidth + 10.0f; maxWidth += 3.0f)
        {
            const auto drawn = presetNameAsDrawn (name, font, maxWidth);

            if (wholeWidth <= maxWidth)
            {
                EXPECT_EQ (drawn, whole) << name << " in " << maxWidth;
                continue;
            }

            ASSERT_TRUE (drawn.contains ("...")) << drawn;
            const auto left = drawn.upToFirstOccurrenceOf ("...", false, false);
            const auto right = drawn.fromFirstOccurrenceOf ("...", false, false);
            int start = -1, end = -1;

            for (int i = 0; i <= name.length(); ++i)
            {
                if (start < 0 && PresetNames::shownAs (name.substring (0, i)) == left)
                    start = i;

                if (PresetNames::shownAs (name.substring (i)) == right)
                    end = i;
            }

            EXPECT_GE (start, 0) << drawn << ": not a start of " << whole;
            EXPECT_GE (end, start) << drawn << ": not an end of " << whole;
            EXPECT_TRUE (drawn == "..." || widthOf (drawn, font) <= maxWidth) << drawn << " in " << maxWidth;
        }
    }
}

TEST (TolvePresetComboBoxLookAndFeel, BoxTextIsGreyAtRestAndWhiteWithItsMenuOpenInsideTheEditor)
{
    Processor p;
    TestEditor editor (p);
    editor.openBar();
    settle();
    auto& list = editor.bar->presetList;

    EXPECT_TRUE (rgbNear (mostOpaquePixel (snapshot (list)), slotColour (28)));

    list.mouseDown (mouseEvent (list, centreOf (list), leftButton));
    list.mouseUp (mouseEvent (list, centreOf (list), leftButton));
    EXPECT_TRUE (list.isPopupActive());
    EXPECT_TRUE (runUntil ([&] { return editor.hasMenuWindow(); })) << "the menu opens as a child of the editor";
    EXPECT_TRUE (rgbNear (mostOpaquePixel (snapshot (list)), slotColour (9)));

    list.hidePopup();
    settle();
    EXPECT_FALSE (editor.hasMenuWindow());
    EXPECT_TRUE (rgbNear (mostOpaquePixel (snapshot (list)), slotColour (28)));
}

//==============================================================================
TEST (VanticTolvePreviousNextButton, ChevronsAreMirrorImagesThatScaleWithTheHeight)
{
    for (const auto height : { 20.0f, 41.5f })
    {
        VanticTolvePreviousNextButton previous (false), next (true);
        previous.setBoundsFloat (10.25f, 3.5f, height, height);
        next.setBoundsFloat (10.25f, 3.5f, height, height);

        const auto p = previous.chevron.getBounds();
        const auto n = next.chevron.getBounds();
        EXPECT_NEAR (p.getHeight(), 0.55f * height, 1.0e-3f);
        EXPECT_NEAR (p.getWidth(), 0.33f * height, 1.0e-3f);
        EXPECT_EQ (p, n);
        EXPECT_NEAR (p.getCentreX(), previous.localCentreFloat.x, 1.0e-3f);

        // The tip: at the left for previous, at the right for next.
        const auto tipOf = [] (const juce::Path& path) {
            juce::Path::Iterator it (path);
            it.next();
            it.next();
            return juce::Point<float> (it.x1, it.y1);
        };

        EXPECT_NEAR (tipOf (previous.chevron).x, p.getX(), 1.0e-3f);
        EXPECT_NEAR (tipOf (next.chevron).x, n.getRight(), 1.0e-3f);
    }
}

TEST (VanticTolvePreviousNextButton, ADisabledChevronIsDrawnInSlot123WhateverTheMouseDoes)
{
    VanticTolvePreviousNextButton button (true);
    button.setBoundsFloat (0.0f, 0.0f, 40.0f, 40.0f);

    const auto paintWith = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        button.paintButton (g, highlighted, down);
        return mostOpaquePixel (image);
    };

    EXPECT_TRUE (rgbNear (paintWith (false, false), slotColour (12)));
    EXPECT_TRUE (rgbNear (paintWith (true, false), slotColour (10)));
    EXPECT_TRUE (rgbNear (paintWith (true, true), slotColour (9)));

    button.setEnabled (false);

    for (const auto highlighted : { false, true })
        for (const auto down : { false, true })
            EXPECT_TRUE (rgbNear (paintWith (highlighted, down), slotColour (123))) << highlighted << down;
}
