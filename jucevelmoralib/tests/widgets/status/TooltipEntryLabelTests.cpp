#include "jucevelmoralib/src/widgets/status/Tooltips.h"

#include <gtest/gtest.h>

using Velmora::DeclarativeUI::TooltipEntryLabel;

TEST(TooltipEntryLabel, NameAndValueFollowTheModeAndTheNameOnlyState)
{
    Velmora::DeclarativeUI::ParameterInfo cutoff;
    cutoff.mTitle = "Cutoff";
    cutoff.mText = "1.2 kHz";
    Velmora::DeclarativeUI::ParameterInfo empty;
    empty.mTitle = "Cutoff";
    struct Case
    {
        const Velmora::DeclarativeUI::ParameterInfo& entry;
        bool showValue;
        int mode;
        bool nameOnly;
        const char* label;
    };
    const Case cases[] = {
        {cutoff, true, 1, false, "Cutoff: 1.2 kHz"}, {cutoff, true, 2, false, "Cutoff: 1.2 kHz"},
        {cutoff, true, 0, false, "Cutoff"},          {cutoff, true, 1, true, "Cutoff"},
        {cutoff, false, 0, true, "Cutoff: 1.2 kHz"}, {empty, true, 1, false, "Cutoff"},
        {empty, false, 1, false, "Cutoff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TooltipEntryLabel(c.entry, c.showValue, c.mode, c.nameOnly), c.label)
            << c.showValue << c.mode << c.nameOnly;
}
