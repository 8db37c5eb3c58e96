#include "jucevelmoralib/src/widgets/ResultList.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include "basictools/CSingleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

namespace {

int Truncate(double inValue)
{
    return XMLUtils::TruncateToInt32(inValue);
}

// An alpha scaled by k, rounded and held to 255; the colour bytes kept.
juce::Colour ScaleAlpha(juce::Colour inColour, float inFactor)
{
    const auto alpha = std::min(255L, std::lround(static_cast<float>(inColour.getAlpha()) * inFactor));
    return inColour.withAlpha(static_cast<uint8_t>(alpha));
}

template <class Listener, class F> void TellAll(const std::set<Listener*>& inListeners, F&& inCall)
{
    // A listener may remove itself while told.
    for (Listener* listener : std::set<Listener*>(inListeners))
        inCall(*listener);
}

// A slot taking a hexadecimal ARGB text into one colour of the component, which repaints.
void RegisterColourSlot(DeclarativeUI::SmartComponent& ioComponent, const char* inSlot, juce::Colour& ioColour)
{
    ioComponent.RegisterSlot(inSlot, DeclarativeUI::e_void_string,
                             std::function<void(const std::string&)>(
                                 [&ioComponent, &ioColour](const std::string& inText)
                                 {
                                     ioColour = DeclarativeUI::ColourFromSlotText(inText);
                                     ioComponent.repaint();
                                 }));
}

juce::Colour DrawableFill(const DeclarativeUI::SmartComponent& inComponent)
{
    const auto& background = inComponent.GetNormalDrawable().GetBackground();
    return background.HasOwnColour() ? background.GetColour() : juce::Colour();
}

} // namespace

//--- Look, columns, rows ---------------------------------------------------------------------------

SResultListInfos SResultListInfos::FromXml(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    const auto& constants = ioShared.GetDoubleConstants();
    const auto colour = [&](std::string_view inAttribute)
    { return AColour::GetColourAttribute(inAttribute, &inNode, style, ioShared, inName); };
    const auto size = [&](std::string_view inAttribute)
    {
        return XMLUtils::GetRequiredFloatAttribute(inAttribute, &inNode, style, constants, XMLUtils::kNoFloatMaximum,
                                                   inName);
    };
    SResultListInfos infos;
    infos.mTitleColor = colour("title-color");
    infos.mHeaderColor = colour("header-color");
    infos.mBarColor = colour("bar-color");
    XMLUtils::RequireAttribute("font", &inNode, style, inName);
    infos.mFont = reader.Text("font");
    infos.mFontTitle = reader.Has("font-title") ? reader.Text("font-title") : infos.mFont;
    infos.mFontSizeTitle = size("fontsize-title");
    infos.mFontSize = size("fontsize");
    infos.mScrollbarWidth = size("scrollbar-width");
    infos.mRowHeight = size("row-height");
    infos.mPaddingX =
        XMLUtils::GetFloatAttribute("padding-x", &inNode, style, 0.0f, constants, XMLUtils::kNoFloatMaximum);
    infos.mBgHoverColor = colour("bg-hover-color");
    infos.mBgActiveColor = colour("bg-active-color");
    infos.mTextHoverColor = colour("text-hover-color");
    infos.mTextActiveColor = colour("text-active-color");
    infos.mTextColorGrey = colour("text-color-grey");
    infos.mNonClickableIcon = reader.Text("non-clickable-icon");
    infos.mDisplayTitle = reader.Flag("display-title", true);
    return infos;
}

void LayoutResultListColumns(std::vector<SResultListColumn>& ioColumns, int32_t inWidth, float inPaddingX)
{
    // In float, as the fractions are: 0.64 of 900 pixels is 576, not 575.99998.
    const int pad = Truncate(static_cast<float>(inWidth) * inPaddingX);
    const int inner = inWidth - 2 * pad;
    int x = pad;
    for (SResultListColumn& column : ioColumns)
    {
        column.mWidth = Truncate(column.mRelativeWidth * static_cast<float>(inner));
        const int indent = Truncate(column.mRelativeIndent * static_cast<float>(inner));
        column.mX = x;
        column.mTextX = x + indent;
        column.mTextWidth = column.mWidth - indent;
        x += column.mWidth;
    }
}

juce::Font ResultListFont(const std::string& inName, float inHeight)
{
    const float height = std::max(0.1f, inHeight);
    if (inName.empty())
        return juce::Font(height);
    try
    {
        return CSingleton<AFont>::GetInstance().GetFont(inName).withHeight(height);
    }
    catch (const std::exception&)
    {
        // A missing font file must not stop painting.
        return juce::Font(height);
    }
}

//--- ResultList ------------------------------------------------------------------------------------

ResultList::ResultListAH::ResultListAH(ResultList& inList) : SmartComponentAH(inList, juce::AccessibilityRole::listItem)
{
}

ResultList::ResultList(const std::string& inName, const SResultListInfos& inInfos, ISRows& inRows,
                       const std::string& inFirstRowFont)
    : SmartComponent(inName),
      mRowsModel(inRows),
      mTextHoverColor(inInfos.mTextHoverColor),
      mTextActiveColor(inInfos.mTextActiveColor),
      mTextColorGrey(inInfos.mTextColorGrey),
      mBgHoverColor(inInfos.mBgHoverColor),
      mBgActiveColor(inInfos.mBgActiveColor),
      mBarColor(inInfos.mBarColor),
      mFont(inInfos.mFont),
      mFirstRowFont(inFirstRowFont),
      mFontSize(inInfos.mFontSize),
      mRowHeight(inInfos.mRowHeight),
      mPaddingX(inInfos.mPaddingX),
      mNonClickableIcon(inInfos.mNonClickableIcon)
{
    setWantsKeyboardFocus(true);
    RegisterSignal("ListChanged", DeclarativeUI::e_void_void, &mListChanged);
    RegisterSignal("ListDoubleClicked", DeclarativeUI::e_void_void, &mListDoubleClicked);
    RegisterColourSlot(*this, "SetTextHoverColor", mTextHoverColor);
    RegisterColourSlot(*this, "SetTextActiveColor", mTextActiveColor);
    RegisterColourSlot(*this, "SetBgActiveColor", mBgActiveColor);
}

ResultList::~ResultList()
{
    stopTimer(kMarqueeTimer);
}

int ResultList::GetRowHeight() const
{
    const int design = GetXmlBounds().getWidth() > 0 ? GetXmlBounds().getWidth() : getWidth();
    if (design <= 0)
        return std::max(1, Truncate(mRowHeight));
    // A row never collapses to zero pixels, which would make every hit test divide by zero.
    return std::max(1, Truncate(static_cast<double>(getWidth()) * mRowHeight / design));
}

int ResultList::CandidateRowAt(int inY) const
{
    const int rowH = GetRowHeight();
    const int q = inY >= 0 ? inY / rowH : -1;
    return q >= 0 && q < mRowsModel.GetNumRows() + mExtraRows ? q : -1;
}

int ResultList::ClampedRowAt(int inY) const
{
    const int candidate = CandidateRowAt(inY);
    return candidate < 0 ? 0 : std::min(candidate, mRowsModel.GetNumRows());
}

bool ResultList::IsSelected(int inRow) const
{
    return std::find(mSelection.begin(), mSelection.end(), inRow) != mSelection.end();
}

//--- Notifications ---------------------------------------------------------------------------------

void ResultList::NotifyDeleteRequested(const std::vector<int>& inRows)
{
    TellAll(mListeners, [&](IListener& inListener) { inListener.OnDeleteRequested(inRows); });
}

void ResultList::NotifyRowFlag(int inA, int inB, bool inC)
{
    TellAll(mListeners, [&](IListener& inListener) { inListener.OnRowFlag(inA, inB, inC); });
}

void ResultList::NotifyRowClicked(int inRow, int inKind)
{
    TellAll(mListeners, [&](IListener& inListener) { inListener.OnRowClicked(inRow, inKind); });
}

void ResultList::NotifySelectionChanged(const std::vector<int>& inRows)
{
    const std::vector<int> rows = inRows;
    TellAll(mListeners, [&](IListener& inListener) { inListener.OnSelectionChanged(rows); });
}

void ResultList::NotifyRowHovered(int inRow)
{
    TellAll(mListeners, [&](IListener& inListener) { inListener.OnRowHovered(inRow); });
}

//--- Selection -------------------------------------------------------------------------------------

void ResultList::HandleRowCommand(int inKind, int inRow, int /*inX*/, const juce::ModifierKeys& inMods)
{
    if (mRowsModel.GetCellText(inRow, 0).empty())
        return;
    if (inKind == kDoubleClick)
    {
        if (IsRowClickable(inRow))
        {
            NotifyRowClicked(inRow, kDoubleClick);
            mListDoubleClicked();
        }
        return;
    }
    if (inKind == kPopupClick && !mRightClickEnabled)
        return;
    if (mMultiSelection && (inMods.isCommandDown() || (inMods.isShiftDown() && !mSelection.empty())))
        return;
    if (IsRowClickable(inRow))
    {
        mMarqueeElapsed = 0.0f;
        NotifyRowClicked(inRow, inKind);
    }
}

void ResultList::SetSelectedRows(const std::vector<int>& inRows, bool inScroll)
{
    if (inScroll && mScrollContainer != nullptr)
    {
        if (inRows.empty())
            ScrollToRow(-1, std::numeric_limits<int>::max());
        else if (inRows.size() == 1 && !(mSelection.size() == 1 && mSelection.front() == inRows.front()))
            ScrollToRow(inRows.front(), std::numeric_limits<int>::max());
    }
    mSelection = inRows;
    if (!mSelection.empty())
        mMarkedRow = -1;
    NotifySelectionChanged(mSelection);
    repaint();
}

void ResultList::SetMarkedRow(int inRow)
{
    mMarkedRow = inRow;
    if (inRow >= 0 && mScrollContainer != nullptr)
        ScrollToRow(inRow, std::numeric_limits<int>::max());
    repaint();
}

void ResultList::AddToSelection(int inRow)
{
    if (inRow < 0 || inRow >= mRowsModel.GetNumRows() || IsSelected(inRow))
        return;
    mSelection.push_back(inRow);
    UpdateAccessibleTitle({}, true);
    repaint();
}

void ResultList::RemoveFromSelection(int inRow)
{
    if (inRow >= 0 && inRow < mRowsModel.GetNumRows())
        mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), inRow), mSelection.end());
    UpdateAccessibleTitle({}, true);
    NotifySelectionChanged(mSelection);
    repaint();
}

void ResultList::ToggleRow(int inRow)
{
    if (IsSelected(inRow))
        RemoveFromSelection(inRow);
    else
        AddToSelection(inRow);
}

void ResultList::ExtendSelectionTo(int inRow)
{
    if (mSelection.empty())
        return;
    const int anchor = mSelection.back();
    mSelection.clear();
    for (int row = std::min(anchor, inRow); row <= std::max(anchor, inRow); ++row)
        AddToSelection(row);
    repaint();
}

void ResultList::ReplaceSelectionWith(int inRow)
{
    mSelection.clear();
    mMarkedRow = -1;
    NotifySelectionChanged(mSelection);
    repaint();
    AddToSelection(inRow);
}

void ResultList::SelectFirstRowAndFocus()
{
    // A selection, not a click: what is loaded stays the caller's choice (the search field has
    // loaded its result, or a playlist's entry, already).
    if (mRowsModel.GetNumRows() > 0)
        SetSelectedRows({0}, true);
    grabKeyboardFocus();
}

void ResultList::UpdateAccessibleTitle(const std::string& /*inText*/, bool /*inNotify*/)
{
    if (mSelection.empty())
        return;
    const int last = mSelection.back();
    std::string title;
    for (size_t c = 0; c < std::max<size_t>(mColumns.size(), 1); ++c)
    {
        if (c > 0)
            title += ", ";
        title += mRowsModel.GetCellText(last, static_cast<int>(c));
    }
    if (getTitle() != ToJuceText(title))
    {
        setTitle(ToJuceText(title));
        setDescription({});
        setHelpText({});
    }
}

//--- Geometry and layout ---------------------------------------------------------------------------

int ResultList::GetColumnTextWidth(int inColumn) const
{
    return inColumn >= 0 && static_cast<size_t>(inColumn) < mColumns.size()
               ? mColumns[static_cast<size_t>(inColumn)].mTextWidth
               : 0;
}

void ResultList::ResizeToFitRows()
{
    setBounds(getX(), getY(), getWidth(), GetRowHeight() * std::max(mRowsModel.GetNumRows() + mExtraRows, 1));
}

void ResultList::ScrollToRow(int inRow, int inSpeedLimit)
{
    if (mScrollContainer == nullptr)
        return;
    const int rowH = GetRowHeight();
    const int y = inRow >= 0 && inRow < mRowsModel.GetNumRows() + mExtraRows ? inRow * rowH : 0;
    mScrollContainer->AutoScrollAt(0, y, 3 * rowH, inSpeedLimit);
}

void ResultList::LayoutChildren()
{
    ResizeToFitRows();
    SmartComponent::LayoutChildren();
    if (!mKeepScrollOnLayout && mScrollContainer != nullptr)
        ScrollToRow(mSelection.empty() ? 0 : mSelection.front(), std::numeric_limits<int>::max());
    LayoutResultListColumns(mColumns, getWidth(), mPaddingX);
}

void ResultList::LayoutKeepingScroll()
{
    mKeepScrollOnLayout = true;
    LayoutChildren();
    mKeepScrollOnLayout = false;
}

void ResultList::RefreshAfterRowsChanged()
{
    mHoveredRow = -1;
    LayoutKeepingScroll();
    repaint();
    mListChanged();
}

void ResultList::UpdateAfterChildrenLoading()
{
    if (getWidth() > 0)
        mFontSize /= static_cast<float>(getWidth());
    mBuilt = true;
}

void ResultList::FindScrollContainer()
{
    if (auto* zoomable = findParentComponentOfClass<ZoomableComponent>();
        zoomable != nullptr && zoomable->GetContent() == this)
        mScrollContainer = zoomable;
}

void ResultList::InitAfterAllGUILoaded(DeclarativeUI::SShared& /*ioShared*/)
{
    FindScrollContainer();
}

void ResultList::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    FindScrollContainer();
}

std::unique_ptr<juce::AccessibilityHandler> ResultList::createAccessibilityHandler()
{
    return std::make_unique<ResultListAH>(*this);
}

//--- Painting --------------------------------------------------------------------------------------

juce::Font ResultList::RowFont(int inRow) const
{
    const float height = GetFontHeight();
    return ResultListFont(inRow == 0 && !mFirstRowFont.empty() ? mFirstRowFont : mFont, height);
}

int ResultList::TextWidth(int inRow, int inColumn) const
{
    const juce::Font font = ResultListFont(mFont, GetFontHeight());
    const std::string text = mRowsModel.GetCellText(inRow, inColumn);
    return static_cast<int>(std::ceil(font.getStringWidthFloat(ToJuceText(text))));
}

void ResultList::PaintBackground(juce::Graphics& ioGraphics)
{
    if (!mBuilt)
        return;
    const int width = getWidth();
    const int rowH = GetRowHeight();
    const int numRows = mRowsModel.GetNumRows();
    const int pad = Truncate(mPaddingX * static_cast<float>(width));
    int first = 0;
    int last = numRows;
    if (mScrollContainer != nullptr)
    {
        const auto& viewport = mScrollContainer->GetViewport();
        const int top = viewport.getViewPositionY();
        const int visible = viewport.getViewHeight();
        const int q = top / rowH;
        first = std::clamp(q >= 0 && q < numRows + mExtraRows ? q - 1 : 0, 0, numRows);
        const int b = (top + visible - 1) / rowH;
        last = std::min(b >= 0 && b < numRows + mExtraRows ? b + 1 : 0, numRows);
    }
    const juce::Rectangle<int> clip = ioGraphics.getClipBounds();
    ioGraphics.setColour(DrawableFill(*this));
    ioGraphics.fillRect(clip);
    if (first >= last)
        return;

    const auto rowArea = [&](int inRow) { return juce::Rectangle<int>(pad, inRow * rowH, width, rowH); };
    for (int r = first; r < last; ++r)
    {
        if (!rowArea(r).intersects(clip))
            continue;
        if (IsSelected(r))
            ioGraphics.setColour(mBgActiveColor);
        else if (r == mHoveredRow || r == mMarkedRow)
            ioGraphics.setColour(mBgHoverColor);
        else
            continue;
        ioGraphics.fillRect(rowArea(r));
    }
    const juce::Colour ownText = GetTextColour();
    ioGraphics.setColour(ScaleAlpha(ownText, 0.1f));
    for (int r = first; r < last; ++r)
        if (rowArea(r).intersects(clip))
            ioGraphics.drawRect(juce::Rectangle<int>(pad, (r + 1) * rowH - 1, width, 1), 1);

    const float fontHeight = GetFontHeight();
    for (int r = first; r < last; ++r)
    {
        if (!rowArea(r).intersects(clip))
            continue;
        juce::Colour firstColour = ownText;
        juce::Colour others = mTextColorGrey;
        AdjustRowColours(firstColour, others, r);
        if (IsSelected(r))
            firstColour = others = mTextActiveColor;
        else if (r == mHoveredRow || r == mMarkedRow)
            firstColour = others = mTextHoverColor;
        const bool clickable = IsRowClickable(r);
        if (!clickable)
        {
            firstColour = ScaleAlpha(firstColour, 0.5f);
            others = ScaleAlpha(firstColour, 0.5f);
            if (!mNonClickableIcon.empty() && !mColumns.empty())
            {
                ioGraphics.setColour(firstColour);
                ioGraphics.setFont(ResultListFont("fontawesome-webfont.ttf", 1.3f * fontHeight));
                ioGraphics.drawText(ToJuceText(mNonClickableIcon), mColumns[0].mTextX, r * rowH,
                                    GetColumnTextWidth(0) - rowH / 2, rowH,
                                    juce::Justification(juce::Justification::centredRight), false);
            }
        }
        ioGraphics.setFont(RowFont(r));
        for (size_t c = 0; c < mColumns.size(); ++c)
        {
            const SResultListColumn& column = mColumns[c];
            const int columnIndex = static_cast<int>(c);
            int x = column.mTextX;
            int textWidth = GetColumnTextWidth(columnIndex) - (c == 0 && !clickable ? rowH : 0);
            bool ellipsis = c == 0 || !mMarqueeEnabled;
            const std::string text = mRowsModel.GetCellText(r, columnIndex);
            ioGraphics.setColour(c == 0 ? firstColour : others);
            const bool scrolled = r == mMarqueeRow && c < mMarqueeOffsets.size() && mMarqueeOffsets[c] != 0;
            juce::Graphics::ScopedSaveState state(ioGraphics);
            if (scrolled)
            {
                ioGraphics.reduceClipRegion(x, r * rowH, textWidth, rowH);
                x += mMarqueeOffsets[c];
                textWidth = std::max(0, textWidth - mMarqueeOffsets[c]);
                ellipsis = !mMarqueeEnabled;
            }
            ioGraphics.drawText(ToJuceText(text), x, r * rowH, textWidth, rowH,
                                juce::Justification(column.mJustification), ellipsis);
        }
    }
}

void ResultList::RepaintRow(int inRow)
{
    if (inRow < 0)
        return;
    const int rowH = GetRowHeight();
    repaint(juce::Rectangle<int>(0, inRow * rowH, getWidth(), rowH).getIntersection(getLocalBounds()));
}

//--- Pointer and keys ------------------------------------------------------------------------------

void ResultList::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    const int hovered = ClampedRowAt(inEvent.y);
    if (hovered == mHoveredRow)
        return;
    const int candidate = CandidateRowAt(inEvent.y);
    const int reported = candidate == mRowsModel.GetNumRows() ? -1 : candidate;
    stopTimer(kMarqueeTimer);
    SetMarqueeOffset(mMarqueeRow, 0);
    mMarqueeRow = hovered;
    RepaintRow(mHoveredRow);
    mHoveredRow = hovered;
    RepaintRow(mHoveredRow);
    mMarqueeMaxOffset = 0;
    for (int c = 0; c < static_cast<int>(mColumns.size()); ++c)
        mMarqueeMaxOffset = std::min(mMarqueeMaxOffset, GetColumnTextWidth(c) - TextWidth(hovered, c));
    if (mMarqueeMaxOffset != 0)
    {
        mMarqueeElapsed = 0.0f;
        mMarqueeDuration = static_cast<float>(-mMarqueeMaxOffset) * mMarqueeMsPerPixel;
        startTimer(kMarqueeTimer, static_cast<int>(mMarqueeTick));
    }
    NotifyRowHovered(reported);
}

void ResultList::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    if (mHoveredRow == -1)
        return;
    stopTimer(kMarqueeTimer);
    SetMarqueeOffset(mMarqueeRow, 0);
    RepaintRow(mHoveredRow);
    mHoveredRow = -1;
    NotifyRowHovered(-1);
}

void ResultList::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mDragging)
    {
        mDragging = false;
        return;
    }
    const int row = ClampedRowAt(inEvent.y);
    const int64_t now = inEvent.eventTime.toMilliseconds();
    const int64_t dt = now - mLastClickTime;
    mLastClickTime = now;
    if (dt <= 399 && row == mLastClickedRow)
    {
        HandleRowCommand(kDoubleClick, row, inEvent.x, inEvent.mods);
        return;
    }
    if (row >= mRowsModel.GetNumRows())
        return;
    const bool right = inEvent.mods.isPopupMenu();
    mLastClickedRow = right ? -1 : row;
    if (!mKeepSelectionOnClick)
    {
        if (mMultiSelection && inEvent.mods.isCommandDown())
        {
            ToggleRow(row);
            NotifySelectionChanged(mSelection);
        }
        else if (mMultiSelection && inEvent.mods.isShiftDown() && !mSelection.empty())
        {
            ExtendSelectionTo(row);
            NotifySelectionChanged(mSelection);
        }
        else if (IsRowClickable(row) && !mRowsModel.GetCellText(row, 0).empty())
        {
            ReplaceSelectionWith(row);
            NotifySelectionChanged(mSelection);
        }
    }
    HandleRowCommand(right ? kPopupClick : kSingleClick, row, inEvent.x, inEvent.mods);
}

bool ResultList::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    const int numRows = mRowsModel.GetNumRows();
    if (code == juce::KeyPress::tabKey && !hasKeyboardFocus(false))
    {
        grabKeyboardFocus();
        return true;
    }
    if (code == juce::KeyPress::deleteKey)
    {
        if (!mDeleteEnabled)
            return false;
        NotifyDeleteRequested(mSelection);
        return true;
    }
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && numRows > 0)
    {
        int next = 0;
        if (!mSelection.empty())
        {
            const int c = mSelection.back() + (code == juce::KeyPress::downKey ? 1 : -1);
            next = c < 0 ? numRows + c : (c < numRows ? c : c - numRows);
            const int jump = std::abs(c - next);
            const double speed = jump >= 2 ? jump : 1.5;
            ScrollToRow(next, Truncate(speed * GetRowHeight()));
        }
        ReplaceSelectionWith(next);
        NotifySelectionChanged(mSelection);
        HandleRowCommand(kSingleClick, next, 0, juce::ModifierKeys());
        repaint();
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

void ResultList::focusGained(FocusChangeType inCause)
{
    UpdateAccessibleTitle({}, false);
    SmartComponent::focusGained(inCause);
}

//--- Drag ------------------------------------------------------------------------------------------

void ResultList::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (!mDragEnabled || mDragging)
        return;
    if (juce::roundToInt(inEvent.position.getDistanceFrom(inEvent.mouseDownPosition)) < 7)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    const int numRows = mRowsModel.GetNumRows();
    const int q = inEvent.y >= 0 ? inEvent.y / GetRowHeight() : -1;
    if (q < 0 || q >= numRows + mExtraRows || q >= numRows)
        return;
    mDragging = true;
    const std::vector<int> kept = mSelection;
    const juce::ModifierKeys mods = juce::ModifierKeys::getCurrentModifiers();
    if (mods.isCommandDown())
        ToggleRow(q);
    else if (mods.isShiftDown() && !mSelection.empty())
        ExtendSelectionTo(q);
    else if (!IsSelected(q))
        ReplaceSelectionWith(q);
    NotifySelectionChanged(mSelection);
    if (mSelection.empty() || numRows <= 0)
        return;
    mDraggedRows = mSelection;
    std::sort(mDraggedRows.begin(), mDraggedRows.end());
    DragImage image = CreateDragImage(inEvent.mouseDownPosition.roundToInt());
    mSelection = kept;
    NotifySelectionChanged(mSelection);
    UpdateAccessibleTitle({}, false);
    StartRowDrag(*container, image.mImage, image.mOffset);
}

ResultList::DragImage ResultList::CreateDragImage(juce::Point<int> inPressPosition) const
{
    const int width = getWidth();
    const int rowH = GetRowHeight();
    const int margin = Truncate(0.025 * width);
    const int n = static_cast<int>(mDraggedRows.size());
    const int grabbed = ClampedRowAt(inPressPosition.y);
    const auto found = std::find(mDraggedRows.begin(), mDraggedRows.end(), grabbed);
    const int k = found != mDraggedRows.end() ? static_cast<int>(found - mDraggedRows.begin()) : n;
    DragImage result;
    result.mOffset = {-inPressPosition.x, k < n ? rowH / 2 - (k + 1) * rowH : rowH / 2 - n * rowH};
    const int shown = std::min(n, 25);
    if (width - margin <= 0 || shown <= 0)
        return result;
    result.mImage = juce::Image(juce::Image::ARGB, width - margin, rowH * shown, true);
    juce::Graphics graphics(result.mImage);
    graphics.setColour(mBgActiveColor.withMultipliedAlpha(0.5f));
    graphics.fillAll();
    graphics.setFont(ResultListFont(mFont, GetFontHeight()));
    graphics.setColour(mTextActiveColor.withMultipliedAlpha(0.6f));
    for (int i = 0; i < shown; ++i)
    {
        const int row = mDraggedRows[static_cast<size_t>(i)];
        if (row < 0 || row >= mRowsModel.GetNumRows())
            continue;
        const auto draw = [&](int inColumn, int inX)
        {
            const std::string text = mRowsModel.GetCellText(row, inColumn);
            graphics.drawText(ToJuceText(text), inX, i * rowH, width / 2 - margin, rowH,
                              juce::Justification(juce::Justification::centredLeft), false);
        };
        draw(0, margin);
        draw(1, width / 2);
    }
    return result;
}

//--- Marquee ---------------------------------------------------------------------------------------

void ResultList::timerCallback(int inTimerId)
{
    if (inTimerId != kMarqueeTimer)
        return;
    const float p = mMarqueeDuration > 0.0f
                        ? std::clamp((mMarqueeElapsed - mMarqueeHold) / mMarqueeDuration, 0.0f, 1.0f)
                        : (mMarqueeElapsed >= mMarqueeHold ? 1.0f : 0.0f);
    SetMarqueeOffset(mMarqueeRow, Truncate(static_cast<double>(p) * mMarqueeMaxOffset));
    mMarqueeElapsed += mMarqueeTick;
    if (mMarqueeElapsed > 2.0f * mMarqueeHold + mMarqueeDuration)
        mMarqueeElapsed = 0.0f;
}

void ResultList::SetMarqueeOffset(int inRow, int inOffset)
{
    if (inRow < 0 || !mMarqueeEnabled || inRow >= mRowsModel.GetNumRows())
        return;
    mMarqueeOffsets.resize(mColumns.size(), 0);
    for (int c = 0; c < static_cast<int>(mColumns.size()); ++c)
    {
        const int overflow = GetColumnTextWidth(c) - TextWidth(inRow, c);
        if (overflow <= 0)
            mMarqueeOffsets[static_cast<size_t>(c)] = std::max(overflow, inOffset);
    }
    RepaintRow(inRow);
}

//--- ResultListHeader ------------------------------------------------------------------------------

ResultListHeader::ResultListHeader(const std::string& inName, const SResultListInfos& inInfos)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mDisplayTitle(inInfos.mDisplayTitle),
      mTitleColor(inInfos.mTitleColor),
      mHeaderColor(inInfos.mHeaderColor),
      mBarColor(inInfos.mBarColor),
      mTextActiveColor(inInfos.mTextActiveColor),
      mTextColorGrey(inInfos.mTextColorGrey),
      mFontTitle(inInfos.mFontTitle),
      mFont(inInfos.mFont),
      mFontSizeTitle(inInfos.mFontSizeTitle),
      mFontSize(inInfos.mFontSize),
      mScrollbarWidth(inInfos.mScrollbarWidth),
      mPaddingX(inInfos.mPaddingX)
{
    RegisterColourSlot(*this, "SetTitleColor", mTitleColor);
    RegisterColourSlot(*this, "SetTextActiveColor", mTextActiveColor);
}

ResultListHeader::~ResultListHeader()
{
    for (SResultListColumn& column : mColumns)
        for (DeclarativeUI::SmartComponent* child :
             {static_cast<DeclarativeUI::SmartComponent*>(column.mSortButton),
              static_cast<DeclarativeUI::SmartComponent*>(column.mSelectButton), column.mHeaderComponent})
            if (child != nullptr)
                child->RemoveListener(static_cast<ISmartComponentListener*>(this));
}

juce::Colour ResultListHeader::OwnTextColour() const
{
    return GetTextColour();
}

void ResultListHeader::SelectColumn(size_t inIndex)
{
    if (inIndex >= mColumns.size())
        return;
    mSelectedColumn = inIndex;
    const juce::Colour own = OwnTextColour();
    for (size_t c = 0; c < mColumns.size(); ++c)
    {
        SResultListColumn& column = mColumns[c];
        const juce::Colour colour = c == inIndex ? own : mTextColorGrey;
        if (column.mSortButton != nullptr)
        {
            column.mSortButton->SetTextColour(colour);
            if (column.mSelectButton != nullptr)
                column.mSelectButton->SetTextColour(colour);
            if (column.mHeaderComponent != nullptr)
                column.mSortButton->setVisible(c == inIndex);
            column.mSortButton->repaint();
        }
    }
    for (size_t c = 0; c < mColumns.size(); ++c)
        if (auto* header = mColumns[c].mHeaderComponent)
        {
            header->SetTextColour(c == inIndex ? own : mTextColorGrey);
            header->repaint();
        }
}

void ResultListHeader::SetArrow(SResultListColumn& ioColumn)
{
    // A column without a sort button shows no arrow.
    if (ioColumn.mSortButton == nullptr)
        return;
    const juce::String glyph = juce::String::charToString(ioColumn.mAscending ? kAscendingGlyph : kDescendingGlyph);
    ioColumn.mSortButton->SetText(glyph.toStdString());
}

void ResultListHeader::TellSortChanged(size_t inColumn)
{
    const SResultListColumn& column = mColumns[inColumn];
    const int option = static_cast<int>(column.mSelectedOption);
    const bool ascending = column.mAscending;
    TellAll(mListeners,
            [&](IListener& inListener) { inListener.OnSortChanged(static_cast<int>(inColumn), option, ascending); });
}

void ResultListHeader::SetSortDirection(size_t inColumn, bool inAscending)
{
    if (inColumn >= mColumns.size())
        return;
    mColumns[inColumn].mAscending = inAscending;
    SetArrow(mColumns[inColumn]);
    SelectColumn(inColumn);
    TellSortChanged(inColumn);
}

void ResultListHeader::UpdateAfterChildrenLoading()
{
    if (getWidth() > 0)
    {
        mFontSizeTitle /= static_cast<float>(getWidth());
        mFontSize /= static_cast<float>(getWidth());
    }
    const std::string name = getName().toStdString();
    for (size_t i = 0; i < mColumns.size(); ++i)
    {
        const std::string k = std::to_string(i + 1);
        SResultListColumn& column = mColumns[i];
        column.mSortButton = dynamic_cast<DeclarativeUI::ButtonBase*>(GetChild(name + " Sort Button " + k, true));
        column.mSelectButton = dynamic_cast<DeclarativeUI::ButtonBase*>(GetChild(name + " Sel Button " + k, true));
        column.mHeaderComponent = GetChild(name + " Header Component " + k, true);
        for (DeclarativeUI::SmartComponent* child :
             {static_cast<DeclarativeUI::SmartComponent*>(column.mSortButton),
              static_cast<DeclarativeUI::SmartComponent*>(column.mSelectButton), column.mHeaderComponent})
            if (child != nullptr)
                child->AddListener(static_cast<ISmartComponentListener*>(this));
    }
    SelectColumn(0);
    mBuilt = true;
}

void ResultListHeader::InitAfterAllGUILoaded(DeclarativeUI::SShared& /*ioShared*/)
{
    mLoadedWidth = static_cast<float>(getWidth());
}

void ResultListHeader::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    for (SResultListColumn& column : mColumns)
        for (DeclarativeUI::ButtonBase* button : {column.mSortButton, column.mSelectButton})
            if (button != nullptr)
                button->LayoutChildren();
    LayoutResultListColumns(mColumns, getWidth(), mPaddingX);
}

void ResultListHeader::ApplyOptionChoice(size_t inColumn, int inItem)
{
    if (inItem <= 0 || inColumn >= mColumns.size())
        return;
    SResultListColumn& column = mColumns[inColumn];
    if (static_cast<size_t>(inItem) > column.mOptions.size())
        return;
    column.mSelectedOption = static_cast<uint64_t>(inItem - 1);
    column.mLabel = column.mOptions[static_cast<size_t>(inItem - 1)];
    TellAll(mListeners,
            [&](IListener& inListener) { inListener.OnColumnChosen(static_cast<int>(inColumn), inItem - 1, true); });
    if (inColumn != mSelectedColumn)
    {
        SelectColumn(inColumn);
        TellSortChanged(inColumn);
    }
    repaint();
}

void ResultListHeader::onSmartComponentClicked(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent&)
{
    for (size_t c = 0; c < mColumns.size(); ++c)
    {
        SResultListColumn& column = mColumns[c];
        if (inChild == nullptr)
            return;
        if (inChild == column.mSortButton)
        {
            if (c == mSelectedColumn)
                column.mAscending = !column.mAscending;
            SetArrow(column);
            TellSortChanged(c);
            SelectColumn(c);
        }
        else if (inChild == column.mSelectButton && column.mOptions.size() >= 2)
        {
            juce::PopupMenu menu;
            for (size_t i = 0; i < column.mOptions.size(); ++i)
                menu.addItem(static_cast<int>(i + 1), ToJuceText(column.mOptions[i]), true,
                             i == column.mSelectedOption);
            menu.setLookAndFeel(&getLookAndFeel());
            const auto options = juce::PopupMenu::Options()
                                     .withTargetComponent(column.mSelectButton)
                                     .withStandardItemHeight(static_cast<int>(mFontSize));
            PickFromMenu(menu, options,
                         [safe = juce::Component::SafePointer<ResultListHeader>(this), c](int inItem)
                         {
                             if (safe != nullptr)
                                 safe->ApplyOptionChoice(c, inItem);
                         });
        }
        else if (inChild == column.mHeaderComponent)
        {
            if (c == mSelectedColumn)
            {
                column.mAscending = !column.mAscending;
                SetArrow(column);
            }
            else
            {
                SelectColumn(c);
                TellAll(mListeners,
                        [&](IListener& inListener) { inListener.OnColumnChosen(static_cast<int>(c), 0, true); });
            }
            TellSortChanged(c);
            repaint();
        }
    }
}

void ResultListHeader::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent&)
{
    for (SResultListColumn& column : mColumns)
        if (column.mHeaderComponent != nullptr && column.mHeaderComponent == inChild)
        {
            column.mHeaderComponent->SetTextColour(OwnTextColour());
            column.mHeaderComponent->repaint();
        }
}

void ResultListHeader::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent&)
{
    for (size_t c = 0; c < mColumns.size(); ++c)
        if (auto* header = mColumns[c].mHeaderComponent; header != nullptr && header == inChild)
        {
            header->SetTextColour(c == mSelectedColumn ? OwnTextColour() : mTextColorGrey);
            header->repaint();
        }
}

void ResultListHeader::PaintBackground(juce::Graphics& ioGraphics)
{
    if (!mBuilt)
        return;
    const int width = getWidth();
    const int height = getHeight();
    const int pad = Truncate(static_cast<float>(width) * mPaddingX);
    const int inner = width - 2 * pad;
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    const int t = mTitle.empty() ? 0 : height / 4;
    const int band = mTitle.empty() ? 0 : 2 * t;
    const juce::Colour fill = DrawableFill(*this);
    ioGraphics.setColour(fill);
    ioGraphics.fillRect(ioGraphics.getClipBounds());
    const auto text = [&](const std::string& inText, int inX, int inY, int inWidth, int inHeight, int inJustification) {
        ioGraphics.drawText(ToJuceText(inText), inX, inY, inWidth, inHeight, juce::Justification(inJustification),
                            false);
    };
    if (mDisplayTitle)
    {
        const float titleHeight = mFontSizeTitle * static_cast<float>(width);
        if (!mTitle.empty())
        {
            ioGraphics.setFont(ResultListFont(mFontTitle, titleHeight));
            ioGraphics.setColour(mTitleColor);
            text(mTitle, pad, t, inner, band - t, juce::Justification::centredLeft);
        }
        if (!mSubtitle.empty())
        {
            const int x = Truncate(inner * 0.25);
            ioGraphics.setFont(ResultListFont(mFont, titleHeight));
            ioGraphics.setColour(mTextActiveColor);
            text(mSubtitle, x, t, inner - x, band - t, juce::Justification::centredLeft);
        }
    }
    ioGraphics.setFont(ResultListFont(mFont, mFontSize * static_cast<float>(width)));
    const juce::Colour own = OwnTextColour();
    for (size_t c = 0; c < mColumns.size(); ++c)
    {
        const SResultListColumn& column = mColumns[c];
        if (column.mHeaderComponent != nullptr)
        {
            if (column.mHeaderComponent->GetText() != column.mLabel)
                column.mHeaderComponent->SetText(column.mLabel);
            continue;
        }
        ioGraphics.setColour(c == mSelectedColumn ? own : mHeaderColor);
        text(column.mLabel, column.mTextX, band, column.mTextWidth, height - band, column.mJustification);
    }
    if (mColumns.size() >= 2 && band < height)
    {
        ioGraphics.setColour(fill);
        for (size_t c = 1; c < mColumns.size(); ++c)
            ioGraphics.fillRect(mColumns[c].mX, band, 1, height - band);
    }
    if (pad < width)
    {
        ioGraphics.setColour(mBarColor);
        ioGraphics.fillRect(pad, Truncate(height - 4.0 * scale), width - pad, 1);
        ioGraphics.fillRect(pad, height, width - pad, 1);
    }
}

} // namespace Velmora::JuceVelmoraLib
