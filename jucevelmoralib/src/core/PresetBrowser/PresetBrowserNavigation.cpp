// The hardware's steps through the menu tree of the filter categories, which BrowserHardwareSession
// keeps and walks, the played playlist's keys and MIDI selections, and the forwards to the
// hardware-controller manager. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <nlohmann/json.hpp>

namespace Velmora::JuceVelmoraLib {

BrowseDisplay PresetBrowserController::BrowseTurn(int32_t inSteps, bool inWrap)
{
    return BrowseTurn(BrowseStep{inSteps, 0.0f}, inWrap);
}

BrowseDisplay PresetBrowserController::BrowseValidate(int32_t /*inIgnored*/, bool inApply)
{
    return mHardwareSession.Validate(inApply);
}

void PresetBrowserController::StartBrowsing()
{
    mHardwareSession.Start();
}

PresetBrowserController::BrowsingStop PresetBrowserController::StopBrowsing(bool inRefreshView)
{
    return mHardwareSession.Stop(inRefreshView);
}

void PresetBrowserController::SetCurrentFilterCategory(int32_t inKind, bool inResetScope)
{
    mHardwareSession.SetCurrentFilterCategory(inKind, inResetScope);
}

bool PresetBrowserController::SelectInstrumentCategory(uint32_t inPrevious, uint32_t inCategory)
{
    return mHardwareSession.SelectInstrumentCategory(inPrevious, inCategory);
}

void PresetBrowserController::BrowseHome()
{
    mHardwareSession.Home();
}

void PresetBrowserController::ClearFilters(int32_t /*inMode*/)
{
    mHardwareSession.ClearFilters();
}

bool PresetBrowserController::HandlePlaylistKey(int inKey)
{
    return mPlaylistStepping.HandleKey(inKey);
}

bool PresetBrowserController::SelectPresetOfCurrentSong(int32_t inIndex)
{
    return mPlaylistStepping.SelectPresetOfCurrentSong(inIndex);
}

bool PresetBrowserController::OpenPlaylistAt(int32_t inIndex)
{
    return mPlaylistStepping.OpenPlaylistAt(inIndex);
}

bool PresetBrowserController::SetCurrentPlaylistSong(int32_t inIndex)
{
    return mPlaylistStepping.SetCurrentSong(inIndex);
}

bool PresetBrowserController::HasFilterBesidesType() const
{
    for (const SmartFilledController* filter : {static_cast<const SmartFilledController*>(&mSubtypesFilter),
                                                static_cast<const SmartFilledController*>(&mBanksFilter),
                                                static_cast<const SmartFilledController*>(&mCharacteristicsFilter),
                                                static_cast<const SmartFilledController*>(&mVariationsFilter),
                                                static_cast<const SmartFilledController*>(&mArtistsFilter),
                                                static_cast<const SmartFilledController*>(&mDesignersFilter)})
        if (!filter->GetSelection().empty())
            return true;
    return mModel && !mModel->mSearchText.empty();
}

bool PresetBrowserController::HasFilterBeyondSingleType() const
{
    return mTypesFilter.GetSelection().size() >= 2 || HasFilterBesidesType();
}

//--- The hardware-controller manager and the view's hardware labels.

IOutputHWManager* PresetBrowserController::GetHardwareManager() const
{
    return mPresetManager != nullptr ? mPresetManager->GetHardwareManager() : nullptr;
}

void PresetBrowserController::SendBrowseDisplayToHardware(const BrowseDisplay& inDisplay)
{
    ForwardToHardware([&](IOutputHWManager& ioHardware) { ioHardware.WriteBrowseDisplay(inDisplay); });
}

bool PresetBrowserController::BrowsesFromCategoryList() const
{
    const IOutputHWManager* hardware = GetHardwareManager();
    return hardware != nullptr && hardware->BrowsesFromCategoryList();
}

std::string PresetBrowserController::GetHardwareFavoriteMarker() const
{
    const IOutputHWManager* hardware = GetHardwareManager();
    return hardware != nullptr ? hardware->GetLikedMarker() : std::string();
}

void PresetBrowserController::OnFilterBrowsingEnded()
{
    ForwardToHardware([](IOutputHWManager& ioHardware) { ioHardware.OnFilterBrowsingEnded(); });
}

void PresetBrowserController::RefreshPresetOnHardware(bool inFlag)
{
    ForwardToHardware([&](IOutputHWManager& ioHardware) { ioHardware.ResendCurrentPreset(inFlag); });
}

void PresetBrowserController::StartHardwarePresetBrowsing()
{
    ForwardToHardware([](IOutputHWManager& ioHardware) { ioHardware.StartPresetBrowsing(); });
}

void PresetBrowserController::SetHardwarePart(int32_t inPart)
{
    ForwardToHardware([&](IOutputHWManager& ioHardware) { ioHardware.SelectPart(inPart); });
}

void PresetBrowserController::SelectHardwareMappingSlot()
{
    ForwardToHardware([](IOutputHWManager& ioHardware) { ioHardware.SelectMappingSlot(); });
}

void PresetBrowserController::ShowPresetOnHardware(const PresetDataId& inId)
{
    ForwardToHardware(
        [&](IOutputHWManager& ioHardware)
        {
            PresetData shown;
            shown.mId = inId;
            ioHardware.ShowPreset(shown);
        });
}

void PresetBrowserController::SetHardwareControllerName(std::string inName)
{
    mHardwarePanel.SetControllerName(std::move(inName));
    if (mViewSide.HasView())
        ShowControllerNameLabel(mHardwarePanel.GetControllerName(), mBrowseOptions.ShowControllerName);
}

void PresetBrowserController::SetSearchText(const std::string& inText)
{
    if (mModel)
        mModel->mSearchText = inText;
    if (!inText.empty() && mPresetManager != nullptr)
        mPresetManager->RecordUsageEvent("Filter", "Search", nlohmann::json(inText), 1);
}

void PresetBrowserController::SetHardwareIndicator(int32_t inIndicator)
{
    mHardwarePanel.SetIndicator(inIndicator);
    if (mViewSide.HasView())
        ShowHardwareIndicatorView(inIndicator);
}

void PresetBrowserController::FlashMidiLed(int32_t inValue)
{
    if (mViewSide.HasView())
        EmitFlashMidiLed(inValue);
}

} // namespace Velmora::JuceVelmoraLib
