// The slider matrix: every view of the view table composed with every tag row, built from one GUI
// element whose parameters carry every title a feature looks for; each records its kind and goes
// through painting, a drag, a wheel notch, a double-click and a tooltip without a fault.

#include "jucevelmoralib/tests/widgets/SliderMatrixElements.h"
#include "jucevelmoralib/tests/widgets/SliderOracle.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/declarative/ModulationManagerDest.h"
#include "jucevelmoralib/src/widgets/Highlightable.h"
#include "jucevelmoralib/src/widgets/sliders/CurveSlopeSlider.h"
#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/SliderTables.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageSlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageTextSlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/SlidingKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftImageKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <typeinfo>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;
namespace Oracle = Testing::SliderOracle;

namespace {

template <class... Views> std::vector<std::string> ViewNames(SliderTypeList<Views...>)
{
    return {std::string(Views::kViewName)...};
}

template <class... Rows> std::vector<std::string> TypeNames(SliderTypeList<Rows...>)
{
    return {std::string(Rows::Tag::kType)...};
}

class SliderMatrix : public Testing::SliderFixture
{
protected:
    SliderMatrix() : mElements(Root(), generator) {}

    std::string Element(const std::string& inView, const std::string& inType) const
    {
        return mElements.Element(inView, inType);
    }

private:
    // The image folder, registered as a resource path before the images are written into it.
    std::filesystem::path Root()
    {
        const auto root = std::filesystem::canonical(mTemp.Path());
        Resources::GetInstance().AddNewResourcesPath(root.string());
        return root;
    }

    Testing::TempFolder mTemp;
    Testing::SliderMatrixElements mElements;
};

// Runs every hook a composition has once; an exception or a sanitizer report fails.
void Exercise(ISlider& ioSlider)
{
    ioSlider.InitAfterBuild();
    if (auto* destination = dynamic_cast<ModulationManagerDest*>(&ioSlider))
    {
        destination->SetDestIndex(0);
        destination->SetAssigning(true);
    }
    for (const uint32_t id : {1u, 3u, 4u, 5u, 8u, 11u})
        ioSlider.UpdateFromParam(id);
    (void)Testing::RenderComponent(ioSlider);
    const juce::Point<float> press{20.0f, 30.0f};
    ioSlider.mouseEnter(MakeMouseEvent(ioSlider, press, {}));
    ioSlider.mouseDown(MakeMouseEvent(ioSlider, press, juce::ModifierKeys::leftButtonModifier, press));
    ioSlider.mouseDrag(MakeMouseEvent(ioSlider, press.translated(0, -10), juce::ModifierKeys::leftButtonModifier, press));
    ioSlider.mouseUp(MakeMouseEvent(ioSlider, press.translated(0, -10), juce::ModifierKeys::leftButtonModifier, press));
    ioSlider.mouseDoubleClick(MakeMouseEvent(ioSlider, press, juce::ModifierKeys::leftButtonModifier, press, 10, 2));
    ioSlider.mouseWheelMove(MakeMouseEvent(ioSlider, press, {}, press, 20), {0.0f, 0.2f, false, false, false});
    ioSlider.mouseExit(MakeMouseEvent(ioSlider, press, {}));
    std::vector<ParameterInfo> infos;
    ioSlider.GetParameterInfos(infos);
    (void)ioSlider.GetAttributesMap().GetAttribute("type");
}

std::set<std::string> NamesOf(const JuceVelmoraLib::AttributesMap& inMap)
{
    std::set<std::string> names;
    for (const auto& [name, definition] : inMap.GetDefinitions())
        names.insert(name);
    return names;
}

// The oracle's participants of one operation for a feature list.
std::vector<std::string_view> ExpectedParticipants(const std::vector<std::string_view>& inFeatures, unsigned inHook)
{
    std::vector<std::string_view> names;
    for (const auto feature : inFeatures)
        if ((Oracle::FindFeature(feature)->mHooks & inHook) != 0)
            names.push_back(feature);
    return names;
}

constexpr std::pair<SliderOp, unsigned> kOperations[] = {
    {SliderOp::kHitTest, Oracle::kHit},       {SliderOp::kPaint, Oracle::kPaint},
    {SliderOp::kUpdateFromParam, Oracle::kUpdate}, {SliderOp::kGhostValue, Oracle::kGhost},
    {SliderOp::kParameterInfos, Oracle::kEntries}, {SliderOp::kMouse, Oracle::kMouse},
    {SliderOp::kWheel, Oracle::kWheel},       {SliderOp::kAdjustDrag, Oracle::kAdjust},
    {SliderOp::kComputeNewValue, Oracle::kValue}};

TEST_F(SliderMatrix, EveryViewComposesWithEveryType)
{
    // The production tables hold exactly the oracle's views and types.
    const auto views = ViewNames(SliderViewTable{});
    const auto types = TypeNames(SliderTagTable{});
    ASSERT_EQ(std::set<std::string>(views.begin(), views.end()),
              std::set<std::string>(Oracle::Views().begin(), Oracle::Views().end()));
    ASSERT_EQ(types.size(), Oracle::Tags().size());
    EXPECT_EQ(std::set<std::string>(types.begin(), types.end()).size(), types.size());
    for (const auto& feature : Oracle::Features())
        ASSERT_NE(Oracle::FindFeature(feature.mFeature), nullptr);
    EXPECT_EQ(Oracle::Features().size(), 22u);

    shared.mRecordUsedTags = true;
    size_t built = 0;
    size_t modulationDestinations = 0;
    size_t highlightables = 0;
    std::map<std::string_view, const char*> typeTexts;
    std::map<std::string_view, std::set<std::string>> baseNames;
    for (const auto view : Oracle::Views())
    {
        std::set<std::string> viewNames;
        for (const auto& row : Oracle::Tags())
        {
            const std::string type(row.mType);
            const std::string pair = std::string(view) + " / " + (type.empty() ? "(none)" : type);
            shared.mUsedTags.clear();
            std::unique_ptr<ISlider> slider;
            try
            {
                slider = Build(Element(std::string(view), type), 60, 60);
            }
            catch (const CException& error)
            {
                ADD_FAILURE() << pair << ": " << error.GetText();
                continue;
            }
            EXPECT_EQ(slider->GetViewName(), view) << pair;
            EXPECT_EQ(slider->GetTypeName(), type) << pair;
            const std::string kind = type.empty() ? std::string(view) : type + "_" + std::string(view);
            EXPECT_EQ(shared.mUsedTags, (std::set<std::string, std::less<>>{"ISlider", kind})) << pair;

            // One type text per tag, whatever the view.
            const auto [text, inserted] = typeTexts.emplace(row.mType, slider->GetTypeName().data());
            EXPECT_EQ(text->second, slider->GetTypeName().data()) << pair;

            const auto* parts = dynamic_cast<const ComposedSliderParts*>(slider.get());
            ASSERT_NE(parts, nullptr) << pair;
            EXPECT_EQ(parts->DebugFeatureNames(), row.mFeatures) << pair;
            for (const auto& [op, hook] : kOperations)
                EXPECT_EQ(parts->ParticipantsOf(op), ExpectedParticipants(row.mFeatures, hook))
                    << pair << " operation " << static_cast<int>(op);

            // The map: the view's attributes, "type", then each feature's own block.
            const auto& map = slider->GetAttributesMap();
            EXPECT_EQ(map.GetName(), view) << pair;
            EXPECT_EQ(&map, &slider->GetAttributesMap()) << pair;
            auto names = NamesOf(map);
            ASSERT_EQ(names.count("type"), 1u) << pair;
            const auto& typeDef = map.GetAttribute("type");
            EXPECT_TRUE(HasFlag(typeDef.mFlags, JuceVelmoraLib::AttributeFlags::ReadOnly)) << pair;
            const auto typeValue = typeDef.mGetter(*slider);
            EXPECT_EQ(static_cast<std::string_view>(typeValue).data(), slider->GetTypeName().data()) << pair;
            typeDef.mSetter(*slider, JuceVelmoraLib::AttributeValue(std::string("fader")));
            EXPECT_EQ(slider->GetTypeName(), type) << pair;
            if (row.mFeatures.front() == "WithNoFeature")
            {
                viewNames = names;
                viewNames.erase("type");
                baseNames[view] = viewNames;
            }
            size_t blockSize = 0;
            auto expected = viewNames;
            expected.insert("type");
            for (const auto feature : row.mFeatures)
            {
                const auto& block = Oracle::FindFeature(feature)->mAttributes;
                blockSize += block.size();
                for (const auto name : block)
                {
                    EXPECT_EQ(viewNames.count(std::string(name)), 0u) << pair << " " << name;
                    expected.insert(std::string(name));
                }
            }
            EXPECT_EQ(names, expected) << pair;
            EXPECT_EQ(names.size(), viewNames.size() + 1 + blockSize) << pair;

            modulationDestinations += dynamic_cast<ModulationManagerDest*>(slider.get()) != nullptr;
            highlightables += dynamic_cast<Highlightable*>(slider.get()) != nullptr;
            Exercise(*slider);
            ++built;
        }
    }
    EXPECT_EQ(built, 414u);
    // The digit view has no attributes of its own beyond the image slider's.
    EXPECT_EQ(baseNames["imagetextslider"], baseNames["imageslider"]);
    EXPECT_EQ(modulationDestinations, 11u * 9u);
    EXPECT_EQ(highlightables, 5u * 9u);
}

// The classes the compositions are: a few rows named as the template instances they must be.
TEST_F(SliderMatrix, CompositionsAreTheNamedClasses)
{
    const auto check = [&](const std::string& inView, const std::string& inType, const std::type_info& inClass)
    {
        auto slider = Build(Element(inView, inType), 60, 60);
        ASSERT_TRUE(slider != nullptr);
        const auto& built = *slider;
        EXPECT_EQ(typeid(built), inClass) << inView << " / " << inType;
    };
    check("slider", "", typeid(SliderComposer<ISlider, NoFeature, WithNoFeature>));
    check("slider", "slider", typeid(SliderComposer<ISlider, NoFeature, WithNoFeature>));
    check("softbar", "magneticmodfader",
          typeid(SliderComposer<SoftBar, MagneticModFader, WithMagnetism, WithModulationDisplay, WithFader>));
    check("softknob", "magneticmodulationhighlightdiscretized",
          typeid(SliderComposer<SoftKnob, MagneticModulationHighlightDiscretized, WithModulationDisplay,
                                WithHighlightedRegion, WithDiscretization, WithMagnetism>));
    check("curveslopeslider", "radomfaderandtooltip",
          typeid(SliderComposer<CurveSlopeSlider, RandomFaderAndTooltip, WithFaderRandomAndTooltip>));
    check("imagetextslider", "autofold", typeid(SliderComposer<ImageTextSlider, AutoFold, WithAutoFoldFader>));
}

// Participants written out for the tags whose features meet in one chain, over the bar, the knobs
// and the digit read-out, independently of the feature rows above: who is asked, in which order.
TEST_F(SliderMatrix, InterplayTagsAskTheirFeaturesInOrder)
{
    using Names = std::vector<std::string_view>;
    constexpr std::string_view kMod = "WithModulationDisplay", kFader = "WithFader", kSecond = "WithSecondaryParam",
                               kMagnet = "WithMagnetism", kDisc = "WithDiscretization",
                               kRegion = "WithHighlightedRegion", kConstrain = "WithParamConstrainer",
                               kSwitch = "WithSwitch", kGhost = "WithGhost", kHide = "WithHideOnDefaultValue",
                               kVary = "WithVaryingColor", kFeedback = "WithFeedback", kReset = "WithCustomResetValue";
    struct Row
    {
        const char* mType;
        SliderOp mOp;
        Names mParticipants;
    };
    const Row rows[] = {
        {"doublemodfader", SliderOp::kPaint, {kMod, kFader, kSecond}},
        {"doublemodfader", SliderOp::kMouse, {kMod, kFader, kSecond}},
        {"doublemodfader", SliderOp::kAdjustDrag, {kMod, kFader, kSecond}},
        {"doublemodfader", SliderOp::kComputeNewValue, {kMod}},
        {"doublemodfader", SliderOp::kParameterInfos, {kMod, kSecond}},
        {"doublemodfader", SliderOp::kUpdateFromParam, {kMod, kSecond}},
        {"doublemodfader", SliderOp::kWheel, {}},
        {"doubleandmod", SliderOp::kAdjustDrag, {kMod, kSecond}},
        {"modulationdiscretized", SliderOp::kComputeNewValue, {kMod, kDisc}},
        {"magneticmodfader", SliderOp::kMouse, {kMagnet, kMod, kFader}},
        {"magneticmodfader", SliderOp::kComputeNewValue, {kMagnet, kMod}},
        {"magneticmodfader", SliderOp::kWheel, {kMagnet}},
        {"magneticmodfader", SliderOp::kHitTest, {kFader}},
        {"doublemagnetic", SliderOp::kParameterInfos, {kSecond, kMagnet}},
        {"magneticdiscretized", SliderOp::kComputeNewValue, {kMagnet, kDisc}},
        {"magneticmodulationhighlightdiscretized", SliderOp::kComputeNewValue, {kMod, kDisc, kMagnet}},
        {"magneticmodulationhighlightdiscretized", SliderOp::kMouse, {kMod, kRegion, kMagnet}},
        {"magneticmodulationhighlight", SliderOp::kMouse, {kMagnet, kMod, kRegion}},
        {"magneticconstrainedfader", SliderOp::kComputeNewValue, {kMagnet, kConstrain}},
        {"magneticconstrainedfader", SliderOp::kMouse, {kMagnet, kFader}},
        {"magneticconstrainedfader", SliderOp::kUpdateFromParam, {kConstrain}},
        {"magneticfaderswitch", SliderOp::kPaint, {kFader, kSwitch}},
        {"magneticfaderswitch", SliderOp::kMouse, {kMagnet, kFader, kSwitch}},
        {"ghostfader", SliderOp::kPaint, {kGhost, kFader}},
        {"ghostfader", SliderOp::kGhostValue, {kGhost}},
        {"ghostfader", SliderOp::kComputeNewValue, {kDisc}},
        {"faderfeedback", SliderOp::kPaint, {kFeedback, kFader}},
        {"customresetfader", SliderOp::kMouse, {kReset, kFader}},
        {"magnetichiddenandvaryingfeedback", SliderOp::kPaint, {kHide, kFeedback}},
        {"magnetichiddenandvaryingfeedback", SliderOp::kUpdateFromParam, {kHide, kVary, kFeedback}},
        {"magnetichiddenandvaryingfeedback", SliderOp::kMouse, {kMagnet}},
        {"magneticmodulation", SliderOp::kParameterInfos, {kMagnet, kMod}},
        {"customresetfader", SliderOp::kAdjustDrag, {kFader}},
        {"radomfaderandtooltip", SliderOp::kMouse, {"WithFaderRandomAndTooltip"}},
        {"randomfader", SliderOp::kUpdateFromParam, {"WithFaderRandom"}},
        {"autofold", SliderOp::kHitTest, {"WithAutoFoldFader"}},
        {"autofold", SliderOp::kUpdateFromParam, {}},
    };
    for (const char* view : {"softbar", "softknob", "softimageknob", "slidingknob", "imagetextslider"})
        for (const auto& row : rows)
        {
            auto slider = Build(Element(view, row.mType), 60, 60);
            const auto* parts = dynamic_cast<const ComposedSliderParts*>(slider.get());
            ASSERT_NE(parts, nullptr) << view << " / " << row.mType;
            EXPECT_EQ(parts->ParticipantsOf(row.mOp), row.mParticipants)
                << view << " / " << row.mType << " operation " << static_cast<int>(row.mOp);
        }
}

// Texts that select nothing: the exact messages, for a typed and an untyped element.
TEST_F(SliderMatrix, UnknownViewsAndTypesAreRefusedByName)
{
    for (const auto view : {"slider", "softbar", "textslider"})
        for (const auto type : Oracle::UnknownTypes())
            EXPECT_EQ(ThrownText([&] { Build(Element(view, std::string(type)), 60, 60); }),
                      "ISlider: slider unknown. view:'" + std::string(view) + "', type='" + std::string(type) + "'");
    for (const auto view : Oracle::UnknownViews())
    {
        EXPECT_EQ(ThrownText([&] { Build(Element(std::string(view), ""), 60, 60); }),
                  "ISlider: view unknown:'" + std::string(view) + "'");
        EXPECT_EQ(ThrownText([&] { Build(Element(std::string(view), "fader"), 60, 60); }),
                  "ISlider: slider unknown. view:'" + std::string(view) + "', type='fader'");
    }
}

} // namespace
