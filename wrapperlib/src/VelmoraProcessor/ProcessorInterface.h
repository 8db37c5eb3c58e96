#pragma once

// The binary boundary between the plug-in and its engine libraries. Engine libraries are built
// against exactly these layouts and table orders, so nothing here may move: every size and offset
// is pinned by the static_asserts at the end, and the order of the virtual operations is pinned by
// a test. Engine and host both compile this header; it needs nothing but the standard library.
//
// Layout rules: integers little-endian, pointers 64-bit, Itanium C++ ABI (a virtual destructor
// takes two table entries). Table entries that the host never calls are kept as placeholders so
// that every later operation keeps its place.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Velmora::Processor {

// ---------------------------------------------------------------------------------------------
// Information records
// ---------------------------------------------------------------------------------------------

// The first information record. Every engine's record is at least as large as an Info_V2: the
// host reads mVersion at byte 20 to learn which record it may read.
struct Info
{
    uint32_t mParameterNumber = 0; // never 0 for a usable engine
    uint32_t mOutputChannelNumber = 0;
    uint32_t mInputChannelNumber = 0;
};

struct Info_V2 : Info
{
    uint32_t mFeedbackStreamNumber = 0; // one 4,096-float buffer each
    uint32_t mBlockSize = 0;            // the engine's own block size; written back by the host
    uint32_t mVersion = 0;              // 0 to 9; selects the record and the operations used
};

struct Info_V3 : Info_V2
{
    uint32_t mSideChainChannelNumber = 0;
};

struct Info_V4 : Info_V3
{
    bool mHasMidiOutput = false;
};

// From here on the record is polymorphic: two table entries (the destructor) precede the data.
struct Info_V5 : Info_V4
{
    virtual ~Info_V5() = default;
    Info_V5() = default;
    Info_V5(const Info_V5&) = default;
    Info_V5& operator=(const Info_V5&) = default;

    uint32_t mSlotMidiOutputNumber = 0; // further MIDI outputs; at most 4 are used
};

struct Info_V6 : Info_V5
{
    static constexpr float kDefaultMinSampleRate = 44100.0f;
    static constexpr float kDefaultMaxSampleRate = 384000.0f;

    float mMinSampleRate = kDefaultMinSampleRate;
    float mMaxSampleRate = kDefaultMaxSampleRate;
};

// Oldest and newest information versions; anything else reads as version 0.
inline constexpr uint32_t kFirstRecordVersion = 2;
inline constexpr uint32_t kLastInfoVersion = 9;

// One engine parameter, filled by IProcessor::GetParameterInfo. The host presets every field
// before the call; the engine overwrites what it knows.
struct ParameterInfo
{
    static constexpr size_t kNameSize = 256;

    char mName[kNameSize] = {}; // zero-terminated; empty marks an unusable entry
    float mMin = 0.0f;
    float mMax = 1.0f;
    int32_t mValueNumber = 0; // discrete values; 0 for a continuous parameter
    uint32_t mReserved0 = 0;
    int32_t mReserved1 = 1;
    uint8_t mReserved2[4] = {};
    uint64_t mReserved3 = 0;
};

// ---------------------------------------------------------------------------------------------
// Process record and packets
// ---------------------------------------------------------------------------------------------

struct TransportInfo
{
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr float kDefaultTempo = 120.0f;

    uint32_t mOffline = 0;
    float mSampleRate = kDefaultSampleRate;
    float mTempo = kDefaultTempo; // beats per minute
    bool mPlaying = false;
    uint8_t mPad[3] = {};
};

inline constexpr uint32_t kUnusedParamId = 0xFFFFFFFFu;

struct ParameterPacket
{
    uint32_t mParamId = kUnusedParamId;
    int32_t mSampleOffset = 0;
    float mValue = 0.0f; // in the engine's own range
};

struct MIDIPacket
{
    uint8_t mStatus = 0; // kind in the high nibble, channel in the low nibble
    uint8_t mData1 = 0;
    uint8_t mData2 = 0;
    uint8_t mPad = 0;
    int32_t mSampleOffset = 0;
    uint64_t mSize = 0; // message length in bytes; 3 for every packet the host makes
};

// A variable-length value for one parameter.
struct MessagePacket
{
    uint32_t mParamId = kUnusedParamId;
    bool mInArena = false; // output payload lies in the host's payload ring
    uint8_t mPad[3] = {};
    uint64_t mSize = 0;
    const void* mData = nullptr; // never null in a queued packet
};

template <class Packet> struct PacketList
{
    uint32_t mCount = 0;
    uint32_t mPad = 0;
    Packet* mPackets = nullptr;
};

using MIDIPacketList = PacketList<MIDIPacket>;
using ParameterPacketList = PacketList<ParameterPacket>;
using MessagePacketList = PacketList<MessagePacket>;

// The record handed to an engine for one block. The constructor allocates all packet storage at
// once, so filling and draining the record never allocates. Once an engine has seen its address
// the record must stay where it is: it can be neither copied nor moved.
struct ProcessDataWithBuffers
{
    static constexpr uint32_t kMidiInCapacity = 1024;
    static constexpr uint32_t kParamsInCapacity = 16384;
    static constexpr uint32_t kMessagesInCapacity = 4096;
    static constexpr uint32_t kParamsOutCapacity = 4096;
    static constexpr uint32_t kMessagesOutPerBlock = 512;
    static constexpr uint32_t kMidiOutCapacity = 1024;
    static constexpr uint32_t kSlotMidiOutCount = 4;
    static constexpr uint32_t kSlotMidiOutCapacity = 1024;
    // Channel pointers a slot gives an engine: slot 0's engines take the other slots' pairs.
    static constexpr uint32_t kSlotInputCount = 4;
    static constexpr uint32_t kSlotSideChainCount = 2;
    static constexpr size_t kStorageSize =
        kMessagesInCapacity * sizeof(MessagePacket) + kMidiInCapacity * sizeof(MIDIPacket) +
        kMidiOutCapacity * sizeof(MIDIPacket) + kSlotMidiOutCount * kSlotMidiOutCapacity * sizeof(MIDIPacket) +
        kSlotMidiOutCount * sizeof(MIDIPacketList) + kSlotMidiOutCount * sizeof(MIDIPacketList*) +
        kParamsInCapacity * sizeof(ParameterPacket) + kParamsOutCapacity * sizeof(ParameterPacket);

    ProcessDataWithBuffers();
    ~ProcessDataWithBuffers();
    ProcessDataWithBuffers(const ProcessDataWithBuffers&) = delete;
    ProcessDataWithBuffers& operator=(const ProcessDataWithBuffers&) = delete;
    ProcessDataWithBuffers(ProcessDataWithBuffers&&) = delete;
    ProcessDataWithBuffers& operator=(ProcessDataWithBuffers&&) = delete;

    TransportInfo mTransport;   // as every engine version reads it
    float** mOutputs = nullptr; // one pointer per output channel, mNumSamples floats each
    float** mInputs = nullptr;  // null without audio input
    uint32_t mNumInputs = 0;    // 0, 1 or 2
    uint32_t mNumOutputs = 0;   // 1 or 2
    uint32_t mNumSamples = 0;
    uint32_t mPad0 = 0;
    MIDIPacketList mMidiIn;
    ParameterPacketList mParamsIn;
    MessagePacketList mMessagesIn;
    ParameterPacketList mParamsOut;
    MessagePacketList mMessagesOut; // storage supplied by the engine
    MIDIPacketList mMidiOut;
    float** mFeedbackStreams = nullptr; // one buffer of mNumSamples floats per stream
    uint32_t mNumFeedbackStreams = 0;
    TransportInfo mTransportV3;   // the same transport, where version 3 and later read it
    float mPosition = 0.0f;       // quarter notes at sample 0 (version 3 and later)
    float** mAuxInputs = nullptr; // side-chain channels (version 4 and later)
    uint32_t mNumAuxChannels = 0;
    uint32_t mPad1 = 0;
    MIDIPacketList** mSlotMidiOuts = nullptr; // array of kSlotMidiOutCount list pointers
    uint32_t mNumSlotMidiOuts = 0;
    uint32_t mPositionOffset = 0; // sample at which mPositionAtOffset holds
    float mPositionAtOffset = 0.0f;
    uint32_t mPad2 = 0;
    std::unique_ptr<std::byte[]> mStorage; // host side only
};

// Host side: gives the record the further MIDI outputs an engine declares, at most
// kSlotMidiOutCount (more are logged), with those lists emptied. Returns the count in use.
uint32_t UseSlotMidiOutputs(ProcessDataWithBuffers& ioData, uint32_t inDeclared);

// The set-up record; engines read only its first field.
struct ProcessSetup
{
    float mSampleRate = TransportInfo::kDefaultSampleRate;
};

// ---------------------------------------------------------------------------------------------
// Operation tables
// ---------------------------------------------------------------------------------------------

class IProcessorHandler;

// The engine's side of one engine instance. Its lifetime ends with Release, never with delete.
// The comment before each operation is its place in the table.
class IProcessor
{
public:
    /* 0 */ virtual Info* GetInfo() = 0;
    /* 1 */ virtual int32_t Process(ProcessDataWithBuffers* ioData) = 0;
    /* 2 */ virtual int32_t SetUpProcessing(const ProcessSetup* inSetup) = 0;
    /* 3 */ virtual bool Init(IProcessorHandler* inHandler) = 0;
    /* 4 */ virtual bool Terminate() = 0;
    /* 5 */ virtual void Unused5() {}
    /* 6 */ virtual void Unused6() {}
    /* 7 */ virtual bool GetParameterValue(uint32_t inId, float* outValue) = 0;
    /* 8 */ virtual bool SetParameterValue(uint32_t inId, float inValue) = 0;
    // ioSize: the buffer's capacity in, the value's length out.
    /* 9 */ virtual bool GetParameterData(uint32_t inId, void* outBuffer, uint32_t* ioSize) = 0;
    /* 10 */ virtual bool SetParameterData(uint32_t inId, const void* inData, uint32_t* inSize) = 0;
    /* 11 */ virtual void Unused11() {}
    /* 12 */ virtual bool GetParameterInfo(uint32_t inIndex, uint32_t* outId, ParameterInfo* outInfo) = 0;
    /* 13 */ virtual void Unused13() {}
    /* 14 */ virtual void Release() = 0;
    /* 15 */ virtual void Unused15() {}
    /* 16 */ virtual void Unused16() {}

protected:
    IProcessor() = default;
    IProcessor(const IProcessor&) = default;
    IProcessor& operator=(const IProcessor&) = default;
    ~IProcessor() = default;
};

// Information versions 2 and later: the engine processes blocks of its own size.
class IProcessor_V2 : public IProcessor
{
public:
    /* 17 */ virtual int32_t ProcessBlockV2(ProcessDataWithBuffers* ioData) = 0;
    /* 18 */ virtual void ProcessMidiEvent(const MIDIPacket& inPacket) = 0;
    /* 19 */ virtual void Unused19() {}
    /* 20 */ virtual void Unused20() {}
    /* 21 */ virtual void Unused21() {}
    /* 22 */ virtual void BeginBlock() = 0;
    /* 23 */ virtual void ParametersDone() = 0;
    // The engine owns the arrays it hands out until its next block.
    /* 24 */ virtual bool GetOutputParameters(ParameterPacket** outPackets, uint32_t* outCount) = 0;
    /* 25 */ virtual bool GetOutputMessages(MessagePacket** outPackets, uint32_t* outCount) = 0;
    /* 26 */ virtual bool GetMidiOutput(MIDIPacket** outPackets, uint32_t* outCount) = 0;
    // Returns the engine block size, 1 to 4,095.
    /* 27 */ virtual uint32_t SetSampleRate(float inSampleRate) = 0;

protected:
    ~IProcessor_V2() = default;
};

class IProcessor_V3 : public IProcessor_V2
{
public:
    /* 28 */ virtual int32_t ProcessBlockV3(ProcessDataWithBuffers* ioData) = 0;
    // Versions 4 and 5.
    /* 29 */ virtual int32_t ProcessBlockV4(ProcessDataWithBuffers* ioData) = 0;
    /* 30 */ virtual void Unused30() {}
    /* 31 */ virtual void Unused31() {}
    // Versions 6 and 7.
    /* 32 */ virtual int32_t ProcessBlockV6(ProcessDataWithBuffers* ioData) = 0;

protected:
    ~IProcessor_V3() = default;
};

class IProcessor_V4 : public IProcessor_V3
{
public:
    // Version 6 and later.
    /* 33 */ virtual void EnterCache() = 0;
    /* 34 */ virtual void LeaveCache() = 0;
    /* 35 */ virtual Info_V5* GetInfo_V5() = 0;
    // Version 7 and later.
    /* 36 */ virtual bool IsAsyncLoading() = 0;
    /* 37 */ virtual void AsyncLoadStep() = 0;
    // Versions 8 and 9.
    /* 38 */ virtual int32_t ProcessBlockV8(ProcessDataWithBuffers* ioData) = 0;

protected:
    ~IProcessor_V4() = default;
};

// Identity texts follow the table pointer: version, vendor, name, each zero-terminated.
class IProcessorFactory
{
public:
    static constexpr size_t kTextSize = 256;

    /* 0 */ virtual void Unused0() {}
    /* 1 */ virtual IProcessor* CreateProcessor() = 0; // null on failure
    /* 2 */ virtual void Unused2() {}
    /* 3 */ virtual void Release() = 0;

    char mVersion[kTextSize] = {};
    char mVendor[kTextSize] = {};
    char mName[kTextSize] = {};

protected:
    IProcessorFactory() = default;
    IProcessorFactory(const IProcessorFactory&) = default;
    IProcessorFactory& operator=(const IProcessorFactory&) = default;
    ~IProcessorFactory() = default;
};

// The host's services to an engine; the engine may call them from any thread.
class IProcessorHandler
{
public:
    enum LogType : int32_t
    {
        kLogNotice = 0,
        kLogWarning = 1,
        kLogError = 2,
    };

    /* 0 */ virtual void Log(const char* inText, int32_t inType) = 0;
    /* 1 */ virtual void DumpDataToFile(const void* inData, uint64_t inByteCount) = 0;
    /* 2, 3 */ virtual ~IProcessorHandler() = default;
};

// Library exports: "GetProcessorFactory" (required) and "GetPreProcessorFactory" (optional).
using GetFactoryFunction = IProcessorFactory*();
inline constexpr const char* kProcessorFactoryExport = "GetProcessorFactory";
inline constexpr const char* kPreProcessorFactoryExport = "GetPreProcessorFactory";

// Owning pointers that end a factory's or processor's life the only way the boundary allows.
struct Releaser
{
    template <class T> void operator()(T* inObject) const noexcept
    {
        if (inObject != nullptr)
            inObject->Release();
    }
};
using FactoryPtr = std::unique_ptr<IProcessorFactory, Releaser>;
using ProcessorPtr = std::unique_ptr<IProcessor, Releaser>;

// ---------------------------------------------------------------------------------------------
// Pinned layouts
// ---------------------------------------------------------------------------------------------

// offsetof on the derived records is well defined in this ABI; the compiler only notes that the
// standard does not promise it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static_assert(sizeof(void*) == 8, "pointers cross the boundary as 64-bit values");
static_assert(sizeof(bool) == 1 && sizeof(float) == 4, "flags are single bytes, samples 32-bit floats");

static_assert(sizeof(Info) == 12);
static_assert(offsetof(Info, mParameterNumber) == 0);
static_assert(offsetof(Info, mOutputChannelNumber) == 4);
static_assert(offsetof(Info, mInputChannelNumber) == 8);
static_assert(sizeof(Info_V2) == 24);
static_assert(offsetof(Info_V2, mFeedbackStreamNumber) == 12);
static_assert(offsetof(Info_V2, mBlockSize) == 16);
static_assert(offsetof(Info_V2, mVersion) == 20);
static_assert(sizeof(Info_V3) == 28);
static_assert(offsetof(Info_V3, mSideChainChannelNumber) == 24);
static_assert(sizeof(Info_V4) == 32, "29 bytes of data and its padding");
static_assert(offsetof(Info_V4, mHasMidiOutput) == 28);
// The polymorphic records: data offsets count from the first data byte, after the table pointer.
inline constexpr size_t kInfoTablePointerSize = 8;
static_assert(offsetof(Info_V5, mParameterNumber) == kInfoTablePointerSize + 0);
static_assert(offsetof(Info_V5, mHasMidiOutput) == kInfoTablePointerSize + 28);
static_assert(offsetof(Info_V5, mSlotMidiOutputNumber) == kInfoTablePointerSize + 32);
static_assert(offsetof(Info_V6, mMinSampleRate) == kInfoTablePointerSize + 36);
static_assert(offsetof(Info_V6, mMaxSampleRate) == kInfoTablePointerSize + 40);

static_assert(sizeof(ParameterInfo) == 288);
static_assert(offsetof(ParameterInfo, mName) == 0);
static_assert(offsetof(ParameterInfo, mMin) == 256);
static_assert(offsetof(ParameterInfo, mMax) == 260);
static_assert(offsetof(ParameterInfo, mValueNumber) == 264);
static_assert(offsetof(ParameterInfo, mReserved0) == 268);
static_assert(offsetof(ParameterInfo, mReserved1) == 272);
static_assert(offsetof(ParameterInfo, mReserved2) == 276);
static_assert(offsetof(ParameterInfo, mReserved3) == 280);

static_assert(offsetof(IProcessorFactory, mVersion) == 8);
static_assert(offsetof(IProcessorFactory, mVendor) == 264);
static_assert(offsetof(IProcessorFactory, mName) == 520);

static_assert(sizeof(TransportInfo) == 16);
static_assert(offsetof(TransportInfo, mOffline) == 0);
static_assert(offsetof(TransportInfo, mSampleRate) == 4);
static_assert(offsetof(TransportInfo, mTempo) == 8);
static_assert(offsetof(TransportInfo, mPlaying) == 12);

static_assert(sizeof(ParameterPacket) == 12);
static_assert(offsetof(ParameterPacket, mParamId) == 0);
static_assert(offsetof(ParameterPacket, mSampleOffset) == 4);
static_assert(offsetof(ParameterPacket, mValue) == 8);

static_assert(sizeof(MIDIPacket) == 16);
static_assert(offsetof(MIDIPacket, mStatus) == 0);
static_assert(offsetof(MIDIPacket, mData1) == 1);
static_assert(offsetof(MIDIPacket, mData2) == 2);
static_assert(offsetof(MIDIPacket, mSampleOffset) == 4);
static_assert(offsetof(MIDIPacket, mSize) == 8);

static_assert(sizeof(MessagePacket) == 24);
static_assert(offsetof(MessagePacket, mParamId) == 0);
static_assert(offsetof(MessagePacket, mInArena) == 4);
static_assert(offsetof(MessagePacket, mSize) == 8);
static_assert(offsetof(MessagePacket, mData) == 16);

static_assert(sizeof(MIDIPacketList) == 16 && sizeof(ParameterPacketList) == 16 && sizeof(MessagePacketList) == 16);
static_assert(offsetof(MIDIPacketList, mCount) == 0);
static_assert(offsetof(MIDIPacketList, mPackets) == 8);

static_assert(sizeof(std::unique_ptr<std::byte[]>) == 8, "the storage owner is one pointer wide");
static_assert(sizeof(ProcessDataWithBuffers) == 224);
static_assert(offsetof(ProcessDataWithBuffers, mTransport) == 0);
static_assert(offsetof(ProcessDataWithBuffers, mOutputs) == 16);
static_assert(offsetof(ProcessDataWithBuffers, mInputs) == 24);
static_assert(offsetof(ProcessDataWithBuffers, mNumInputs) == 32);
static_assert(offsetof(ProcessDataWithBuffers, mNumOutputs) == 36);
static_assert(offsetof(ProcessDataWithBuffers, mNumSamples) == 40);
static_assert(offsetof(ProcessDataWithBuffers, mMidiIn) == 48);
static_assert(offsetof(ProcessDataWithBuffers, mParamsIn) == 64);
static_assert(offsetof(ProcessDataWithBuffers, mMessagesIn) == 80);
static_assert(offsetof(ProcessDataWithBuffers, mParamsOut) == 96);
static_assert(offsetof(ProcessDataWithBuffers, mMessagesOut) == 112);
static_assert(offsetof(ProcessDataWithBuffers, mMidiOut) == 128);
static_assert(offsetof(ProcessDataWithBuffers, mFeedbackStreams) == 144);
static_assert(offsetof(ProcessDataWithBuffers, mNumFeedbackStreams) == 152);
static_assert(offsetof(ProcessDataWithBuffers, mTransportV3) == 156);
static_assert(offsetof(ProcessDataWithBuffers, mPosition) == 172);
static_assert(offsetof(ProcessDataWithBuffers, mAuxInputs) == 176);
static_assert(offsetof(ProcessDataWithBuffers, mNumAuxChannels) == 184);
static_assert(offsetof(ProcessDataWithBuffers, mSlotMidiOuts) == 192);
static_assert(offsetof(ProcessDataWithBuffers, mNumSlotMidiOuts) == 200);
static_assert(offsetof(ProcessDataWithBuffers, mPositionOffset) == 204);
static_assert(offsetof(ProcessDataWithBuffers, mPositionAtOffset) == 208);
static_assert(offsetof(ProcessDataWithBuffers, mStorage) == 216);
static_assert(ProcessDataWithBuffers::kStorageSize == 442464);

static_assert(offsetof(ProcessSetup, mSampleRate) == 0);

#pragma GCC diagnostic pop

} // namespace Velmora::Processor
