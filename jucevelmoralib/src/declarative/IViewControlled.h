#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/MidiAssignable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;
struct SParameterAttribute;

// One line of a parameter tooltip.
struct ParameterInfo
{
    uint32_t mParamId = 0xFFFFFFFFu;
    std::string mTitle;
    std::string mText;
    uint32_t mColour = 0x00FFFFFFu;
    bool mFlag = false;
    std::string mValue;
    std::string mName;
};

// The parameter side of a widget: one slot per bound parameter (a controller made by the builder's
// generator, a MIDI-learn record, an active flag), a main parameter, the three parameter signals and
// nine parameter slots the component publishes on demand, and the parameter tooltip's settings.
// Message thread only.
class IViewControlled : public IRegisterSignalSlotListener
{
public:
    static constexpr uint32_t kNoParamId = 0xFFFFFFFFu;

    struct ParamSlot
    {
        bool mActive = false;
        std::unique_ptr<IParameterController> mController;
        MidiAssignable mMidi;
        uint32_t mParamId = kNoParamId;
    };

    IViewControlled(IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
                    SmartComponent* inComponent);
    ~IViewControlled() override;
    IViewControlled(const IViewControlled&) = delete;
    IViewControlled& operator=(const IViewControlled&) = delete;

    bool onSmartComponentSignalRegistered(SmartComponent* inComponent, const std::string& inName) override;
    bool onSmartComponentSlotRegistered(SmartComponent* inComponent, const std::string& inName) override;

    // A bound parameter's value changed, or the main parameter was switched.
    virtual void OnParamChanged(uint32_t inParamId) = 0;
    // A bound parameter's float as it arrives, when the widget shows more than the stored value
    // (a raw MIDI controller value, or -1 after a MIDI assignment changed).
    virtual void UpdateSecondaryValue(uint32_t /*inParamId*/, float /*inValue*/) {}
    virtual void SetAuxiliaryValue(double /*inValue*/) {}
    // The widget's text for a value of one of its parameters; its parameter controllers add the unit.
    virtual std::string GetTextForValue(uint32_t inParamId, float inValue);
    virtual uint32_t GetParamAuxId(uint32_t inParamId = kNoParamId);
    virtual std::string GetParamName(uint32_t inParamId = kNoParamId);
    virtual std::string GetParamDisplayName(uint32_t inParamId = kNoParamId);
    virtual std::string GetParamValueText(uint32_t inParamId = kNoParamId);
    virtual const std::string& GetParamDescription(uint32_t inParamId = kNoParamId);
    virtual std::vector<std::string> GetParamItems(uint32_t inParamId = kNoParamId);
    virtual std::string GetParamValueString(uint32_t inParamId = kNoParamId);
    virtual float GetParamDefaultValue(uint32_t inParamId = kNoParamId);
    virtual bool IsParamDiscrete(uint32_t inParamId = kNoParamId);
    virtual int32_t GetParamNbValues(uint32_t inParamId = kNoParamId);
    virtual std::vector<std::string> GetActiveParamNames();
    virtual std::vector<std::string> GetActiveValueTexts();
    virtual std::vector<float> GetActiveValues();
    virtual std::string GetTooltipTitle(uint32_t inParamId = kNoParamId);
    virtual uint32_t GetTooltipParamId() { return kNoParamId; }
    virtual void GetParameterInfos(std::vector<ParameterInfo>& outInfos);
    virtual void GetParameterDescriptionInfos(std::vector<ParameterInfo>& outInfos);
    virtual void OnParamIdChanged(int32_t /*inIndex*/, uint32_t /*inParamId*/) {}
    virtual void SetValue(float inValue, bool inNotify);
    virtual void SetData(const void* inData, size_t inSize, int32_t inFlag);
    virtual void SetValueOf(uint32_t inParamId, float inValue, bool inNotify);
    virtual void SetDataOf(uint32_t inParamId, const void* inData, size_t inSize, int32_t inFlag);
    virtual void SetTextDataOf(uint32_t inParamId, std::string_view inText, int32_t inFlag);
    virtual void SetDiscreteValueOf(uint32_t inParamId, int32_t inStep, bool inNotify);
    virtual void ResetToDefault(bool inNotify);

    // Appends one slot per id; only the first valid id of the call becomes active.
    void InitParamControllers(const std::vector<uint32_t>& inParamIds);
    // Applies a widget node's parameter attributes (main parameter, macro parameter, tooltip name
    // and colour).
    void InitFromXML(const rapidxml::xml_node<>& inNode, std::string_view inComponentName, SShared& ioShared,
                     const SParameterAttribute& inAttribute, bool inInitParams);

    uint32_t GetParamIdFromIdx(int32_t inIndex) const;
    int32_t GetParamIdxFromId(uint32_t inParamId) const;
    IParameterController& GetParamController(uint32_t inParamId = kNoParamId);
    IParameterController& GetParamControllerAt(size_t inIndex);
    // The first slot of that parameter's record (the first slot's when none has it).
    MidiAssignable& GetMidiAssignable(uint32_t inParamId);
    // One slot's own record, also where an id stands in two slots.
    MidiAssignable& GetMidiAssignableAt(size_t inIndex);
    // The slot the main parameter resolves to: the main one, the first where the main index names
    // none (or none was chosen); null without slots. Never throws, never logs.
    const ParamSlot* MainSlot() const noexcept;
    // The main slot's parameter; none without slots.
    uint32_t GetMainParamId() const;
    // A parameter's MIDI-learn record while the component may show it: enabled, or reacting to the
    // mouse when disabled. Null without parameters.
    MidiAssignable* GetLearnRecord(uint32_t inParamId);

    void SetParamActive(int32_t inIndex, bool inActive);
    void SetMainParamIndex(int32_t inIndex);
    void SetParamIdAt(int32_t inIndex, uint32_t inParamId, bool inNotify);
    void RecreateParamControllers();
    void OffsetParamIds(int32_t inDelta);
    void OffsetParamIdsBy(const std::function<int32_t(size_t)>& inDelta);

    void CheckParamIsDiscrete(uint32_t inParamId);
    void CheckParamDiscreteValueCount(uint32_t inParamId, int32_t inExpected);

    const std::vector<ParamSlot>& GetParamSlots() const noexcept { return mSlots; }
    int32_t GetMainParamIndex() const noexcept { return mMainIndex; }
    bool HasControllers() const noexcept { return mHasControllers; }
    IParameterController* GetMacroController() const noexcept { return mMacroController.get(); }
    SmartComponent* GetComponent() const noexcept { return mComponent; }

    const std::string& GetTooltipName() const noexcept { return mTooltipName; }
    bool IsTooltipEnabled() const noexcept { return mTooltipEnabled; }
    void SetTooltipEnabled(bool inEnabled) noexcept { mTooltipEnabled = inEnabled; }
    bool IsTooltipPopup() const noexcept { return mTooltipPopup; }
    void SetTooltipPopup(bool inPopup) noexcept { mTooltipPopup = inPopup; }
    bool IsTooltipDescription() const noexcept { return mTooltipDescription; }
    void SetTooltipDescription(bool inDescription) noexcept { mTooltipDescription = inDescription; }
    uint32_t GetTooltipColour() const noexcept { return mTooltipColour; }
    // Cleared while a gesture elsewhere drives the view's parameter (a sweep over several widgets);
    // true after construction.
    bool IsViewUpdate() const noexcept { return mViewUpdate; }
    void SetViewUpdate(bool inOn) noexcept { mViewUpdate = inOn; }
    // Emits (id, value) on the widget's value signal when a connection asked for it.
    void EmitValueWithId(uint32_t inParamId, float inValue)
    {
        if (mValueWithIdSignal != nullptr)
            (*mValueWithIdSignal)(static_cast<int>(inParamId), inValue);
    }

protected:
    // The emitters a widget fires; null until a connection asked for them.
    boost::signals2::signal<void(double)>* GetValueSignal() const noexcept { return mValueSignal.get(); }
    boost::signals2::signal<void(int, float)>* GetValueWithIdSignal() const noexcept
    {
        return mValueWithIdSignal.get();
    }
    boost::signals2::signal<void(int)>* GetDiscreteSignal() const noexcept { return mDiscreteSignal.get(); }

    std::string ComponentName(std::string_view inWhenNone) const;

private:
    // The slots a component asks its view for, registered on the component when first asked.
    void ResetParam(const std::string& inText);
    void SetParamValue(double inValue);
    void NotifyAllParams();
    void NotifyFirstParam();
    void NotifyParamIdx(int inIndex, int inActive);
    void SetParamIdForIndex(int inIndex, int inId);
    void UnselectControllerForAssignment();
    void SelectControllerForAssignment();

    static const SlotRow<IViewControlled> kSlots[];

    // What inRead gives of each active slot's controller, in slot order.
    template <class Read> auto CollectActive(Read inRead) const;
    void RecomputeHasControllers() noexcept;
    bool IsSlotIndex(int32_t inIndex) const noexcept
    {
        return inIndex >= 0 && static_cast<size_t>(inIndex) < mSlots.size();
    }
    void Rebind(ParamSlot& ioSlot, uint32_t inParamId);

    std::unique_ptr<boost::signals2::signal<void(double)>> mValueSignal;
    std::unique_ptr<boost::signals2::signal<void(int, float)>> mValueWithIdSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDiscreteSignal;
    int32_t mMainIndex = -1;
    std::vector<ParamSlot> mSlots;
    std::unique_ptr<IParameterController> mMacroController;
    std::string mTooltipName;
    bool mTooltipEnabled = true;
    bool mTooltipPopup = false;
    bool mTooltipDescription = true;
    bool mHasControllers = false;
    bool mViewUpdate = true;
    uint32_t mTooltipColour = 0x00FFFFFFu;
    IParameterControllerGenerator* mGenerator;
    SmartComponent* mComponent;
};

// The index of a normalised value among n values: truncated, held to 0..n-1; 0 below one value.
int32_t DiscreteIndexOf(float inValue, int32_t inCount) noexcept;

} // namespace Velmora::DeclarativeUI
