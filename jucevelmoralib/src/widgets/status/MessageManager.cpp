#include "jucevelmoralib/src/widgets/status/MessageManager.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/status/AutoScrollLabel.h"

#include "basictools/CException.h"

#include <charconv>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/MessageManager.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::ParameterInfo;

namespace {

std::string SixDecimals(float inValue)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

} // namespace

MessageManager::MessageManager(const std::string& inName, bool /*inUnused*/)
    : SmartComponent(inName), ISmartComponentListener(inName), mPopup(inName + "_Pop")
{
    setInterceptsMouseClicks(false, true);
    RegisterSlot("show-msg-window", DeclarativeUI::e_void_string,
                 std::function<void(const std::string&)>([](const std::string&) {}));
    RegisterSlot("show-msg-notif", DeclarativeUI::e_void_string,
                 std::function<void(const std::string&)>([this](const std::string& inText) { SetMessage(inText); }));
    RegisterSlot("ShowDescription", DeclarativeUI::e_void_int,
                 std::function<void(int)>([this](int inMode) { mDescriptionMode = inMode; }));
    RegisterSignal("is-showing-tooltip", DeclarativeUI::e_void_int, &mIsShowingTooltip);
}

MessageManager::~MessageManager()
{
    stopTimer(kParamRefreshTimer);
    stopTimer(kTimedMessageTimer);
    if (auto* parent = mPopup.getParentComponent())
        parent->removeChildComponent(&mPopup);
}

void MessageManager::NewOpenGLContextCreated()
{
    SmartComponent::NewOpenGLContextCreated();
    if (mPopup.getParentComponent() == nullptr)
        mPopup.NewOpenGLContextCreated();
    mPopupCacheCreated = true;
}

void MessageManager::OpenGLContextClosing()
{
    if (mPopup.getParentComponent() == nullptr)
        mPopup.OpenGLContextClosing();
    SmartComponent::OpenGLContextClosing();
}

std::unique_ptr<MessageManager> MessageManager::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    std::unique_ptr<MessageManager> manager;
    if (inNode.first_node("multiple_params") != nullptr)
    {
        const DeclarativeUI::SParameterAttribute params =
            DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
        std::vector<uint32_t> ids = params.mParamIds;
        if (ids.empty() && params.mParamId != DeclarativeUI::IViewControlled::kNoParamId)
            ids.push_back(params.mParamId);
        manager = std::make_unique<MessageManagerControlled>(inName, ioShared.GetParameterControllerGenerator(), ids);
    }
    else
        manager = std::make_unique<MessageManager>(inName, false);
    DeclarativeUI::SmartComponent::SetAttributes(&inNode, *manager, ioShared);
    manager->ReadAttributes(inNode, ioShared);
    return manager;
}

void MessageManager::ReadAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    // These three are the node's own; the colours and the root may come from its style.
    AttributeReader own(&inNode, ioShared, false);
    own.WithLabel(getName().toStdString());
    mDescriptionMode = own.Integer("show-description", mDescriptionMode);
    // Booleans as everywhere in a description, named constants included; a bad value is an error.
    mPopupActive = own.Flag("popup-active", mPopupActive);
    mTextPopupActive = own.Flag("text-popup-active", mTextPopupActive);
    const WidgetAttributeReader reader(inNode, ioShared);
    static const AttributeTable<MessageManager> table{
        {"popup-bg-color", &MessageManager::mPopupBgColour, AttributeParse::Colour, juce::Colours::black,
         AttributeRowFlags::KeepWhenAbsent},
        {"tooltip-root", &MessageManager::mTooltipRoot, AttributeParse::Text, ""},
    };
    table.Read(reader, *this);
    if (const auto colour = reader.Colour("popup-text-color"))
        mPopupTextColour = *colour;
}

juce::Colour MessageManager::GetPopupTextColour() const
{
    return mPopupTextColour.value_or(GetTextColour());
}

void MessageManager::RefreshState()
{
    mParentComponent = GetSmartParent();
    if (mParentComponent == nullptr)
        throw CException("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent",
                         VELMORA_LOCATION, 66);
    mPopup.setInterceptsMouseClicks(false, true);
    mPopup.GetBackground().SetColour(mPopupBgColour);
    const juce::Colour text = GetPopupTextColour();
    mPopup.SetTextColour(text);
    mPopup.GetTextPart().SetJustification(GetTextPart().GetJustification());
    // A drawable keeps its size apart from its typeface: the bubble takes both.
    const juce::Font font = GetTextPart().GetScaledFont();
    mPopup.GetTextPart().SetFont(font);
    mPopup.GetTextPart().SetFontSize(font.getHeight());
    mPopup.SetColours(text, mPopupBgColour);
}

void MessageManager::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    mPopupParent = mTooltipRoot.empty()
                       ? static_cast<juce::Component*>(ioShared.GetRootView())
                       : &DeclarativeUI::GetRequiredComponent(ioShared, mTooltipRoot, "messagemanager", {});
    const auto found = ioShared.GetComponents().find(std::string(kDescriptionLabelName));
    mDescriptionLabel =
        found == ioShared.GetComponents().end() ? nullptr : dynamic_cast<AutoScrollLabel*>(found->second);
}

void MessageManager::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    if (auto* parent = GetSmartParent(); parent != nullptr && parent != mParentComponent)
        mParentComponent = parent;
}

void MessageManager::SetDescriptionText(const std::string& inText)
{
    if (mDescriptionLabel == nullptr || mDescriptionLabel->GetText() == inText)
        return;
    mDescriptionLabel->SetText(inText);
    // Scrolls at once, as if the mouse had entered the label.
    mDescriptionLabel->StartScrolling();
    mDescriptionLabel->repaint();
}

void MessageManager::SetMessage(const std::string& inText)
{
    if (!HasParent() || IsTimedMessageShowing())
        return;
    SetDescriptionText(inText);
    EmitShowing(1);
}

void MessageManager::ShowTimedMessage(const std::string& inText, int inMilliseconds)
{
    stopTimer(kTimedMessageTimer);
    SetMessage(inText);
    startTimer(kTimedMessageTimer, inMilliseconds);
}

void MessageManager::ClearLabel()
{
    EmitShowing(0);
    if (mDescriptionLabel == nullptr)
        return;
    mDescriptionLabel->SetText("");
    mDescriptionLabel->ResetScrolling();
}

void MessageManager::ClearMessage()
{
    if (IsTimedMessageShowing())
        return;
    ClearLabel();
    mPopup.StopDelay();
    mPopup.setVisible(false);
    if (mPopup.isOnDesktop())
        mPopup.removeFromDesktop();
}

void MessageManager::timerCallback(int inTimerId)
{
    if (inTimerId != kTimedMessageTimer)
        return;
    stopTimer(kTimedMessageTimer);
    ClearLabel();
    if (mDelegate != nullptr)
        mDelegate->timerCallback(kTimedMessageTimer);
}

void MessageManager::ShowParameterInfos(const std::vector<ParameterInfo>& inRecords, juce::Component* inComponent)
{
    if (!HasParent() || !(mPopupActive || mTextPopupActive) || !mPopupEnabled || inRecords.empty())
        return;
    if (inComponent == nullptr)
    {
        const float fontHeight = mPopup.GetTextPart().GetFontSize();
        mPopup.setSize(mPopup.getWidth(), static_cast<int>(1.5f * fontHeight));
    }
    // Waiting for its delay, the bubble already lies hidden in its parent.
    if (mPopup.getParentComponent() == nullptr && mPopupParent != nullptr)
        mPopupParent->addChildComponent(mPopup);
    if (!mPopup.isTimerRunning() && !mPopup.isVisible())
    {
        if (mPopupParent != nullptr)
            mPopupParent->addAndMakeVisible(mPopup);
        else
            mPopup.setVisible(true);
        mPopup.SetTemplate(dynamic_cast<DeclarativeUI::SmartComponent*>(inComponent));
        mPopup.setAlwaysOnTop(true);
        mPopup.toFront(false);
    }
    mPopup.SetContent(inRecords);
    if (mPopup.isOnDesktop())
        mPopup.repaint();
}

void MessageManager::PlaceTooltipPopup(DeclarativeUI::SmartComponent& inComponent)
{
    mPopup.SetTarget(&inComponent);
}

// ---- MessageManagerControlled ----

MessageManagerControlled::MessageManagerControlled(const std::string& inName,
                                                   DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                                   const std::vector<uint32_t>& inParamIds)
    : MessageManager(inName, false), IViewControlled(inGenerator, inParamIds, this)
{
}

MessageManagerControlled::~MessageManagerControlled()
{
    stopTimer(kParamRefreshTimer);
}

void MessageManagerControlled::SetParameterView(DeclarativeUI::IViewControlled* inView)
{
    if (inView != nullptr)
    {
        const uint32_t id = inView->GetMainParamId();
        if (id == mParamId)
            return;
        mView = inView;
        mParamId = id;
        mValueText = std::string(kWaitingForEngine);
        mParamName = inView->GetParamName();
        mUnitText = inView->GetParamController().GetUnit();
        mValueAsText = SixDecimals(inView->GetParamController().GetValue());
        startTimer(kParamRefreshTimer, 20);
        return;
    }
    mView = nullptr;
    mParamId = kNoParamId;
    mValueText.clear();
    mValueAsText.clear();
    mUnitText.clear();
    if (!IsPopupActive() && !IsTextPopupActive())
        MessageManager::SetMessage("");
    const bool labelShowing = GetDescriptionLabel() != nullptr && GetDescriptionLabel()->isVisible();
    if (labelShowing || GetPopup().isVisible())
        ClearMessage();
    stopTimer(kParamRefreshTimer);
}

void MessageManagerControlled::timerCallback(int inTimerId)
{
    if (inTimerId != kParamRefreshTimer)
    {
        MessageManager::timerCallback(inTimerId);
        return;
    }
    mValueAsText = mView != nullptr ? SixDecimals(mView->GetParamController().GetValue()) : std::string();
    // The engine answers through the second parameter.
    const float request = static_cast<float>(static_cast<int32_t>(mParamId));
    GetParamController(GetParamIdFromIdx(0)).SetValue(true, request);
}

void MessageManagerControlled::UpdateViewFromModel(uint32_t inParamId)
{
    if (mParamId == kNoParamId)
        return;
    const uint32_t answerId = GetParamIdFromIdx(1);
    if (inParamId != answerId)
        return;
    mValueText = GetParamController(answerId).GetValueText();
    if (ValueTextWaitsForMessage())
        return;
    if (IsPopupActive() || IsTextPopupActive())
    {
        const ParameterInfo record{mParamId, mParamName, mValueText, 0x00FFFFFFu, false, mValueAsText, mUnitText};
        juce::Component* container = mView != nullptr && mView->GetComponent() != nullptr
                                         ? mView->GetComponent()->GetTooltipContainer()
                                         : nullptr;
        // The base: the override holds back other callers while the engine's text is shown.
        MessageManager::ShowParameterInfos({record}, container);
        if (GetDescriptionMode() == 0 && HasParent())
        {
            SetDescriptionText(mParamName);
            EmitShowing(1);
        }
        return;
    }
    if (GetDescriptionMode() == 0 && HasParent())
    {
        SetDescriptionText(mParamName + ": " + mValueText);
        EmitShowing(1);
    }
}

void MessageManagerControlled::SetMessage(const std::string& inText)
{
    const int mode = GetDescriptionMode();
    if (mode == 2 && !mValueText.empty() && mValueText != kWaitingForEngine)
    {
        if (HasParent())
        {
            SetDescriptionText(mParamName + ": " + mValueText + (inText.empty() ? "" : " [" + inText + "]"));
            EmitShowing(1);
        }
        return;
    }
    if (mode == 0 && ValueTextWaitsForMessage())
    {
        mValueText.back() = inText.empty() ? ' ' : ',';
        mValueText += " " + inText;
        if (HasParent() && !IsTimedMessageShowing())
        {
            SetDescriptionText(mValueText);
            EmitShowing(1);
        }
        return;
    }
    if (mParamId != kNoParamId && !mValueText.empty() && mode != 1)
        return;
    MessageManager::SetMessage(inText);
}

void MessageManagerControlled::ShowParameterInfos(const std::vector<ParameterInfo>& inRecords,
                                                  juce::Component* inComponent)
{
    if (ValueTextWaitsForMessage())
    {
        std::vector<ParameterInfo> records{
            {mParamId, mParamName, mValueText.substr(0, mValueText.size() - 1), 0x00FFFFFFu, false, {}, {}}};
        records.insert(records.end(), inRecords.begin(), inRecords.end());
        MessageManager::ShowParameterInfos(records, inComponent);
        return;
    }
    if (mParamId != kNoParamId && !mValueText.empty())
        return;
    MessageManager::ShowParameterInfos(inRecords, inComponent);
}

} // namespace Velmora::JuceVelmoraLib
