// The host state's calls on the controller they are a member of: which streams are handed over and
// announced, and the controller's half read through the component's setState a product may extend.

#include "StateFixture.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

namespace {

// A stream holding the bytes; none for no bytes at all.
Steinberg::IPtr<Steinberg::MemoryStream> StreamOf(const std::optional<std::string>& inBytes)
{
    if (!inBytes)
        return nullptr;
    Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
    Steinberg::int32 written = 0;
    if (!inBytes->empty())
        stream->write(const_cast<char*>(inBytes->data()), static_cast<Steinberg::int32>(inBytes->size()), &written);
    stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return stream;
}

std::string StateNamed(const std::string& inName, float inCutoff)
{
    JuceVelmoraLib::PresetData record;
    record.mId = JuceVelmoraLib::PresetDataId(inName, "Bank", 0);
    record.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
    record.mFloatValues = {{"Cutoff", inCutoff}};
    return JuceVelmoraLib::WritePresetArchive(record);
}

class HostStateFaceTest : public StateFixture
{
};

// Run in order on one instance: what a refused stream leaves is what the next case starts from.
TEST_F(HostStateFaceTest, OnlyAStateThatReadsWholeIsHandedOverAndAnnounced)
{
    const struct
    {
        const char* mCase;
        std::optional<std::string> mBytes;
        Steinberg::tresult mResult;
        int mRestored;
        const char* mRecord;
        float mCutoff;
    } cases[] = {
        {"no stream", std::nullopt, kInvalidArgument, 0, "", 0.5f},
        {"an empty stream", std::string(), kResultFalse, 0, "", 0.5f},
        {"bytes that are no state", std::string("not a state of ours"), kResultFalse, 0, "", 0.5f},
        {"a whole state", StateNamed("Dusk", 0.875f), kResultOk, 1, "Dusk", 0.875f},
        {"a state cut short", StateNamed("Dawn", 0.25f).substr(0, 30), kResultFalse, 1, "Dusk", 0.875f},
        {"the next whole state", StateNamed("Dawn", 0.25f), kResultOk, 2, "Dawn", 0.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        EXPECT_EQ(mController->componentFace()->setState(StreamOf(c.mBytes)), c.mResult);
        EXPECT_EQ(mController->mStatesRestored, c.mRestored);
        EXPECT_EQ(mController->GetStateData().mId.mName, c.mRecord);
        EXPECT_EQ(mController->mStateDataReceived, c.mRestored > 0);
        // The test's thread is the message thread: the record was applied at once.
        EXPECT_FLOAT_EQ(Value(kCutoff), c.mCutoff);
    }
}

TEST_F(HostStateFaceTest, TheControllersHalfIsReadThroughTheComponentsSetStateUntilAStateArrived)
{
    const struct
    {
        const char* mCase;
        bool mControllerFace;
        std::optional<std::string> mBytes;
        int mComponentLoads;
        const char* mRecord;
    } cases[] = {
        {"no controller half", true, std::nullopt, 0, ""},
        {"an empty controller half", true, std::string(), 0, ""},
        {"an older project's controller half", true, StateNamed("Old", 0.25f), 1, "Old"},
        {"the component's state", false, StateNamed("New", 0.875f), 2, "New"},
        {"a controller half after a state arrived", true, StateNamed("Older", 0.125f), 2, "New"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        Steinberg::IPtr<Steinberg::MemoryStream> stream = StreamOf(c.mBytes);
        EXPECT_EQ(c.mControllerFace ? mController->controllerFace()->setState(stream)
                                    : mController->componentFace()->setState(stream),
                  kResultOk);
        EXPECT_EQ(mController->mComponentLoads, c.mComponentLoads);
        EXPECT_EQ(mController->GetStateData().mId.mName, c.mRecord);
    }
}

} // namespace
