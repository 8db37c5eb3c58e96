#pragma once

#include "GUI/GuiParamController.h"
#include "Params/ParamDescriptor.h"

#include "jucevelmoralib/src/declarative/IParameterController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class MidiAssignable;
}

namespace Velmora::WrapperLib {

class ParamMappingMgr;
class ParameterDescriptors;

// The handle through which one widget of the editor reads and writes one parameter: values and
// texts from the parameter and its descriptor, edit gestures and writes with the controller's edit
// source, and the widget's MIDI-learn marks kept up to date from slot 0's reserved parameters.
// Message thread.
class JucedGuiParamController : public GuiParamController, public DeclarativeUI::IParameterController
{
public:
    JucedGuiParamController(BaseController& ioController, ParamId inParamId, uint64_t inOwnerToken,
                            DeclarativeUI::IViewControlled* inWidget, const ParamDescriptor* inDescriptor,
                            ParamMappingMgr* inMacroManager);
    ~JucedGuiParamController() override;

    ParamId GetParamId() const noexcept override { return mParamId; }
    // Binds the controller to another parameter and descriptor (the registration moves separately).
    void SetParamIdAndDescriptor(ParamId inParamId, const ParamDescriptor* inDescriptor);

    float GetValue() const override;
    DataView GetDataValue() const override;
    std::string GetStringValue() const override;
    bool HasName() const override { return !Descriptor().mName.empty(); }
    bool IsDiscrete() const override { return Descriptor().mHasItems; }
    int32_t GetItemCount() const override;
    int32_t GetIndex() const override;
    float GetDisplayValue() const override;
    uint8_t IsResetable() const override { return Descriptor().mResettable ? 1 : 0; }
    float GetDefaultValue() const override;
    int32_t GetProcessorIndex() const override { return Descriptor().mProcessorIndex; }
    const std::string& GetName() const override { return Descriptor().mName; }
    const std::string& GetDisplayName() const override { return Descriptor().GetDisplayName(); }
    std::string GetMidiPrefixName() const override { return Descriptor().GetMidiPrefixName(); }
    std::string GetValueText() const override;
    const std::string& GetTextDescription() const override { return Descriptor().GetTextDescription(); }
    const std::string& GetUnit() const override { return Descriptor().mUnit; }
    std::vector<std::string> GetItems() const override;
    const MappingTools::IPotardMapping* GetMapping() const override { return &Descriptor().mMapping.GetMapping(); }
    MappingTools::PotardMappingVariant GetPotardMapping() const override { return Descriptor().mMapping; }
    bool IsMidiAssignable() const override;
    bool IsMappable() const override;
    bool IsMacroAssignable() const override;
    bool IsParamTransferTarget() const override;
    bool IsNotMeterValue() const override;
    bool IsBypass() const override;
    bool IsDataParam() const override { return Descriptor().mDefaultValue.IsData(); }
    size_t GetDataSize() const override { return Descriptor().mDefaultValue.GetSize(); }
    bool IsAudioSamplePath() const override;
    bool IsAudioSampleObject() const override;
    bool BeginEdit() override;
    bool EndEdit() override;
    bool SelectForMidiLearn(bool inRemove, bool inSwitch) override;
    std::string GetTextForShownValue(float inShownValue, int inPrecision) const override;
    void SetDataValue(const void* inData, size_t inSize, bool inNotify) override;
    void SetValue(bool inNotify, float inValue) override;
    bool IsSelectedForMidiLearn() const override;
    void SetMidiAssignable(DeclarativeUI::MidiAssignable* inState) override { mMidiState = inState; }
    void UnselectForMidiLearn() override;
    bool IsControllerBusy() const override;
    bool IsPresetManagerBusy() const override;
    uint64_t GetBehaviourFlags() const override { return Descriptor().mBehaviourFlags; }

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

private:
    // The reserved parameters of slot 0 this controller follows for its flags; inAdd false removes
    // the ones it added.
    void UpdateReservedListeners(bool inAdd);
    // This parameter's single mapping target, when it is a mapping source.
    struct MappedTarget
    {
        bool mFound = false;
        ParamId mTarget = kNoParamId;
    };
    void HandleReservedChange(ParamId inId, const ParamValue& inValue, const MappedTarget& inMapped);
    // The selection mark for the parameter selected for MIDI learn.
    bool IsSelectedBy(int64_t inSelected, const MappedTarget& inMapped) const;
    bool IsMapAssignModeOn() const;
    // The editor view, then the widget, hear of a notified write.
    void NotifyWritten();
    void ForwardFloat(ParamId inId, const ParamValue& inValue);
    // A learned controller's value goes to every active parameter of the widget.
    void SpreadOverActiveParams(const ParamValue& inValue);

    // The descriptor as its set holds it now: one that every instrument shares is copied into the
    // set the first time it is written, and that copy is the one to read from then on.
    const ParamDescriptor& Descriptor() const noexcept;
    void Bind(ParamId inParamId, const ParamDescriptor* inDescriptor);

    ParamId mParamId;
    uint64_t mOwnerToken;
    DeclarativeUI::MidiAssignable* mMidiState = nullptr;
    // As bound; read through its set when it came from one.
    const ParamDescriptor* mDescriptor = nullptr;
    const ParameterDescriptors* mSet = nullptr;
    ParamId mLocalId = 0;
    ParamMappingMgr* mMacroManager;
    std::vector<ParamId> mReservedIds;
};

} // namespace Velmora::WrapperLib
