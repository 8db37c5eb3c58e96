#include "VelmoraProcessor/ProcessorInterface.h"

#include "basictools/CLog.h"
#include "basictools/PrefaultMemory.h"

#include <algorithm>
#include <new>

namespace Velmora::Processor {

namespace {

// Places count default packets at ioCursor and moves the cursor past them.
template <class T> T* PlaceArray(std::byte*& ioCursor, size_t inCount)
{
    static_assert(alignof(T) <= alignof(std::max_align_t));
    T* first = nullptr;
    for (size_t i = 0; i < inCount; ++i)
    {
        T* placed = new (ioCursor) T;
        ioCursor += sizeof(T);
        if (i == 0)
            first = placed;
    }
    return first;
}

} // namespace

// The storage block, in order: input messages, MIDI in, MIDI out, the further MIDI outputs'
// packets, the further output lists, the pointer array that addresses them, parameters in,
// parameters out. Each run's size keeps the next one aligned.
// The block is not cleared first: every byte of it belongs to a packet or list that its placement
// writes whole, and that writing is the one pass over its pages, which are mapped before it in one
// request rather than by a page fault each (the audio thread later writes the block, and must find
// them present).
ProcessDataWithBuffers::ProcessDataWithBuffers() : mStorage(new std::byte[kStorageSize])
{
    PrefaultMemory(mStorage.get(), kStorageSize);
    std::byte* cursor = mStorage.get();
    mMessagesIn.mPackets = PlaceArray<MessagePacket>(cursor, kMessagesInCapacity);
    mMidiIn.mPackets = PlaceArray<MIDIPacket>(cursor, kMidiInCapacity);
    mMidiOut.mPackets = PlaceArray<MIDIPacket>(cursor, kMidiOutCapacity);
    MIDIPacket* slotPackets = PlaceArray<MIDIPacket>(cursor, kSlotMidiOutCount * kSlotMidiOutCapacity);
    MIDIPacketList* slotLists = PlaceArray<MIDIPacketList>(cursor, kSlotMidiOutCount);
    mSlotMidiOuts = PlaceArray<MIDIPacketList*>(cursor, kSlotMidiOutCount);
    for (uint32_t i = 0; i < kSlotMidiOutCount; ++i)
    {
        slotLists[i].mPackets = slotPackets + i * kSlotMidiOutCapacity;
        mSlotMidiOuts[i] = &slotLists[i];
    }
    mParamsIn.mPackets = PlaceArray<ParameterPacket>(cursor, kParamsInCapacity);
    mParamsOut.mPackets = PlaceArray<ParameterPacket>(cursor, kParamsOutCapacity);
}

ProcessDataWithBuffers::~ProcessDataWithBuffers() = default;

uint32_t UseSlotMidiOutputs(ProcessDataWithBuffers& ioData, uint32_t inDeclared)
{
    if (inDeclared > ProcessDataWithBuffers::kSlotMidiOutCount)
        VLOG("midi", CLog::kError, "The engine requires ", inDeclared,
             " slot midi outputs, but ProcessDataWithBuffers supports a maximum of ",
             ProcessDataWithBuffers::kSlotMidiOutCount);
    ioData.mNumSlotMidiOuts = std::min(inDeclared, ProcessDataWithBuffers::kSlotMidiOutCount);
    for (uint32_t i = 0; i < ioData.mNumSlotMidiOuts; ++i)
        ioData.mSlotMidiOuts[i]->mCount = 0;
    return ioData.mNumSlotMidiOuts;
}

} // namespace Velmora::Processor
