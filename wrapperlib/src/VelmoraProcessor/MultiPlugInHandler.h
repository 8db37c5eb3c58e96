#pragma once

#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PrePlugInHandler.h"

#include "basictools/stlutils/FlatHashTable.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace Velmora::WrapperLib {

// What a processor handler keeps for the shared pre-processor while another handler drives it.
// It is filled on the audio thread too, so after Reserve nothing here allocates: one entry per
// parameter the pre-processor declared (found through an index built once), data bytes in one
// preallocated arena. A value for an id the pre-processor does not declare, or data the arena
// has no room for even once what is kept lies together, is dropped and logged. Entries come back
// in the order they first arrived.
class PendingPreProcessorValues
{
public:
    static constexpr size_t kArenaSize = 64 * 1024;

    // Entries for these ids (offset included); forgets everything kept so far.
    void Reserve(const std::vector<uint32_t>& inIds, size_t inArenaSize = kArenaSize);

    // False when dropped.
    bool SetValue(uint32_t inId, float inValue) noexcept;
    bool SetData(uint32_t inId, const void* inData, uint32_t inSize) noexcept;
    void EraseValue(uint32_t inId) noexcept;
    void EraseData(uint32_t inId) noexcept;
    // Empties both kinds; the room stays.
    void Clear() noexcept;

    size_t GetValueCount() const noexcept { return mValueOrder.size(); }
    size_t GetDataCount() const noexcept { return mDataOrder.size(); }

    // inVisit(id, value) and inVisit(id, bytes, size), in order of arrival.
    template <class Visit> void ForEachValue(Visit&& inVisit) const
    {
        for (const uint32_t entry : mValueOrder)
            inVisit(mEntries[entry].mId, mEntries[entry].mValue);
    }
    template <class Visit> void ForEachData(Visit&& inVisit) const
    {
        for (const uint32_t entry : mDataOrder)
            inVisit(mEntries[entry].mId, mArena.data() + mEntries[entry].mDataOffset, mEntries[entry].mDataSize);
    }

private:
    struct Entry
    {
        uint32_t mId = 0;
        float mValue = 0.0f;
        bool mHasValue = false;
        bool mHasData = false;
        uint32_t mDataOffset = 0;
        uint32_t mDataSize = 0;
        uint32_t mDataRoom = 0; // bytes of the arena this entry owns
    };

    Entry* Find(uint32_t inId) noexcept;
    size_t KeptBytesBesides(const Entry& inEntry) const noexcept;
    // Moves the data kept for every other entry to the arena's start; inReplaced's room is given up.
    void Compact(Entry& ioReplaced) noexcept;
    static void Unlist(std::vector<uint32_t>& ioOrder, uint32_t inEntry) noexcept;

    FlatHashMap<uint32_t, uint32_t> mIndex; // id -> entry; only read after Reserve
    std::vector<Entry> mEntries;
    std::vector<uint32_t> mValueOrder;
    std::vector<uint32_t> mDataOrder;
    std::vector<std::byte> mArena;
    size_t mArenaUsed = 0;
};

// The handler of a processor engine whose library also offers a pre-processor. Ids below the
// processor engine's parameter count N go to its own engine; ids from the pre-processor's offset
// up go to the shared pre-processor, at once when this handler drives it, else kept until it does.
class MultiPlugInHandler final : public PlugInHandler
{
public:
    MultiPlugInHandler(std::string inName, int32_t inInstrumentKey, Processor::IProcessorFactory* inFactory,
                       IPerformanceManager* inPerformanceManager);
    ~MultiPlugInHandler() override;

    void Reset() override;
    const ParamInfoMap& GetParamInfoMap(int32_t inEngine) const override;
    int32_t ProcessPreProcessor(Processor::ProcessDataWithBuffers& ioData) override;
    int32_t SetUpProcessing(const Processor::ProcessSetup& inSetup) override;
    bool SetHostBlockSize(uint32_t inSize, bool inFixed) override;
    bool Initialize(bool inBaseInfoOnly) override;
    bool Terminate() override;
    bool SetParameterValue(const ParamDescriptor& inDesc, float inValue) override;
    bool GetParameterValue(uint32_t inId, float& outValue) override;
    bool SetParameterData(uint32_t inId, const void* inData, uint32_t& ioSize) override;
    bool GetParameterData(uint32_t inId, void* outBuffer, uint32_t& ioSize) override;
    bool IsPreProcessorParameter(uint32_t inId) const override;
    bool SendParameterPacket(const Processor::ParameterPacket& inPacket) override;
    std::optional<uint32_t> FindPreProcessorParameter(std::string_view inName) const override;
    void MapSharedParameter(uint32_t inPreProcessorId, uint32_t inProcessorId) override;
    const SharedParamMap& GetSharedParamMap() const override;
    int32_t GetPreProcessorValueCount(uint32_t inId) const override;
    bool DrivesPreProcessor() const override { return mDrivesPre; }
    void SetPreProcessorHandler(PrePlugInHandler* inHandler) override { mPreHandler = inHandler; }
    // Taking over sends what was kept, between "PresetLoading" 1 and 0 when the pre-processor has it.
    void SetDrivesPreProcessor(bool inDrive) override;
    void AddSentDuringTransition(uint32_t inId) override;
    void AddTransitionTrigger(uint32_t inId) override;

    PrePlugInHandler* GetPreProcessorHandler() const noexcept { return mPreHandler; }
    const PendingPreProcessorValues& GetPending() const noexcept { return mPending; }

private:
    bool HasMainEngine() const noexcept { return IsInitialised() && GetProcessor() != nullptr; }
    uint32_t PreOffset() const noexcept { return mPreHandler != nullptr ? mPreHandler->GetIdOffset() : 0; }
    // Whether a value for the id goes to the pre-processor now; drops what was kept for it then.
    bool SendsToPreNow(uint32_t inKey, bool inSentDuringTransition, bool inData) noexcept;

    PrePlugInHandler* mPreHandler = nullptr; // owned by the engine host
    PendingPreProcessorValues mPending;
    bool mDrivesPre = false;
    ParamInfoMap mEmptyParamInfos;
    std::unordered_set<uint32_t> mSentDuringTransition;
    uint32_t mMainParamCount = 0; // N, fixed at initialisation
};

// The engine host's one pre-processor handler; made by whichever handler creation comes first,
// never twice, even from the cache's creation threads.
struct SharedPreProcessor
{
    std::once_flag mOnce;
    std::unique_ptr<PrePlugInHandler> mHandler;
};

// A plain handler without a pre-processor factory; otherwise a multi handler that shares ioShared's
// pre-processor handler, making it (and driving it) when it is the first.
std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& inName, int32_t inInstrumentKey,
                                                   const PlugInHandler::FactoryPair& inFactories,
                                                   SharedPreProcessor& ioShared,
                                                   IPerformanceManager* inPerformanceManager);

} // namespace Velmora::WrapperLib
