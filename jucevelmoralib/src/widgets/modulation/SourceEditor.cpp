#include "jucevelmoralib/src/widgets/modulation/SourceEditor.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragTarget.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeedbackFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

#include "basictools/CException.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

namespace {

int Scaled(float inScale, int32_t inUnscaled)
{
    return static_cast<int>(inScale * static_cast<float>(inUnscaled));
}

// A knob's look in one colour: its value span and its border.
void SetKnobColour(SmartComponent& ioKnob, juce::Colour inColour)
{
    ioKnob.GetNormalDrawable().GetForeground().SetColour(inColour);
    ioKnob.GetNormalDrawable().GetBorderPart().SetColour(inColour);
}

// The editor's plain sizes and zone colour; an absent one keeps the record's initial value.
const AttributeTable<SourceEditorAttributes>& SourceEditorRows()
{
    using Record = SourceEditorAttributes;
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    constexpr AttributeParse kNumber = AttributeParse::Number;
    static const AttributeTable<Record> table{
        {"knob-size", &Record::mKnobSize, kNumber, 60, kKeep},
        {"sidechain-knob-size", &Record::mSidechainKnobSize, kNumber, 30, kKeep},
        {"space-between-knobs", &Record::mSpaceBetweenKnobs, kNumber, 0, kKeep},
        {"bg-margin", &Record::mBgMargin, kNumber, 15, kKeep},
        {"margin", &Record::mMargin, kNumber, 10, kKeep},
        {"sidechain-zone-bg-color", &Record::mSidechainZoneBgColor, AttributeParse::Colour, juce::Colour(0xFF2B2B2Bu),
         kKeep},
    };
    return table;
}

} // namespace

// ---- The sidechain drop zone ----

SidechainDropZone::SidechainDropZone(const std::string& inName, SourceEditorBase* inEditor, int32_t inDiameter,
                                     juce::Colour inIdleColour, const std::vector<juce::Colour>& inSourceColours)
    : SmartComponent(inName),
      mEditor(inEditor),
      mDiameter(inDiameter),
      mIdleColour(inIdleColour),
      mSourceColours(inSourceColours)
{
    auto disc = std::make_unique<SmartComponent>(inName + " Zone");
    disc->setVisible(true);
    disc->SetPlacementMode(kNotPlaced);
    disc->setInterceptsMouseClicks(false, false);
    addChildComponent(disc.get());
    mDisc = AddSmartChild(std::move(disc));
}

void SidechainDropZone::setVisible(bool inVisible)
{
    if (inVisible)
    {
        mDisc->GetBackground().SetColour(mIdleColour);
        const float size = static_cast<float>(mDiameter) * GetScale();
        // The drawable's setters take pixels and keep them in its own units.
        mDisc->SetRoundedCorners(ADrawable::kAllSides);
        mDisc->SetRoundedCornersSize(0.5f * size);
        mDisc->GetBorderPart().SetThickness(0.05f * size);
        mDisc->GetBorderPart().SetColour(mIdleColour);
        mDisc->SetBorder(true);
        mDisc->setBounds(static_cast<int>((static_cast<float>(getWidth()) - size) * 0.5f),
                         static_cast<int>(static_cast<float>(getHeight()) - size), static_cast<int>(size),
                         static_cast<int>(size));
    }
    SmartComponent::setVisible(inVisible);
}

bool SidechainDropZone::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return DraggedModulationSource(inDetails) != nullptr;
}

void SidechainDropZone::itemDragEnter(const SourceDetails& inDetails)
{
    AtCallbackBoundary(*this, "drag enter",
                       [&]
                       {
                           const IDragSource* source = DraggedModulationSource(inDetails);
                           if (mEditor == nullptr || source == nullptr)
                               return;
                           const uint8_t dragged = source->GetSourceIndex();
                           const auto& entries = mEditor->GetEntries();
                           const bool hasSidechain =
                               std::any_of(entries.begin(), entries.end(),
                                           [&](const ModulationEntry& inEntry)
                                           { return inEntry.mSource == mEntrySourceIndex && inEntry.mSidechain; });
                           if (!hasSidechain)
                           {
                               mEditor->mDraggedSrc = mEntrySourceIndex;
                               mEditor->mPendingSidechain = mEditor->PreviewSidechain(
                                   mEntrySourceIndex, mEditor->mOwnerIndex, dragged, mEntryKey);
                           }
                           if (dragged < mSourceColours.size())
                               mDisc->GetBackground().SetColour(
                                   juce::Colour((mSourceColours[dragged].getARGB() & 0x00FFFFFFu) | 0x80000000u));
                       });
}

void SidechainDropZone::itemDragExit(const SourceDetails& inDetails)
{
    AtCallbackBoundary(*this, "drag exit",
                       [&]
                       {
                           if (mEditor == nullptr || DraggedModulationSource(inDetails) == nullptr)
                               return;
                           if (mEditor->mPendingSidechain)
                           {
                               mEditor->RemoveSidechainPreview(*mEditor->mPendingSidechain, mEntryKey);
                               mEditor->mPendingSidechain.reset();
                           }
                           mDisc->GetBackground().SetColour(mIdleColour);
                       });
}

void SidechainDropZone::itemDropped(const SourceDetails& inDetails)
{
    AtCallbackBoundary(*this, "drop",
                       [&]
                       {
                           if (mEditor == nullptr || DraggedModulationSource(inDetails) == nullptr)
                               return;
                           mEditor->Refresh();
                           mEditor->mIsDraggingOverDest = false;
                           mEditor->SetAssignMode(false);
                           // The previewed sidechain stays assigned.
                           mEditor->mPendingSidechain.reset();
                       });
}

// ---- The source editor ----

struct SourceEditorBase::Layout
{
    int knobPx = 0, scPx = 0, gapPx = 0, marginPx = 0, bgPx = 0;
    int perRow = 1;
    size_t entries = 0;
    size_t items = 0;
    std::vector<SmartComponent*> placeholders;
    int pitch = 0;
    std::vector<int> colX;
    std::vector<int> offset;
    bool perEntryWidgets = false;
};

const DeclarativeUI::SlotRow<SourceEditorBase> SourceEditorBase::kSlots[] = {
    {"SetSrcIsBipolar", &SourceEditorBase::SetSrcIsBipolar},
    {"SetSrcTooltip", &SourceEditorBase::SetSrcTooltip},
    {"SetSrcColor", &SourceEditorBase::SetSrcColor},
};

SourceEditorBase::SourceEditorBase(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared)
    : IModulationEditor(inNode, inName, ioShared), ISmartComponentListener(inName + "_Listener"), mShared(&ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    const auto& constants = ioShared.GetDoubleConstants();
    SourceEditorRows().Read(reader, *this);
    mMaxKnobPerRow = static_cast<uint8_t>(
        XMLUtils::GetUnsignedAttribute("max-knob-per-row", &inNode, style, mMaxKnobPerRow, constants, 255));
    // The rows are counted by dividing by it.
    if (mMaxKnobPerRow == 0)
        throw CException("[SourceEditorBase] max-knob-per-row must be at least 1", "SourceEditorAttributes", __LINE__);
    mSrcColors = UIBuilderUtils::GetAttributeColourList(ioShared, "src-colors", &inNode, style, ",");
    // Without "nb-src" the colours give the number of sources.
    if (mNbSrc < 0)
        mNbSrc = static_cast<int32_t>(mSrcColors.size());
    if (mSrcLimit < 0)
        mSrcLimit = mNbSrc;
    if (mSrcColors.size() != static_cast<size_t>(mNbSrc))
        throw CException(std::string("[SourceEditorBase] must define a color for each source through the attribute ") +
                             "src-colors",
                         "SourceEditorAttributes", 21);
    mSrcTooltips = UIBuilderUtils::GetAttributeList(ioShared, "src-tooltips", &inNode, style, ",");
    if (!mSrcTooltips.empty() && mSrcTooltips.size() != mSrcColors.size())
        throw CException(std::string("[SourceEditorBase] if defined, ") + "src-tooltips" +
                             " must declare a tooltip text for each source",
                         "SourceEditorAttributes", 25);
    for (const std::string& item : UIBuilderUtils::GetAttributeList(ioShared, "src-displayed", &inNode, style, ","))
        mSrcDisplayed.push_back(
            static_cast<uint8_t>(XMLUtils::TruncateToInt32(XMLUtils::EvaluateExpression(ioShared, item))));
    if (mSrcDisplayed.empty())
        for (size_t i = 0; i < mSrcColors.size(); ++i)
            mSrcDisplayed.push_back(static_cast<uint8_t>(i));
    mSrcBipolar.assign(mSrcColors.size(), false);
    for (const std::string& item : UIBuilderUtils::GetAttributeList(ioShared, "src-bipolar", &inNode, style, ","))
    {
        const auto index =
            static_cast<uint8_t>(XMLUtils::TruncateToInt32(XMLUtils::EvaluateExpression(ioShared, item)));
        if (index >= mSrcBipolar.size())
            throw CException("[SourceEditorBase] source index " + std::to_string(index) + " out of range",
                             "SourceEditorAttributes", 38);
        mSrcBipolar[index] = true;
    }

    RegisterSignal<void(int, int)>("SrcAssignedToCurrentDst", e_void_int_int, &mSrcAssignedToCurrentDst);
    RegisterSignal<void(int)>("OneAmountIsHovered", e_void_int, &mOneAmountIsHovered);
    RegisterSignal<void(int, int)>("SrcIsEdited", e_void_int_int, &mSrcIsEdited);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    RegisterSignal<void(int, int)>("EditedModAmountId", e_void_int_int, &mEditedModAmountId);
    RegisterSignal<void(int, int)>("EditedModAmountDestId", e_void_int_int, &mEditedModAmountDestId);
    RegisterSignal<void(int)>("EditedModAmountSrc", e_void_int, &mEditedModAmountSrc);
}

// ---- Slots ----

void SourceEditorBase::SetSrcIsBipolar(int inSource, int inValue)
{
    if (inSource >= 0 && static_cast<size_t>(inSource) < mSrcBipolar.size())
        mSrcBipolar[static_cast<size_t>(inSource)] = inValue != 0;
}

void SourceEditorBase::SetSrcTooltip(const std::string& inText, int inSource)
{
    if (inSource >= 0 && static_cast<size_t>(inSource) < mSrcTooltips.size())
        mSrcTooltips[static_cast<size_t>(inSource)] = inText;
}

void SourceEditorBase::SetSrcColor(const std::string& inText, int inSource)
{
    if (inSource >= 0 && static_cast<size_t>(inSource) < mSrcColors.size())
        mSrcColors[static_cast<size_t>(inSource)] = AColour::ParseColour(*mShared, inText);
}

SourceEditorBase::~SourceEditorBase()
{
    for (int timer = kSrcAssignedTimer; timer <= kAssignDisplayTimer; ++timer)
        stopTimer(timer);
}

void SourceEditorBase::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mBackground = GetChild(name + " Background");
    if (mBackground != nullptr)
    {
        mBgBorderThickness = mBackground->HasBorder() ? mBackground->GetBorderPart().GetStrokeThickness() : 0.0f;
        mBgCornerSize = mBackground->GetRoundedCornersSize();
    }
    else
        mBgMargin = 0;
    const float scale = GetScale();
    for (size_t k = 1; k <= CountOf(mSrcLimit); ++k)
    {
        const std::string number = std::to_string(k);
        if (auto* knob = dynamic_cast<SoftKnob*>(GetChild(name + " Amount " + number)))
        {
            mAmountKnobs.push_back(knob);
            knob->AddListener(this);
        }
        if (auto* knob = dynamic_cast<SoftKnob*>(GetChild(name + " Sidechain " + number)))
        {
            mSidechainKnobs.push_back(knob);
            knob->AddListener(this);
            auto owned = std::make_unique<SidechainDropZone>(name + "Drop Amount " + number, this, mSidechainKnobSize,
                                                             mSidechainZoneBgColor, mSrcColors);
            SidechainDropZone* zone = owned.get();
            zone->SetPlacementMode(kNotPlaced);
            zone->setBounds(0, 0, Scaled(scale, mKnobSize), Scaled(scale, mKnobSize + mSidechainKnobSize));
            zone->SetContext(GetContext());
            zone->GetDisc().SetContext(GetContext());
            zone->setVisible(true);
            SmartComponent& parent = mBackground != nullptr ? *mBackground : *this;
            parent.addChildComponent(zone);
            mDropZones.push_back(parent.AddSmartChild(std::move(owned)));
        }
        if (auto* placeholder = GetChild(name + " Fixed Modulation Placeholder " + number))
            mPlaceholders.push_back(placeholder);
    }
}

bool SourceEditorBase::HasPerEntryWidgets() const noexcept
{
    return !mAmountKnobs.empty() && mAmountKnobs.size() == mSidechainKnobs.size() &&
           mAmountKnobs.size() == mDropZones.size();
}

bool SourceEditorBase::CanAssignSource(uint8_t inSrc)
{
    // Asked of the stored modulations, not of the entries: one that no knob can show is still there,
    // and previewing over it would overwrite it.
    const auto records = GetDestModulations(mOwnerIndex);
    return std::none_of(records.begin(), records.end(),
                        [&](const ModulationRecord& inRecord) { return inRecord.mSource == inSrc; });
}

std::string SourceEditorBase::GetSourceTooltip(uint8_t inSrc)
{
    return inSrc < mSrcTooltips.size() ? mSrcTooltips[inSrc] : std::string();
}

bool SourceEditorBase::IsSourceBipolar(uint8_t inSrc) const
{
    return inSrc < mSrcBipolar.size() && mSrcBipolar[inSrc];
}

void SourceEditorBase::RebuildEntries()
{
    mEntries.clear();
    for (const ModulationRecord& record : GetDestModulations(mOwnerIndex))
    {
        // One knob per entry, one colour per source: what has neither cannot be shown.
        if (mEntries.size() >= mAmountKnobs.size())
            break;
        if (record.mSource >= mSrcColors.size())
            continue;
        ModulationEntry entry;
        static_cast<ModulationRecord&>(entry) = record;
        entry.mColour = mSrcColors[record.mSource];
        if (record.mSidechain && record.mSidechain->mSource < mSrcColors.size())
            entry.mSidechainColour = mSrcColors[record.mSidechain->mSource];
        entry.mPending = mPendingModulation && *mPendingModulation == record.mAmountId;
        mEntries.push_back(std::move(entry));
    }
    if (HasPerEntryWidgets())
        for (size_t i = 0; i < mEntries.size(); ++i)
            mDropZones[i]->mEntryKey = mEntries[i].ExtraKey;
}

void SourceEditorBase::Refresh()
{
    Layout layout;
    for (SmartComponent* placeholder : mPlaceholders)
        if (placeholder->isVisible())
            layout.placeholders.push_back(placeholder);
    if ((mAmountKnobs.empty() && layout.placeholders.empty()) || mFrozen)
        return;
    RebuildEntries();
    if (mEntries.empty() && layout.placeholders.empty())
    {
        if (isVisible())
            Hide();
        return;
    }
    const float scale = GetScale();
    layout.knobPx = Scaled(scale, mKnobSize);
    layout.scPx = Scaled(scale, mSidechainKnobSize);
    layout.gapPx = Scaled(scale, mSpaceBetweenKnobs);
    layout.marginPx = Scaled(scale, mMargin);
    layout.bgPx = Scaled(scale, mBgMargin);
    layout.perRow = mMaxKnobPerRow;
    layout.entries = mEntries.size();
    layout.items = std::min<size_t>(layout.entries + layout.placeholders.size(), 255);
    layout.pitch = layout.knobPx + layout.gapPx;
    for (int c = 0; c < layout.perRow; ++c)
        layout.colX.push_back(c * layout.pitch + layout.marginPx + layout.gapPx);
    layout.perEntryWidgets = HasPerEntryWidgets();
    const bool dropExempt = (layout.entries == 1 && mPendingModulation) || (layout.entries == 0 && !mPendingModulation);
    if (mAssignMode && layout.perEntryWidgets && !dropExempt)
        PlaceKeepingPositions(layout);
    else
        PlaceGrid(layout);
}

void SourceEditorBase::PlaceGrid(const Layout& inLayout)
{
    Layout layout = inLayout;
    const int n = static_cast<int>(layout.items);
    const int perRow = layout.perRow;
    const int cols = std::min(perRow, n);
    const int rows = (n - 1) / perRow + 1;
    const int e = static_cast<int>(layout.entries);
    std::vector<bool> rowHasSidechain(static_cast<size_t>(rows), false);
    if (layout.perEntryWidgets && e > 0)
        for (int j = 0; j < e; ++j)
            if (mEntries[size_t(j)].mSidechain && j / cols < rows)
                rowHasSidechain[size_t(j / cols)] = true;
    const bool everyRow = layout.perEntryWidgets && mIsDraggingOverDest;
    const bool dropExempt = (e == 1 && mPendingModulation) || (e == 0 && !mPendingModulation);
    layout.offset.assign(size_t(rows), 0);
    for (int r = 0; r < rows; ++r)
        layout.offset[size_t(r)] =
            everyRow ? r : (r == 0 ? 0 : layout.offset[size_t(r - 1)] + (rowHasSidechain[size_t(r - 1)] ? 1 : 0));
    const int scRows = everyRow && !dropExempt
                           ? rows
                           : static_cast<int>(std::count(rowHasSidechain.begin(), rowHasSidechain.end(), true));
    const int innerW = (cols + 1) * layout.gapPx + 2 * layout.marginPx + cols * layout.knobPx;
    const int innerH = (rows + 1) * layout.gapPx + 2 * layout.marginPx + rows * layout.knobPx + scRows * layout.scPx;
    const int totalW = innerW + 2 * layout.bgPx;
    const int totalH = innerH + 2 * layout.bgPx;

    const juce::Rectangle<int> owner = mOwnerBounds;
    const int cx = owner.getX() - layout.bgPx - (innerW - owner.getWidth()) / 2;
    int x = cx;
    int y = owner.getY() + owner.getHeight() - layout.bgPx - 1;
    if (const juce::Component* parent = getParentComponent())
    {
        x = cx < 0 ? 0 : std::min(cx, parent->getWidth() - totalW);
        // No room below the owner: the editor sits above it.
        if (owner.getY() - layout.bgPx + owner.getHeight() + totalH > parent->getHeight())
            y = owner.getY() - totalH + 1;
    }
    else if (cx < 0)
        x = 0;
    setBounds(x, y, totalW, totalH);

    if (mBackground != nullptr)
    {
        mBackground->setBounds(layout.bgPx, layout.bgPx, innerW, innerH);
        const float scale = GetScale();
        mBackground->GetBorderPart().SetThickness(mBgBorderThickness * scale);
        mBackground->SetRoundedCornersSize(mBgCornerSize * scale);
    }

    const int lastRowCount = n < perRow ? 0 : n % perRow;
    const int full = n - lastRowCount;
    const auto rowY = [&](int inRow)
    { return layout.marginPx + layout.gapPx + layout.pitch * inRow + layout.scPx * layout.offset[size_t(inRow)]; };
    for (int j = 0; j < full; ++j)
        PlaceItem(layout, size_t(j), layout.colX[size_t(j % perRow)], rowY(j / perRow));
    const int shift = (lastRowCount + perRow) % 2 == 1 ? -(layout.pitch / 2) : 0;
    const int start = (perRow - lastRowCount + 1) / 2;
    for (int k = 0; k < lastRowCount; ++k)
        PlaceItem(layout, size_t(full + k), layout.colX[size_t(start + k)] + shift, rowY(full / perRow));

    for (size_t i = layout.entries; i < mAmountKnobs.size(); ++i)
    {
        mAmountKnobs[i]->setVisible(false);
        if (layout.perEntryWidgets)
            mDropZones[i]->setVisible(false);
    }
    for (size_t i = layout.entries; i < mSidechainKnobs.size(); ++i)
        mSidechainKnobs[i]->setVisible(false);
    Show();
}

void SourceEditorBase::PlaceItem(const Layout& inLayout, size_t inItem, int inX, int inY)
{
    const int knobPx = inLayout.knobPx;
    if (inItem >= inLayout.entries)
    {
        const size_t placeholder = inItem - inLayout.entries;
        if (placeholder < inLayout.placeholders.size())
            inLayout.placeholders[placeholder]->setBounds(inX, inY, knobPx, knobPx);
        return;
    }
    const ModulationEntry& entry = mEntries[inItem];
    const bool pendingHere = mPendingModulation && *mPendingModulation == entry.mAmountId;
    if (inLayout.perEntryWidgets && !mAssignMode && !pendingHere)
        PlaceDropZone(entry, *mDropZones[inItem], inX, inY);
    SoftKnob& knob = *mAmountKnobs[inItem];
    knob.setBounds(inX, inY, knobPx, knobPx);
    knob.SetParamIdAt(0, entry.mAmountId, true);
    knob.setVisible(true);
    if (!mSrcTooltips.empty())
        knob.mStandardTooltipText = GetSourceTooltip(entry.mSource) + ": @";
    bool active = false;
    juce::Colour colour = DimmedColour(entry.mColour);
    if (!(mPendingModulation && *mPendingModulation != entry.mAmountId) &&
        IsModulationActive(entry.mSource, mOwnerIndex))
    {
        colour = entry.mColour;
        active = true;
    }
    SetKnobColour(knob, colour);
    if (inItem >= mSidechainKnobs.size())
        return;
    SoftKnob& sidechain = *mSidechainKnobs[inItem];
    if (!entry.mSidechain)
    {
        sidechain.setVisible(false);
        return;
    }
    const int scPx = inLayout.scPx;
    sidechain.setBounds(inX + (knobPx - scPx) / 2, inY + knobPx, scPx, scPx);
    sidechain.SetParamIdAt(0, entry.mSidechain->mAmountId, true);
    sidechain.setVisible(true);
    SetKnobColour(sidechain, active && IsSidechainActive(entry.mSource, mOwnerIndex)
                                 ? entry.mSidechainColour
                                 : DimmedColour(entry.mSidechainColour));
    if (!mSrcTooltips.empty())
        sidechain.mStandardTooltipText = GetSourceTooltip(entry.mSidechain->mSource) + " SC: @";
}

void SourceEditorBase::PlaceKeepingPositions(const Layout& inLayout)
{
    const size_t entries = inLayout.entries;
    size_t hidden = entries;
    for (size_t i = 0; i < entries; ++i)
        if (mAmountKnobs[i]->GetParamIdFromIdx(0) != mEntries[i].mAmountId)
        {
            hidden = i;
            break;
        }
    if (hidden < entries)
    {
        mAmountKnobs[hidden]->setVisible(false);
        mDropZones[hidden]->setVisible(false);
    }
    if (mDropZones.size() > entries)
    {
        mAmountKnobs[entries]->setVisible(false);
        mDropZones[entries]->setVisible(false);
    }
    for (size_t j = 0; j < entries; ++j)
    {
        size_t k = j < hidden ? j : j + 1;
        if (k >= mAmountKnobs.size())
            k = j;
        const juce::Point<int> at = mAmountKnobs[k]->getPosition();
        PlaceItem(inLayout, j, at.x, at.y);
        const ModulationEntry& entry = mEntries[j];
        // An entry with a sidechain is dimmed; its zone stays only under the sidechain being previewed.
        const bool dimmed = entry.mSidechain.has_value();
        if (!dimmed || (mPendingSidechain && *mPendingSidechain == entry.mSidechain->mAmountId))
            PlaceDropZone(entry, *mDropZones[k], at.x, at.y);
        if (dimmed)
            ColourKnobs(j, DimmedColour(entry.mColour), DimmedColour(entry.mSidechainColour));
        else
            ColourKnobs(j, entry.mColour, entry.mSidechainColour);
    }
    Show();
}

void SourceEditorBase::PlaceDropZone(const ModulationEntry& inEntry, SidechainDropZone& ioZone, int inX, int inY)
{
    const float scale = GetScale();
    const bool visible = mIsDraggingOverDest && !inEntry.mSidechain;
    ioZone.setBounds(inX, inY, Scaled(scale, mKnobSize), Scaled(scale, mKnobSize) + Scaled(scale, mSidechainKnobSize));
    ioZone.mEntrySourceIndex = inEntry.mSource;
    ioZone.setVisible(visible);
    ioZone.GetDisc().setVisible(visible);
    if (mDraggedSrc < mSrcColors.size())
        ioZone.GetDisc().GetBorderPart().SetColour(mSrcColors[mDraggedSrc]);
    ioZone.repaint();
}

void SourceEditorBase::ColourKnobs(size_t inEntry, juce::Colour inAmount, juce::Colour inSidechain)
{
    if (inEntry < mAmountKnobs.size())
        SetKnobColour(*mAmountKnobs[inEntry], inAmount);
    if (inEntry < mSidechainKnobs.size())
        SetKnobColour(*mSidechainKnobs[inEntry], inSidechain);
}

void SourceEditorBase::SetAssignMode(bool inShow)
{
    mAssignMode = inShow;
    if (!HasPerEntryWidgets() || mEntries.empty())
        return;
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        mDropZones[i]->setVisible(inShow);
        ColourKnobs(i, mEntries[i].mColour.withAlpha(uint8_t(0xFF)),
                    mEntries[i].mSidechainColour.withAlpha(uint8_t(0xFF)));
    }
}

void SourceEditorBase::EmitAssignedSources()
{
    for (size_t i = 0; i < CountOf(mSrcLimit); ++i)
    {
        const bool on = i == mHighlightedSrc || (mHighlightedSidechainSrc && i == *mHighlightedSidechainSrc);
        mSrcAssignedToCurrentDst(on ? 1 : 0, static_cast<int>(i));
    }
}

void SourceEditorBase::OnMouseEnterGroup(const juce::MouseEvent& inEvent)
{
    AtCallbackBoundary(*this, "mouse group",
                       [&]
                       {
                           IModulationEditor::OnMouseEnterGroup(inEvent);
                           startTimer(kSrcAssignedTimer, kEditorDelayMs);
                       });
}

void SourceEditorBase::OnMouseExitGroup(const juce::MouseEvent& inEvent)
{
    AtCallbackBoundary(*this, "mouse group",
                       [&]
                       {
                           IModulationEditor::OnMouseExitGroup(inEvent);
                           stopTimer(kSrcAssignedTimer);
                           startTimer(kAmountHoverEndTimer, kEditorDelayMs);
                           ClearUnusedSidechains();
                       });
}

void SourceEditorBase::ClearUnusedSidechains()
{
    // A copy: clearing writes parameters, and a refresh may rebuild the entries meanwhile.
    const std::vector<ModulationEntry> entries = mEntries;
    for (const ModulationEntry& entry : entries)
        if (entry.mSidechain)
            ClearUnusedSidechain(entry.mSource, mOwnerIndex, entry.ExtraKey);
}

void SourceEditorBase::timerCallback(int inTimerId)
{
    AtCallbackBoundary(*this, "timer",
                       [&]
                       {
                           if (inTimerId == kShowTimer || inTimerId == kHideTimer)
                           {
                               IModulationEditor::timerCallback(inTimerId);
                               return;
                           }
                           stopTimer(inTimerId);
                           if (inTimerId == kSrcAssignedTimer)
                           {
                               EmitAssignedSources();
                               mOneAmountIsHovered(1);
                           }
                           else if (inTimerId == kAmountHoverEndTimer)
                               mOneAmountIsHovered(0);
                           else if (inTimerId == kAssignDisplayTimer && mHoveredEntry &&
                                    *mHoveredEntry < mEntries.size())
                               ShowAssignDisplay(mEntries[*mHoveredEntry]);
                       });
}

void SourceEditorBase::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    AtCallbackBoundary(*this, "knob hover",
                       [&]
                       {
                           if (mOwner == nullptr || mEntries.empty())
                               return;
                           std::optional<size_t> found;
                           for (size_t i = 0; i < mEntries.size() && !found; ++i)
                               if ((i < mAmountKnobs.size() && mAmountKnobs[i] == inComponent) ||
                                   (i < mSidechainKnobs.size() && mSidechainKnobs[i] == inComponent))
                                   found = i;
                           if (!found)
                               return;
                           const ModulationEntry& entry = mEntries[*found];
                           startTimer(kAssignDisplayTimer, kEditorDelayMs);
                           mHoveredEntry = static_cast<uint8_t>(*found);
                           mHighlightedSrc = entry.mSource;
                           if (!mSidechainKnobs.empty() && entry.mSidechain)
                               mHighlightedSidechainSrc = entry.mSidechain->mSource;
                           else
                               mHighlightedSidechainSrc.reset();
                           EmitAssignedSources();
                           mOneAmountIsHovered(1);
                           const int owner = static_cast<int>(mOwnerIndex);
                           mEditedModAmountId(static_cast<int>(entry.mAmountId), owner);
                           mEditedModAmountDestId(1, owner);
                           mEditedModAmountSrc(entry.mSource);
                       });
}

void SourceEditorBase::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    AtCallbackBoundary(*this, "knob hover",
                       [&]
                       {
                           mEditedModAmountDestId(0, static_cast<int>(mOwnerIndex));
                           EndDestinationAssignDisplay();
                           stopTimer(kAssignDisplayTimer);
                           mHoveredEntry.reset();
                           mHighlightedSidechainSrc.reset();
                       });
}

void SourceEditorBase::ShowOnDisplays(ModulationDragDest& ioDest, uint32_t inAmountId,
                                      std::optional<uint32_t> inActivationId, juce::Colour inColour, uint8_t inSrc)
{
    for (WithModulationDisplay* display : ioDest.GetModulationDisplays())
    {
        if (auto* view = dynamic_cast<IViewControlled*>(display))
        {
            view->SetParamIdAt(display->GetModAmountParamIdx(), inAmountId, true);
            if (inActivationId && display->GetModActivatedParamIdx() >= 0)
                view->SetParamIdAt(display->GetModActivatedParamIdx(), *inActivationId, true);
        }
        display->mModColour = inColour;
        display->mBipolarAmount = IsSourceBipolar(inSrc);
        display->SetAssigning(true);
    }
}

void SourceEditorBase::ShowAssignDisplay(const ModulationEntry& inEntry)
{
    if (auto* dest = dynamic_cast<ModulationDragDest*>(mOwner))
        ShowOnDisplays(*dest, inEntry.mAmountId, inEntry.mActivationId, inEntry.mColour, inEntry.mSource);
}

void SourceEditorBase::EndDestinationAssignDisplay()
{
    if (auto* dest = dynamic_cast<ModulationDragDest*>(mOwner))
        dest->EndAssignDisplay();
}

void SourceEditorBase::UpdateDestDisplays(int32_t inDest, uint8_t inSrc, uint32_t inAmountId)
{
    const auto found = mDestsByIndex.find(inDest);
    if (found == mDestsByIndex.end())
        return;
    const juce::Colour colour = inSrc < mSrcColors.size() ? mSrcColors[inSrc] : juce::Colour(0xFF0000FFu);
    for (ModulationDragDest* dest : found->second)
        ShowOnDisplays(*dest, inAmountId, inAmountId, colour, inSrc);
}

void SourceEditorBase::setVisible(bool inVisible)
{
    for (uint32_t i = 0; i < SourceCount(); ++i)
    {
        const bool edited =
            inVisible && std::any_of(mEntries.begin(), mEntries.end(),
                                     [&](const ModulationEntry& inEntry) { return inEntry.mSource == i; });
        mSrcIsEdited(edited ? 1 : 0, static_cast<int>(i));
    }
    IModulationEditor::setVisible(inVisible);
}

void SourceEditorBase::Hide()
{
    setVisible(false);
    mIsDraggingOverDest = false;
    mAssignMode = false;
    if (!mSidechainKnobs.empty() && mOwner != nullptr)
        ClearUnusedSidechains();
}

bool SourceEditorBase::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return DraggedModulationSource(inDetails) != nullptr;
}

void SourceEditorBase::itemDragExit(const SourceDetails& inDetails)
{
    AtCallbackBoundary(*this, "drag exit",
                       [&]
                       {
                           const IDragSource* source = DraggedModulationSource(inDetails);
                           if (source == nullptr)
                               return;
                           const bool overOwner = mOwner != nullptr && source->IsDraggedOver(mOwner->GetComponent());
                           if (source->IsDraggedOver(*this))
                               return;
                           if (overOwner)
                           {
                               mAssignMode = false;
                               Refresh();
                           }
                           else
                               Hide();
                       });
}

void SourceEditorBase::itemDropped(const SourceDetails&)
{
    AtCallbackBoundary(*this, "drop",
                       [&]
                       {
                           SetAssignMode(false);
                           mIsDraggingOverDest = false;
                       });
}

} // namespace Velmora::JuceVelmoraLib
