#include "jucevelmoralib/src/presets/Preset/PresetMultiLoaderComponent.h"

#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/Preset/PresetLoaderComponent.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "Params/Undo/IUndoSystem.h"
#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <stdexcept>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Preset/PresetMultiLoaderComponent.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

using DeclarativeUI::ButtonBase;
using DeclarativeUI::SmartComponent;

constexpr const char* kLog = "gui";

bool IsMultiPartInstrument(int inKey)
{
    return inKey == 1 || inKey == 50 || inKey == 60;
}

// The last part index of a multi-part preset listed part by part; -1 when it is not listed so.
int LastPartIndex(int inInstrumentKey)
{
    const auto count = static_cast<int>(GetInstrumentPartCount(static_cast<uint32_t>(inInstrumentKey)));
    return count > 0 ? count - 1 : -1;
}

// The item number of "Create New group" when every group id is in use: one past the groups' items.
int NewGroupItemWhenFull(size_t inSingles)
{
    return static_cast<int>(inSingles) + 1;
}

// Closes an undo step opened here however the operation ends.
class StepScope
{
public:
    StepScope(IUndoSystem* inUndo, const std::string& inName)
        : mUndo(inUndo != nullptr && !inUndo->IsInTransaction() ? inUndo : nullptr)
    {
        if (mUndo != nullptr)
            mUndo->BeginTransaction(inName, 1);
    }
    ~StepScope()
    {
        if (mUndo != nullptr)
            mUndo->EndTransaction(false);
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    IUndoSystem* mUndo;
};

// Parameter writes of the current slot from a preset: the wrapper is checked before the loading state
// rises, and the state falls however the writes end.
struct LoadingPhase
{
    explicit LoadingPhase(IPresetManager& ioManager)
        : mManager(ioManager),
          mWrapper((ioManager.EnsurePresetParamWrapper(), *ioManager.GetPresetParamWrapper())),
          mSlot(ioManager.mCurrentSlot)
    {
        mManager.SetPresetLoading(true, mSlot);
        mWrapper.SetChangeSourcePresetLoad();
    }
    ~LoadingPhase() { mManager.SetPresetLoading(false, mSlot); }
    LoadingPhase(const LoadingPhase&) = delete;
    LoadingPhase& operator=(const LoadingPhase&) = delete;

    IPresetManager& mManager;
    IPresetParamWrapper& mWrapper;
    const int mSlot;
};

} // namespace

const DeclarativeUI::SlotRow<PresetMultiLoaderComponent> PresetMultiLoaderComponent::kSlots[] = {
    {"presetchanged", &PresetMultiLoaderComponent::OnPresetChanged},
    {"presetmodified", &PresetMultiLoaderComponent::OnPresetModified},
    {"EditPreviousGroup", &PresetMultiLoaderComponent::EditPreviousGroup},
    {"EditNextGroup", &PresetMultiLoaderComponent::EditNextGroup},
    {"SetSingleName", &PresetMultiLoaderComponent::SetSingleNameSlot},
};

PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& inName, IPresetManager& ioManager,
                                                       const PresetMultiLoaderAttributes& inAttributes, unsigned inSlot)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      PresetMultiLoaderAttributes(inAttributes),
      mPresetManager(ioManager),
      mSlot(inSlot)
{
    mPresetManager.AddListener(this);
    RegisterSignal("Children_State_Changed", DeclarativeUI::e_void_int_int, &mChildrenStateChanged);
    RegisterSignal("CurrentGroupChanged_PresetName", DeclarativeUI::e_void_string, &mCurrentGroupNameChanged);
    RegisterSignal("CurrentGroupChanged_Id", DeclarativeUI::e_void_string, &mCurrentGroupIdChanged);
    RegisterSignal("SingleWasReset", DeclarativeUI::e_void_int, &mSingleWasReset);
    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void PresetMultiLoaderComponent::OnPresetChanged(const std::string& inName)
{
    LoadPresetIntoGroup(inName);
}

void PresetMultiLoaderComponent::OnPresetModified(int inIndex)
{
    mPresetManager.SetPresetModified(true);
    if (mPresetManager.HasListeners())
    {
        mPresetManager.mNotifiedPresetId = mPresetManager.mCurrentPresetId;
        mPresetManager.mNotifiedSlot = inIndex;
        mPresetManager.mNotifiedPart = -1;
        mPresetManager.NotifyListeners(IPresetManager::kEventPresetPartChanged);
    }
    RefreshSingleName(inIndex);
}

void PresetMultiLoaderComponent::EditPreviousGroup(const std::string&)
{
    ChangeCurrentGroup(-1);
}

void PresetMultiLoaderComponent::EditNextGroup(const std::string&)
{
    ChangeCurrentGroup(1);
}

void PresetMultiLoaderComponent::SetSingleNameSlot(const std::string& inName, int inSingle)
{
    SetSingleName(inName, inSingle);
}

PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    mLoaderConnections.clear();
    for (const SingleEntry& single : mSingles)
        for (SmartComponent* child :
             std::initializer_list<SmartComponent*>{single.mPreviousButton, single.mNextButton, single.mSaveButton,
                                                    single.mResetButton, single.mSingleButton, single.mGroupLabel})
            if (child != nullptr)
                child->RemoveListener(this);
    mPresetManager.RemoveListener(this);
    // An open save popup would report its close or its save to this loader.
    if (mSavePopup != nullptr)
        mSavePopup->ForgetListener(this);
}

std::unique_ptr<PresetMultiLoaderComponent> PresetMultiLoaderComponent::Create(const XmlNode& inNode,
                                                                               const std::string& inName,
                                                                               IPresetManager& ioManager,
                                                                               DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    PresetMultiLoaderAttributes attributes;
    attributes.mNbChild =
        XMLUtils::GetRequiredAttribute<int32_t>("nb-child", &inNode, reader.GetStyle(), ioShared.GetDoubleConstants(),
                                                XMLUtils::kNoIntMaximum, {}, XMLUtils::ContextPrefix::kWhenNotEmpty);
    if (reader.Has("single-type"))
        attributes.mSingleType = reader.Raw("single-type");
    attributes.mResetPresetName = reader.Raw("reset-preset-name");
    return std::make_unique<PresetMultiLoaderComponent>(inName, ioManager, attributes,
                                                        static_cast<unsigned>(std::max(ioShared.GetSlotIndex(), 0)));
}

void PresetMultiLoaderComponent::BuildSingleEntries()
{
    if (!mSingles.empty() || mNbChild <= 0)
        return;
    for (int i = 0; i < mNbChild; ++i)
    {
        const std::string n = std::to_string(i + 1);
        SingleEntry single;
        single.mIndex = i;
        const auto button = [&](const std::string& inName)
        {
            auto* found = dynamic_cast<ButtonBase*>(GetChild(inName + n));
            if (found != nullptr)
                found->AddListener(this);
            return found;
        };
        single.mSingleButton = button("PresetMultiLoader_Button_Single");
        single.mPreviousButton = button("PresetMultiLoader_Button_previous");
        single.mNextButton = button("PresetMultiLoader_Button_next");
        single.mSaveButton = button("PresetMultiLoader_Button_save");
        single.mResetButton = button("PresetMultiLoader_Button_reset");
        single.mGroupLabel = GetChild("PresetMultiLoader_SC_Group" + n);
        if (single.mGroupLabel != nullptr)
            single.mGroupLabel->AddListener(this);
        single.mLoader = dynamic_cast<PresetLoaderComponent*>(GetChild("PresetMultiLoader_Preset_Single" + n));
        if (single.mLoader == nullptr)
            VELMORA_THROW_FILE("The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single" + n);
        single.mLoader->mPopupMenu.mShowFilterSection = false;
        DeclarativeUI::SignalInfo info;
        if (!single.mLoader->GetSignal("ComponentChanged", info) || info.type != DeclarativeUI::e_void_string)
            VELMORA_THROW_FILE(
                "Cannot connect signal ComponentChanged from PresetLoaderComponent to slot presetchanged "
                "from PresetMultiLoaderComponent");
        mLoaderConnections.emplace_back(
            boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
                ->connect([this](const std::string& inName) { LoadPresetIntoGroup(inName); }));
        mSingles.push_back(single);
    }
}

void PresetMultiLoaderComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mSavePopup = &DeclarativeUI::GetRequiredComponentAs<PresetSavePopup>(ioShared, "PresetSavePopup");
    const bool resets = std::any_of(mSingles.begin(), mSingles.end(),
                                    [](const SingleEntry& inSingle) { return inSingle.mResetButton != nullptr; });
    if (resets)
        mMessagePopup = &DeclarativeUI::GetRequiredComponentAs<MessagePopup>(
            ioShared, "MessagePopup", "PresetMultiLoaderComponent", "Required if you have Reset buttons.");
    OnCurrentPresetChanged();
}

const PresetDataId& PresetMultiLoaderComponent::MainIdentity() const
{
    if (mSlot >= 1 && mSlot <= mPresetManager.mCurrentParts.size())
        return mPresetManager.mCurrentParts[mSlot - 1];
    return mPresetManager.mCurrentPresetId;
}

const std::vector<PresetDataId>& PresetMultiLoaderComponent::PartList() const
{
    if (mSlot >= 1 && mSlot <= mPresetManager.mSlotParts.size())
        return mPresetManager.mSlotParts[mSlot - 1];
    return mPresetManager.mCurrentParts;
}

void PresetMultiLoaderComponent::OnPresetManagerChanged()
{
    VLOG(kLog, CLog::kNotice, "PresetMultiLoaderComponent : the preset manager has changed ");
    OnCurrentPresetChanged();
}

void PresetMultiLoaderComponent::OnCurrentPresetChanged()
{
    const PresetDataId& main = MainIdentity();
    const std::vector<PresetDataId>& parts = PartList();
    VLOG(kLog, CLog::kNotice, "PresetMultiLoaderComponent : the current preset has changed ",
         PresetDataIdToString(main));
    const bool hasParts = !parts.empty();
    for (SingleEntry& single : mSingles)
    {
        single.mPresetId =
            static_cast<size_t>(single.mIndex) < parts.size() ? parts[static_cast<size_t>(single.mIndex)] : main;
        single.mLoader->SetSelection(single.mPresetId, false);
        single.mLoader->setEnabled(hasParts);
        for (SmartComponent* child :
             std::initializer_list<SmartComponent*>{single.mNextButton, single.mPreviousButton, single.mSaveButton,
                                                    single.mResetButton, single.mGroupLabel})
            if (child != nullptr)
                hasParts ? child->Show() : child->Hide();
    }
    mCurrentGroup = -1;
    std::vector<const SingleEntry*> seen;
    for (SingleEntry& single : mSingles)
    {
        if (main.mMode != 1)
            single.mGroupId = 0;
        else
        {
            const auto first = single.mGroupLabel == nullptr
                                   ? seen.end()
                                   : std::find_if(seen.begin(), seen.end(),
                                                  [&](const SingleEntry* inOther)
                                                  { return inOther->mPresetId.mName == single.mPresetId.mName; });
            if (first != seen.end())
                single.mGroupId = static_cast<int>(first - seen.begin());
            else
            {
                single.mGroupId = static_cast<int>(seen.size());
                seen.push_back(&single);
            }
        }
        if (single.mGroupLabel != nullptr)
        {
            single.mGroupLabel->SetText(std::to_string(single.mGroupId + 1));
            single.mGroupLabel->repaint();
        }
    }
    if (!mSingles.empty())
        mCurrentGroup = mSingles.front().mGroupId;
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::SendSingleStateChanged()
{
    VLOG(kLog, CLog::kNotice, "PresetMultiLoaderComponent : send single state changed ");
    const bool multi = MainIdentity().mMode == 1;
    for (const SingleEntry& single : mSingles)
        mChildrenStateChanged(single.mIndex,
                              multi ? (single.mGroupId == mCurrentGroup ? 1 : 0) : (single.mIndex == 0 ? 1 : 0));
    const auto current =
        std::find_if(mSingles.begin(), mSingles.end(),
                     [this](const SingleEntry& inSingle) { return inSingle.mGroupId == mCurrentGroup; });
    if (current == mSingles.end())
        return;
    mCurrentGroupNameChanged(current->mPresetId.mName + (mPresetManager.IsPresetModified() ? "*" : ""));
    mCurrentGroupIdChanged(std::to_string(current->mGroupId + 1));
}

void PresetMultiLoaderComponent::LoadPresetIntoGroup(const std::string& inLoaderName)
{
    const auto found = std::find_if(mSingles.begin(), mSingles.end(),
                                    [&](const SingleEntry& inSingle)
                                    { return inSingle.mLoader->getName().toStdString() == inLoaderName; });
    if (found == mSingles.end())
        return;
    const int group = found->mGroupId;
    const PresetDataId id = found->mLoader->mPopupMenu.mSelectedPresetId;
    const int part = found->mLoader->mPopupMenu.mSelectedPart;
    if (id.mMode == 1 && part == -1)
    {
        VLOG(kLog, CLog::kError, "Cannot copy a complete multi into a part of a multi");
        return;
    }
    StepScope step(mPresetManager.GetUndoSystem(), "Group " + std::to_string(group + 1) + " Load : " + id.mName);
    bool loaded = false;
    for (SingleEntry& single : mSingles)
    {
        if (single.mGroupId != group)
            continue;
        // A preset that cannot be read (its file gone) leaves the single showing what it still plays.
        if (!mPresetManager.LoadSinglePresetIntoSlot(id, part, single.mIndex))
        {
            single.mLoader->SetSelection(single.mPresetId, false);
            continue;
        }
        single.mLoader->SetSelection(id, false);
        single.mPresetId = id;
        loaded = true;
    }
    if (!loaded)
    {
        VLOG(kLog, CLog::kError, "PresetMultiLoaderComponent : cannot load ", PresetDataIdToString(id));
        return;
    }
    WriteSinglesToPresetManager();
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::WriteSinglesToPresetManager()
{
    IPresetManager& manager = mPresetManager;
    const int slot = manager.mCurrentSlot;
    const bool partOfPart = IsMultiPartInstrument(manager.mCurrentPresetId.mInstrumentKey) && slot >= 1 &&
                            static_cast<size_t>(slot) <= manager.mCurrentParts.size() &&
                            static_cast<size_t>(slot) <= manager.mSlotParts.size();
    std::vector<PresetDataId>& target =
        partOfPart ? manager.mSlotParts[static_cast<size_t>(slot - 1)] : manager.mCurrentParts;
    for (size_t i = 0; i < mSingles.size() && i < target.size(); ++i)
        target[i] = mSingles[i].mPresetId;
    manager.SetPresetModified(true);
    if (manager.HasListeners())
    {
        manager.mNotifiedPresetId = manager.mCurrentPresetId;
        manager.mNotifiedSlot = slot;
        manager.mNotifiedPart = -1;
        manager.NotifyListeners(IPresetManager::kEventPresetPartChanged);
    }
}

std::vector<PresetMultiLoaderComponent::SingleEntry> PresetMultiLoaderComponent::BuildGroupTable() const
{
    std::vector<SingleEntry> table(mSingles.size());
    for (const SingleEntry& single : mSingles)
    {
        if (single.mGroupId < 0 || static_cast<size_t>(single.mGroupId) >= table.size())
            continue; // never after a refresh; such a single joins no group
        SingleEntry& entry = table[static_cast<size_t>(single.mGroupId)];
        if (entry.mGroupId == -1)
            entry = single;
        else if (single.mSingleButton != nullptr && single.mSingleButton->IsToggled())
            entry.mSingleButton = single.mSingleButton;
    }
    return table;
}

void PresetMultiLoaderComponent::ChangeCurrentGroup(int inDirection)
{
    const std::vector<SingleEntry> table = BuildGroupTable();
    const auto enabled = [](const SingleEntry& inEntry)
    { return inEntry.mGroupId != -1 && (inEntry.mSingleButton == nullptr || inEntry.mSingleButton->IsToggled()); };
    const auto candidate = [&](const SingleEntry& inEntry)
    { return enabled(inEntry) && inEntry.mGroupId != mCurrentGroup; };
    const auto current = std::find_if(table.begin(), table.end(),
                                      [this](const SingleEntry& inEntry) { return inEntry.mGroupId == mCurrentGroup; });
    const bool hasCurrent = current != table.end() && mCurrentGroup != -1;
    if (inDirection == 0)
    {
        if (hasCurrent && enabled(*current))
        {
            SendSingleStateChanged();
            return;
        }
        VLOG(
            kLog, CLog::kNotice,
            "PresetMultiLoaderComponent : No enabled voice with current group id - we have to change the active one's");
        inDirection = 1;
    }
    std::vector<SingleEntry>::const_iterator found = table.end();
    if (inDirection > 0)
    {
        const auto start = hasCurrent ? current + 1 : table.begin();
        found = std::find_if(start, table.end(), candidate);
        if (found == table.end() && hasCurrent)
        {
            found = std::find_if(table.begin(), current, candidate);
            if (found == current)
                found = table.end();
        }
    }
    else
    {
        const auto rbegin = std::make_reverse_iterator(hasCurrent ? current : table.end());
        auto back = std::find_if(rbegin, table.rend(), candidate);
        if (back == table.rend() && hasCurrent)
        {
            const auto stop = std::make_reverse_iterator(current + 1);
            back = std::find_if(table.rbegin(), stop, candidate);
            if (back == stop)
                back = table.rend();
        }
        if (back != table.rend())
            found = std::prev(back.base());
    }
    if (found != table.end())
    {
        mCurrentGroup = found->mGroupId;
        SendSingleStateChanged();
    }
    else if (hasCurrent)
        SendSingleStateChanged();
    else
        VLOG(kLog, CLog::kNotice, "PresetMultiLoaderComponent : No free group - dont change the active one's");
}

PresetDataId PresetMultiLoaderComponent::GetSinglePresetId(int inIndex) const
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mSingles.size())
        return {};
    return mSingles[static_cast<size_t>(inIndex)].mLoader->mPopupMenu.mSelectedPresetId;
}

PresetDataId PresetMultiLoaderComponent::SaveIdentity(int inIndex) const
{
    PresetDataId id = GetSinglePresetId(inIndex);
    // A reset leaves the loader without a preset; the single's own still names its instrument.
    if (id.mInstrumentKey == 0 && inIndex >= 0 && static_cast<size_t>(inIndex) < mSingles.size())
        id.mInstrumentKey = mSingles[static_cast<size_t>(inIndex)].mPresetId.mInstrumentKey;
    return id;
}

void PresetMultiLoaderComponent::RefreshSingleName(int inIndex)
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mSingles.size())
        return;
    SingleEntry& single = mSingles[static_cast<size_t>(inIndex)];
    const std::string text = single.mLoader->GetShownText();
    const std::string mark = mPresetManager.IsPresetModified() ? "*" : "";
    const bool alreadyMarked = mark.size() == 1 && !text.empty() && text.ends_with(mark);
    single.mLoader->RefreshModifiedMark();
    for (SingleEntry& other : mSingles)
        if (&other != &single && other.mGroupId == single.mGroupId)
            other.mLoader->RefreshModifiedMark();
    if (!alreadyMarked && single.mGroupId == mCurrentGroup)
        mCurrentGroupNameChanged(single.mPresetId.mName + mark);
}

void PresetMultiLoaderComponent::OnPresetPartChanged(const PresetDataId& /*inId*/, int inSlot, int inPart)
{
    if (inPart != -1 && inSlot == static_cast<int>(mSlot))
        RefreshSingleName(inPart);
}

void PresetMultiLoaderComponent::StepSingle(int inSingle, bool inNext)
{
    if (inSingle < 0 || static_cast<size_t>(inSingle) >= mSingles.size())
        return;
    SingleEntry& ioSingle = mSingles[static_cast<size_t>(inSingle)];
    PresetPopupMenu& menu = ioSingle.mLoader->mPopupMenu;
    if (menu.mRows.empty())
        menu.ShowPopupMenu(0, false);
    const PresetDataId& selected = menu.mSelectedPresetId;
    const bool partwise = menu.mMode == 0 && selected.mMode == 1;
    const int wantedPart = inNext ? LastPartIndex(menu.mInstrumentKey) : 0;
    const auto current = std::find_if(menu.mRows.begin(), menu.mRows.end(),
                                      [&](const PresetPopupRow& inRow)
                                      { return inRow.id == selected && (!partwise || inRow.part == wantedPart); });
    if (current == menu.mRows.end())
        return;
    if (inNext ? current + 1 == menu.mRows.end() : current == menu.mRows.begin())
        return;
    const PresetDataId next = (inNext ? current + 1 : current - 1)->id;
    menu.mSelectedPart = 0;
    ioSingle.mLoader->SetSelection(next, false);
    LoadPresetIntoGroup(ioSingle.mLoader->getName().toStdString());
}

void PresetMultiLoaderComponent::onSmartComponentClicked(SmartComponent* inSender, const juce::MouseEvent& /*inEvent*/)
{
    for (SingleEntry& single : mSingles)
    {
        if (inSender == single.mSingleButton)
            return ChangeCurrentGroup(0);
        if (inSender == single.mPreviousButton)
            return StepSingle(single.mIndex, false);
        if (inSender == single.mNextButton)
            return StepSingle(single.mIndex, true);
        if (inSender == single.mGroupLabel)
            return ShowGroupMenu(single.mIndex);
        if (inSender == single.mResetButton)
            return ShowResetConfirmation(single.mIndex);
        if (inSender == single.mSaveButton && mSavePopup != nullptr)
        {
            mSavingSingle = single.mIndex;
            mSavePopup->Open(SaveIdentity(single.mIndex), this, single.mIndex + 1);
            mSavePopup->Show();
            return;
        }
    }
}

void PresetMultiLoaderComponent::OnSavePreset(PresetDataId& ioId, bool /*inOverwrite*/)
{
    const int index = mSavingSingle;
    if (index >= 0 && static_cast<size_t>(index) < mSingles.size() && !ioId.mName.empty() && !ioId.mBank.empty())
    {
        mPresetManager.EnsurePresetParamWrapper();
        IPresetParamWrapper& wrapper = *mPresetManager.GetPresetParamWrapper();
        const int slot = mPresetManager.mCurrentSlot;
        PresetData preset;
        for (uint32_t id : wrapper.GetParamIds(static_cast<uint32_t>(std::max(slot, 0))))
            wrapper.StoreParamInPreset(preset, id);
        if (slot != 0)
        {
            preset.mId.mInstrumentKey = 13;
            preset.mId.mMode = 1;
            preset.mChildren.assign(12, PresetDataId());
            preset.mChildLists.assign(12, {});
            mPresetManager.ConvertQuillBaySlotToPluginSingle(preset, slot, false);
        }
        // A single preset holds its sound in the first part's place; the single's own instrument
        // names the parts.
        preset.mId = SaveIdentity(index);
        if (index != 0)
            mPresetManager.ConvertPresetChildXToChildY(preset, index, 0);
        preset.mId = ioId;
        preset.mId.mMode = 0;
        preset.mChildren.clear();
        preset.mChildLists.clear();
        preset.mId.mInstrumentVersion = wrapper.GetInstrumentVersion(preset.mId.mInstrumentKey);
        if (mPresetManager.SavePresetFileAndUpdatePresetList(preset))
        {
            SingleEntry& single = mSingles[static_cast<size_t>(index)];
            single.mLoader->mPopupMenu.mSelectedPart = 0;
            single.mLoader->SetSelection(ioId, false);
            LoadPresetIntoGroup(single.mLoader->getName().toStdString());
        }
    }
    OnCurrentPresetChanged();
}

juce::PopupMenu PresetMultiLoaderComponent::BuildGroupMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    int firstFree = -1;
    const std::vector<SingleEntry> table = BuildGroupTable();
    for (size_t j = 0; j < table.size(); ++j)
    {
        if (table[j].mGroupId == -1)
        {
            if (firstFree == -1)
                firstFree = static_cast<int>(j);
            continue;
        }
        menu.addItem(static_cast<int>(j) + 1,
                     ToJuceText("G" + std::to_string(j + 1) + ": " + table[j].mPresetId.mName));
    }
    menu.addSeparator();
    // Never 0, which the toolkit's menu keeps for a dismissal and never returns for a pick.
    menu.addItem(firstFree != -1 ? firstFree + 1 : NewGroupItemWhenFull(table.size()), "Create New group");
    return menu;
}

void PresetMultiLoaderComponent::ShowGroupMenu(int inSingle)
{
    juce::PopupMenu::Options options;
    if (static_cast<size_t>(inSingle) < mSingles.size() && mSingles[static_cast<size_t>(inSingle)].mGroupLabel)
        options = options.withTargetComponent(mSingles[static_cast<size_t>(inSingle)].mGroupLabel);
    juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
    PickFromMenu(BuildGroupMenu(), options,
                 [self, inSingle, full = NewGroupItemWhenFull(mSingles.size())](int inResult)
                 {
                     if (self == nullptr)
                         return;
                     if (inResult == full)
                         self->CreateGroupFor(inSingle);
                     else
                         self->AssignGroupId(inSingle, inResult - 1);
                 });
}

void PresetMultiLoaderComponent::CreateGroupFor(int inSingle)
{
    if (inSingle < 0 || static_cast<size_t>(inSingle) >= mSingles.size())
        return;
    const std::vector<SingleEntry> table = BuildGroupTable();
    const auto free =
        std::find_if(table.begin(), table.end(), [](const SingleEntry& inEntry) { return inEntry.mGroupId == -1; });
    if (free != table.end())
        return AssignGroupId(inSingle, static_cast<int>(free - table.begin()));
    // Each single is alone in its group: only a shared preset name would join it to another.
    const SingleEntry& single = mSingles[static_cast<size_t>(inSingle)];
    if (single.mGroupId >= 0 && SharesNameOutside(single, single.mGroupId))
        MoveSingle(inSingle, single.mGroupId, -1);
}

void PresetMultiLoaderComponent::AssignGroupId(int inSingle, int inGroup)
{
    if (inSingle < 0 || static_cast<size_t>(inSingle) >= mSingles.size())
        return;
    const int previous = mSingles[static_cast<size_t>(inSingle)].mGroupId;
    const std::vector<SingleEntry> table = BuildGroupTable();
    // A dismissed menu or the same group records nothing: its undo would copy a voice over this one.
    if (inGroup < 0 || static_cast<size_t>(inGroup) >= table.size() || inGroup == previous)
        return;
    MoveSingle(inSingle, inGroup, table[static_cast<size_t>(inGroup)].mIndex);
}

void PresetMultiLoaderComponent::MoveSingle(int inSingle, int inGroup, int inSource)
{
    SingleEntry& single = mSingles[static_cast<size_t>(inSingle)];
    const int previous = single.mGroupId;
    if (IUndoSystem* undo = mPresetManager.GetUndoSystem(); undo != nullptr && !undo->IsUndoingOrRedoing())
    {
        juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
        // The redo meets the state this move met, which its undo put back.
        auto again = [self, inSingle, inGroup, inSource]
        {
            if (self == nullptr)
                return false;
            self->MoveSingle(inSingle, inGroup, inSource);
            return true;
        };
        // A move back would copy the old group's first voice over this one (or, after a join, open a
        // group under a suffixed copy of the joined name): the undo puts back what the single held.
        auto back = [self, inSingle, before = CaptureSingle(inSingle)]
        {
            if (self == nullptr)
                return false;
            self->RestoreSingle(inSingle, before);
            return true;
        };
        undo->AddChange(std::move(again), std::move(back),
                        "Assign Voice " + std::to_string(inSingle + 1) + " to Group : " + std::to_string(previous + 1) +
                            " --> " + std::to_string(inGroup + 1));
    }
    VLOG(kLog, CLog::kNotice, "Assign Voice to group ", previous, " not yet assigned");
    single.mGroupId = inGroup;
    if (single.mGroupLabel != nullptr)
    {
        single.mGroupLabel->SetText(std::to_string(inGroup + 1));
        single.mGroupLabel->repaint();
    }
    if (inSource != -1)
    {
        VLOG(kLog, CLog::kNotice, "Copy voice ", inSource, " to ", inSingle, " onto group ", inGroup);
        single.mPresetId = mSingles[static_cast<size_t>(inSource)].mPresetId;
        single.mLoader->SetSelection(single.mPresetId, false);
        WriteSinglesToPresetManager();
        SendSingleStateChanged();
        LoadingPhase phase(mPresetManager);
        mPresetManager.LoadPresetPartIntoSlot(phase.mWrapper, inSource, inSingle, phase.mSlot, 0);
        return;
    }
    if (!SharesNameOutside(single, inGroup))
        return;
    std::string name = single.mPresetId.mName;
    if (single.mRenamed && !single.mAddedSuffix.empty() && name.ends_with(single.mAddedSuffix))
        name.resize(name.size() - single.mAddedSuffix.size());
    single.mAddedSuffix = " (" + std::to_string(inGroup) + ")";
    name += single.mAddedSuffix;
    single.mRenamed = true;
    VLOG(kLog, CLog::kNotice, "Update Preset Name on voice ", inSingle, " to ", name);
    single.mPresetId.mName = name;
    single.mLoader->SetSelection(single.mPresetId, false);
    WriteSinglesToPresetManager();
}

bool PresetMultiLoaderComponent::SharesNameOutside(const SingleEntry& inSingle, int inGroup) const
{
    return std::any_of(mSingles.begin(), mSingles.end(),
                       [&](const SingleEntry& inOther)
                       {
                           return &inOther != &inSingle && inOther.mPresetId.mName == inSingle.mPresetId.mName &&
                                  inOther.mGroupId != inGroup;
                       });
}

void PresetMultiLoaderComponent::SetSingleName(const std::string& inName, int inSingle)
{
    if (inSingle < 0 || static_cast<size_t>(inSingle) >= mSingles.size())
        return;
    const int group = mSingles[static_cast<size_t>(inSingle)].mGroupId;
    bool renamed = false;
    for (SingleEntry& single : mSingles)
    {
        if (single.mGroupId != group)
            continue;
        const int j = single.mIndex;
        IUndoSystem* undo = mPresetManager.GetUndoSystem();
        const std::string current = GetSinglePresetId(j).mName;
        if (undo != nullptr && !undo->IsUndoingOrRedoing() && current != inName)
        {
            juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
            const auto rename = [self, inSingle](std::string inTo)
            {
                return [self, inSingle, inTo]
                {
                    if (self == nullptr)
                        return false;
                    self->SetSingleName(inTo, inSingle);
                    return true;
                };
            };
            undo->AddChange(rename(inName), rename(current),
                            "Single " + std::to_string(inSingle + 1) + " rename : " + current + " --> " + inName);
        }
        std::vector<PresetDataId>* parts = &mPresetManager.mCurrentParts;
        if (mSlot >= 1)
            parts = mSlot <= mPresetManager.mSlotParts.size() ? &mPresetManager.mSlotParts[mSlot - 1] : nullptr;
        if (parts == nullptr || static_cast<size_t>(j) >= parts->size())
            continue;
        (*parts)[static_cast<size_t>(j)].mName = inName;
        // The single's own record is what later writes put back and what names its group.
        single.mPresetId.mName = inName;
        renamed = true;
        mPresetManager.SetPresetModified(true);
        if (mPresetManager.HasListeners())
        {
            const size_t notified = mSlot >= 1 ? mSlot - 1 : static_cast<size_t>(j);
            if (notified < mPresetManager.mCurrentParts.size())
                mPresetManager.mNotifiedPresetId = mPresetManager.mCurrentParts[notified];
            mPresetManager.mNotifiedSlot = static_cast<int>(mSlot);
            mPresetManager.mNotifiedPart = j;
            mPresetManager.NotifyListeners(IPresetManager::kEventPresetPartChanged);
        }
        single.mLoader->SetSelection((*parts)[static_cast<size_t>(j)], false);
        single.mLoader->RefreshModifiedMark();
    }
    // The part event names the group only when its loaders were not marked yet.
    if (renamed && group == mCurrentGroup)
        mCurrentGroupNameChanged(inName + (mPresetManager.IsPresetModified() ? "*" : ""));
}

void PresetMultiLoaderComponent::ShowResetConfirmation(int inSingle)
{
    if (mMessagePopup == nullptr)
        throw std::runtime_error(
            "PresetMultiLoaderComponent: MessagePopup not found. (Required if you have Reset buttons)");
    mMessagePopup->SetPopupType(IMessagePopup::kInfoKind);
    if (mMessagePopup->mTitle != nullptr)
        mMessagePopup->mTitle->SetText("Reset");
    const std::string message = "Are you sure you want to reset this " + mSingleType + "?";
    if (mMessagePopup->mMessage != nullptr)
    {
        mMessagePopup->mMessage->setVisible(true);
        mMessagePopup->mMessage->SetText(message);
    }
    mMessagePopup->SetMessage(message);
    juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
    mMessagePopup->SetButton(
        0, "Reset", [self, inSingle] { return self == nullptr || self->ResetSingle(inSingle); }, true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Show();
}

std::vector<uint32_t> PresetMultiLoaderComponent::PartParamIds(const IPresetParamWrapper& inWrapper, int inSingle) const
{
    const std::string prefix =
        GetSlotNamesForInstrument(static_cast<uint32_t>(inSingle),
                                  static_cast<uint32_t>(std::max(MainIdentity().mInstrumentKey, 0)))
            .mInternalName;
    std::vector<uint32_t> ids;
    for (uint32_t id : inWrapper.GetParamIds(static_cast<uint32_t>(std::max(mPresetManager.mCurrentSlot, 0))))
        if (inWrapper.GetParamName(id).starts_with(prefix))
            ids.push_back(id);
    return ids;
}

PresetMultiLoaderComponent::SingleState PresetMultiLoaderComponent::CaptureSingle(int inSingle) const
{
    const SingleEntry& single = mSingles[static_cast<size_t>(inSingle)];
    SingleState state{single.mGroupId, single.mPresetId, single.mRenamed, single.mAddedSuffix, {}, false};
    if (IPresetParamWrapper* wrapper = mPresetManager.GetPresetParamWrapper(); wrapper != nullptr)
    {
        for (uint32_t id : PartParamIds(*wrapper, inSingle))
            wrapper->StoreParamInPreset(state.mValues, id);
        state.mHasValues = true;
    }
    return state;
}

void PresetMultiLoaderComponent::RestoreSingle(int inSingle, const SingleState& inState)
{
    if (inSingle < 0 || static_cast<size_t>(inSingle) >= mSingles.size())
        return;
    SingleEntry& single = mSingles[static_cast<size_t>(inSingle)];
    single.mGroupId = inState.mGroupId;
    single.mPresetId = inState.mPresetId;
    single.mRenamed = inState.mRenamed;
    single.mAddedSuffix = inState.mAddedSuffix;
    if (single.mGroupLabel != nullptr)
    {
        single.mGroupLabel->SetText(std::to_string(single.mGroupId + 1));
        single.mGroupLabel->repaint();
    }
    single.mLoader->SetSelection(single.mPresetId, false);
    WriteSinglesToPresetManager();
    SendSingleStateChanged();
    if (!inState.mHasValues)
        return;
    LoadingPhase phase(mPresetManager);
    for (uint32_t id : PartParamIds(phase.mWrapper, inSingle))
        phase.mWrapper.ApplyParamFromPreset(inState.mValues, id);
}

bool PresetMultiLoaderComponent::ResetSingle(int inSingle)
{
    if (inSingle < 0 || static_cast<size_t>(inSingle) >= mSingles.size())
        return true;
    SingleEntry& single = mSingles[static_cast<size_t>(inSingle)];
    // Checked before anything changes: without a wrapper the reset is refused as a whole.
    mPresetManager.EnsurePresetParamWrapper();
    single.mLoader->SetSelection(PresetDataId(), false);
    if (!mResetPresetName.empty())
    {
        PresetDataId factory(mResetPresetName, "Factory", 0);
        factory.mInstrumentKey = single.mPresetId.mInstrumentKey;
        StepScope step(mPresetManager.GetUndoSystem(),
                       "Single " + std::to_string(inSingle + 1) + " Load : " + factory.mName);
        mPresetManager.LoadSinglePresetIntoSlot(factory, 0, inSingle);
        const std::vector<PresetDataId>& parts = PartList();
        if (static_cast<size_t>(inSingle) < parts.size())
        {
            single.mPresetId = parts[static_cast<size_t>(inSingle)];
            single.mLoader->SetSelection(single.mPresetId, false);
        }
    }
    else
    {
        LoadingPhase phase(mPresetManager);
        const PresetData empty;
        for (uint32_t id : PartParamIds(phase.mWrapper, inSingle))
            phase.mWrapper.ApplyParamFromPreset(empty, id);
    }
    mSingleWasReset(inSingle);
    WriteSinglesToPresetManager();
    SendSingleStateChanged();
    return true;
}

} // namespace Velmora::JuceVelmoraLib
