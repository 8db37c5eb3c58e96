#pragma once

// The non-visual actions of a GUI description that the builder itself knows: the button face that
// tab groups drive, the discrete converters and the parameter-change notifier. Message thread only.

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

// An action told once the whole GUI has been built (after the components' own step).
class IGuiLoadedListener
{
public:
    virtual ~IGuiLoadedListener() = default;
    virtual void onAllGUILoaded() = 0;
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
