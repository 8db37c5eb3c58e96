// The filter screens built from GUI XML over fake parameters: the grid, the level axis, the drags,
// the colour slot, the attributes, each screen's parameters, modes and slots, and the factory.

#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"
#include "jucevelmoralib/src/widgets/filterScreen/FilterScreens.h"
#include "jucevelmoralib/src/widgets/filterScreen/LoFiFilterScreen.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

using Testing::CallSlot;
using Testing::MakeMouseEvent;
using Testing::ValuesWrittenTo;

constexpr uint32_t kCutoffId = 1, kCutoffContId = 2, kResonanceId = 3, kResonanceContId = 4;
constexpr uint32_t kExtraId = 10; // the first of a screen's own parameters, then 11, 12, ...
constexpr uint32_t kNoParam = 0xFFFFFFFFu;

std::string Param(uint32_t inId, const std::string& inTitle)
{
    return "<multiple_params param=\"" + std::to_string(inId) + "\" title=\"" + inTitle + "\"/>";
}

MappingTools::PotardMappingVariant Range(float inMin, float inMax)
{
    MappingTools::PotardMappingVariant mapping;
    mapping.SetRange(inMin, inMax);
    return mapping;
}

// A screen whose response is one level everywhere, for the base alone.
class FlatScreen : public IFilterScreen
{
public:
    using IFilterScreen::IFilterScreen;
    void ComputeResponse(const std::vector<float>& /*inF*/, std::vector<float>& ioLevels) override
    {
        ++mComputed;
        std::fill(ioLevels.begin(), ioLevels.end(), mLevel);
    }
    void OnDerivedParamChanged(uint32_t inParamId, bool& ioNeedsRecompute) override
    {
        mDerived.push_back(inParamId);
        ioNeedsRecompute = true;
    }
    float mLevel = 0.0f;
    int mComputed = 0;
    std::vector<uint32_t> mDerived;
};

class FilterScreens : public ::testing::Test
{
protected:
    FilterScreens()
    {
        generator.mStoreWrites = true;
        mPreviousWarp = DeclarativeUI::SmartComponent::SetMouseWarp(
            [this](const juce::MouseEvent&, juce::Point<int>, bool) { ++warps; });
        for (const uint32_t id : {kCutoffId, kCutoffContId})
        {
            generator.mParams[id] = Testing::FakeParameter("Cutoff", {}, 0.5f);
            generator.mParams[id].mMapping = Range(20.0f, 20000.0f);
        }
        for (const uint32_t id : {kResonanceId, kResonanceContId})
        {
            generator.mParams[id] = Testing::FakeParameter("Resonance", {}, 0.1f);
            generator.mParams[id].mMapping = Range(0.0f, 10.0f);
        }
        for (uint32_t id = kExtraId; id < kExtraId + 6; ++id)
            generator.mParams[id] = Testing::FakeParameter("Extra", {}, 0.5f);
        for (uint32_t id = 22; id < 29; ++id)
            generator.mParams[id] = Testing::FakeParameter("LoFi", {}, 0.0f);
        // The lo-fi screen's two audio streams: stream data, not bound to a stream yet.
        for (const uint32_t id : {20u, 21u})
        {
            generator.mParams[id] = Testing::FakeParameter("Audio", {}, 0.0f, 0.0f, 8);
            generator.mParams[id].mData.assign(8, 0);
        }
    }
    ~FilterScreens() override { DeclarativeUI::SmartComponent::SetMouseWarp(std::move(mPreviousWarp)); }

    const rapidxml::xml_node<>& Node(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        return *documents.back()->GetFirstElement();
    }

    // The screen of an element as the builder makes it: through the factory, sized, built.
    template <class Screen>
    std::unique_ptr<Screen> Make(const std::string& inXml, int inWidth = 200, int inHeight = 100)
    {
        const auto& node = Node(inXml);
        auto widget = DeclarativeUI::CreateEffectScreenWidget(node, xml_tools::NameOf(node), "screen", shared);
        auto* typed = dynamic_cast<Screen*>(widget.get());
        EXPECT_NE(typed, nullptr) << inXml;
        if (typed == nullptr)
            return nullptr;
        widget.release();
        std::unique_ptr<Screen> screen(typed);
        screen->setBounds(0, 0, inWidth, inHeight);
        screen->InitAfterBuild();
        screen->LayoutChildren();
        return screen;
    }

    std::string BuildError(const std::string& inXml) { return BuildFailure(inXml).GetText(); }

    // The failure of building an element; an empty one when it builds.
    CException BuildFailure(const std::string& inXml)
    {
        const auto& node = Node(inXml);
        try
        {
            DeclarativeUI::CreateEffectScreenWidget(node, xml_tools::NameOf(node), "screen", shared);
        }
        catch (const CException& inError)
        {
            return inError;
        }
        return CException({}, {}, 0);
    }

    // The base alone, with the attributes of an element.
    std::unique_ptr<FlatScreen> Flat(const std::string& inAttributes = {}, const std::string& inParams = {},
                                     int inWidth = 200, int inHeight = 100)
    {
        const auto& node = Node("<flat " + inAttributes + ">" + inParams + "</flat>");
        auto params = DeclarativeUI::ReadParametersAttributes(node, "flat", shared, "param");
        auto screen = std::make_unique<FlatScreen>(
            "flat", &generator, DeclarativeUI::ParamAttributesWithExpectedNames(std::move(params), {"Extra"}));
        screen->ReadScreenAttributes(node, shared);
        screen->setBounds(0, 0, inWidth, inHeight);
        screen->InitAfterBuild();
        screen->LayoutChildren();
        return screen;
    }

    // The heights the last rebuild gave the curve's points.
    static std::vector<float> Heights(const IFilterScreen& inScreen)
    {
        std::vector<float> heights;
        for (size_t i = 0; i < inScreen.mFrequencies.size(); ++i)
            heights.push_back(inScreen.mFillPolygon[2 * i + 1]);
        return heights;
    }

    float LevelAt(IFilterScreen& ioScreen, float inFrequency)
    {
        std::vector<float> levels(1, 0.0f);
        ioScreen.ComputeResponse({inFrequency}, levels);
        return levels[0];
    }

    template <class Screen> void Set(Screen& ioScreen, uint32_t inId, float inValue)
    {
        generator.mParams[inId].mValue = inValue;
        ioScreen.UpdateFromParam(inId);
    }

    Testing::FakeParameterGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    DeclarativeUI::SmartComponent::MouseWarp mPreviousWarp;
    int warps = 0;
};

const std::string kBaseParams = Param(kCutoffId, "Cutoff") + Param(kCutoffContId, "Cutoff_Cont") +
                                Param(kResonanceId, "Resonance") + Param(kResonanceContId, "Resonance_Cont");

} // namespace

TEST_F(FilterScreens, GridHasTwoPointsPerPixelOverTheLogAxis)
{
    auto screen = Flat();
    ASSERT_EQ(screen->mFrequencies.size(), 400u);
    EXPECT_NEAR(screen->mFrequencies.front(), 20.0f, 1e-3f);
    EXPECT_NEAR(screen->mFrequencies.back(), std::pow(10.0f, 1.30103f + 399.0f / 400.0f * 3.0f), 0.5f);
    EXPECT_NEAR(screen->mFrequencies.back(), 19658.0f, 1.0f);
    EXPECT_TRUE(std::is_sorted(screen->mFrequencies.begin(), screen->mFrequencies.end()));

    auto narrow = Flat("freq-min=\"100\" freq-max=\"1000\"", {}, 50);
    ASSERT_EQ(narrow->mFrequencies.size(), 100u);
    EXPECT_NEAR(narrow->mFrequencies.front(), 100.0f, 1e-2f);
    EXPECT_LT(narrow->mFrequencies.back(), 1000.0f);
}

TEST_F(FilterScreens, LevelsLeaveTheScreenBeyondTheAxis)
{
    auto screen = Flat();
    const struct
    {
        float mLevel;
        float mHeight;
    } cases[] = {{-80.0f, 0.0f}, {-80.5f, -10.0f}, {60.0f, 100.0f}, {60.5f, 110.0f}, {-10.0f, 50.0f}, {NAN, -10.0f}};
    for (const auto& c : cases)
    {
        screen->mLevel = c.mLevel;
        screen->mNeedsRecompute = true;
        screen->RebuildCurve();
        EXPECT_FLOAT_EQ(Heights(*screen).front(), c.mHeight) << c.mLevel;
        EXPECT_FALSE(screen->mNeedsRecompute);
    }
    // The fill closes along the bottom edge at twice the width.
    const auto& fill = screen->mFillPolygon;
    ASSERT_EQ(fill.size(), 2 * 400u + 6u);
    EXPECT_EQ(fill[800], 400.0f);
    EXPECT_EQ(fill[801], 0.0f);
    EXPECT_EQ(fill[803], 0.0f);
    EXPECT_FALSE(screen->mCurveStrip.empty());
}

TEST_F(FilterScreens, AdaptiveAxisFollowsThePeakButNeverInstallsTheDefault)
{
    auto screen = Flat("adaptative-y-axis=\"1\"", kBaseParams);
    screen->mLevel = 72.0f;
    screen->mNeedsRecompute = true;
    screen->RebuildCurve();
    EXPECT_EQ(screen->mLevelMapping.GetMax(), 75.0f);
    EXPECT_EQ(screen->mLevelMapping.GetMin(), -80.0f);

    // A lower peak would bring back (-80, 60), which the adaptation never installs.
    screen->mLevel = 50.0f;
    Set(*screen, kResonanceId, 0.3f);
    EXPECT_TRUE(screen->mAdaptYAxisPending);
    screen->RebuildCurve();
    EXPECT_EQ(screen->mLevelMapping.GetMax(), 75.0f);

    auto raised = Flat("adaptative-y-axis=\"1\" dB-scale-min=\"-40\" dB-scale-max=\"20\"");
    raised->mLevel = 72.0f;
    raised->RebuildCurve();
    EXPECT_EQ(raised->mLevelMapping.GetMax(), 75.0f);
    raised->mLevel = 0.0f;
    raised->mAdaptYAxisPending = true;
    raised->mNeedsRecompute = true;
    raised->RebuildCurve();
    EXPECT_EQ(raised->mLevelMapping.GetMax(), 20.0f) << "never below the configured top";
}

TEST_F(FilterScreens, ScreenAttributesAndTheirRefusals)
{
    auto plain = Flat("dB-scale-min=\"10\" dB-scale-max=\"0\" line-thickness=\"2\" pretty-alpha-amount=\"0.7\"");
    EXPECT_EQ(plain->mLevelMapping.GetMin(), -80.0f) << "an inverted pair is ignored";
    EXPECT_EQ(plain->mLevelMapping.GetMax(), 60.0f);
    EXPECT_EQ(plain->mLineThickness, 2.0f);
    EXPECT_FLOAT_EQ(plain->mPrettyAlphaAmount, 0.7f);
    EXPECT_EQ(plain->mAlphaColour, IFilterScreen::kNoFillColour);
    // No cutoff parameter: the built-in exponential mapping over 20 Hz .. 20 kHz.
    EXPECT_EQ(plain->mCutoffMapping.Kind(), MappingTools::PotardMappingVariant::kExponential);
    EXPECT_EQ(plain->mCutoffMapping.GetMax(), 20000.0f);

    auto bound = Flat("draw-glow=\"1\" draw-shadows=\"true\" alpha-color=\"FF112233\"", kBaseParams);
    EXPECT_TRUE(bound->mDrawGlow);
    EXPECT_TRUE(bound->mDrawShadows);
    bound->RebuildCurve();
    ASSERT_FALSE(bound->mGlowStrip.empty()) << "the glow has its own, wider strip";
    EXPECT_NEAR(bound->mGlowStrip[1] - bound->mGlowStrip[3], 3.0f * (bound->mCurveStrip[1] - bound->mCurveStrip[3]),
                1e-3f);
    plain->RebuildCurve();
    EXPECT_TRUE(plain->mGlowStrip.empty());
    EXPECT_EQ(bound->mCutoffMapping.GetMax(), 20000.0f);
    EXPECT_EQ(bound->mCutoffMapping.Kind(), MappingTools::PotardMappingVariant::kLinear);
    EXPECT_EQ(bound->mAlphaColour, 0xFF112233u);
    EXPECT_NEAR(bound->mCutoff, 10010.0f, 0.1f) << "the first curve shows the current cutoff";
    EXPECT_NEAR(bound->mResonance, 1.0f, 1e-5f);

    // The log axis divides by its span and takes the logarithm of its left end.
    for (const char* axis : {"freq-min=\"0\"", "freq-min=\"-5\"", "freq-min=\"500\" freq-max=\"500\"",
                             "freq-min=\"900\" freq-max=\"100\""})
        EXPECT_NE(BuildError(std::string("<filterscreen_twopole ") + axis + "/>").find("freq-min"), std::string::npos)
            << axis;
    // The attributes are read in their order: of two faults, the earlier one is reported.
    const std::string both = BuildError("<filterscreen_twopole freq-min=\"0\" line-thickness=\"thick\"/>");
    EXPECT_NE(both.find("freq-min"), std::string::npos) << both;
    EXPECT_EQ(both.find("line-thickness"), std::string::npos) << both;
    EXPECT_EQ(BuildError("<filterscreen_twopole>" + Param(kExtraId, "Bogus") + "</filterscreen_twopole>"),
              "screen : unsupported parameter Bogus");
}

TEST_F(FilterScreens, AlphaColourSlotReadsHexadecimal)
{
    auto screen = Flat();
    const std::pair<const char*, juce::uint32> cases[] = {{"ff00ff00", 0xFF00FF00u},
                                                          {"  0x80112233", 0x80112233u},
                                                          // The digits before the first other character count.
                                                          {"12zz", 0x00000012u},
                                                          {"ff00ff00;", 0xFF00FF00u},
                                                          {"zz", IFilterScreen::kNoFillColour},
                                                          {"", IFilterScreen::kNoFillColour},
                                                          {"1ffffffff", 0xFFFFFFFFu},
                                                          {"fffffffffffffffffffff", IFilterScreen::kNoFillColour}};
    for (const auto& [text, colour] : cases)
    {
        CallSlot<void(const std::string&)>(*screen, "SetAlphaColor", std::string(text));
        EXPECT_EQ(screen->mAlphaColour, colour) << text;
    }
}

TEST_F(FilterScreens, ParameterChangesReachTheirRoles)
{
    auto screen = Flat({}, kBaseParams + Param(kExtraId, "Extra"));
    screen->mNeedsRecompute = false;
    Set(*screen, kCutoffContId, 0.9f);
    Set(*screen, kResonanceContId, 0.9f);
    EXPECT_FALSE(screen->mNeedsRecompute) << "the drag parameters do not move the curve";
    Set(*screen, kCutoffId, 0.0f);
    EXPECT_EQ(screen->mCutoff, 20.0f);
    EXPECT_TRUE(screen->mNeedsRecompute);
    screen->mDerived.clear();
    Set(*screen, kExtraId, 0.2f);
    EXPECT_EQ(screen->mDerived, std::vector<uint32_t>{kExtraId});
}

TEST_F(FilterScreens, DragsChooseAnAxisOutsideTheDeadZone)
{
    auto screen = Flat({}, kBaseParams);
    const juce::Point<float> press{50.0f, 50.0f};
    const auto drag = [&](float inX, float inY) {
        screen->mouseDrag(MakeMouseEvent(*screen, {inX, inY}, juce::ModifierKeys::leftButtonModifier, press));
    };
    screen->mouseDown(MakeMouseEvent(*screen, press, juce::ModifierKeys::leftButtonModifier, press));
    drag(60.0f, 40.0f);
    EXPECT_TRUE(ValuesWrittenTo(generator, kCutoffContId).empty());
    EXPECT_TRUE(ValuesWrittenTo(generator, kResonanceContId).empty());
    drag(66.0f, 40.0f);
    EXPECT_TRUE(screen->mHorizontalDrag);
    EXPECT_EQ(ValuesWrittenTo(generator, kCutoffContId), std::vector<float>{0.5f})
        << "leaving the dead zone picks the axis and moves nothing";
    drag(67.0f, 40.0f);
    drag(70.0f, 40.0f);
    const auto writes = ValuesWrittenTo(generator, kCutoffContId);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_NEAR(writes[1], 0.5f + 1.0f / 750.0f, 1e-5f);
    EXPECT_NEAR(writes[2], 0.5f + 4.0f / 750.0f, 1e-5f);
    // The bias keeps the horizontal axis for |dx| 3, |dy| 4.
    drag(73.0f, 36.0f);
    EXPECT_TRUE(screen->mHorizontalDrag);
    drag(73.0f, 20.0f);
    EXPECT_TRUE(screen->mVerticalDrag);
    EXPECT_NEAR(ValuesWrittenTo(generator, kResonanceContId).back(), 0.1f + 16.0f / 750.0f, 1e-5f);
    // ... and the vertical one for |dx| 5, |dy| 4.
    drag(78.0f, 16.0f);
    EXPECT_TRUE(screen->mVerticalDrag);
    screen->mouseUp(MakeMouseEvent(*screen, {78.0f, 16.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_FALSE(screen->mHorizontalDrag || screen->mVerticalDrag);
    EXPECT_EQ(warps, 1);

    // Without a parameter on the axis a drag writes nothing.
    auto bare = Flat();
    generator.mWrites.clear();
    bare->mouseDown(MakeMouseEvent(*bare, press, juce::ModifierKeys::leftButtonModifier, press));
    for (const float x : {70.0f, 90.0f})
        bare->mouseDrag(MakeMouseEvent(*bare, {x, 50.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(FilterScreens, MultiModeQSlotsAndModes)
{
    const std::string params = Param(kCutoffId, "Cutoff") + Param(kResonanceId, "Resonance");
    auto screen = Make<MultiModeBiquadScreen>("<filterscreen_multimode with-q=\"1\" slotModeOnly=\"1\">" + params +
                                              "</filterscreen_multimode>");
    ASSERT_NE(screen, nullptr);
    screen->mCutoff = 1000.0f;
    EXPECT_NEAR(LevelAt(*screen, 1000.0f), 0.0f, 1e-4f) << "eLP12 at Q 1";
    Set(*screen, kResonanceId, 0.2f);
    EXPECT_NEAR(LevelAt(*screen, 1000.0f), 6.0206f, 1e-3f) << "eLP12 at Q 2";

    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
    CallSlot<void(const std::string&)>(*screen, "SetMode", std::string("eLP48"));
    EXPECT_EQ(screen->mRow.mMode, 1);
    EXPECT_TRUE(log.Contains("Unknown filter mode eLP48"));
    CallSlot<void(const std::string&)>(*screen, "SetMode", std::string("eLP6"));
    EXPECT_NEAR(LevelAt(*screen, 1000.0f), -3.0103f, 1e-3f);
    screen->mNeedsRecompute = false;
    CallSlot<void(const std::string&)>(*screen, "SetMode", std::string("eHP24"));
    EXPECT_EQ(screen->mRow.mType, 1);
    EXPECT_EQ(screen->mRow.mSlope, 1);
    EXPECT_TRUE(screen->mNeedsRecompute);

    // All-pass draws its phase; the Q then always comes from the screen's own curve.
    CallSlot<void(const std::string&)>(*screen, "SetMode", std::string("eAllPass24"));
    LevelAt(*screen, 500.0f);
    EXPECT_TRUE(screen->mShowPhase);
    CallSlot<void(const std::string&)>(*screen, "SetMode", std::string("eLP24"));
    LevelAt(*screen, 500.0f);
    EXPECT_FALSE(screen->mShowPhase);

    const CException unknown = BuildFailure("<filterscreen_multimode mode=\"eLP48\"/>");
    EXPECT_EQ(unknown.GetText(), "Unknown filter mode eLP48");
    EXPECT_EQ(unknown.GetLocation(), "jucevelmoralib/src/widgets/filterScreen/MultiModeBiquadScreen");
    auto fromAttribute = Make<MultiModeBiquadScreen>("<filterscreen_multimode mode=\"eBP24\"/>");
    EXPECT_EQ(fromAttribute->mRow.mType, 2);
    EXPECT_EQ(fromAttribute->mRow.mSlope, 1);
}

TEST_F(FilterScreens, MultiModeTypeFamilyAndSlopeParameters)
{
    generator.mParams[kExtraId] = Testing::FakeParameter("Type", std::vector<std::string>(20, "m"), 0.0f);
    generator.mParams[kExtraId + 1] = Testing::FakeParameter("Family", {"lp", "hp", "bp", "notch", "ap"}, 0.0f);
    const std::string params = Param(kExtraId, "Type") + Param(kExtraId + 1, "Family");
    auto screen = Make<MultiModeBiquadScreen>("<filterscreen_multimode>" + params + "</filterscreen_multimode>");
    ASSERT_NE(screen, nullptr);
    const struct
    {
        float mValue;
        int mMode, mType, mSlope;
    } types[] = {{6.0f / 20, 6, 1, 1}, {8.0f / 20, 8, 2, 0}, {0.0f, 0, 3, 0}, {18.0f / 20, 18, 3, 0}};
    for (const auto& t : types)
    {
        Set(*screen, kExtraId, t.mValue + 0.01f);
        EXPECT_EQ(screen->mRow.mMode, t.mMode);
        EXPECT_EQ(screen->mRow.mType, t.mType) << t.mMode;
        EXPECT_EQ(screen->mRow.mSlope, t.mSlope) << t.mMode;
    }
    Set(*screen, kExtraId + 1, 0.9f);
    EXPECT_EQ(screen->mRow.mType, 4);
    // Without slot-mode-only the slot does nothing.
    CallSlot<void(const std::string&)>(*screen, "SetMode", std::string("eLP12"));
    EXPECT_EQ(screen->mRow.mMode, 18);
}

TEST_F(FilterScreens, DerivedScreensReadTheirParameters)
{
    // Formant: shift and Q through their own mappings, the vowel raw; drags on the _Cont ones.
    generator.mParams[kExtraId].mMapping = Range(0.0f, 2.0f);
    generator.mParams[kExtraId + 2].mMapping = Range(0.0f, 2.0f);
    generator.mParams[kExtraId + 4].mValue = 0.0f;
    auto formant = Make<FormantFilterScreen>("<filterscreen_formant>" + Param(kExtraId, "FreqShift") +
                                             Param(kExtraId + 1, "FreqShift_Cont") + Param(kExtraId + 2, "Q") +
                                             Param(kExtraId + 3, "Q_Cont") + Param(kExtraId + 4, "Vowel") +
                                             "</filterscreen_formant>");
    ASSERT_NE(formant, nullptr);
    EXPECT_NEAR(LevelAt(*formant, 650.0f), 15.41f, 0.01f);
    EXPECT_EQ(formant->GetHorizontalDragParam(), kExtraId + 1);
    EXPECT_EQ(formant->GetVerticalDragParam(), kExtraId + 3);

    // Phaser: order index n gives 2n + 2 stages.
    generator.mParams[kExtraId] = Testing::FakeParameter("Order", {"2", "4", "6", "8"}, 0.3f);
    auto phaser =
        Make<PhaserFilterScreen>("<filterscreen_phaser>" + Param(kExtraId, "Order") + "</filterscreen_phaser>");
    ASSERT_NE(phaser, nullptr);
    EXPECT_EQ(phaser->mRow.mStageCount, 4);
    EXPECT_EQ(phaser->GetVerticalDragParam(), kExtraId);
    DeclarativeUI::SignalInfo info;
    EXPECT_FALSE(phaser->GetSlot("SetOrder", info)) << "the parameter drives the order";
    auto slotPhaser = Make<PhaserFilterScreen>("<filterscreen_phaser/>");
    CallSlot<void(int)>(*slotPhaser, "SetOrder", 6);
    EXPECT_EQ(slotPhaser->mRow.mStageCount, 6);

    // State-variable: below 0.175 band-pass, then the morph from 0.
    auto svf = Make<StateVariableFilterScreen>("<filterscreen_statevar>" + Param(kExtraId, "Mode") +
                                               "</filterscreen_statevar>");
    ASSERT_NE(svf, nullptr);
    Set(*svf, kExtraId, 0.174f);
    EXPECT_TRUE(svf->mRow.mBandPass);
    Set(*svf, kExtraId, 0.175f);
    EXPECT_FALSE(svf->mRow.mBandPass);
    EXPECT_NEAR(svf->mRow.mMorph, 0.0f, 1e-6f);
    Set(*svf, kExtraId, 1.0f);
    EXPECT_NEAR(svf->mRow.mMorph, 1.0f, 1e-6f);
    auto slotSvf = Make<StateVariableFilterScreen>("<filterscreen_statevar/>");
    const std::tuple<const char*, bool, float> words[] = {
        {"bp", true, 0.0f}, {"notch", false, 0.5f}, {"Notch", false, 0.5f}, {"hp", false, 1.0f}, {"lp", false, 0.0f}};
    for (const auto& [word, bandPass, morph] : words)
    {
        CallSlot<void(const std::string&)>(*slotSvf, "SetMode", std::string(word));
        EXPECT_EQ(slotSvf->mRow.mBandPass, bandPass) << word;
        EXPECT_EQ(slotSvf->mRow.mMorph, morph) << word;
    }
}

TEST_F(FilterScreens, SurgeonClusterAndTwoPoleModes)
{
    auto surgeon = Make<SurgeonFilterScreen>("<filterscreen_surgeon>" + Param(kExtraId + 1, "Width") +
                                             Param(kExtraId + 2, "Width_Cont") + "</filterscreen_surgeon>");
    ASSERT_NE(surgeon, nullptr);
    EXPECT_NEAR(surgeon->mRow.mWidth, 135.0f, 1e-3f) << "band width mapping in the low-pass mode";
    EXPECT_EQ(surgeon->GetVerticalDragParam(), DeclarativeUI::IViewControlled::kNoParamId);
    CallSlot<void(const std::string&)>(*surgeon, "SetMode", std::string("eNotch"));
    EXPECT_EQ(surgeon->mRow.mMode, 2);
    EXPECT_NEAR(surgeon->mRow.mWidth, 27.5f, 1e-3f) << "the width is mapped again for the notch";
    EXPECT_EQ(surgeon->GetVerticalDragParam(), kExtraId + 2);
    CallSlot<void(const std::string&)>(*surgeon, "SetMode", std::string("ebp"));
    EXPECT_EQ(surgeon->mRow.mMode, 2);

    auto cluster = Make<ClusterFilterScreen>("<filterscreen_cluster adaptative-y-axis=\"1\"/>");
    ASSERT_NE(cluster, nullptr);
    EXPECT_FALSE(cluster->mAdaptiveYAxis);
    CallSlot<void(const std::string&)>(*cluster, "SetMode", std::string("eBP12"));
    cluster->mCutoff = 1000.0f;
    cluster->mResonance = 1.0f; // the top of the linear [0, 1] resonance mapping: Q 8
    EXPECT_NEAR(LevelAt(*cluster, 1000.0f), 9.0309f, 1e-3f);
    EXPECT_EQ(cluster->mLevelMapping.GetMin(), -20.0f);
    EXPECT_EQ(cluster->mLevelMapping.GetMax(), 20.0f);

    generator.mParams[kExtraId] = Testing::FakeParameter("Type", {"hp", "lp"}, 0.9f);
    auto twoPole =
        Make<TwoPoleFilterScreen>("<filterscreen_twopole>" + Param(kExtraId, "Type") + "</filterscreen_twopole>");
    ASSERT_NE(twoPole, nullptr);
    EXPECT_EQ(twoPole->mRow.mType, 1);
    twoPole->mCutoff = 1000.0f;
    // Resonance position on [0, 1] giving Q 1 through the [0.1, 15] exponential curve.
    twoPole->mResonance = MappingTools::MappedToNormalized(twoPole->mRow.mQMapping, 1.0f);
    EXPECT_NEAR(LevelAt(*twoPole, 1000.0f), -1.7609f, 2e-3f);
}

TEST_F(FilterScreens, CombTakesItsMappingsAndDrags)
{
    generator.mParams[kExtraId + 1].mMapping = Range(100.0f, 2000.0f);
    generator.mParams[kExtraId + 3].mMapping = Range(0.0f, 1.0f);
    generator.mParams[kExtraId] = generator.mParams[kExtraId + 1];
    generator.mParams[kExtraId].mValue = (1000.0f - 100.0f) / 1900.0f;
    generator.mParams[kExtraId + 4] = Testing::FakeParameter("FeedFwd", {"fb", "ff", "fb2"}, 0.0f);
    auto comb =
        Make<CombFilterScreen>("<filterscreen_comb>" + Param(kExtraId, "Freq") + Param(kExtraId + 1, "Freq_Cont") +
                               Param(kExtraId + 2, "Gain") + Param(kExtraId + 3, "Gain_Cont") +
                               Param(kExtraId + 4, "FeedFwd") + "</filterscreen_comb>");
    ASSERT_NE(comb, nullptr);
    EXPECT_NEAR(comb->mRow.mFreq, 1000.0f, 1e-2f);
    EXPECT_NEAR(comb->mRow.mGain, 0.5f, 1e-6f);
    for (const auto& [f, level] : {std::pair{1000.0f, 6.0206f}, {2000.0f, 6.0206f}, {500.0f, -3.5218f}})
        EXPECT_NEAR(LevelAt(*comb, f), level, 1e-3f) << f;
    EXPECT_EQ(comb->GetHorizontalDragParam(), kExtraId + 1);
    EXPECT_EQ(comb->GetVerticalDragParam(), kExtraId + 3);
    for (const auto& [value, forward] : {std::pair{0.5f, true}, {0.9f, false}, {0.0f, false}})
    {
        Set(*comb, kExtraId + 4, value);
        EXPECT_EQ(comb->mRow.mFeedForward, forward) << value;
    }
    // A NaN value is not stored.
    comb->mNeedsRecompute = false;
    Set(*comb, kExtraId, NAN);
    EXPECT_NEAR(comb->mRow.mFreq, 1000.0f, 1e-2f);

    // Without any parameter there is no mapping to take.
    EXPECT_EQ(BuildError("<filterscreen_comb/>"),
              "An IViewControlled does not have its IParameterController param_id " + std::to_string(kNoParam));
    auto raw = Make<CombFilterScreen>("<filterscreen_comb with-q=\"1\">" + Param(kExtraId + 2, "Gain") +
                                      "</filterscreen_comb>");
    Set(*raw, kExtraId + 2, 1.0f);
    EXPECT_FLOAT_EQ(raw->mRow.mGain, 0.99f);
}

TEST_F(FilterScreens, FactoryBuildsEveryTag)
{
    const std::vector<std::pair<std::string, std::function<bool(DeclarativeUI::SmartComponent*)>>> tags{
        {"filterscreen_multimode", [](auto* inW) { return dynamic_cast<MultiModeBiquadScreen*>(inW) != nullptr; }},
        {"filterscreen_formant", [](auto* inW) { return dynamic_cast<FormantFilterScreen*>(inW) != nullptr; }},
        {"filterscreen_phaser", [](auto* inW) { return dynamic_cast<PhaserFilterScreen*>(inW) != nullptr; }},
        {"filterscreen_comb", [](auto* inW) { return dynamic_cast<CombFilterScreen*>(inW) != nullptr; }},
        {"filterscreen_statevar", [](auto* inW) { return dynamic_cast<StateVariableFilterScreen*>(inW) != nullptr; }},
        {"filterscreen_surgeon", [](auto* inW) { return dynamic_cast<SurgeonFilterScreen*>(inW) != nullptr; }},
        {"filterscreen_cluster", [](auto* inW) { return dynamic_cast<ClusterFilterScreen*>(inW) != nullptr; }},
        {"filterscreen_twopole", [](auto* inW) { return dynamic_cast<TwoPoleFilterScreen*>(inW) != nullptr; }},
    };
    for (const auto& [tag, isOfType] : tags)
    {
        const std::string xml = "<" + tag + ">" + kBaseParams + "</" + tag + ">";
        const auto& node = Node(xml);
        auto widget = DeclarativeUI::CreateEffectScreenWidget(node, tag, "screen", shared);
        ASSERT_NE(widget, nullptr) << tag;
        EXPECT_TRUE(isOfType(widget.get())) << tag;
        EXPECT_TRUE(widget->RendersOpenGL()) << tag;
        widget->setBounds(0, 0, 100, 50);
        widget->InitAfterBuild();
        widget->LayoutChildren();
        auto& screen = dynamic_cast<IFilterScreen&>(*widget);
        screen.RebuildCurve();
        EXPECT_EQ(screen.mFillPolygon.size(), 2 * 200u + 6u) << tag;
        for (const float y : Heights(screen))
            EXPECT_FALSE(std::isnan(y)) << tag;
    }
    EXPECT_EQ(DeclarativeUI::CreateEffectScreenWidget(Node("<filterscreen_other/>"), "filterscreen_other", "s", shared),
              nullptr);
}

namespace {

const char* const kLoFiRoles[] = {"audio-input",   "audio-output",    "freq",           "freq-cont",       "jitter",
                                  "pre-filter-on", "pre-filter-freq", "post-filter-on", "post-filter-freq"};

// The lo-fi element with every role but the one left out, ids 20, 21, ...
std::string LoFiXml(const std::string& inLeftOut = {})
{
    std::string params;
    uint32_t id = 20;
    for (const char* role : kLoFiRoles)
    {
        if (inLeftOut != role)
            params += Param(id, role);
        ++id;
    }
    return "<filterscreen_lofi min-frequency=\"20\" max-frequency=\"20000\">" + params + "</filterscreen_lofi>";
}

constexpr uint32_t kLoFiFreq = 22, kLoFiFreqCont = 23, kLoFiJitter = 24, kLoFiPreOn = 25, kLoFiPreFreq = 26;

} // namespace

TEST_F(FilterScreens, LoFiNeedsEveryRole)
{
    for (const char* role : kLoFiRoles)
    {
        const CException failure = BuildFailure(LoFiXml(role));
        EXPECT_EQ(failure.GetText(), std::string(role) + " param not defined") << role;
        EXPECT_EQ(failure.GetLocation(), "jucevelmoralib/src/widgets/filterScreen/LoFiFilterScreen");
        EXPECT_EQ(failure.GetLine(), 289);
    }
    EXPECT_EQ(BuildError(LoFiXml()), "");
}

TEST_F(FilterScreens, LoFiMarkerCurvesAndIdleReturn)
{
    generator.mParams[kLoFiFreq].mMapping = Range(0.0f, 44100.0f);
    generator.mParams[kLoFiFreqCont].mValue = 0.5f;
    auto screen = Make<LoFiFilterScreen>(LoFiXml(), 400, 100);
    ASSERT_NE(screen, nullptr);
    screen->GetAnalysis().SetSampleRate(48000.0f);
    Set(*screen, kLoFiFreq, 1.0f);
    EXPECT_FLOAT_EQ(screen->mNyquistFrequency, 22050.0f);
    Set(*screen, kLoFiFreq, 20000.0f / 44100.0f);
    const auto& analysis = screen->GetAnalysis();
    ASSERT_EQ(analysis.GetPointFrequencies().size(), 400u);
    const float top = std::min(20000.0f, 0.5f * analysis.GetSampleRate() - std::ceil(analysis.GetBinWidth()));
    const float expected =
        static_cast<float>(analysis.GetNumPoints() - 1) * std::log10(10000.0f / 20.0f) / std::log10(top / 20.0f);
    EXPECT_NEAR(screen->NyquistMarkerX(), expected, 0.01f * expected);

    // The pre-filter at -4 octaves: the Nyquist frequency over 16; rebuilt only while it is on.
    Set(*screen, kLoFiPreFreq, 0.0f);
    EXPECT_EQ(screen->mPreFilterOctaves, -4.0f);
    EXPECT_FALSE(screen->mRebuildPre);
    EXPECT_FLOAT_EQ(screen->FilterCutoff(-4.0f), 10000.0f / 16.0f);
    EXPECT_FLOAT_EQ(screen->FilterCutoff(4.0f), 20000.0f) << "clamped to the spectrum's top";
    Set(*screen, kLoFiPreOn, 1.0f);
    EXPECT_TRUE(screen->mPreFilterOn && screen->mRebuildPre);
    screen->RebuildCurves();
    EXPECT_FALSE(screen->mPreFilterStrip.empty());
    EXPECT_FALSE(screen->mRebuildPre);

    // "idle" returns to mode 0 at the first tick at least 300 ms later.
    auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(1);
    screen->SetClock([&now] { return now; });
    CallSlot<void(const std::string&)>(*screen, "SetDisplayMode", std::string("pre-filter"));
    EXPECT_EQ(screen->mDisplayMode, 1);
    CallSlot<void(const std::string&)>(*screen, "SetDisplayMode", std::string("idle"));
    CallSlot<void(const std::string&)>(*screen, "SetDisplayMode", std::string("Post-filter"));
    now += std::chrono::milliseconds(299);
    screen->timerCallback();
    EXPECT_EQ(screen->mDisplayMode, 1);
    now += std::chrono::milliseconds(1);
    screen->timerCallback();
    EXPECT_EQ(screen->mDisplayMode, 0);
    EXPECT_FALSE(screen->mIdlePending);

    // Drags: horizontal on "freq-cont", vertical on "jitter".
    const juce::Point<float> press{100.0f, 50.0f};
    screen->mouseDown(MakeMouseEvent(*screen, press, juce::ModifierKeys::leftButtonModifier, press));
    for (const float x : {120.0f, 130.0f})
        screen->mouseDrag(MakeMouseEvent(*screen, {x, 50.0f}, juce::ModifierKeys::leftButtonModifier, press));
    screen->mouseUp(MakeMouseEvent(*screen, {130.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_NEAR(ValuesWrittenTo(generator, kLoFiFreqCont).back(), 0.5f + 10.0f / 750.0f, 1e-5f);
    EXPECT_TRUE(ValuesWrittenTo(generator, kLoFiJitter).empty());
    EXPECT_FALSE(screen->mDragHorizontal);
}

TEST_F(FilterScreens, TheFrameDrawsLineFillCurveAndRecomputesOnlyWhenFlagged)
{
    auto screen = Flat("pretty-alpha-amount=\"0.5\" draw-shadows=\"1\"");
    Testing::GLRecorder recorder;
    screen->RenderOpenGLWithinParentContext();
    EXPECT_TRUE(recorder.Calls().empty()) << "nothing without an OpenGL context";
    EXPECT_EQ(screen->mComputed, 0);

    JuceVelmoraLib::VelmoraContext context;
    screen->SetContext(&context);
    screen->mLevel = -10.0f;
    screen->RenderOpenGLWithinParentContext();
    EXPECT_EQ(screen->mComputed, 1);
    EXPECT_EQ(recorder.CallsStartingWith("Ortho").front(), "Ortho(0,400,0,100,-1,1)") << "two points per pixel";
    EXPECT_EQ(recorder.CallsStartingWith("Rectf").front(), "Rectf(0,56.1429,400,57.1429)") << "0 dB on -80..60";
    EXPECT_EQ(recorder.CallsStartingWith("DrawArrays(6").front(), "DrawArrays(6,0,403)") << "the fill polygon";
    // The gradient at the pretty alpha rounded to 1/255, fading out at 15 % of the height.
    EXPECT_EQ(recorder.CallsStartingWith("Color4f(0,0,0,0.50").size(), 1u);
    EXPECT_EQ(recorder.CallsStartingWith("Vertex2f(400,15)").size(), 1u);
    EXPECT_EQ(recorder.CallsStartingWith("DrawArrays(5").size(), 1u) << "the curve strip";
    EXPECT_EQ(recorder.CallsStartingWith("Color4f(0,0,0,0.6)").size(), 4u) << "four edge shadows";
    recorder.Clear();
    screen->RenderOpenGLWithinParentContext();
    EXPECT_EQ(screen->mComputed, 1) << "the cached curve is drawn again";
    CallSlot<void(const std::string&)>(*screen, "SetAlphaColor", std::string("ff00ff00"));
    recorder.Clear();
    screen->RenderOpenGLWithinParentContext();
    EXPECT_EQ(screen->mComputed, 1) << "colours need no recompute";
    EXPECT_EQ(recorder.CallsStartingWith("Color4f(0,1,0,0.50").size(), 1u) << "opaque green at the pretty alpha";
    screen->setSize(100, 100);
    screen->LayoutChildren();
    screen->RenderOpenGLWithinParentContext();
    EXPECT_EQ(screen->mComputed, 2);

    // An axis that stops short of 0 dB keeps the line at its top edge.
    auto below = Flat("dB-scale-min=\"-80\" dB-scale-max=\"-10\"");
    below->SetContext(&context);
    recorder.Clear();
    below->RenderOpenGLWithinParentContext();
    EXPECT_EQ(recorder.CallsStartingWith("Rectf").front(), "Rectf(0,99,400,100)");
}

TEST_F(FilterScreens, TheMultiModeScreenMatchesItsPicture)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    constexpr int kWidth = 120;
    constexpr int kHeight = 64;
    generator.mParams[kCutoffId].mValue = 0.05f;
    generator.mParams[kResonanceId].mValue = 0.4f;
    auto made = Testing::BuildLikeTheBuilder<MultiModeBiquadScreen>(
        "<filterscreen_multimode with-q=\"1\" mode=\"eLP24\" fg-color=\"FF40C0FF\" bg-color=\"FF808080\" "
        "line-thickness=\"2\" dB-scale-min=\"-60\" dB-scale-max=\"30\">" +
            Param(kCutoffId, "Cutoff") + Param(kResonanceId, "Resonance") + "</filterscreen_multimode>",
        kWidth, kHeight, shared, documents,
        [this](const auto& inNode, std::string_view inTag)
        { return DeclarativeUI::CreateEffectScreenWidget(inNode, inTag, "screen", shared); });
    ASSERT_NE(made, nullptr);
    made->LayoutChildren();
    const std::optional<juce::Image> picture = Testing::RenderWidgetFrame(std::move(made), kWidth, kHeight);
    if (!picture)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    EXPECT_TRUE(Testing::MatchesReferencePicture(*picture, "filter-screen-multimode"));
}
