#pragma once

// The non-visual actions of a GUI description that the builder itself knows: tab groups over their
// buttons, the discrete converters and the parameter-change notifier. Message thread only.

#include "jucevelmoralib/src/DeclarativeUI/IToggleable.h"
#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// A widget with an on/off state that a tab group drives and whose clicks select its tab. Listeners
// hear of a change as onSmartComponentToggled.
class ButtonBase : public SmartComponent, public IToggleable
{
public:
    using SmartComponent::SmartComponent;

    virtual bool IsToggled() const = 0;
    virtual void SetToggled(bool inOn) = 0;

    // The same pair under the names the slider framework uses.
    bool GetState() const { return IsToggled(); }
    void SetState(bool inOn) { SetToggled(inOn); }
    bool GetToggleState() const final { return IsToggled(); }
};

// Pairs buttons with the components they show: selecting a tab turns its button on and shows its
// components, the other tabs' buttons off and their components hidden. A group given an off
// component is a single toggle whose off component shows while the toggle is off.
class TabbedGroup : public ISmartComponentListener, public Signals, public Slots
{
public:
    struct Tab
    {
        ButtonBase* mButton = nullptr;
        std::vector<SmartComponent*> mComponents;
    };

    // Reads the group's options; "bring-to-front" and "close-instead-of-open" exclude each other.
    static std::unique_ptr<TabbedGroup> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                               SShared& ioShared);
    explicit TabbedGroup(const std::string& inTitle);
    ~TabbedGroup() override;

    // Appends tab n with the slots "HidePage_n" and "SetActivePage_n"; the first tab starts selected.
    // Once an off component is given, no other tab may follow.
    void AddConnection(ButtonBase* inButton, std::vector<SmartComponent*> inComponents, SmartComponent* inOff);
    // Throws "Idx <i> not valid for tabbed button group <title>" outside 0..n-1; a one-tab group is
    // switched on for an index above 0 and off otherwise, an empty group ignores it. With notify,
    // "TabSelected" carries the index.
    virtual void SelectTab(int32_t inIndex, bool inNotify);
    void SetSingleTabOn(bool inOn);
    virtual void CheckConsistency() {}

    const std::vector<Tab>& GetTabs() const noexcept { return mTabs; }
    SmartComponent* GetOffComponent() const noexcept { return mOff; }
    int32_t GetSelectedTab() const noexcept { return mSelected; }
    bool IsSetActiveOnShow() const noexcept { return mSetActiveOnShow; }

    void onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;

private:
    void HidePage(size_t inIndex);
    void Listen(SmartComponent* inComponent);

    std::vector<Tab> mTabs;
    SmartComponent* mOff = nullptr;
    int32_t mSelected = -1;
    bool mSetActiveOnShow = true;
    bool mCloseInsteadOfOpen = false;
    boost::signals2::signal<void(int)> mTabSelected;
};

// Maps a discrete index to one of the values of its "child" nodes and emits it as "Output": "type"
// int, double or string. The index comes from its input slot "SetIndex" here, from a parameter or a
// constant in the derived kinds.
class DiscreteSignalConverter : public ISmartComponentListener, public Signals, public Slots
{
public:
    static std::unique_ptr<DiscreteSignalConverter> Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inTitle, SShared& ioShared);
    ~DiscreteSignalConverter() override;

    bool ConnectInput(Signals& ioSource, const std::string& inSignal);
    virtual bool ConnectOutput(Slots& ioDestination, const std::string& inSlot);
    // An index outside the values emits nothing.
    void Emit(int32_t inIndex);

protected:
    DiscreteSignalConverter(const rapidxml::xml_node<>& inNode, const std::string& inTitle, SShared& ioShared);

private:
    SignalType mType = e_void_int;
    std::vector<std::string> mTexts;
    std::vector<double> mNumbers;
    boost::signals2::signal<void(int)> mIntOutput;
    boost::signals2::signal<void(double)> mDoubleOutput;
    boost::signals2::signal<void(const std::string&)> mStringOutput;
};

// The index is the discrete index of its "param".
class DiscreteParamConverter : public DiscreteSignalConverter, public IViewControlled
{
public:
    // None when "param" names no parameter.
    static std::unique_ptr<DiscreteParamConverter> Create(const rapidxml::xml_node<>& inNode,
                                                          const std::string& inTitle, SShared& ioShared);
    DiscreteParamConverter(const rapidxml::xml_node<>& inNode, const std::string& inTitle, SShared& ioShared,
                           const std::vector<uint32_t>& inParamIds);
    void OnParamChanged(uint32_t inParamId) override;
};

// The index is the double constant named by "constant", emitted as soon as the output is connected.
class DiscreteConstantConverter : public DiscreteSignalConverter
{
public:
    // None when the constant does not exist.
    static std::unique_ptr<DiscreteConstantConverter> Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inTitle, SShared& ioShared);
    DiscreteConstantConverter(const rapidxml::xml_node<>& inNode, const std::string& inTitle, SShared& ioShared,
                              int32_t inIndex);
    bool ConnectOutput(Slots& ioDestination, const std::string& inSlot) override;

private:
    int32_t mIndex;
};

// Emits "oneParamChanged" once per burst of changes of its parameters: at the first change after a
// quiet period, then nothing until "timer-interval" ms (default 1500) pass without a change.
class ParamChangedNotifier : public IViewControlled, public ISmartComponentListener, public Signals, private juce::Timer
{
public:
    static std::unique_ptr<ParamChangedNotifier> Create(const rapidxml::xml_node<>& inNode, const std::string& inTitle,
                                                        SShared& ioShared);
    ParamChangedNotifier(IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
                         const std::string& inTitle, int32_t inIntervalMs);
    ~ParamChangedNotifier() override;

    void OnParamChanged(uint32_t inParamId) override;
    int32_t GetInterval() const noexcept { return mInterval; }
    bool IsPending() const noexcept { return mPending; }

private:
    void timerCallback() override { mPending = false; }

    boost::signals2::signal<void()> mOneParamChanged;
    bool mPending = false;
    int32_t mInterval;
};

} // namespace Velmora::DeclarativeUI
