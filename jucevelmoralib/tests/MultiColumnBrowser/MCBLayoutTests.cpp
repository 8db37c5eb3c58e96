#include "jucevelmoralib/src/MultiColumnBrowser/MCBLayout.h"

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
        {0, 200, 20, 1, 0, 30},      // 10 visible rows
        {500, 200, 20, 1, 490, 520}, // scrolled to row 500
        {5, 200, 20, 1, 0, 30},
        {0, 10, 20, 1, 0, 3},   // at least one row
        {0, 200, 0, 1, 0, 0},   // no row height: nothing
        {40, 200, 20, 2, 20, 140}, // the window's span counts the columns twice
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
