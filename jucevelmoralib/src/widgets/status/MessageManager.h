#pragma once

// The editor's status line: hover descriptions, parameter names and values, and timed notices, written
// into the shared description label ("Toolbar_bottom_Description"), and optionally a popup bubble
// beside the hovered control. `MessageManagerControlled` asks the engine for the hovered parameter's
// display text through its first parameter and reads the answer from its second. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SharedObjects.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/status/TooltipComponent.h"

#include <boost/signals2.hpp>
#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class AutoScrollLabel;

class MessageManager : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::IHostedAware,
                       public juce::MultiTimer
{
public:
    static constexpr int kParamRefreshTimer = 0;
    static constexpr int kTimedMessageTimer = 1;
    static constexpr std::string_view kDescriptionLabelName = "Toolbar_bottom_Description";

    MessageManager(const std::string& inName, bool inUnused);
    ~MessageManager() override;

    // The manager of a "messagemanager" node: controlled when the node has "multiple_params".
    static std::unique_ptr<MessageManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);
    void ReadAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

    virtual void ShowParameterInfos(const std::vector<DeclarativeUI::ParameterInfo>& inRecords,
                                    juce::Component* inComponent);
    virtual void SetMessage(const std::string& inText);
    void timerCallback(int inTimerId) override;
    void ClearMessage();
    void ShowTimedMessage(const std::string& inText, int inMilliseconds);
    void PlaceTooltipPopup(DeclarativeUI::SmartComponent& inComponent);
    void SetDescriptionText(const std::string& inText);
    bool IsTimedMessageShowing() const { return isTimerRunning(kTimedMessageTimer); }

    // The builder's completion hooks.
    void RefreshState() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void parentHierarchyChanged() override;
    void SetHosted(bool inHosted) override { mHosted = inHosted; }
    // The popup joins a parent only when first shown: until then the context's creation and closing
    // reach it through the manager, so that it has its texture from the start and frees it in time.
    void NewOpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    bool IsPopupCacheCreated() const noexcept { return mPopupCacheCreated; }

    void SetDelegate(MessageManager* inDelegate) noexcept { mDelegate = inDelegate; }
    MessageManager* GetDelegate() const noexcept { return mDelegate; }
    void SetDescriptionLabel(AutoScrollLabel* inLabel) noexcept { mDescriptionLabel = inLabel; }
    AutoScrollLabel* GetDescriptionLabel() const noexcept { return mDescriptionLabel; }
    TooltipComponent& GetPopup() noexcept { return mPopup; }
    void SetPopupParent(juce::Component* inParent) noexcept { mPopupParent = inParent; }
    DeclarativeUI::SmartComponent* GetParentSmartComponent() const noexcept { return mParentComponent; }

    bool IsPopupActive() const noexcept { return mPopupActive; }
    bool IsTextPopupActive() const noexcept { return mTextPopupActive; }
    bool IsPopupEnabled() const noexcept { return mPopupEnabled; }
    void SetPopupEnabled(bool inOn) noexcept { mPopupEnabled = inOn; }
    int GetDescriptionMode() const noexcept { return mDescriptionMode; }
    void SetDescriptionMode(int inMode) noexcept { mDescriptionMode = inMode; }
    juce::Colour GetPopupBgColour() const noexcept { return mPopupBgColour; }
    // "popup-text-color", else the panel's own text colour.
    juce::Colour GetPopupTextColour() const;

    boost::signals2::signal<void(int)> mIsShowingTooltip;

protected:
    bool HasParent() const noexcept { return mParentComponent != nullptr; }
    void EmitShowing(int inValue) { mIsShowingTooltip(inValue); }
    // Steps 2 and 3 of a clear: the signal and the label.
    void ClearLabel();

private:
    AutoScrollLabel* mDescriptionLabel = nullptr;
    TooltipComponent mPopup;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    MessageManager* mDelegate = nullptr;
    bool mPopupActive = true;
    bool mTextPopupActive = false;
    bool mPopupEnabled = false;
    int mDescriptionMode = 0;
    juce::Colour mPopupBgColour = juce::Colours::black;
    std::optional<juce::Colour> mPopupTextColour;
    std::string mTooltipRoot;
    bool mHosted = false;
    juce::Component* mPopupParent = nullptr;
    bool mPopupCacheCreated = false;
};

class MessageManagerControlled : public MessageManager, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::string_view kWaitingForEngine = "waitingforengine";

    MessageManagerControlled(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                             const std::vector<uint32_t>& inParamIds);
    ~MessageManagerControlled() override;

    void SetParameterView(DeclarativeUI::IViewControlled* inView);
    void timerCallback(int inTimerId) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateViewFromModel(inParamId); }
    void UpdateViewFromModel(uint32_t inParamId);
    void SetMessage(const std::string& inText) override;
    void ShowParameterInfos(const std::vector<DeclarativeUI::ParameterInfo>& inRecords,
                            juce::Component* inComponent) override;

    uint32_t GetHoveredParamId() const noexcept { return mParamId; }
    const std::string& GetValueText() const noexcept { return mValueText; }
    const std::string& GetValueAsText() const noexcept { return mValueAsText; }

private:
    bool ValueTextWaitsForMessage() const { return !mValueText.empty() && mValueText.back() == '@'; }

    DeclarativeUI::IViewControlled* mView = nullptr;
    std::string mParamName;
    std::string mValueText;
    std::string mValueAsText;
    std::string mUnitText;
    uint32_t mParamId = kNoParamId;
};

} // namespace Velmora::JuceVelmoraLib
