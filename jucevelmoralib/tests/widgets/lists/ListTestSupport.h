#pragma once

// A two-column list over plain rows, a recorder of its notices, a look with every colour set, and an
// undo history whose moves are recorded and applied at once.

#include "jucevelmoralib/src/widgets/ResultList.h"

#include "Params/Undo/IUndoSystemGetter.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::Testing {

struct TestRow
{
    std::string mName;
    std::string mDetail;
    std::string Cell(int inColumn) const { return inColumn == 0 ? mName : mDetail; }
};

class TestList : public JuceVelmoraLib::ResultList, public JuceVelmoraLib::SRows<TestRow>
{
public:
    explicit TestList(const JuceVelmoraLib::SResultListInfos& inInfos) : ResultList("list", inInfos, *this, "")
    {
        mColumns.resize(2);
    }
    int GetNumRows() const override { return SRows::GetNumRows(); }
    std::string GetCellText(int inRow, int inColumn) const override { return SRows::GetCellText(inRow, inColumn); }
    void OnRowsChanged() override { RefreshAfterRowsChanged(); }
    int GetColumnTextWidth(int inColumn) const override
    {
        if (mTextWidth)
            return inColumn == 0 ? *mTextWidth : 1000;
        return ResultList::GetColumnTextWidth(inColumn);
    }
    void StartRowDrag(juce::DragAndDropContainer&, const juce::Image& inImage, juce::Point<int>& ioOffset) override
    {
        mDragImages.push_back(inImage);
        mDragOffsets.push_back(ioOffset);
    }

    void SetRows(std::vector<TestRow> inRows)
    {
        mRows = std::move(inRows);
        OnRowsChanged();
    }
    // Rows named "0", "1", ...
    void SetNumberedRows(int inCount)
    {
        std::vector<TestRow> rows;
        for (int i = 0; i < inCount; ++i)
            rows.push_back({std::to_string(i), "detail " + std::to_string(i)});
        SetRows(std::move(rows));
    }

    using ResultList::mDeleteEnabled;
    using ResultList::mDragEnabled;
    using ResultList::mExtraRows;
    using ResultList::mMarqueeEnabled;
    using ResultList::mMultiSelection;
    using ResultList::mRightClickEnabled;
    using ResultList::mSelection;

    // When set, the first column's text area is this wide and the others hold any text.
    std::optional<int> mTextWidth;
    std::vector<juce::Image> mDragImages;
    std::vector<juce::Point<int>> mDragOffsets;
};

struct ListRecorder : public JuceVelmoraLib::ResultList::IListener
{
    void OnRowClicked(int inRow, int inKind) override { mClicks.emplace_back(inRow, inKind); }
    void OnDeleteRequested(const std::vector<int>& inRows) override { mDeletes.push_back(inRows); }
    void OnSelectionChanged(const std::vector<int>& inRows) override { mSelections.push_back(inRows); }
    void OnRowHovered(int inRow) override { mHovers.push_back(inRow); }

    std::vector<std::pair<int, int>> mClicks;
    std::vector<std::vector<int>> mDeletes;
    std::vector<std::vector<int>> mSelections;
    std::vector<int> mHovers;
};

inline JuceVelmoraLib::SResultListInfos MakeListInfos()
{
    JuceVelmoraLib::SResultListInfos infos;
    infos.mTitleColor = juce::Colour(0xFFFFD080u);
    infos.mHeaderColor = juce::Colour(0xFF909090u);
    infos.mBarColor = juce::Colour(0xFF6080A0u);
    infos.mFont = "DejaVu Sans";
    infos.mFontTitle = "DejaVu Sans";
    infos.mFontSizeTitle = 12.0f;
    infos.mFontSize = 11.0f;
    infos.mRowHeight = 20.0f;
    infos.mBgHoverColor = juce::Colour(0xFF303848u);
    infos.mBgActiveColor = juce::Colour(0xFF3A5070u);
    infos.mTextHoverColor = juce::Colour(0xFFFFFFFFu);
    infos.mTextActiveColor = juce::Colour(0xFFFFE060u);
    infos.mTextColorGrey = juce::Colour(0xFF808080u);
    return infos;
}

// The attributes of that look, for GUI elements.
inline std::string ListLookAttributes()
{
    return R"(title-color="FFFFD080" header-color="FF909090" bar-color="FF6080A0" font="DejaVu Sans" )"
           R"(fontsize-title="12" fontsize="11" scrollbar-width="5" row-height="20" bg-hover-color="FF303848" )"
           R"(bg-active-color="FF3A5070" text-hover-color="FFFFFFFF" text-active-color="FFFFE060" )"
           R"(text-color-grey="FF808080")";
}

// Positions 0..n over named steps; moves apply at once and are recorded.
class FakeUndoHistory : public JuceVelmoraLib::IUndoSystem, public JuceVelmoraLib::IUndoSystemGetter
{
public:
    bool CanUndo() const override { return mCurrent > 0; }
    bool CanRedo() const override { return mCurrent < mNames.size(); }
    uint32_t GetCurrentIndex() const override { return mCurrent; }
    uint32_t GetTransactionCount() const override { return static_cast<uint32_t>(mNames.size()); }
    std::string GetTransactionName(uint32_t inPosition) const override
    {
        if (inPosition == 0)
            return "Initial State";
        return inPosition <= mNames.size() ? mNames[inPosition - 1] : std::string();
    }
    void Undo() override { GoTo(mCurrent - 1); }
    void Redo() override { GoTo(mCurrent + 1); }
    void GoTo(uint32_t inPosition) override
    {
        mGoTos.push_back(inPosition);
        if (inPosition > mNames.size() || inPosition == mCurrent)
            return;
        mCurrent = inPosition;
        NotifyListeners();
    }
    bool IsUndoingOrRedoing() const override { return false; }
    void AddChange(std::unique_ptr<JuceVelmoraLib::UndoableChange>) override {}
    void BeginTransaction(std::string_view, int) override {}
    void EndTransaction(bool) override {}
    bool IsInTransaction() const override { return false; }
    void SetTransactionFlag(bool) override {}
    void SetRecording(bool) override {}
    bool IsRecording() const override { return true; }

    JuceVelmoraLib::IUndoSystem& GetUndoSystem() override { return *this; }

    // A new step after the current position; the redo part is dropped.
    void Push(std::string inName)
    {
        mNames.resize(mCurrent);
        mNames.push_back(std::move(inName));
        mCurrent = static_cast<uint32_t>(mNames.size());
        NotifyListeners();
    }

    std::vector<std::string> mNames;
    uint32_t mCurrent = 0;
    std::vector<uint32_t> mGoTos;
};

} // namespace Velmora::Testing
