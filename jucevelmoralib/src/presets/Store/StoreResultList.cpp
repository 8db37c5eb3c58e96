#include "jucevelmoralib/src/presets/Store/StoreResultList.h"

#include <array>

namespace Velmora::JuceVelmoraLib {

namespace {

struct StoreColumn
{
    const char* mTitle;
    float mWidth;
    float mInset;
};
constexpr std::array<StoreColumn, 4> kStoreColumns = {
    {{"Name", 0.28f, 0.005f}, {"Designer", 0.24f, 0.0f}, {"Instrument", 0.24f, 0.0f}, {"Type", 0.24f, 0.0f}}};

void ApplyStoreColumn(SResultListColumn& ioColumn, const StoreColumn& inLook)
{
    ioColumn.mRelativeWidth = inLook.mWidth;
    ioColumn.mRelativeIndent = inLook.mInset;
    ioColumn.mJustification = juce::Justification::centredLeft;
}

} // namespace

std::string SRows<StoreResultListRow>::GetCellText(int inRow, int inColumn) const
{
    if (inRow < 0 || inRow >= GetNumRows())
        return {};
    const StoreResultListRow& row = mRows[static_cast<size_t>(inRow)];
    switch (inColumn)
    {
    case kStoreName:
        return row.name;
    case kStoreDesigner:
        return row.designer_name;
    case kStoreInstrument:
        return row.instrument_name;
    case kStoreType:
        return row.type_name;
    case kStorePack:
        return row.pack_name;
    default:
        return {};
    }
}

StoreResultList::StoreResultList(const std::string& inName, const SResultListInfos& inInfos)
    : ResultList(inName, inInfos, *this, std::string())
{
    mMultiSelection = false;
    mDeleteEnabled = false;
    mColumns.assign(kStoreColumns.size(), SResultListColumn());
    for (size_t i = 0; i < kStoreColumns.size(); ++i)
        ApplyStoreColumn(mColumns[i], kStoreColumns[i]);
}

std::unique_ptr<StoreResultList> StoreResultList::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<StoreResultList>(inName, SResultListInfos::FromXml(inNode, inName, ioShared));
}

void StoreResultList::OnRowsChanged()
{
    RefreshAfterRowsChanged();
}

void StoreResultList::SetRows(std::vector<StoreResultListRow> inRows)
{
    mRows = std::move(inRows);
    mSelection.clear();
    mMarkedRow = -1;
    OnRowsChanged();
}

const StoreResultListRow& StoreResultList::GetRow(int inIndex) const
{
    return inIndex >= 0 && inIndex < GetNumRows() ? mRows[static_cast<size_t>(inIndex)] : mEmptyRow;
}

void StoreResultList::SelectRow(int inIndex, bool inNotify)
{
    if (inIndex < 0 || inIndex >= GetNumRows())
        return;
    if (mScrollContainer != nullptr)
        ScrollToRow(inIndex, std::numeric_limits<int>::max());
    mSelection = {inIndex};
    mMarkedRow = -1;
    repaint();
    if (inNotify)
        NotifySelectionChanged(mSelection);
}

StoreResultListHeader::StoreResultListHeader(const std::string& inName, const SResultListInfos& inInfos)
    : ResultListHeader(inName, inInfos)
{
    mTitle.clear();
    mColumns.assign(kStoreColumns.size() + 1, SResultListColumn());
    for (size_t i = 0; i < kStoreColumns.size(); ++i)
    {
        ApplyStoreColumn(mColumns[i], kStoreColumns[i]);
        mColumns[i].mLabel = kStoreColumns[i].mTitle;
        mColumns[i].mOptions = {kStoreColumns[i].mTitle};
        mColumns[i].mSelectedOption = 0;
    }
}

std::unique_ptr<StoreResultListHeader> StoreResultListHeader::Create(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName,
                                                                     DeclarativeUI::SShared& ioShared)
{
    return std::make_unique<StoreResultListHeader>(inName, SResultListInfos::FromXml(inNode, inName, ioShared));
}

} // namespace Velmora::JuceVelmoraLib
