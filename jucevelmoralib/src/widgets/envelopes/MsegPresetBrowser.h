#pragma once

// A strip of panel-local preset buttons for the multi-segment envelopes: a window of the buttons
// shown in placeholder slots, scrolled by two buttons; a click loads that preset into the envelope
// the selector parameter picks, as one undoable transaction. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/actions/LocalPresetManager.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib
{

class MessagePopup;

class MsegPresetBrowser : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public LocalPresetManager::GuiHandler
{
public:
    // "msegpresetbrowser".
    static std::unique_ptr<MsegPresetBrowser> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared);
    MsegPresetBrowser(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                      uint32_t inSelectorId, uint64_t inScrollStep, bool inIndexAtZero);
    ~MsegPresetBrowser() override;

    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    void UpdatePresetButtons();

    uint64_t GetFirstVisible() const noexcept { return mFirstVisible; }
    int64_t GetTargetIndex() const noexcept { return mTargetIndex; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPresetButtons() const noexcept { return mPresetButtons; }
    DeclarativeUI::SmartComponent* GetScrollLeftButton() const noexcept { return mScrollLeftButton; }
    DeclarativeUI::SmartComponent* GetScrollRightButton() const noexcept { return mScrollRightButton; }

private:
    void LoadPresetAt(size_t inIndex);
    void ShowError(const std::string& inText);
    void Forget();

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::vector<DeclarativeUI::SmartComponent*> mSlots;
    DeclarativeUI::SmartComponent* mScrollLeftButton = nullptr;
    DeclarativeUI::SmartComponent* mScrollRightButton = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mPresetButtons;
    MessagePopup* mMessagePopup = nullptr;
    uint64_t mFirstVisible = 0;
    int64_t mTargetIndex = 0;
    uint64_t mScrollStep = 1;
    bool mIndexAtZero = false;
    boost::signals2::signal<void()> mPresetLoaded;
    ActionSupport::AliveToken mAlive = ActionSupport::MakeAliveToken();
};

} // namespace Velmora::JuceVelmoraLib
