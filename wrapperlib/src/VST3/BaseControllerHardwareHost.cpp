#include "VST3/BaseControllerHardwareHost.h"

#include "Midi/OutputHWManager.h"
#include "VST3/AccessibilityAnnouncement.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace Velmora::WrapperLib {

// The preset browser controller, its playlist side and its view as the hardware-controller manager
// asks for them.
class BaseControllerHardwareHost::Browser final : public IHardwareBrowser
{
public:
    explicit Browser(BaseController& inController) : mController(inController) {}

    //--- Selection and loading.
    JuceVelmoraLib::PresetDataId MoveSelection(int32_t inSteps) override
    {
        return BrowserController().MoveSelection(inSteps);
    }
    JuceVelmoraLib::PresetDataId GetSelectedPresetId() override { return BrowserController().GetSelectedPresetId(); }
    JuceVelmoraLib::PresetDataId GetResultRowId(int32_t inRow) override
    {
        return BrowserController().GetResultRowId(inRow);
    }
    void EnsureSelection() override { BrowserController().SelectFirstResultIfNoneCurrent(); }
    void LoadSelectedResult() override { BrowserController().LoadSelectedResult(); }
    bool LoadPresetFromPath(int32_t inMode, int32_t inSlot, const std::string& inPath, int32_t inFlags,
                            bool inAsync) override
    {
        return BrowserController().LoadPresetFromPath(inAsync, inSlot, inPath, inFlags, inMode);
    }
    void SetCurrentPresetFavorite(bool inLiked) override { BrowserController().SetCurrentPresetLiked(inLiked); }
    bool IsPlaylistActive() override { return BrowserController().IsPlaylistActive(); }
    std::vector<std::string> GetPlaylistNames() override
    {
        const auto* playlists = BrowserController().GetPlaylistController();
        return playlists != nullptr ? playlists->GetPlaylistNames() : std::vector<std::string>();
    }

    //--- Filter browsing: the browser's menu tree.
    JuceVelmoraLib::BrowseDisplay MoveFilterSelection(int32_t inSteps, float inFraction, bool inWrap) override
    {
        return BrowserController().BrowseTurn(Controller::BrowseStep{inSteps, inFraction}, inWrap);
    }
    JuceVelmoraLib::BrowseDisplay GetCurrentFilterInfo() override { return BrowserController().GetBrowseDisplay(); }
    void SetCurrentFilterCategory(int32_t inCategory, bool inResetScope) override
    {
        BrowserController().SetCurrentFilterCategory(inCategory, inResetScope);
    }
    void BrowseBanks() override { BrowserController().BrowseSoundBanks(); }
    void ClearAllFilters(bool inRequery) override { BrowserController().ClearAllFilters(inRequery); }
    void StopFilterBrowsing(bool inRefreshView) override { BrowserController().StopBrowsing(inRefreshView); }
    void ApplyFilterEntry() override { BrowserController().BrowseValidate(0, true); }
    bool IsFilterBrowsing() override { return BrowserController().GetHardwareFlags().mFilterMode; }
    bool HasFilterSelection() override
    {
        const Controller::HardwareFlags& flags = BrowserController().GetHardwareFlags();
        return flags.mPreviousHeld || flags.mNextHeld || flags.mValidatePresetHeld;
    }
    std::optional<std::pair<std::string, int32_t>> GetCurrentFilterCategory() override
    {
        const JuceVelmoraLib::BrowseNode* node = BrowserController().GetCurrentBrowseNode();
        if (node == nullptr)
            return std::nullopt;
        return std::make_pair(node->mName, static_cast<int32_t>(node->mKind));
    }
    // The characteristics level steps through that characteristic type.
    void SetGenreTitle(const std::string& inTitle) override
    {
        BrowserController().mCharacteristicsFilter.SetCurrentGroup(inTitle);
    }

    //--- The playlist side's texts.
    std::string GetPlaylistTitle() override
    {
        const JuceVelmoraLib::IPlaylistController* playlists = Playlists();
        return playlists != nullptr ? playlists->GetCurrentSongName() : std::string();
    }
    std::pair<std::string, std::string> GetPlaylistCurrentTexts() override
    {
        const JuceVelmoraLib::IPlaylistController* playlists = Playlists();
        return playlists != nullptr ? playlists->GetCurrentSongAndPresetNames() : std::pair<std::string, std::string>();
    }
    std::string GetPlaylistHighlightedEntryText() override
    {
        const JuceVelmoraLib::IPlaylistController* playlists = Playlists();
        return playlists != nullptr ? playlists->GetEntryText(playlists->GetCurrentEntryIndex()) : std::string();
    }
    std::string GetPlaylistSelectedEntryText() override
    {
        const JuceVelmoraLib::IPlaylistController* playlists = Playlists();
        return playlists != nullptr ? playlists->GetEntryText(playlists->GetLoadedEntryIndex()) : std::string();
    }

    //--- The editor's browser panel.
    bool HasBrowserView() override { return BrowserController().GetBrowserView() != nullptr; }
    bool IsFilterPanelShown() override { return IsShown("Grid Filter Panel"); }
    bool IsSecondPanelShown() override { return IsShown("Animated Filter Panel"); }
    void OpenFilterPanel() override { BrowserController().PressButtonIfOff("Types Filter Button"); }
    void SetLikedFilter(bool inOn) override
    {
        BrowserController().SetBrowsingMode(inOn ? Controller::kBrowseLiked : Controller::kBrowseAll, true);
    }

    //--- Parts, hot swap and the SV3 pages.
    int32_t GetTargetPart() override { return BrowserController().GetTargetPart(); }
    bool SyncPartSelection(int32_t inPart) override { return BrowserController().SyncPartSelection(inPart); }
    bool UsesPartSlots() override { return BrowserController().UsesPartSlots(); }
    int32_t GetHotswappedSlot() override { return BrowserController().GetHotswappedSlot(); }
    void SetKeyboardSettingsActive(bool inOn) override { BrowserController().SetKeyboardSettingsActive(inOn); }
    void SetEditPresetActive(bool inOn) override { BrowserController().SetEditPresetActive(inOn); }
    void ClearCurrentPreset() override
    {
        Controller& browser = BrowserController();
        if (browser.GetResultCount() == 0)
            return;
        browser.ResetCurrentPreset();
        browser.RefreshBrowserView();
    }
    void FilterPresetList(bool inRunQuery, bool inReselectCurrent) override
    {
        BrowserController().filterPresetList(inRunQuery, inReselectCurrent);
    }
    std::vector<std::string> GetFilterItemNames(FilterList inList) override
    {
        return Filter(BrowserController(), inList).GetVisibleItemNames();
    }
    std::vector<std::string> GetSubtypesOfType(const std::string& inType) override
    {
        return BrowserController().mSubtypesFilter.GetItemsOfGroup(inType);
    }
    int32_t GetFilterItemIndex(FilterList inList, const std::string& inName) override
    {
        const std::vector<std::string> names = GetFilterItemNames(inList);
        const auto found = std::find(names.begin(), names.end(), inName);
        if (found != names.end())
            return static_cast<int32_t>(found - names.begin());
        // The genres answer their first entry, so the filter page's step back to a name they no
        // longer show moves nowhere.
        return inList == FilterList::kCharacteristics ? 0 : -1;
    }
    std::string GetCanonicalInstrumentName(const std::string& inName) override
    {
        return JuceVelmoraLib::GetCanonicalInstrumentName(inName);
    }

private:
    using Controller = JuceVelmoraLib::PresetBrowserController;

    Controller& BrowserController() const { return *mController.GetPresetManager()->GetPresetBrowserController(); }
    const JuceVelmoraLib::IPlaylistController* Playlists() const
    {
        return dynamic_cast<const JuceVelmoraLib::IPlaylistController*>(BrowserController().GetPlaylistController());
    }
    bool IsShown(const std::string& inPanel) const
    {
        const JuceVelmoraLib::IPresetBrowserView* view = BrowserController().GetBrowserView();
        return view != nullptr && view->IsComponentShown(inPanel);
    }
    static JuceVelmoraLib::SmartFilledController& Filter(Controller& ioBrowser, FilterList inList)
    {
        switch (inList)
        {
        case FilterList::kTypes:
            return ioBrowser.mTypesFilter;
        case FilterList::kSubtypes:
            return ioBrowser.mSubtypesFilter;
        case FilterList::kInstruments:
            return ioBrowser.mVariationsFilter;
        case FilterList::kCharacteristics:
            return ioBrowser.mCharacteristicsFilter;
        case FilterList::kPacks:
            break;
        }
        return ioBrowser.mBanksFilter;
    }

    BaseController& mController;
};

BaseControllerHardwareHost::BaseControllerHardwareHost(BaseController& inController)
    : mController(inController), mBrowser(std::make_unique<Browser>(inController))
{
}

BaseControllerHardwareHost::~BaseControllerHardwareHost() = default;

std::optional<ParamId> BaseControllerHardwareHost::FindSlotParam(uint32_t inSlot, std::string_view inName) const
{
    // Before the slot holds its instrument there is nothing to look up.
    if (inSlot >= mController.GetSlotCount() || !mController.SlotHasInstrument(inSlot))
        return std::nullopt;
    const ParamId id = mController.GetFunParamNameToId(inSlot)(std::string(inName));
    return id != kNoParamId ? std::optional<ParamId>(id) : std::nullopt;
}

std::optional<ParamId> BaseControllerHardwareHost::FindParam(std::string_view inName) const
{
    return FindSlotParam(0, inName);
}

const ParamDescriptor* BaseControllerHardwareHost::GetDescriptor(ParamId inId) const
{
    return &mController.GetParamDescriptor(inId);
}

float BaseControllerHardwareHost::GetParamValue(ParamId inId) const
{
    return mController.GetParamValue(inId);
}

std::string BaseControllerHardwareHost::GetParamBytes(ParamId inId) const
{
    size_t size = 0;
    const void* data = mController.GetParamData(inId, size);
    return data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string();
}

void BaseControllerHardwareHost::SetParamValue(ParamId inId, const ParamValue& inValue)
{
    ParamValue value = inValue;
    mController.SetParamValue(2u, inId, value);
}

bool BaseControllerHardwareHost::AddParamListener(ParamId inId, IParamListener& ioListener)
{
    mController.AddParamListener(inId, ioListener);
    return true;
}

uint32_t BaseControllerHardwareHost::GetSlotCount() const
{
    return mController.GetSlotCount();
}

bool BaseControllerHardwareHost::IsShownOnHardware(ParamId inId) const
{
    return (mController.GetParamDescriptor(inId).mBehaviourFlags & BehaviourFlag::kSavedInState) != 0;
}

std::optional<IHardwareControllerHost::MappedTarget> BaseControllerHardwareHost::GetMappedTarget(ParamId inId) const
{
    if (!mController.GetParamDescriptor(inId).mIsMappingProxy)
        return std::nullopt;
    ParamId target = kNoParamId;
    if (!mController.GetParamMappingMgr().GetSingleMappedParamTarget(inId, target) || target == kNoParamId)
        return MappedTarget{};
    const ParamDescriptor& descriptor = mController.GetParamDescriptor(target);
    return MappedTarget{target, descriptor.GetDisplayName().empty() ? descriptor.mName : descriptor.GetDisplayName()};
}

void BaseControllerHardwareHost::SelectSlotFromHardware(int32_t inDisplayedSlot, int32_t inSlot)
{
    mController.GetParamMappingMgr().SelectSlotFromHardware(static_cast<uint32_t>(inDisplayedSlot),
                                                            static_cast<uint32_t>(inSlot));
}

bool BaseControllerHardwareHost::CanUndo() const
{
    return mController.GetUndoSystem().CanUndo();
}

bool BaseControllerHardwareHost::CanRedo() const
{
    return mController.GetUndoSystem().CanRedo();
}

bool BaseControllerHardwareHost::HasPresetManager() const
{
    return mController.GetPresetManager() != nullptr;
}

JuceVelmoraLib::PresetData BaseControllerHardwareHost::GetLoadedPreset() const
{
    // The displays show the loaded preset's identity and parts: its values are not captured, which
    // would copy every parameter each time a display refreshes.
    JuceVelmoraLib::PresetData record;
    if (const JuceVelmoraLib::IPresetManager* manager = mController.GetPresetManager())
    {
        record.mId = manager->mCurrentPresetId;
        record.mChildren = manager->mCurrentParts;
        record.mChildLists = manager->mSlotParts;
    }
    return record;
}

bool BaseControllerHardwareHost::IsPresetModified() const
{
    return HasPresetManager() && mController.GetPresetManager()->IsPresetModified();
}

bool BaseControllerHardwareHost::CanOverwritePreset() const
{
    return HasPresetManager() && mController.GetPresetManager()->CanOverwritePreset();
}

bool BaseControllerHardwareHost::AllowsFactoryOverwrite() const
{
    return HasPresetManager() && mController.GetPresetManager()->IsSoundDesignMode();
}

float BaseControllerHardwareHost::GetMapControllerTabValue() const
{
    return HasPresetManager() ? mController.GetPresetManager()->GetMapControllerTabValue() : 0.0f;
}

std::string BaseControllerHardwareHost::GetPresetPath(const JuceVelmoraLib::PresetDataId& inId) const
{
    if (!HasPresetManager() || !mController.GetPresetManager()->HasPresetBrowserController())
        return {};
    return mController.GetPresetManager()->GetPresetBrowserController()->GetPresetFilePath(inId);
}

std::string BaseControllerHardwareHost::SaveCurrentPresetBackup()
{
    std::string path;
    JuceVelmoraLib::IPresetManager* manager = mController.GetPresetManager();
    return manager != nullptr && manager->SaveCurrentStateToTempPreset(path) ? path : std::string();
}

IHardwareBrowser* BaseControllerHardwareHost::GetBrowser() const
{
    return HasPresetManager() && mController.GetPresetManager()->HasPresetBrowserController() ? mBrowser.get()
                                                                                              : nullptr;
}

std::string BaseControllerHardwareHost::GetSelectedControllerName() const
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    return manager != nullptr ? manager->GetCurrentControllerName() : std::string();
}

const MidiControllerDesc* BaseControllerHardwareHost::GetSelectedControllerDesc() const
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    if (manager == nullptr || manager->GetCurrentControllerName().empty())
        return nullptr;
    return &manager->FindController(manager->GetCurrentControllerName());
}

bool BaseControllerHardwareHost::HasPortName() const
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    return manager != nullptr && (!manager->GetInputPortName().empty() || !manager->GetOutputPortName().empty());
}

bool BaseControllerHardwareHost::PortCanSpeak() const
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    IMidiOutputPort* port = manager != nullptr ? manager->GetControllerPort() : nullptr;
    return port == nullptr || port->CanSpeak();
}

void BaseControllerHardwareHost::PortSendSoftDisconnect()
{
    const OutputMidiManager* manager = mController.GetMidiOutputManager();
    if (IMidiOutputPort* port = manager != nullptr ? manager->GetControllerPort() : nullptr)
        port->SendSoftDisconnect();
}

std::string BaseControllerHardwareHost::GetHostName() const
{
    return mController.GetHostApplicationName();
}

void BaseControllerHardwareHost::BrowsePresetFromHardware(int32_t inSteps, float /*inValue*/)
{
    mController.GetHardwareBrowsing().BrowsePreset(inSteps);
}

void BaseControllerHardwareHost::ValidatePresetFromHardware(bool inPressed)
{
    mController.GetHardwareBrowsing().ValidatePreset(inPressed);
}

void BaseControllerHardwareHost::BrowseFilterFromHardware(int32_t inSteps, float /*inValue*/, bool inFlag)
{
    mController.BrowseFilterFromHardware(inSteps, inFlag);
}

void BaseControllerHardwareHost::ValidateFilterFromHardware(bool inPressed)
{
    mController.GetHardwareBrowsing().ValidateFilter(inPressed);
}

void BaseControllerHardwareHost::ChangePartRange(int32_t inSteps)
{
    mController.GetHardwareBrowsing().IncrementPartKeyRange(inSteps);
}

void BaseControllerHardwareHost::ChangePartOctave(int32_t inPart, int32_t inSteps, bool inFlag)
{
    mController.GetHardwareBrowsing().IncrementPartTranspose(inPart, inSteps, inFlag);
}

void BaseControllerHardwareHost::ChangePartMidiChannel(int32_t inPart, int32_t inSteps)
{
    mController.GetHardwareBrowsing().IncrementPartMidiChannel(inPart, inSteps);
}

void BaseControllerHardwareHost::ToggleLikedFromHardware(bool inStopTimer)
{
    if (!HasPresetManager() || !mController.GetPresetManager()->HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    JuceVelmoraLib::PresetBrowserController& browser = *mController.GetPresetManager()->GetPresetBrowserController();
    if (inStopTimer)
        mController.GetMessageListener().StopTimer(BaseControllerMessageListener::kHardwareSyncTimer);
    const JuceVelmoraLib::BrowseNode* node = browser.GetCurrentBrowseNode();
    if (node != nullptr && node->mKind != JuceVelmoraLib::BrowseNodeKind::Item)
        return;
    JuceVelmoraLib::PresetBrowserModel* model = browser.GetModel();
    const JuceVelmoraLib::PresetDataId highlighted = browser.GetSelectedPresetId();
    const std::string path =
        model != nullptr && !highlighted.mName.empty() ? browser.FindPresetFilePath(highlighted, true) : std::string();
    if (path.empty())
        return;
    const bool liked = !browser.GetPresetInfoByPath(path).mLiked;
    const bool isCurrent = path == model->mCurrentPresetPath;
    browser.SetFavorite(model->GetPresetKeyFromPath(path), liked, isCurrent, browser.GetPendingRow(), true);
    JuceVelmoraLib::PresetDataId shown = highlighted;
    shown.mLiked = liked;
    OutputHWManager* hardware = mController.GetOutputHWManager();
    if (hardware == nullptr || !hardware->ShowLiked(liked, shown))
        browser.RefreshBrowserView();
}

void BaseControllerHardwareHost::ShowBrowserView()
{
    if (HasPresetManager() && mController.GetPresetManager()->HasPresetBrowserController())
        mController.GetPresetManager()->GetPresetBrowserController()->OpenLibraryPage();
}

void BaseControllerHardwareHost::ShowHardwareText(const std::string& /*inText*/)
{
    // The manager's text is for the editor's hardware line, which this editor does not have. The
    // preset manager's hardware texts go the other way (to the manager's display): handing this
    // one to them would overwrite the display the manager just sent.
}

void BaseControllerHardwareHost::AnnounceForAccessibility(const std::string& inText)
{
    PostAccessibilityAnnouncement(inText);
}

} // namespace Velmora::WrapperLib
