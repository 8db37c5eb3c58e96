#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>

// The two interfaces through which an NKS-aware host talks to the plug-in, declared by us with
// their published identifiers (the vendor's SDK is not available here). The host asks for them with
// queryInterface; both are FUnknown faces of the controller.
namespace nks {

// Vendor-specific requests from the host.
class INKS1Plugin : public Steinberg::FUnknown
{
public:
    // A request code, the size of its data in bytes and the data; kResultOk when recognised.
    virtual Steinberg::tresult PLUGIN_API onVendorSpecific(Steinberg::uint32 request, Steinberg::uint64 size,
                                                           void* data) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(INKS1Plugin, 0x4E93AF45, 0xA4904C68, 0xBF41B535, 0x443028AE)

// The parameter pages and descriptions, written into the host's stream.
class INKSMetadataPlugin : public Steinberg::FUnknown
{
public:
    // kResultOk (0) when written; kResultFalse (1) for a null stream or a failed write.
    virtual Steinberg::tresult PLUGIN_API getMetadata(Steinberg::IBStream* stream) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(INKSMetadataPlugin, 0x5F2E1675, 0x46C24B61, 0x87684487, 0x53E4FD07)

// The host's side: the plug-in's vendor-specific messages to it. Asked of a plain VST3 host's
// context during initialisation.
class INKSHost : public Steinberg::FUnknown
{
public:
    // The message's index, value and pointer and a float option; non-zero when the host took it.
    virtual Steinberg::int32 PLUGIN_API vendorSpecific(Steinberg::int32 index, Steinberg::int64 value, void* ptr,
                                                       float opt) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(INKSHost, 0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61)

} // namespace nks
