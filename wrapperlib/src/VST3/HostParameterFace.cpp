#include "VST3/HostParameterFace.h"

#include "Params/ParamInterface.h"
#include "VST3/MessageThread.h"

#include <algorithm>

namespace Velmora::WrapperLib {

using namespace Steinberg;

Vst::ParamValue HostParameterFace::GetNormalized(Vst::ParamID inId) const noexcept
{
    return GuardBoundary("getParamNormalized", 0.0,
                         [&]() -> Vst::ParamValue
                         {
                             if (inId == kNoParamId || IsInternal(inId))
                                 return 0.0;
                             if (SlotOf(inId) != 0)
                             {
                                 // The parts' host parameters are no host's: looked up on the
                                 // message thread, as their tables change there.
                                 const HostCallScope scope;
                                 const ParamInterface* parameter = mFindPartParameter(inId);
                                 if (parameter == nullptr)
                                     return 0.0;
                                 // The parameter keeps its sentinel (the MIDI CC helpers' -1, none);
                                 // the host reads normalised values only.
                                 const float value = parameter->GetValue().GetFloat();
                                 return value >= 0.0f ? std::min(static_cast<double>(value), 1.0) : 0.0;
                             }
                             // The host's copy of the value is kept within 0..1 (a sentinel reads 0).
                             return mLive.Read(
                                 [inId](const HostParameterList& inList)
                                 {
                                     const VstParam* parameter = inList.Find(inId);
                                     return parameter != nullptr ? parameter->GetNormalized() : 0.0;
                                 });
                         });
}

tresult HostParameterFace::GetStringByValue(Vst::ParamID inId, Vst::ParamValue inValue,
                                            Vst::String128 outText) const noexcept
{
    return GuardBoundary("getParamStringByValue", static_cast<tresult>(kResultFalse),
                         [&]
                         {
                             return mLive.Read(
                                 [&](const HostParameterList& inList)
                                 {
                                     const VstParam* parameter = inList.Find(inId);
                                     if (parameter == nullptr)
                                         return static_cast<tresult>(kResultFalse);
                                     parameter->WriteHostText(inValue, outText);
                                     return static_cast<tresult>(kResultTrue);
                                 });
                         });
}

int32 HostParameterFace::GetCount() const noexcept
{
    return GuardBoundary("getParameterCount", 0,
                         [&] { return mLive.Read([](const HostParameterList& inList) { return inList.GetCount(); }); });
}

tresult HostParameterFace::GetInfo(int32 inIndex, Vst::ParameterInfo& outInfo) const noexcept
{
    return GuardBoundary("getParameterInfo", static_cast<tresult>(kInvalidArgument),
                         [&]
                         {
                             return mLive.Read(
                                 [&](const HostParameterList& inList)
                                 {
                                     const VstParam* parameter = inList.GetByIndex(inIndex);
                                     if (parameter == nullptr)
                                         return static_cast<tresult>(kInvalidArgument);
                                     outInfo = parameter->GetHostInfo();
                                     return static_cast<tresult>(kResultTrue);
                                 });
                         });
}

tresult HostParameterFace::GetValueByString(Vst::ParamID inId, const Vst::TChar* inText,
                                            Vst::ParamValue& outValue) const noexcept
{
    return GuardBoundary("getParamValueByString", static_cast<tresult>(kResultFalse),
                         [&]
                         {
                             return mLive.Read(
                                 [&](const HostParameterList& inList)
                                 {
                                     const VstParam* parameter = inList.Find(inId);
                                     return parameter != nullptr && parameter->ReadHostText(inText, outValue)
                                                ? static_cast<tresult>(kResultTrue)
                                                : static_cast<tresult>(kResultFalse);
                                 });
                         });
}

} // namespace Velmora::WrapperLib
