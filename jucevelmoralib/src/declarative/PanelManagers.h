#pragma once

// Actions that show one of a few panels from discrete parameters of the envelope and MSEG
// sections: which envelope is edited (a selector) and that envelope's own mode or switch. They own
// no panel. Message thread only.

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// The selector (first parameter) picks envelope s - 1 and applies its parameter (entry s); an
// envelope's own parameter applies only while it is the selected one.
class SelectorPanelManager : public IViewControlled, public ISmartComponentListener, public IGuiLoadedListener
{
public:
    void OnParamChanged(uint32_t inParamId) override;
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;

    int32_t GetSelectedEnvelope() const noexcept { return mSelected; }

protected:
    SelectorPanelManager(IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
                         const std::string& inTitle, int32_t inEnvelopeCount);
    virtual void Apply(uint32_t inParamId) = 0;
    int32_t IndexOf(uint32_t inParamId);

private:
    int32_t mEnvelopeCount;
    int32_t mSelected = 0;
};

// One of three panels per envelope mode ("envelopepanelmanager").
class EnvelopePanelManager : public SelectorPanelManager
{
public:
    static std::unique_ptr<EnvelopePanelManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                        SShared& ioShared, SmartComponent& ioRoot);
    int32_t GetCurrentMode() const noexcept { return mMode; }

private:
    using SelectorPanelManager::SelectorPanelManager;
    void Apply(uint32_t inParamId) override;

    std::vector<juce::Component::SafePointer<SmartComponent>> mPanels;
    int32_t mMode = 0;
};

// Panel 0 while the envelope's switch is off, panel 1 while on, each with an optional preset panel
// ("msegpanelmanager").
class MsegPanelManager : public SelectorPanelManager
{
public:
    static std::unique_ptr<MsegPanelManager> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                    SShared& ioShared, SmartComponent& ioRoot);
    bool IsOn() const noexcept { return mOn; }

private:
    using SelectorPanelManager::SelectorPanelManager;
    void Apply(uint32_t inParamId) override;

    std::vector<juce::Component::SafePointer<SmartComponent>> mPanels;
    std::vector<juce::Component::SafePointer<SmartComponent>> mPresets;
    bool mOn = false;
};

// One panel per mode; with a synchronisation parameter the third mode has two panels, free and
// synced ("env_tabbed_group").
class EnvelopeTabbedGroup : public IViewControlled, public ISmartComponentListener, public IGuiLoadedListener
{
public:
    static std::unique_ptr<EnvelopeTabbedGroup> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                       SShared& ioShared, SmartComponent& ioRoot);
    EnvelopeTabbedGroup(IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
                        const std::string& inTitle, bool inHasSync, const std::vector<SmartComponent*>& inPanels);

    void OnParamChanged(uint32_t inParamId) override;
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;
    int32_t GetCurrentTab() const noexcept { return mTab; }

private:
    void ShowPanel(size_t inIndex, bool inShown);

    bool mHasSync;
    bool mSynced = false;
    int32_t mTab = 0;
    std::vector<juce::Component::SafePointer<SmartComponent>> mPanels;
};

} // namespace Velmora::DeclarativeUI
