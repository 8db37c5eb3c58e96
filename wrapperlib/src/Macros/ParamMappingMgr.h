#pragma once

#include "Macros/MappingContribution.h"
#include "Macros/MappingSet.h"
#include "Macros/MappingSnapshot.h"
#include "Macros/ParamMappingInstrumentData.h"

#include "Macros/IBaseController.h"
#include "Params/IParamListener.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamId.h"

#include "basictools/expression/ConstantTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class IMidiAssignmentManager;
class IPresetManager;
struct PresetData;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::WrapperLib {

class IActionController;

// The macro panel as the manager tells it about slot changes.
class IMacroPanelView
{
public:
    virtual ~IMacroPanelView() = default;
    virtual void RebindAfterSlotCleared(uint32_t inSlot) = 0;
    virtual void Refresh() = 0;
    virtual void RepaintView() = 0;
    // Assign mode found its target: the panel leaves the mode and updates its macro controls.
    virtual void QuitAssignMode() = 0;
    virtual void UpdateMacroControlsEnabled() = 0;
    // The panel's signals, raised for the parameter selector.
    virtual void OpenEditViewPanel(int inSlot) = 0;
    virtual void OpenMacroPanel() = 0;
    virtual void CloseMacroPanel() = 0;
};

// The macro and parameter-mapping manager of one controller. Source parameters (the macros, the
// "__Mapped__" and "__HW_Mapped__" families, per-instrument and per-slot mappings) drive other
// parameters of up to three slots; each target is held as a 4-byte integer in a mapping
// parameter. The manager reads "mapping.pref.xml", builds each slot's mapping set from the
// descriptors of the slot's instrument, and follows the controller's reserved parameters (assign
// mode, the edited macro, the mapping tab, the hardware part buttons, the hardware controller).
//
// Threads: the message thread only, one caller at a time. The audio thread reads the snapshot the
// manager publishes whenever a target changes, once for all the changes of a slot load
// (GetMacroTargets), and mTargetsReset.
class ParamMappingMgr : public IParamListener
{
public:
    static constexpr uint32_t kSlotCount = 3;
    // Active sets 0..2, then staging sets 3..5.
    static constexpr uint32_t kStagingOffset = kSlotCount;

    ParamMappingMgr(IBaseController& ioController, IActionController& ioParams,
                    JuceVelmoraLib::IMidiAssignmentManager& ioMidiAssignmentManager);
    ~ParamMappingMgr() override;
    ParamMappingMgr(const ParamMappingMgr&) = delete;
    ParamMappingMgr& operator=(const ParamMappingMgr&) = delete;

    //--- Life cycle.
    // Reads the configuration and builds slot 0's staging sources; false when the configuration
    // failed. A second call while a preset manager is set changes nothing and answers true.
    bool Init(JuceVelmoraLib::IPresetManager* inPresetManager, uint32_t inInstrumentKey);
    // Fills the set's macro lists from the instrument's descriptors; false when the macro,
    // macro-name and "Macro Edited" counts disagree (logged; the name list is padded or cut).
    bool InitMacroParameters(MappingSet& ioSet, uint32_t inSlot, uint32_t inInstrumentKey, size_t inExpectedCount);
    // The set's sources: every mappable descriptor whose mapping-parameter name is configured.
    void InitMappableParameters(MappingSet& ioSet, uint32_t inSlot, uint32_t inInstrumentKey,
                                const std::vector<MappedParam>& inMappedParams);
    // Reads "mapping.pref.xml" from the resources folder (and the instruments' own for a
    // multi-part instrument); false, logged, when a file fails.
    bool LoadConfig();
    // Appends the mapped parameters of the node's children; false when one failed.
    bool LoadMappedParams(const XmlNode& inNode, const std::string& inPrefix, int32_t inBlockIndex);
    // Clears every slot, stops listening, forgets the preset manager.
    void Terminate();

    //--- Slots.
    // Builds the staging set of the slot from the descriptors of inInstruments' first entry.
    // False for a slot above 2; for slots 1 and 2, the macro-list verdict.
    bool InitializeSlot(uint32_t inSlot, uint32_t inInstrumentKey, std::span<const uint32_t> inInstruments);
    // Makes the slot's staging set the active one (the previous active set becomes staging).
    void ActivateStagingSet(uint32_t inSlot);
    // Forgets the slot's mappings: listeners, families, and every target that lies in the slot
    // (and, with inAlsoShared, slot 0's macro targets). Sets mTargetsReset when a target is reset.
    bool ClearSlot(uint32_t inSlot, bool inAlsoShared);
    // The destination-list index of a mapped parameter of that kind that applies now.
    uint32_t GetCurrentMappingPage(int32_t inKind) const;

    //--- Reserved parameters and assign mode.
    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;
    void SetAssignMode(bool inOn);
    ParamId SelectAssignTarget(ParamId inId, bool inPublish);
    void PublishAssignTarget(ParamId inId);
    void SetSplitPointMode(bool inOn);
    bool SelectSlotFromHardware(uint32_t inDisplayedSlot, uint32_t inSlot);
    // The entry of value propagation; the contributions of the mappings come with it.
    void PropagateParamChange(ParamChangeSource inSource, ParamId inId, float inValue);
    // True when the identifier was already recorded.
    bool AddTransferredId(ParamId inId);

    //--- Mapping queries.
    // The target of the source's mapping inIndex; false (target none) when it has none.
    bool GetMappedParamTarget(ParamId inSource, ParamId& outTarget, int64_t inIndex = 0) const;
    // Every source of the mapping tables of slots 0 to 2 (the macro and mirrored parameters); the
    // set is emptied first.
    void GetAllMappedParamIds(std::unordered_set<ParamId>& outIds) const;
    // As above, but false for a source of two or more mappings.
    bool GetSingleMappedParamTarget(ParamId inSource, ParamId& outTarget) const;
    bool GetNthMappedTarget(ParamId inSource, const MappableInfo& inRecord, ParamId& outTarget, int64_t inIndex) const;
    // The mapping's parameter, its contribution and where it sits in its family.
    bool FindMapping(ParamId inSource, int64_t inIndex, ParamId& outMappingParam, Contribution& outContribution,
                     MappingFamily*& outFamily, size_t& outPosition);
    // Every source reaching the target, once per mapping that does.
    std::vector<ParamId> GetSourcesOfTarget(ParamId inTarget) const;
    // The source, in inSlot, whose mapping a value parameter belongs to (its mappable-parameter name).
    bool FindSourceOfValueParam(const ParamDescriptor& inDescriptor, uint32_t inSlot, ParamId& outSource) const;
    // The target of the mapping an amount, envelope, base, total, minimum or maximum parameter belongs to.
    bool GetTargetOfValueParam(const ParamDescriptor& inDescriptor, ParamId& outTarget) const;
    // The last source of one mapping, over the active sets 0 to 2, whose mapping points at
    // inTarget: the parameter a gesture on the target is shown as. False when none does.
    bool GetRepresentingSource(ParamId inTarget, ParamId& outSource) const;
    bool IsMappedToSharedParam(ParamId inSource) const;
    bool IsMappedToEditableParam(ParamId inSource) const;
    void CollectMappingOwners(std::set<ParamId>& outOwners) const;
    // Appends one contribution per mapping that targets inTarget; a 37th is cut off and logged.
    void UpdateFamiliesOfParam(ParamId inTarget, TargetContributions& outContributions) const;
    float ContributionValue(const Contribution& inContribution, ParamId inTarget) const;
    // UpdateFamiliesOfParam, and the sum of what the contributions add.
    float CollectContributions(ParamId inTarget, TargetContributions& outContributions) const;

    //--- Value propagation on the message thread.
    // The body of every parameter change the controller applies: routes mapping-related
    // parameters by their descriptor bits.
    void OnParamApplied(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue);
    void ApplyTargetValue(ParamChangeSource inSource, ParamId inTarget, float inBase);
    void ReapplyTargetsOfSource(ParamId inSource, float inValue);
    void OnMappingValueParamChanged(ParamChangeSource inSource, ParamId inParam, float inValue);
    void ForwardSingleMapping(ParamChangeSource inChangeSource, ParamId inSource, float inValue);
    void SyncDirectSources(const TargetContributions& inContributions, ParamId inTarget, float inBase, float inTotal);
    void WriteMappingValueParams(const TargetContributions& inContributions, ParamId inTarget, float inBase,
                                 float inTotal);
    void ApplyLinks(ParamChangeSource inSource, ParamId inTarget);
    const BaseValueList& GetBaseValues() const noexcept { return mListenedParams; }
    void SetBaseValue(ParamId inId, float inValue);
    float GetOrAddBaseValue(ParamId inId, float inValue);

    //--- Assigning targets.
    // Points one mapping at inTarget (none: unassigned) and records the change; false, logged,
    // when the target lies in another slot than the family's, and nothing done for a source that
    // is not mappable or an index out of range. inIndex -1 means 0 for a single-mapping source.
    bool SetMappedParameterModel(ParamId inSource, ParamId inTarget, int64_t inIndex);
    // Writes the stored target of the mapping parameter; false when refused (nothing written).
    bool SetMappingTarget(ParamId inMappingParam, int32_t inDestSlot, ParamId inTarget, MappingFamily& ioFamily,
                          size_t inPosition);
    // The mapping's range, amount and envelope back to their neutral values.
    void ResetMappingValues(const Contribution& inContribution);
    // The name a mapped parameter is shown under; empty for none.
    std::string GetMappingDisplayName(ParamId inId, bool inWithPrefix) const;
    // The name and, for a parameter reached through single mappings, the slot prefixes on the way.
    void GetParamDisplayNames(ParamId inId, std::string& outName, std::string& ioPrefix) const;
    // Sets the parameter's title (and its direct sources') to its mapping display name.
    void RefreshParamTitle(ParamId inId);
    // Gives mapping inIndex of macro inMacro (-1: the edited one) its range and moves the macro to
    // where its targets keep their values.
    void RecomputeMacroValue(int64_t inMacro, int64_t inIndex);
    // Remaps the macro's mappings whose range lies outside 0..1; true when any was.
    bool FixMacroMappings(uint32_t inSlot, size_t inMacro);
    void SelectEditedMacro(size_t inMacro);
    // Assign mode: the next free mapping of the edited macro of the shown slot gets the parameter.
    void AssignEditedMacroTo(ParamId inId);
    void AssignToLastMacro(ParamId inId);
    // The parameter the user selected in assign mode: the edited macro takes it while no target is
    // chosen, the target is a macro or drives one; a single mapping target is pointed at it, which
    // ends assign mode.
    void ToggleAssignment(ParamId inId);
    // The selector's assignment by names; inHops single mappings are followed from the target.
    bool AssignByNames(std::string_view inSourceName, std::string_view inTargetName, int64_t inIndex, uint32_t inHops);
    // The target in the current slot of the hardware control slot 0 gives the macro; none without.
    ParamId GetHardwareTargetOfMacro(size_t inMacro);
    bool GetMacroNumber(ParamId inId, size_t& outNumber) const;

    // A configured destination after its conditions: the parameter and its envelope texts.
    struct ResolvedDestination
    {
        std::string mName;
        MappingEnvelope mEnvelope;
    };
    ResolvedDestination ResolveDestination(const MappingDest& inDest, uint32_t inInstrumentKey, uint32_t inSlot) const;
    // An envelope text: empty gives the default; with no variables a decimal number, else an
    // expression over them. -1, logged, when it cannot be read.
    static float EvaluateFormula(std::string_view inText, const DoubleConstantTable& inVariables, float inDefault);
    // Puts (x, y) on the envelope as its point 1; false when it already lies on a segment in use.
    bool SetEnvelopeMidPoint(const EnvStep& inEnv, float inX, float inY);

    struct DestinationChoice
    {
        int32_t mMappedSlot = 0;
        std::string mName;
        std::string mDisplayText;
        bool operator==(const DestinationChoice&) const = default;
    };
    // The targets the selector offers a source, in configuration order.
    std::vector<DestinationChoice> GetDestinationChoices(std::string_view inSourceName, bool inWithPrefix);
    // A debug description of the parameter's mapping.
    void DumpMapping(ParamId inId, std::ostream& outStream) const;

    //--- The audio side.
    // Sets mTargetsReset and publishes a new snapshot of the active sets for the audio thread.
    void MarkTargetsReset();
    IMacroTargets& GetMacroTargets() noexcept { return mPublisher; }
    MappingSnapshotPublisher& GetSnapshotPublisher() noexcept { return mPublisher; }
    // Logs what the audio side and the chain limit cut off since the last call; the count.
    uint32_t LogCutOffs();

    //--- Loading and reloading a slot's mappings from the current preset.
    // What a slot's load resets, and whether the preset stores macro values for it.
    struct SlotLoadFlags
    {
        bool mResetMappings = false;
        bool mResetMacros = false;
        bool mResetOdd = false;
        bool mMacroValuesFound = false;
    };
    // One mapping as the editor shows it; second target: the target's own single target.
    struct MappingEntry
    {
        ParamId mOwner = kNoParamId;
        ParamId mTarget = kNoParamId;
        ParamId mSecondTarget = kNoParamId;
        int64_t mIndex = 0;
        bool operator==(const MappingEntry&) const = default;
    };
    using ReloadCallback = void (*)(void*);
    // Brings the slots' live mappings in line with the current preset: part 0 the whole preset,
    // 1 or 2 the part just loaded. The callback runs after each slot loaded.
    void ReloadSlot(uint32_t inPart, ReloadCallback inCallback = nullptr, void* inContext = nullptr);
    SlotLoadFlags PrepareSlotLoad(const JuceVelmoraLib::PresetData& inPreset, uint32_t inPart, uint32_t inSlot) const;
    // Reads the stored targets of the current slot's families back into the live state. With a
    // macro filter, the requested slot is current for the call only and only that macro is rebuilt.
    void LoadCurrentSlot(ParamChangeSource inSource, bool inResetMappings, bool inResetMacros, bool inResetOdd,
                         uint32_t inRequestedSlot, std::optional<uint64_t> inMacroFilter = std::nullopt);
    // Names slot 0's macros and points them at their counterparts in the parts (mode 1 or 2: the
    // part just loaded). False, logged, for a single macro index beyond the macros.
    bool GenerateMacros(uint32_t inMode, size_t inMacroIndex, bool inSingle);
    // True while one of the editor view's operations runs; the selectors catch up when it ends.
    void SetMappingsActive(bool inSuspended);
    std::vector<MappingEntry> GetMappingEntries() const;
    void UpdateMappedComponents(ParamId inOwner, ParamId inTarget, int64_t inIndex);
    void UpdateMacroName(ParamId inNameParam);
    // The link flag of a slot's live mapping record, read by linked edits: the slot's hardware part
    // button is held.
    bool IsSlotLinked(uint32_t inSlot) const noexcept
    {
        return inSlot < kSlotCount && mMappingSets[inSlot].partButtonHeld;
    }

    //--- Macros.
    MappingFamily* FindMacroFamily(MappingSet& ioSet, size_t inMacroIndex);
    bool GetEditedMacroFamily(MappingFamily& outFamily);
    bool GetEditedMacroFamilyOfDisplayedSlot(MappingFamily& outFamily);
    bool HasMappedMacro();
    bool HasMacroMappedBelowNone();

    //--- The editor's selectors and macro panel.
    // Adds the selector to the list of the slot-0 parameter it shows (only a parameter that has a
    // list); a name that does not resolve is logged.
    void RecordParamSelector(std::string_view inParamName, IMappedSelector* inSelector);
    // Removes every occurrence of the selector from its parameter's list.
    void ForgetParamSelector(std::string_view inParamName, IMappedSelector* inSelector);
    // The identifier of a parameter of slot 0's instrument.
    std::optional<ParamId> FindSlot0Param(std::string_view inName) const;
    void SetAssignTarget(ParamId inId) noexcept { mAssignTarget = inId; }
    // Writes {id, flag} to "MacroAssignedParamIdChanged" (change source 2), when the instrument has it.
    void PublishMacroAssigned(ParamId inId, int32_t inFlag);
    // Writes the identifier to "CurrentParamIdSelectedForMidiCCAssignment" (change source 2).
    void PublishMidiLearnTarget(ParamId inId);
    // The target "CurrentMapAssignTargetParamId" holds; none for -1 or without the parameter.
    ParamId ReadPublishedAssignTarget() const;
    // "MIDI Assign" above 0 (a controller without it has no learn mode to show).
    bool IsMidiAssignValueOn() const;
    // Whether one of the family's mapping parameters holds a destination, as their values say.
    bool HoldsAnyDestination(const MappingFamily& inFamily) const;
    IMacroPanelView* GetMacroPanel() const noexcept { return mMacroPanel; }
    std::optional<size_t> GetEditedMacroIndex() const;
    bool IsMacroDescriptor(ParamId inId) const;
    // Removes the mapping and tells the preset manager the preset changed.
    bool SetMappedParameterModelAndNotify(ParamId inSource, ParamId inTarget, int64_t inIndex);
    void MarkPresetModified();

    //--- State the controller and the audio path share.
    void SetControllerNames(std::vector<std::string> inNames) { mControllerNames = std::move(inNames); }
    void SetReady(bool inReady) noexcept { mReady = inReady; }
    void SetStateRestoreInProgress(bool inOn) noexcept { mStateRestoreInProgress = inOn; }
    void SetMacroPanel(IMacroPanelView* inPanel) noexcept { mMacroPanel = inPanel; }
    // Read and cleared by the process-data bridge when it builds the next parameter packets.
    bool TakeTargetsReset() noexcept { return mTargetsReset.exchange(false); }
    bool IsTargetsReset() const noexcept { return mTargetsReset.load(); }

    //--- Read access.
    const MappingSet& GetMappingSet(uint32_t inIndex) const { return mMappingSets.at(inIndex); }
    MappingSet& GetMappingSet(uint32_t inIndex) { return mMappingSets.at(inIndex); }
    const std::vector<MappedParam>& GetMappedParams() const noexcept { return mMappedParams; }
    const DefaultMacroTable& GetDefaultMacros() const noexcept { return *mDefaultMacros; }
    const InstrumentMappingTable& GetInstrumentMappingData() const noexcept { return *mInstrumentData; }
    const std::vector<ParamId>& GetTransferredIds() const noexcept { return mTransferredIds; }
    JuceVelmoraLib::IPresetManager* GetPresetManager() const noexcept { return mPresetManager; }
    IBaseController& GetController() const noexcept { return mController; }
    JuceVelmoraLib::IMidiAssignmentManager& GetMidiAssignmentManager() const noexcept { return mMidiAssignmentManager; }
    bool IsAssignMode() const noexcept { return mAssignMode; }
    ParamId GetAssignTarget() const noexcept { return mAssignTarget; }
    uint32_t GetDisplayedSlot() const noexcept { return mDisplayedSlot; }
    uint32_t GetCurrentSlot() const noexcept { return mCurrentSlot; }
    bool IsMappingChanged() const noexcept { return mMappingChanged; }
    bool AreBothPartButtonsHeld() const noexcept { return mBothPartButtonsHeld; }

private:
    // The reserved parameters the manager follows, by family and number.
    enum class Reserved
    {
        kMidiAssign,
        kMidiControllerName,
        kControllerTabSelect1,
        kMapAssignModeOn,
        kMapControllerTab,
        kMacroEdited,
        kCurrentMapAssignTarget,
        kSplitPointMode,
    };
    std::optional<ParamId> FindReserved(Reserved inWhich) const;
    // The reserved parameters the manager listens to, part buttons included.
    void ForEachFollowedReserved(const std::function<void(ParamId)>& inVisit) const;
    // The float written to the reserved parameter, when the controller has it.
    bool WriteReserved(Reserved inWhich, float inValue, ParamChangeSource inSource);
    size_t GetMacroEditedItemCount() const;
    // The target a mapping parameter holds.
    int32_t ReadTarget(ParamId inMappingParamId) const;
    // A parameter's float through the controller; data is logged and counts as 0.
    float ReadFloat(ParamId inId) const;
    std::optional<float> TryReadFloat(ParamId inId) const;
    // The record of a source in the active sets 0, 1, 2 in turn.
    const MappableInfo* FindSourceRecord(ParamId inSource) const;
    // The record of a source in the active set of its own slot.
    const MappableInfo* FindSourceInOwnSlot(ParamId inSource) const;
    const MappingFamily* FindFamily(uint32_t inSet, const MappableInfo& inRecord) const;
    bool IsWatchedByDisplayedSlot(ParamId inId) const;
    // Tells the preset manager that a mapping changed the parameter.
    void NotifyPresetOfChange(ParamId inId);
    std::unique_ptr<MappingSnapshot> BuildSnapshot(uint32_t& outCutOffs) const;
    // Publishes a new snapshot, or, while a PublishHold lives, once the last one goes.
    void PublishSnapshot();
    // A slot load publishes once, as it ends: a snapshot for each target it reset or moved cost the
    // whole table each time, and the audio thread met the load half done.
    class PublishHold;
    // The value a mapping parameter stores for the target; none, logged, for a target of another slot.
    std::optional<int32_t> StoredTargetValue(int32_t inDestSlot, ParamId inTarget) const;
    // The macro number (from 0) whose family of the current slot this is; -1, the edited macro, for none.
    int64_t MacroIndexOfFamily(const MappingFamily& inFamily);
    // A macro's target taken from every other macro mapping, so one parameter has one macro.
    void RemoveFromOtherMacros(ParamId inSource, size_t inPosition, ParamId inTarget);
    // The name the current slot gives the macro; empty for none.
    std::string MacroNameOf(ParamId inMacro) const;
    // The instrument the slot's active set was built for; 0 for a slot out of range.
    uint32_t InstrumentOfSlot(int32_t inSlot) const;
    // The identifier of a parameter named inName in the instrument, in inSlot; none when unknown.
    std::optional<ParamId> FindParamInSlot(std::string_view inName, uint32_t inInstrumentKey, uint32_t inSlot) const;
    // Whether the identifier names a parameter of its slot's instrument.
    bool NamesParamOfItsSlot(ParamId inId) const;
    // Writes none to mapping i of the family.
    void ResetStoredTarget(MappingFamily& ioFamily, size_t inIndex);
    // LoadCurrentSlot's steps.
    struct LoadRecord
    {
        ParamId mOwner = kNoParamId;
        ParamId mTarget = kNoParamId;
        int64_t mPosition = 0;
    };
    ParamId LoadHardwareMapping(const MappedParam& inMapped, MappingFamily& ioFamily, size_t inIndex, int32_t inSlot,
                                uint32_t inInstrument, const DestinationList& inDests, ParamId inTarget, bool inReset);
    // Returns false when the mapping makes no load record.
    bool LoadParamMapping(const MappedParam& inMapped, MappingFamily& ioFamily, size_t inIndex, int32_t inSlot,
                          uint32_t inInstrument, const DestinationList& inDests, ParamId& ioTarget, bool inReset);
    ParamId LoadMacroMapping(const MappedParam& inMapped, MappingFamily& ioFamily, size_t inIndex, int32_t inSlot,
                             ParamId inTarget, std::vector<LoadRecord>& ioRecords);
    void WriteMacroName(size_t inMacro, const DefaultMappingMacro* inRecord);
    void WriteMappingStartValues(MappingFamily& ioFamily, size_t inIndex, size_t inMacro, ParamId inTarget,
                                 const MappingEnvelope& inEnvelope);
    void TakeFromOtherMacrosOnLoad(ParamId inTarget, const MappingFamily& inFamily, size_t inIndex,
                                   std::vector<LoadRecord>& ioRecords);
    void ApplyLoadRecords(ParamChangeSource inSource, const std::vector<LoadRecord>& inRecords);
    void LoadBaseValues();
    void RefreshSelectorsAfterLoad();
    // Segments in use of an envelope: its count's item over its positions.
    int64_t SegmentsInUse(const EnvStep& inEnv) const;

    // Chain guard of the message-thread propagation: false (counted) when the chain is too deep or
    // comes back to a parameter it left.
    bool EnterChain(ParamId inId);
    void LeaveChain() noexcept { --mChainDepth; }

    void OnPartButton(uint32_t inSlot, float inValue);
    void OnMapControllerTab(float inValue, ParamChangeSource inSource);
    void OnMapAssignModeOn(float inValue);
    void UpdateFamilyTarget(ParamId inId);
    void RefreshMacroPanel();
    // Listener registration; a parameter the controller lacks is logged.
    void Listen(ParamId inId);
    void StopListening(ParamId inId);

    // InitializeSlot's steps.
    std::pair<int32_t, int32_t> LookUpFamily(const std::string& inName, uint32_t inSlot,
                                             std::unordered_map<std::string, std::pair<int32_t, int32_t>>& ioCache);
    void AddMappingParam(MappingSet& ioStaging, uint32_t inSlot, ParamId inId, const std::string& inName,
                         std::unordered_map<std::string, std::pair<int32_t, int32_t>>& ioCache);
    void AddValueParam(MappingSet& ioStaging, uint32_t inSlot, ParamId inId, const ParamDescriptor& inDesc,
                       std::unordered_map<std::string, std::pair<int32_t, int32_t>>& ioCache);
    void CheckFamilies(MappingSet& ioStaging);

    // LoadConfig's steps.
    void ReadInstrumentMacroFiles(const std::string& inResources);
    void AppendMacroEntries();
    void CheckControllerNames() const;

    IBaseController& mController;
    IActionController& mParams;
    JuceVelmoraLib::IMidiAssignmentManager& mMidiAssignmentManager;
    JuceVelmoraLib::IPresetManager* mPresetManager = nullptr;
    std::vector<std::string> mControllerNames;
    std::vector<MappedParam> mMappedParams;
    IMacroPanelView* mMacroPanel = nullptr;
    bool mAssignMode = false;
    ParamId mAssignTarget = kNoParamId;
    uint32_t mDisplayedSlot = 0;
    uint32_t mCurrentSlot = 0;
    bool mSelectingSlotFromHardware = false;
    bool mReloadingForController = false;
    bool mMappingsSuspended = false;
    bool mReloading = false;
    bool mReady = false;
    bool mStateRestoreInProgress = false;
    bool mReloadInProgress = false;
    std::vector<std::pair<ParamId, float>> mListenedParams;
    std::array<MappingSet, 2 * kSlotCount> mMappingSets;
    // Large tables: on the heap.
    std::unique_ptr<DefaultMacroTable> mDefaultMacros;
    std::unique_ptr<InstrumentMappingTable> mInstrumentData;
    bool mMappingChanged = false;
    std::atomic<bool> mTargetsReset{false};
    bool mBothPartButtonsHeld = false;
    std::vector<ParamId> mTransferredIds;
    std::array<ParamId, kMaxMappingDepth> mChain{};
    size_t mChainDepth = 0;
    mutable uint32_t mChainCutOffs = 0;
    MappingSnapshotPublisher mPublisher;
    int mPublishHolds = 0;
    bool mPublishHeld = false;
};

class ParamMappingMgr::PublishHold
{
public:
    explicit PublishHold(ParamMappingMgr& ioManager) noexcept : mManager(ioManager) { ++mManager.mPublishHolds; }
    ~PublishHold();
    PublishHold(const PublishHold&) = delete;
    PublishHold& operator=(const PublishHold&) = delete;

private:
    ParamMappingMgr& mManager;
};

} // namespace Velmora::WrapperLib
