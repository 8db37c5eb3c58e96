#pragma once

#include "jucevelmoralib/src/core/Store/LumaketController.h"
#include "jucevelmoralib/src/widgets/ResultList.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The cell texts of a store row: 0 name, 1 designer, 2 instrument, 3 type, 4 pack.
enum StoreColumnKind : int
{
    kStoreName = 0,
    kStoreDesigner = 1,
    kStoreInstrument = 2,
    kStoreType = 3,
    kStorePack = 4,
};

template <> class SRows<StoreResultListRow> : public ISRows
{
public:
    int GetNumRows() const override { return static_cast<int>(mRows.size()); }
    std::string GetCellText(int inRow, int inColumn) const override;

protected:
    std::vector<StoreResultListRow> mRows{StoreResultListRow()};
};

// The presets of the shown pack: four fixed columns, single selection, no delete key, no drag.
class StoreResultList : public ResultList, public SRows<StoreResultListRow>, public IStorePresetList
{
public:
    StoreResultList(const std::string& inName, const SResultListInfos& inInfos);
    static std::unique_ptr<StoreResultList> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);

    void OnRowsChanged() override;

    // IStorePresetList.
    void SetRows(std::vector<StoreResultListRow> inRows) override;
    int GetRowCount() const override { return GetNumRows(); }
    // The marked row, else the selected one: selecting a row clears the mark, and the row a
    // previous or next step selected is the one to load once the selection rests.
    int GetCurrentRow() const override { return GetMarkedRow() >= 0 ? GetMarkedRow() : GetFirstSelectedRow(); }
    int GetFirstSelectedRow() const override { return GetSelection().empty() ? -1 : GetSelection().front(); }
    const StoreResultListRow& GetRow(int inIndex) const override;
    void SelectRow(int inIndex, bool inNotify) override;

    const StoreResultListRow& GetEmptyRow() const noexcept { return mEmptyRow; }

private:
    StoreResultListRow mEmptyRow;
};

class StoreResultListHeader : public ResultListHeader
{
public:
    StoreResultListHeader(const std::string& inName, const SResultListInfos& inInfos);
    static std::unique_ptr<StoreResultListHeader> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared);
};

} // namespace Velmora::JuceVelmoraLib
