#pragma once

#include "Params/ParamId.h"
#include "VST3/HostParameterList.h"
#include "VST3/VstParam.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <functional>
#include <utility>

namespace Velmora::WrapperLib {

class ParamInterface;

// The host's reads of parameters: their count and information, a normalised value and the value
// texts. They answer on the host's own thread from slot 0's live host parameters, which the list's
// lock and each parameter's own guard keep whole there: no round trip to the message thread, no
// state changed. A host that reads every parameter after initialising pays a few nanoseconds for
// each. Every read stops what is thrown inside it (logged) and gives its failure value.
class HostParameterFace
{
public:
    // A part's (slot 1 or 2) parameter in the caller's table set, or null; called on the host's
    // thread inside a HostCallScope.
    using PartParameterLookup = std::function<const ParamInterface*(ParamId)>;

    HostParameterFace(const HostParameterList& inLive, PartParameterLookup inFindPartParameter)
        : mLive(inLive), mFindPartParameter(std::move(inFindPartParameter))
    {
    }
    HostParameterFace(const HostParameterFace&) = delete;
    HostParameterFace& operator=(const HostParameterFace&) = delete;

    // Slot 0's live host parameter of the identifier, or null (the list's own thread).
    VstParam* Find(Steinberg::Vst::ParamID inId) const noexcept { return mLive.Find(inId); }

    // Slot 0's live host parameters; an index out of range is refused (kInvalidArgument).
    Steinberg::int32 GetCount() const noexcept;
    Steinberg::tresult GetInfo(Steinberg::int32 inIndex, Steinberg::Vst::ParameterInfo& outInfo) const noexcept;
    // Within 0..1: 0 for no identifier, an internal one, a parameter that does not exist or one
    // holding data. A part's host parameter is looked up in the caller's table set, and its
    // sentinel (the MIDI CC helpers' -1) reads 0.
    Steinberg::Vst::ParamValue GetNormalized(Steinberg::Vst::ParamID inId) const noexcept;
    // A host parameter's value as text and back (VstParam); kResultFalse for an unknown parameter
    // and, from text, for a text that names no value of it.
    Steinberg::tresult GetStringByValue(Steinberg::Vst::ParamID inId, Steinberg::Vst::ParamValue inValue,
                                        Steinberg::Vst::String128 outText) const noexcept;
    Steinberg::tresult GetValueByString(Steinberg::Vst::ParamID inId, const Steinberg::Vst::TChar* inText,
                                        Steinberg::Vst::ParamValue& outValue) const noexcept;

private:
    const HostParameterList& mLive;
    PartParameterLookup mFindPartParameter;
};

} // namespace Velmora::WrapperLib
