// The host's state: the VST3 state calls (HostStateFace), the application of a restored record on
// the message thread (controller message kind 2, HostStateRestore) and the MIDI controller a state
// names.

#include "VST3/BaseController.h"

#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <regex>
#include <string>

namespace Velmora::WrapperLib {

using namespace Steinberg;

tresult BaseController::saveComponentState(IBStream* inState)
{
    return mHostState.Save(inState);
}

tresult BaseController::loadComponentState(IBStream* inState)
{
    return mHostState.Load(inState);
}

tresult BaseController::saveControllerState(IBStream* /*inState*/)
{
    return kResultOk;
}

tresult BaseController::loadControllerState(IBStream* inState)
{
    return mHostState.LoadControllerHalf(inState);
}

tresult PLUGIN_API BaseController::setComponentState(IBStream* inState)
{
    return mHostState.LoadComponentHalf(inState);
}

void BaseController::SelectMidiControllerByName(std::string_view inName)
{
    if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0))
    {
        ParamValue zero(0.0f);
        SetParamValue(ChangeSource::kController, *id, zero);
    }
    static const std::regex kTwoDigitsBetweenSpaces("( [1-9][1-9] )", std::regex::ECMAScript);
    const std::string wanted = ToUpperCopy(std::regex_replace(std::string(inName), kTwoDigitsBetweenSpaces, " "));
    if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0))
    {
        const ParamDescriptor& descriptor = GetParamDescriptor(*id);
        static const std::vector<std::string> kNoItems;
        const std::vector<std::string>& items =
            descriptor.mItemList != nullptr ? descriptor.mItemList->mTexts : kNoItems;
        for (size_t k = 0; k < items.size(); ++k)
            if (ToUpperCopy(items[k]) == wanted)
            {
                ParamValue value(items.size() == 1 ? 0.0f
                                                   : static_cast<float>(k) / static_cast<float>(items.size() - 1));
                SetParamValue(ChangeSource::kController, *id, value);
                break;
            }
    }
    if (mPresetManager != nullptr)
        mPresetManager->GetPresetBrowserController()->SetHardwareControllerName(std::string(inName));
}

} // namespace Velmora::WrapperLib
