#include "controller/gui/modulations/MatrixSourceEditor.h"

#include "controller/gui/modulations/ModulationsCache.h"
#include "controller/gui/modulations/MultiModulationsCache.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragTarget.h"

#include "basictools/CException.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

namespace {

using Cache = ModulationsCache;

ModulationsCache& RequireMatrix(MultiModulationsCache* inCache)
{
    if (inCache == nullptr || inCache->GetCurrentCache() == nullptr)
        VELMORA_THROW("The matrix source editor needs the shared component multimodulations with an active matrix");
    return *inCache->GetCurrentCache();
}

} // namespace

MatrixSourceEditor::MatrixSourceEditor(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                       DeclarativeUI::SShared& ioShared, MultiModulationsCache* inCache)
    : SourceEditorBase(inNode, inName, ioShared), mCache(inCache)
{
    Cache& matrix = RequireMatrix(inCache);
    if (matrix.GetSlotCount() < 1)
        VELMORA_THROW("The matrix source editor needs a matrix of at least one slot");
    const int32_t sources = matrix.ItemCount(matrix.GetSlotParamId(0, Cache::kSource)) - 1;
    const int32_t destinations = matrix.ItemCount(matrix.GetSlotParamId(0, Cache::kDestination)) - 1;
    if (mNbDest < 0)
        mNbDest = destinations;
    if (mNbSrc > sources || mNbDest > destinations)
        VELMORA_THROW("The matrix source editor asks for " + std::to_string(mNbSrc) + " sources and " +
                      std::to_string(mNbDest) + " destinations; the matrix holds " + std::to_string(sources) +
                      " and " + std::to_string(destinations));
    // The matrix's own slots say when a slot changes; an edit elsewhere (the modulation page, a
    // preset, the host) moves the rings as well.
    const auto changed = [this](int) { triggerAsyncUpdate(); };
    RegisterSlot<void(int)>("OneSourceChanged", DeclarativeUI::e_void_int, changed);
    RegisterSlot<void(int)>("OneDestinationChanged", DeclarativeUI::e_void_int, changed);
    for (auto& entry : inCache->GetEntries())
        for (const char* name : {"OneSourceChanged", "OneDestinationChanged"})
            if (!DeclarativeUI::SignalConnector(*entry.mCache, *this).CheckConnection(name, name))
                VELMORA_THROW(std::string("Cannot connect signal ") + name + " of the matrix to the source editor");
}

MatrixSourceEditor::~MatrixSourceEditor()
{
    cancelPendingUpdate();
}

std::vector<ModulationRecord> MatrixSourceEditor::GetDestModulations(uint32_t inDest)
{
    std::vector<ModulationRecord> records;
    Cache* matrix = mCache->GetCurrentCache();
    if (matrix == nullptr || inDest >= static_cast<uint32_t>(mNbDest))
        return records;
    for (int32_t k = 0; k < matrix->GetSlotCount(); ++k)
    {
        const int32_t source = matrix->ItemIndex(matrix->GetSlotParamId(k, Cache::kSource));
        const int32_t destination = matrix->ItemIndex(matrix->GetSlotParamId(k, Cache::kDestination));
        if (source < 1 || source > mNbSrc || destination != static_cast<int32_t>(inDest) + 1)
            continue;
        ModulationRecord record;
        record.mSource = static_cast<uint8_t>(source - 1);
        record.mAmountId = matrix->GetSlotParamId(k, Cache::kAmount);
        records.push_back(record);
    }
    return records;
}

std::optional<uint32_t> MatrixSourceEditor::PreviewModulation(uint8_t inSrc, uint32_t inDest)
{
    Cache* matrix = mCache->GetCurrentCache();
    if (matrix == nullptr || inSrc >= mNbSrc || inDest >= static_cast<uint32_t>(mNbDest))
        return std::nullopt;
    // A source already on this destination keeps its slot: nothing to preview, nothing to take back.
    for (const ModulationRecord& record : GetDestModulations(inDest))
        if (record.mSource == inSrc)
            return std::nullopt;
    for (int32_t k = 0; k < matrix->GetSlotCount(); ++k)
    {
        if (!matrix->IsEmptySlot(k))
            continue;
        const uint32_t source = matrix->GetSlotParamId(k, Cache::kSource);
        const uint32_t destination = matrix->GetSlotParamId(k, Cache::kDestination);
        const uint32_t amount = matrix->GetSlotParamId(k, Cache::kAmount);
        matrix->SetInGesture(source, matrix->ItemValue(source, inSrc + 1));
        matrix->SetInGesture(destination, matrix->ItemValue(destination, static_cast<int32_t>(inDest) + 1));
        matrix->SetInGesture(amount, kNewAmount);
        return amount;
    }
    return std::nullopt;
}

void MatrixSourceEditor::RemovePreview(uint32_t inAmountId)
{
    Cache* matrix = mCache->GetCurrentCache();
    if (matrix == nullptr)
        return;
    for (int32_t k = 0; k < matrix->GetSlotCount(); ++k)
        if (matrix->GetSlotParamId(k, Cache::kAmount) == inAmountId)
        {
            matrix->SetInGesture(inAmountId, kNoAmount);
            matrix->SetInGesture(matrix->GetSlotParamId(k, Cache::kSource), 0.0f);
            matrix->SetInGesture(matrix->GetSlotParamId(k, Cache::kDestination), 0.0f);
            return;
        }
}

void MatrixSourceEditor::EndDestinationAssignDisplay()
{
    SourceEditorBase::EndDestinationAssignDisplay();
    ShowStoredModulations();
}

void MatrixSourceEditor::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SourceEditorBase::InitAfterAllGUILoaded(ioShared);
    triggerAsyncUpdate();
}

void MatrixSourceEditor::ShowStoredModulations()
{
    for (const auto& [destination, targets] : mDestsByIndex)
    {
        if (destination < 0)
            continue;
        const std::vector<ModulationRecord> records = GetDestModulations(static_cast<uint32_t>(destination));
        if (records.empty())
            for (ModulationDragDest* target : targets)
                target->EndAssignDisplay();
        else
            UpdateDestDisplays(destination, records.front().mSource, records.front().mAmountId);
    }
}

} // namespace Velmora::JuceVelmoraLib
