#pragma once

// Inside the process-data bridge: the queues and rings of one slot.

#include "Params/SpscQueue.h"
#include "VelmoraProcessor/DropRun.h"
#include "VelmoraProcessor/MidiNotes.h"
#include "VelmoraProcessor/PayloadRing.h"
#include "VelmoraProcessor/ProcessDataManager.h"

namespace Velmora::WrapperLib {

struct ProcessDataManager::SlotQueues
{
    using MessagePacket = Processor::MessagePacket;
    using MIDIPacket = Processor::MIDIPacket;

    // Every queue's cells are left untouched until used: most of a slot's 600 KB, and three of the
    // four slots are often never used. The ones the audio thread fills are written whole by
    // PrepareForAudioThread, for the slots an engine can play, so that it never takes a page's
    // first fault there.
    SpscQueue<MessagePacket, kMessageInputCapacity, true> mMessageInputQueue;
    SpscQueue<MessagePacket, kMessageFreeCapacity, true> mMessageFreeQueue;
    SpscQueue<GuiParamEntry, kParamInputCapacity, true> mParamInputQueue;
    SpscQueue<SlotParamEntry, kSlotParamCapacity, true> mSlotParamQueue;
    SpscQueue<MIDIPacket, kMidiInputCapacity, true> mMidiInputQueue;
    SpscQueue<MIDIPacket, kDeferredMidiCapacity, true> mDeferredMidiQueue;
    SpscQueue<MessagePacket, kMessageOutputCapacity, true> mMessageOutputQueue;
    SpscQueue<ParamOutputEntry, kParamOutputCapacity, true> mParamOutputQueue;

    // While no thread uses the queues yet.
    void PrepareForAudioThread() noexcept
    {
        mMessageFreeQueue.WriteCells();
        mSlotParamQueue.WriteCells();
        mDeferredMidiQueue.WriteCells();
        mMessageOutputQueue.WriteCells();
        mParamOutputQueue.WriteCells();
    }

    PayloadRing mPayloadRing;
    // The pool of blocks for output payloads the ring cannot take: free blocks wait here (the
    // audio thread takes them, the message thread gives them back); every block is owned below.
    SpscQueue<std::byte*, kLargePayloadBlocks> mFreeLargeBlocks;
    std::array<std::unique_ptr<std::byte[]>, kLargePayloadBlocks> mLargeBlocks;
    // Output messages lost for want of room for their payload.
    DropRun mDroppedOutputMessages;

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
