#include "jucevelmoralib/src/presets/Midi/MidiAssignmentResultList.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/Midi/AssignmentMenus.h"
#include "jucevelmoralib/src/presets/Midi/VelmoraToolbarMidiConfig.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Midi/MidiAssignmentResultList.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

struct ColumnLayout
{
    const char* mTitle;
    float mFraction;
    int mListJustification;
    int mHeaderJustification;
};

constexpr ColumnLayout kColumns[] = {
    {"Ch", 0.1f, juce::Justification::centred, juce::Justification::centred},
    {"CC", 0.15f, juce::Justification::centred, juce::Justification::centred},
    {"Control", 0.35f, juce::Justification::centredLeft, juce::Justification::centredLeft},
    {"Min", 0.2f, juce::Justification::centred, juce::Justification::centredLeft},
    {"Max", 0.2f, juce::Justification::centred, juce::Justification::centredLeft},
};

std::vector<SResultListColumn> MakeColumns(bool inHeader)
{
    std::vector<SResultListColumn> columns;
    for (const ColumnLayout& layout : kColumns)
    {
        SResultListColumn column;
        column.mRelativeWidth = layout.mFraction;
        column.mJustification = inHeader ? layout.mHeaderJustification : layout.mListJustification;
        if (inHeader)
        {
            column.mLabel = layout.mTitle;
            column.mOptions = {layout.mTitle};
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

constexpr juce::uint32 kCellHoverColour = 0x16FFFFFFu;

} // namespace

MidiAssignmentListLook MidiAssignmentListLook::FromXml(const rapidxml::xml_node<>& inNode,
                                                       DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    auto required = [&](std::string_view inName)
    { XMLUtils::RequireAttribute(inName, &inNode, reader.GetStyle(), reader.Tag(), VELMORA_LOCATION, __LINE__); };
    auto colour = [&](std::string_view inName)
    { return AColour::GetColourAttribute(inName, &inNode, reader.GetStyle(), ioShared, reader.Tag()); };
    MidiAssignmentListLook look;
    required("slider-margin");
    look.sliderMargin = reader.Integer("slider-margin", 0);
    look.sliderEmptyColour = colour("slider-empty-color");
    look.sliderFillColour = colour("slider-fill-color");
    look.sliderBorderColour = colour("slider-border-color");
    required("slider-border-thickness");
    look.sliderBorderThickness = reader.Number("slider-border-thickness", 0.0f);
    look.sliderTextColour = colour("slider-text-color");
    required("slider-background-transparency");
    look.sliderBackgroundTransparency = reader.Number("slider-background-transparency", 0.0f);
    look.controllerEditMode = reader.Flag("controller-edit-mode", false);
    return look;
}

MidiAssignmentResultList::MidiAssignmentResultList(const std::string& inName, const SResultListInfos& inInfos,
                                                   IPresetManager* inPresetManager, IMidiAssignmentManager* inManager,
                                                   DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                                   MidiAssignmentListLook inLook)
    : ResultList(inName, inInfos, *this, ""),
      IViewControlled(inGenerator, {}, this),
      ISmartComponentListener(inName + "_Listener"),
      mPresetManager(inPresetManager),
      mMidiAssignmentManager(inManager),
      mControllerGenerator(inGenerator),
      mLook(inLook),
      mTitleFontSize(inInfos.mFontSizeTitle)
{
    mRows.emplace_back();
    if (mMidiAssignmentManager != nullptr)
    {
        InitParamControllers({mMidiAssignmentManager->GetParamIdMidiAssignmentChangedParamId()});
        mMidiAssignmentManager->AddListener(this);
    }
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
    GetColumns() = MakeColumns(false);
    mDeleteEnabled = !mLook.controllerEditMode;
    mExtraRows = 0;
    mMarqueeEnabled = true;
}

MidiAssignmentResultList::~MidiAssignmentResultList()
{
    stopTimer(kDeferredUpdateTimer);
    if (mAssignFromListButton != nullptr)
        mAssignFromListButton->RemoveListener(this);
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
    if (mMidiAssignmentManager != nullptr)
        mMidiAssignmentManager->RemoveListener(this);
    mRows.clear();
}

std::string MidiAssignmentResultList::GetCellText(int32_t inRow, int32_t inColumn) const
{
    if (inColumn > 4)
        throw CException("Out of bound column index in MidiAssignmentResultList", VELMORA_LOCATION, 88);
    if (inRow < 0 || inRow >= SRows::GetNumRows())
        return {};
    const MidiAssignmentRow& row = mRows[static_cast<size_t>(inRow)];
    switch (inColumn)
    {
    case 0:
        return row.channel == -1 ? "-" : std::to_string(row.channel + 1);
    case 1:
        return row.cc == -1 ? "-" : std::string();
    case 2:
        // The name the editor and the host show, not the identifier of the description.
        return row.controller != nullptr ? row.controller->GetDisplayName() : std::string();
    default:
        return {};
    }
}

const MidiConfig& MidiAssignmentResultList::ListConfig() const
{
    return mMidiAssignmentManager->GetCurrentMidiConfig(mLook.controllerEditMode);
}

std::unique_ptr<DeclarativeUI::IParameterController> MidiAssignmentResultList::MakeController(uint32_t inParamId)
{
    if (mControllerGenerator == nullptr)
        return nullptr;
    return mControllerGenerator->CreateController(inParamId, this, this);
}

//--- Rows --------------------------------------------------------------------------------------------

void MidiAssignmentResultList::RebuildRows()
{
    if (mMidiAssignmentManager == nullptr)
        return;
    const MidiConfig& config = ListConfig();
    std::vector<MidiAssignmentRow> rows;
    if (!config.mCCAssignments.empty())
        for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
            for (int cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
            {
                const CCAssignment* entry = config.FindCC(cc, channel);
                if (entry == nullptr || (mLook.controllerEditMode && !entry->mEditable))
                    continue;
                const auto y = static_cast<int32_t>(rows.size()) * GetRowHeight();
                rows.push_back(BuildRow(MakeController(entry->mParamId), config, channel, cc, y));
            }
    // The pending patch named rows of the old list.
    mPending.reset();
    mRows = std::move(rows);
    OnRowsChanged();
    LayoutChildren();
}

MidiAssignmentRow MidiAssignmentResultList::BuildRow(std::unique_ptr<DeclarativeUI::IParameterController> inController,
                                                     const MidiConfig& inConfig, int32_t inChannel, int32_t inCC,
                                                     int32_t inY)
{
    MidiAssignmentRow row;
    row.paramId = inController != nullptr ? inController->GetParamId() : 0xFFFFFFFFu;
    const std::string id = std::to_string(static_cast<int32_t>(row.paramId));
    const bool fallback = mLook.controllerEditMode;
    row.minSlider =
        std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Min_Slider", mMidiAssignmentManager, inController.get(),
                                           inCC, inChannel, MidiMinMaxSlider::RangeEnd::kLower, fallback);
    PlaceRangeSlider(*row.minSlider, 3, inY);
    row.maxSlider =
        std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Max_Slider", mMidiAssignmentManager, inController.get(),
                                           inCC, inChannel, MidiMinMaxSlider::RangeEnd::kUpper, fallback);
    PlaceRangeSlider(*row.maxSlider, 4, inY);
    row.channelSelector = std::make_unique<MidiAssignementChannel>("Channel_Selector_" + id, mMidiAssignmentManager,
                                                                   inCC, inChannel, fallback);
    TextBox::STextBoxAttribute attributes;
    attributes.mEditable = true;
    // The box draws the number itself; its editor shows only while editing.
    attributes.mHideEditorIfNotFocused = true;
    row.ccSelector = std::make_unique<MidiAssignementCC>("CC_Selector_" + id, attributes, mMidiAssignmentManager, inCC,
                                                         inChannel, fallback);
    PlaceSelectorCells(*row.channelSelector, *row.ccSelector, inY);
    row.min = 0.0f;
    row.max = 1.0f;
    if (const CCAssignment* entry = inConfig.FindCC(inCC, inChannel))
    {
        row.min = entry->mMin / 127.0f;
        row.max = entry->mMax / 127.0f;
    }
    row.controller = std::move(inController);
    row.channel = inChannel;
    row.cc = inCC;
    for (MidiMinMaxSlider* slider : {row.minSlider.get(), row.maxSlider.get()})
        slider->GetTextPart().SetJustification(juce::Justification::centredLeft);
    return row;
}

void MidiAssignmentResultList::PlaceRangeSlider(MidiMinMaxSlider& ioSlider, size_t inColumn, int32_t inY)
{
    const SResultListColumn& column = GetColumns()[inColumn];
    ioSlider.GetNormalDrawable().SetStateValue(0);
    ioSlider.setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    ioSlider.SetColour(juce::Colour(0x00FFFFFFu));
    ioSlider.SetTextColour(mLook.sliderTextColour);
    // The list's own font, so the ends read like the other columns at every editor size.
    ioSlider.GetTextPart().SetFont(ResultListFont(GetFontName(), GetFontHeight()));
    ioSlider.GetTextPart().SetFontSize(GetFontHeight());
    ioSlider.setBounds(column.mX + mLook.sliderMargin, inY, column.mWidth - 2 * mLook.sliderMargin, GetRowHeight() - 1);
    // The text's box spans the cell (set once the cell has its size, so that it follows it), and
    // its vertical centring lines the ends up with the row's other texts.
    ioSlider.SetTextY(0.0f);
    ioSlider.SetTextHeight(static_cast<float>(ioSlider.getHeight()));
    ioSlider.setVisible(true);
    if (ioSlider.getParentComponent() != this)
        addChildComponent(ioSlider);
}

float MidiAssignmentResultList::TitleFontHeight() const
{
    // The titles' size scaled with the list, as its rows are (declared width, or the width of a list made in code).
    const int design = GetXmlBounds().getWidth() > 0 ? GetXmlBounds().getWidth() : getWidth();
    return design > 0 ? mTitleFontSize * static_cast<float>(getWidth()) / static_cast<float>(design) : mTitleFontSize;
}

void MidiAssignmentResultList::PlaceSelectorCells(MidiAssignementChannel& ioChannel, MidiAssignementCC& ioCC,
                                                  int32_t inY)
{
    const std::vector<SResultListColumn>& columns = GetColumns();
    for (DeclarativeUI::SmartComponent* cell :
         {static_cast<DeclarativeUI::SmartComponent*>(&ioChannel), static_cast<DeclarativeUI::SmartComponent*>(&ioCC)})
        cell->GetAttributesMap()
            .GetAttribute("hover-color")
            .mSetter(*cell, AttributeValue(juce::Colour(kCellHoverColour)));
    ioChannel.setBounds(columns[0].mX, inY, columns[0].mWidth, GetRowHeight() - 1);
    ioChannel.setEnabled(!mLook.controllerEditMode);
    ioCC.setBounds(columns[1].mX, inY, columns[1].mWidth, GetRowHeight());
    ioCC.SetFont(ResultListFont(GetFontName(), TitleFontHeight()));
    ioCC.SetTextColour(GetTextColour());
    ioCC.GetNormalDrawable().SetStateValue(0);
    ioCC.SetInputRestrictions(3, "0123456789");
    // The tint is the editor's, which shows only while the number is edited: the number itself
    // stands on the row like the channel's, enabled or not.
    ioCC.GetEditor().setColour(juce::TextEditor::backgroundColourId, juce::Colour(kCellHoverColour));
    ioCC.SetBackgroundColour(juce::Colours::transparentBlack);
    ioCC.SetDisableColour(juce::Colours::transparentBlack);
    if (!mLook.controllerEditMode)
    {
        ioCC.setMouseCursor(juce::MouseCursor::IBeamCursor);
        ioCC.setEnabled(true);
    }
    else
    {
        ioCC.setEnabled(false);
        ioCC.SetEditing(false);
        ioCC.SetEditable(false);
    }
    for (juce::Component* cell : {static_cast<juce::Component*>(&ioChannel), static_cast<juce::Component*>(&ioCC)})
    {
        cell->setVisible(true);
        if (cell->getParentComponent() != this)
            addChildComponent(cell);
    }
}

void MidiAssignmentResultList::LayoutChildren()
{
    ResultList::LayoutChildren();
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        MidiAssignmentRow& row = mRows[i];
        const auto y = static_cast<int32_t>(i) * GetRowHeight();
        if (row.minSlider != nullptr)
            PlaceRangeSlider(*row.minSlider, 3, y);
        if (row.maxSlider != nullptr)
            PlaceRangeSlider(*row.maxSlider, 4, y);
        if (row.channelSelector != nullptr && row.ccSelector != nullptr)
            PlaceSelectorCells(*row.channelSelector, *row.ccSelector, y);
    }
    repaint();
}

void MidiAssignmentResultList::ScrollToRow(int32_t inRow)
{
    if (auto* zoomable = findParentComponentOfClass<ZoomableComponent>())
    {
        const int32_t top = inRow < SRows::GetNumRows() ? inRow * GetRowHeight() : 0;
        zoomable->AutoScrollAt(0, top, 3 * GetRowHeight(), std::numeric_limits<int>::max());
    }
}

std::vector<int32_t> MidiAssignmentResultList::DropUnassignedRows(bool inAlsoKept)
{
    std::vector<int32_t> newIndex;
    int32_t next = 0;
    for (const MidiAssignmentRow& row : mRows)
        newIndex.push_back(row.cc == -1 && (inAlsoKept || !row.keepWhenUnassigned) ? -1 : next++);
    std::vector<MidiAssignmentRow> kept;
    kept.reserve(static_cast<size_t>(next));
    for (size_t i = 0; i < mRows.size(); ++i)
        if (newIndex[i] != -1)
            kept.push_back(std::move(mRows[i]));
    mRows = std::move(kept);
    return newIndex;
}

void MidiAssignmentResultList::ClearSelectionAndNotify()
{
    mSelection.clear();
    NotifySelectionChanged(mSelection);
    repaint();
}

//--- The manager's notices -----------------------------------------------------------------------------

void MidiAssignmentResultList::OnMidiConfigChanged()
{
    RebuildRows();
}

void MidiAssignmentResultList::OnFallbackMidiConfigChanged()
{
    if (mLook.controllerEditMode)
        RebuildRows();
}

void MidiAssignmentResultList::OnParamSelectedForMidiCCAssignment(uint32_t inParamId, bool inFallback)
{
    if (inFallback != mLook.controllerEditMode)
        return;
    const std::vector<int32_t> before = GetSelection();
    ClearSelectionAndNotify();
    const std::vector<int32_t> newIndex = DropUnassignedRows(false);
    if (inParamId != 0xFFFFFFFFu)
    {
        // The rows selected before, where they are now: a dropped row above one moved it up.
        if (before.size() >= 2)
            for (const int32_t old : before)
            {
                const int32_t index =
                    old >= 0 && static_cast<size_t>(old) < newIndex.size() ? newIndex[static_cast<size_t>(old)] : -1;
                if (index >= 0 && mRows[static_cast<size_t>(index)].paramId != inParamId)
                    AddToSelection(index);
            }
        const auto found = std::find_if(mRows.begin(), mRows.end(),
                                        [&](const MidiAssignmentRow& inRow) { return inRow.paramId == inParamId; });
        if (found != mRows.end())
        {
            const auto k = static_cast<int32_t>(found - mRows.begin());
            AddToSelection(k);
            if (!mCommandFromClick)
                ScrollToRow(k);
        }
        else
        {
            MidiAssignmentRow row;
            row.controller = MakeController(inParamId);
            row.paramId = inParamId;
            row.min = -1.0f;
            row.max = -1.0f;
            mRows.push_back(std::move(row));
            AddToSelection(SRows::GetNumRows() - 1);
        }
    }
    LayoutChildren();
}

void MidiAssignmentResultList::OnMidiAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback,
                                                       float /*inMin*/, float /*inMax*/)
{
    if (inFallback != mLook.controllerEditMode || mMidiAssignmentManager == nullptr)
        return;
    if (inParamId == 0xFFFFFFFFu)
    {
        const auto found = std::find_if(mRows.begin(), mRows.end(),
                                        [&](const MidiAssignmentRow& inRow)
                                        { return inRow.cc == inCC && inRow.channel == inChannel; });
        if (found != mRows.end())
        {
            RemoveFromSelection(static_cast<int32_t>(found - mRows.begin()));
            found->channel = -1;
            found->cc = -1;
            found->minSlider.reset();
            found->maxSlider.reset();
            const bool editing = found->channelSelector != nullptr && found->ccSelector != nullptr &&
                                 (found->channelSelector->IsInOwnEdit() || found->ccSelector->IsInOwnEdit());
            if (editing)
            {
                found->channelSelector->Forget();
                found->ccSelector->Forget();
            }
            else
            {
                found->channelSelector.reset();
                found->ccSelector.reset();
            }
            found->keepWhenUnassigned = true;
        }
        LayoutChildren();
        return;
    }
    const auto found =
        std::find_if(mRows.begin(), mRows.end(),
                     [&](const MidiAssignmentRow& inRow)
                     { return inRow.paramId == inParamId || (inRow.cc == inCC && inRow.channel == inChannel); });
    auto controller = MakeController(inParamId);
    if (found == mRows.end())
    {
        const int32_t y = SRows::GetNumRows() * GetRowHeight();
        mRows.push_back(BuildRow(std::move(controller), ListConfig(), inChannel, inCC, y));
        AddToSelection(SRows::GetNumRows() - 1);
        ScrollToRow(SRows::GetNumRows() - 1);
    }
    else
    {
        // Patched at the next tick: the cells of one edit send several notices.
        mPending = PendingUpdate{found->paramId, inCC, inChannel, std::move(controller)};
        // The next 50 ms tick builds the row once for a burst of notices; no tick while none waits.
        if (!isTimerRunning(kDeferredUpdateTimer))
            startTimer(kDeferredUpdateTimer, 50);
    }
    LayoutChildren();
}

void MidiAssignmentResultList::timerCallback(int inTimerId)
{
    if (inTimerId != kDeferredUpdateTimer)
    {
        ResultList::timerCallback(inTimerId);
        return;
    }
    stopTimer(kDeferredUpdateTimer);
    if (!mPending || mMidiAssignmentManager == nullptr)
        return;
    PendingUpdate pending = std::move(*mPending);
    mPending.reset();
    auto found = std::find_if(mRows.begin(), mRows.end(),
                              [&](const MidiAssignmentRow& inRow) { return inRow.paramId == pending.rowParamId; });
    if (found == mRows.end())
        found = std::find_if(mRows.begin(), mRows.end(),
                             [&](const MidiAssignmentRow& inRow)
                             { return inRow.cc == pending.cc && inRow.channel == pending.channel; });
    if (found == mRows.end())
        return;
    const auto index = static_cast<int32_t>(found - mRows.begin());
    *found = BuildRow(std::move(pending.controller), ListConfig(), pending.channel, pending.cc, index * GetRowHeight());
    if (GetSelection().empty())
        AddToSelection(index);
    LayoutChildren();
}

void MidiAssignmentResultList::OnMidiAssignmentRangeChanged(int inCC, int inChannel, bool inFallback, float inMin,
                                                            float inMax)
{
    if (inFallback != mLook.controllerEditMode)
        return;
    const auto found =
        std::find_if(mRows.begin(), mRows.end(),
                     [&](const MidiAssignmentRow& inRow) { return inRow.cc == inCC && inRow.channel == inChannel; });
    if (found != mRows.end())
    {
        found->min = inMin;
        found->max = inMax;
        if (found->minSlider != nullptr && std::abs(found->minSlider->GetValue() - inMin) > 0.01f)
            found->minSlider->RefreshFromConfig();
        if (found->maxSlider != nullptr && std::abs(found->maxSlider->GetValue() - inMax) > 0.01f)
            found->maxSlider->RefreshFromConfig();
    }
    OnRowsChanged();
}

void MidiAssignmentResultList::OnCurrentPresetChanged()
{
    OnPresetStructureChanged();
}

void MidiAssignmentResultList::OnPresetStructureChanged()
{
    mHoveredRow = -1;
    LayoutKeepingScroll();
    repaint();
    EmitListChanged();
}

//--- GUI ---------------------------------------------------------------------------------------------------

void MidiAssignmentResultList::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    mAssignFromListButton = &DeclarativeUI::GetRequiredComponentAs<Button>(ioShared, "Midi Assign From List");
    mAssignFromListButton->AddListener(this);
    mHoveredRow = -1;
    LayoutKeepingScroll();
    repaint();
    EmitListChanged();
    mPending.reset();
}

void MidiAssignmentResultList::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent,
                                                       const juce::MouseEvent& /*inEvent*/)
{
    // Learning takes the next controller into the current configuration only: a list of the
    // controller's layout would wait for one that never comes (and open a second menu).
    if (inComponent == nullptr || inComponent != mAssignFromListButton || mLook.controllerEditMode)
        return;
    ChooseParameterFromMenu(
        [safe = juce::Component::SafePointer<MidiAssignmentResultList>(this)](std::optional<uint32_t> inParamId)
        {
            if (safe == nullptr)
                return;
            if (inParamId && safe->mMidiAssignmentManager != nullptr)
            {
                // A parameter picked here waits for the next controller, which only learn mode takes.
                if (!safe->mMidiAssignmentManager->IsMidiAssignModeOn())
                    safe->mMidiAssignmentManager->SetMidiAssignMode(true);
                safe->mMidiAssignmentManager->SetParamIdSelectedForMidiCCAssignment(*inParamId,
                                                                                    safe->mLook.controllerEditMode);
            }
            if (safe->mAssignFromListButton != nullptr)
                SendMouseExit(*safe->mAssignFromListButton);
        });
}

void MidiAssignmentResultList::ChooseParameterFromMenu(std::function<void(std::optional<uint32_t>)> inDone)
{
    juce::PopupMenu menu;
    std::vector<uint32_t> ids;
    if (mPresetManager != nullptr)
        for (const uint32_t id : mPresetManager->GetParamIds(0, 0))
        {
            const auto controller = MakeController(id);
            if (controller == nullptr || !controller->IsMidiAssignable())
                continue;
            ids.push_back(id);
            menu.addItem(static_cast<int>(ids.size()),
                         ToJuceText(controller->GetMidiPrefixName() + controller->GetDisplayName()), true, false);
        }
    // At the mouse, inside the editor's window (a long menu scrolls there).
    juce::PopupMenu::Options options;
    if (juce::Component* window = getTopLevelComponent(); window != nullptr && window != this)
        options = options.withParentComponent(window);
    PickFromMenu(menu, options,
                 [ids, done = std::move(inDone)](int inItem)
                 {
                     if (inItem >= 1 && static_cast<size_t>(inItem) <= ids.size())
                         done(ids[static_cast<size_t>(inItem - 1)]);
                     else
                         done(std::nullopt);
                 });
}

void MidiAssignmentResultList::onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent)
{
    if (inComponent == mAssignFromListButton)
        mAssignFromListButton = nullptr;
}

void MidiAssignmentResultList::NotifyVisibilityChanged(bool inShowing)
{
    ResultList::NotifyVisibilityChanged(inShowing);
    if (inShowing || mLook.controllerEditMode || mMidiAssignmentManager == nullptr)
        return;
    mMidiAssignmentManager->SetMidiAssignMode(false);
    mMidiAssignmentManager->SetParamIdSelectedForMidiCCAssignment(0xFFFFFFFFu, false);
    ClearSelectionAndNotify();
    DropUnassignedRows(true);
    LayoutChildren();
}

void MidiAssignmentResultList::HandleRowCommand(int inCommand, int inRow, int inX,
                                                const juce::ModifierKeys& inModifiers)
{
    mCommandFromClick = true;
    ResultList::HandleRowCommand(inCommand, inRow, inX, inModifiers);
    if (inRow < 0 || inRow >= SRows::GetNumRows() || mMidiAssignmentManager == nullptr)
    {
        mCommandFromClick = false;
        return;
    }
    // A single click makes the row's parameter the learn target, or lets it go when it already is.
    // The mouse handling sets the keep-selection switch for popup clicks only, so no click of its
    // own reaches this.
    if (inCommand == kSingleClick && IsKeepSelectionOnClick())
    {
        const MidiAssignmentRow& row = mRows[static_cast<size_t>(inRow)];
        if (mMidiAssignmentManager->GetParamIdSelectedForMidiCCAssignment() == row.paramId && row.cc != -1 &&
            row.channel != -1)
        {
            RemoveFromSelection(inRow);
            mMidiAssignmentManager->SetParamIdSelectedForMidiCCAssignment(0xFFFFFFFFu, mLook.controllerEditMode);
        }
        else
            mMidiAssignmentManager->SetParamIdSelectedForMidiCCAssignment(row.paramId, mLook.controllerEditMode);
    }
    mCommandFromClick = false;
    if (inCommand != kPopupClick || inRow >= SRows::GetNumRows())
        return;
    const MidiAssignmentRow& row = mRows[static_cast<size_t>(inRow)];
    const CCAssignment* entry = row.cc != -1 ? ListConfig().FindCC(row.cc, row.channel) : nullptr;
    const bool relative = entry != nullptr && entry->mRelative == 1;
    juce::PopupMenu menu;
    menu.addItem(1, "Absolute", true, !relative);
    menu.addItem(2, "Relative", true, relative);
    menu.addItem(3, "Delete", !mLook.controllerEditMode, false);
    if (GetSelection().size() == 1 && row.cc != -1 && row.channel != -1)
        menu.addItem(4, "Change Parameter", true, false);
    juce::Component* target = row.minSlider != nullptr ? static_cast<juce::Component*>(row.minSlider.get()) : nullptr;
    auto options = juce::PopupMenu::Options().withMinimumWidth(200);
    if (target != nullptr)
        options = options.withTargetComponent(target);
    // The menus answer later, when the rows may have moved: the pick names the clicked assignment.
    const ClickedAssignment clicked{row.paramId, row.cc, row.channel};
    PickFromMenu(menu, options,
                 [safe = juce::Component::SafePointer<MidiAssignmentResultList>(this), clicked](int inItem)
                 {
                     if (safe != nullptr)
                         safe->ApplyRowMenuItem(inItem, clicked);
                 });
}

void MidiAssignmentResultList::ApplyRowMenuItem(int inItem, const ClickedAssignment& inClicked)
{
    if (mMidiAssignmentManager == nullptr)
        return;
    if (inItem == 1 || inItem == 2)
    {
        VLOG("gui", CLog::kInfo, "Right-Click - Set Absolute/Relative");
        for (const int32_t index : std::vector<int32_t>(GetSelection()))
            if (index >= 0 && index < SRows::GetNumRows())
            {
                const MidiAssignmentRow& row = mRows[static_cast<size_t>(index)];
                mMidiAssignmentManager->SetCCRelative(inItem == 2, row.cc, row.channel, mLook.controllerEditMode);
            }
    }
    else if (inItem == 3)
    {
        DeleteSelectedAssignments();
        LayoutChildren();
    }
    else if (inItem == 4)
    {
        ChooseParameterFromMenu(
            [safe = juce::Component::SafePointer<MidiAssignmentResultList>(this),
             inClicked](std::optional<uint32_t> inParamId)
            {
                if (safe != nullptr && inParamId)
                    safe->ChangeParameter(inClicked, *inParamId);
            });
    }
}

void MidiAssignmentResultList::ChangeParameter(const ClickedAssignment& inClicked, uint32_t inNewParam)
{
    const int32_t cc = inClicked.cc;
    const int32_t channel = inClicked.channel;
    const uint32_t oldParam = inClicked.paramId;
    // Gone or given to another parameter while the menu was open: nothing of the user's pick is left to change.
    const CCAssignment* entry = cc != -1 ? ListConfig().FindCC(cc, channel) : nullptr;
    if (entry == nullptr || entry->mParamId != oldParam)
        return;
    const bool fallback = mLook.controllerEditMode;
    // Another row than the clicked one: the clicked row, patched in place, keeps its place in the list.
    const auto holder =
        std::find_if(mRows.begin(), mRows.end(),
                     [&](const MidiAssignmentRow& inRow)
                     { return inRow.paramId == inNewParam && !(inRow.cc == cc && inRow.channel == channel); });
    if (holder != mRows.end())
    {
        const auto index = static_cast<int32_t>(holder - mRows.begin());
        const MidiAssignmentRow& held = *holder;
        mMidiAssignmentManager->UnassignCC(held.cc, held.channel, fallback, false);
        mRows.erase(mRows.begin() + index);
        // The selection names rows by index: the rows below the erased one moved up, and the next
        // Delete or menu pick must act on the rows the user sees selected.
        std::erase(mSelection, index);
        for (int& selected : mSelection)
            if (selected > index)
                --selected;
    }
    // The clicked control only: the old parameter's other rows still drive it.
    mMidiAssignmentManager->UnassignCC(cc, channel, fallback, false);
    mMidiAssignmentManager->SetMIDICCAssigned(inNewParam, cc, channel, fallback, false);
}

void MidiAssignmentResultList::DeleteSelectedAssignments()
{
    if (mLook.controllerEditMode || mMidiAssignmentManager == nullptr)
        return;
    std::vector<int32_t> indices = GetSelection();
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (const int32_t index : indices)
    {
        if (index < 0 || index >= SRows::GetNumRows())
            continue;
        const MidiAssignmentRow& row = mRows[static_cast<size_t>(index)];
        // The row's own control only: the parameter's other rows are other assignments.
        mMidiAssignmentManager->UnassignCC(row.cc, row.channel, false, true);
        mRows.erase(mRows.begin() + index);
    }
    mSelection.clear();
    LayoutChildren();
}

void MidiAssignmentResultList::mouseUp(const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isPopupMenu())
    {
        int32_t row = inEvent.y / GetRowHeight();
        if (row < 0 || row >= SRows::GetNumRows())
            row = 0;
        if (SRows::GetNumRows() > 0 && !GetCellText(row, 0).empty())
            SetKeepSelectionOnClick(IsSelected(row));
    }
    ResultList::mouseUp(inEvent);
    SetKeepSelectionOnClick(false);
}

bool MidiAssignmentResultList::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        mSelection.clear();
        repaint();
        return ResultList::keyPressed(inKey);
    }
    if (code == 'A' || code == 'a')
    {
        if (!inKey.getModifiers().isCommandDown())
            return ResultList::keyPressed(inKey);
        if (static_cast<int32_t>(GetSelection().size()) == SRows::GetNumRows())
            mSelection.clear();
        else
        {
            std::vector<int32_t> all;
            for (int32_t i = 0; i < SRows::GetNumRows(); ++i)
                all.push_back(i);
            mSelection = std::move(all);
        }
        // The rows show what the next Delete or menu pick acts on.
        repaint();
        return true;
    }
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        if (mLook.controllerEditMode)
            return true;
        if (SRows::GetNumRows() == 0)
            return false;
        DeleteSelectedAssignments();
        return true;
    }
    return ResultList::keyPressed(inKey);
}

//--- Header and factory ----------------------------------------------------------------------------------------

MidiAssignmentResultListHeader::MidiAssignmentResultListHeader(const std::string& inName,
                                                               const SResultListInfos& inInfos)
    : ResultListHeader(inName, inInfos)
{
    GetColumns() = MakeColumns(true);
}

std::unique_ptr<DeclarativeUI::SmartComponent> CreateMidiAssignmentWidget(
    const rapidxml::xml_node<>& inNode, std::string_view inTag, const std::string& inName,
    IPresetManager* inPresetManager, IMidiAssignmentManager* inManager,
    DeclarativeUI::IParameterControllerGenerator* inGenerator, DeclarativeUI::SShared& ioShared)
{
    if (inTag == "midiassignmentresultlistheader")
        return std::make_unique<MidiAssignmentResultListHeader>(inName,
                                                                SResultListInfos::FromXml(inNode, inName, ioShared));
    if (inTag == "midiassignmentresultlist")
    {
        SResultListInfos infos = SResultListInfos::FromXml(inNode, inName, ioShared);
        MidiAssignmentListLook look = MidiAssignmentListLook::FromXml(inNode, ioShared);
        return std::make_unique<MidiAssignmentResultList>(inName, std::move(infos), inPresetManager, inManager,
                                                          inGenerator, look);
    }
    if (inTag == "toolbar_midiconfig")
        return VelmoraToolbarMidiConfig::Create(inNode, inName, inManager, ioShared);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
