#include "VST3/PluginFactory.h"

#include "VST3/MessageThread.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

// The host's records are copied byte for byte: every unused byte stays zero.
template <class Record> void CopyRecord(const Record& inFrom, Record* outTo)
{
    std::memcpy(static_cast<void*>(outTo), &inFrom, sizeof(Record));
}

// An 8-bit field widened to UTF-16 (the records hold ASCII), zero-padded.
template <size_t N, size_t M> void Widen(const char8 (&inText)[M], char16 (&outText)[N])
{
    const size_t length = std::min(strnlen(inText, M), N - 1);
    std::fill(std::begin(outText), std::end(outText), char16(0));
    for (size_t i = 0; i < length; ++i)
        outText[i] = static_cast<char16>(static_cast<unsigned char>(inText[i]));
}

} // namespace

PluginFactory::PluginFactory(const PFactoryInfo& inInfo)
{
    std::memset(static_cast<void*>(&mInfo), 0, sizeof(mInfo));
    CopyRecord(inInfo, &mInfo);
}

bool PluginFactory::RegisterClass(const PClassInfo2& inInfo, CreateFunction inCreate, void* inContext)
{
    try
    {
        ClassEntry entry;
        std::memset(static_cast<void*>(&entry.mInfo), 0, sizeof(entry.mInfo));
        std::memset(static_cast<void*>(&entry.mInfoW), 0, sizeof(entry.mInfoW));
        CopyRecord(inInfo, &entry.mInfo);
        PClassInfoW& wide = entry.mInfoW;
        std::memcpy(wide.cid, inInfo.cid, sizeof(TUID));
        wide.cardinality = inInfo.cardinality;
        std::memcpy(wide.category, inInfo.category, sizeof(wide.category));
        Widen(inInfo.name, wide.name);
        wide.classFlags = inInfo.classFlags;
        std::memcpy(wide.subCategories, inInfo.subCategories, sizeof(wide.subCategories));
        Widen(inInfo.vendor, wide.vendor);
        Widen(inInfo.version, wide.version);
        Widen(inInfo.sdkVersion, wide.sdkVersion);
        entry.mCreate = inCreate;
        entry.mContext = inContext;
        mClasses.push_back(entry);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef()
{
    return ++mRefCount;
}

uint32 PLUGIN_API PluginFactory::release()
{
    // A host that releases more than it holds gets 0, not a wrapped count.
    uint32 count = mRefCount.load();
    while (count != 0 && !mRefCount.compare_exchange_weak(count, count - 1))
    {
    }
    return count == 0 ? 0 : count - 1;
}

const PluginFactory::ClassEntry* PluginFactory::FindClass(int32 inIndex) const
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mClasses.size())
        return nullptr;
    return &mClasses[static_cast<size_t>(inIndex)];
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    CopyRecord(mInfo, info);
    return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses()
{
    return static_cast<int32>(mClasses.size());
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* entry = FindClass(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    PClassInfo record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    std::memcpy(record.cid, entry->mInfo.cid, sizeof(TUID));
    record.cardinality = entry->mInfo.cardinality;
    std::memcpy(record.category, entry->mInfo.category, sizeof(record.category));
    std::memcpy(record.name, entry->mInfo.name, sizeof(record.name));
    CopyRecord(record, info);
    return kResultOk;
}

template <class Record>
tresult PluginFactory::CopyClassRecord(int32 inIndex, Record ClassEntry::*inRecord, Record* outInfo) const
{
    const ClassEntry* entry = FindClass(inIndex);
    if (outInfo == nullptr || entry == nullptr)
        return kInvalidArgument;
    CopyRecord(entry->*inRecord, outInfo);
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    return CopyClassRecord(index, &ClassEntry::mInfo, info);
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    return CopyClassRecord(index, &ClassEntry::mInfoW, info);
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || _iid == nullptr)
        return kInvalidArgument;
    for (const ClassEntry& entry : mClasses)
    {
        if (std::memcmp(entry.mInfo.cid, cid, sizeof(TUID)) != 0)
            continue;
        return GuardBoundary("IPluginFactory::createInstance", tresult(kNoInterface),
                             [&]
                             {
                                 FUnknown* instance = entry.mCreate(entry.mContext);
                                 if (instance == nullptr)
                                     return tresult(kNoInterface);
                                 // The face the host asked for holds its own reference; the creation's goes.
                                 const tresult result = instance->queryInterface(_iid, obj);
                                 instance->release();
                                 if (result != kResultOk)
                                 {
                                     *obj = nullptr;
                                     return tresult(kNoInterface);
                                 }
                                 return tresult(kResultOk);
                             });
    }
    return kNoInterface;
}

tresult PLUGIN_API PluginFactory::setHostContext(FUnknown* /*context*/)
{
    return kNotImplemented;
}

} // namespace Velmora::WrapperLib
