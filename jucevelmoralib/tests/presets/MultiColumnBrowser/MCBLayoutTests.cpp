#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBLayout.h"

#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib::MCBLayout;

namespace {

TEST(MCBLayout, TheItemWindowCoversAPageBeforeAndTwoAfter)
{
    const struct
    {
        size_t first;
        int height;
        int row;
        size_t columns;
        size_t start;
        size_t end;
    } cases[] = {
        {0, 200, 20, 1, 0, 30},                            // 10 visible rows
        {500, 200, 20, 1, 490, 520},                       // scrolled to row 500
        {5, 200, 20, 1, 0, 30},      {0, 10, 20, 1, 0, 3}, // at least one row
        {0, 200, 0, 1, 0, 0},                              // no row height: nothing
        {40, 200, 20, 2, 20, 140},                         // the window's span counts the columns twice
    };
    for (const auto& c : cases)
    {
        const auto window = VisibleItemWindow(c.first, c.height, c.row, c.columns);
        EXPECT_EQ(window.mStart, c.start) << c.first;
        EXPECT_EQ(window.mEnd, c.end) << c.first;
    }
}

TEST(MCBLayout, GridCellsFollowTheTemplate)
{
    const Bounds item{10, 55, 100, 20};
    EXPECT_EQ(ItemCell(1.0f, 3, 4, item, 0, 0), (Bounds{110, 20, 100, 20}));
    EXPECT_EQ(ItemCell(1.0f, 1, 4, item, 0, 2), (Bounds{10, 88, 100, 20}));
    EXPECT_EQ(ItemCell(1.5f, 1, 1, item, 0, 0), (Bounds{15, 30, 150, 30}));
    EXPECT_EQ(ItemCell(1.0f, 2, 3, item, 5, 0), (Bounds{115, 20, 100, 20}));
}

} // namespace

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBScroll.h"

namespace {

using Velmora::JuceVelmoraLib::MCBScroll;
constexpr int64_t kMs = 1000000;

TEST(MCBScroll, EasesTowardsTheTargetAndEndsOnIt)
{
    MCBScroll scroll(Velmora::Easing::EasingType::InQuad, 250);
    EXPECT_FALSE(scroll.MoveTo(200, 0, 1000 * kMs).has_value());
    EXPECT_TRUE(scroll.IsRunning());
    const struct
    {
        int64_t at;
        int position;
        bool finished;
    } steps[] = {
        {1000 * kMs, 0, false},
        {1125 * kMs, 50, false}, // half the time, a quarter of the way
        {1250 * kMs, 200, false},
        {1251 * kMs, 200, true},
    };
    for (const auto& step : steps)
    {
        const auto result = scroll.Advance(step.at);
        EXPECT_EQ(result.mPosition, step.position) << step.at;
        EXPECT_EQ(result.mFinished, step.finished) << step.at;
    }
    EXPECT_FALSE(scroll.IsRunning());
}

TEST(MCBScroll, ANewTargetDuringAMoveKeepsItsTimesAndNoDurationJumps)
{
    MCBScroll scroll(Velmora::Easing::EasingType::Linear, 100);
    scroll.MoveTo(100, 0, 0);
    scroll.MoveTo(300, 40, 50 * kMs); // start and end stay
    EXPECT_EQ(scroll.Advance(50 * kMs).mPosition, 150);
    EXPECT_TRUE(scroll.Advance(101 * kMs).mFinished);

    MCBScroll instant(Velmora::Easing::EasingType::Linear, 0);
    EXPECT_EQ(instant.MoveTo(80, 0, 0), std::optional<int>(80));
    EXPECT_FALSE(instant.IsRunning());
}

} // namespace
