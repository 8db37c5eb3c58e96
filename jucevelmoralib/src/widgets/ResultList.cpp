#include "jucevelmoralib/src/widgets/ResultList.h"

#include "jucevelmoralib/src/AColour.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/Utils/XMLUtils.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

SResultListInfos SResultListInfos::FromXml(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    SResultListInfos infos;
    XMLUtils::RequireAttribute("row-height", &inNode, reader.GetStyle(), reader.Tag());
    XMLUtils::RequireAttribute("reference-width", &inNode, reader.GetStyle(), reader.Tag());
    infos.mRowHeight = reader.Number("row-height", infos.mRowHeight);
    infos.mReferenceWidth = reader.Number("reference-width", infos.mReferenceWidth);
    infos.mFontName = reader.Text("font-name");
    infos.mTitleFontSizeRatio = reader.Number("title-font-size", infos.mTitleFontSizeRatio);
    infos.mTextColour = reader.Colour("text-color").value_or(infos.mTextColour);
    infos.mSelectedRowColour = reader.Colour("selected-row-color").value_or(infos.mSelectedRowColour);
    infos.mHoveredRowColour = reader.Colour("hovered-row-color").value_or(infos.mHoveredRowColour);
    return infos;
}

void LayoutResultListColumns(std::vector<ResultListColumn>& ioColumns, int32_t inWidth)
{
    float x = 0.0f;
    for (ResultListColumn& column : ioColumns)
    {
        const float width = column.mWidthFraction * static_cast<float>(inWidth);
        column.mX = static_cast<int32_t>(std::lround(x));
        column.mWidth = static_cast<int32_t>(std::lround(x + width)) - column.mX;
        x += width;
    }
}

namespace {

void PaintColumnTexts(juce::Graphics& ioGraphics, const std::vector<ResultListColumn>& inColumns, int32_t inY,
                      int32_t inHeight, const std::function<std::string(size_t)>& inText)
{
    for (size_t i = 0; i < inColumns.size(); ++i)
    {
        const ResultListColumn& column = inColumns[i];
        const int32_t inset = static_cast<int32_t>(column.mTextInsetFraction * static_cast<float>(column.mWidth));
        ioGraphics.drawText(juce::String(inText(i)), column.mX + inset, inY, column.mWidth - inset, inHeight,
                            juce::Justification(column.mJustification), true);
    }
}

} // namespace

juce::Font ResultListFont(const SResultListInfos& inInfos, int32_t inWidth)
{
    const float height = std::max(1.0f, static_cast<float>(inWidth) * inInfos.mTitleFontSizeRatio);
    return inInfos.mFontName.empty() ? juce::Font(height) : juce::Font(juce::String(inInfos.mFontName), height, 0);
}

//--- ResultList ------------------------------------------------------------------------------------

ResultList::ResultList(const std::string& inName, SResultListInfos inInfos, ISRows& inRows,
                       const std::string& inText)
    : SmartComponent(inName), mInfos(std::move(inInfos)), mRowsModel(inRows)
{
    SetText(inText);
    setWantsKeyboardFocus(true);
    RegisterSignal("ListChanged", DeclarativeUI::e_void_void, &mListChanged);
    RegisterSignal("ListDoubleClicked", DeclarativeUI::e_void_void, &mListDoubleClicked);
}

ResultList::~ResultList()
{
    stopTimer(0);
}

int32_t ResultList::GetRowHeight() const
{
    if (mInfos.mReferenceWidth <= 0.0f)
        return 1;
    return std::max(1, static_cast<int32_t>(static_cast<float>(getWidth()) * mInfos.mRowHeight / mInfos.mReferenceWidth));
}

int32_t ResultList::RowAt(int32_t inY) const
{
    if (inY < 0)
        return -1;
    const int32_t row = inY / GetRowHeight();
    return row < mRowsModel.GetNbRows() ? row : -1;
}

bool ResultList::IsSelected(int32_t inRow) const
{
    return std::find(mSelection.begin(), mSelection.end(), inRow) != mSelection.end();
}

void ResultList::AddToSelection(int32_t inRow)
{
    if (inRow >= 0 && !IsSelected(inRow))
        mSelection.push_back(inRow);
}

void ResultList::RemoveFromSelection(int32_t inRow)
{
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), inRow), mSelection.end());
}

void ResultList::ClearSelection()
{
    mSelection.clear();
}

void ResultList::SetSelection(std::vector<int32_t> inRows)
{
    mSelection = std::move(inRows);
}

void ResultList::NotifySelectionChanged()
{
    const std::vector<int32_t> rows = mSelection;
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->onSelectionChanged(rows);
}

void ResultList::SetHoveredRow(int32_t inRow)
{
    if (mHoveredRow == inRow)
        return;
    mHoveredRow = inRow;
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->onRowHovered(inRow);
    repaint();
}

void ResultList::LayoutWithoutScroll()
{
    mSuppressScroll = true;
    LayoutChildren();
    mSuppressScroll = false;
}

void ResultList::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    SetHoveredRow(RowAt(inEvent.y));
}

void ResultList::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    SetHoveredRow(-1);
}

void ResultList::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    const int32_t command = inEvent.mods.isPopupMenu() ? kPopupClick : kSingleClick;
    HandleRowCommand(command, RowAt(inEvent.y), inEvent.mods);
}

void ResultList::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    HandleRowCommand(kDoubleClick, RowAt(inEvent.y), inEvent.mods);
    mListDoubleClicked();
}

void ResultList::HandleRowCommand(int32_t inCommand, int32_t inRow, const juce::ModifierKeys& inModifiers)
{
    if (inRow < 0 || inRow >= mRowsModel.GetNbRows() || !IsRowSelectable(inRow))
        return;
    if (!mKeepSelection && inCommand != kDoubleClick)
        SelectByClick(inRow, inCommand == kPopupClick ? juce::ModifierKeys() : inModifiers);
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->onRowClicked(inRow, inCommand);
}

void ResultList::SelectByClick(int32_t inRow, const juce::ModifierKeys& inModifiers)
{
    if (inModifiers.isShiftDown() && mAnchor >= 0)
    {
        mSelection.clear();
        for (int32_t row = std::min(mAnchor, inRow); row <= std::max(mAnchor, inRow); ++row)
            mSelection.push_back(row);
    }
    else if (inModifiers.isCommandDown())
    {
        if (IsSelected(inRow))
            RemoveFromSelection(inRow);
        else
            AddToSelection(inRow);
        mAnchor = inRow;
    }
    else
    {
        mSelection = {inRow};
        mAnchor = inRow;
    }
    NotifySelectionChanged();
    repaint();
}

bool ResultList::keyPressed(const juce::KeyPress& inKey)
{
    const int32_t rows = mRowsModel.GetNbRows();
    const int code = inKey.getKeyCode();
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && rows > 0)
    {
        const int32_t current = mSelection.empty() ? -1 : mSelection.back();
        const int32_t next = std::clamp(current + (code == juce::KeyPress::upKey ? -1 : 1), 0, rows - 1);
        mSelection = {next};
        mAnchor = next;
        NotifySelectionChanged();
        LayoutChildren();
        return true;
    }
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && mDeleteKeyAllowed &&
        !mSelection.empty())
    {
        const std::vector<int32_t> rowsToDelete = mSelection;
        for (IListener* listener : std::set<IListener*>(mListeners))
            listener->onDeleteRequested(rowsToDelete);
        return true;
    }
    return false;
}

void ResultList::timerCallback(int /*inTimerId*/)
{
}

void ResultList::ScrollToFirstSelected()
{
    if (mSelection.empty())
        return;
    if (auto* zoomable = findParentComponentOfClass<ZoomableComponent>())
    {
        const int32_t first = *std::min_element(mSelection.begin(), mSelection.end());
        zoomable->AutoScrollAt(0, first * GetRowHeight(), 3 * GetRowHeight(), std::numeric_limits<int>::max());
    }
}

void ResultList::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    LayoutResultListColumns(mColumns, getWidth());
    if (!mSuppressScroll)
        ScrollToFirstSelected();
}

void ResultList::paint(juce::Graphics& ioGraphics)
{
    SmartComponent::paint(ioGraphics);
    const int32_t height = GetRowHeight();
    ioGraphics.setFont(ResultListFont(mInfos, getWidth()));
    const int32_t rows = mRowsModel.GetNbRows();
    for (int32_t row = 0; row < rows; ++row)
    {
        const int32_t y = row * height;
        if (IsSelected(row))
            ioGraphics.setColour(mInfos.mSelectedRowColour);
        else if (row == mHoveredRow)
            ioGraphics.setColour(mInfos.mHoveredRowColour);
        else
            ioGraphics.setColour(juce::Colours::transparentWhite);
        ioGraphics.fillRect(0, y, getWidth(), height);
        juce::Colour text = mInfos.mTextColour;
        AdjustRowTextColour(text, row);
        ioGraphics.setColour(text);
        PaintColumnTexts(ioGraphics, mColumns, y, height,
                         [&](size_t inColumn) { return mRowsModel.GetCellText(row, static_cast<int32_t>(inColumn)); });
    }
}

//--- ResultListHeader ------------------------------------------------------------------------------

ResultListHeader::ResultListHeader(const std::string& inName, SResultListInfos inInfos)
    : SmartComponent(inName), mInfos(std::move(inInfos))
{
}

void ResultListHeader::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    LayoutResultListColumns(mColumns, getWidth());
}

void ResultListHeader::paint(juce::Graphics& ioGraphics)
{
    SmartComponent::paint(ioGraphics);
    ioGraphics.setFont(ResultListFont(mInfos, getWidth()));
    ioGraphics.setColour(mInfos.mTextColour);
    PaintColumnTexts(ioGraphics, mColumns, 0, getHeight(), [&](size_t inColumn) { return mColumns[inColumn].mTitle; });
}

} // namespace Velmora::JuceVelmoraLib
