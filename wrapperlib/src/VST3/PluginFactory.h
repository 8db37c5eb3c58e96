#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>
#include <vector>

namespace Velmora::WrapperLib {

// The class factory a plug-in module hands to the host: the vendor's information and a table of
// classes, each with the function that creates its objects. The SDK copy we build against lacks
// the SDK's own factory, so this is ours.
//
// Its owner keeps it (the module holds one in static storage for its whole life); the count only
// tells how many references hosts hold, and the last release destroys nothing. Classes are
// registered before the first host sees the factory; afterwards every operation only reads, from
// any thread.
class PluginFactory : public Steinberg::IPluginFactory3
{
public:
    // Makes an object of a class: one reference, owned by the caller; null on failure.
    using CreateFunction = Steinberg::FUnknown* (*)(void* inContext);

    explicit PluginFactory(const Steinberg::PFactoryInfo& inInfo);
    virtual ~PluginFactory() = default;
    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;

    // Adds a class at the next index; false (and the class left out) when the table cannot grow.
    bool RegisterClass(const Steinberg::PClassInfo2& inInfo, CreateFunction inCreate, void* inContext = nullptr);

    //--- FUnknown: FUnknown and the three factory faces.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    //--- IPluginFactory
    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    // Creates an object of the class and hands out its face of that interface; kNoInterface (and
    // null) for an unknown class, a failed creation or an interface the object lacks.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString _iid,
                                                 void** obj) override;
    //--- IPluginFactory2
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    //--- IPluginFactory3: the same records with their texts in UTF-16.
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    // The factory keeps no host context.
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
    struct ClassEntry
    {
        Steinberg::PClassInfo2 mInfo;
        Steinberg::PClassInfoW mInfoW;
        CreateFunction mCreate;
        void* mContext;
    };

    const ClassEntry* FindClass(Steinberg::int32 inIndex) const;
    // One of a class's records copied to the host's; kInvalidArgument for a bad index or no record.
    template <class Record>
    Steinberg::tresult CopyClassRecord(Steinberg::int32 inIndex, Record ClassEntry::*inRecord, Record* outInfo) const;

    Steinberg::PFactoryInfo mInfo;
    std::vector<ClassEntry> mClasses;
    std::atomic<Steinberg::uint32> mRefCount{0};
};

} // namespace Velmora::WrapperLib

namespace Steinberg {
// The SDK's name for its class factory, which this one stands in for.
using CPluginFactory = Velmora::WrapperLib::PluginFactory;
} // namespace Steinberg
