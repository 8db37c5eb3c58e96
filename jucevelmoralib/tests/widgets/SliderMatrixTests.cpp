// The slider matrix: every view of the view table composed with every tag row, built from one GUI
// element whose parameters carry every title a feature looks for; each records its kind and goes
// through painting, a drag, a wheel notch, a double-click and a tooltip without a fault.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/Skin/SkinTestSupport.h"

#include "jucevelmoralib/src/widgets/ModulationManagerDest.h"
#include "jucevelmoralib/src/widgets/sliders/CurveSlopeSlider.h"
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

#include <gtest/gtest.h>

#include <set>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;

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
    SliderMatrix()
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::canonical(mTemp.Path());
        Resources::GetInstance().AddNewResourcesPath(root.string());
        Testing::WriteFile(root / "knob" / "centre.png", Testing::FlatPng(juce::Colour(0xFF20A040u), 30, 20));
        for (int frame = 1; frame <= 4; ++frame)
            Testing::WriteFile(root / ("strip_4" + std::to_string(frame) + ".png"),
                               Testing::FlatPng(juce::Colour(0xFF102030u + static_cast<uint32_t>(frame)), 8, 8));
        for (int frame = 1; frame <= 13; ++frame)
            Testing::WriteFile(root / ("digits" + std::to_string(frame) + ".png"),
                               Testing::FlatPng(juce::Colour(0xFF000000u + static_cast<uint32_t>(frame)), 4, 8));
        mStrip = (root / "strip_4.png").string();
        mDigits = (root / "digits.png").string();

        generator.mParams[1] = {"Main", {}, 0.4f, 0.5f, 0, 0, "40 %"};
        // One parameter for every title a feature looks for.
        const std::pair<uint32_t, const char*> titled[] = {
            {2, "secondary"},       {3, "feedback"},     {4, "assigned"},      {5, "mod-amount"},
            {6, "mod-activated"},   {7, "Switch"},       {8, "highlighted-region"}, {9, "highlight-on"},
            {10, "highlight-edit"}, {11, "constrain-upper"}, {12, "constrain-lower"}, {13, "mouse-down-param"},
            {14, "rand-amount"},    {15, "deviation"},   {16, "rand-lock"},    {17, "sum-base"},
            {18, "sum-offset"},     {19, "sum-result"},  {20, "highlight-hover"}};
        for (const auto& [id, title] : titled)
        {
            generator.mParams[id] = {title, {}, 0.6f, 0.5f};
            mChildren += "<multiple_params param=\"" + std::to_string(id) + "\" title=\"" + title + "\"/>";
        }
        // Feedback: a 16-byte block of floats; the region: two floats.
        generator.mParams[3].mDataSize = 16;
        generator.mParams[3].mData.assign(16, 0);
        generator.mParams[8].mDataSize = 8;
        generator.mParams[8].mData.assign(8, 0);
        mChildren += R"(<magnet-values norm-values="0.25,0.75" tooltip="{mval:1}"/>)";
    }

    std::string Element(const std::string& inView, const std::string& inType) const
    {
        return "<slider param=\"1\" view=\"" + inView + "\" type=\"" + inType +
               "\" fader-size=\"10\" use-wheel=\"true\" center-image=\"knob/centre.png\" image=\"" +
               (inView == "imagetextslider" ? mDigits : mStrip) + "\" steps=\"5\">" + mChildren + "</slider>";
    }

    Testing::TempFolder mTemp;
    std::string mStrip;
    std::string mDigits;
    std::string mChildren;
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

TEST_F(SliderMatrix, EveryViewComposesWithEveryType)
{
    const auto views = ViewNames(SliderViewTable{});
    const auto types = TypeNames(SliderTagTable{});
    ASSERT_EQ(views.size(), 9u);
    ASSERT_EQ(types.size(), 46u);
    EXPECT_EQ(std::set<std::string>(types.begin(), types.end()).size(), types.size());
    shared.mRecordUsedTags = true;
    size_t built = 0;
    for (const auto& view : views)
        for (const auto& type : types)
        {
            const std::string pair = view + " / " + (type.empty() ? "(none)" : type);
            shared.mUsedTags.clear();
            std::unique_ptr<ISlider> slider;
            try
            {
                slider = Build(Element(view, type), 60, 60);
            }
            catch (const CException& error)
            {
                ADD_FAILURE() << pair << ": " << error.GetText();
                continue;
            }
            EXPECT_EQ(slider->GetViewName(), view) << pair;
            EXPECT_EQ(slider->GetTypeName(), type) << pair;
            const std::string kind = type.empty() ? view : type + "_" + view;
            EXPECT_EQ(shared.mUsedTags, (std::set<std::string, std::less<>>{"ISlider", kind})) << pair;
            Exercise(*slider);
            ++built;
        }
    EXPECT_EQ(built, 414u);
}

} // namespace
