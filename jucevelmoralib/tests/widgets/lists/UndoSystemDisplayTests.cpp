// The undo display's buttons and tooltips and the history list, built from GUI elements over a
// recorded history.

#include "jucevelmoralib/src/widgets/UndoSystemDisplay.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "jucevelmoralib/tests/presets/PresetBrowser/BuiltGuiFixture.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/lists/ListTestSupport.h"

#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::ThrownText;

namespace {

class HistoryPresets : public Testing::RecordingPreferences
{
public:
    IUndoSystemGetter* GetUndoSystemGetter() override { return &mHistory; }
    Testing::FakeUndoHistory mHistory;
};

class UndoViews : public Testing::BuiltGui<DeclarativeUI::SmartComponent, HistoryPresets>
{
protected:
    UndoSystemDisplay& Display(const std::string& inAttributes = {})
    {
        Build(R"(<undosystemdisplay title="undo" x="0" y="0" w="90" h="30" )" + inAttributes + R"(>
                <button title="Undo" x="0" y="0" w="30" h="30"/>
                <button title="Redo" x="30" y="0" w="30" h="30"/>
                <button title="ShowHistory" x="60" y="0" w="30" h="30"/>
            </undosystemdisplay>)");
        return dynamic_cast<UndoSystemDisplay&>(*builder.GetComponent("undo"));
    }
    UndoSystemDisplayList& List()
    {
        Build(R"(<undosystemdisplaylist title="history" x="0" y="0" w="200" h="100" )" + Testing::ListLookAttributes() +
              "/>");
        return dynamic_cast<UndoSystemDisplayList&>(*builder.GetComponent("history"));
    }
    Button& Get(const char* inName) { return dynamic_cast<Button&>(*builder.GetComponent(inName)); }

    Testing::FakeUndoHistory& history = presets.mHistory;
};

TEST_F(UndoViews, AnEmptyHistoryShowsTheInitialStateAndPlainTooltips)
{
    Display();
    auto& list = List();
    EXPECT_EQ(list.GetNumRows(), 1);
    EXPECT_EQ(list.GetCellText(0, 0), "Initial State");
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{0}));
    EXPECT_FALSE(Get("Undo").isEnabled());
    EXPECT_FALSE(Get("Redo").isEnabled());
    EXPECT_EQ(Get("Undo").GetTooltip(), "Undo");
    EXPECT_EQ(Get("Redo").GetTooltip(), "Redo");
}

TEST_F(UndoViews, TooltipsNameTheStepsEitherSideOfThePosition)
{
    Display();
    auto& list = List();
    history.Push("A");
    history.Push("B");
    EXPECT_EQ(Get("Undo").GetTooltip(), "Undo \"B\"");
    EXPECT_FALSE(Get("Redo").isEnabled());
    EXPECT_EQ(Get("Redo").GetTooltip(), "Redo");
    EXPECT_EQ(list.GetNumRows(), 3);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{2}));

    // A click only asks; the buttons follow the history's notice.
    auto& display = dynamic_cast<UndoSystemDisplay&>(*builder.GetComponent("undo"));
    display.onSmartComponentClicked(&Get("Undo"), Testing::MakeMouseEvent(display, {}));
    EXPECT_EQ(history.mGoTos, (std::vector<uint32_t>{1}));
    EXPECT_EQ(Get("Undo").GetTooltip(), "Undo \"A\"");
    EXPECT_EQ(Get("Redo").GetTooltip(), "Redo \"B\"");
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{1}));
}

TEST_F(UndoViews, LongTooltipsAreCutBeforeAnEllipsis)
{
    const struct
    {
        const char* mAttributes;
        size_t mNameLength;
        std::string mExpectedStart;
        size_t mExpectedLength;
    } cases[] = {
        // "Undo \"" + name + "\"" is exactly 150 characters: cut to 147 plus the ellipsis.
        {"", 143, "Undo \"xxx", 150},
        {"", 142, "Undo \"xxx", 149},
        {R"(tooltip-max-length="0")", 10, "Und...", 6},
        {R"(tooltip-max-length="-4")", 10, "Und...", 6},
    };
    for (const auto& c : cases)
    {
        const auto document = xml_tools::ParseString(std::string("<undosystemdisplay ") + c.mAttributes + "/>");
        auto built = UndoSystemDisplay::Create(*document.GetFirstElement(), "d", history, builder.GetShared());
        const std::string text = "Undo \"" + std::string(c.mNameLength, 'x') + "\"";
        const std::string shortened = built->Shorten(text);
        EXPECT_EQ(shortened.size(), c.mExpectedLength) << c.mAttributes << " " << c.mNameLength;
        EXPECT_EQ(shortened.rfind(c.mExpectedStart, 0), 0u) << shortened;
        if (text.size() >= built->GetTooltipMaxLength())
        {
            EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
        }
    }
}

TEST_F(UndoViews, TooltipLengthsCountCharactersNotBytes)
{
    const auto document = xml_tools::ParseString("<undosystemdisplay/>");
    auto built = UndoSystemDisplay::Create(*document.GetFirstElement(), "d", history, builder.GetShared());
    const auto repeated = [](const std::string& inPiece, size_t inCount)
    {
        std::string text;
        for (size_t i = 0; i < inCount; ++i)
            text += inPiece;
        return text;
    };
    // 79 characters in 150 bytes: short enough to stay whole.
    const std::string accented = "Undo \"" + repeated("\xC3\xA9", 71) + "\"";
    EXPECT_EQ(built->Shorten(accented), accented);
    // 150 characters: 147 of them, each whole, then the ellipsis.
    const std::string longer = "Undo \"" + repeated("\xC3\xA9", 143) + "\"";
    EXPECT_EQ(built->Shorten(longer), "Undo \"" + repeated("\xC3\xA9", 141) + "...");
}

TEST_F(UndoViews, ARowClickMovesTheHistoryThere)
{
    history.Push("A");
    history.Push("B");
    auto& list = List();
    list.mouseUp(
        Testing::MakeMouseEvent(list, {10.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {10.0f, 5.0f}, 1000));
    EXPECT_EQ(history.mGoTos, (std::vector<uint32_t>{0}));
    EXPECT_EQ(history.mCurrent, 0u);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{0}));
}

TEST_F(UndoViews, TheGradientBrightensTowardsTheNewestStep)
{
    for (const char* name : {"A", "B", "C", "D"})
        history.Push(name);
    auto& list = List();
    ASSERT_TRUE(list.HasTextGradient());
    const juce::Colour white(0xFFFFFFFFu);
    for (const auto& [row, brightness] : {std::pair{0, 0.6f}, std::pair{2, 0.8f}, std::pair{4, 1.0f}})
    {
        juce::Colour colour = white;
        list.AdjustRowTextColour(colour, row);
        EXPECT_NEAR(colour.getBrightness(), brightness, 0.01f) << row;
    }
}

TEST_F(UndoViews, AMissingButtonFailsTheBuildNamingIt)
{
    const std::string text = ThrownText(
        [&]
        {
            Build(R"(<undosystemdisplay title="broken" x="0" y="0" w="90" h="30">
                    <button title="Undo" x="0" y="0" w="30" h="30"/>
                    <smartcomponent title="Redo" x="30" y="0" w="30" h="30"/>
                    <button title="ShowHistory" x="60" y="0" w="30" h="30"/>
                </undosystemdisplay>)");
        });
    EXPECT_NE(text.find("\"Redo\""), std::string::npos) << text;
}

} // namespace
