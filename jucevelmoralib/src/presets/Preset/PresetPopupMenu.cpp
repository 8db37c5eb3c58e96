#include "jucevelmoralib/src/presets/Preset/PresetPopupMenu.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Preset/PresetPopupMenu.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr int kAnyInstrument = 105;

bool IsMultiPartInstrument(int inKey)
{
    return inKey == 1 || inKey == 50 || inKey == 60;
}

bool IsSelected(const PresetDataId& inRow, const PresetDataId& inSelected)
{
    return inRow.mType == inSelected.mType && inRow.mName == inSelected.mName && inRow.mBank == inSelected.mBank;
}

std::string JoinedWithBlanks(std::string inText)
{
    std::replace(inText.begin(), inText.end(), '+', ' ');
    return inText;
}

struct TypeMenuEntry
{
    std::string label;
    std::string type;
    std::string subtype;
    bool ticked = false;
};

} // namespace

PresetPopupMenu::PresetPopupMenu(IPresetManager& inPresetManager, int inMode, bool inListParts)
    : mPresetManager(inPresetManager), mMode(inMode), mListParts(inListParts)
{
    mPresetManager.AddListener(this);
}

PresetPopupMenu::~PresetPopupMenu()
{
    mPresetManager.RemoveListener(this);
}

void PresetPopupMenu::SetPopupOptions(bool inShowSubtype, const std::string& inShownCharacs, bool inPreserveTypeOrder)
{
    mShowSubtype = inShowSubtype;
    mPreserveTypeOrder = inPreserveTypeOrder;
    mShownCharacs.clear();
    const auto parts = SplitString(inShownCharacs, "|", SplitMode::AnyCharacter);
    if (parts.empty())
        return;
    std::vector<std::string> defaults;
    if (parts.size() >= 2)
        defaults = SplitString(parts[1], ";", SplitMode::AnyCharacter);
    for (const std::string& piece : SplitString(parts[0], ";", SplitMode::AnyCharacter))
    {
        auto pieces = SplitString(piece, "[", SplitMode::AnyCharacter);
        // Brackets alone name no characteristic: a section without a name would list nothing.
        if (pieces.empty())
        {
            VLOG("gui", CLog::kWarning, "popup-shown-characs: an entry without a name is left out: ", piece);
            continue;
        }
        ShownCharacsEntry entry{pieces.front(), {}};
        if (pieces.size() > 1)
            entry.subEntries.assign(pieces.begin() + 1, pieces.end());
        else
            entry.subEntries = defaults;
        mShownCharacs.push_back(std::move(entry));
    }
}

void PresetPopupMenu::ComputeInstrument()
{
    const PresetDataId* id = &mPresetManager.mCurrentPresetId;
    const int part = mPresetManager.GetCurrentPart();
    if (IsMultiPartInstrument(id->mInstrumentKey) && part > 0 &&
        static_cast<size_t>(part) <= mPresetManager.mCurrentParts.size())
        id = &mPresetManager.mCurrentParts[static_cast<size_t>(part - 1)];
    mInstrumentKey = id->mInstrumentKey == 0 ? kAnyInstrument : id->mInstrumentKey;
    mQueryMode = mInstrumentKey == 26 ? 1 : 2;
}

void PresetPopupMenu::BuildPackMenu()
{
    CTiming timing("Popup Menu : Pack", "timing", CLog::kInfo, true);
    PresetBrowserController* controller = mPresetManager.GetPresetBrowserController();
    const auto factoryPacks = controller->GetVisibleBankNames(0, mQueryMode, mInstrumentKey);
    const auto userPacks = controller->GetVisibleBankNames(1, mQueryMode, mInstrumentKey);

    juce::PopupMenu all;
    BuildMenu({}, 2, all);
    if (all.containsAnyActiveItems())
        mMenu.addSubMenu("All Packs", all);
    mMenu.addSeparator();
    const auto addPacks = [&](const std::vector<std::string>& inPacks, int inFilter, bool inFactory)
    {
        for (const std::string& pack : inPacks)
        {
            juce::PopupMenu menu;
            BuildMenu(pack, inFilter, menu);
            if (!menu.containsAnyActiveItems())
                continue;
            const bool ticked = pack == mSelectedPresetId.mBank && mSelectedPresetId.mFactory == inFactory;
            mMenu.addSubMenu(ToJuceText(pack), menu, true, nullptr, ticked);
        }
    };
    addPacks(factoryPacks, 0, true);
    mMenu.addSeparator();
    addPacks(userPacks, 1, false);
}

int PresetPopupMenu::ShowPopupMenu(int inLayout, bool inShow, Done inDone)
{
    mRows.clear();
    mMenu = juce::PopupMenu();
    ComputeInstrument();
    if (inLayout == 1)
        BuildMenu({}, 2, mMenu);
    else if (inLayout == 0)
        BuildPackMenu();
    if (!inShow)
        return -1;

    juce::PopupMenu::Options options;
    if (mAttachTo != nullptr)
        options =
            options.withTargetComponent(mAttachTo).withMinimumWidth(mAttachTo->getWidth()).withMaximumNumColumns(5);
    std::weak_ptr<PresetPopupMenu*> alive = mAlive;
    PickFromMenu(mMenu, options,
                 [alive, done = std::move(inDone)](int inResult)
                 {
                     const auto self = alive.lock();
                     if (!self)
                         return;
                     const int result = (*self)->HandleMenuResult(inResult);
                     if (done)
                         done(result);
                 });
    return 0;
}

int PresetPopupMenu::HandleMenuResult(int inResult)
{
    if (inResult <= 0)
        return inResult;
    if (static_cast<size_t>(inResult) > mRows.size())
    {
        // Named after the showing, which this step ends.
        CLog& log = CLog::GetInstance();
        if (log.IsEnabled("gui", CLog::kError))
            log.LogWithLocation("gui", CLog::kError, VELMORA_FILE, __LINE__, "ShowPopupMenu",
                                "could not find the preset from index ", inResult);
        return 0;
    }
    const PresetPopupRow& row = mRows[static_cast<size_t>(inResult - 1)];
    mSelectedPresetId = row.id;
    mSelectedPart = row.part;
    VLOG("gui", CLog::kNotice, "presetselected on popupmenu : Name [ ", row.id.mName, " ] - Pack [ ", row.id.mBank,
         " ] - Idx [ ", mSelectedPart, " ]");
    return inResult;
}

void PresetPopupMenu::BuildMenu(const std::string& inPack, int inFactoryFilter, juce::PopupMenu& outMenu)
{
    CTiming timing("Popup Menu : Types", "timing", CLog::kInfo, true);
    PresetBrowserController* controller = mPresetManager.GetPresetBrowserController();
    std::vector<std::string> types = controller->GetTypeNames(mQueryMode, inPack, inFactoryFilter, mInstrumentKey);
    const bool typesEmpty = controller->mTypesFilter.GetSelection().empty();
    // What the browser's rows are: the liked presets and a tag's presets are more than a type.
    const int32_t source = controller->GetBrowsingMode();
    const bool complex = controller->HasFilterBeyondSingleType() || source == PresetBrowserController::kBrowseLiked ||
                         source == PresetBrowserController::kBrowseTag;

    juce::PopupMenu menu;
    juce::PopupMenu allPresets;
    AddPresetItems(inPack, inFactoryFilter, {}, {}, {}, allPresets);
    if (allPresets.containsAnyActiveItems())
        menu.addSubMenu("All Presets", allPresets, true, nullptr, typesEmpty && !complex);
    menu.addSeparator();
    mAllPresetsRowCount = static_cast<int>(mRows.size());

    mFilterRowCount = 0;
    if (mShowFilterSection)
    {
        juce::PopupMenu filter;
        if (const PresetBrowserModel* model = controller->GetModel())
            for (const ResultRow& result : model->mResultRows)
            {
                const int id = static_cast<int>(mRows.size()) + 1;
                mRows.push_back({result.mId, -1});
                ++mFilterRowCount;
                if (!result.mId.mName.empty())
                    filter.addItem(id, ToJuceText(result.mId.mName), true, IsSelected(result.mId, mSelectedPresetId));
            }
        if (filter.containsAnyActiveItems())
            menu.addSubMenu("Filter", filter, true, nullptr, complex);
    }
    menu.addSeparator();

    if (mShownCharacs.empty())
    {
        const uint32_t key = static_cast<uint32_t>(mInstrumentKey);
        std::vector<TypeMenuEntry> entries;
        const bool mayTick = !complex && !typesEmpty;
        if (mShowSubtype)
        {
            for (const std::string& type : types)
                for (std::string_view subtype : GetSubtypesOfType(key, type))
                    entries.push_back({std::string(subtype), type, std::string(subtype), false});
        }
        else
        {
            for (const std::string& type : mShowSubtypeForTypes)
            {
                const auto found = std::find(types.begin(), types.end(), type);
                if (found == types.end())
                    continue;
                types.erase(found);
                for (std::string_view subtype : GetSubtypesOfType(key, type))
                    entries.push_back({std::string(subtype), type, std::string(subtype),
                                       mayTick && subtype == mSelectedPresetId.mSubtype});
            }
            for (const std::string& type : types)
                entries.push_back({type, type, {}, mayTick && type == mSelectedPresetId.mType});
        }
        if (!mPreserveTypeOrder)
            std::sort(entries.begin(), entries.end(),
                      [](const TypeMenuEntry& inA, const TypeMenuEntry& inB) { return inA.label < inB.label; });
        for (const TypeMenuEntry& entry : entries)
        {
            juce::PopupMenu sub;
            AddPresetItems(inPack, inFactoryFilter, entry.type, entry.subtype, {}, sub);
            if (sub.containsAnyActiveItems())
                menu.addSubMenu(ToJuceText(entry.label), sub, true, nullptr, entry.ticked);
        }
    }
    else
    {
        for (const ShownCharacsEntry& entry : mShownCharacs)
        {
            const auto chars = SplitString(entry.name, "+", SplitMode::AnyCharacter);
            juce::PopupMenu entryMenu;
            if (entry.subEntries.empty())
                AddPresetItems(inPack, inFactoryFilter, {}, {}, chars, entryMenu);
            else
            {
                juce::PopupMenu all;
                AddPresetItems(inPack, inFactoryFilter, {}, {}, chars, all);
                if (all.containsAnyActiveItems())
                    entryMenu.addSubMenu("All Presets", all, true, nullptr, typesEmpty);
                for (const std::string& subEntry : entry.subEntries)
                {
                    auto list = SplitString(subEntry, "+", SplitMode::AnyCharacter);
                    list.insert(list.end(), chars.begin(), chars.end());
                    juce::PopupMenu sub;
                    AddPresetItems(inPack, inFactoryFilter, {}, {}, list, sub);
                    if (sub.containsAnyActiveItems())
                        entryMenu.addSubMenu(ToJuceText(JoinedWithBlanks(subEntry)), sub);
                }
            }
            if (entryMenu.containsAnyActiveItems())
                menu.addSubMenu(ToJuceText(JoinedWithBlanks(entry.name)), entryMenu);
        }
    }
    outMenu = std::move(menu);
}

void PresetPopupMenu::AddPresetItems(const std::string& inPack, int inFactoryFilter, const std::string& inType,
                                     const std::string& inSubtype, const std::vector<std::string>& inCharacteristics,
                                     juce::PopupMenu& outMenu)
{
    PresetBrowserController* controller = mPresetManager.GetPresetBrowserController();
    std::vector<PresetDataId> rows;
    if (inFactoryFilter != 2 || !inPack.empty() || !inType.empty() || !inSubtype.empty() || !inCharacteristics.empty())
        rows = controller->GetPresetsByTypesAndPacks(mQueryMode, inPack, inFactoryFilter, inType, mInstrumentKey,
                                                     inSubtype, inCharacteristics, true);
    else
        rows = controller->GetPresets(mQueryMode, mInstrumentKey);
    std::erase_if(rows, [](const PresetDataId& inId) { return inId.mHidden != 0; });

    const auto partCount = static_cast<int>(GetInstrumentPartCount(static_cast<uint32_t>(mInstrumentKey)));
    if (mRows.empty())
        mRows.reserve(rows.size() * static_cast<size_t>(std::max(partCount, 1)));
    outMenu = juce::PopupMenu();
    for (const PresetDataId& row : rows)
    {
        if (row.mName.empty())
        {
            mRows.push_back({row, 0});
            continue;
        }
        if (mMode == 0 && row.mMode == 1)
        {
            if (!mListParts)
                continue;
            juce::PopupMenu parts;
            const bool sameName = row.mName == mSelectedPresetId.mName;
            for (int part = 0; part < partCount; ++part)
            {
                const int id = static_cast<int>(mRows.size()) + 1;
                mRows.push_back({row, part});
                parts.addItem(id,
                              ToJuceText(GetSlotNamesForInstrument(static_cast<uint32_t>(part),
                                                                   static_cast<uint32_t>(mInstrumentKey))
                                             .mDisplayName),
                              true, sameName && part == mSelectedPart);
            }
            outMenu.addSubMenu(ToJuceText(row.mName), parts, true, nullptr, sameName);
            continue;
        }
        const int id = static_cast<int>(mRows.size()) + 1;
        mRows.push_back({row, 0});
        outMenu.addItem(id, ToJuceText(row.mName), true, IsSelected(row, mSelectedPresetId));
    }
}

} // namespace Velmora::JuceVelmoraLib
