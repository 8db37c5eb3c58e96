#include "VST3/HardwareManagerLink.h"

#include "Midi/OutputHWManager.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerHardwareHost.h"

#include "jucevelmoralib/src/core/Preset/PresetManager.h"

namespace Velmora::WrapperLib {

HardwareManagerLink::HardwareManagerLink(BaseController& ioController) noexcept : mController(ioController) {}

HardwareManagerLink::~HardwareManagerLink() = default;

IHardwareControllerHost* HardwareManagerLink::GetHost()
{
    if (!mHost)
        mHost = std::make_unique<BaseControllerHardwareHost>(mController);
    return mHost.get();
}

void HardwareManagerLink::SetManager(std::unique_ptr<OutputHWManager> inManager)
{
    if (mManager)
        mController.RemoveUndoListener(mManager.get());
    mManager = std::move(inManager);
    HandTo(mController.GetPresetManager());
    if (!mManager)
        return;
    mManager->Guarded("UpdateUndoRedoLEDs", [this] { mManager->UpdateUndoRedoLEDs(); });
    mController.AddUndoListener(mManager.get());
}

void HardwareManagerLink::HandTo(JuceVelmoraLib::IPresetManager* ioPresets) const
{
    if (auto* presets = dynamic_cast<JuceVelmoraLib::PresetManager*>(ioPresets))
        presets->SetHardwareManager(mManager.get());
}

void HardwareManagerLink::RefreshSaveIndicator()
{
    if (mManager == nullptr)
        return;
    // The preset manager's modified mark is the state the save light shows.
    const JuceVelmoraLib::IPresetManager* presets = mController.GetPresetManager();
    mManager->mPresetModified = presets != nullptr && presets->IsPresetModified();
    mManager->UpdateHardwarePresetParam(false);
}

void HardwareManagerLink::SetSaveIndicator()
{
    if (mManager == nullptr || mManager->mPresetModified)
        return;
    mManager->mPresetModified = true;
    mManager->UpdateHardwarePresetParam(false);
}

void HardwareManagerLink::ShowLoadedPreset()
{
    // The loaded preset itself, not one browsed to: a part's load shows that part's preset.
    if (mManager)
        mManager->Guarded("RefreshBrowsingDisplay", [this] { mManager->RefreshBrowsingDisplay(false); });
}

void HardwareManagerLink::RefreshDisplay()
{
    if (mManager && mManager->NeedsDisplayRefresh())
        mManager->Guarded("RefreshDisplay", [this] { mManager->RefreshDisplay(); });
}

void HardwareManagerLink::ShowText(std::string_view inText)
{
    if (mManager)
        mManager->SendDisplay(inText, true);
}

} // namespace Velmora::WrapperLib
