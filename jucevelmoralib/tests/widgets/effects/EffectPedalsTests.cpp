// The effect pedal chain: one slot per effect type, and which cables the active positions show.

#include "jucevelmoralib/src/widgets/effects/EffectPedals.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

constexpr uint32_t kProcessor = 60;
constexpr uint32_t kPedal = 61;

class EffectPedalsTest : public ::testing::Test
{
protected:
    EffectPedalsTest()
    {
        generator.mStoreWrites = true;
        generator.mParams[kProcessor] = {"Processor", {"off", "on"}};
        generator.mParams[kPedal] = {"Pedal", {"a", "b"}};
        for (uint32_t id = 62; id < 65; ++id)
            generator.mParams[id] = {"Slot", {"none", "delay", "chorus", "drive"}};
    }

    // Three slots (four positions) on a 600-pixel board of 100-pixel slots.
    std::unique_ptr<EffectPedals> Make(bool inProcessor, std::vector<int> inEffects)
    {
        generator.mParams[kProcessor].mValue = inProcessor ? 1.0f : 0.0f;
        for (size_t i = 0; i < inEffects.size(); ++i)
            generator.mParams[62u + static_cast<uint32_t>(i)].mValue = static_cast<float>(inEffects[i]) / 3.0f;
        auto pedals = std::make_unique<EffectPedals>("pedals", &generator, std::vector<uint32_t>{60, 61, 62, 63, 64},
                                                     100.0f, EffectPedals::Pictures{});
        pedals->setSize(600, 200);
        for (const char* name : {"Pedal A", "Pedal B", "Effect none", "Effect delay", "Effect chorus", "Effect drive"})
        {
            children.push_back(std::make_unique<SmartComponent>(name));
            children.back()->setBounds(20, 50, 80, 100);
            pedals->addAndMakeVisible(*children.back());
        }
        {
            Testing::LogCapture log;
            pedals->InitAfterBuild();
            // The operation and its line follow the text directly.
            EXPECT_TRUE(log.Contains("There is no background image for the IN cable UpdateAfterChildrenLoading"));
        }
        // Every cable of a position is shown once made; the next refresh hides the unused ones.
        EXPECT_TRUE(pedals->mInCables.front()->isVisible() && pedals->mDirectOutCables.back()->isVisible());
        EXPECT_FALSE(pedals->mNoStompCable->isVisible() || pedals->mNoStompDirectCable->isVisible());
        pedals->OnParamChanged(kProcessor);
        return pedals;
    }

    // The names of the cables shown, in the order the widget keeps them.
    static std::vector<std::string> ShownCables(EffectPedals& inPedals)
    {
        std::vector<std::string> shown;
        const auto add = [&](const std::vector<SmartComponent*>& inCables, const char* inKind)
        {
            for (auto* cable : inCables)
                if (cable->isVisible())
                    shown.push_back(inKind + cable->getName().toStdString());
        };
        add(inPedals.mInCables, "");
        for (const auto& links : inPedals.mLinkCables)
            add(links, "");
        add(inPedals.mOutCables, "");
        add(inPedals.mDirectOutCables, "direct ");
        add({inPedals.mNoStompCable, inPedals.mNoStompDirectCable}, "");
        return shown;
    }

    Testing::FakeParameterGenerator generator;
    std::vector<std::unique_ptr<SmartComponent>> children;
};

TEST_F(EffectPedalsTest, CablesFollowTheActivePositions)
{
    struct Case
    {
        bool mProcessor;
        std::vector<int> mEffects;
        std::vector<int> mActive;
        std::vector<std::string> mCables;
    };
    const Case cases[] = {
        {false, {1, 0, 3}, {1, 3}, {"In Cable 1", "Link Cable 1 to 3", "direct Out Cable 3"}},
        {true, {0, 0, 0}, {0}, {"In Cable 0", "Out Cable 0"}},
        {true, {0, 2, 0}, {0, 2}, {"In Cable 0", "Link Cable 0 to 2", "Out Cable 2"}},
        {false, {0, 0, 0}, {}, {"No Stomp Direct Cable"}},
        {true, {}, {0}, {"In Cable 0", "Out Cable 0"}},
    };
    for (const auto& c : cases)
    {
        children.clear();
        auto pedals = Make(c.mProcessor, c.mEffects);
        EXPECT_EQ(pedals->mActivePositions, c.mActive);
        EXPECT_EQ(ShownCables(*pedals), c.mCables);
    }
}

TEST_F(EffectPedalsTest, AnEffectSitsInOneSlot)
{
    auto pedals = Make(true, {2, 0, 1});
    EXPECT_TRUE(children[4]->isVisible());
    EXPECT_EQ(children[4]->getX(), 110) << "slot 0's picture at the left of position 1";
    generator.mParams[63].mValue = 2.0f / 3.0f;
    generator.mWrites.clear();
    generator.mValueNotifies.clear();
    pedals->OnParamChanged(63);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 62 " + std::to_string(0.0f)}));
    EXPECT_EQ(generator.mValueNotifies, std::vector<bool>{false}) << "not a gesture of the user's";
    EXPECT_EQ(children[4]->getX(), 210);
    // Choosing "none" never empties another slot.
    generator.mParams[64].mValue = 0.0f;
    generator.mWrites.clear();
    pedals->OnParamChanged(64);
    EXPECT_TRUE(generator.mWrites.empty());
    // The pedal picture follows its parameter.
    generator.mParams[kPedal].mValue = 1.0f;
    pedals->OnParamChanged(kPedal);
    EXPECT_FALSE(children[0]->isVisible());
    EXPECT_TRUE(children[1]->isVisible());
}

TEST_F(EffectPedalsTest, WithoutPedalsItLogsAndMakesNoCables)
{
    auto pedals = std::make_unique<EffectPedals>("pedals", &generator, std::vector<uint32_t>{60, 61, 62}, 100.0f,
                                                 EffectPedals::Pictures{});
    pedals->setSize(600, 200);
    Testing::LogCapture log;
    pedals->InitAfterBuild();
    EXPECT_TRUE(log.Contains("The list of pedals is empty UpdateAfterChildrenLoading"));
    EXPECT_TRUE(pedals->mInCables.empty());
}

TEST_F(EffectPedalsTest, Declarations)
{
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    const auto made = xml_tools::ParseString(
        R"(<effect-pedals param="60" nb-slots="4" slot-width="50*2" cable-link-img-path="L" cable-nostomp-img-path="N">)"
        R"(<multiple_params param="61"/><multiple_params param="62"/><multiple_params param="63"/><multiple_params param="64"/></effect-pedals>)");
    const auto pedals = EffectPedals::Create(*made.GetFirstElement(), "pedals", shared);
    EXPECT_EQ(pedals->mNbPositions, 4);
    EXPECT_EQ(pedals->mPictures.mLinkCableImages, (std::vector<std::string>{"L1.png", "L2.png", "L3.png"}));
    EXPECT_EQ(pedals->mPictures.mNoStompCableImage, "N.png");
    EXPECT_FLOAT_EQ(pedals->mSlotWidth, 100.0f);
    const char* refused[] = {
        R"(<effect-pedals param="60" slot-width="10"><multiple_params param="61"/><multiple_params param="62"/></effect-pedals>)",
        R"(<effect-pedals param="60" nb-slots="2"><multiple_params param="61"/><multiple_params param="62"/></effect-pedals>)",
        R"(<effect-pedals param="60" nb-slots="x2" slot-width="10"><multiple_params param="61"/><multiple_params param="62"/></effect-pedals>)",
        R"(<effect-pedals param="60" nb-slots="2" slot-width="10"><multiple_params param="61"/></effect-pedals>)",
        R"(<effect-pedals param="60" nb-slots="1" slot-width="10"><multiple_params param="61"/><multiple_params param="62"/><multiple_params param="63"/></effect-pedals>)",
    };
    for (const char* text : refused)
    {
        const auto document = xml_tools::ParseString(text);
        EXPECT_THROW(EffectPedals::Create(*document.GetFirstElement(), "pedals", shared), CException) << text;
    }
}

} // namespace
