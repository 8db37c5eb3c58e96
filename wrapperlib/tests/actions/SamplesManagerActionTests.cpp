// The "samplesmanager" element: one manager per slot, a later one replacing it.

#include "ActionControllerFixture.h"

#include <gtest/gtest.h>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

struct ReplacementListener : ISamplesManager::IListener
{
    std::vector<std::pair<ISamplesManager*, ISamplesManager*>> mReplacements;
    int mRemoved = 0;
    void SampleChanged(int, unsigned, const std::string&) override {}
    void SamplesManagerDeleted(ISamplesManager*) override { ++mRemoved; }
    void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inNew) override
    {
        mReplacements.emplace_back(inOld, inNew);
        inOld->RemoveListener(this);
    }
};

class SamplesManagerAction : public ActionControllerFixture
{
protected:
    SamplesManagerAction()
    {
        mController.AddData(1, "sample-1", 0);
        mController.AddData(2, "path-1", 0);
    }
    static constexpr std::string_view kNode = "<samplesmanager extension=\".wav;.aif\"><sample param=\"sample-1\" "
                                              "processor_param=\"path-1\"/></samplesmanager>";
};

TEST_F(SamplesManagerAction, ALaterManagerReplacesTheSlotsAndTellsItsListeners)
{
    Build(kNode);
    ASSERT_NE(mSlot.mSamplesManager, nullptr);
    EXPECT_TRUE(mSlot.mActions.empty());
    ISamplesManager* first = mSlot.mSamplesManager.get();
    EXPECT_EQ(mSlot.mSamplesManager->GetSampleExtensions(), (std::vector<std::string>{".wav", ".aif"}));

    ReplacementListener listener;
    first->AddListener(&listener);
    Build(kNode);
    ASSERT_EQ(listener.mReplacements.size(), 1u);
    EXPECT_EQ(listener.mReplacements[0].first, first);
    EXPECT_EQ(listener.mReplacements[0].second, mSlot.mSamplesManager.get());
    EXPECT_EQ(listener.mRemoved, 0);
    // Only the new manager listens now.
    EXPECT_EQ(mController.DumpListeners(), (std::map<ParamId, size_t>{{1, 1}, {2, 1}}));

    ClearActions(mSlot);
    EXPECT_EQ(mSlot.mSamplesManager, nullptr);
    EXPECT_TRUE(mController.DumpListeners().empty());
}

TEST_F(SamplesManagerAction, AFailedDeclarationKeepsTheSlotsManager)
{
    Build(kNode);
    ISamplesManager* kept = mSlot.mSamplesManager.get();
    EXPECT_THROW(Build("<samplesmanager><sample param=\"nope\" processor_param=\"path-1\"/></samplesmanager>"),
                 Velmora::CException);
    EXPECT_EQ(mSlot.mSamplesManager.get(), kept);
}

} // namespace
