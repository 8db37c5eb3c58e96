#pragma once

// The non-visual actions of a GUI description that the builder itself knows: the button face that
// tab groups drive, the discrete converters and the parameter-change notifier. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IToggleable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <boost/any.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

    bool GetToggleState() const final { return IsToggled(); }
};

// An action told once the whole GUI has been built (after the components' own step).
class IGuiLoadedListener
{
public:
    virtual ~IGuiLoadedListener() = default;
    virtual void onAllGUILoaded() = 0;
};

// Maps a discrete index to the value of one of its "child" nodes and emits it through the signal of
// its value type ("IntChanged", "ColorChanged", ...; each made when first asked for). The index
// comes from its slot "Convert" here, from a parameter or a constant in the derived kinds.
class DiscreteSignalConverter : public Signals, public Slots, public ISmartComponentListener
{
public:
    enum EType : int32_t
    {
        kString = 0,
        kColor = 1,
        kInt = 2,
        kDouble = 3,
        kStringInt = 4,
        kIntInt = 5,
        kIntIntInt = 6,
        kDoubleDouble = 7,
        kGradient = 8,
    };

    // One child; the fields its type does not use stay empty.
    struct SChildInfo
    {
        std::string mText;
        // The colour as AARRGGBB, or the gradient's text.
        std::string mColourText;
        int32_t mInt1 = 0;
        int32_t mInt2 = 0;
        int32_t mInt3 = 0;
        double mReal1 = 0.0;
        double mReal2 = 0.0;
        bool mIgnore = false;
    };

    static std::string_view GetSignalName(EType inType) noexcept;

    static std::unique_ptr<DiscreteSignalConverter> Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, SShared& ioShared);
    // The reader the three creators share: "type" and the "child" nodes.
    static void GetTypeAndChildrenInfo(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared,
                                       EType& outType, std::vector<SChildInfo>& outChildren);

    DiscreteSignalConverter(const std::string& inName, EType inType, std::vector<SChildInfo> inChildren);
    ~DiscreteSignalConverter() override;

    bool RegisterSignalImpl(const std::string& inName) override { return CreateSignalOnDemand(inName); }
    virtual bool CreateSignalOnDemand(const std::string& inName);
    // A source signal without arguments drives "ConvertVoid", any other "Convert".
    virtual bool ConnectInput(Signals& ioSource, const std::string& inSignal);
    virtual bool ConnectOutput(Slots& ioDestination, const std::string& inSlot);

    // Emits the child's value; an index outside the children, an ignored child or a disabled
    // converter emits nothing.
    void ConvertIndex(int32_t inIndex);

    EType GetType() const noexcept { return mType; }
    const std::vector<SChildInfo>& GetChildren() const noexcept { return mChildren; }
    bool IsEnabled() const noexcept { return mEnabled; }

protected:
    std::vector<SChildInfo>& Children() noexcept { return mChildren; }

private:
    // Slots; "ChangeChildValue" takes the children's kind of value.
    void ConvertAll();
    SChildInfo* ChildAt(int inIndex);
    void ChangeChildText(const std::string& inText, int inIndex);
    void ChangeChildInt(int inValue, int inIndex);
    void SetDisabled(int inValue);

    static const SlotRow<DiscreteSignalConverter> kSlots[];
    static const SlotRow<DiscreteSignalConverter> kTextChildSlots[];
    static const SlotRow<DiscreteSignalConverter> kIntChildSlots[];

    template <class Signature, class... Args> void EmitAs(Args&&... inArgs);

    EType mType;
    std::vector<SChildInfo> mChildren;
    bool mEnabled = true;
    // One signal per type, made on demand; only the converter's own type is emitted.
    std::array<boost::any, 9> mSignals;
};

// The index is the current item of its discrete "param"; slots set the parameter from an index.
class DiscreteParamConverter : public IViewControlled, public DiscreteSignalConverter, public IGuiLoadedListener
{
public:
    static std::unique_ptr<DiscreteParamConverter> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                          SShared& ioShared);
    DiscreteParamConverter(IParameterControllerGenerator* inGenerator, uint32_t inParamId, const std::string& inName,
                           EType inType, std::vector<SChildInfo> inChildren);

    void OnParamChanged(uint32_t inParamId) override;
    void onAllGUILoaded() override;

    void SetSignalOnParamChanged(bool inOn) noexcept { mSignalOnParamChanged = inOn; }
    // The item of the parameter's value: the integer part of value x count, held to the items.
    int32_t GetCurrentItem();
    void SetParamFromIndex(int32_t inIndex);

private:
    void FillChildrenAndRegister();
    void ConvertAndSignalParam();

    static const SlotRow<DiscreteParamConverter> kSlots[];

    bool mSignalOnParamChanged = true;
};

// Emits the child at "constant" as soon as its output is connected.
class DiscreteConstantConverter : public DiscreteSignalConverter
{
public:
    static std::unique_ptr<DiscreteConstantConverter> Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName, SShared& ioShared);
    DiscreteConstantConverter(const std::string& inName, EType inType, std::vector<SChildInfo> inChildren,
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
