#pragma once

#include "basictools/CSingleton.h"
#include "basictools/mapping/PotardMappingVariant.h"
#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class IViewControlled;
}

namespace Velmora::JuceVelmoraLib {

// Parameters, presets and MIDI assignment for a component tree with no edit controller behind it
// (the widget editor builds its components against these). Message thread only.

// One stand-alone parameter. The defaults are what every widget shows for an identifier without an
// entry.
struct BasicParamEntry
{
    bool mHoldsData = false;
    int32_t mId = 0;
    int32_t mGroup = -1;
    // The key of the parameter in preset files.
    std::string mName;
    std::string mDisplayName;
    bool mDiscrete = false;
    bool mResettable = true;
    float mDefaultValue = 0.5f;
    float mValue = 0.5f;
    std::string mUnit;
    std::vector<std::string> mFurtherTexts;
    std::vector<std::string> mItemNames;
    MappingTools::PotardMappingVariant mMapping;
    std::string mInfoText = "Hello world !";
    // Bound views, not owned.
    std::set<DeclarativeUI::IViewControlled*> mViews;
    std::vector<char> mData;
    // The fixed size of a data parameter's block; -1 when none is known.
    int32_t mDataSize = -1;
};

// The process-wide table. Reads of an identifier without an entry give the default entry; writes and
// registrations on one do nothing.
class BasicParametersDescriptors
{
public:
    static BasicParametersDescriptors& GetInstance() { return CSingleton<BasicParametersDescriptors>::GetInstance(); }
    virtual ~BasicParametersDescriptors() = default;

    const BasicParamEntry& Resolve(uint32_t inId) const;
    // Null for an identifier without an entry.
    BasicParamEntry* Find(uint32_t inId);
    const std::map<uint32_t, BasicParamEntry>& GetEntries() const noexcept { return mEntries; }

    // Stores the block (zero-filled for a null pointer) and sets the holds-data flag; views are told
    // when asked.
    void SetData(uint32_t inId, const void* inData, size_t inSize, bool inNotify);
    void SetValue(uint32_t inId, float inValue, bool inNotify);

private:
    friend class CSingleton<BasicParametersDescriptors>;
    // Lets the tests fill the table, which nothing in the system does.
    friend class BasicParametersDescriptorsTestAccess;
    BasicParametersDescriptors() = default;
    void Notify(uint32_t inId, const BasicParamEntry& inEntry) const;

    std::map<uint32_t, BasicParamEntry> mEntries;
    BasicParamEntry mDefault;
};

// A widget's handle on one identifier of the table; it keeps the view registered while it lives.
class BasicParameterController : public DeclarativeUI::IParameterController
{
public:
    BasicParameterController(uint32_t inId, DeclarativeUI::IViewControlled* inView);
    ~BasicParameterController() override;
    BasicParameterController(const BasicParameterController&) = delete;
    BasicParameterController& operator=(const BasicParameterController&) = delete;

    // The widget changed parameter: the view moves to the new identifier's entry, if it has one.
    void Retarget(uint32_t inId);

    float GetValue() const override { return Entry().mValue; }
    DataView GetDataValue() const override;
    std::string GetStringValue() const override;
    bool HasName() const override { return !Entry().mName.empty(); }
    bool IsDiscrete() const override { return Entry().mDiscrete; }
    int32_t GetItemCount() const override { return static_cast<int32_t>(Entry().mItemNames.size()); }
    int32_t GetIndex() const override;
    float GetDisplayValue() const override;
    uint8_t IsResetable() const override { return Entry().mResettable ? 1 : 0; }
    float GetDefaultValue() const override { return Entry().mDefaultValue; }
    int32_t GetProcessorIndex() const override { return -1; }
    const std::string& GetName() const override { return Entry().mName; }
    const std::string& GetDisplayName() const override { return Entry().mDisplayName; }
    std::string GetMidiPrefixName() const override { return {}; }
    std::string GetValueText() const override;
    const std::string& GetTextDescription() const override { return Entry().mInfoText; }
    const std::string& GetUnit() const override { return Entry().mUnit; }
    std::vector<std::string> GetItems() const override { return Entry().mItemNames; }
    const MappingTools::IPotardMapping* GetMapping() const override { return &Entry().mMapping.GetMapping(); }
    MappingTools::PotardMappingVariant GetPotardMapping() const override { return Entry().mMapping; }
    bool IsMidiAssignable() const override { return true; }
    bool IsMappable() const override { return false; }
    bool IsMacroAssignable() const override { return false; }
    bool IsParamTransferTarget() const override { return false; }
    bool IsNotMeterValue() const override { return true; }
    bool IsBypass() const override { return false; }
    bool IsDataParam() const override { return Entry().mHoldsData; }
    // A negative size (none known) answers 0, never a huge length to size a buffer with.
    size_t GetDataSize() const override;
    bool IsAudioSamplePath() const override { return false; }
    bool IsAudioSampleObject() const override { return false; }
    bool BeginEdit() override { return true; }
    bool EndEdit() override { return true; }
    bool SelectForMidiLearn(bool /*inFirst*/, bool /*inSecond*/) override { return false; }
    void SetDataValue(const void* inData, size_t inSize, bool inNotify) override;
    void SetValue(bool inNotify, float inValue) override;
    bool IsSelectedForMidiLearn() const override { return false; }
    // Without an edit controller there is no MIDI learn whose marks a record would keep, no preset
    // or state being applied and no preset manager.
    void SetMidiAssignable(DeclarativeUI::MidiAssignable* /*inState*/) override {}
    void UnselectForMidiLearn() override {}
    bool IsControllerBusy() const override { return false; }
    bool IsPresetManagerBusy() const override { return false; }
    uint32_t GetParamId() const override { return mId; }

private:
    const BasicParamEntry& Entry() const { return BasicParametersDescriptors::GetInstance().Resolve(mId); }
    void Register();
    void Unregister();

    uint32_t mId;
    DeclarativeUI::IViewControlled* mView;
};

class BasicPresetManager;

// Moves values between preset records and the table.
class BasicPresetParamWrapper : public IPresetParamWrapper
{
public:
    explicit BasicPresetParamWrapper(BasicPresetManager* inManager) : mManager(inManager) {}

    void ApplyParamFromPreset(const PresetData& inPreset, uint32_t inId) override;
    void StoreParamInPreset(PresetData& ioPreset, uint32_t inId) override;
    std::string GetParamDisplayName(uint32_t inId) const override;
    std::string GetParamName(uint32_t inId) const override;
    int32_t GetParamGroup(uint32_t inId) const override;
    // Every entry's identifier, ascending.
    std::vector<uint32_t> GetParamIds(uint32_t inSlot, int32_t inSelector = 0) const override;
    std::string GetInstrumentVersion(int32_t inInstrumentKey) const override;

    BasicPresetManager* GetManager() const noexcept { return mManager; }

private:
    BasicPresetManager* mManager;
};

// A preset manager with a plain loader and the wrapper above; never a browser controller, never in
// sound-designer mode.
class BasicPresetManager : public IPresetManager
{
public:
    static BasicPresetManager& GetInstance() { return CSingleton<BasicPresetManager>::GetInstance(); }
    BasicPresetManager();
    ~BasicPresetManager() override = default;

    bool IsSoundDesignMode() const override { return mSoundDesignMode != 0; }

private:
    int32_t mSoundDesignMode = 0;
};

// Nothing is ever MIDI-assigned.
class BasicMidiAssignmentManager : public IMidiAssignmentManager
{
public:
    static BasicMidiAssignmentManager& GetInstance() { return CSingleton<BasicMidiAssignmentManager>::GetInstance(); }

    bool IsPitchBendController(int /*inCC*/) const override { return false; }
    bool IsAftertouchController(int /*inCC*/) const override { return false; }
    // Whether the controller is free: always.
    bool CheckAssignmentDimensions(int /*inChannel*/, int /*inNumber*/) const override { return true; }
    bool IsMidiAssignModeOn() const override { return false; }
    void SetMidiAssignMode(bool /*inOn*/) override {}
    uint32_t GetParamIdSelectedForMidiCCAssignment() const override { return kNone; }
    void SetParamIdSelectedForMidiCCAssignment(uint32_t /*inParamId*/, bool /*inFlag*/) override {}
    uint32_t GetMidiAssignParamId() const override { return kNone; }
    uint32_t GetParamIdMidiAssignmentChangedParamId() const override { return kNone; }
    std::string GetParamName(uint32_t /*inParamId*/) const override { return {}; }

    static constexpr uint32_t kNone = 0xFFFFFFFFu;
};

} // namespace Velmora::JuceVelmoraLib
