// The shared vocabulary: the numbered lists, the scales and the placeholder description.

#include "jucevelmoralib/src/declarative/GuiVocabulary.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora::DeclarativeUI;

namespace {

TEST(GuiVocabulary, NumberedListsKeepTheirOrder)
{
    static_assert(Vocabulary::IndexOf(Vocabulary::kEasingNames, "Linear") == 0);
    static_assert(Vocabulary::IndexOf(Vocabulary::kEasingNames, "BounceEaseInOut") == 30);
    static_assert(Vocabulary::IndexOf(Vocabulary::kTutorialTextFields, "above-header") == 10);
    static_assert(Vocabulary::IndexOf(Vocabulary::kAlignSelfValues, "center") == 3);
    static_assert(Vocabulary::IndexOf(Vocabulary::kAlignSelfValues, "auto-align") == 0);
    EXPECT_EQ(Vocabulary::IndexOf(Vocabulary::kFreePianoRollParams, "CurentPosition"), 1u);
    EXPECT_EQ(Vocabulary::IndexOf(Vocabulary::kFreePianoRollParams, "CurrentPosition"), std::nullopt);
    EXPECT_EQ(Vocabulary::IndexOf(Vocabulary::kFunctionEditorParams, "current-preset-path"), 12u);
    EXPECT_EQ(Vocabulary::SwitchNumber("SwitchOff"), 2);
    EXPECT_EQ(Vocabulary::SwitchName(1), "SwitchOn");
    EXPECT_EQ(Vocabulary::kAllowedFileNameCharacters.size(), 74u);
    EXPECT_EQ(Vocabulary::kForbiddenNameCharacters.size(), 13u);
}

TEST(GuiVocabulary, ScalesByName)
{
    EXPECT_EQ(Vocabulary::FindScale("Fifth")->mask, 0x0081u);
    EXPECT_EQ(Vocabulary::FindScale("Chromatic")->mask, 0x0FFFu);
    const auto* pentatonic = Vocabulary::FindScale("Major Pentatonic");
    const auto* asian = Vocabulary::FindScale("Asian Penta");
    EXPECT_EQ(pentatonic->mask, asian->mask);
    EXPECT_NE(pentatonic->weights, asian->weights);
    EXPECT_EQ(Vocabulary::FindScale("Swinggity")->weights[6], 5);
    EXPECT_EQ(Vocabulary::FindScale("major"), nullptr);
    // Every scale's weights start at the root's 6, and names are unique.
    for (const auto& scale : Vocabulary::kScales)
    {
        EXPECT_EQ(scale.weights[0], 6) << scale.name;
        EXPECT_EQ(Vocabulary::FindScale(scale.name), &scale) << scale.name;
    }
}

TEST(GuiVocabulary, PlaceholderDescriptionIsExactAndParses)
{
    const std::string empty = Vocabulary::BuildPlaceholderDescription(std::nullopt);
    EXPECT_EQ(empty,
              R"(<components title="GUI" x="0" y="0" w="PW" h="PH"><smartcomponent title="message" center-x="PW/2" )"
              R"(center-y="PH/2" w="FILL" h="20" text-color="BABABA" font-size="20" text="No widget to show"/>)"
              R"(<smartcomponent title="Toolbar_bottom_BG" x="0" y="0" w="PW" h="PH" hide="1" /> </components>)");
    EXPECT_EQ(Vocabulary::BuildPlaceholderDescription(R"(<knob title="k"/>)"),
              std::string(Vocabulary::kPlaceholderOpening) + R"(<knob title="k"/>)" +
                  std::string(Vocabulary::kPlaceholderClosing));
    const auto document = Velmora::xml_tools::ParseString(empty);
    EXPECT_STREQ(document.GetFirstElement()->first_node("smartcomponent")->first_attribute("text")->value(),
                 "No widget to show");
}

} // namespace
