// Texts shared across the system and the small look-ups over them.

#include "basictools/SharedConstants.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora;

TEST(SharedConstants, ReservedSystemNamesMatchWholeNamesInAnyCase)
{
    struct Case
    {
        const char* mName;
        bool mReserved;
    };
    const Case cases[] = {
        {"com1", true},   {"COM1", true},  {"Lpt9", true},  {"con", true},      {"nul", true},
        {"COM10", false}, {"COM0", false}, {"CONS", false}, {"con ", false},    {" CON", false},
        {"COM", false},   {"", false},     {"LPT", false},  {"AUX.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsReservedSystemName(c.mName), c.mReserved) << '"' << c.mName << '"';
    EXPECT_EQ(std::size(ReservedSystemNames), 22u);
}

TEST(SharedConstants, TutorialLookUps)
{
    EXPECT_EQ(kTutoTextKindCount, 11);
    for (int32_t kind = 0; kind < kTutoTextKindCount; ++kind)
        EXPECT_EQ(GetTutoTextKind(GetTutoTextKindName(kind)), kind);
    EXPECT_EQ(GetTutoTextKind("above-header"), 10);
    EXPECT_EQ(GetTutoTextKind("Title"), -1);
    EXPECT_EQ(GetTutoTextKindName(11), "");
    EXPECT_EQ(GetTutoTextKindName(-1), "");

    const auto condition = [](std::string_view inValue) -> const int32_t*
    { return FindInTable<std::string_view, int32_t>(TutoScreenConditions, inValue); };
    ASSERT_NE(condition("next"), nullptr);
    EXPECT_EQ(*condition("next"), 0);
    ASSERT_NE(condition(""), nullptr);
    EXPECT_EQ(*condition(""), 1);
    EXPECT_EQ(condition("Next"), nullptr);

    const std::string_view* off = FindInTable<int32_t, std::string_view>(SwitchActionNames, 2);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(*off, "SwitchOff");
    const int32_t* on = FindInTable<std::string_view, int32_t>(SwitchActions, "SwitchOn");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(*on, 1);
    EXPECT_EQ(std::size(EasingNames), 31u);
    EXPECT_EQ(std::size(TutorialConstants::kXmlVocabulary), 32u);
}
