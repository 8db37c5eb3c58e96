#include "controller/gui/modulations/ModulationsDestPanel.h"

#include "controller/gui/modulations/MultiModulationsCache.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/widgets/actions/ViewLinked.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/src/widgets/legacy/Slider.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {

using Cache = ModulationsCache;

// The lines the description errors name, as skins' authors know them.
constexpr int kNoCacheLine = 35;
constexpr int kDestinationSignalLine = 47;
constexpr int kSourceSignalLine = 49;
constexpr int kSourceChildLine = 77;
constexpr int kAmountChildLine = 85;

[[noreturn]] void ThrowAt(std::string inText, int inLine)
{
    throw CException(std::move(inText), SourceLocationWithoutExtension(__FILE__), inLine);
}

int32_t DestinationIndex(Cache& ioCache, int32_t inSlot)
{
    return ioCache.ItemIndex(ioCache.GetSlotParamId(inSlot, Cache::kDestination));
}

// The number of destination values, read from slot 0.
int32_t DestinationCount(Cache& ioCache)
{
    return ioCache.ItemCount(ioCache.GetSlotParamId(0, Cache::kDestination));
}

void Bind(DeclarativeUI::IViewControlled* ioView, uint32_t inParamId)
{
    if (ioView != nullptr && ioView->GetParamIdFromIdx(0) != inParamId)
        ioView->SetParamIdAt(0, inParamId, true);
}

template <class Widget>
Widget* FindRowChild(DeclarativeUI::SmartComponent& ioPanel, const std::string& inName, int inRequiredLine = 0)
{
    auto* child = dynamic_cast<Widget*>(ioPanel.GetChild(inName, true));
    if (child == nullptr && inRequiredLine != 0)
        ThrowAt("The widget " + ioPanel.getName().toStdString() + " should have a child called " + inName,
                inRequiredLine);
    return child;
}

} // namespace

const DeclarativeUI::SlotRow<ModulationsDestPanel> ModulationsDestPanel::kSlots[] = {
    {"ReloadFromDestIdx", &ModulationsDestPanel::ReloadFromDestIdxSlot},
    {"MIDILearn_ModeChange", &ModulationsDestPanel::MidiLearnModeChange},
    {"Parameter_NotifyIdx", &ModulationsDestPanel::NotifyParamIdx},
};

ModulationsDestPanel::ModulationsDestPanel(const std::string& inName, MultiModulationsCache* inCache,
                                           int32_t inRowCount)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mCache(inCache), mRowCount(inRowCount)
{
    if (mCache == nullptr)
        ThrowAt("Cannot use a ModulationsDestPanel widget " + inName +
                    " without defining a modulations on sharedcomponent",
                kNoCacheLine);
    ModulationsCache* current = mCache->GetCurrentCache();
    // The panel reads the slots and the destination values from the current matrix.
    if (current == nullptr || current->GetSlotCount() < 1)
        VELMORA_THROW("Cannot use a ModulationsDestPanel widget " + inName +
                      " without a modulations matrix of at least one slot");

    using DeclarativeUI::e_void_int;
    const auto reloadSelected = [this](int)
    {
        ReloadFromDestIdx(mSelectedDestination);
        UpdateDestinationSignals();
    };
    RegisterSlot<void(int)>("OneDestinationChanged", e_void_int, reloadSelected);
    RegisterSlot<void(int)>("OneSourceChanged", e_void_int, reloadSelected);
    DeclarativeUI::RegisterSlots(*this, kSlots);

    for (auto& entry : mCache->GetEntries())
        for (const auto& [name, line] : {std::pair{"OneDestinationChanged", kDestinationSignalLine},
                                         std::pair{"OneSourceChanged", kSourceSignalLine}})
            if (!DeclarativeUI::SignalConnector(*entry.mCache, *this).CheckConnection(name, name))
                ThrowAt(std::string("Cannot connect signal ") + name + " from ModulationsCache to slot " + name +
                            " from ModulationsDestPanel",
                        line);

    const int32_t destinations = DestinationCount(*current);
    for (int32_t k = 0; k < destinations; ++k)
    {
        auto& signal = *mDestinationSignals.emplace_back(std::make_unique<boost::signals2::signal<void(int)>>());
        RegisterSignal<void(int)>("IsModulationOnDestination_" + std::to_string(k), e_void_int, &signal);
    }
}

// ---- Slots ----

void ModulationsDestPanel::ReloadFromDestIdxSlot(int inDestination)
{
    ReloadFromDestIdx(inDestination);
    UpdateDestinationSignals();
}

void ModulationsDestPanel::MidiLearnModeChange(int inOn)
{
    if (inOn == 0)
        ReloadFromDestIdx(mSelectedDestination);
    else
        ShowEveryRow();
}

void ModulationsDestPanel::NotifyParamIdx(int inIndex, int inActive)
{
    SelectMatrix(inIndex, inActive);
}

ModulationsDestPanel::~ModulationsDestPanel()
{
    for (const Row& row : mRows)
        if (row.mSource != nullptr)
            row.mSource->RemoveListener(this);
    mCache = nullptr;
    while (!mDestinationSignals.empty())
        mDestinationSignals.pop_back();
}

void ModulationsDestPanel::RefreshState()
{
    if (mRowCount <= 0 || !mRows.empty())
        return;
    const std::string name = getName().toStdString();
    for (int32_t r = 1; r <= mRowCount; ++r)
    {
        const std::string number = std::to_string(r);
        Row row;
        row.mSource = FindRowChild<Combobox>(*this, name + "_Src" + number, kSourceChildLine);
        row.mSource->AddListener(this);
        row.mOwnParamId = row.mSource->GetParamIdFromIdx(0);
        row.mAmount = FindRowChild<Slider>(*this, name + "_Amount" + number, kAmountChildLine);
        row.mAmountBis = FindRowChild<Slider>(*this, name + "_Amount" + number + "_Bis");
        row.mQuantize = FindRowChild<ButtonControlled>(*this, name + "_Quantize" + number);
        mRows.push_back(row);
    }
}

void ModulationsDestPanel::OnAllGuiLoaded(DeclarativeUI::SShared& /*ioShared*/)
{
    ReloadFromDestIdx(1);
    UpdateDestinationSignals();
}

void ModulationsDestPanel::ReloadFromDestIdx(int32_t inDestination)
{
    VLOG("gui", CLog::kInfo, "ModulationsDestPanel - set destination idx = ", inDestination);
    mSelectedDestination = inDestination;
    // Before the rows exist there is nothing to show, and no reason to clear any modulation.
    if (mRowCount > 0 && mRows.empty())
        return;
    ModulationsCache* cache = mCache->GetCurrentCache();
    if (cache != nullptr)
        AimPendingSlot(*cache, inDestination);
    if (inDestination != -1 && cache != nullptr)
    {
        const int32_t perSlot = cache->GetParamsPerSlot();
        // The slot whose destination follows the pick keeps its row, and the combobox its parameter,
        // until the pick's gesture has ended on it.
        const int32_t aiming =
            mPendingSlot != -1 && inDestination > 0 && IsPickedAndUnaimed(*cache, mPendingSlot) ? mPendingSlot : -1;
        const auto shown = [&](int32_t inSlot)
        { return inSlot == aiming || DestinationIndex(*cache, inSlot) == inDestination; };
        std::vector<int32_t> collected;
        for (int32_t i = 0; i < cache->GetSlotCount(); ++i)
        {
            if (cache->IsEmptySlot(i) && i != mPendingSlot)
                continue;
            if (!shown(i))
                continue;
            // A slot beyond the rows keeps its modulation, unshown: a preset or a host may aim more
            // slots at one destination than the panel shows, and what plays is theirs.
            if (collected.size() < mRows.size())
                collected.push_back(i);
            else
                VLOG("gui", CLog::kInfo, "ModulationsDestPanel - slot ", i, " also reaches destination ", inDestination,
                     ", beyond the panel's ", mRows.size(), " rows: not shown");
        }

        std::vector<int32_t> kept;
        for (Row& row : mRows)
        {
            if (row.mSlot == -1)
                continue;
            if (!shown(row.mSlot))
            {
                // Another destination chosen, or the slot's changed: the panel's ordinary work.
                VLOG("gui", CLog::kInfo, "Slot idx ", row.mSlot,
                     " is no more affected to the current destination - clean it");
                row.mSlot = -1;
            }
            else
                kept.push_back(row.mSlot);
        }
        for (int32_t slot : collected)
            if (std::find(kept.begin(), kept.end(), slot) == kept.end())
                kept.push_back(slot);
        for (size_t k = 0; k < mRows.size(); ++k)
        {
            Row& row = mRows[k];
            row.mSlot = k < kept.size() ? kept[k] : -1;
            row.mSource->Hide();
            row.mAmount->Hide();
            if (row.mQuantize != nullptr)
                row.mQuantize->Hide();
            if (row.mAmountBis != nullptr)
                row.mAmountBis->setEnabled(false);
        }

        for (Row& row : mRows)
        {
            if (row.mSlot == -1)
            {
                Bind(row.mSource, row.mOwnParamId);
                continue;
            }
            row.mSource->Show();
            row.mAmount->Show();
            if (row.mAmountBis != nullptr)
                row.mAmountBis->setEnabled(true);
            if (row.mQuantize != nullptr)
                row.mQuantize->Show();
            // Each widget on its own: the add row's pick has bound the source combobox already.
            const uint32_t amount = cache->GetSlotParamId(row.mSlot, ModulationsCache::kAmount);
            Bind(row.mSource, cache->GetSlotParamId(row.mSlot, ModulationsCache::kSource));
            Bind(row.mAmount, amount);
            Bind(row.mAmountBis, amount);
            // A matrix without quantize has no such parameter: the next slot's source is not it.
            if (perSlot > ModulationsCache::kQuantize)
                Bind(row.mQuantize, cache->GetSlotParamId(row.mSlot, ModulationsCache::kQuantize));
        }
    }

    const auto freeRow = std::find_if(mRows.begin(), mRows.end(), [](const Row& inRow) { return inRow.mSlot == -1; });
    if (freeRow != mRows.end())
        freeRow->mSource->Show();
    mPendingSlot = -1;
}

void ModulationsDestPanel::UpdateDestinationSignals()
{
    ModulationsCache* cache = mCache->GetCurrentCache();
    if (cache == nullptr)
        return;
    const int32_t destinations = DestinationCount(*cache);
    std::vector<int32_t> counts(mDestinationSignals.size(), 0);
    for (int32_t i = 0; i < cache->GetSlotCount(); ++i)
    {
        if (cache->ItemIndex(cache->GetSlotParamId(i, ModulationsCache::kSource)) == 0)
            continue;
        const int32_t destination = DestinationIndex(*cache, i);
        // A matrix with more destination values than the panel has signals has nothing to tell them.
        if (destination < destinations && static_cast<size_t>(destination) < counts.size())
            ++counts[static_cast<size_t>(destination)];
    }
    for (size_t k = 0; k < mDestinationSignals.size(); ++k)
        (*mDestinationSignals[k])(counts[k] > 0 ? 1 : 0);
}

void ModulationsDestPanel::OnClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    ModulationsCache* cache = mCache->GetCurrentCache();
    if (cache == nullptr)
        return;
    const Row* matched = nullptr;
    for (const Row& row : mRows)
    {
        if (row.mSlot != -1 && !cache->IsEmptySlot(row.mSlot))
            continue;
        if (inComponent == row.mSource)
        {
            matched = &row;
            break;
        }
        VLOG("gui", CLog::kWarning,
             "You should not be able to click on a slot which is not the first empty on modulations dest panel");
    }
    if (matched == nullptr)
        return;

    int32_t firstEmpty = -1;
    for (int32_t i = 0; i < cache->GetSlotCount() && firstEmpty == -1; ++i)
        if (cache->IsEmptySlot(i))
            firstEmpty = i;
    mPendingSlot = firstEmpty;
    if (firstEmpty == -1)
        return;
    // The add row's menu, which opens next, offers the slot's own source; the slot takes the
    // destination once a source is picked (AimPendingSlot), so a menu closed without a pick leaves
    // the matrix, and the preset, as they were.
    Bind(matched->mSource, cache->GetSlotParamId(firstEmpty, ModulationsCache::kSource));
}

void ModulationsDestPanel::AimPendingSlot(ModulationsCache& ioCache, int32_t inDestination)
{
    if (mPendingSlot == -1 || inDestination <= 0 || !IsPickedAndUnaimed(ioCache, mPendingSlot))
        return;
    // The pick's own gesture is still open: the controller tells the host of one gesture at a time,
    // so the destination follows once it has ended.
    juce::MessageManager::callAsync(
        [safe = SafePointer<ModulationsDestPanel>(this), slot = mPendingSlot, inDestination]
        {
            ModulationsDestPanel* panel = safe.getComponent();
            ModulationsCache* cache = panel != nullptr ? panel->mCache->GetCurrentCache() : nullptr;
            if (cache == nullptr || !IsPickedAndUnaimed(*cache, slot))
                return;
            const uint32_t destination = cache->GetSlotParamId(slot, ModulationsCache::kDestination);
            cache->SetInGesture(destination, cache->ItemValue(destination, inDestination));
        });
}

bool ModulationsDestPanel::IsPickedAndUnaimed(ModulationsCache& ioCache, int32_t inSlot)
{
    // A slot that a drop on a knob filled meanwhile is aimed already.
    return ioCache.ItemIndex(ioCache.GetSlotParamId(inSlot, ModulationsCache::kSource)) != 0 &&
           ioCache.ItemIndex(ioCache.GetSlotParamId(inSlot, ModulationsCache::kDestination)) == 0;
}

void ModulationsDestPanel::ShowEveryRow()
{
    for (const Row& row : mRows)
    {
        row.mSource->Show();
        row.mAmount->Show();
        if (row.mQuantize != nullptr)
            row.mQuantize->Show();
        if (row.mAmountBis != nullptr)
            row.mAmountBis->setEnabled(true);
    }
}

void ModulationsDestPanel::SelectMatrix(int inIndex, int inActive)
{
    auto& entries = mCache->GetEntries();
    std::vector<bool> before;
    for (const auto& entry : entries)
        before.push_back(entry.mActive);
    if (inActive != 0)
        for (size_t k = 0; k < entries.size(); ++k)
            mCache->SetEntryActive(k, false);
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < entries.size())
        mCache->SetEntryActive(static_cast<size_t>(inIndex), inActive > 0);
    // The panel always needs a current matrix: deactivating the last one is refused.
    if (mCache->GetActiveCount() == 0)
    {
        VLOG("gui", CLog::kWarning, "ModulationsDestPanel - the last active modulations matrix stays active (index ",
             inIndex, ")");
        for (size_t k = 0; k < entries.size(); ++k)
            mCache->SetEntryActive(k, before[k]);
        return;
    }
    for (const auto& link : mCache->GetLinks())
        link->SetParamActive(inIndex, inActive > 0);
    UpdateDestinationSignals();
}

} // namespace Velmora::JuceVelmoraLib
