#include "jucevelmoralib/src/widgets/modulation/SourceEditorForms.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CLog.h"

#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

// ---- Slots ----

SourceEditorWithSlots::SourceEditorWithSlots(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             SShared& ioShared, const SParameterAttribute& inParams)
    : SourceEditorBase(inNode, inName, ioShared),
      ModulationSlotsParamController(ioShared.GetParameterControllerGenerator(), this, inParams, mNbDest, mNbSrc,
                                     mSrcLimit)
{
}

SourceEditorWithSlots::~SourceEditorWithSlots() = default;

std::unique_ptr<SourceEditorWithSlots> SourceEditorWithSlots::Create(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName, SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<SourceEditorWithSlots>(inNode, inName, ioShared, params);
}

void SourceEditorWithSlots::Write(uint32_t inParamId, float inValue)
{
    if (IParameterController* controller = ControllerOf(*this, inParamId))
        controller->SetValue(true, inValue);
}

std::vector<ModulationRecord> SourceEditorWithSlots::GetDestModulations(uint32_t inDest)
{
    std::vector<ModulationRecord> records;
    if (inDest >= DestCount())
        return records;
    for (uint32_t k = 0; k < SlotCount(); ++k)
    {
        const IParameterController* selector = ControllerOf(*this, GetSourceParamId(k, inDest));
        if (selector == nullptr || selector->GetIndex() <= 0)
            continue;
        const uint32_t amount = GetAmountParamId(k, inDest);
        if (IsNeutralAmount(ValueOf(*this, amount)))
            continue;
        ModulationRecord record;
        record.mSource = static_cast<uint8_t>(selector->GetIndex() - 1);
        record.mAmountId = amount;
        records.push_back(record);
    }
    return records;
}

std::optional<uint32_t> SourceEditorWithSlots::PreviewModulation(uint8_t inSrc, uint32_t inDest)
{
    if (inDest >= DestCount())
        return std::nullopt;
    for (uint32_t k = 0; k < SlotCount(); ++k)
    {
        const uint32_t selectorId = GetSourceParamId(k, inDest);
        const IParameterController* selector = ControllerOf(*this, selectorId);
        const uint32_t amount = GetAmountParamId(k, inDest);
        if (selector == nullptr || (selector->GetIndex() != 0 && ValueOf(*this, amount) != 0.5f))
            continue;
        const uint32_t sources = SrcCount();
        Write(selectorId, sources == 0 ? 0.0f : static_cast<float>(inSrc + 1) / static_cast<float>(sources));
        Write(amount, 0.625f);
        return amount;
    }
    return std::nullopt;
}

void SourceEditorWithSlots::RemovePreview(uint32_t inAmountId)
{
    for (uint32_t k = 0; k < SlotCount(); ++k)
        for (uint32_t d = 0; d < DestCount(); ++d)
            if (GetAmountParamId(k, d) == inAmountId)
            {
                Write(inAmountId, 0.5f);
                Write(GetSourceParamId(k, d), 0.0f);
                return;
            }
}

// ---- Matrix ----

const std::vector<std::string>& SourceEditorWithMatrix::ExpectedNames()
{
    static const std::vector<std::string> sNames{
        "first-amount",    "first-activated",  "first-sidechain", "first-sidechain-amount", "first-sidechain-activated",
        "current-mod-src", "current-mod-dest", "__param_getter__"};
    return sNames;
}

SourceEditorWithMatrix::SourceEditorWithMatrix(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                               SShared& ioShared, const SParameterAttribute& inParams)
    : SourceEditorBase(inNode, inName, ioShared),
      IViewControlledWithParamList(ioShared.GetParameterControllerGenerator(),
                                   ParamAttributesWithExpectedNames(inParams, ExpectedNames()), this)
{
    CheckRequiredParam(inName, kFirstAmount);
    if (const IParameterController* dests = ControllerOf(*this, IdAt(kCurrentModDest)))
        mNbDest = std::max(dests->GetItemCount() - 1, 0);
    SetParamIdAt(kParamGetter, IdAt(kFirstAmount), true);
}

SourceEditorWithMatrix::~SourceEditorWithMatrix() = default;

std::unique_ptr<SourceEditorWithMatrix> SourceEditorWithMatrix::Create(const rapidxml::xml_node<>& inNode,
                                                                       const std::string& inName, SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<SourceEditorWithMatrix>(inNode, inName, ioShared, params);
}

uint32_t SourceEditorWithMatrix::IdAt(size_t inPosition) const
{
    const auto& ids = GetParamIdList();
    return inPosition < ids.size() ? ids[inPosition] : kNoParamId;
}

uint32_t SourceEditorWithMatrix::Cell(size_t inPosition, uint32_t inSrc, uint32_t inDest) const
{
    return MatrixCell(IdAt(inPosition), inSrc, inDest, SrcCount(), DestCount(), "SourceEditorWithMatrix");
}

float SourceEditorWithMatrix::Read(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return std::numeric_limits<float>::quiet_NaN();
    SetParamIdAt(kParamGetter, inParamId, true);
    return ValueOf(*this, inParamId);
}

int32_t SourceEditorWithMatrix::ReadIndex(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return 0;
    SetParamIdAt(kParamGetter, inParamId, true);
    const IParameterController* controller = ControllerOf(*this, inParamId);
    return controller != nullptr ? controller->GetIndex() : 0;
}

void SourceEditorWithMatrix::Write(uint32_t inParamId, float inValue)
{
    if (inParamId == kNoParamId)
        return;
    SetParamIdAt(kParamGetter, inParamId, true);
    if (IParameterController* controller = ControllerOf(*this, inParamId))
        controller->SetValue(true, inValue);
}

std::vector<ModulationRecord> SourceEditorWithMatrix::GetDestModulations(uint32_t inDest)
{
    std::vector<ModulationRecord> records;
    for (const uint8_t s : mSrcDisplayed)
    {
        const uint32_t amountId = Cell(kFirstAmount, s, inDest);
        // No cell to read: the source is not listed.
        if (amountId == kNoParamId || IsNeutralAmount(Read(amountId)))
            continue;
        ModulationRecord record;
        record.mSource = s;
        record.mAmountId = amountId;
        record.mActivationId = Cell(kFirstActivated, s, inDest);
        const int32_t selector = ReadIndex(Cell(kFirstSidechain, s, inDest));
        const uint32_t scAmount = Cell(kFirstSidechainAmount, s, inDest);
        if (selector > 0 && !IsNeutralAmount(Read(scAmount)))
        {
            SidechainInfo sidechain;
            sidechain.mSource = static_cast<uint8_t>(selector - 1);
            sidechain.mAmountId = scAmount;
            if (IsDeclared(kFirstSidechainActivated))
                sidechain.mActivationId = Cell(kFirstSidechainActivated, s, inDest);
            record.mSidechain = sidechain;
        }
        records.push_back(record);
    }
    return records;
}

bool SourceEditorWithMatrix::IsModulationActive(uint32_t inSrc, uint32_t inDest)
{
    if (!IsDeclared(kFirstActivated))
        return true;
    const float value = Read(Cell(kFirstActivated, inSrc, inDest));
    return !std::isnan(value) && value >= 0.5f;
}

bool SourceEditorWithMatrix::IsSidechainActive(uint32_t inSrc, uint32_t inDest)
{
    if (!IsDeclared(kFirstSidechainActivated))
        return true;
    const float value = Read(Cell(kFirstSidechainActivated, inSrc, inDest));
    return !std::isnan(value) && value >= 0.5f;
}

std::optional<uint32_t> SourceEditorWithMatrix::PreviewModulation(uint8_t inSrc, uint32_t inDest)
{
    // Always an answer, the undeclared cell's -1 too (writing it writes nothing).
    const uint32_t id = Cell(kFirstAmount, inSrc, inDest);
    Write(id, 0.625f);
    return id;
}

void SourceEditorWithMatrix::RemovePreview(uint32_t inAmountId)
{
    Write(inAmountId, 0.5f);
}

std::optional<uint32_t> SourceEditorWithMatrix::PreviewSidechain(uint8_t inSrc, uint32_t inDest, uint8_t inSidechainSrc,
                                                                 std::optional<int32_t>)
{
    Write(Cell(kFirstSidechainAmount, inSrc, inDest), 0.75f);
    const uint32_t selector = Cell(kFirstSidechain, inSrc, inDest);
    const uint32_t sources = SrcCount();
    Write(selector, sources == 0 ? 0.0f : static_cast<float>(inSidechainSrc + 1) / static_cast<float>(sources));
    if (IsDeclared(kFirstSidechainActivated))
        Write(Cell(kFirstSidechainActivated, inSrc, inDest), 1.0f);
    return selector;
}

void SourceEditorWithMatrix::RemoveSidechainPreview(uint32_t inId, std::optional<int32_t>)
{
    Write(inId, 0.0f);
}

void SourceEditorWithMatrix::ClearUnusedSidechain(uint8_t inSrc, uint32_t inDest, std::optional<int32_t>)
{
    const uint32_t selector = Cell(kFirstSidechain, inSrc, inDest);
    if (selector == kNoParamId)
        return;
    if (ReadIndex(selector) != 0 && Read(Cell(kFirstSidechainAmount, inSrc, inDest)) == 0.5f)
        Write(selector, 0.0f);
    if (Read(Cell(kFirstAmount, inSrc, inDest)) == 0.5f)
        Write(selector, 0.0f);
}

void SourceEditorWithMatrix::UpdateFromParam(uint32_t inParamId)
{
    const uint32_t src = IdAt(kCurrentModSrc);
    const uint32_t dest = IdAt(kCurrentModDest);
    if (src == kNoParamId || dest == kNoParamId || (inParamId != src && inParamId != dest))
        return;
    if (ValueOf(*this, src) > 0.0f)
    {
        mFrozen = true;
        Hide();
        return;
    }
    mFrozen = ValueOf(*this, dest) > 0.0f;
    if (mFrozen)
        Hide();
}

} // namespace Velmora::JuceVelmoraLib
