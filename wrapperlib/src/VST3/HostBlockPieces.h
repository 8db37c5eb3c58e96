#pragma once

// A host block longer than the audio path takes, cut into consecutive pieces: each piece is the
// host's process data seen from a sample offset on, for a given length. Its buses point into the
// host's channels at that offset; its input events and parameter changes are those of its span,
// shifted to start at 0, with the host's ramps cut where the piece starts and ends; what the path
// writes into the output events is shifted back into the host's list; its transport context is the
// host's advanced to the piece.
//
// Prepare and the constructor on the message thread (set-up, activation); Cut and the adapters on
// the audio thread, where nothing allocates: every store has a fixed capacity.

#include "VelmoraProcessor/LentUnknown.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Velmora::WrapperLib {

// One host parameter queue as a piece sees it: the host's points inside the piece, shifted, with a
// point at the piece's first sample where the host's ramp crosses its start and one at its last
// sample where the ramp crosses its end, both at the value the ramp has there.
class PieceParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    VELMORA_LENT_FUNKNOWN

    // Reads the host's queue for the piece [inStart, inStart + inLength); inFirst and inLast say
    // whether it is the first or the last piece of the host block (the first also shows points
    // before the block, the last points at or past its end, as the whole block would). True when
    // the piece has anything to show.
    // inRamps false: the points are values of their own (a MIDI controller's), never a ramp to cut,
    // and the piece shows only the host's points inside it.
    bool Cut(Steinberg::Vst::IParamValueQueue& inHost, int32_t inStart, int32_t inLength, bool inFirst, bool inLast,
             bool inRamps = true) noexcept;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 inIndex, Steinberg::int32& outOffset,
                                           Steinberg::Vst::ParamValue& outValue) override;
    // A piece's queue is read, never written.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

private:
    Steinberg::Vst::IParamValueQueue* mHost = nullptr;
    Steinberg::Vst::ParamID mId = 0;
    int32_t mStart = 0;
    int32_t mLength = 0;
    // The host's points inside the piece: indices [mFirst, mFirst + mInner).
    int32_t mFirst = 0;
    int32_t mInner = 0;
    bool mLead = false;
    bool mTrail = false;
    Steinberg::Vst::ParamValue mLeadValue = 0.0;
    Steinberg::Vst::ParamValue mTrailValue = 0.0;
    int32_t mCount = 0;
};

// The host's parameter changes as a piece sees them: only the queues with something to show.
class PieceParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    VELMORA_LENT_FUNKNOWN

    // Room for this many queues, and the parameters whose points are values of their own (the MIDI
    // controllers' helpers, inCount from inFirst; none without inFirst); message thread.
    void Reserve(size_t inQueues, std::optional<Steinberg::Vst::ParamID> inFirst = std::nullopt, uint32_t inCount = 0);
    size_t Capacity() const noexcept { return mQueues.size(); }
    // The queues of the piece; a host queue beyond the room is not shown.
    void Cut(Steinberg::Vst::IParameterChanges& inHost, int32_t inStart, int32_t inLength, bool inFirst,
             bool inLast) noexcept;

    Steinberg::int32 PLUGIN_API getParameterCount() override { return mUsed; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 inIndex) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  Steinberg::int32& outIndex) override
    {
        outIndex = -1;
        return nullptr;
    }

private:
    std::vector<PieceParamValueQueue> mQueues;
    int32_t mUsed = 0;
    std::optional<Steinberg::Vst::ParamID> mFirstOwnValues;
    uint32_t mOwnValuesCount = 0;
};

// The host's input events of a piece, shifted to its start: those in its span (the first piece
// also takes those before the block or unreadable, the last those at or past its end).
class PieceInputEvents final : public Steinberg::Vst::IEventList
{
public:
    static constexpr int32_t kCapacity = 4096;

    VELMORA_LENT_FUNKNOWN

    void Cut(Steinberg::Vst::IEventList& inHost, int32_t inStart, int32_t inLength, bool inFirst, bool inLast) noexcept;

    Steinberg::int32 PLUGIN_API getEventCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 inIndex, Steinberg::Vst::Event& outEvent) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }

private:
    Steinberg::Vst::IEventList* mHost = nullptr;
    int32_t mStart = 0;
    int32_t mCount = 0;
    std::array<int32_t, kCapacity> mIndices{};
};

// The host's output event list for a piece: what is added lands in the host's list shifted back by
// the piece's start.
class PieceOutputEvents final : public Steinberg::Vst::IEventList
{
public:
    VELMORA_LENT_FUNKNOWN

    void Cut(Steinberg::Vst::IEventList& inHost, int32_t inStart) noexcept
    {
        mHost = &inHost;
        mStart = inStart;
    }

    Steinberg::int32 PLUGIN_API getEventCount() override { return mHost->getEventCount(); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 inIndex, Steinberg::Vst::Event& outEvent) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& inEvent) override;

private:
    Steinberg::Vst::IEventList* mHost = nullptr;
    int32_t mStart = 0;
};

class HostBlockPieces
{
public:
    static constexpr int32_t kMaxBuses = 8;
    static constexpr int32_t kMaxChannelsPerBus = 8;

    // Room for the plug-in's parameters: a host sends at most one queue per parameter. The MIDI
    // controllers' helper parameters (inHelperCount from inFirstHelper) bring controller values, each
    // a value of its own (a relative control's is a step), so no ramp point is made up for them.
    void Prepare(size_t inParameterQueues, std::optional<Steinberg::Vst::ParamID> inFirstHelper = std::nullopt,
                 uint32_t inHelperCount = 0)
    {
        mChanges.Reserve(inParameterQueues, inFirstHelper, inHelperCount);
    }
    size_t GetParameterQueueCapacity() const noexcept { return mChanges.Capacity(); }

    // The piece [inStart, inStart + inLength) of the host's block; null when the host's buses do not
    // fit the fixed room (no host gives the plug-in's few buses that many channels).
    Steinberg::Vst::ProcessData* Cut(Steinberg::Vst::ProcessData& inHost, int32_t inStart, int32_t inLength) noexcept;

private:
    static bool CutBuses(const Steinberg::Vst::AudioBusBuffers* inHost, int32_t inCount,
                         std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses>& outBuses,
                         std::array<std::array<float*, kMaxChannelsPerBus>, kMaxBuses>& outChannels,
                         int32_t inStart) noexcept;

    Steinberg::Vst::ProcessData mPiece{};
    Steinberg::Vst::ProcessContext mContext{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mInputs{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mOutputs{};
    std::array<std::array<float*, kMaxChannelsPerBus>, kMaxBuses> mInputChannels{};
    std::array<std::array<float*, kMaxChannelsPerBus>, kMaxBuses> mOutputChannels{};
    PieceParameterChanges mChanges;
    PieceInputEvents mInputEvents;
    PieceOutputEvents mOutputEvents;
};

} // namespace Velmora::WrapperLib
