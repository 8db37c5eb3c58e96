#include "Midi/Controllers/Sorvik3/Screens/SV3ListScreens.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/OutputHWManager.h"

#include "Params/InstrumentTable.h"

#include <algorithm>
#include <cctype>

namespace Velmora::WrapperLib {

template class SV3ListView<std::monostate>;
template class SV3ListView<std::function<bool()>>;

using DeclarativeUI::e_void_int;
using FilterList = IHardwareBrowser::FilterList;
using namespace SV3;

namespace {

constexpr std::string_view kTitles[] = {"TYPES", "", "INSTRUMENTS", "GENRES", "BANKS"};

// The filter list of each mode.
constexpr FilterList kLists[] = {FilterList::kTypes, FilterList::kSubtypes, FilterList::kInstruments,
                                 FilterList::kCharacteristics, FilterList::kPacks};

} // namespace

//--- SV3BrowseFiltersScreen

SV3BrowseFiltersScreen::SV3BrowseFiltersScreen(const std::string& inName, OutputHWManager& ioManager)
    : SV3ListView(inName, "TYPES", ioManager), mManager(ioManager)
{
    ShownSignal().connect([this] { UpdateContent(false); });
    mFilterConnection = mControllerBrowser.mFilterInfoSignal.connect([this](const JuceVelmoraLib::BrowseDisplay& inInfo)
                                                                     { OnFilterInfo(inInfo); });
}

SV3BrowseFiltersScreen::~SV3BrowseFiltersScreen() = default;

void SV3BrowseFiltersScreen::UpdateContent(bool inDisplay)
{
    mList.mTitle = mFilteringMode == kSubtypes ? mSelectedType : std::string(kTitles[mFilteringMode]);
    mList.mRefreshEnabled = false;
    const std::string remembered =
        mList.mCursor < mList.mItems.size() ? mList.mItems[mList.mCursor].mLabel : std::string();
    mList.mItems.clear();
    mList.mCursor = 0;
    mList.mAnyItemHasIcon = false;
    mList.FullRefresh();
    if (mFilteringMode == kSubtypes)
        mList.mSideIcon = TypeIconFromName(mSelectedType);
    else
        mList.mSideIcon.reset();
    IHardwareBrowser& browser = mManager.RequireBrowser();
    const std::vector<std::string> names = mFilteringMode == kSubtypes
                                               ? browser.GetSubtypesOfType(mSelectedType)
                                               : browser.GetFilterItemNames(kLists[mFilteringMode]);
    bool added = false;
    for (const std::string& name : names)
    {
        if (name.empty())
            continue;
        AddFilterItem(name, remembered);
        added = true;
    }
    mHasItems = added;
    mList.mRefreshEnabled = true;
    if (inDisplay)
        Display(false);
}

void SV3BrowseFiltersScreen::AddFilterItem(const std::string& inName, const std::string& inRemembered)
{
    SV3ListItem<std::monostate> item{inName, {}, std::nullopt};
    if (mFilteringMode == kTypes)
        item.mIcon = TypeIconFromName(inName);
    else if (mFilteringMode == kInstruments)
    {
        const uint32_t key = GetInstrumentKeyFromName(mManager.RequireBrowser().GetCanonicalInstrumentName(inName));
        if (const std::optional<uint8_t> icon = InstrumentIconFromKey(key))
            item.mIcon = *icon;
    }
    mList.AddItem(std::move(item));
    if (mHasItems && !inRemembered.empty() && inRemembered == inName)
        SetSelected(inName);
}

void SV3BrowseFiltersScreen::SetSelected(const std::string& inLabel)
{
    if (inLabel.empty())
        return;
    const auto found = std::find_if(mList.mItems.begin(), mList.mItems.end(),
                                    [&inLabel](const auto& inItem) { return inItem.mLabel == inLabel; });
    if (found == mList.mItems.end())
    {
        VLOG_AT("controllers", CLog::kError, "Filter ", inLabel, " not found in list view");
        return;
    }
    const auto index = static_cast<size_t>(found - mList.mItems.begin());
    if (index == mList.mCursor)
        return;
    mList.MoveCursor(std::min(index, mList.mItems.size() - 1));
}

void SV3BrowseFiltersScreen::SetFilteringModeFromString(const std::string& inCategory)
{
    FilteringMode mode = mFilteringMode;
    switch (Hash(inCategory))
    {
    case Hash("Types"):
        mode = kTypes;
        break;
    case Hash("Instruments"):
        mode = kInstruments;
        break;
    case Hash("Genres"):
    case Hash("Characteristics"):
        mode = kGenres;
        break;
    case Hash("Sound Banks"):
        mode = kBanks;
        break;
    default:
        if (mFilteringMode == kSubtypes)
            return;
        if (mFilteringMode != kTypes)
        {
            VLOG_AT("controllers", CLog::kError, "Cannot set filtering mode to ", inCategory, ": unknown mode");
            return;
        }
        {
            const std::vector<std::string> types = mManager.RequireBrowser().GetFilterItemNames(FilterList::kTypes);
            if (std::find(types.begin(), types.end(), inCategory) == types.end())
            {
                VLOG_AT("controllers", CLog::kError, "Cannot set filtering mode to ", inCategory, ": unknown type");
                return;
            }
        }
        VLOG_AT("controllers", CLog::kDebug, "Setting selected type: ", inCategory);
        mSelectedType = inCategory;
        mode = kSubtypes;
        break;
    }
    if (mode == mFilteringMode)
        return;
    const bool backToTypes = mFilteringMode == kSubtypes && mode == kTypes;
    mFilteringMode = mode;
    UpdateContent(true);
    if (!backToTypes)
        mManager.mInFilterCategoryChange = true;
}

void SV3BrowseFiltersScreen::OnFilterInfo(const JuceVelmoraLib::BrowseDisplay& inInfo)
{
    SetFilteringModeFromString(inInfo.mTitle);
    if (mManager.mInFilterCategoryChange)
    {
        mManager.mInFilterCategoryChange = false;
        const int category = mManager.mFilterCategory;
        const std::string remembered = category >= 0 && category < static_cast<int>(mManager.mFilterSelections.size())
                                           ? mManager.mFilterSelections[static_cast<size_t>(category)].mItem
                                           : std::string();
        if (!remembered.empty() && remembered != inInfo.mItem)
        {
            SetSelected(remembered);
            const int32_t index = mManager.RequireBrowser().GetFilterItemIndex(kLists[mFilteringMode], remembered);
            mManager.BrowseFilter(index, 0.0f, false);
            return;
        }
    }
    SetSelected(inInfo.mItem);
}

void SV3BrowseFiltersScreen::DisplayImpl()
{
    if (mHasItems)
        mList.FullRefresh();
    else
        SendMessage(NoticeMsg({"No presets found", 0xFF000000u, true}, {"CLEAR BROWSING FILTERS", 0, false}));
}

bool SV3BrowseFiltersScreen::HandleControllerEvent(const ControllerEvent& inEvent)
{
    switch (inEvent.kind)
    {
    case ControllerEvent::kEncoderTurn:
        mManager.BrowseFilter(inEvent.steps, inEvent.value, true);
        return true;
    case ControllerEvent::kEncoderPress:
    {
        mManager.ValidateFilter(inEvent.pressed);
        const int category = mManager.mFilterCategory;
        if (mFilteringMode != kSubtypes && mList.mCursor < mList.mItems.size() &&
            !mList.mItems[mList.mCursor].mLabel.empty() && category >= 0 &&
            category < static_cast<int>(mManager.mFilterSelections.size()))
            mManager.mFilterSelections[static_cast<size_t>(category)].mItem = mList.mItems[mList.mCursor].mLabel;
        return true;
    }
    case ControllerEvent::kBackButton:
        if (!inEvent.pressed)
            return false;
        if (!mHasItems)
        {
            mControllerBrowser.SetState(0, true);
            mControllerBrowser.UndoState();
            return true;
        }
        if (mManager.ValidateFilterSelection())
            return true;
        mManager.RequireBrowser().FilterPresetList(true, true);
        return false;
    default:
        return SV3ListView::HandleControllerEvent(inEvent);
    }
}

//--- SV3PlaylistView

SV3PlaylistView::SV3PlaylistView(const std::string& inName, OutputHWManager& ioManager)
    : SV3ListView(inName, "Playlists", ioManager)
{
    for (std::string& name : ioManager.GetPlaylistNames())
        mList.mItems.push_back({std::move(name), {}, std::nullopt});
}

bool SV3PlaylistView::SetActivePlaylist(size_t /*inIndex*/)
{
    VLOG("controllers", CLog::kWarning, "SV3PlaylistView: setting the active playlist is not available yet");
    return true;
}

//--- SV3MoreMenu

SV3MoreMenu::SV3MoreMenu(const std::string& inName, OutputHWManager& ioManager, bool inIsMulti)
    : SV3ListView(inName, "Edit preset", ioManager), mManager(ioManager), mIsMulti(inIsMulti)
{
    RegisterSlot<void(int)>("SetIsMulti", e_void_int, [this](int inValue) { SetIsMulti(inValue); });
    mBrowsingConnection = mControllerBrowser.mBrowsingDisplayChanged.connect(
        [this]
        {
            if (IsEffectivelyVisible())
                UpdateTitle();
        });
    ShownSignal().connect(
        [this]
        {
            const IHardwareControllerHost* host = mManager.GetHost();
            mIsMulti = host != nullptr && host->HasPresetManager() &&
                       OutputHWManager::IsTwoPartPreset(host->GetLoadedPreset().mId);
            ResetListState(mIsMulti);
            UpdateTitle();
        });
    ResetListState(mIsMulti);
}

SV3MoreMenu::~SV3MoreMenu() = default;

void SV3MoreMenu::SetIsMulti(int inValue)
{
    if (!IsEffectivelyVisible())
        return;
    mIsMulti = inValue > 0;
    ResetListState(mIsMulti);
}

void SV3MoreMenu::UpdateTitle()
{
    const IHardwareControllerHost* host = mManager.GetHost();
    std::string title = host != nullptr && host->HasPresetManager() ? host->GetLoadedPreset().mId.mName : std::string();
    for (char& c : title)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    mList.mTitle = std::move(title);
    Display(false);
}

void SV3MoreMenu::ResetListState(bool inMulti)
{
    UpdateTitle();
    mList.mRefreshEnabled = false;
    mList.mItems.clear();
    mList.mCursor = 0;
    mList.mAnyItemHasIcon = false;
    mList.FullRefresh();
    MidiControllerBrowser& browser = mControllerBrowser;
    const auto add = [this](std::string inLabel, std::function<void()> inAction)
    {
        mList.AddItem({std::move(inLabel),
                       [action = std::move(inAction)]
                       {
                           action();
                           return true;
                       },
                       std::nullopt});
    };
    add("EDIT PRESET", [&browser] { browser.EnterEditingPreset(); });
    if (inMulti)
    {
        add("REPLACE PARTS", [&browser] { browser.OnHotswappedSlotChanged(1); });
        add("REMOVE PART 2", [&browser] { browser.EnterRemovingPart2(); });
    }
    else
        add("ADD PART 2", [&browser] { browser.OnHotswappedSlotChanged(2); });
    add("KEYBOARD SETTINGS", [&browser] { browser.EnterKeyboardSettings(); });
    mList.mRefreshEnabled = true;
    if (IsReady())
        Display(false);
}

bool SV3MoreMenu::SelectElement(size_t inIndex)
{
    if (inIndex >= mList.mItems.size())
        return false;
    VLOG_AT("controllers", CLog::kDebug, "Selected element ", inIndex, " => ", mList.mItems[inIndex].mLabel);
    return mList.mItems[inIndex].mData();
}

} // namespace Velmora::WrapperLib
