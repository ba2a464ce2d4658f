/*
 * Tests that the standalone tool bar layout functions return the rectangles listed in each group's
 * table, at two editor sizes: 1250 x 706 and 1000 x 565. Each TEST builds a table of Expected rows
 * and a list of pointers to the group's rectangle members. expectGroup pairs each row with a
 * member by position and calls the layout function with that row's size. Each table must list
 * every member for the first size, then every member for the second, in the same order as the
 * member list.
 */
#include <gtest/gtest.h>

#include "framework/gui/standalone/StandaloneToolLayout.h"

namespace
{
    /** One expected rectangle, worked out from the layout rules for an editor of width x
        height, to four decimals. */
    struct Expected
    {
        // The editor size handed to the layout function for this row.
        float width, height;
        // Used only to label failure messages.
        const char* widget;
        juce::Rectangle<float> bounds;
    };

    /** Checks a group's rectangles against a table listing them in member order, first for
        one editor size, then for the other. */
    template <typename Group>
    void expectGroup (Group (*layout) (float, float) noexcept,
                      const std::vector<juce::Rectangle<float> Group::*>& members,
                      const std::vector<Expected>& table)
    {
        // A missing or extra row would make every later row land on the wrong member, so the test
        // stops here instead.
        ASSERT_EQ (table.size(), 2 * members.size());

        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& e = table[i];
            // The layout is recomputed for each row. With five members, row 7 (the third row at
            // 1000 wide) reads members[2], recordingFolderButton.
            const auto actual = layout (e.width, e.height).*members[i % members.size()];
            // The width is cut to an int so a failure reads, for example, "bpmSlider at 1000".
            const auto where = std::string (e.widget) + " at " + std::to_string ((int) e.width);
            // The tables are rounded to four decimals, so 0.001 absorbs that rounding plus float
            // error.
            constexpr float tolerance = 0.001f;

            EXPECT_NEAR (actual.getX(), e.bounds.getX(), tolerance) << where;
            EXPECT_NEAR (actual.getY(), e.bounds.getY(), tolerance) << where;
            EXPECT_NEAR (actual.getWidth(), e.bounds.getWidth(), tolerance) << where;
            EXPECT_NEAR (actual.getHeight(), e.bounds.getHeight(), tolerance) << where;
        }
    }
}

using namespace StandaloneToolLayout;

TEST (StandaloneToolLayout, RecorderGroup)
{
    // recordButton's x is 0.19 of the width at both sizes (237.5 and 190). Its y and size follow
    // the height: 12.002/706 and 9.605/565 both come to 0.017, and 20.474/706 and 16.385/565 both
    // come to 0.029.
    const std::vector<Expected> table {
        { 1250.0f, 706.0f, "recordButton", { 237.5000f, 12.0020f, 20.4740f, 20.4740f } },
        { 1250.0f, 706.0f, "recordingIndicator", { 243.8469f, 18.3489f, 7.7801f, 7.7801f } },
        { 1250.0f, 706.0f, "recordingFolderButton", { 260.0214f, 15.1755f, 17.3937f, 13.3081f } },
        { 1250.0f, 706.0f, "recordingTooltip", { 252.8555f, 5.8598f, 182.7304f, 17.4029f } },
        { 1250.0f, 706.0f, "recordingFolderTooltip", { 273.0667f, 5.8598f, 182.7304f, 17.4029f } },
        { 1000.0f, 565.0f, "recordButton", { 190.0000f, 9.6050f, 16.3850f, 16.3850f } },
        { 1000.0f, 565.0f, "recordingIndicator", { 195.0794f, 14.6844f, 6.2263f, 6.2263f } },
        { 1000.0f, 565.0f, "recordingFolderButton", { 208.0235f, 12.1447f, 13.9199f, 10.6503f } },
        { 1000.0f, 565.0f, "recordingTooltip", { 202.2887f, 4.6895f, 146.2361f, 13.9273f } },
        { 1000.0f, 565.0f, "recordingFolderTooltip", { 218.4634f, 4.6895f, 146.2361f, 13.9273f } },
    };

    // The member order here must match the row order within each size in the table above.
    expectGroup<RecorderGroup> (recorderGroup,
                                { &RecorderGroup::recordButton, &RecorderGroup::recordingIndicator,
                                  &RecorderGroup::recordingFolderButton, &RecorderGroup::recordingTooltip,
                                  &RecorderGroup::recordingFolderTooltip },
                                table);
}

TEST (StandaloneToolLayout, MetronomeGroup)
{
    // metronomeButton's x is 0.72 of the width at both sizes (900 and 720), and the indicator sits
    // just to its left.
    const std::vector<Expected> table {
        { 1250.0f, 706.0f, "metronomeButton", { 900.0000f, 12.0020f, 20.4740f, 20.4740f } },
        { 1250.0f, 706.0f, "metronomeIndicator", { 891.4009f, 19.1679f, 6.1422f, 6.1422f } },
        { 1250.0f, 706.0f, "bpmSlider", { 917.9148f, 12.0020f, 30.7110f, 20.4740f } },
        { 1250.0f, 706.0f, "tapTempoButton", { 948.1139f, 13.0257f, 18.4266f, 18.4266f } },
        { 1250.0f, 706.0f, "metronomeGainSlider", { 974.7301f, 15.0731f, 50.1613f, 14.3318f } },
        { 1250.0f, 706.0f, "metronomeTooltip", { 915.3555f, 5.8598f, 191.4319f, 17.4029f } },
        { 1250.0f, 706.0f, "metronomeTempoTooltip", { 940.9480f, 5.8598f, 99.1965f, 17.4029f } },
        { 1250.0f, 706.0f, "tapTempoTooltip", { 961.9339f, 5.8598f, 102.6771f, 17.4029f } },
        { 1250.0f, 706.0f, "metronomeGainTooltip", { 1012.3511f, 5.8598f, 130.5217f, 17.4029f } },
        { 1000.0f, 565.0f, "metronomeButton", { 720.0000f, 9.6050f, 16.3850f, 16.3850f } },
        { 1000.0f, 565.0f, "metronomeIndicator", { 713.1183f, 15.3397f, 4.9155f, 4.9155f } },
        { 1000.0f, 565.0f, "bpmSlider", { 734.3369f, 9.6050f, 24.5775f, 16.3850f } },
        { 1000.0f, 565.0f, "tapTempoButton", { 758.5047f, 10.4242f, 14.7465f, 14.7465f } },
        { 1000.0f, 565.0f, "metronomeGainSlider", { 779.8052f, 12.0627f, 40.1433f, 11.4695f } },
        { 1000.0f, 565.0f, "metronomeTooltip", { 732.2888f, 4.6895f, 153.1997f, 13.9273f } },
        { 1000.0f, 565.0f, "metronomeTempoTooltip", { 752.7700f, 4.6895f, 79.3853f, 13.9273f } },
        { 1000.0f, 565.0f, "tapTempoTooltip", { 769.5646f, 4.6895f, 82.1708f, 13.9273f } },
        { 1000.0f, 565.0f, "metronomeGainTooltip", { 809.9127f, 4.6895f, 104.4544f, 13.9273f } },
    };

    // Nine members, so the table needs eighteen rows.
    expectGroup<MetronomeGroup> (metronomeGroup,
                                 { &MetronomeGroup::metronomeButton, &MetronomeGroup::metronomeIndicator,
                                   &MetronomeGroup::bpmSlider, &MetronomeGroup::tapTempoButton,
                                   &MetronomeGroup::metronomeGainSlider, &MetronomeGroup::metronomeTooltip,
                                   &MetronomeGroup::metronomeTempoTooltip, &MetronomeGroup::tapTempoTooltip,
                                   &MetronomeGroup::metronomeGainTooltip },
                                 table);
}

TEST (StandaloneToolLayout, StudioEnvGroup)
{
    // At both sizes the button's centre falls at 0.9 of the width and about 0.93 of the height.
    // For example, 1105.7968 + 38.4064 / 2 = 1125 = 0.9 x 1250, and 884.632 + 30.736 / 2 = 900.
    const std::vector<Expected> table {
        { 1250.0f, 706.0f, "studioEnvButton", { 1105.7968f, 637.3768f, 38.4064f, 38.4064f } },
        { 1250.0f, 706.0f, "studioEnvTooltip", { 964.5333f, 631.4958f, 156.6261f, 17.4029f } },
        { 1000.0f, 565.0f, "studioEnvButton", { 884.6320f, 510.0820f, 30.7360f, 30.7360f } },
        { 1000.0f, 565.0f, "studioEnvTooltip", { 771.5811f, 505.3756f, 125.3453f, 13.9273f } },
    };

    // Two members against four rows.
    expectGroup<StudioEnvGroup> (studioEnvGroup,
                                 { &StudioEnvGroup::studioEnvButton, &StudioEnvGroup::studioEnvTooltip },
                                 table);
}
