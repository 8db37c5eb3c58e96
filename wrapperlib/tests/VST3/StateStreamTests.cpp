// The host's state: what getState writes, what setState and the reader accept (plain, behind other
// bytes, in a VST2 bank), that a stream which cannot be read whole changes nothing, and the
// application of a restored state on the message thread.

#include "StateFixture.h"

#include "Midi/OutputHWManager.h"

#include "VST3/HostDetection.h"
#include "VST3/MessageThread.h"
#include "VST3/StateStream.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

namespace {

using Bytes = std::vector<uint8_t>;

Steinberg::IPtr<Steinberg::MemoryStream> StreamOf(const Bytes& inBytes)
{
    Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
    Steinberg::int32 written = 0;
    if (!inBytes.empty())
        stream->write(const_cast<uint8_t*>(inBytes.data()), static_cast<Steinberg::int32>(inBytes.size()), &written);
    stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return stream;
}

Bytes BytesOf(std::string_view inText)
{
    return Bytes(inText.begin(), inText.end());
}

Bytes BytesOf(Steinberg::MemoryStream& inStream)
{
    const auto* data = reinterpret_cast<const uint8_t*>(inStream.getData());
    return Bytes(data, data + inStream.getSize());
}

void PutWord(Bytes& ioBytes, uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(static_cast<uint8_t>(inValue >> shift));
}

void PutCode(Bytes& ioBytes, const char (&inCode)[5])
{
    ioBytes.insert(ioBytes.end(), inCode, inCode + 4);
}

// A VST2 bank as the plug-in's VST2 form saved it: optionally behind the wrapper's header; kind
// "FBCh" holds the chunk, "FxBk" programs. A chunk size other than the chunk's tells a lie.
Bytes Vst2Bank(const Bytes& inChunk, bool inWrapperHeader, const char (&inKind)[5] = "FBCh",
               std::optional<uint32_t> inChunkSize = std::nullopt)
{
    Bytes bank;
    if (inWrapperHeader)
    {
        PutCode(bank, "VstW");
        PutWord(bank, 8);
        PutWord(bank, 1); // version
        PutWord(bank, 0); // bypass
    }
    PutCode(bank, "CcnK");
    Bytes body;
    PutCode(body, inKind);
    for (uint32_t field : {2u, 0x54737932u, 1u, 0u, 0u})
        PutWord(body, field);
    body.insert(body.end(), 124, 0);
    if (std::string_view(inKind) == "FBCh")
    {
        PutWord(body, inChunkSize.value_or(static_cast<uint32_t>(inChunk.size())));
        body.insert(body.end(), inChunk.begin(), inChunk.end());
    }
    PutWord(bank, static_cast<uint32_t>(body.size()));
    bank.insert(bank.end(), body.begin(), body.end());
    return bank;
}

// The chunk the SDK's VST2 wrapper made of a state: the sizes of the component's and the edit
// controller's halves (64-bit, little-endian), then the two halves, here the same archive.
Bytes SdkWrapperChunk(const Bytes& inArchive)
{
    Bytes chunk;
    for (int half = 0; half < 2; ++half)
        for (int shift = 0; shift < 64; shift += 8)
            chunk.push_back(static_cast<uint8_t>(static_cast<uint64_t>(inArchive.size()) >> shift));
    for (int half = 0; half < 2; ++half)
        chunk.insert(chunk.end(), inArchive.begin(), inArchive.end());
    return chunk;
}

JuceVelmoraLib::PresetData Record(const std::string& inName)
{
    JuceVelmoraLib::PresetData record;
    record.mId = JuceVelmoraLib::PresetDataId(inName, "Bank", 0);
    record.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
    record.mFloatValues = {{"Cutoff", 0.875f}, {"Level", 0.5f}};
    return record;
}

Bytes ArchiveOf(const JuceVelmoraLib::PresetData& inRecord)
{
    return BytesOf(JuceVelmoraLib::WritePresetArchive(inRecord));
}

class HostState : public StateFixture
{
public:
    // What the instance's state holds that a refused stream must leave alone.
    struct Snapshot
    {
        JuceVelmoraLib::PresetData mStateData;
        bool mReceived;
        JuceVelmoraLib::PresetData mComponentStateData;
        float mCutoff;
        float mLevel;
        JuceVelmoraLib::PresetData mCurrent;
        std::string mMidiConfig;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take()
    {
        return {mController->mStateData,
                mController->mStateDataReceived,
                mController->mComponentStateData,
                Value(kCutoff),
                Value(kLevel),
                mPresets->mCurrentPreset,
                mController->GetCurrentMidiConfigName()};
    }
    Steinberg::tresult SetState(const Bytes& inBytes)
    {
        return mController->componentFace()->setState(StreamOf(inBytes));
    }
    Bytes GetState(StateInstance& ioInstance)
    {
        Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
        EXPECT_EQ(ioInstance.mController->componentFace()->getState(stream), kResultOk);
        return BytesOf(*stream);
    }
    // The record a state stream holds, read without a controller.
    JuceVelmoraLib::PresetData Read(const Bytes& inBytes)
    {
        JuceVelmoraLib::PresetData record;
        EXPECT_EQ(readState(StreamOf(inBytes), record, std::nullopt), kResultOk);
        return record;
    }
};

TEST_F(HostState, AFreshInstanceGetsBackValuesIdentityPartsAndContext)
{
    mPresets->mCurrentPreset.mId = JuceVelmoraLib::PresetDataId("Dusk", "Bank", 0);
    mPresets->mCurrentPresetId.mInstrumentKey = static_cast<int32_t>(kInstrument);
    mPresets->mCurrentPresetId.mLiked = true;
    mPresets->mCurrentParts = {JuceVelmoraLib::PresetDataId("Part", "Bank", 0)};
    mPresets->mSlotParts = {{JuceVelmoraLib::PresetDataId("Inner", "Bank", 0)}};
    mBrowser->SetMode(1, false);
    FakePlaylists& playlists = InstallPlaylists();
    playlists.mCurrent = "Live";
    playlists.mEntry = "second";
    Set(kCutoff, 0.875f);
    Set(kLevel, 0.5f);
    mPresets->SetPresetModified(true);
    const Bytes state = GetState(*this);
    EXPECT_TRUE(std::string(state.begin(), state.end()).starts_with("22 serialization::archive 10 "));
    EXPECT_EQ(state.back(), '\n');

    StateInstance fresh(mFolder);
    FakePlaylists& freshPlaylists = fresh.InstallPlaylists();
    freshPlaylists.mPlaylists = {"Live"};
    freshPlaylists.mEntries = {"first", "second"};
    EXPECT_EQ(fresh.mController->componentFace()->setState(StreamOf(state)), kResultOk);
    EXPECT_TRUE(fresh.mController->mStateDataReceived);
    EXPECT_FLOAT_EQ(fresh.Value(kCutoff), 0.875f);
    EXPECT_FLOAT_EQ(fresh.Value(kLevel), 0.5f);
    EXPECT_EQ(fresh.mPresets->mCurrentPresetId.mName, "Dusk");
    EXPECT_EQ(fresh.mPresets->mCurrentPresetId.mBank, "Bank");
    ASSERT_EQ(fresh.mPresets->mCurrentParts.size(), 1u);
    EXPECT_EQ(fresh.mPresets->mCurrentParts[0].mName, "Part");
    ASSERT_EQ(fresh.mPresets->mSlotParts.size(), 1u);
    ASSERT_EQ(fresh.mPresets->mSlotParts[0].size(), 1u);
    EXPECT_EQ(fresh.mPresets->mSlotParts[0][0].mName, "Inner");
    EXPECT_EQ(fresh.mBrowser->GetMode(), 1);
    EXPECT_EQ(freshPlaylists.mCurrent, "Live");
    EXPECT_EQ(freshPlaylists.mEntry, "second");
    EXPECT_TRUE(fresh.mBrowser->mStateRestored);
    EXPECT_TRUE(fresh.mPresets->IsPresetModified());
}

// An internal parameter dragged to 0 comes back at 0, not at its default (0.25) nor at the value of the
// preset it was loaded with.
TEST_F(HostState, AnInternalParameterAtZeroComesBackAtZero)
{
    const std::optional<float> loaded[] = {std::nullopt, 0.4f};
    for (const std::optional<float>& base : loaded)
    {
        SCOPED_TRACE(base ? "0.4 in the loaded preset" : "not in the loaded preset");
        mPresets->mCurrentPreset = Record("Dusk");
        mPresets->mCurrentPreset.mFloatValues.erase("Level");
        if (base)
            mPresets->mCurrentPreset.mFloatValues["Level"] = *base;
        Set(kLevel, 0.0f);
        const Bytes state = GetState(*this);

        StateInstance fresh(mFolder);
        fresh.Set(kLevel, 0.7f);
        EXPECT_EQ(fresh.mController->componentFace()->setState(StreamOf(state)), kResultOk);
        EXPECT_FLOAT_EQ(fresh.Value(kLevel), 0.0f);
    }
}

TEST_F(HostState, AnUnnamedPresetIsSavedAsState)
{
    const struct
    {
        std::string mName;
        std::string mBank;
    } cases[] = {{"", "Bank"}, {"Dusk", ""}, {"", ""}};
    for (const auto& c : cases)
    {
        mPresets->mCurrentPreset.mId = JuceVelmoraLib::PresetDataId(c.mName, c.mBank, 0);
        const JuceVelmoraLib::PresetData saved = Read(GetState(*this));
        EXPECT_EQ(saved.mId.mName, "STATE") << c.mName << "/" << c.mBank;
        EXPECT_EQ(saved.mId.mBank, "STATE") << c.mName << "/" << c.mBank;
    }
}

TEST_F(HostState, TheMidiConfigurationTravelsExceptUnmodifiedInTheStandaloneApplication)
{
    const struct
    {
        const char* mHost;
        bool mModified;
        bool mSaved;
    } cases[] = {{"Some Host", false, true}, {"Standalone Velmora", false, false}, {"Standalone Velmora", true, true}};
    for (const auto& c : cases)
    {
        mController->mHostName = c.mHost;
        if (c.mModified)
            mController->SetCurrentConfigModified(false);
        mPresets->mCurrentPreset.mStringValues["__STATE__RESERVED__MIDICONFIG"] = "<stale/>";
        const JuceVelmoraLib::PresetData saved = Read(GetState(*this));
        EXPECT_EQ(saved.mStringValues.count("__STATE__RESERVED__MIDICONFIG") != 0, c.mSaved) << c.mHost;
        if (c.mSaved)
        {
            EXPECT_NE(saved.mStringValues.at("__STATE__RESERVED__MIDICONFIG"), "<stale/>") << c.mHost;
        }
    }
}

TEST_F(HostState, TheHostsTwoHalvesConvergeOnOneState)
{
    // A host that sends the state for both halves, the controller's half in between.
    mController->mHostName = "VST3-AU Wrapper";
    mController->GetValuePath().SetHostFamily(GetHostFamily(kHostFL));
    const Bytes state = ArchiveOf(Record("Dusk"));
    ASSERT_EQ(SetState(state), kResultOk);
    EXPECT_EQ(mController->setComponentState(StreamOf(state)), kResultOk);
    EXPECT_TRUE(mController->mComponentStateData.mId.mFromState);
    ASSERT_EQ(SetState(state), kResultOk);
    EXPECT_FALSE(mController->mComponentStateData.mId.mFromState) << "consumed by the second setState";
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f);
    EXPECT_EQ(mPresets->mCurrentPresetId.mName, "Dusk");
    EXPECT_EQ(mController->GetStateCallCount(), 2u);
}

// The component's getState carries the state; the edit controller's carries nothing, so a host
// that keeps both halves keeps the state once. Projects saved before hold the whole state in the
// controller's half too: it still loads when it is all there is, and is left when the component's
// half brought it already.
TEST_F(HostState, TheStateIsTheComponentsAndTheControllersHalfOnlyServesOlderProjects)
{
    Set(kCutoff, 0.875f);
    const Bytes state = GetState(*this);
    JuceVelmoraLib::PresetData other = Record("Other");
    other.mFloatValues["Cutoff"] = 0.25f;
    Steinberg::IPtr<Steinberg::MemoryStream> controllerHalf(new Steinberg::MemoryStream(), false);
    EXPECT_EQ(mController->controllerFace()->getState(controllerHalf), kResultOk);
    EXPECT_EQ(controllerHalf->getSize(), 0);

    const struct
    {
        const char* mWhat;
        std::optional<Bytes> mComponent;
        std::optional<Bytes> mController;
        float mCutoff;
    } cases[] = {
        {"today's project", state, Bytes{}, 0.875f},
        {"an older project's two halves", state, state, 0.875f},
        {"an older project's controller half alone", std::nullopt, state, 0.875f},
        {"an empty controller half alone", std::nullopt, Bytes{}, -1.0f},
        // Left once the component's half came: it would apply the same state a second time.
        {"a controller half after the component's", ArchiveOf(other), state, 0.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        StateInstance fresh(mFolder);
        const float initial = fresh.Value(kCutoff);
        if (c.mComponent)
        {
            EXPECT_EQ(fresh.mController->componentFace()->setState(StreamOf(*c.mComponent)), kResultOk);
        }
        if (c.mController)
        {
            EXPECT_EQ(fresh.mController->controllerFace()->setState(StreamOf(*c.mController)), kResultOk);
        }
        EXPECT_FLOAT_EQ(fresh.Value(kCutoff), c.mCutoff < 0.0f ? initial : c.mCutoff);
        EXPECT_EQ(fresh.mController->GetStateCallCount(),
                  c.mComponent || (c.mController && !c.mController->empty()) ? 1u : 0u);
    }
}

TEST_F(HostState, TheComponentHalfMatchesOnlyThatWrapperInThatHost)
{
    const Bytes state = ArchiveOf(Record("Dusk"));
    // The FL family is that of host code 15 alone; a family number of 15 is no host.
    const std::pair<const char*, int32_t> hosts[] = {{"VST3-AU Wrapper", 0},
                                                     {"VST3-AU Wrapper", static_cast<int32_t>(kHostFL)},
                                                     {"Some Host", GetHostFamily(kHostFL)}};
    for (const auto& [host, family] : hosts)
    {
        mController->mHostName = host;
        mController->GetValuePath().SetHostFamily(family);
        EXPECT_EQ(mController->setComponentState(StreamOf(state)), kResultOk);
        EXPECT_FALSE(mController->mComponentStateData.mId.mFromState) << host;
    }
}

TEST_F(HostState, EveryAcceptedFormReadsTheSameRecord)
{
    const Bytes archive = ArchiveOf(Record("Dusk"));
    const Bytes older = ArchiveOf(Record("Older"));
    Bytes bankPastTheEnd = Vst2Bank(archive, false);
    bankPastTheEnd[7] += 1;
    Bytes headerPastTheEnd = Vst2Bank(archive, true);
    headerPastTheEnd[7] = 0xFF;
    const auto join = [](std::initializer_list<Bytes> inParts)
    {
        Bytes joined;
        for (const Bytes& part : inParts)
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    };
    const struct
    {
        const char* mCase;
        Bytes mBytes;
    } cases[] = {
        {"plain archive", archive},
        {"behind other bytes", join({BytesOf("host chunk header \x01\x02"), archive})},
        {"signature twice: the second", join({BytesOf("x 22 serialization::archive 10 broken "), archive})},
        {"after an older state", join({BytesOf("~"), older, archive})},
        {"VST2 bank behind the wrapper header", Vst2Bank(archive, true)},
        {"VST2 bank alone", Vst2Bank(archive, false)},
        {"the SDK wrapper's chunk", SdkWrapperChunk(archive)},
        {"VST2 bank of the SDK wrapper's chunk", Vst2Bank(SdkWrapperChunk(archive), true)},
        {"VST2 bank of the SDK wrapper's chunk, no header", Vst2Bank(SdkWrapperChunk(archive), false)},
        // Sizes the SDK's reader does not trust either: the whole archive behind them is read.
        {"VST2 chunk size past the end", Vst2Bank(archive, true, "FBCh", static_cast<uint32_t>(archive.size() + 100))},
        {"VST2 bank size past the end", bankPastTheEnd},
        {"VST2 header size past the end", headerPastTheEnd},
    };
    for (const auto& c : cases)
    {
        JuceVelmoraLib::PresetData record;
        std::string reason;
        ASSERT_EQ(readState(StreamOf(c.mBytes), record, std::nullopt, &reason), kResultOk) << c.mCase << ": " << reason;
        EXPECT_EQ(record.mId.mName, "Dusk") << c.mCase;
        EXPECT_FLOAT_EQ(record.mFloatValues["Cutoff"], 0.875f) << c.mCase;
        EXPECT_TRUE(record.mId.mFromState) << c.mCase;
    }
}

TEST_F(HostState, ReadingStartsAtTheStreamsPosition)
{
    Bytes bytes = BytesOf("22 serialization::archive 10 an earlier block the host wrote|");
    const size_t start = bytes.size();
    // Behind other bytes again: the signature's offset counts from where reading started.
    const Bytes archive = BytesOf("junk|" + JuceVelmoraLib::WritePresetArchive(Record("Dusk")));
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    Steinberg::IPtr<Steinberg::MemoryStream> stream = StreamOf(bytes);
    stream->seek(static_cast<Steinberg::int64>(start), Steinberg::IBStream::kIBSeekSet, nullptr);
    JuceVelmoraLib::PresetData record;
    ASSERT_EQ(readState(stream, record, std::string("9.9.9")), kResultOk);
    EXPECT_EQ(record.mId.mName, "Dusk");
    EXPECT_EQ(record.mId.mReadVersion, "9.9.9");
}

// A host stream that takes at most mChunk bytes a write and mLimit bytes in all, or fails.
class TightStream : public Steinberg::MemoryStream
{
public:
    TightStream(Steinberg::int32 inChunk, Steinberg::int64 inLimit, bool inFails)
        : mChunk(inChunk), mLimit(inLimit), mFails(inFails)
    {
    }
    Steinberg::tresult PLUGIN_API write(void* inBuffer, Steinberg::int32 inBytes, Steinberg::int32* outWritten) override
    {
        if (mFails)
            return kResultFalse;
        const auto taken = static_cast<Steinberg::int32>(
            std::min<Steinberg::int64>({inBytes, mChunk, std::max<Steinberg::int64>(mLimit - getSize(), 0)}));
        return Steinberg::MemoryStream::write(inBuffer, taken, outWritten);
    }

private:
    Steinberg::int32 mChunk;
    Steinberg::int64 mLimit;
    bool mFails;
};

// A stream that takes the state in pieces gets all of it; one that stops taking bytes or fails is a
// failed save, reported to the host, not a success that leaves a cut state in the project.
TEST_F(HostState, AStateTheStreamCannotTakeWholeIsAFailedSave)
{
    mPresets->mCurrentPreset.mId = JuceVelmoraLib::PresetDataId("Dusk", "Bank", 0);
    Set(kCutoff, 0.875f);
    const Bytes whole = GetState(*this);
    const auto size = static_cast<Steinberg::int64>(whole.size());
    const struct
    {
        const char* mCase;
        Steinberg::int32 mChunk;
        Steinberg::int64 mLimit;
        bool mFails;
        Steinberg::tresult mResult;
    } cases[] = {
        {"in pieces of 100 bytes", 100, size, false, kResultOk},
        {"half of it", std::numeric_limits<Steinberg::int32>::max(), size / 2, false, kResultFalse},
        {"pieces, then no more room", 100, size - 1, false, kResultFalse},
        {"a failing write", 100, size, true, kResultFalse},
    };
    for (const auto& c : cases)
    {
        Steinberg::IPtr<TightStream> stream(new TightStream(c.mChunk, c.mLimit, c.mFails), false);
        EXPECT_EQ(mController->componentFace()->getState(stream), c.mResult) << c.mCase;
        if (c.mResult == kResultOk)
        {
            EXPECT_EQ(BytesOf(*stream), whole) << c.mCase;
        }
    }
    EXPECT_EQ(mController->componentFace()->getState(nullptr), kInvalidArgument);
}

// A host stream that gives at most mChunk bytes a read; without a known end when it cannot seek.
class PiecemealStream : public Steinberg::MemoryStream
{
public:
    PiecemealStream(const Bytes& inBytes, Steinberg::int32 inChunk, bool inSeeks) : mChunk(inChunk), mSeeks(inSeeks)
    {
        MemoryStream::write(const_cast<uint8_t*>(inBytes.data()), static_cast<Steinberg::int32>(inBytes.size()),
                            nullptr);
        MemoryStream::seek(0, kIBSeekSet, nullptr);
    }
    Steinberg::tresult PLUGIN_API read(void* outBuffer, Steinberg::int32 inBytes, Steinberg::int32* outRead) override
    {
        return MemoryStream::read(outBuffer, std::min(inBytes, mChunk), outRead);
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 inPosition, Steinberg::int32 inMode,
                                       Steinberg::int64* outPosition) override
    {
        return mSeeks ? MemoryStream::seek(inPosition, inMode, outPosition) : Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* outPosition) override
    {
        return mSeeks ? MemoryStream::tell(outPosition) : Steinberg::kNotImplemented;
    }

private:
    Steinberg::int32 mChunk;
    bool mSeeks;
};

// A host whose stream gives the saved state in pieces, with or without a known end, restores all of
// it; the state was cut at the first piece and refused, and the project's sound lost.
TEST_F(HostState, AStateTheStreamGivesInPiecesIsReadWhole)
{
    JuceVelmoraLib::PresetData saved = Record("Dusk");
    // Longer than one block of the reader.
    for (int k = 0; k < 4000; ++k)
        saved.mFloatValues["Value " + std::to_string(k)] = 0.25f;
    const Bytes archive = ArchiveOf(saved);
    ASSERT_GT(archive.size(), size_t{1} << 16);
    const struct
    {
        const char* mCase;
        Steinberg::int32 mChunk;
        bool mSeeks;
    } cases[] = {
        {"pieces of 100 bytes", 100, true},
        {"pieces of 100 bytes, no known end", 100, false},
        {"pieces of 40000 bytes", 40000, true},
    };
    for (const auto& c : cases)
    {
        Steinberg::IPtr<PiecemealStream> stream(new PiecemealStream(archive, c.mChunk, c.mSeeks), false);
        EXPECT_EQ(mController->componentFace()->setState(stream), kResultOk) << c.mCase;
        EXPECT_EQ(mPresets->mCurrentPresetId.mName, "Dusk") << c.mCase;
        EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f) << c.mCase;
        EXPECT_EQ(mController->mStateData.mFloatValues.size(), saved.mFloatValues.size()) << c.mCase;
        mPresets->mCurrentPresetId.mName.clear();
        Set(kCutoff, 0.125f);
    }
}

TEST_F(HostState, AbsentOrEmptyStreamsChangeNothingAndAreRefused)
{
    ASSERT_EQ(SetState(ArchiveOf(Record("Dusk"))), kResultOk);
    const Snapshot before = Take();
    // The host must not take an empty blob for a restored state.
    EXPECT_EQ(mController->componentFace()->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(SetState({}), kResultFalse);
    EXPECT_EQ(Take(), before);

    JuceVelmoraLib::PresetData record;
    EXPECT_EQ(readState(nullptr, record, std::nullopt), kInvalidArgument);
    EXPECT_EQ(readState(StreamOf({}), record, std::nullopt), kInvalidArgument);
}

TEST_F(HostState, AStateThatCannotBeReadWholeChangesNothing)
{
    JuceVelmoraLib::PresetData applied = Record("Applied");
    applied.mStringValues["Note"] = "kept";
    ASSERT_EQ(SetState(ArchiveOf(applied)), kResultOk);
    mController->mHostName = "VST3-AU Wrapper";
    mController->GetValuePath().SetHostFamily(GetHostFamily(kHostFL));
    ASSERT_EQ(mController->setComponentState(StreamOf(ArchiveOf(Record("Component")))), kResultOk);
    const Snapshot before = Take();

    const Bytes archive = ArchiveOf(Record("Dusk"));
    const std::string text(archive.begin(), archive.end());
    const auto replaced = [&](std::string_view inFrom, std::string_view inTo)
    {
        std::string changed = text;
        const size_t at = changed.find(inFrom);
        EXPECT_NE(at, std::string::npos) << inFrom;
        changed.replace(at, inFrom.size(), inTo);
        return BytesOf(changed);
    };
    const auto truncated = [&](size_t inSize) { return Bytes(archive.begin(), archive.begin() + inSize); };
    const struct
    {
        const char* mCase;
        Bytes mBytes;
    } cases[] = {
        {"truncated in the header", truncated(20)},
        {"truncated in the identity", truncated(40)},
        {"truncated in the values", truncated(archive.size() / 2)},
        {"truncated at the end", truncated(archive.size() - 3)},
        {"a text longer than the stream", replaced("4 Dusk", "99999999 Dusk")},
        {"a text length off by one", replaced("4 Dusk", "3 Dusk")},
        {"archive version 11", replaced("archive 10", "archive 11")},
        {"junk after the signature", BytesOf("22 serialization::archive 10 junk junk junk")},
        {"no archive at all", BytesOf("not a state of ours")},
        {"VST2 bank of programs", Vst2Bank({}, true, "FxBk")},
        {"VST2 empty chunk", Vst2Bank({}, false)},
        {"VST2 chunk that is no archive", Vst2Bank(BytesOf("junk"), true)},
        {"VST2 sizes past the end around no archive", Vst2Bank(BytesOf("junk"), true, "FBCh", 1000)},
        {"VST2 sizes past the end around a cut archive", Vst2Bank(truncated(archive.size() / 2), true, "FBCh", 1000)},
    };
    for (const auto& c : cases)
    {
        Velmora::Testing::LogCapture log;
        CLog::GetInstance().SetCategoryLevel("state", CLog::kWarning);
        EXPECT_EQ(SetState(c.mBytes), kResultFalse) << c.mCase;
        EXPECT_TRUE(log.Contains("State not applied, current state kept: ")) << c.mCase;
        EXPECT_EQ(Take(), before) << c.mCase;
    }
}

TEST_F(HostState, TheSavedMidiControllerIsSelectedThroughTheNameTable)
{
    const struct
    {
        const char* mSaved;
        int mItem;
        const char* mBrowserName;
    } cases[] = {
        {"SorVik mkII 88", 3, "SorVik mkII"},
        {"SorVik 3", 2, "SorVik mk3"},
        {"Pembrin 3", 4, "PemBrin 3"},
        {"SorVik 49", 0, "SorVik"}, // not an item: the parameter is reset
    };
    for (const auto& c : cases)
    {
        JuceVelmoraLib::PresetData record = Record("Dusk");
        record.mStringValues["MidiControllerName"] = c.mSaved;
        ASSERT_EQ(SetState(ArchiveOf(record)), kResultOk) << c.mSaved;
        EXPECT_FLOAT_EQ(Value(kMidiController), ControllerItemValue(static_cast<size_t>(c.mItem))) << c.mSaved;
        EXPECT_EQ(mBrowser->GetHardwareControllerName(), c.mBrowserName) << c.mSaved;
    }

    mController->mHostName = "Standalone Velmora";
    JuceVelmoraLib::PresetData record = Record("Dusk");
    record.mFloatValues["MIDI Controller"] = ControllerItemValue(4);
    record.mStringValues["MidiControllerName"] = "SorVik 3";
    ASSERT_EQ(SetState(ArchiveOf(record)), kResultOk);
    EXPECT_FLOAT_EQ(Value(kMidiController), ControllerItemValue(4)) << "the application keeps its own controller";
}

// A preset load leaves the hardware controller in use alone, whether the preset holds a value of
// its own or none (the default then): the state saved after it selects the same controller again.
TEST_F(HostState, APresetLoadKeepsTheControllerInUseAndItsStateComesBackTheSame)
{
    const struct
    {
        const char* mCase;
        std::optional<size_t> mPresetItem;
    } cases[] = {
        {"a preset without the controller", std::nullopt},
        {"a preset saved with another controller", 5},
    };
    for (const auto& c : cases)
    {
        // The controller in use, and its name as the reaction to the choice writes it.
        mController->SelectMidiControllerByName("SorVik mkII");
        ASSERT_FLOAT_EQ(Value(kMidiController), ControllerItemValue(3)) << c.mCase;
        std::string name = "SorVik mkII";
        name.resize(kControllerNameSize, '\0');
        WrapperLib::ParamValue nameValue(name.data(), name.size());
        mController->SetParamValue(ChangeSource::kController, kControllerName, nameValue);
        JuceVelmoraLib::PresetData preset = Record("Dusk");
        if (c.mPresetItem)
            preset.mFloatValues["MIDI Controller"] = ControllerItemValue(*c.mPresetItem);
        ASSERT_TRUE(mPresets->Load(preset, JuceVelmoraLib::PresetLoader::PresetToLoadInfo{})) << c.mCase;
        mPresets->RunPendingLoadStep2();
        EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f) << c.mCase;
        EXPECT_FLOAT_EQ(Value(kMidiController), ControllerItemValue(3)) << c.mCase;

        const Bytes state = GetState(*this);
        StateInstance fresh(mFolder);
        ASSERT_EQ(fresh.mController->componentFace()->setState(StreamOf(state)), kResultOk) << c.mCase;
        EXPECT_FLOAT_EQ(fresh.Value(kMidiController), ControllerItemValue(3)) << c.mCase;
        const JuceVelmoraLib::PresetData saved = Read(state);
        const JuceVelmoraLib::PresetData again = Read(GetState(fresh));
        EXPECT_EQ(again.mFloatValues, saved.mFloatValues) << c.mCase;
        EXPECT_EQ(again.mStringValues, saved.mStringValues) << c.mCase;
    }
}

TEST_F(HostState, DeviceNamesMatchItemsWithoutTwoDigitNumbersAndCase)
{
    const struct
    {
        const char* mName;
        int mItem;
    } cases[] = {
        {"Keys 49 Pro", 5},    // "49" between spaces goes with one space
        {"Keys 40 Pro", 6},    // a 0 keeps the number
        {"sorvik MKII", 3},    // case does not count
        {"Keys 49", 0},        // no space after the number: kept, no item
        {"Generic 9 Knobs", 1} // one digit stays
    };
    for (const auto& c : cases)
    {
        Set(kMidiController, 0.5f);
        mController->SelectMidiControllerByName(c.mName);
        EXPECT_FLOAT_EQ(Value(kMidiController), ControllerItemValue(static_cast<size_t>(c.mItem))) << c.mName;
        EXPECT_EQ(mBrowser->GetHardwareControllerName(), c.mName);
    }
}

TEST_F(HostState, AStateMidiConfigurationIsLoadedThroughTheCheckedReader)
{
    mController->mHostName = "Some Host";
    const std::string saved = mController->GetCurrentMidiConfigAsXml();
    JuceVelmoraLib::PresetData record = Record("Dusk");
    record.mStringValues["__STATE__RESERVED__MIDICONFIG"] = std::string("<broken", 7);
    const std::string nameBefore = mController->GetCurrentMidiConfigName();
    ASSERT_EQ(SetState(ArchiveOf(record)), kResultOk) << "the preset part still applies";
    EXPECT_EQ(mController->GetCurrentMidiConfigName(), nameBefore);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f);
}

TEST_F(HostState, DebugDumpsAreNumberedPerCallAndGoToTheUserFolder)
{
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("state", CLog::kDebug);
    const std::filesystem::path folder = Resources::GetInstance().GetUserDataFolder();
    const std::vector<std::string> names = {"debug_setStateControllerIBStream1.bin", "debug_setStateController1.bin",
                                            "debug_setStateControllerIBStream2.bin", "debug_setStateController2.bin",
                                            "debug_getStateController.bin"};
    for (const std::string& name : names)
        std::filesystem::remove(folder / name);
    const Bytes state = ArchiveOf(Record("Dusk"));
    ASSERT_EQ(SetState(state), kResultOk);
    ASSERT_EQ(SetState(state), kResultOk);
    GetState(*this);
    for (const std::string& name : names)
    {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
        std::filesystem::remove(folder / name);
    }
}

TEST_F(HostState, ThreadSetStateFromTheHostsThreadAppliesOnTheMessageThread)
{
    const Bytes state = ArchiveOf(Record("Dusk"));
    std::atomic<Steinberg::tresult> result{kInvalidArgument};
    std::atomic<bool> done{false};
    std::thread host(
        [&]
        {
            result = SetState(state);
            done = true;
        });
    EXPECT_TRUE(PumpMessagesUntil([&] { return done.load() && mPresets->mCurrentPresetId.mName == "Dusk"; }));
    host.join();
    EXPECT_EQ(result.load(), kResultOk);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f);
}

// A load whose last step ran outside the host's calls asked the host from the plug-in's own thread
// to read every value again, which a host may only queue: the next getState, on the host's thread,
// asks once more, so that the host shows the saved values when it returns. A load ended inside a
// host call, and a getState after one that asked already, ask nothing more.
TEST_F(HostState, AGetStateRepeatsTheReadOfValuesALoadAskedOutsideTheHostsCalls)
{
    const std::string restart = "restart " + std::to_string(Steinberg::Vst::kParamValuesChanged);
    Steinberg::IPtr<RecordingComponentHandler> handler(new RecordingComponentHandler(), false);
    mController->setComponentHandler(handler);
    const struct
    {
        const char* mCase;
        bool mInsideHostCall;
        size_t mAskedByGetState;
    } cases[] = {
        {"a load ended outside the host's calls", false, 1},
        {"a load ended inside a host call", true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        handler->mCalls.clear();
        {
            std::optional<HostCallScope> call;
            if (c.mInsideHostCall)
                call.emplace();
            mController->OnPresetLoadingDone();
        }
        EXPECT_EQ(handler->CountOf(restart), 1u) << "the load's own";
        GetState(*this);
        EXPECT_EQ(handler->CountOf(restart), 1u + c.mAskedByGetState);
        GetState(*this);
        EXPECT_EQ(handler->CountOf(restart), 1u + c.mAskedByGetState) << "once for the load";
    }
    mController->setComponentHandler(nullptr);
}

TEST(Vst2State, SizeFieldsAreCheckedAgainstTheBytesLeft)
{
    const Bytes chunk = BytesOf("chunk");
    const Bytes bank = Vst2Bank(chunk, true);
    const Vst2State whole = ReadVst2State(bank);
    ASSERT_EQ(whole.mKind, Vst2State::kBank);
    EXPECT_EQ(Bytes(whole.mChunk.begin(), whole.mChunk.end()), chunk);
    // Every cut of the bank is refused as malformed, never read past its end.
    for (size_t size = 1; size < bank.size(); ++size)
    {
        const Vst2State cut = ReadVst2State(std::span<const uint8_t>(bank.data(), size));
        EXPECT_EQ(cut.mKind, size < 4 ? Vst2State::kNotVst2 : Vst2State::kMalformed) << size;
    }
    EXPECT_EQ(ReadVst2State(BytesOf("CcnKxxxxOther")).mKind, Vst2State::kNotVst2);
}

// A record carrying a MIDI configuration applied by another road than the host's state (a state kept
// as a preset, the default preset): the configuration comes with the load. The host's state road
// applies it once, after its load.
TEST_F(HostState, ARecordsMidiConfigurationComesWithItsLoad)
{
    mController->mHostName = "Some Host";
    std::string text = mController->GetCurrentMidiConfigAsXml();
    const std::string before = mController->GetCurrentMidiConfigName();
    const size_t name = text.find("name=\"");
    ASSERT_NE(name, std::string::npos) << text;
    text.replace(name + 6, text.find('"', name + 6) - (name + 6), "Kept With The Preset");
    JuceVelmoraLib::PresetData record = Record("Dusk");
    record.mStringValues["__STATE__RESERVED__MIDICONFIG"] = text;
    EXPECT_EQ(mController->setStateFromPresetData(record, false), 1);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f);
    EXPECT_EQ(mController->GetCurrentMidiConfigName(), "Kept With The Preset");
    EXPECT_NE(before, "Kept With The Preset");

    // A record without one leaves the configuration alone.
    JuceVelmoraLib::PresetData plain = Record("Dawn");
    EXPECT_EQ(mController->setStateFromPresetData(plain, false), 1);
    EXPECT_EQ(mController->GetCurrentMidiConfigName(), "Kept With The Preset");
}

// The connected hardware controller's display shows each preset the instance takes up, by a state
// applied or by a preset loaded (from the browser, a playlist, the controller itself), with or
// without an editor open to ask for it.
TEST_F(HostState, TheHardwareDisplayTakesEveryAppliedOrLoadedPreset)
{
    struct Road
    {
        const char* mName;
        std::function<void(JuceVelmoraLib::PresetData)> mTake;
    };
    const Road roads[] = {
        {"a state applied", [&](JuceVelmoraLib::PresetData inRecord)
         { EXPECT_EQ(mController->setStateFromPresetData(inRecord, true), 1); }},
        {"a preset loaded",
         [&](JuceVelmoraLib::PresetData inRecord)
         {
             ASSERT_TRUE(mPresets->Load(inRecord, JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
             mPresets->RunPendingLoadStep2();
         }},
    };
    // As the controller's initialisation does.
    mPresets->AddListener(mController.get());
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.mName);
        mController->SetOutputHWManager(std::make_unique<OutputHWManager>(mController->GetHardwareHost()));
        for (const char* name : {"Dusk", "Dawn"})
        {
            road.mTake(Record(name));
            EXPECT_EQ(mController->GetOutputHWManager()->mBrowsingRecord.mId.mName, name);
            EXPECT_FALSE(mController->GetOutputHWManager()->mBrowsing) << "the loaded preset, not one browsed to";
        }
    }
    mController->SetOutputHWManager(nullptr);
    mPresets->RemoveListener(mController.get());
}

} // namespace
