// The controller's side of the editor that stays with it: the host's createView call (the editor
// itself is EditorHost's), the editor's visibility parameter, the missing-files popup and the
// hardware display after a rebuild.

#include "Midi/OutputHWManager.h"
#include "VST3/BaseController.h"

#include "GUI/JucedBaseView.h"
#include "VelmoraProcessor/ReservedParamIds.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"

namespace Velmora::WrapperLib {

using namespace Steinberg;

IPlugView* PLUGIN_API BaseController::createView(FIDString /*inName*/)
{
    return GuardHostCall("createView", static_cast<IPlugView*>(nullptr),
                         [this]() -> IPlugView* { return createView(); });
}

std::function<void(std::string_view, std::string_view, float)> BaseController::MeasureRecorder() const
{
    return [manager = mPerformanceManager](std::string_view inName, std::string_view inUnit, float inValue)
    {
        if (manager)
            manager->RecordMeasure(inName, inUnit, inValue);
    };
}

void BaseController::ShowMissingFilesPopup()
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    JuceVelmoraLib::PresetBrowserController* browser = mPresetManager->GetPresetBrowserController();
    if (auto* view = dynamic_cast<JuceVelmoraLib::PresetBrowser*>(browser->GetBrowserView()))
        view->DisplayMissingFilePopup();
}

void BaseController::SetGuiVisible(bool inVisible)
{
    mEditorVisibility.Show(0, inVisible);
    if (!IsInitialized())
        return;
    const ParamValue value(inVisible ? 1.0f : 0.0f);
    if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kGuiVisible, 0))
        SetParamValue(ChangeSource::kController, *id, value);
    // The part shown inside the editor is on screen or hidden with it.
    const int part = mPresetManager != nullptr ? mPresetManager->GetCurrentPart() : 0;
    if (part <= 0 || part >= static_cast<int>(mSlotNb) || GetUIBuilder(static_cast<uint32_t>(part)) == nullptr)
        return;
    const auto slot = static_cast<uint32_t>(part);
    mEditorVisibility.Show(slot, inVisible);
    if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kGuiVisible, slot))
        if (FindParameter(*id, MakeSlotData(slot)) != nullptr)
            SetParamValue(ChangeSource::kController, *id, value);
}

} // namespace Velmora::WrapperLib
