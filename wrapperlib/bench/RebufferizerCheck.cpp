// The current rebufferizer against another version of it (a worktree of an earlier commit, named by
// VELMORA_REFERENCE_REBUFFERIZER at configure time), run by hand:
//   rebufferizercheck check [SECONDS [SEED]]  random hosts through both, compared after every host block
//   rebufferizercheck time [TURNS [HOST ENGINE]]  both and memcpy timed in interleaved turns
// The hosts mix engine and host block sizes, fixed and broken declarations, points (runs, ramps, offsets
// past the block), MIDI, transport changes and jumps, channel layouts (in place, missing channels,
// refused counts), further MIDI outputs, set-up calls between blocks, and an engine that writes its
// inputs, gives events and throws. Compared: results, exceptions, every engine block's record (header,
// samples, packets), the host's samples and events, the counters and the pending table.
#include "ReferenceRebufferizer.h"
#include "VelmoraProcessor/Rebufferizer.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

using namespace Velmora::Processor;
using Velmora::WrapperLib::Rebufferizer;
using Velmora::WrapperLib::ReferenceRebufferizer;

namespace {
constexpr uint32_t kMaxHost = 4095;

uint64_t Fnv(uint64_t h, const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

struct EngineBlock
{
    uint64_t mDigest = 0;
    std::vector<uint64_t> mFields;
    std::vector<ParameterPacket> mParams;
    std::vector<MIDIPacket> mMidi;
    bool operator==(const EngineBlock& o) const
    {
        if (mDigest != o.mDigest || mParams.size() != o.mParams.size() || mMidi.size() != o.mMidi.size())
            return false;
        for (size_t i = 0; i < mParams.size(); ++i)
            if (std::memcmp(&mParams[i], &o.mParams[i], sizeof(ParameterPacket)) != 0)
                return false;
        for (size_t i = 0; i < mMidi.size(); ++i)
            if (std::memcmp(&mMidi[i], &o.mMidi[i], sizeof(MIDIPacket)) != 0)
                return false;
        return true;
    }
};

// What the engine does, the same on both sides: driven by the same plan.
struct EnginePlan
{
    uint64_t mSeed = 1;
    uint32_t mThrowEvery = 0; // 0: never
    bool mWritesInputs = false;
    uint32_t mEventRate = 0; // per mille of blocks that give events
};

struct Engine
{
    EnginePlan* mPlan = nullptr;
    uint64_t mCalls = 0;
    uint32_t mVersion = 0;
    std::vector<EngineBlock> mBlocks;

    static int32_t Run(void* inSelf, ProcessDataWithBuffers& ioBlock)
    {
        auto& self = *static_cast<Engine*>(inSelf);
        const uint64_t call = self.mCalls++;
        EngineBlock block;
        uint64_t h = 1469598103934665603ull;
        const uint32_t n = ioBlock.mNumSamples;
        const auto field = [&](const void* p, size_t len)
        {
            block.mFields.push_back(Fnv(1469598103934665603ull, p, len));
            h = Fnv(h, p, len);
        };
        field(&n, 4);
        field(&ioBlock.mNumInputs, 4);
        field(&ioBlock.mNumOutputs, 4);
        field(&ioBlock.mNumFeedbackStreams, 4);
        field(&ioBlock.mNumAuxChannels, 4);
        field(&ioBlock.mNumSlotMidiOuts, 4);
        field(&ioBlock.mTransport, sizeof(TransportInfo));
        // Read by version 3 and later only: an earlier engine's record keeps what a set-up of
        // another version left there.
        const TransportInfo v3 = self.mVersion >= 3 ? ioBlock.mTransportV3 : TransportInfo();
        const float position = self.mVersion >= 3 ? ioBlock.mPosition : 0.0f;
        field(&v3, sizeof(TransportInfo));
        field(&position, 4);
        field(&ioBlock.mPositionOffset, 4);
        field(&ioBlock.mPositionAtOffset, 4);
        for (uint32_t c = 0; ioBlock.mInputs != nullptr && c < ioBlock.mNumInputs; ++c)
            field(ioBlock.mInputs[c], n * 4);
        for (uint32_t c = 0; ioBlock.mAuxInputs != nullptr && c < ioBlock.mNumAuxChannels; ++c)
            field(ioBlock.mAuxInputs[c], n * 4);
        block.mDigest = h;
        block.mParams.assign(ioBlock.mParamsIn.mPackets, ioBlock.mParamsIn.mPackets + ioBlock.mParamsIn.mCount);
        block.mMidi.assign(ioBlock.mMidiIn.mPackets, ioBlock.mMidiIn.mPackets + ioBlock.mMidiIn.mCount);
        self.mBlocks.push_back(std::move(block));

        std::mt19937_64 rng(self.mPlan->mSeed ^ (call * 0x9E3779B97F4A7C15ull));
        for (uint32_t c = 0; ioBlock.mOutputs != nullptr && c < ioBlock.mNumOutputs; ++c)
            for (uint32_t i = 0; i < n; ++i)
            {
                const float in = ioBlock.mInputs != nullptr && ioBlock.mNumInputs > 0
                                     ? ioBlock.mInputs[c % ioBlock.mNumInputs][i]
                                     : 0.0f;
                ioBlock.mOutputs[c][i] = static_cast<float>(call % 977) + 0.001f * static_cast<float>(i + 7 * c) + in;
            }
        for (uint32_t c = 0; ioBlock.mFeedbackStreams != nullptr && c < ioBlock.mNumFeedbackStreams; ++c)
            for (uint32_t i = 0; i < n; ++i)
                ioBlock.mFeedbackStreams[c][i] = -static_cast<float>(call % 613) - 0.002f * static_cast<float>(i + c);
        if (self.mPlan->mWritesInputs && (rng() & 3) == 0)
            for (uint32_t c = 0; ioBlock.mInputs != nullptr && c < ioBlock.mNumInputs; ++c)
                for (uint32_t i = 0; i < n; ++i)
                    ioBlock.mInputs[c][i] = 99.0f;
        if (self.mPlan->mEventRate != 0 && rng() % 1000 < self.mPlan->mEventRate)
        {
            const uint32_t events = static_cast<uint32_t>(rng() % 6);
            for (uint32_t e = 0; e < events; ++e)
            {
                const auto offset = static_cast<int32_t>(rng() % (n + 2)) - 1;
                if (ioBlock.mMidiOut.mPackets != nullptr &&
                    ioBlock.mMidiOut.mCount < ProcessDataWithBuffers::kMidiOutCapacity)
                    ioBlock.mMidiOut.mPackets[ioBlock.mMidiOut.mCount++] =
                        MIDIPacket{static_cast<uint8_t>((rng() & 1) ? 0x90 : 0x80),
                                   static_cast<uint8_t>(rng() & 127),
                                   64,
                                   0,
                                   offset,
                                   3};
                if ((rng() & 1) && ioBlock.mParamsOut.mPackets != nullptr &&
                    ioBlock.mParamsOut.mCount < ProcessDataWithBuffers::kParamsOutCapacity)
                    ioBlock.mParamsOut.mPackets[ioBlock.mParamsOut.mCount++] = ParameterPacket{
                        static_cast<uint32_t>(rng() % 50), offset, static_cast<float>(rng() % 100) / 100.0f};
                for (uint32_t s = 0; s < ioBlock.mNumSlotMidiOuts && ioBlock.mSlotMidiOuts != nullptr; ++s)
                    if ((rng() & 3) == 0 &&
                        ioBlock.mSlotMidiOuts[s]->mCount < ProcessDataWithBuffers::kSlotMidiOutCapacity)
                        ioBlock.mSlotMidiOuts[s]->mPackets[ioBlock.mSlotMidiOuts[s]->mCount++] =
                            MIDIPacket{0x90, static_cast<uint8_t>(s), 1, 0, offset, 3};
            }
        }
        if (self.mPlan->mThrowEvery != 0 && rng() % self.mPlan->mThrowEvery == 0)
            throw std::runtime_error("engine");
        return 1;
    }
};

float CurrentValue(void*, uint32_t inId)
{
    return 0.001f * static_cast<float>(inId % 1000);
}

// A host record with channel buffers.
struct Host
{
    ProcessDataWithBuffers mData;
    std::vector<std::vector<float>> mBuffers;
    std::vector<float*> mIn, mAux, mOut, mFb;
    Host() : mBuffers(16, std::vector<float>(kMaxHost + 8, 0.0f)) {}
};

template <class R> struct Side
{
    R mRebufferizer;
    Host mHost;
    Engine mEngine;
};

struct Checker
{
    std::mt19937_64 mRng;
    EnginePlan mPlan;
    Side<ReferenceRebufferizer> mReference;
    Side<Rebufferizer> mHead;
    Info_V6 mInfo;
    uint64_t mCalls = 0;
    uint32_t mHostSize = 64;
    bool mFixed = false;
    float mPosition = 0.0f;
    uint32_t mPointDensity = 0; // share of blocks with points, of 8
    uint32_t mMidiDensity = 0;
    ProcessDataWithBuffers mPlanRecord;

    explicit Checker(uint64_t inSeed) : mRng(inSeed) {}

    uint32_t Pick(uint32_t inN) { return static_cast<uint32_t>(mRng() % inN); }

    uint32_t EngineBlockSize()
    {
        static const uint32_t sizes[] = {1, 2, 7, 16, 32, 48, 64, 64, 64, 100, 128, 256, 256, 512, 1024, 2048, 4096};
        return sizes[Pick(sizeof(sizes) / 4)];
    }

    uint32_t HostBlockSize()
    {
        const uint32_t engine = mInfo.mBlockSize;
        switch (Pick(8))
        {
        case 0:
            return 1 + Pick(kMaxHost);
        case 1:
            return 1 + Pick(16);
        case 2:
            return std::min<uint32_t>(kMaxHost, std::max<uint32_t>(1, engine * (1 + Pick(8))));
        case 3:
            return std::max<uint32_t>(1, engine / (1 + Pick(4)));
        default:
        {
            static const uint32_t sizes[] = {32, 64, 128, 256, 441, 512, 1024, 100};
            return sizes[Pick(8)];
        }
        }
    }

    void Init()
    {
        mInfo = Info_V6();
        static const uint32_t versions[] = {1, 2, 3, 4, 5, 6, 7, 9};
        mInfo.mVersion = versions[Pick(8)];
        mInfo.mInputChannelNumber = Pick(3) + (Pick(4) == 0 ? 2 : 0);
        mInfo.mOutputChannelNumber = 1 + Pick(2) + (Pick(4) == 0 ? 2 : 0);
        mInfo.mFeedbackStreamNumber = Pick(3);
        mInfo.mSideChainChannelNumber = Pick(3);
        mInfo.mSlotMidiOutputNumber = Pick(3) == 0 ? Pick(6) : 0;
        mInfo.mParameterNumber = 100;
        mInfo.mBlockSize = EngineBlockSize();
        const uint32_t offset = Pick(2) == 0 ? 0 : 0x100000u * (1 + Pick(3));
        mReference.mRebufferizer.Init(mInfo, offset);
        mHead.mRebufferizer.Init(mInfo, offset);
        mPlan.mSeed = mRng();
        mPlan.mThrowEvery = Pick(4) == 0 ? 20 + Pick(200) : 0;
        mPlan.mWritesInputs = Pick(3) == 0;
        mPlan.mEventRate = Pick(2) == 0 ? 0 : Pick(1000);
        mReference.mEngine.mVersion = mInfo.mVersion;
        mHead.mEngine.mVersion = mInfo.mVersion;
        mReference.mEngine.mPlan = &mPlan;
        mHead.mEngine.mPlan = &mPlan;
        mPointDensity = Pick(9);
        mMidiDensity = Pick(5);
        mHostSize = HostBlockSize();
        mFixed = false;
    }

    template <class R> void Fill(Side<R>& ioSide, const ProcessDataWithBuffers& inPlan, uint32_t inLayout)
    {
        ProcessDataWithBuffers& d = ioSide.mHost.mData;
        Host& h = ioSide.mHost;
        d.mTransport = inPlan.mTransport;
        d.mTransportV3 = inPlan.mTransportV3;
        d.mPosition = inPlan.mPosition;
        d.mNumSamples = inPlan.mNumSamples;
        d.mNumInputs = inPlan.mNumInputs;
        d.mNumOutputs = inPlan.mNumOutputs;
        d.mNumFeedbackStreams = inPlan.mNumFeedbackStreams;
        d.mNumAuxChannels = inPlan.mNumAuxChannels;
        h.mIn.assign(4, nullptr);
        h.mAux.assign(4, nullptr);
        h.mOut.assign(4, nullptr);
        h.mFb.assign(4, nullptr);
        for (uint32_t c = 0; c < 4; ++c)
        {
            h.mIn[c] = h.mBuffers[c].data();
            h.mAux[c] = h.mBuffers[4 + c].data();
            h.mOut[c] = (inLayout & 1) && c < 2 ? h.mBuffers[c].data() : h.mBuffers[8 + c].data(); // in place
            h.mFb[c] = h.mBuffers[12 + c].data();
        }
        if (inLayout & 2)
            h.mIn[1] = nullptr;
        if (inLayout & 4)
            h.mOut[0] = nullptr;
        d.mInputs = (inLayout & 8) ? nullptr : h.mIn.data();
        d.mAuxInputs = (inLayout & 16) ? nullptr : h.mAux.data();
        d.mOutputs = h.mOut.data();
        d.mFeedbackStreams = h.mFb.data();
        // Inputs: the same samples on both sides.
        for (uint32_t c = 0; c < 4; ++c)
        {
            for (uint32_t i = 0; i < d.mNumSamples; ++i)
            {
                h.mBuffers[c][i] = static_cast<float>((mCalls * 31 + i * 7 + c) % 1000) * 0.01f;
                h.mBuffers[4 + c][i] = static_cast<float>((mCalls * 17 + i * 3 + c) % 1000) * 0.02f;
                h.mBuffers[8 + c][i] = -5.0f;
                h.mBuffers[12 + c][i] = -6.0f;
            }
        }
        d.mMidiIn.mCount = 0;
        for (uint32_t i = 0; i < inPlan.mMidiIn.mCount; ++i)
            d.mMidiIn.mPackets[d.mMidiIn.mCount++] = inPlan.mMidiIn.mPackets[i];
        d.mParamsIn.mCount = 0;
        for (uint32_t i = 0; i < inPlan.mParamsIn.mCount; ++i)
            d.mParamsIn.mPackets[d.mParamsIn.mCount++] = inPlan.mParamsIn.mPackets[i];
        d.mMidiOut.mCount = 0;
        d.mParamsOut.mCount = 0;
        UseSlotMidiOutputs(d, inPlan.mNumSlotMidiOuts);
    }

    template <class A, class B> bool Compare(const Side<A>& a, const Side<B>& b, bool ra, bool rb, const char* inWhat)
    {
        const auto fail = [&](const char* inField)
        {
            std::fprintf(stderr,
                         "MISMATCH after call %llu (%s): %s; engine %u in %u out %u fb %u aux %u v%u block %u host %u "
                         "fixed %d\n",
                         static_cast<unsigned long long>(mCalls), inWhat, inField, mInfo.mBlockSize,
                         mInfo.mInputChannelNumber, mInfo.mOutputChannelNumber, mInfo.mFeedbackStreamNumber,
                         mInfo.mSideChainChannelNumber, mInfo.mVersion, mInfo.mBlockSize, a.mHost.mData.mNumSamples,
                         mFixed);
            return false;
        };
        if (ra != rb)
            return fail("result");
        const auto& x = a.mRebufferizer;
        const auto& y = b.mRebufferizer;
        if (x.GetFill() != y.GetFill())
            return fail("fill");
        if (x.GetSequence() != y.GetSequence())
            return fail("sequence");
        if (x.GetDeliveredSequence() != y.GetDeliveredSequence())
            return fail("delivered");
        if (x.GetBlocksThisCall() != y.GetBlocksThisCall())
            return fail("blocks this call");
        if (x.GetLatencySamples() != y.GetLatencySamples())
            return fail("latency");
        if (x.GetHostBlockSize() != y.GetHostBlockSize() || x.IsHostBlockFixed() != y.IsHostBlockFixed())
            return fail("host block");
        if (x.GetBlockSize() != y.GetBlockSize())
            return fail("block size");
        if (x.GetPendingCount() != y.GetPendingCount())
            return fail("pending count");
        for (uint32_t i = 0; i < x.GetPendingCount(); ++i)
        {
            const auto& p = x.GetPending(i);
            const auto& q = y.GetPending(i);
            if (p.mParamId != q.mParamId || p.mOffset != q.mOffset || std::memcmp(&p.mValue, &q.mValue, 4) != 0 ||
                p.mSequence != q.mSequence)
                return fail("pending entry");
        }
        if (!(a.mEngine.mBlocks == b.mEngine.mBlocks))
        {
            std::fprintf(stderr, "blocks %zu vs %zu\n", a.mEngine.mBlocks.size(), b.mEngine.mBlocks.size());
            for (size_t k = 0; k < std::min(a.mEngine.mBlocks.size(), b.mEngine.mBlocks.size()); ++k)
            {
                const auto& p = a.mEngine.mBlocks[k];
                const auto& q = b.mEngine.mBlocks[k];
                for (size_t f = 0; f < std::min(p.mFields.size(), q.mFields.size()); ++f)
                    if (p.mFields[f] != q.mFields[f])
                        std::fprintf(stderr, "block %zu field %zu differs\n", k, f);
                if (p.mParams.size() != q.mParams.size() || p.mMidi.size() != q.mMidi.size())
                    std::fprintf(stderr, "block %zu params %zu/%zu midi %zu/%zu\n", k, p.mParams.size(),
                                 q.mParams.size(), p.mMidi.size(), q.mMidi.size());
            }
            return fail("engine blocks");
        }
        const ProcessDataWithBuffers& hx = a.mHost.mData;
        const ProcessDataWithBuffers& hy = b.mHost.mData;
        const uint32_t n = hx.mNumSamples;
        for (uint32_t c = 0; c < 16; ++c)
            if (std::memcmp(a.mHost.mBuffers[c].data(), b.mHost.mBuffers[c].data(), n * 4) != 0)
                return fail("host samples");
        const auto sameList = [](const auto& l, const auto& m)
        { return l.mCount == m.mCount && std::memcmp(l.mPackets, m.mPackets, l.mCount * sizeof(*l.mPackets)) == 0; };
        if (!sameList(hx.mMidiOut, hy.mMidiOut))
            return fail("host midi out");
        if (!sameList(hx.mParamsOut, hy.mParamsOut))
            return fail("host params out");
        for (uint32_t s = 0; s < ProcessDataWithBuffers::kSlotMidiOutCount; ++s)
            if (!sameList(*hx.mSlotMidiOuts[s], *hy.mSlotMidiOuts[s]))
                return fail("host slot midi out");
        // The lag's store's events.
        const auto& ox = x.GetBlockOut();
        const auto& oy = y.GetBlockOut();
        if (!sameList(ox.mMidiOut, oy.mMidiOut) || !sameList(ox.mParamsOut, oy.mParamsOut))
            return fail("kept events");
        const auto& ix = x.GetBlockIn();
        const auto& iy = y.GetBlockIn();
        if (!sameList(ix.mMidiIn, iy.mMidiIn) || !sameList(ix.mParamsIn, iy.mParamsIn))
            return fail("gathered events");
        return true;
    }

    bool Step()
    {
        // Set-up calls between blocks.
        const uint32_t r = Pick(1000);
        if (r < 3)
            Init();
        else if (r < 8)
        {
            const uint32_t size = EngineBlockSize();
            mReference.mRebufferizer.SetBlockSize(size);
            mHead.mRebufferizer.SetBlockSize(size);
            mInfo.mBlockSize = size;
        }
        else if (r < 12)
        {
            mReference.mRebufferizer.Clear();
            mHead.mRebufferizer.Clear();
        }
        else if (r < 30)
        {
            mFixed = Pick(2) == 0;
            mHostSize = Pick(3) == 0 ? HostBlockSize() : std::min<uint32_t>(kMaxHost, mInfo.mBlockSize * (1 + Pick(4)));
            const uint32_t declared = Pick(20) == 0 ? 5000 : mHostSize;
            const bool a = mReference.mRebufferizer.SetHostBlockSize(declared, mFixed);
            const bool b = mHead.mRebufferizer.SetHostBlockSize(declared, mFixed);
            if (a != b)
                return false;
        }
        else if (r < 60)
            mHostSize = HostBlockSize();

        ProcessDataWithBuffers& plan = mPlanRecord;
        plan.mMidiIn.mCount = 0;
        plan.mParamsIn.mCount = 0;
        const uint32_t n = (mFixed && Pick(30) != 0) || Pick(3) != 0 ? mHostSize : HostBlockSize();
        plan.mNumSamples = n;
        plan.mNumInputs = std::min(mInfo.mInputChannelNumber, Pick(3));
        plan.mNumOutputs = std::min(mInfo.mOutputChannelNumber, 1 + Pick(2));
        plan.mNumFeedbackStreams = mInfo.mFeedbackStreamNumber;
        if (Pick(500) == 0)
            plan.mNumFeedbackStreams = mInfo.mFeedbackStreamNumber + 1; // refused
        if (Pick(500) == 0)
            plan.mNumInputs = mInfo.mInputChannelNumber + 1;
        plan.mNumAuxChannels = Pick(4);
        plan.mNumSlotMidiOuts = Pick(4) == 0 ? Pick(5) : 0;
        const bool playing = Pick(5) != 0;
        const float tempo = Pick(20) == 0 ? 90.0f + static_cast<float>(Pick(60)) : 120.0f;
        const float rate = Pick(30) == 0 ? 44100.0f : 48000.0f;
        if (Pick(50) == 0)
            mPosition = static_cast<float>(Pick(1000)) * 0.25f;
        for (TransportInfo* t : {&plan.mTransport, &plan.mTransportV3})
        {
            t->mTempo = tempo;
            t->mPlaying = playing;
            t->mSampleRate = rate;
        }
        plan.mPosition = playing ? mPosition : 0.0f;
        if (playing)
            mPosition += static_cast<float>(n) * tempo / (rate * 60.0f);
        if (Pick(8) < mPointDensity)
        {
            const uint32_t params = 1 + Pick(Pick(4) == 0 ? 200 : 12);
            const uint32_t base = Pick(3) == 0 ? 0 : Pick(400);
            for (uint32_t p = 0; p < params; ++p)
            {
                const uint32_t id = base + p * (1 + Pick(3)) + (Pick(20) == 0 ? 0x100000u : 0);
                const uint32_t points = 1 + Pick(Pick(3) == 0 ? 12 : 3);
                int32_t offset = Pick(4) == 0 ? 0 : static_cast<int32_t>(Pick(n));
                for (uint32_t k = 0; k < points && plan.mParamsIn.mCount < 16000; ++k)
                {
                    if (Pick(200) == 0)
                        offset = static_cast<int32_t>(n) + static_cast<int32_t>(Pick(10)); // past the block
                    plan.mParamsIn.mPackets[plan.mParamsIn.mCount++] =
                        ParameterPacket{id, offset, static_cast<float>(Pick(1001)) / 1000.0f};
                    if (Pick(3) != 0)
                        offset = std::min<int32_t>(static_cast<int32_t>(n) - 1,
                                                   offset + static_cast<int32_t>(Pick(n / 2 + 1)));
                }
            }
        }
        if (Pick(4) < mMidiDensity)
        {
            const uint32_t events = Pick(8);
            int32_t offset = 0;
            for (uint32_t e = 0; e < events; ++e)
            {
                offset = std::min<int32_t>(static_cast<int32_t>(n) - 1 + (Pick(30) == 0 ? 5 : 0),
                                           offset + static_cast<int32_t>(Pick(n / 4 + 1)));
                plan.mMidiIn.mPackets[plan.mMidiIn.mCount++] = MIDIPacket{
                    static_cast<uint8_t>(Pick(2) ? 0x90 : 0x80), static_cast<uint8_t>(Pick(128)), 100, 0, offset, 3};
            }
        }
        const uint32_t layout = Pick(10) == 0 ? Pick(32) : (Pick(4) == 0 ? 1 : 0);
        Fill(mReference, plan, layout);
        Fill(mHead, plan, layout);
        ++mCalls;
        bool ra = false, rb = false, ta = false, tb = false;
        try
        {
            ra = mReference.mRebufferizer.Process(mReference.mHost.mData, nullptr, &CurrentValue, &mReference.mEngine,
                                                  &Engine::Run);
        }
        catch (const std::runtime_error&)
        {
            ta = true;
        }
        try
        {
            rb = mHead.mRebufferizer.Process(mHead.mHost.mData, nullptr, &CurrentValue, &mHead.mEngine, &Engine::Run);
        }
        catch (const std::runtime_error&)
        {
            tb = true;
        }
        if (ta != tb)
        {
            std::fprintf(stderr, "MISMATCH: exception on one side only\n");
            return false;
        }
        if (!Compare(mReference, mHead, ra, rb, ta ? "thrown" : "returned"))
            return false;
        mReference.mEngine.mBlocks.clear();
        mHead.mEngine.mBlocks.clear();
        return true;
    }
};

} // namespace

namespace timing {
double Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}
template <class R> struct Rig
{
    R mR;
    Host mHost;
    float* mIn[2]{};
    float* mOut[2]{};
    float* mFb = nullptr;
    Rig(uint32_t inHost, uint32_t inEngine)
    {
        Info_V6 info;
        info.mParameterNumber = 1;
        info.mInputChannelNumber = 2;
        info.mOutputChannelNumber = 2;
        info.mFeedbackStreamNumber = 1;
        info.mBlockSize = inEngine;
        info.mVersion = 9;
        mR.Init(info, 0);
        auto& d = mHost.mData;
        mHost.mIn = {mHost.mBuffers[0].data(), mHost.mBuffers[1].data()};
        mHost.mOut = {mHost.mBuffers[2].data(), mHost.mBuffers[3].data()};
        mHost.mFb = {mHost.mBuffers[4].data()};
        d.mInputs = mHost.mIn.data();
        d.mOutputs = mHost.mOut.data();
        d.mFeedbackStreams = mHost.mFb.data();
        d.mNumInputs = 2;
        d.mNumOutputs = 2;
        d.mNumFeedbackStreams = 1;
        d.mNumSamples = inHost;
        d.mTransportV3.mSampleRate = 48000.0f;
    }
    static int32_t Take(void* inSelf, ProcessDataWithBuffers& ioBlock)
    {
        auto& self = *static_cast<Rig*>(inSelf);
        self.mIn[0] = ioBlock.mInputs[0];
        self.mIn[1] = ioBlock.mInputs[1];
        self.mOut[0] = ioBlock.mOutputs[0];
        self.mOut[1] = ioBlock.mOutputs[1];
        self.mFb = ioBlock.mFeedbackStreams[0];
        return 1;
    }
    static int32_t None(void*, ProcessDataWithBuffers&) { return 1; }
    static float NoValue(void*, uint32_t) { return 0.0f; }
    void Block()
    {
        asm volatile("" ::: "memory");
        mR.Process(mHost.mData, nullptr, &NoValue, nullptr, &None);
    }
};

template <class F> double Time(F&& f, int n)
{
    const double s = Now();
    for (int i = 0; i < n; ++i)
        f();
    return (Now() - s) / n;
}

void Pair(uint32_t inHost, uint32_t inEngine, int inTurns)
{
    Rig<ReferenceRebufferizer> reference(inHost, inEngine);
    Rig<Rebufferizer> head(inHost, inEngine);
    while (head.mIn[0] == nullptr)
        head.mR.Process(head.mHost.mData, nullptr, &Rig<Rebufferizer>::NoValue, &head, &Rig<Rebufferizer>::Take);
    const uint32_t cycle = inHost < 2 * inEngine ? inEngine : 1024;
    uint32_t position = 0;
    auto copy = [&]
    {
        const size_t bytes = inHost * sizeof(float);
        const auto& h = head.mHost.mData;
        const uint32_t at = position;
        for (size_t c = 0; c < 2; ++c)
            std::memcpy(head.mIn[c] + at, h.mInputs[c], bytes);
        for (size_t c = 0; c < 2; ++c)
            std::memcpy(h.mOutputs[c], head.mOut[c] + at, bytes);
        std::memcpy(h.mFeedbackStreams[0], head.mFb + at, bytes);
        position = (position + inHost) % cycle;
        asm volatile("" ::: "memory");
    };
    auto b = [&] { reference.Block(); };
    auto h = [&] { head.Block(); };
    const int n = std::max(8, static_cast<int>(65536 / inHost));
    std::vector<double> rb, rh, rhb, tb, th, tm;
    for (int turn = 0; turn < inTurns; ++turn)
    {
        double x = 0, y = 0, z = 0;
        switch (turn % 3)
        {
        case 0:
            x = Time(b, n);
            y = Time(h, n);
            z = Time(copy, n);
            break;
        case 1:
            y = Time(h, n);
            z = Time(copy, n);
            x = Time(b, n);
            break;
        default:
            z = Time(copy, n);
            x = Time(b, n);
            y = Time(h, n);
            break;
        }
        rb.push_back(x / z);
        rh.push_back(y / z);
        rhb.push_back(y / x);
        tb.push_back(x);
        th.push_back(y);
        tm.push_back(z);
    }
    const auto med = [](std::vector<double> v)
    {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::printf("%4u/%-4u reference %.3fx (%.1f ns)  current %.3fx (%.1f ns)  memcpy %.1f ns  current/reference %.3f\n",
                inHost, inEngine, med(rb), med(tb), med(rh), med(th), med(tm), med(rhb));
}
} // namespace timing

int main(int argc, char** argv)
{
    CLog::GetInstance().SetEnabled(false);
    const std::string mode = argc > 1 ? argv[1] : "check";
    if (mode == "time")
    {
        const int turns = argc > 2 ? Velmora::WholeNumber<int>::Parse(argv[2], "the turn count argument") : 300;
        if (argc > 4)
        {
            timing::Pair(Velmora::WholeNumber<uint32_t>::Parse(argv[3], "the first block size argument"),
                         Velmora::WholeNumber<uint32_t>::Parse(argv[4], "the second block size argument"), turns);
            return 0;
        }
        const uint32_t pairs[][2] = {{64, 64}, {512, 64}, {64, 256}, {512, 256}, {32, 64}, {128, 64}};
        for (const auto& p : pairs)
            timing::Pair(p[0], p[1], turns);
        return 0;
    }
    if (mode != "check")
    {
        std::fprintf(stderr, "usage: %s check [SECONDS [SEED]] | time [TURNS [HOST ENGINE]]\n", argv[0]);
        return 2;
    }
    const double seconds = argc > 2 ? Velmora::WholeNumber<double>::Parse(argv[2], "the seconds argument") : 10.0;
    uint64_t seed = argc > 3 ? Velmora::WholeNumber<uint64_t>::Parse(argv[3], "the seed argument") : 1;
    const auto start = std::chrono::steady_clock::now();
    uint64_t calls = 0;
    uint64_t runs = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds)
    {
        // Large (two rebufferizers and their hosts): on the heap.
        auto checker = std::make_unique<Checker>(seed);
        checker->Init();
        for (int i = 0; i < 20000; ++i)
            if (!checker->Step())
            {
                std::fprintf(stderr, "seed %llu step %d\n", static_cast<unsigned long long>(seed), i);
                return 1;
            }
        calls += checker->mCalls;
        ++runs;
        ++seed;
    }
    std::printf("%llu runs, %llu host blocks, no difference (last seed %llu)\n", static_cast<unsigned long long>(runs),
                static_cast<unsigned long long>(calls), static_cast<unsigned long long>(seed - 1));
    return 0;
}
