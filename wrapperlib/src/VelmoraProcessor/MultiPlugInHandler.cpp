#include "VelmoraProcessor/MultiPlugInHandler.h"

#include "Params/ParamDescriptor.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cstring>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {
constexpr std::string_view kCategory = "process";
} // namespace

// --- pending values ------------------------------------------------------------------------------

void PendingPreProcessorValues::Reserve(const std::vector<uint32_t>& inIds, size_t inArenaSize)
{
    mIndex.clear();
    mEntries.clear();
    mIndex.reserve(inIds.size());
    mEntries.reserve(inIds.size());
    for (const uint32_t id : inIds)
        if (mIndex.try_emplace(id, static_cast<uint32_t>(mEntries.size())).second)
            mEntries.push_back(Entry{id});
    mValueOrder.clear();
    mDataOrder.clear();
    mValueOrder.reserve(mEntries.size());
    mDataOrder.reserve(mEntries.size());
    mArena.assign(inArenaSize, std::byte{0});
    mArenaUsed = 0;
}

PendingPreProcessorValues::Entry* PendingPreProcessorValues::Find(uint32_t inId) noexcept
{
    const auto found = mIndex.find(inId);
    return found != mIndex.end() ? &mEntries[found->second] : nullptr;
}

void PendingPreProcessorValues::Unlist(std::vector<uint32_t>& ioOrder, uint32_t inEntry) noexcept
{
    const auto found = std::find(ioOrder.begin(), ioOrder.end(), inEntry);
    if (found != ioOrder.end())
        ioOrder.erase(found);
}

bool PendingPreProcessorValues::SetValue(uint32_t inId, float inValue) noexcept
{
    Entry* entry = Find(inId);
    if (entry == nullptr)
    {
        CLog::GetInstance().LogConcat(kCategory, CLog::kError, "Pending pre-processor value dropped: unknown param id ",
                                      inId);
        return false;
    }
    entry->mValue = inValue;
    if (!entry->mHasValue)
    {
        entry->mHasValue = true;
        mValueOrder.push_back(static_cast<uint32_t>(entry - mEntries.data())); // within the reserved room
    }
    return true;
}

bool PendingPreProcessorValues::SetData(uint32_t inId, const void* inData, uint32_t inSize) noexcept
{
    Entry* entry = Find(inId);
    if (entry == nullptr || (inData == nullptr && inSize != 0))
    {
        CLog::GetInstance().LogConcat(kCategory, CLog::kError, "Pending pre-processor data dropped: unknown param id ",
                                      inId);
        return false;
    }
    if (inSize > entry->mDataRoom)
    {
        // A larger value takes fresh room; when the arena's end has none, the kept values are moved
        // together first, so that the rooms of replaced and erased ones serve again.
        if (inSize > mArena.size() - mArenaUsed && inSize <= mArena.size() - KeptBytesBesides(*entry))
            Compact(*entry);
        if (inSize > mArena.size() - mArenaUsed)
        {
            CLog::GetInstance().LogConcat(kCategory, CLog::kError, "Pending pre-processor data dropped: no room for ",
                                          inSize, " bytes of param id ", inId);
            return false;
        }
        entry->mDataOffset = static_cast<uint32_t>(mArenaUsed);
        entry->mDataRoom = inSize;
        mArenaUsed += inSize;
    }
    if (inSize != 0)
        std::memcpy(mArena.data() + entry->mDataOffset, inData, inSize);
    entry->mDataSize = inSize;
    if (!entry->mHasData)
    {
        entry->mHasData = true;
        mDataOrder.push_back(static_cast<uint32_t>(entry - mEntries.data()));
    }
    return true;
}

size_t PendingPreProcessorValues::KeptBytesBesides(const Entry& inEntry) const noexcept
{
    size_t bytes = 0;
    for (const Entry& entry : mEntries)
        if (entry.mHasData && &entry != &inEntry)
            bytes += entry.mDataSize;
    return bytes;
}

void PendingPreProcessorValues::Compact(Entry& ioReplaced) noexcept
{
    ioReplaced.mDataRoom = 0;
    for (Entry& entry : mEntries)
        if (!entry.mHasData)
            entry.mDataRoom = 0;
    // Rooms never overlap: taking them by rising offset moves each one down over free bytes only.
    size_t used = 0;
    int64_t last = -1;
    for (;;)
    {
        Entry* next = nullptr;
        for (Entry& entry : mEntries)
            if (entry.mDataRoom != 0 && static_cast<int64_t>(entry.mDataOffset) > last &&
                (next == nullptr || entry.mDataOffset < next->mDataOffset))
                next = &entry;
        if (next == nullptr)
            break;
        last = next->mDataOffset;
        std::memmove(mArena.data() + used, mArena.data() + next->mDataOffset, next->mDataSize);
        next->mDataOffset = static_cast<uint32_t>(used);
        next->mDataRoom = next->mDataSize;
        used += next->mDataSize;
    }
    mArenaUsed = used;
}

void PendingPreProcessorValues::EraseValue(uint32_t inId) noexcept
{
    Entry* entry = Find(inId);
    if (entry == nullptr || !entry->mHasValue)
        return;
    entry->mHasValue = false;
    Unlist(mValueOrder, static_cast<uint32_t>(entry - mEntries.data()));
}

void PendingPreProcessorValues::EraseData(uint32_t inId) noexcept
{
    Entry* entry = Find(inId);
    if (entry == nullptr || !entry->mHasData)
        return;
    entry->mHasData = false;
    Unlist(mDataOrder, static_cast<uint32_t>(entry - mEntries.data()));
}

void PendingPreProcessorValues::Clear() noexcept
{
    for (Entry& entry : mEntries)
    {
        entry.mHasValue = false;
        entry.mHasData = false;
        entry.mDataRoom = 0;
        entry.mDataSize = 0;
    }
    mValueOrder.clear();
    mDataOrder.clear();
    mArenaUsed = 0;
}

// --- the handler ---------------------------------------------------------------------------------

MultiPlugInHandler::MultiPlugInHandler(std::string inName, int32_t inInstrumentKey, IProcessorFactory* inFactory,
                                       IPerformanceManager* inPerformanceManager)
    : PlugInHandler(std::move(inName), inInstrumentKey, inFactory, inPerformanceManager)
{
    mEmptyParamInfos.max_load_factor(1.0f);
    mSentDuringTransition.max_load_factor(1.0f);
}

// The shared pre-processor outlives every handler of the engine host.
MultiPlugInHandler::~MultiPlugInHandler()
{
    if (mPreHandler != nullptr && mPreHandler->GetDriver() == this)
        mPreHandler->SetDriver(nullptr);
}

void MultiPlugInHandler::Reset()
{
    PlugInHandler::Reset();
    if (mDrivesPre)
        mPreHandler->Reset();
}

const PlugInHandler::ParamInfoMap& MultiPlugInHandler::GetParamInfoMap(int32_t inEngine) const
{
    if (inEngine == 1)
        return mPreHandler != nullptr ? mPreHandler->GetParamInfoMap(0) : mEmptyParamInfos;
    return PlugInHandler::GetParamInfoMap(inEngine);
}

int32_t MultiPlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& ioData)
{
    return mDrivesPre ? mPreHandler->Process(ioData) : 0;
}

int32_t MultiPlugInHandler::SetUpProcessing(const ProcessSetup& inSetup)
{
    if (mDrivesPre)
        mPreHandler->SetUpProcessing(inSetup);
    return PlugInHandler::SetUpProcessing(inSetup);
}

bool MultiPlugInHandler::SetHostBlockSize(uint32_t inSize, bool inFixed)
{
    if (mDrivesPre)
        mPreHandler->SetHostBlockSize(inSize, inFixed);
    return PlugInHandler::SetHostBlockSize(inSize, inFixed);
}

bool MultiPlugInHandler::Initialize(bool inBaseInfoOnly)
{
    if (GetProcessor() == nullptr)
    {
        VLOG(kCategory, CLog::kError, "Processor has not been initialized");
        return false;
    }
    bool result = Init(*GetProcessor(), 0, inBaseInfoOnly);
    mMainParamCount = static_cast<uint32_t>(PlugInHandler::GetParamInfoMap(0).size());
    if (mPreHandler != nullptr)
    {
        // Handlers made on several threads at once share the pre-processor: it is initialised once,
        // and no handler reads its parameter table before that is done.
        std::vector<uint32_t> preIds;
        const bool preResult = mPreHandler->InitializeShared(mMainParamCount, inBaseInfoOnly, preIds);
        if (mDrivesPre)
            result = result && preResult;
        mPending.Reserve(preIds);
    }
    return result;
}

// A handler that does not drive the pre-processor succeeds with its own engine.
bool MultiPlugInHandler::Terminate()
{
    bool result = PlugInHandler::Terminate();
    if (result && mDrivesPre)
        result = mPreHandler->TerminateShared();
    return result;
}

bool MultiPlugInHandler::SendsToPreNow(uint32_t inKey, bool inSentDuringTransition, bool inData) noexcept
{
    if (mDrivesPre)
        return true;
    if (mPreHandler == nullptr || !inSentDuringTransition)
        return false;
    if (inData)
        mPending.EraseData(inKey);
    else
        mPending.EraseValue(inKey);
    return true;
}

bool MultiPlugInHandler::SetParameterValue(const ParamDescriptor& inDesc, float inValue)
{
    const int32_t kind = inDesc.mTransmissionMode.Load();
    bool result = true;
    if (kind != TransmissionMode::kPreProcessor)
    {
        result = HasMainEngine() && PlugInHandler::SetParameterValue(inDesc, inValue);
        if (kind != TransmissionMode::kBoth)
            return result;
    }
    const std::optional<int32_t> preId = inDesc.GetPreProcessorParamId();
    const auto key = static_cast<uint32_t>(preId ? *preId : inDesc.mProcessorParamId.Load());
    if (SendsToPreNow(key, inDesc.mSendToPreProcessorDuringTransition, false))
    {
        const bool sent = mPreHandler->SetParameterValue(inDesc, inValue);
        return result && sent;
    }
    // What cannot be kept is refused as the driver refuses it.
    return mPending.SetValue(key, inValue) && result;
}

bool MultiPlugInHandler::GetParameterValue(uint32_t inId, float& outValue)
{
    if (inId < mMainParamCount)
        return HasMainEngine() && PlugInHandler::GetParameterValue(inId, outValue);
    if (mPreHandler != nullptr && inId >= PreOffset())
        return mPreHandler->GetParameterValue(inId, outValue);
    return false;
}

bool MultiPlugInHandler::SetParameterData(uint32_t inId, const void* inData, uint32_t& ioSize)
{
    if (inId < mMainParamCount)
        return HasMainEngine() && PlugInHandler::SetParameterData(inId, inData, ioSize);
    if (SendsToPreNow(inId, mSentDuringTransition.contains(inId), true))
        return mPreHandler->SetParameterData(inId, inData, ioSize);
    return mPending.SetData(inId, inData, ioSize);
}

bool MultiPlugInHandler::GetParameterData(uint32_t inId, void* outBuffer, uint32_t& ioSize)
{
    if (inId < mMainParamCount)
        return HasMainEngine() && PlugInHandler::GetParameterData(inId, outBuffer, ioSize);
    if (mPreHandler != nullptr && inId >= PreOffset())
        return mPreHandler->GetParameterData(inId, outBuffer, ioSize);
    return false;
}

bool MultiPlugInHandler::IsPreProcessorParameter(uint32_t inId) const
{
    return inId >= mMainParamCount;
}

bool MultiPlugInHandler::SendParameterPacket(const ParameterPacket& inPacket)
{
    if (inPacket.mParamId < mMainParamCount)
        return PlugInHandler::SendParameterPacket(inPacket);
    if (SendsToPreNow(inPacket.mParamId, mSentDuringTransition.contains(inPacket.mParamId), false))
        return mPreHandler->SendParameterPacket(inPacket);
    mPending.SetValue(inPacket.mParamId, inPacket.mValue);
    return false;
}

std::optional<uint32_t> MultiPlugInHandler::FindPreProcessorParameter(std::string_view inName) const
{
    return mDrivesPre ? mPreHandler->FindPreProcessorParameter(inName) : std::nullopt;
}

void MultiPlugInHandler::MapSharedParameter(uint32_t inPreProcessorId, uint32_t inProcessorId)
{
    if (mDrivesPre)
        mPreHandler->MapSharedParameter(inPreProcessorId, inProcessorId);
    else
        PlugInHandler::MapSharedParameter(inPreProcessorId, inProcessorId);
}

const PlugInHandler::SharedParamMap& MultiPlugInHandler::GetSharedParamMap() const
{
    return mDrivesPre ? mPreHandler->GetSharedParamMap() : PlugInHandler::GetSharedParamMap();
}

int32_t MultiPlugInHandler::GetPreProcessorValueCount(uint32_t inId) const
{
    return mPreHandler != nullptr ? mPreHandler->GetPreProcessorValueCount(inId) : 0;
}

void MultiPlugInHandler::SetDrivesPreProcessor(bool inDrive)
{
    if (!inDrive)
    {
        mDrivesPre = false;
        if (mPreHandler != nullptr && mPreHandler->GetDriver() == this)
            mPreHandler->SetDriver(nullptr);
        return;
    }
    mDrivesPre = mPreHandler != nullptr;
    if (!mDrivesPre)
        return;

    PrePlugInHandler& pre = *mPreHandler;
    // One handler drives the pre-processor at a time.
    if (PlugInHandler* previous = pre.GetDriver(); previous != nullptr && previous != this)
        previous->SetDrivesPreProcessor(false);
    pre.SetDriver(this);
    const std::optional<uint32_t> presetLoading = pre.GetPresetLoadingId();
    if (presetLoading)
        pre.SetEngineValue(*presetLoading, 1.0f);
    mPending.ForEachValue([&pre](uint32_t inId, float inValue) { pre.SetEngineValue(inId, inValue); });
    mPending.ForEachData(
        [&pre](uint32_t inId, const std::byte* inData, uint32_t inSize)
        {
            uint32_t size = inSize;
            pre.SetEngineData(inId, inData, size);
        });
    mPending.Clear();
    if (presetLoading)
        pre.SetEngineValue(*presetLoading, 0.0f);
}

void MultiPlugInHandler::AddSentDuringTransition(uint32_t inId)
{
    mSentDuringTransition.insert(inId);
}

void MultiPlugInHandler::AddTransitionTrigger(uint32_t inId)
{
    if (inId < mMainParamCount)
        PlugInHandler::AddTransitionTrigger(inId);
    else if (mPreHandler != nullptr)
        mPreHandler->AddTransitionTrigger(inId);
}

// --- creation ------------------------------------------------------------------------------------

std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& inName, int32_t inInstrumentKey,
                                                   const PlugInHandler::FactoryPair& inFactories,
                                                   SharedPreProcessor& ioShared,
                                                   IPerformanceManager* inPerformanceManager)
{
    if (inFactories.first == nullptr)
        return std::make_unique<PlugInHandler>(inName, inInstrumentKey, inFactories.second.get(), inPerformanceManager);

    auto handler =
        std::make_unique<MultiPlugInHandler>(inName, inInstrumentKey, inFactories.second.get(), inPerformanceManager);
    bool made = false;
    std::call_once(ioShared.mOnce,
                   [&]
                   {
                       ioShared.mHandler = std::make_unique<PrePlugInHandler>(
                           inName, inInstrumentKey, inFactories.first.get(), inPerformanceManager);
                       made = true;
                   });
    handler->SetPreProcessorHandler(ioShared.mHandler.get());
    if (made)
        handler->SetDrivesPreProcessor(true);
    return handler;
}

} // namespace Velmora::WrapperLib
