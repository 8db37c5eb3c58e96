#pragma once

// Inside the process-data bridge: the queues and rings of one slot.

#include "Params/SpscQueue.h"
#include "VelmoraProcessor/MidiNotes.h"
#include "VelmoraProcessor/PayloadRing.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "basictools/PrefaultMemory.h"

namespace Velmora::WrapperLib {

struct ProcessDataManager::SlotQueues : PrefaultedOnNew
{
    using MessagePacket = Processor::MessagePacket;
    using MIDIPacket = Processor::MIDIPacket;

    // The queues the host's and the message thread fill leave their cells untouched until used
    // (most of a slot's 600 KB, and three of the four slots are often never used); the ones the
    // audio thread fills are written whole here, so that it never takes a page's first fault (all
    // of the slots' pages are mapped in one request before, as its base makes them).
    SpscQueue<MessagePacket, kMessageInputCapacity, true> mMessageInput;
    SpscQueue<MessagePacket, kMessageFreeCapacity> mMessageFree;
    SpscQueue<GuiParamEntry, kParamInputCapacity, true> mParamInput;
    SpscQueue<SlotParamEntry, kSlotParamCapacity> mSlotParam;
    SpscQueue<MIDIPacket, kMidiInputCapacity, true> mMidiInput;
    SpscQueue<MIDIPacket, kDeferredMidiCapacity> mDeferredMidi;
    SpscQueue<MessagePacket, kMessageOutputCapacity> mMessageOutput;
    SpscQueue<ParamOutputEntry, kParamOutputCapacity> mParamOutput;

    PayloadRing mPayloadRing;
    // The pool of blocks for output payloads the ring cannot take: free blocks wait here (the
    // audio thread takes them, the message thread gives them back); every block is owned below.
    SpscQueue<std::byte*, kLargePayloadBlocks> mFreeLargeBlocks;
    std::array<std::unique_ptr<std::byte[]>, kLargePayloadBlocks> mLargeBlocks;
    std::atomic<uint64_t> mDroppedOutputMessages{0};

    std::array<FeedbackStream, kMaxFeedbackStreams> mFeedback;
    std::atomic<size_t> mFeedbackCount{0};

    bool IsLargeBlock(const void* inData) const noexcept
    {
        for (const auto& block : mLargeBlocks)
            if (block.get() == inData)
                return true;
        return false;
    }
};

} // namespace Velmora::WrapperLib
