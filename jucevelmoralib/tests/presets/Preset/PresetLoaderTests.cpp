// The compact preset loader built from its tag: its attributes, what a pick and a hover emit, and the
// modified mark.

#include "jucevelmoralib/src/presets/Preset/PresetLoaderComponent.h"

#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/presets/Preset/PresetPickerTestSupport.h"

#include <gtest/gtest.h>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

using Velmora::Testing::BuildUnder;
using Velmora::Testing::ErrorTextOf;
using Velmora::Testing::MakeMouseEvent;

class PresetLoaderComponentTest : public PresetPickerFixture
{
protected:
    PresetLoaderComponentTest() { root.setSize(200, 100); }

    PresetLoaderComponent& BuildLoader(const std::string& inAttributes)
    {
        BuildUnder(builder, root, documents,
                   R"(<presetloader title="Loader" x="0" y="0" w="80" h="12" )" + inAttributes + "/>");
        auto* loader = dynamic_cast<PresetLoaderComponent*>(builder.GetComponent("Loader"));
        EXPECT_NE(loader, nullptr);
        recorder.Connect(*loader, "ComponentChanged");
        recorder.Connect(*loader, "PresetLoader_OpenPopup");
        recorder.Connect(*loader, "CurrentPresetNameHovered");
        return *loader;
    }
    static juce::MouseEvent Press(juce::Component& inComponent)
    {
        return MakeMouseEvent(inComponent, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f});
    }

    Velmora::Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    Velmora::Testing::PopupBuilder builder{mManager, midi, &root, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    Velmora::Testing::SignalRecorder recorder;
};

TEST(PresetLoaderMode, OnlySingleAndMultiAreRecognised)
{
    const std::pair<const char*, int> cases[] = {{"", 2},       {"all", 2},   {"ALL", 2},
                                                 {"single", 0}, {"multi", 1}, {"Single", 2}};
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(PresetLoaderComponent::ParseMode(text), mode) << text;
}

TEST_F(PresetLoaderComponentTest, AttributesReachTheMenuAndBadFlagsFailTheBuild)
{
    PresetLoaderComponent& loader = BuildLoader(R"(mode="ALL" display-multi-child="0")");
    EXPECT_EQ(loader.mPopupMenu.mMode, 2);
    EXPECT_FALSE(loader.mPopupMenu.mListParts);
    EXPECT_TRUE(loader.mDisplayPresetName);
    const std::string error = ErrorTextOf(
        [&] { BuildUnder(builder, root, documents, R"(<presetloader title="Bad" display-preset-name="yes"/>)"); });
    EXPECT_TRUE(error.starts_with("Invalid argument for attribute ")) << error;
}

TEST_F(PresetLoaderComponentTest, APickIsShownAndEmittedADismissalChangesNothing)
{
    PresetLoaderComponent& loader = BuildLoader(R"(mode="single")");
    loader.mouseDown(Press(loader));
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_TRUE(mShown[0].starts_with("All Packs{")) << "packs above the presets";
    mPending(0);
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"PresetLoader_OpenPopup Loader"});
    EXPECT_EQ(loader.GetShownText(), "");

    loader.mouseDown(Press(loader));
    mPending(1);
    EXPECT_EQ(recorder.mSeen.back(), "ComponentChanged Loader");
    EXPECT_EQ(loader.GetShownText(), "Deep");
    EXPECT_EQ(loader.mPopupMenu.mSelectedPresetId.mName, "Deep");
}

TEST_F(PresetLoaderComponentTest, WithoutTheNameAPickIsEmittedButNotShown)
{
    PresetLoaderComponent& loader = BuildLoader(R"(display-preset-name="false")");
    loader.mouseDown(Press(loader));
    mPending(1);
    EXPECT_EQ(recorder.mSeen.back(), "ComponentChanged Loader");
    EXPECT_EQ(loader.GetShownText(), "");
}

TEST_F(PresetLoaderComponentTest, ADisabledLoaderIgnoresPressesUnlessItReactsWhenDisabled)
{
    PresetLoaderComponent& loader = BuildLoader("");
    loader.setEnabled(false);
    loader.mouseDown(Press(loader));
    EXPECT_TRUE(mShown.empty());
    EXPECT_TRUE(recorder.mSeen.empty());
    loader.SetReactToMouseWhenDisabled(true);
    loader.mouseDown(Press(loader));
    EXPECT_EQ(mShown.size(), 1u);
}

TEST_F(PresetLoaderComponentTest, DisablingTheLoaderOrAnAncestorFillsItWithTheDisableColour)
{
    PresetLoaderComponent& loader = BuildLoader(R"(disable-color="60112233")");
    const juce::Colour disabled(0x60112233u);
    const juce::Colour clear(0x00FFFFFFu);
    struct Step
    {
        const char* what;
        bool loaderEnabled;
        bool rootEnabled;
        juce::Colour fill;
    };
    const Step steps[] = {
        {"the loader disabled", false, true, disabled},
        {"enabled again", true, true, clear},
        {"its ancestor disabled", true, false, disabled},
        {"its ancestor enabled again", true, true, clear},
    };
    for (const auto& step : steps)
    {
        loader.setEnabled(step.loaderEnabled);
        root.setEnabled(step.rootEnabled);
        EXPECT_EQ(loader.GetForeground().GetColour(), step.fill) << step.what;
    }
}

TEST_F(PresetLoaderComponentTest, TheHoverTextNamesThePartOfAMultiPartPreset)
{
    PresetLoaderComponent& loader = BuildLoader("");
    const juce::MouseEvent event = Press(loader);
    loader.mouseExit(event);
    PresetDataId multi("Layers", "Mine", 1);
    multi.mInstrumentKey = 13;
    loader.SetSelection(multi, false);
    loader.mPopupMenu.mSelectedPart = 2;
    loader.mouseEnter(event);
    loader.SetSelection(PresetDataId("Deep", "Alpha", 0), false);
    loader.mouseEnter(event);
    EXPECT_EQ(recorder.mSeen,
              (std::vector<std::string>{"CurrentPresetNameHovered ", "CurrentPresetNameHovered Layers Voice 3",
                                        "CurrentPresetNameHovered Deep"}));
}

TEST_F(PresetLoaderComponentTest, TheModifiedMarkIsAddedOnce)
{
    PresetLoaderComponent& loader = BuildLoader("");
    loader.SetSelection(PresetDataId("Deep", "Alpha", 0), true);
    mManager.SetPresetModified(true);
    loader.RefreshModifiedMark();
    loader.RefreshModifiedMark();
    EXPECT_EQ(loader.GetShownText(), "Deep*");
    mManager.SetPresetModified(false);
    loader.RefreshModifiedMark();
    EXPECT_EQ(loader.GetShownText(), "Deep*") << "only a new selection writes the plain name";
    loader.SetSelection(PresetDataId("Deep", "Alpha", 0), false);
    EXPECT_EQ(loader.GetShownText(), "Deep");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
