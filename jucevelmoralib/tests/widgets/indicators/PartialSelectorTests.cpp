// The partial selector's parameters, statuses and blinking, and the copy icon's colours, tooltips
// and pulse; one picture of both.

#include "jucevelmoralib/src/widgets/PartialSelector.h"
#include "jucevelmoralib/src/widgets/actions/CopySelector.h"

#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "jucevelmoralib/tests/widgets/indicators/IndicatorTestSupport.h"

#include <filesystem>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::SlotOf;

namespace {

class Partials : public Testing::IndicatorFixture
{
protected:
    // Active partial 10 (N + 1 values), selection 11.., disable 30.., exclusive 50...
    PartialSelector& Make(int inPartials, const std::string& inAttributes, bool inDisable = true,
                          bool inExclusive = true)
    {
        std::vector<std::string> items{"none"};
        for (int k = 1; k <= inPartials; ++k)
            items.push_back(std::to_string(k));
        Params().mParams[10] = {"Active", items, 0.0f};
        std::string params = R"(<multiple_params param="10"/>)";
        std::string children;
        for (int k = 0; k < inPartials; ++k)
        {
            Params().mParams[11 + k] = {"Sel" + std::to_string(k), {}, 0.0f};
            params += R"(<multiple_params param=")" + std::to_string(11 + k) + R"("/>)";
            children += R"(<smartcomponent title="PS_Item_)" + std::to_string(k + 1) + R"(" x=")" +
                        std::to_string(20 * k) + R"(" y="0" w="20" h="20"/>)";
        }
        for (int k = 0; inDisable && k < inPartials; ++k)
        {
            Params().mParams[30 + k] = {"Mute" + std::to_string(k), {}, 0.0f};
            params += R"(<multiple_params param=")" + std::to_string(30 + k) + R"("/>)";
        }
        for (int k = 0; inExclusive && k < inPartials; ++k)
        {
            Params().mParams[50 + k] = {"Solo" + std::to_string(k), {}, 0.0f};
            params += R"(<multiple_params param=")" + std::to_string(50 + k) + R"("/>)";
        }
        Build(R"(<partialselector title="PS" x="0" y="0" w="300" h="20" nb-partial=")" + std::to_string(inPartials) +
              "\" " + inAttributes + ">" + params + children + "</partialselector>");
        auto& selector = Get<PartialSelector>("PS");
        DeclarativeUI::SignalInfo info;
        EXPECT_TRUE(selector.GetSignal("PartialSelect_ItemStatus", info));
        boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.value)
            ->connect([this](int inItem, int inStatus) { statuses[inItem] = inStatus; });
        return selector;
    }
    std::map<int, int> statuses;
};

TEST_F(Partials, LastActiveWritesTheIndexAndTheSelection)
{
    auto& selector = Make(12, "");
    int announced = -2;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(selector.GetSignal("PartialSelect_LastActiveSignal", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)->connect([&](int inItem) { announced = inItem; });
    selector.SelectItem(3, false);
    Params().mWrites.clear();
    SlotOf<void(const std::string&, int)>(selector, "PartialSelect_LastActive")("PS", 3);
    EXPECT_EQ(announced, 3);
    ASSERT_EQ(Params().mWrites.size(), 13u);
    EXPECT_EQ(Params().mWrites[0], "value 10 0.333333") << "4 / 12";
    EXPECT_EQ(Params().mWrites[4], "value 14 1.000000");
    EXPECT_EQ(Params().mWrites[1], "value 11 0.000000");
    Params().mWrites.clear();
    selector.SetLastActive(12);
    EXPECT_TRUE(Params().mWrites.empty()) << "not below N: ignored";
}

TEST_F(Partials, StatusTable)
{
    auto& selector = Make(
        4, R"(partial-default-color="FF000001" partial-selected-color="FF000002" partial-active-color="FF000003")");
    Params().mParams[10].mIndex = 1;    // partial 1 active: item 0
    Params().mParams[12].mValue = 1.0f; // item 1 selected
    Params().mParams[31].mValue = 1.0f; // ... and disabled
    Params().mParams[32].mValue = 1.0f; // item 2 disabled
    selector.OnParamChanged(31);
    EXPECT_EQ(statuses, (std::map<int, int>{{0, 3}, {1, 1}, {2, 0}, {3, 0}})) << "selected wins over disabled";
    const auto& rows = selector.GetRows();
    EXPECT_EQ(rows[0]->GetBackground().GetColour(), juce::Colour(0xFF000003u));
    EXPECT_EQ(rows[1]->GetBackground().GetColour(), juce::Colour(0xFF000002u));
    EXPECT_EQ(rows[2]->GetBackground().GetColour(), juce::Colour(0xFF000001u)) << "disabled keeps the default colour";
    Params().mParams[10].mIndex = 0;
    selector.OnParamChanged(11);
    EXPECT_EQ(statuses[0], 0) << "the first value: no active item";
}

TEST_F(Partials, AnExclusiveFlagOfOneDisablesTheOthers)
{
    auto& selector = Make(3, R"(partial-img-path="img" partial-default-img="_d" partial-disabled-img="_x")");
    Params().mParams[51].mValue = 0.5f;
    selector.OnParamChanged(51);
    EXPECT_FALSE(selector.IsAnyExclusive()) << "0.5 is not exclusive";
    EXPECT_EQ(selector.GetRows()[0]->GetBackgroundImagePath(), "");
    Params().mParams[51].mValue = 1.0f;
    selector.OnParamChanged(51);
    EXPECT_TRUE(selector.IsAnyExclusive());
    EXPECT_EQ(statuses, (std::map<int, int>{{0, 0}, {1, 0}, {2, 0}}));
}

class BlinkingPartials : public Partials
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("partials-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        juce::Image pixel(juce::Image::ARGB, 2, 2, true);
        for (const char* name : {"1_d", "1_x", "1_a", "2_d", "2_x", "2_a"})
        {
            juce::FileOutputStream out(juce::File(juce::String((folder / (std::string(name) + ".png")).string())));
            juce::PNGImageFormat().writeImageToStream(pixel, out);
        }
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Suffix(DeclarativeUI::SmartComponent& inItem)
    {
        const std::string path = inItem.GetBackgroundImagePath();
        return path.empty() ? "" : path.substr(path.size() - 6, 2);
    }
    std::filesystem::path folder;
};

TEST_F(BlinkingPartials, BlinkAlternatesThenReturnsToTheStatusLook)
{
    auto& selector = Make(2, "partial-img-path=\"" + folder.string() +
                                 R"(" partial-default-img="_d" partial-disabled-img="_x" partial-active-img="_a")");
    DeclarativeUI::SmartComponent& item = *selector.GetRows()[1];
    SlotOf<void(int)>(selector, "PartialSelect_Blink")(1);
    EXPECT_EQ(selector.getTimerInterval(), 200);
    std::vector<std::string> seen;
    for (int tick = 0; tick < 5; ++tick)
    {
        selector.timerCallback();
        seen.push_back(Suffix(item));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"_x", "_a", "_x", "_a", "_d"}));
    selector.timerCallback();
    EXPECT_FALSE(selector.isTimerRunning());
    SlotOf<void(int)>(selector, "PartialSelect_Blink")(7);
    SlotOf<void(int)>(selector, "PartialSelect_Blink")(-1);
    EXPECT_FALSE(selector.isTimerRunning()) << "indices past the partials are ignored";
    EXPECT_EQ(selector.GetBlinkCounters().size(), 2u);
}

TEST_F(BlinkingPartials, AnExclusiveFlagOfOneShowsTheOthersDisabled)
{
    auto& selector = Make(2, "partial-img-path=\"" + folder.string() +
                                 R"(" partial-default-img="_d" partial-disabled-img="_x" partial-active-img="_a")");
    Params().mParams[50].mValue = 0.5f;
    selector.OnParamChanged(50);
    EXPECT_EQ(Suffix(*selector.GetRows()[1]), "_d") << "0.5 disables nothing";
    Params().mParams[50].mValue = 1.0f;
    selector.OnParamChanged(50);
    EXPECT_EQ(Suffix(*selector.GetRows()[0]), "_d") << "the exclusive partial stays enabled";
    EXPECT_EQ(Suffix(*selector.GetRows()[1]), "_x");
    EXPECT_EQ(statuses[1], 0);
}

TEST_F(Partials, BuildRefusals)
{
    Params().mParams[10] = {"Active", {"none", "1"}, 0.0f};
    EXPECT_EQ(BuildError(R"(<partialselector title="A" x="0" y="0" w="20" h="20" nb-partial="2" param="10"/>)"),
              "Partial Editor - A needs at least 3 parameters, got 1");
    EXPECT_EQ(
        BuildError(
            R"(<partialselector title="B" x="0" y="0" w="20" h="20" nb-partial="0" param="10" partial-img-path="x"/>)"),
        "Partial Editor - Missing default image suffix");
    // A flag that is not one of the four boolean texts is refused, naming the attribute.
    const std::string flag = BuildError(
        R"(<partialselector title="C" x="0" y="0" w="20" h="20" nb-partial="0" param="10" allow-multiple-selection="yes"/>)");
    EXPECT_NE(flag.find("allow-multiple-selection"), std::string::npos) << flag;
}

// ---- copy icon ----

class CopyIcons : public Testing::IndicatorFixture
{
protected:
    CopyIcon& Icon(const std::string& inAttributes)
    {
        Build(R"(<copyicon title="C)" + std::to_string(++made) + R"(" x="0" y="0" w="16" h="16" )" + inAttributes +
              "/>");
        return Get<CopyIcon>("C" + std::to_string(made));
    }
    int made = 0;
};

TEST_F(CopyIcons, StatusColoursAndTheDarkenedActiveCircle)
{
    auto& icon = Icon(R"(index="1" show-on-copy="1" active-circle-color="FFFFFFFF" active-color="FF00FF00")");
    icon.setVisible(false);
    SlotOf<void(int, int)>(icon, "UpdateStatus")(1, 3);
    EXPECT_FALSE(icon.isVisible()) << "item 1 belongs to the icon with index 2";
    SlotOf<void(int, int)>(icon, "UpdateStatus")(0, 3);
    EXPECT_TRUE(icon.isVisible());
    EXPECT_EQ(icon.GetStatus(), 3);
    EXPECT_EQ(icon.GetCircleColour(), juce::Colour(196, 196, 196));
    EXPECT_EQ(icon.GetGlyphColour(), juce::Colour(0xFF00FF00u));
    for (const auto& [text, hover] : std::vector<std::pair<std::string, bool>>{
             {"true", false}, {"1", true}, {"2", false}, {"01", true}, {"1.5", true}, {"x1", false}})
    {
        auto& other = Icon("hover=\"" + text + R"(" default-circle-color="FF0000FF")");
        other.GetHoverDrawable().SetBackgroundColour(juce::Colour(0xFFFF0000u));
        SlotOf<void(int, int)>(other, "UpdateStatus")(0, 2);
        EXPECT_EQ(other.GetCircleColour(), hover ? juce::Colour(0xFFFF0000u) : juce::Colour(0xFF0000FFu)) << text;
    }
}

TEST_F(CopyIcons, CopyModeTooltips)
{
    auto& icon = Icon(R"(tooltip-copy="Copy" tooltip-paste="Paste")");
    EXPECT_EQ(icon.GetTooltip(), "Copy");
    icon.SetCopyMode(1);
    EXPECT_EQ(icon.GetTooltip(), "Paste");
    icon.UpdateStatus(0, 3);
    icon.SetCopyMode(1);
    EXPECT_EQ(icon.GetTooltip(), "Cancel Copy/Paste");
    icon.SetCopyMode(0);
    EXPECT_EQ(icon.GetTooltip(), "Copy");
    EXPECT_EQ(icon.GetStatus(), 0);
    auto& half = Icon(R"(tooltip-copy="Copy")");
    half.SetCopyMode(1);
    EXPECT_EQ(half.GetTooltip(), "") << "one tooltip alone is not stored";
}

TEST_F(CopyIcons, PulseEndsAfterThreeCyclesWithItsColoursBack)
{
    auto& icon = Icon(
        R"(default-color="FF101010" default-circle-color="FF202020" active-color="FFFFFFFF" active-circle-color="FFFFFFFF")");
    icon.UpdateStatus(0, 0);
    icon.StartFlash();
    int ticks = 0;
    bool changed = false;
    while (icon.IsPulsing() && ticks < 200)
    {
        icon.AdvancePulse();
        changed = changed || icon.GetCircleColour() != juce::Colour(0xFF202020u);
        ++ticks;
    }
    EXPECT_EQ(ticks, 78);
    EXPECT_TRUE(changed);
    EXPECT_EQ(icon.GetCircleColour(), juce::Colour(0xFF202020u));
    EXPECT_EQ(icon.GetGlyphColour(), juce::Colour(0xFF101010u));
}

} // namespace
