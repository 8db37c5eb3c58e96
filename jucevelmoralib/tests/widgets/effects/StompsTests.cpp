// The stomp slots: panels sorted into slots, swapping types between slots, the end of a preset
// load, resizes, and the declarations refused.

#include "jucevelmoralib/src/widgets/effects/Stomps.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

constexpr uint32_t kStart = 40;
constexpr uint32_t kStop = 41;

// A panel with one control bound to a parameter, to see its reset.
class BoundControl : public SmartComponent, public IViewControlled
{
public:
    BoundControl(IParameterControllerGenerator* inGenerator, uint32_t inId)
        : SmartComponent("control"), IViewControlled(inGenerator, {inId}, this)
    {
    }
    void OnParamChanged(uint32_t) override {}
};

class StompsTest : public ::testing::Test
{
protected:
    static constexpr int kTypes = 6;

    StompsTest()
    {
        generator.mStoreWrites = true;
        generator.mWritesMoveIndex = true;
        std::vector<std::string> items;
        for (int i = 0; i < kTypes; ++i)
            items.push_back(std::to_string(i));
        for (uint32_t id = 30; id < 36; ++id)
            generator.mParams[id] = {"Slot", items, 0.0f};
        generator.mParams[kStart] = {"Start Loading Stomps", {"0", "1"}};
        generator.mParams[kStop] = {"Stop Loading Stomps", {"0", "1"}};
        for (uint32_t id = 50; id < 50 + kTypes; ++id)
            generator.mParams[id] = {"Control", {}, 0.7f, 0.25f};
    }

    // Slots over parameters 30.., each with one panel per type; slot 1's panels hold a control of
    // parameter 50 + type.
    std::unique_ptr<Stomps> Make(std::vector<int> inTypes, int inEmptyIndex = -1, bool inLoading = false)
    {
        std::vector<uint32_t> ids;
        for (size_t i = 0; i < inTypes.size(); ++i)
        {
            ids.push_back(30u + static_cast<uint32_t>(i));
            Select(ids.back(), inTypes[i]);
        }
        if (inLoading)
            ids.insert(ids.end(), {kStart, kStop});
        auto stomps =
            std::make_unique<Stomps>("stomps", &generator, ids, static_cast<int>(inTypes.size()), inEmptyIndex);
        stomps->setSize(400, 100);
        for (size_t slot = 0; slot < inTypes.size(); ++slot)
            for (int type = 0; type < kTypes; ++type)
            {
                auto panel =
                    std::make_unique<SmartComponent>("Effect " + std::to_string(type) + " " + std::to_string(slot + 1));
                if (slot == 0)
                {
                    controls.push_back(std::make_unique<BoundControl>(&generator, 50u + static_cast<uint32_t>(type)));
                    panel->addAndMakeVisible(*controls.back());
                }
                stomps->addAndMakeVisible(*panel);
                panels.push_back(std::move(panel));
            }
        // Neither sorted into a slot nor a failure.
        extra = std::make_unique<SmartComponent>("Effect 9");
        stomps->addAndMakeVisible(*extra);
        stomps->InitAfterBuild();
        return stomps;
    }

    void Select(uint32_t inId, int inType)
    {
        generator.mParams[inId].mIndex = inType;
        generator.mParams[inId].mValue = static_cast<float>(inType) / (kTypes - 1);
    }

    int TypeOf(uint32_t inId) { return generator.mParams[inId].mIndex; }

    Testing::FakeParameterGenerator generator;
    std::vector<std::unique_ptr<BoundControl>> controls;
    std::vector<std::unique_ptr<SmartComponent>> panels;
    std::unique_ptr<SmartComponent> extra;
};

TEST_F(StompsTest, PanelsFollowTheSlotsAndTypesSwap)
{
    auto stomps = Make({3, 5, 1});
    ASSERT_EQ(stomps->mSlotPanels.size(), 3u);
    EXPECT_EQ(stomps->mSlotPanels[1].size(), static_cast<size_t>(kTypes));
    EXPECT_TRUE(extra->isVisible()) << "a panel of slot 9 is left alone";
    stomps->LayoutChildren();
    EXPECT_TRUE(stomps->mSlotPanels[0][3]->isVisible());
    EXPECT_FALSE(stomps->mSlotPanels[0][5]->isVisible());

    // Slot 1 takes type 5: slot 2, which held it, takes slot 1's type 3, not as a user's gesture.
    Select(30, 5);
    generator.mValueNotifies.clear();
    stomps->OnParamChanged(30);
    EXPECT_EQ(TypeOf(31), 3);
    EXPECT_EQ(generator.mValueNotifies, std::vector<bool>{false});
    EXPECT_EQ(TypeOf(30), 5);
    EXPECT_TRUE(stomps->mSlotPanels[0][5]->isVisible());
    EXPECT_FALSE(stomps->mSlotPanels[0][3]->isVisible());
    EXPECT_TRUE(stomps->mSlotPanels[1][3]->isVisible());
    EXPECT_FLOAT_EQ(stomps->mLastValues[31], 3.0f / 5.0f);
}

TEST_F(StompsTest, AChoiceSwitchesOnThePanelsReferenceButton)
{
    struct Case
    {
        const char* mWhat;
        bool mLoading;
        bool mHeld;
        bool mOn;
    };
    const Case cases[] = {
        {"a choice switches it on", false, false, true},
        {"not while a preset loads", true, false, false},
        {"not while the controller holds", false, true, false},
    };
    for (const Case& c : cases)
    {
        auto stomps = Make({3, 5, 1}, -1, true);
        // The reference child is the one added last.
        auto* tab = stomps->mSlotPanels[0][4]->AddSmartChild(std::make_unique<JuceVelmoraLib::Button>("tab", true));
        if (c.mLoading)
            stomps->OnParamChanged(kStart);
        generator.mParams[30].mBusy = c.mHeld;
        Select(30, 4);
        stomps->OnParamChanged(30);
        EXPECT_EQ(tab->IsToggled(), c.mOn) << c.mWhat;
        generator.mParams[30].mBusy = false;
    }

    // A parameter-bound on/off button is no such button: the choice neither switches nor writes it.
    generator.mParams[60] = {"Effect On", {"off", "on"}};
    auto stomps = Make({3, 5, 1});
    auto* power = stomps->mSlotPanels[0][4]->AddSmartChild(
        std::make_unique<JuceVelmoraLib::IButton>("power", &generator, std::vector<uint32_t>{60}));
    generator.mWrites.clear();
    Select(30, 4);
    stomps->OnParamChanged(30);
    EXPECT_FALSE(power->IsToggled());
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(StompsTest, EmptyChoicesChangeNoOtherSlot)
{
    auto stomps = Make({2, 4, 1}, 4);
    generator.mWrites.clear();
    Select(30, 4);
    stomps->OnParamChanged(30);
    EXPECT_TRUE(generator.mWrites.empty());
    EXPECT_EQ(TypeOf(31), 4);
}

TEST_F(StompsTest, EndOfLoadFillsEmptySlotsAndResetsUnusedTypes)
{
    auto stomps = Make({0, 2, 1}, 2, true);
    EXPECT_EQ(stomps->mStartLoadingParamId, kStart);
    EXPECT_EQ(stomps->mStopLoadingParamId, kStop);
    stomps->OnParamChanged(kStart);
    EXPECT_TRUE(stomps->mLoading);
    generator.mWrites.clear();
    generator.mValueNotifies.clear();
    stomps->OnParamChanged(kStop);
    EXPECT_FALSE(stomps->mLoading);
    EXPECT_EQ(TypeOf(31), 3) << "the lowest type no slot uses";
    ASSERT_FALSE(generator.mValueNotifies.empty());
    EXPECT_FALSE(generator.mValueNotifies.front()) << "the slot's fill is no gesture; the resets are";
    EXPECT_TRUE(generator.mValueNotifies.back());
    // Types 3 (just given) and the unused 4 and 5 get their defaults; 0 and 1 are in use.
    for (int type = 0; type < kTypes; ++type)
    {
        const std::string reset = "value " + std::to_string(50 + type) + " " + std::to_string(0.25f);
        const bool expected = type >= 3;
        EXPECT_EQ(std::find(generator.mWrites.begin(), generator.mWrites.end(), reset) != generator.mWrites.end(),
                  expected)
            << type;
    }
    EXPECT_TRUE(stomps->mSlotPanels[1][3]->isVisible());
    // Once loaded, a resize neither runs the end of the load again nor writes anything.
    generator.mWrites.clear();
    stomps->setSize(stomps->getWidth() + 50, stomps->getHeight());
    stomps->LayoutChildren();
    EXPECT_TRUE(generator.mWrites.empty());
    EXPECT_EQ(TypeOf(31), 3);
}

TEST_F(StompsTest, ResizesWriteNoParameter)
{
    // Without loading parameters, a layout must neither start a load nor run its end.
    auto stomps = Make({2, 2, 2}, 2);
    generator.mWrites.clear();
    stomps->setSize(500, 120);
    stomps->LayoutChildren();
    EXPECT_TRUE(generator.mWrites.empty());
    EXPECT_FALSE(stomps->mLoading);
    EXPECT_TRUE(stomps->mSlotPanels[2][2]->isVisible());
}

TEST_F(StompsTest, RefusedDeclarations)
{
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    const char* refused[] = {R"(<stomps param="30"/>)", R"(<stomps param="30" nb-effects="2"/>)",
                             R"(<stomp-cable from-slot="1"/>)"};
    for (const char* text : refused)
    {
        const auto document = xml_tools::ParseString(text);
        const auto& node = *document.GetFirstElement();
        try
        {
            if (std::string(node.name()) == "stomps")
                Stomps::Create(node, "s", shared);
            else
                StompCable::Create(node, "c", shared);
            ADD_FAILURE() << text;
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/widgets/Stomps") << text;
        }
    }
    const auto cable = xml_tools::ParseString(R"(<stomp-cable from-slot="1" to-slot="3"/>)");
    const auto made = StompCable::Create(*cable.GetFirstElement(), "c", shared);
    EXPECT_EQ(made->mFromSlot, 1);
    EXPECT_EQ(made->mToSlot, 3);
    // A panel named "Effect..." without a slot digit.
    Stomps stomps("s", &generator, {30}, 1, -1);
    SmartComponent bad("Effect X");
    stomps.addAndMakeVisible(bad);
    EXPECT_THROW(stomps.InitAfterBuild(), CException);
}

} // namespace
