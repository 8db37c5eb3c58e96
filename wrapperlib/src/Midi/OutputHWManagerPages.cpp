// The pages the hardware-controller manager shows: browsing, filters, split point, the parts'
// key ranges, octave and MIDI channel, liked, and short messages.

#include "Midi/OutputHWManager.h"

#include "Midi/Controllers/MidiControllerBrowser.h"

#include "Params/InstrumentTable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Velmora::WrapperLib {

using JuceVelmoraLib::BrowseDisplay;
using JuceVelmoraLib::PresetData;
using JuceVelmoraLib::PresetDataId;

namespace {

std::string Byte(int inValue)
{
    return std::string(1, static_cast<char>(static_cast<uint8_t>(inValue)));
}

const std::string& SubtypeOrType(const PresetDataId& inId)
{
    return inId.mSubtype.empty() ? inId.mType : inId.mSubtype;
}

bool IsPlaylistEntry(const PresetDataId& inId)
{
    return inId.GetPlaylistPreset() > 0;
}

// A part identity of the record, part 1 first; null beyond its parts.
const PresetDataId* PartOf(const PresetData& inRecord, int inPart)
{
    if (inPart < 1 || static_cast<size_t>(inPart) > inRecord.mChildren.size())
        return nullptr;
    return &inRecord.mChildren[static_cast<size_t>(inPart - 1)];
}

int Truncate(float inValue, float inScale)
{
    return std::isfinite(inValue) ? static_cast<int>(inValue * inScale) : 0;
}

} // namespace

PresetData OutputHWManager::LoadedPreset() const
{
    return mHost != nullptr && mHost->HasPresetManager() ? mHost->GetLoadedPreset() : PresetData{};
}

std::string OutputHWManager::GetBrowsingPresetName(const PresetData& inRecord)
{
    const int target = RequireBrowser().GetTargetPart();
    std::string name;
    if (target == 0)
        name = inRecord.mId.mName;
    else if (mBrowsing)
        name = inRecord.mId.mName == LoadedPreset().mId.mName ? std::string() : inRecord.mId.mName;
    else if (const PresetData loaded = LoadedPreset(); const PresetDataId* part = PartOf(loaded, target))
        name = part->mName;
    if (name.empty())
        return target != 0 && IsSorVikMk3() ? inRecord.mId.mName : std::string("Browse to load");
    return name;
}

void OutputHWManager::UpdateBrowsingFlag(const PresetData& inRecord, bool inClearBrowsing)
{
    if (inClearBrowsing)
    {
        mBrowsing = false;
        return;
    }
    if (mHost == nullptr || !mHost->HasPresetManager())
        return;
    const int target = RequireBrowser().GetTargetPart();
    const PresetData loaded = mHost->GetLoadedPreset();
    const PresetDataId& record = inRecord.mId;
    if (const PresetDataId* part = PartOf(loaded, target); target != 0 && part != nullptr)
        mBrowsing = !record.IsSamePreset(*part);
    else if (loaded.mId.mInstrumentKey != 60 || IsTwoPartPreset(loaded.mId) || loaded.mChildren.empty())
        mBrowsing = !record.IsSamePreset(loaded.mId);
    else if (inRecord.mChildren.empty())
        mBrowsing = !record.IsSamePreset(loaded.mId.mMode != 1 ? loaded.mChildren[0] : loaded.mId);
    else
        mBrowsing = !inRecord.mChildren[0].IsSamePreset(loaded.mChildren[0]);
    // The last rule of the flag needs an identity flag that no preset records: it never applies.
}

void OutputHWManager::UpdateBrowsingDisplay(const PresetData& inRecord, bool inResetState, bool inClearBrowsing)
{
    if (mBrowser != nullptr && !mBrowser->AcceptsHardwareEvents())
        return;
    const PresetData record = inRecord;
    mBrowsingRecord = record;
    UpdateBrowsingFlag(record, inClearBrowsing);
    if (mBrowser != nullptr)
        UpdateTreeBrowsing(inResetState);
    else if (IsSorVikNanoMk3())
        UpdateCompactBrowsing(record, inResetState);
    else
        UpdateLegacyBrowsing(record);
}

void OutputHWManager::UpdateTreeBrowsing(bool inResetState)
{
    const PresetData loaded = LoadedPreset();
    const PresetData& shown = mBrowsing ? mBrowsingRecord : loaded;
    const bool twoPart = IsTwoPartPreset(shown.mId);
    mBrowser->mBrowsingDisplayChanged();
    mBrowser->mLikeChanged(shown.mId.mLiked ? 1 : 0);
    mBrowser->mIsCurrentPresetHighlighted(mBrowsing ? 1 : 0);
    mBrowser->mLoadedPresetName(loaded.mId.mName);
    mBrowser->mPresetMultiChanged(twoPart ? 1 : 0);
    mBrowser->UpdateAddPartButtonText();
    mBrowser->OnControlledSlotChanged(GetPartUnderControl());
    mBrowser->OnBrowsingInfoChanged(shown.mId);
    mBrowser->mShowSlotControls(twoPart && !mBrowsing ? 1 : 0);
    if (mOwnedBrowser)
        mOwnedBrowser->Display(true);
    if (inResetState)
        mBrowser->EnterBrowsingPresets();
}

void OutputHWManager::UpdateCompactBrowsing(const PresetData& inRecord, bool inResetState)
{
    if (!mBrowsing)
    {
        if (mTimers->IsRunning(kPartLEDTimer))
            mPartLEDPending = true;
        else
        {
            UpdatePartLEDState();
            SetButtonLEDsToLit();
            mTimers->Start(kPartLEDTimer, kPartLEDMs);
        }
    }
    if (inResetState)
        mSVN3Browser.GoTo(SVN3Browser::kBrowsingPresets);
    IHardwareBrowser& browser = RequireBrowser();
    const int target = browser.GetTargetPart();
    std::vector<uint8_t> title = target != 0 ? TitleMessage(42, mPartTargetText) : TitleMessage(0, std::string());
    Fields fields{{1, GetBrowsingPresetName(inRecord)}};
    if (target == 0 && GetRowKind() == SVN3Browser::kControllingPart)
    {
        fields.emplace_back(2, "Controlling Part " + std::to_string(mPartLEDState - 1));
        fields.emplace_back(3, Byte(9));
    }
    else if (!browser.IsPlaylistActive() && !IsPlaylistEntry(inRecord.mId))
    {
        fields.emplace_back(2, SubtypeOrType(inRecord.mId));
        fields.emplace_back(3, Byte(CategoryIcons(inRecord.mId.mType).second));
    }
    else
    {
        fields.emplace_back(2, GetPlaylistLines(mBrowsing, false).first);
        fields.emplace_back(3, std::string());
    }
    bool loadedFile = false;
    if (mHost != nullptr && mHost->HasPresetManager())
        loadedFile = std::filesystem::path(mHost->GetPresetPath(LoadedPreset().mId)) ==
                     std::filesystem::path(mHost->GetPresetPath(inRecord.mId));
    std::vector<uint8_t> screen = ScreenMessage(loadedFile ? kBrowsingLoadedScreen : kBrowsingScreen, fields);
    if (SVN3Browser::State* state = mSVN3Browser.GetCurrentState())
        state->RefreshButtons();
    SetScreens(std::move(screen), std::move(title), ButtonsMessage());
}

void OutputHWManager::UpdateLegacyBrowsing(const PresetData& inRecord)
{
    IHardwareBrowser& browser = RequireBrowser();
    if (browser.IsPlaylistActive() || IsPlaylistEntry(inRecord.mId))
    {
        const auto [first, second] = GetPlaylistLines(mBrowsing, true);
        SendDisplay(FieldMessage({{1, first}, {2, second}, {3, first}}), true);
        return;
    }
    const int target = browser.GetTargetPart();
    std::optional<int32_t> instrument;
    if (target != 0)
    {
        if (const PresetDataId* part = PartOf(inRecord, target))
            instrument = part->mInstrumentKey;
    }
    else
    {
        int32_t key = inRecord.mId.mInstrumentKey;
        if ((key == 1 || key == 50 || key == 60) && !IsTwoPartPreset(inRecord.mId))
        {
            key = inRecord.mId.GetInstrumentPart1() != 0 ? inRecord.mId.GetInstrumentPart1()
                                                         : inRecord.mId.GetInstrumentPart2();
            if (key == 0 && inRecord.mChildren.size() >= 2)
                key = inRecord.mChildren[0].mInstrumentKey != 0 ? inRecord.mChildren[0].mInstrumentKey
                                                                : inRecord.mChildren[1].mInstrumentKey;
        }
        instrument = key;
    }
    std::string instrumentText;
    if (instrument && *instrument >= 0 && *instrument <= 104)
        instrumentText = GetInstrumentNameFromKey(static_cast<uint32_t>(*instrument), false);
    if (target == 0 && instrumentText.empty())
        instrumentText = "Preset";
    const bool marked = !mBrowsing || inRecord.mId.mName == LoadedPreset().mId.mName;
    const std::string line1 = (marked ? "*" : " ") + GetBrowsingPresetName(inRecord);
    if (target != 0)
        instrumentText = "Part" + std::to_string(target) + " " + (instrumentText.empty() ? "Replace" : instrumentText);
    const std::string liked = target == 0 && inRecord.mId.mLiked ? GetLikedMarker() : std::string();
    SendDisplay(FieldMessage({{1, line1}, {2, instrumentText}, {3, SubtypeOrType(inRecord.mId)}, {4, liked}}), true);
}

void OutputHWManager::RefreshBrowsingDisplay(bool inResetState)
{
    // No preset manager, no loaded preset: an empty record would put "Browse to load" on the screen.
    if (mHost == nullptr || !mHost->HasPresetManager())
        return;
    UpdateBrowsingDisplay(mHost->GetLoadedPreset(), inResetState, true);
}

void OutputHWManager::ShowSelectedPreset()
{
    PresetData record;
    record.mId = RequireBrowser().MoveSelection(0);
    UpdateBrowsingDisplay(record, false, false);
}

void OutputHWManager::ShowBrowserPosition(int32_t inRow)
{
    PresetData record;
    record.mId = RequireBrowser().GetResultRowId(inRow);
    if (record.mId.mName.empty())
        return;
    UpdateBrowsingDisplay(record, false, false);
}

void OutputHWManager::BrowsePresets(int inSteps, bool inLoadAfterDelay)
{
    PresetData record;
    record.mId = RequireBrowser().MoveSelection(inSteps);
    UpdateBrowsingDisplay(record, false, false);
    if (inLoadAfterDelay)
        mTimers->Start(kLoadTimer, kLoadDelayMs);
}

bool OutputHWManager::NeedsDisplayRefresh() const
{
    return mHost != nullptr && mHost->HasPortName();
}

bool OutputHWManager::RefreshControllerDisplay(bool inFlag)
{
    IHardwareBrowser& browser = RequireBrowser();
    if (browser.IsFilterBrowsing())
    {
        if (!browser.HasFilterSelection())
            return inFlag;
        const BrowseDisplay info = browser.GetCurrentFilterInfo();
        if (!info.mItem.empty() && !info.mTitle.empty())
            ShowFilterInfo(info);
        return inFlag;
    }
    if (mBrowser != nullptr)
        mBrowser->ResetButtons(inFlag);
    RefreshBrowsingDisplay(browser.GetTargetPart() == 0);
    return inFlag;
}

void OutputHWManager::ReturnToPresetBrowsing()
{
    IHardwareBrowser& browser = RequireBrowser();
    if (mHost != nullptr && mHost->HasPortName())
    {
        browser.EnsureSelection();
        if (!CanSelectFilteringMode())
            ShowSelectedPreset();
    }
    if (IsCompactWithoutTree())
    {
        const bool toPart = GetRowKind() == SVN3Browser::kBrowsingFilters && browser.GetTargetPart() != 0;
        mSVN3Browser.GoTo(toPart ? SVN3Browser::kAddingOrReplacingPart : SVN3Browser::kBrowsingPresets);
    }
}

void OutputHWManager::ShowFilterInfo(const BrowseDisplay& inInfo)
{
    if (mBrowser != nullptr)
    {
        mBrowser->mFilterInfoSignal(inInfo);
        return;
    }
    if (IsSorVikNanoMk3())
    {
        if (GetRowKind() != SVN3Browser::kBrowsingFilters)
            return;
        if (inInfo.mItem.empty() && inInfo.mTitle.empty())
            return;
        std::vector<uint8_t> screen =
            ScreenMessage(kFilterScreen, {{1, inInfo.mItem}, {3, Byte(CategoryIcons(inInfo.mItem).first)}});
        std::vector<uint8_t> title = TitleMessage(CategoryIcons(inInfo.mTitle).second, inInfo.mTitle);
        if (SVN3Browser::State* state = mSVN3Browser.GetCurrentState())
            state->RefreshButtons();
        SetScreens(std::move(screen), std::move(title), ButtonsMessage());
        return;
    }
    IHardwareBrowser& browser = RequireBrowser();
    if (IsPemBrin3())
    {
        int icon = 0;
        if (mHost->HasPresetManager())
        {
            const auto category = browser.GetCurrentFilterCategory();
            icon = category && category->second == 2 ? 2 : 1;
        }
        ShowLegacyFilter(inInfo, false, true, icon);
    }
    else
        ShowLegacyFilter(inInfo, browser.IsPlaylistActive() ? browser.IsFilterBrowsing() : true, false, 0);
}

void OutputHWManager::ShowLegacyFilter(const BrowseDisplay& inInfo, bool inArrowsOnCategory, bool inArrowsOnEntry,
                                       int inIcon)
{
    std::string category = inInfo.mTitle.substr(0, 16);
    if (inArrowsOnCategory)
        category = "<" + CentreText(category, 14) + ">";
    std::string entry = ((inInfo.mIsCurrent ? "*" : "") + inInfo.mItem).substr(0, 16);
    if (inArrowsOnEntry && !entry.empty())
        entry = "<" + CentreText(entry, 14) + ">";
    else
        entry = CentreText(entry, 16);
    Fields fields{{1, category}, {2, entry}, {3, inInfo.mExtra.empty() ? category : inInfo.mExtra}};
    if (inIcon != 0)
        fields.emplace_back(4, "i" + Byte(inIcon));
    SendDisplay(FieldMessage(fields), true);
}

void OutputHWManager::SetFilterBrowsing(bool inOn)
{
    if (inOn == mFilterBrowsing)
        return;
    mFilterBrowsing = inOn;
    const bool compact = IsSorVikNanoMk3();
    const bool sorvik = IsSorVikMk3();
    if (inOn)
    {
        if (compact || sorvik)
        {
            IHardwareBrowser& browser = RequireBrowser();
            if (browser.IsPlaylistActive())
                return;
            if (browser.HasBrowserView() && !browser.IsFilterPanelShown())
            {
                mHost->ShowBrowserView();
                if (!(sorvik && browser.IsSecondPanelShown()))
                    browser.OpenFilterPanel();
            }
            if (compact && mBrowser == nullptr)
                mSVN3Browser.GoTo(SVN3Browser::kBrowsingFilters);
        }
        if (!sorvik)
            ShowFilterInfo(RequireBrowser().MoveFilterSelection(0, 0.0f, false));
        return;
    }
    if (!compact && !sorvik)
        return;
    IHardwareBrowser& browser = RequireBrowser();
    browser.StopFilterBrowsing(true);
    const bool toPart = browser.GetTargetPart() != 0;
    if (IsCompactWithoutTree())
        mSVN3Browser.GoTo(toPart ? SVN3Browser::kAddingOrReplacingPart : SVN3Browser::kBrowsingPresets);
    if (mBrowser != nullptr)
    {
        if (toPart)
            mBrowser->EnterSelectingPartPreset();
        else
            mBrowser->EnterBrowsingPresets();
    }
}

bool OutputHWManager::ValidateFilterSelection()
{
    const bool compact = IsSorVikNanoMk3();
    if (!(compact && GetRowKind() == SVN3Browser::kBrowsingFilters) && !IsSorVikMk3())
        return false;
    IHardwareBrowser& browser = RequireBrowser();
    const auto category = browser.GetCurrentFilterCategory();
    if (!browser.IsFilterBrowsing() && !(category && category->first == "Root"))
    {
        browser.ApplyFilterEntry();
        return true;
    }
    if (!compact)
        return false;
    mSVN3Browser.GoToBrowsing();
    return true;
}

void OutputHWManager::ShowSplitPoint(int inNote, bool inOn)
{
    const std::string name = !inOn ? std::string("Off") : inNote >= 128 ? std::string() : NoteName(inNote);
    if (mBrowser != nullptr)
    {
        ControllerEvent event;
        event.kind = ControllerEvent::kSplitPoint;
        event.splitPoint = (inNote & 0xFF) | (inOn ? 0x100 : 0);
        DispatchControllerEvent(event);
    }
    else if (IsSorVikNanoMk3())
        SendDisplay(ScreenMessage(kTwoLineScreen, {{1, "Split Point : " + name}, {2, ""}, {3, Byte(0)}}), true);
    else
        SendDisplay("Split Point:\n" + name, true);
}

void OutputHWManager::ShowSplitPointPrompt()
{
    Guarded("ShowSplitPointPrompt",
            [this]
            {
                if (IsSorVikNanoMk3())
                    SendDisplay(
                        ScreenMessage(kSplitPromptScreen, {{1, "Split point setting"},
                                                           {2, "Press a key to set split\nOr release button to edit"}}),
                        true);
            });
}

void OutputHWManager::ShowTwoLineMessage(const std::string& inLine1, const std::string& inLine2, int inIcon)
{
    Guarded("ShowTwoLineMessage",
            [&]
            {
                if (IsSorVikNanoMk3())
                    SendDisplay(ScreenMessage(kTwoLineScreen, {{1, inLine1}, {2, inLine2}, {3, Byte(inIcon)}}), true);
            });
}

bool OutputHWManager::ShowLiked(bool inLiked, const PresetDataId& inPreset)
{
    if (mBrowser != nullptr)
    {
        mBrowser->mLikeChanged(inLiked ? 1 : 0);
        return true;
    }
    if (mHost == nullptr)
        return false;
    const MidiControllerDesc* desc = mHost->GetSelectedControllerDesc();
    if (desc != nullptr && (desc->mFlags & MidiControllerDesc::kDontDisplayLikeAnimation) != 0)
        return false;
    const std::string text = (inLiked ? "Liked " : "Unliked ") + inPreset.mName;
    SendDisplay(FieldMessage({{1, text}, {2, ""}, {3, text}}), true);
    mTimers->Start(kLikedTimer, kLikedMs);
    return true;
}

void OutputHWManager::ShowPartsEditing()
{
    if (!IsSorVikNanoMk3())
        return;
    mSVN3Browser.GoTo(SVN3Browser::kEditingParts);
    std::vector<uint8_t> screen;
    std::vector<uint8_t> title;
    std::array<int, 4> notes{};
    bool complete = true;
    static constexpr std::string_view kNames[] = {"Slot1_LowNote", "Slot1_HighNote", "Slot2_LowNote", "Slot2_HighNote"};
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const std::optional<ParamId> id = Param(kNames[i]);
        if (!id)
        {
            complete = false;
            break;
        }
        notes[i] = std::clamp(Truncate(mHost->GetParamValue(*id), 128.0f), 0, 127);
    }
    if (complete)
    {
        const auto [low1, high1, low2, high2] = notes;
        std::optional<std::string> text;
        if (mPartRangeEditing)
        {
            static constexpr std::string_view kLabels[] = {
                "Part 1 Start: ", "Part 1 Stop: ", "Part 2 Start: ", "Part 2 Stop: "};
            if (mPartRangeCursor >= 0 && mPartRangeCursor <= 3)
                text = std::string(kLabels[mPartRangeCursor]) + NoteName(notes[static_cast<size_t>(mPartRangeCursor)]);
        }
        else if (low2 == high1 + 1)
            text = "Split Point: " + NoteName(high1);
        else if (low1 == high2 + 1)
            text = "Split Point: " + NoteName(low1);
        else
            text = "Multi Part";
        if (text)
            title = TitleMessage(0, *text);
        screen = ScreenMessage(kKeyRangeScreen, {{1, Byte(low1)},
                                                 {2, Byte(high1)},
                                                 {3, Byte(low2)},
                                                 {4, Byte(high2)},
                                                 {5, Byte(mPartRangeCursor)},
                                                 {6, Byte(mPartRangeEditing ? 1 : 0)}});
    }
    if (SVN3Browser::State* state = mSVN3Browser.GetCurrentState())
        state->RefreshButtons();
    SetScreens(std::move(screen), std::move(title), ButtonsMessage());
    UpdatePartLEDState();
}

void OutputHWManager::ShowPartOctave(int inPart)
{
    if (!IsSorVikNanoMk3())
        return;
    const std::optional<ParamId> id = Param(inPart == 1 ? "Slot1_TransposeOctave" : "Slot2_TransposeOctave");
    const int octave = id ? Truncate(mHost->GetParamValue(*id), 8.0f) - 4 : 0;
    std::vector<uint8_t> title = TitleMessage(0, "Editing part " + std::to_string(inPart));
    std::vector<uint8_t> screen = ScreenMessage(kPartSettingScreen, {{1, "Octave"}, {2, std::to_string(octave)}});
    if (SVN3Browser::State* state = mSVN3Browser.GetCurrentState())
        state->RefreshButtons();
    SetScreens(std::move(screen), std::move(title), ButtonsMessage());
}

void OutputHWManager::ShowPartMidiChannel(int inPart)
{
    if (!IsSorVikNanoMk3())
        return;
    std::string text = "0";
    if (const std::optional<ParamId> id = Param(inPart == 1 ? "Slot1_MidiChannel" : "Slot2_MidiChannel"))
    {
        const int channel = std::max(Truncate(mHost->GetParamValue(*id), 16.0f), 0);
        const ParamDescriptor* descriptor = mHost->GetDescriptor(*id);
        const size_t items = descriptor != nullptr ? descriptor->GetItemCount() : 0;
        // Held to the list: a value of 1 would read one past its end.
        text = items > 0 ? descriptor->mItemList->mTexts[std::min(static_cast<size_t>(channel), items - 1)]
                         : std::to_string(channel);
    }
    std::vector<uint8_t> title = TitleMessage(0, "Editing part " + std::to_string(inPart));
    std::vector<uint8_t> screen = ScreenMessage(kPartSettingScreen, {{1, "Midi Ch."}, {2, text}});
    if (SVN3Browser::State* state = mSVN3Browser.GetCurrentState())
        state->RefreshButtons();
    SetScreens(std::move(screen), std::move(title), ButtonsMessage());
}

void OutputHWManager::ShowRemovePart2Prompt()
{
    if (!IsSorVikNanoMk3())
        return;
    std::vector<uint8_t> screen = ScreenMessage(kRemovePartScreen, {{1, "Remove Part 2 ?"}, {3, Byte(10)}});
    if (SVN3Browser::State* state = mSVN3Browser.GetCurrentState())
        state->RefreshButtons();
    SetScreens(std::move(screen), {}, ButtonsMessage());
}

void OutputHWManager::ShowPartTarget(int inIndex)
{
    if (mBrowser != nullptr && inIndex <= 2)
        mBrowser->mHotswappedSlotChanged(inIndex);
    if (inIndex == 0)
    {
        RefreshBrowsingDisplay(true);
        return;
    }
    const int target = RequireBrowser().GetTargetPart();
    const PresetData loaded = LoadedPreset();
    const PresetDataId* part = PartOf(loaded, target);
    const bool replacing = (target == 1 || target == 2) && part != nullptr && part->mInstrumentKey != 0;
    mPartTargetText = (replacing ? "Replacing Part " : "Adding Part ") + std::to_string(target);
    if (mBrowser != nullptr)
    {
        mBrowser->UpdateAddPartButtonText();
        mBrowser->mSetTextForAddOrReplaceSlot(mPartTargetText);
        mBrowser->EnterSelectingPartPreset();
    }
    else if (IsSorVikNanoMk3())
        mSVN3Browser.GoTo(SVN3Browser::kAddingOrReplacingPart);
}

void OutputHWManager::OnCurrentPartChanged()
{
    const float tab = mHost != nullptr ? mHost->GetMapControllerTabValue() : 0.0f;
    const int part = Truncate(tab, 3.0f);
    const int controlled = std::clamp(part, 0, 2);
    if (mBrowser != nullptr)
        mBrowser->OnControlledSlotChanged(controlled);
    if (!IsCompactWithoutTree())
        return;
    UpdatePartLEDState();
    const bool controlling = part > 0 && RequireBrowser().GetTargetPart() == 0 && IsTwoPartPreset(LoadedPreset().mId);
    if (controlling)
        mSVN3Browser.GoTo(SVN3Browser::kControllingPart);
    mPresetModified = mHost->IsPresetModified();
    const PresetData record = mBrowsingRecord;
    UpdateBrowsingDisplay(record, false, false);
    if (controlling)
        SendDisplay(ScreenMessage(kTwoLineScreen,
                                  {{1, "Controlling P" + std::to_string(controlled)}, {2, "Long press to edit"}}),
                    true);
}

void OutputHWManager::ShowPartTranspose(int inPart, const std::string& inValue, bool inTranspose, int inRawValue)
{
    Guarded("ShowPartTranspose",
            [&]
            {
                if (mBrowser != nullptr)
                {
                    ControllerEvent event;
                    event.kind = ControllerEvent::kPartTranspose;
                    event.part = inPart;
                    event.text = inValue;
                    event.transpose = inTranspose;
                    event.rawValue = inRawValue;
                    DispatchControllerEvent(event);
                    UpdateShortcutLEDColors();
                    return;
                }
                SendDisplay("Part " + std::to_string(inPart) + (inTranspose ? " Transp" : " Oct") + ":\n" + inValue,
                            true);
            });
}

std::pair<std::string, std::string> OutputHWManager::GetPlaylistLines(bool inBrowsing, bool inWithEntry)
{
    IHardwareBrowser& browser = RequireBrowser();
    if (inBrowsing)
        return {browser.GetPlaylistTitle(), browser.GetPlaylistHighlightedEntryText()};
    std::pair<std::string, std::string> lines = browser.GetPlaylistCurrentTexts();
    if (inWithEntry)
        lines.second = browser.GetPlaylistSelectedEntryText();
    return lines;
}

} // namespace Velmora::WrapperLib
