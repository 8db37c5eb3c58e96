#include "jucevelmoralib/src/widgets/actions/CopySelector.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/indicators/IndicatorPaint.h"

#include "Params/Undo/IUndoSystem.h"

#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/CopySelector.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;
using XmlNode = rapidxml::xml_node<>;

// ---- Copy icon ----

std::unique_ptr<CopyIcon> CopyIcon::Create(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    // On when the text reads, as atoi reads it, as 1; any other text is simply off.
    const auto isOne = [&](std::string_view inAttribute) { return reader.AtoNumber<int32_t>(inAttribute, 0) == 1; };
    uint64_t index = 1;
    if (reader.Has("index"))
    {
        // Truncated toward zero; a negative, huge or non-numeric value reads as 0 rather than through a
        // conversion the language leaves undefined.
        const double value =
            std::trunc(ArithmeticExpression::Evaluate(reader.Raw("index"), ioShared.GetDoubleConstants()));
        index = value >= 0.0 && value < 9.2e18 ? static_cast<uint64_t>(value) : 0;
    }
    auto icon = std::make_unique<CopyIcon>(inName, index, isOne("hover"), isOne("show-on-copy"));
    const auto colour = [&](std::string_view inAttribute)
    { return reader.Colour(inAttribute).value_or(juce::Colour()); };
    const juce::Colour activeCircle = DarkerCircle(colour("active-circle-color"));
    icon->SetColours({colour("default-color"), colour("selected-color"), colour("active-color"),
                      colour("default-circle-color"), activeCircle, activeCircle});
    icon->mPlainStyle = reader.Flag("sc-style", false);
    icon->SetTooltips(reader.Text("tooltip-copy"), reader.Text("tooltip-paste"));
    return icon;
}

CopyIcon::CopyIcon(const std::string& inName, uint64_t inIndex, bool inHover, bool inShowOnCopy)
    : SmartComponent(inName), mIndex(inIndex), mHover(inHover), mShowOnCopy(inShowOnCopy)
{
    RegisterSlot<void(int, int)>(
        "UpdateStatus", e_void_int_int,
        std::function<void(int, int)>([this](int inItem, int inStatus) { UpdateStatus(inItem, inStatus); }));
}

CopyIcon::~CopyIcon()
{
    stopTimer();
}

juce::Colour CopyIcon::DarkerCircle(juce::Colour inColour)
{
    return Indicators::Darker(inColour, kDarkening);
}

void CopyIcon::SetTooltips(const std::string& inCopy, const std::string& inPaste)
{
    if (inCopy.empty() || inPaste.empty())
        return;
    mCopyTooltip = inCopy;
    mPasteTooltip = inPaste;
    SetTooltipText(mCopyTooltip);
}

void CopyIcon::SetTooltipText(const std::string& inText)
{
    // The component's own tooltip, the one the tooltip managers show: it has no setter but its attribute.
    GetAttributesMap().GetAttribute("tooltip").mSetter(*this, AttributeValue(inText));
}

std::pair<juce::Colour, juce::Colour> CopyIcon::ColoursOf(int32_t inStatus) const
{
    switch (inStatus)
    {
    case 0:
        return {mColours.mDefaultText, mColours.mDefaultCircle};
    case 1:
        return {mColours.mSelectedText, mColours.mSelectedCircle};
    case 2:
        return {mColours.mDefaultText, mHover ? GetHoverColour() : mColours.mDefaultCircle};
    case 3:
        return {mColours.mActiveText, mColours.mActiveCircle};
    default:
        return {juce::Colour(), juce::Colour()};
    }
}

void CopyIcon::Apply(juce::Colour inText, juce::Colour inCircle)
{
    SetTextColour(inText);
    if (GetBackground().GetColour() != inCircle)
        SetBackgroundColour(inCircle);
    mCurrentText = inText;
    mCurrentCircle = inCircle;
    repaint();
}

void CopyIcon::UpdateStatus(int inItem, int inStatus)
{
    if (static_cast<int64_t>(mIndex) != static_cast<int64_t>(inItem) + 1)
        return;
    if (mShowOnCopy)
    {
        if (inStatus == 3 && mStatus != 3)
        {
            setVisible(true);
            mStatus = 3;
            const auto [text, circle] = ColoursOf(3);
            Apply(text, circle);
            return;
        }
        if (mCopyMode != 1 && inStatus != 3 && mStatus == 3)
            setVisible(false);
    }
    mStatus = inStatus;
    const auto [text, circle] = ColoursOf(mStatus);
    Apply(text, circle);
}

void CopyIcon::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (mHover)
    {
        const auto [text, circle] = ColoursOf(mStatus);
        Apply(text, circle);
        SetBackgroundColour(GetHoverColour());
    }
    SmartComponent::mouseEnter(inEvent);
}

void CopyIcon::mouseExit(const juce::MouseEvent& inEvent)
{
    if (mHover)
    {
        const auto [text, circle] = ColoursOf(mStatus);
        Apply(text, circle);
    }
    SmartComponent::mouseExit(inEvent);
}

void CopyIcon::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mPlainStyle)
    {
        SmartComponent::PaintBackground(ioGraphics);
        return;
    }
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillEllipse(w / 8.0f, h / 8.0f, 0.75f * w, 0.75f * h);
    PaintText(ioGraphics);
}

void CopyIcon::SetCopyMode(int32_t inMode)
{
    if (inMode == 0 && !mCopyTooltip.empty())
    {
        if (mShowOnCopy && mCopyMode != 1 && mStatus == 3)
            setVisible(false);
        mStatus = 0;
        const auto [text, circle] = ColoursOf(0);
        Apply(text, circle);
        SetTooltipText(mCopyTooltip);
    }
    else if (inMode == 1 && !mPasteTooltip.empty())
        SetTooltipText(mStatus == 3 ? "Cancel Copy/Paste" : mPasteTooltip);
    mCopyMode = inMode;
}

void CopyIcon::StartFlash()
{
    mPulsing = true;
    startTimer(kPulseIntervalMs);
}

void CopyIcon::AdvancePulse()
{
    if (!mPulsing)
    {
        stopTimer();
        return;
    }
    float progress = kPulseStep * static_cast<float>(mPulseTicks);
    ++mPulseTicks;
    if (progress >= 1.0f)
    {
        mPulseTicks = 0;
        ++mPulseCycles;
        progress = 1.0f;
    }
    const juce::Colour startText = mStatus == 3 ? mColours.mSelectedText : mCurrentText;
    const juce::Colour startCircle = mStatus == 3 ? mColours.mSelectedCircle : mCurrentCircle;
    SetTextColour(startText.interpolatedWith(mColours.mActiveText, progress));
    SetBackgroundColour(startCircle.interpolatedWith(mColours.mActiveCircle, progress));
    if (mPulseCycles >= kPulseCycles)
    {
        stopTimer();
        mPulsing = false;
        mPulseCycles = 0;
        SetTextColour(mCurrentText);
        SetBackgroundColour(mCurrentCircle);
        if (mShowOnCopy && mStatus != 3 && mCopyMode != 1)
            setVisible(false);
    }
    repaint();
}

// ---- Copy selector ----

std::unique_ptr<CopySelector> CopySelector::Create(const XmlNode& inNode, const std::string& inTitle,
                                                   IPresetManager& ioPresetManager, SShared& ioShared)
{
    auto ids = ActionSupport::ParamIdsOf(ReadParametersAttributes(inNode, inTitle, ioShared, "param"));
    const AttributeReader reader(&inNode, ioShared, false);
    // Plain decimal integers, as atoi reads them ("show-on-copy" is on for 1).
    const int64_t count = reader.AtoNumber<int64_t>("nb-components", 6);
    if (count < 0 || static_cast<uint64_t>(ids.size()) < 1 + 2 * static_cast<uint64_t>(count))
        VELMORA_THROW_FILE("[Copy Selector] " + inTitle + " needs 1 + 2 x nb-components parameters, got " +
                           std::to_string(ids.size()) + ".");
    auto selector = std::make_unique<CopySelector>(inTitle, ioShared.GetParameterControllerGenerator(), std::move(ids),
                                                   static_cast<uint64_t>(count),
                                                   reader.AtoNumber<int64_t>("show-on-copy", 0) == 1, &ioPresetManager);
    if (reader.Has("transaction_name"))
        selector->mTransactionName = reader.Raw("transaction_name");
    if (reader.Has("copy-text") && reader.Has("copied-text") && reader.Has("paste-text"))
    {
        selector->mCopyText = reader.Raw("copy-text");
        selector->mCopiedText = reader.Raw("copied-text");
        selector->mPasteText = reader.Raw("paste-text");
    }
    for (const auto* child = inNode.first_node("component"); child != nullptr; child = child->next_sibling("component"))
    {
        const std::string name(xml_tools::ValueOf(
            XMLUtils::RequireAttribute("name", child, nullptr, inTitle, VELMORA_LOCATION, __LINE__)));
        const auto found = ioShared.GetComponents().find(name);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            VELMORA_THROW_FILE("[Copy Selector] Component " + name + " does not exist.");
        auto* icon = dynamic_cast<CopyIcon*>(found->second);
        if (icon == nullptr)
            VELMORA_THROW_FILE("[Copy Selector] Component " + name + " is not an CopyIcon.");
        selector->AddIcon(*icon);
    }
    selector->mResetToFirstIndex = reader.Flag("reset-to-first-index", true);
    return selector;
}

CopySelector::CopySelector(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                           std::vector<uint32_t> inParamIds, uint64_t inNbComponents, bool inShowOnCopy,
                           IPresetManager* ioPresetManager)
    : ISmartComponentListener(inTitle),
      IViewControlled(inGenerator, inParamIds, nullptr),
      mParamIds(std::move(inParamIds)),
      mNbComponents(inNbComponents),
      mStatusBits(inNbComponents, false),
      mShowOnCopy(inShowOnCopy),
      mPresetManager(ioPresetManager)
{
    RegisterSlot<void()>("PasteDone", e_void_void, [this] { PasteDone(); });
    RegisterSignal<void()>("TrigCopy", e_void_void, &mTrigCopy);
    RegisterSignal<void()>("TrigPaste", e_void_void, &mTrigPaste);
}

CopySelector::~CopySelector()
{
    for (auto* icon : mIcons)
        icon->RemoveListener(this);
    mIcons.clear();
}

void CopySelector::AddIcon(CopyIcon& ioIcon)
{
    mIcons.push_back(&ioIcon);
    ioIcon.AddListener(this);
    ioIcon.SetText(mCopyText);
}

void CopySelector::onSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    mIcons.clear();
}

void CopySelector::SelectIndex(uint64_t inIndex)
{
    auto& index = GetParamController(mParamIds[0]);
    const int32_t items = index.GetItemCount();
    SetValueOf(mParamIds[0], items > 1 ? static_cast<float>(inIndex) / static_cast<float>(items - 1) : 0.0f, true);
    mCurrentIndex = inIndex;
    const size_t icons = std::min<size_t>(mIcons.size(), mNbComponents);
    for (size_t k = 1; k <= icons; ++k)
    {
        bool selected = k == inIndex;
        if (mState == 1 && inIndex >= 1 && StatusBit(inIndex - 1))
            selected = StatusBit(k - 1);
        else if (mState != 0 && mState != 1)
            return;
        SetValueOf(mParamIds[k], selected ? 1.0f : 0.0f, true);
    }
}

void CopySelector::RefreshIconTexts()
{
    for (auto* icon : mIcons)
    {
        icon->SetPasteMode(mState == 1);
        icon->SetText(mState == 1 ? (icon->GetIndex() == mCurrentIndex ? mCopiedText : mPasteText) : mCopyText);
        icon->repaint();
    }
}

void CopySelector::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (auto* icon = dynamic_cast<CopyIcon*>(inComponent))
        Click(*icon);
}

void CopySelector::Click(CopyIcon& ioIcon)
{
    const uint64_t index = ioIcon.GetIndex();
    SelectIndex(index);
    if (mState == 0)
    {
        mTrigCopy();
        mState = 1;
        if (mShowOnCopy)
            for (auto* icon : mIcons)
                icon->setVisible(true);
        ioIcon.StartFlash();
        RefreshIconTexts();
        return;
    }
    if (mState != 1)
        return;
    IUndoSystem* undo = ActionSupport::UndoOf(mPresetManager);
    // A second destination click closes the transaction the first one opened.
    if (mTransactionOpened && undo != nullptr)
        undo->EndTransaction(false);
    mTransactionOpened = false;
    if (undo != nullptr && !undo->IsInTransaction())
    {
        undo->BeginTransaction(mTransactionName.empty()
                                   ? GetListenerName()
                                   : ActionSupport::ReplaceFirstAt(mTransactionName, static_cast<int64_t>(index)),
                               1);
        mTransactionOpened = true;
    }
    mTrigPaste();
}

void CopySelector::PasteDone()
{
    if (IUndoSystem* undo = ActionSupport::UndoOf(mPresetManager); undo != nullptr && mTransactionOpened)
    {
        undo->EndTransaction(false);
        mTransactionOpened = false;
    }
    const uint64_t destination = mCurrentIndex;
    const bool grouped = destination >= 1 && StatusBit(destination - 1);
    for (size_t k = 0; k < mIcons.size(); ++k)
    {
        auto* icon = mIcons[k];
        const bool flashes = grouped ? StatusBit(k) : k + 1 == destination;
        if (flashes)
            icon->StartFlash();
        else if (mShowOnCopy && icon->GetStatus() != 3)
            icon->setVisible(false);
    }
    mState = 0;
    if (mResetToFirstIndex)
        SelectIndex(0);
    RefreshIconTexts();
}

void CopySelector::OnParamChanged(uint32_t inParamId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), inParamId);
    if (found == mParamIds.end())
        return;
    const auto position = static_cast<uint64_t>(found - mParamIds.begin());
    if (position <= mNbComponents || position > 2 * mNbComponents)
        return;
    mStatusBits[position - mNbComponents - 1] = GetParamController(inParamId).GetValue() > 0.0f;
}

} // namespace Velmora::JuceVelmoraLib
