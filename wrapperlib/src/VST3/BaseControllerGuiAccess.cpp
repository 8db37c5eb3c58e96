// What the editor's widgets and GUI actions look up through the controller: parameters, the
// reserved parameters under the GUI's family names, and a few slot queries.

#include "VST3/BaseController.h"

#include "GUI/IGuiParamEditListener.h"
#include "Macros/ParamMappingMgr.h"
#include "VST3/VstParam.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace Velmora::WrapperLib {

namespace {

std::string ReservedNameOf(std::span<const std::string_view> inNames, uint32_t inIndex)
{
    return inIndex < inNames.size() ? std::string(inNames[inIndex]) : std::to_string(inIndex);
}

} // namespace

const ParamInterface& BaseController::GetParamInterfaceConst(ParamId inId) const
{
    // The look-up reads only; the mutable form carries the one log-and-throw rule.
    return const_cast<BaseController&>(*this).GetParamInterface(inId);
}

ParamInterface& BaseController::AddParamListener(ParamId inId, IParamListener* ioListener)
{
    if (ioListener == nullptr)
        return GetParamInterface(inId);
    return AddParamListener(inId, *ioListener);
}

namespace {

bool AddReservedListener(BaseController& ioController, std::optional<ParamId> inId, IParamListener* ioListener)
{
    if (!inId)
        return false;
    ioController.AddParamListener(*inId, ioListener);
    return true;
}

bool RemoveReservedListener(std::optional<ParamId> inId, IParamListener* ioListener)
{
    if (!inId)
        return false;
    if (ioListener != nullptr)
        if (ParamListenerRegistry* registry = ioListener->GetRegistryOf(*inId))
            registry->RemoveListener(*inId, *ioListener);
    return true;
}

} // namespace

bool BaseController::AddReservedInternalParamListener(uint32_t inIndex, uint32_t inSlot, IParamListener* ioListener)
{
    return AddReservedListener(*this, GetReservedInternalParamId(inIndex, inSlot), ioListener);
}

bool BaseController::RemoveReservedInternalParamListener(uint32_t inIndex, uint32_t inSlot, IParamListener* ioListener)
{
    return RemoveReservedListener(GetReservedInternalParamId(inIndex, inSlot), ioListener);
}

bool BaseController::AddReservedInstrumentParamListener(uint32_t inIndex, uint32_t inSlot, IParamListener* ioListener)
{
    return AddReservedListener(*this, GetReservedInstrumentParamId(inIndex, inSlot), ioListener);
}

bool BaseController::RemoveReservedInstrumentParamListener(uint32_t inIndex, uint32_t inSlot,
                                                           IParamListener* ioListener)
{
    return RemoveReservedListener(GetReservedInstrumentParamId(inIndex, inSlot), ioListener);
}

const ParamInterface* BaseController::GetReservedInstrumentParamInterfaceConst(uint32_t inIndex, uint32_t inSlot) const
{
    return const_cast<BaseController&>(*this).GetReservedInstrumentParamInterface(inIndex, inSlot);
}

ParamInterface* BaseController::GetReservedInstrumentParamInterface(uint32_t inIndex, uint32_t inSlot)
{
    // Never throws: a widget's question must not fail over a table entry whose parameter is gone.
    const std::optional<ParamId> id = GetReservedInstrumentParamId(inIndex, inSlot);
    return id ? FindParamInCallerSet(*id) : nullptr;
}

const ParamInterface& BaseController::GetReservedInternalParamInterfaceConst(uint32_t inIndex, uint32_t inSlot) const
{
    return const_cast<BaseController&>(*this).GetReservedInternalParamInterface(inIndex, inSlot);
}

const ParamInterface& BaseController::GetReservedVstParamInterfaceConst(uint32_t inIndex, uint32_t inSlot) const
{
    return const_cast<BaseController&>(*this).GetReservedVstParamInterface(inIndex, inSlot);
}

ParamInterface& BaseController::GetReservedInternalParamInterface(uint32_t inIndex, uint32_t inSlot)
{
    const std::optional<ParamId> id = GetReservedInternalParamId(inIndex, inSlot);
    if (!id)
        throw std::out_of_range("ParamInterface for reserved internal " +
                                ReservedNameOf(GetMandatoryInternalNames(), inIndex) + " not found");
    return GetParamInterface(*id);
}

ParamInterface& BaseController::GetReservedVstParamInterface(uint32_t inIndex, uint32_t inSlot)
{
    const std::optional<ParamId> id = GetReservedVstParamId(inIndex, inSlot);
    if (!id)
        throw std::out_of_range("ParamInterface for reserved vst " + ReservedNameOf(GetReservedHostNames(), inIndex) +
                                " not found");
    return GetParamInterface(*id);
}

DeclarativeUI::UIBuilder* BaseController::GetUIBuilder(uint32_t inSlot) const
{
    return mEditorHost.GetUIBuilder(inSlot);
}

const std::string& BaseController::GetGuiErrorText(uint32_t inSlot) const
{
    const DeclarativeUI::UIBuilder* builder = GetUIBuilder(inSlot);
    if (builder == nullptr)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(inSlot));
    return builder->GetLastError();
}

void BaseController::ResetMidiControllerParam()
{
    if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0))
    {
        ParamValue zero(0.0f);
        SetParamValue(2, *id, zero);
    }
}

JuceVelmoraLib::PresetData BaseController::GetCurrentPresetData() const
{
    return mPresetManager != nullptr ? mPresetManager->GetCurrentPresetData() : JuceVelmoraLib::PresetData{};
}

bool BaseController::GetParamInfo(ParamId inId, uint8_t& outFlag, int32_t& outItemCount, std::string& outName) const
{
    // The host's own list only: a part's parameters are not the host's, and a miss is no error.
    const VstParam* parameter = FindVstParam(inId);
    if (parameter == nullptr)
        return false;
    outFlag = parameter->IsDiscrete() ? 1 : 0;
    outItemCount = parameter->GetNbItems();
    outName = parameter->GetName();
    return true;
}

namespace {

// The open view, when it listens to the GUI's edits.
IGuiParamEditListener* EditListenerOf(Steinberg::Vst::EditorView* inView)
{
    return dynamic_cast<IGuiParamEditListener*>(inView);
}

} // namespace

void BaseController::NotifyGuiParamEditStarted(ParamId inId, uint64_t inOwnerToken)
{
    if (IGuiParamEditListener* view = EditListenerOf(GetPlugView()))
        view->OnGuiParamEditStarted(inId, inOwnerToken);
}

void BaseController::NotifyGuiParamEditEnded(ParamId inId, uint64_t inOwnerToken)
{
    if (IGuiParamEditListener* view = EditListenerOf(GetPlugView()))
        view->OnGuiParamEditEnded(inId, inOwnerToken);
}

void BaseController::NotifyGuiParamValueChanged(ParamId inId, uint64_t inOwnerToken)
{
    if (IGuiParamEditListener* view = EditListenerOf(GetPlugView()))
        view->OnGuiParamValueChanged(inId, inOwnerToken);
}

bool BaseController::IsPresetManagerBusy() const
{
    return mPresetManager != nullptr && mPresetManager->IsPresetLoading();
}

bool BaseController::GenerateMacros(int32_t inMode, uint32_t inMacroIndex, int32_t inSingle)
{
    return mParamMappingMgr.GenerateMacros(static_cast<uint32_t>(inMode), inMacroIndex, inSingle != 0);
}

void BaseController::ReloadMacros(uint32_t inSlot, uint32_t inMacroIndex, uint32_t inSingle)
{
    const std::optional<uint64_t> macro = inSingle != 0 ? std::optional<uint64_t>(inMacroIndex) : std::nullopt;
    mParamMappingMgr.LoadCurrentSlot(ChangeSource::kController, false, false, false, inSlot, macro);
}

bool BaseController::GenerateMacrosForPart(int32_t inPart, int32_t inMacro, bool inSingle)
{
    // A negative macro index names no macro.
    if (inSingle && inMacro < 0)
        return false;
    return GenerateMacros(inPart, static_cast<uint32_t>(std::max(inMacro, 0)), inSingle ? 1 : 0);
}

bool BaseController::ReloadMacrosForPart(int32_t inPart, int32_t inMacro, bool inSingle)
{
    if (inPart < 0 || static_cast<uint32_t>(inPart) >= mSlotNb || (inSingle && inMacro < 0))
        return false;
    ReloadMacros(static_cast<uint32_t>(inPart), static_cast<uint32_t>(std::max(inMacro, 0)), inSingle ? 1 : 0);
    return true;
}

} // namespace Velmora::WrapperLib
