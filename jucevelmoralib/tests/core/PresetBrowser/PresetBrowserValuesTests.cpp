// The browser's plain records on their own: nothing here includes the controller.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace Velmora::JuceVelmoraLib::PresetBrowserValues {
namespace {

TEST(PresetBrowserValuesTest, InstrumentTriplesOrderByInstrumentThenParts)
{
    // The listed instruments reach the hook as a set: one entry per distinct triple, in this order.
    const std::set<InstrumentTriple> listed{{2, 0, 0}, {1, 5, 0}, {1, 0, 9}, {1, 5, 0}, {1, 0, 3}};
    const std::vector<InstrumentTriple> expected{{1, 0, 3}, {1, 0, 9}, {1, 5, 0}, {2, 0, 0}};
    EXPECT_EQ(std::vector<InstrumentTriple>(listed.begin(), listed.end()), expected);
}

TEST(PresetBrowserValuesTest, ClausePartsAreDistinctBitsThatMakeUpEveryPart)
{
    const unsigned parts[] = {kBankPart,      kTypePart,   kCharacteristicsPart, kInstrumentPart,
                              kVariationPart, kArtistPart, kDesignerPart,        kSearchPart};
    unsigned seen = 0;
    for (const unsigned part : parts)
    {
        EXPECT_EQ(part & (part - 1), 0u) << part << " is one bit";
        EXPECT_EQ(seen & part, 0u) << part << " is taken once";
        seen |= part;
    }
    EXPECT_EQ(seen, static_cast<unsigned>(kEveryPart));
}

TEST(PresetBrowserValuesTest, StepsSurvivePackingAtTheEndsOfTheirRange)
{
    const BrowseStep cases[] = {{std::numeric_limits<int32_t>::min(), 0.0f},
                                {std::numeric_limits<int32_t>::max(), -0.0f},
                                {-1, std::numeric_limits<float>::denorm_min()},
                                {1, -std::numeric_limits<float>::max()}};
    for (const BrowseStep& step : cases)
    {
        const BrowseStep back = BrowseStep::FromPacked(step.Pack());
        EXPECT_EQ(back.mSteps, step.mSteps);
        EXPECT_EQ(back.mFraction, step.mFraction);
        EXPECT_EQ(std::signbit(back.mFraction), std::signbit(step.mFraction)) << "the fraction's bits are kept";
    }
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::PresetBrowserValues
