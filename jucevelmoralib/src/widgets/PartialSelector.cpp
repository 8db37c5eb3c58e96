#include "jucevelmoralib/src/widgets/PartialSelector.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/PartialSelector.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

std::unique_ptr<PartialSelector> PartialSelector::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         SShared& ioShared)
{
    const auto params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    const WidgetAttributeReader reader(inNode, ioShared);
    const bool imageMode = reader.Has("partial-img-path");
    // Its leading digits, as atoi reads them.
    const int32_t count = reader.AtoNumber<int32_t>("nb-partial", 12);
    if (count < 0)
        VELMORA_THROW_FILE("Partial Editor - nb-partial must not be negative");
    const bool alphas = reader.StrictFlag("uses-alphas", false);
    auto ids = params.mParamIds.empty() ? std::vector<uint32_t>{params.mParamId} : params.mParamIds;
    auto selector = std::make_unique<PartialSelector>(inName, ioShared.GetParameterControllerGenerator(),
                                                      std::move(ids), imageMode, alphas, static_cast<uint32_t>(count));
    Look& look = selector->mLook;
    if (imageMode)
    {
        look.mFolder = reader.Text("partial-img-path");
        if (!reader.Has("partial-default-img"))
            VELMORA_THROW_FILE("Partial Editor - Missing default image suffix");
        look.mDefaultSuffix = reader.Text("partial-default-img");
        look.mSelectedSuffix = reader.Text("partial-selected-img", look.mDefaultSuffix);
        look.mDisabledSuffix = reader.Text("partial-disabled-img", look.mDefaultSuffix);
        look.mActiveSuffix = reader.Text("partial-active-img", look.mDefaultSuffix);
    }
    else
    {
        look.mDefault = reader.Colour("partial-default-color").value_or(juce::Colour());
        look.mHover = reader.Colour("partial-hover-color").value_or(juce::Colour());
        look.mSelected = reader.Colour("partial-selected-color").value_or(juce::Colour());
        look.mActive = reader.Colour("partial-active-color").value_or(juce::Colour());
    }
    selector->mAllowEmptySelection = reader.StrictFlag("allow-empty-selection", true);
    // Read from the node alone, with the same strict boolean rule as the other flags.
    if (const auto* multiple = inNode.first_attribute("allow-multiple-selection"))
        selector->mAllowMultipleSelection = xml_tools::AttributeValueToBool(
            xml_tools::ValueOf(*multiple), xml_tools::NameOf(inNode), "allow-multiple-selection");
    selector->mToggleMode = reader.StrictFlag("multi-select-order", true) ? 1 : 0;
    selector->mFlash = reader.StrictFlag("flash-partial", false);
    return selector;
}

const DeclarativeUI::SlotRow<PartialSelector> PartialSelector::kSlots[] = {
    {"PartialSelect_LastActive", &PartialSelector::SelectLastActive},
    {"PartialSelect_UpdateItemStatus", &PartialSelector::UpdateItemStatus},
    {"PartialSelect_SendAllStatus", &PartialSelector::SendAllStatus},
    {"PartialSelect_Blink", &PartialSelector::BlinkItem},
    {"PartialSelect_BlinkActive", &PartialSelector::BlinkActive},
};

PartialSelector::PartialSelector(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                 std::vector<uint32_t> inParamIds, bool inImageMode, bool inUsesAlphas,
                                 uint32_t inNbPartials)
    : SCList(inName, true),
      IViewControlled(inGenerator, inParamIds, this),
      mParamIds(std::move(inParamIds)),
      mBlinkCounters(inNbPartials, 0),
      mDisableStart(static_cast<int32_t>(inNbPartials) + 1),
      mExclusiveStart(2 * static_cast<int32_t>(inNbPartials) + 1),
      mImageMode(inImageMode),
      mUsesAlphas(inUsesAlphas),
      mNbPartials(static_cast<int32_t>(inNbPartials))
{
    // The active partial and one selection flag per partial are needed to show anything.
    if (mParamIds.size() < 1 + inNbPartials)
        VELMORA_THROW_FILE("Partial Editor - " + inName + " needs at least " + std::to_string(1 + inNbPartials) +
                           " parameters, got " + std::to_string(mParamIds.size()));
    RegisterSignal<void(int, int)>("PartialSelect_ItemStatus", e_void_int_int, &mItemStatus);
    RegisterSignal<void(int)>("PartialSelect_LastActiveSignal", e_void_int, &mLastActiveSignal);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    setWantsKeyboardFocus(false);
    if (mUsesAlphas)
    {
        mStoredForeground.resize(inNbPartials);
        mStoredBackground.resize(inNbPartials);
    }
}

// ---- Slots ----

void PartialSelector::SelectLastActive(const std::string&, int inItem)
{
    SetLastActive(inItem);
}

void PartialSelector::UpdateItemStatus(int inItem, int)
{
    UpdateItem(inItem);
}

void PartialSelector::SendAllStatus()
{
    for (int i = 0; i < mNbPartials; ++i)
        UpdateItem(i);
}

void PartialSelector::BlinkItem(int inItem)
{
    Blink(inItem, kBlinkMs, kBlinkPeriodMs);
}

void PartialSelector::BlinkActive()
{
    Blink(ActiveItem(), kBlinkActiveMs, kBlinkActivePeriodMs);
}

PartialSelector::~PartialSelector()
{
    stopTimer();
    mFlasher.reset();
}

void PartialSelector::InitAfterBuild()
{
    SCList::InitAfterBuild();
    const auto& rows = GetRows();
    if (mUsesAlphas)
        for (size_t i = 0; i < rows.size() && i < mStoredForeground.size(); ++i)
        {
            mStoredForeground[i] = rows[i]->GetForeground().GetColour();
            mStoredBackground[i] = rows[i]->GetBackground().GetColour();
            rows[i]->GetForeground().SetColour(juce::Colour(0x00FFFFFFu));
        }
    if (mFlash)
    {
        ComponentFlasherAttributes attributes;
        attributes.mFlashColour = 0xFFFFFFFFu;
        attributes.mFlashAlpha = 1.0f;
        attributes.mFadeInSteps = 2;
        attributes.mHoldSteps = 0;
        attributes.mFadeOutSteps = 4;
        attributes.mRefreshRate = 20;
        attributes.mRefreshComponentColourOnFlash = true;
        mFlasher = std::make_unique<ComponentFlasher>("flash-box-opt-" + getName().toStdString(), attributes);
        for (SmartComponent* row : rows)
            mFlasher->AddComponent(row, "bg-color", 0x00FFFFFFu);
    }
}

void PartialSelector::InitAfterAllGUILoaded(SShared& ioShared)
{
    SCList::InitAfterAllGUILoaded(ioShared);
    const int k = GetParamController(mParamIds[0]).GetIndex();
    SelectItem(k - 1, true);
    SetLastActive(k - 1);
    for (int i = 0; i < static_cast<int>(GetRows().size()); ++i)
        UpdateItem(i);
}

int PartialSelector::ActiveItem()
{
    return GetParamController(mParamIds[0]).GetIndex() - 1;
}

float PartialSelector::Flag(int32_t inGroupStart, int inItem)
{
    const size_t position = static_cast<size_t>(inGroupStart) + static_cast<size_t>(inItem);
    if (inItem < 0 || inItem >= mNbPartials || position >= mParamIds.size() || mParamIds[position] == kNoParamId)
        return 0.0f;
    return GetParamController(mParamIds[position]).GetValue();
}

void PartialSelector::SetLastActive(int inItem)
{
    if (inItem >= mNbPartials)
        return;
    mLastActiveSignal(inItem);
    const int32_t values = GetParamController(mParamIds[0]).GetItemCount();
    SetValueOf(mParamIds[0], values > 1 ? static_cast<float>(inItem + 1) / static_cast<float>(values - 1) : 0.0f, true);
    const auto& selected = GetSelectedIndices();
    for (int k = 0; k < mNbPartials; ++k)
    {
        const bool on = std::find(selected.begin(), selected.end(), k) != selected.end();
        SetValueOf(mParamIds[static_cast<size_t>(1 + k)], on ? 1.0f : 0.0f, true);
    }
}

std::string PartialSelector::ImagePath(int inItem, const std::string& inSuffix) const
{
    return mLook.mFolder + "/" + std::to_string(inItem + 1) + inSuffix + ".png";
}

void PartialSelector::UpdateItem(int inItem)
{
    const auto& rows = GetRows();
    if (inItem < 0 || inItem >= static_cast<int>(rows.size()))
        return;
    SmartComponent& item = *rows[static_cast<size_t>(inItem)];
    const int active = ActiveItem();
    const float selected = Flag(1, inItem);
    const float disabled = Flag(mDisableStart, inItem);
    const float exclusive = Flag(mExclusiveStart, inItem);
    juce::Colour colour = mLook.mDefault;
    std::string suffix = mLook.mDefaultSuffix;
    const bool stored = mUsesAlphas && static_cast<size_t>(inItem) < mStoredForeground.size();
    if (stored && inItem != active)
    {
        if (item.GetForeground().GetUseGradient())
            item.GetForeground().SetUseGradient(false);
        if (item.GetForeground().GetColour() != juce::Colour(0x00FFFFFFu))
            item.GetForeground().SetColour(juce::Colour(0x00FFFFFFu));
    }
    int status = kNormal;
    if (inItem == active)
    {
        if (stored)
        {
            const juce::Colour foreground = mStoredForeground[static_cast<size_t>(inItem)];
            item.GetForeground().SetColour(foreground);
            item.GetForeground().SetUseGradient(true);
            Gradient gradient;
            gradient.mStops = {{1.0f, ScaleAlpha(foreground, 0.75f)}};
            if (!item.GetBackground().HasOwnGradient() ||
                !(item.GetBackground().GetEffectiveGradient().mStops == gradient.mStops))
                item.GetBackground().SetGradient(gradient);
        }
        else
        {
            colour = mLook.mActive;
            suffix = mLook.mActiveSuffix;
        }
        status = kActive;
    }
    else if (selected != 0.0f)
    {
        colour = stored ? mStoredBackground[static_cast<size_t>(inItem)] : mLook.mSelected;
        suffix = mLook.mSelectedSuffix;
        status = kSelected;
    }
    else if (exclusive != 0.0f || (!mAnyExclusive && disabled == 0.0f))
    {
        if (item.isMouseOver(false))
        {
            colour = mLook.mHover;
            status = kHovered;
        }
    }
    else
        suffix = mLook.mDisabledSuffix;
    mItemStatus(inItem, status);
    if (mImageMode)
        item.SetImageAttribute("bg-image", ImagePath(inItem, suffix), true);
    else if (item.GetBackground().GetColour() != colour)
        item.SetBackgroundColour(colour);
    item.repaint();
}

void PartialSelector::RecomputeExclusive()
{
    mAnyExclusive = false;
    for (int k = 0; k < mNbPartials && !mAnyExclusive; ++k)
        mAnyExclusive = Flag(mExclusiveStart, k) == 1.0f;
}

void PartialSelector::OnParamChanged(uint32_t inParamId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), inParamId);
    if (inParamId == kNoParamId || found == mParamIds.end())
        return;
    const auto position = static_cast<int32_t>(found - mParamIds.begin());
    if (position == 0)
        UpdateItem(ActiveItem());
    else if (position <= mNbPartials)
        UpdateItem(position - 1);
    else
    {
        RecomputeExclusive();
        for (int i = 0; i < mNbPartials; ++i)
            UpdateItem(i);
    }
    repaint();
}

void PartialSelector::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    const auto& rows = GetRows();
    const auto found = std::find(rows.begin(), rows.end(), inComponent);
    if (found == rows.end())
        return;
    const auto index = static_cast<int>(found - rows.begin());
    if (index != GetLastActiveIndex())
        UpdateItem(index);
}

void PartialSelector::onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    onSmartComponentMouseEnter(inComponent, inEvent);
}

void PartialSelector::Blink(int inItem, int32_t inDurationMs, int inPeriodMs)
{
    // The counters hold one entry per partial; other indices have nothing to blink.
    if (inItem < 0 || inItem >= static_cast<int>(mBlinkCounters.size()))
        return;
    mBlinkCounters[static_cast<size_t>(inItem)] = inDurationMs;
    if (!isTimerRunning())
        startTimer(inPeriodMs);
}

void PartialSelector::timerCallback()
{
    const int period = getTimerInterval();
    bool any = false;
    const auto& rows = GetRows();
    for (int i = 0; i < static_cast<int>(mBlinkCounters.size()); ++i)
    {
        int32_t& counter = mBlinkCounters[static_cast<size_t>(i)];
        if (counter <= 0)
        {
            UpdateItem(i);
            continue;
        }
        any = true;
        if (i < static_cast<int>(rows.size()))
        {
            SmartComponent& item = *rows[static_cast<size_t>(i)];
            if (mFlash && mFlasher != nullptr)
                mFlasher->FlashComponent(&item);
            if (mImageMode)
                item.SetImageAttribute(
                    "bg-image", ImagePath(i, counter % (2 * period) != 0 ? mLook.mActiveSuffix : mLook.mDisabledSuffix),
                    true);
            item.repaint();
        }
        counter -= period;
    }
    if (!any)
        stopTimer();
}

} // namespace Velmora::JuceVelmoraLib
