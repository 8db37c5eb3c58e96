#include "jucevelmoralib/src/actions/CopySelector.h"

#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/Utils/XMLUtils.h"
#include "jucevelmoralib/src/actions/ActionSupport.h"

#include "Params/Undo/IUndoSystem.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;
using XmlNode = rapidxml::xml_node<>;

// ---- Copy icon ----

std::unique_ptr<CopyIcon> CopyIcon::Create(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
{
    const int64_t index = ActionSupport::PlainInteger(inNode, "index", 0);
    if (index < 1)
        VELMORA_THROW("[CopyIcon] " + inName + ": index must be 1 or more.");
    return std::make_unique<CopyIcon>(
        inName, static_cast<uint64_t>(index),
        XMLUtils::GetAttribute<bool>("hide-when-idle", &inNode, nullptr, false, ioShared.GetDoubleConstants()),
        XMLUtils::GetStringAttribute(ioShared, "copy-tooltip", &inNode, nullptr, ""),
        XMLUtils::GetStringAttribute(ioShared, "paste-tooltip", &inNode, nullptr, ""));
}

CopyIcon::CopyIcon(const std::string& inName, uint64_t inIndex, bool inHidesItself, std::string inCopyTooltip,
                   std::string inPasteTooltip)
    : SmartComponent(inName),
      mIndex(inIndex),
      mHidesItself(inHidesItself),
      mCopyTooltip(std::move(inCopyTooltip)),
      mPasteTooltip(std::move(inPasteTooltip))
{
    ActionSupport::RegisterGuardedSlot<void(int)>(*this, "CopyIcon", "SetState", e_void_int, [this](int inState) { SetState(inState); });
    SetTooltipText(mCopyTooltip);
}

CopyIcon::~CopyIcon()
{
    stopTimer();
}

void CopyIcon::SetState(int32_t inState)
{
    mState = std::clamp(inState, 0, 3);
    if (mState == 3)
        setVisible(true);
    if (mPasteMode)
        SetTooltipText(mState == 3 ? "Cancel Copy/Paste" : mPasteTooltip);
    repaint();
}

void CopyIcon::HideIfIdle()
{
    if (mHidesItself && mState != 3 && !mPasteMode)
        setVisible(false);
}

void CopyIcon::SetPasteMode(bool inPaste)
{
    mPasteMode = inPaste;
    if (inPaste)
    {
        SetTooltipText(mState == 3 ? "Cancel Copy/Paste" : mPasteTooltip);
        return;
    }
    const bool wasCancelling = mState == 3;
    SetTooltipText(mCopyTooltip);
    mState = 0;
    if (wasCancelling && mHidesItself)
        setVisible(false);
    repaint();
}

void CopyIcon::StartFlash()
{
    mFlashing = true;
    mFlashPhase = 0.0f;
    startTimer(kFlashIntervalMs);
}

void CopyIcon::AdvanceFlash()
{
    mFlashPhase += kFlashStep;
    if (mFlashPhase >= kFlashCycles - kFlashStep / 2)
    {
        stopTimer();
        mFlashing = false;
        mFlashPhase = 0.0f;
        HideIfIdle();
    }
    repaint();
}

void CopyIcon::paint(juce::Graphics& ioGraphics)
{
    SmartComponent::paint(ioGraphics);
    if (!mFlashing)
        return;
    // A triangle wave over each cycle: brightest half-way.
    const float within = mFlashPhase - std::floor(mFlashPhase);
    const float level = 1.0f - std::abs(2.0f * within - 1.0f);
    ioGraphics.setColour(juce::Colours::white.withAlpha(0.5f * level));
    ioGraphics.fillRect(getLocalBounds());
}

// ---- Copy selector ----

std::unique_ptr<CopySelector> CopySelector::Create(const XmlNode& inNode, const std::string& inTitle,
                                                   IPresetManager& ioPresetManager, SShared& ioShared)
{
    auto ids = ActionSupport::ParamIdsOf(ReadParametersAttributes(inNode, inTitle, ioShared, "param"));
    const int64_t count = ActionSupport::PlainInteger(inNode, "nb-components", 6);
    if (count < 0 || static_cast<uint64_t>(ids.size()) < 1 + 2 * static_cast<uint64_t>(count))
        VELMORA_THROW("[Copy Selector] " + inTitle + " needs 1 + 2 x nb-components parameters, got " +
                      std::to_string(ids.size()) + ".");
    auto selector = std::make_unique<CopySelector>(inTitle, ioShared.GetParameterControllerGenerator(), std::move(ids),
                                                   static_cast<uint64_t>(count),
                                                   ActionSupport::PlainFlag(inNode, "show-on-copy"), &ioPresetManager);
    if (const auto* name = inNode.first_attribute("transaction_name"))
        selector->mTransactionName = std::string(xml_tools::ValueOf(*name));
    const auto* copy = inNode.first_attribute("copy-text");
    const auto* copied = inNode.first_attribute("copied-text");
    const auto* paste = inNode.first_attribute("paste-text");
    if (copy != nullptr && copied != nullptr && paste != nullptr)
    {
        selector->mCopyText = std::string(xml_tools::ValueOf(*copy));
        selector->mCopiedText = std::string(xml_tools::ValueOf(*copied));
        selector->mPasteText = std::string(xml_tools::ValueOf(*paste));
    }
    for (const auto* child = inNode.first_node("component"); child != nullptr; child = child->next_sibling("component"))
    {
        const std::string name(xml_tools::ValueOf(XMLUtils::RequireAttribute("name", child, nullptr, inTitle)));
        const auto found = ioShared.GetComponents().find(name);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            VELMORA_THROW("[Copy Selector] Component " + name + " does not exist.");
        auto* icon = dynamic_cast<CopyIcon*>(found->second);
        if (icon == nullptr)
            VELMORA_THROW("[Copy Selector] Component " + name + " is not an CopyIcon.");
        selector->AddIcon(*icon);
    }
    selector->mResetToFirstIndex =
        XMLUtils::GetAttribute<bool>("reset-to-first-index", &inNode, nullptr, true, ioShared.GetDoubleConstants());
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
    ActionSupport::RegisterGuardedSlot<void()>(*this, "CopySelector", "PasteDone", e_void_void, [this] { PasteDone(); });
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
        icon->SetText(mState == 1 ? (icon->mIndex == mCurrentIndex ? mCopiedText : mPasteText) : mCopyText);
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
    const uint64_t index = ioIcon.mIndex;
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
        undo->BeginTransaction(mTransactionName.empty() ? GetListenerName()
                                                        : ActionSupport::ReplaceFirstAt(mTransactionName,
                                                                                        static_cast<int64_t>(index)),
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
        else if (mShowOnCopy && icon->mState != 3)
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
