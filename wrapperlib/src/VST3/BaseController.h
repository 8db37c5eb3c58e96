#pragma once

#include "Macros/IBaseController.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/OutputMidiManager.h"
#include "Params/IActionController.h"
#include "Params/IParamListener.h"
#include "Params/InternalParam.h"
#include "Params/ParamListenerRegistry.h"
#include "Params/Preferences.h"
#include "Params/RelaxedAtomic.h"
#include "Params/Undo/IUndoSystemGetter.h"
#include "Remote/IConsoleController.h"
#include "VST3/AccessibilityStateFile.h"
#include "VST3/BaseControllerInitFirst.h"
#include "VST3/ControllerStepHost.h"
#include "VST3/EditorHost.h"
#include "VST3/EditorTaskQueue.h"
#include "VST3/EditorVisibility.h"
#include "VST3/EngineLatency.h"
#include "VST3/EngineStepHandOff.h"
#include "VST3/FailedBlockLog.h"
#include "VST3/HardwareBrowsingServices.h"
#include "VST3/HardwareInputConversions.h"
#include "VST3/HardwareManagerLink.h"
#include "VST3/HostBlockClock.h"
#include "VST3/HostBlockPieces.h"
#include "VST3/HostParameterFace.h"
#include "VST3/HostParameterList.h"
#include "VST3/HostParameterUnits.h"
#include "VST3/HostStateFace.h"
#include "VST3/HostStateRestore.h"
#include "VST3/IParamManager.h"
#include "VST3/LibraryNotices.h"
#include "VST3/MessageThread.h"
#include "VST3/MidiAssignmentsView.h"
#include "VST3/MidiLearnMapping.h"
#include "VST3/MidiOutputLink.h"
#include "VST3/NKSHostNotifier.h"
#include "VST3/NKSInterfaces.h"
#include "VST3/NKSKeyColours.h"
#include "VST3/NKSMetadata.h"
#include "VST3/OutputPortNotice.h"
#include "VST3/ParamGroups.h"
#include "VST3/ParamValuePath.h"
#include "VST3/PartEditors.h"
#include "VST3/PresetLoadSteps.h"
#include "VST3/ReservedReactions.h"
#include "VST3/SingleComponentEffect.h"
#include "VST3/SlotEngineSwaps.h"
#include "VST3/SlotInstrumentLoader.h"
#include "VST3/SlotRefreshes.h"
#include "VST3/SlotTables.h"
#include "VST3/UndoRecorder.h"
#include "VST3/VstParam.h"
#include "VelmoraProcessor/EngineTransitionRecord.h"
#include "VelmoraProcessor/IParametersModifier.h"
#include "VelmoraProcessor/PolyLimiter.h"
#include "VelmoraProcessor/ProcessDataServices.h"
#include "actions/SlotActions.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstanceInTheMaking.h"
#include "jucevelmoralib/src/core/Standalone/StandaloneHostNotifier.h"

#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace juce {
class PopupMenu;
}

namespace rapidxml {
template <class Ch> class xml_node;
}

namespace Velmora::DeclarativeUI {
class BasicShared;
class SShared;
class Signals;
class SmartComponent;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::Processor {
struct Info_V6;
}

namespace Velmora::JuceVelmoraLib {
class ICatalogueSource;
struct PresetLoadState;
class PresetBrowserController;
class PresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::JuceVelmoraLib::Performance {
class PerformanceManagerImpl;
class RenderStatisticsSink;
} // namespace Velmora::JuceVelmoraLib::Performance

namespace Velmora::WrapperLib {

class BaseControllerHardwareHost;
class IHardwareControllerHost;
class ParameterDescriptors;
class BaseControllerMessageListener;
class JucedBaseView;
class JucedViewComp;
class ContentLoader;
class IMessagePopup;
class OutputHWManager;
class PlugInsManager;
class PlugInsMixer;
class ProcessDataManager;
class RemoteController;

// The object the host creates for each plug-in instance: component, audio processor and edit
// controller in one, and the controller the plug-in's own code talks to.
//
// Threads: construction and destruction are host calls on the host's main thread and hold the
// message-manager lock (HostCallScope), so that they never overlap the message thread (see
// MessageThread.h). Parameter listeners are told on the message thread: a change notified from
// another thread is queued and flushed by a task posted there; the undo history posts its
// continuations the same way.
//
// Reference counted: every FUnknown face answers on the one count of the FObject part; the last
// release deletes the object.
class BaseController : public BaseControllerInitFirst,
                       public Steinberg::Vst::SingleComponentEffect,
                       public Steinberg::Vst::IMidiMapping,
                       public IBaseController,
                       public IParamManager,
                       public JuceVelmoraLib::IMidiAssignmentManager,
                       public IParamListener,
                       public IParametersModifier,
                       public IProcessDataController,
                       public JuceVelmoraLib::StandaloneHostNotifier,
                       public JuceVelmoraLib::IStandaloneHostListener,
                       public JuceVelmoraLib::IPresetManager::IListener,
                       public JuceVelmoraLib::IPresetController,
                       public JuceVelmoraLib::IUndoSystemGetter,
                       public nks::INKS1Plugin,
                       public nks::INKSMetadataPlugin,
                       public IActionController,
                       public IConsoleController
{
public:
    // The first value of the registration counter.
    static constexpr int32_t kFirstRegistrationId = 13;

    BaseController();
    ~BaseController() override;

    //--- FUnknown: one object and one count behind every face.
    OBJ_METHODS(BaseController, Steinberg::Vst::SingleComponentEffect)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    REFCOUNT_METHODS(Steinberg::Vst::SingleComponentEffect)

    //--- IEditController: the host's value calls (message thread).
    // -1.0 is accepted and ignored; other values outside 0..1, a preset load in progress and a
    // parameter without a host object give kResultFalse; an equal value or the parameter under an
    // open gesture is ignored with kResultOk.
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID inId,
                                                     Steinberg::Vst::ParamValue inValue) override;
    // The host's reads answer on its own thread (HostParameterFace). 0 without a host parameter or
    // for a value holding data.
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID inId) override;
    // A host parameter's value as text and back (VstParam); kResultFalse for an unknown parameter
    // and, from text, for a text that names no value of it.
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID inId,
                                                        Steinberg::Vst::ParamValue inValue,
                                                        Steinberg::Vst::String128 outText) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID inId, Steinberg::Vst::TChar* inText,
                                                        Steinberg::Vst::ParamValue& outValue) override;

    // Slot 0's live host parameter of the identifier, or null.
    VstParam* FindVstParam(Steinberg::Vst::ParamID inId) const noexcept { return mHostParameterFace.Find(inId); }

    // Slot 0's live host parameters; an index out of range is refused.
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 inIndex,
                                                   Steinberg::Vst::ParameterInfo& outInfo) override;
    // The SDK's look-up throws for an index past its table: a host's index out of range is refused.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 inIndex, Steinberg::Vst::UnitInfo& outInfo) override;

    //--- IEditController2
    // kResultOk in every case; with inOnlyCheck nothing else happens.
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool inOnlyCheck) override;
    //--- EditController and the editor (message thread)
    // The editor view; the type name is not looked at. Null when no view could be made.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString inName) override;
    // Loads the GUI description on the first call, then wraps the root view component in a new
    // editor view and runs the tasks that waited for an editor. Null (logged) on failure.
    JucedBaseView* createView() { return mEditorHost.CreateView(); }
    // Builds slot 0's GUI from the GUI description (again): root view component, UI builder, the
    // version check. Whether the GUI was built; the error panel shows the builder's error when not.
    bool LoadGUIDescription(bool inValidation) { return mEditorHost.LoadGUIDescription(inValidation); }
    // Rebuilds the open editor's GUI; false without an open editor.
    bool RebuildGUI() { return mEditorHost.RebuildGUI(); }
    // The editor view's own rebuild marks the GUI busy and the mappings active as RebuildGUI does,
    // unless the GUI or a load is busy already; true when it did (EndEditorRebuild undoes it).
    bool BeginEditorRebuild() { return mEditorHost.BeginEditorRebuild(); }
    void EndEditorRebuild() { mEditorHost.EndEditorRebuild(); }
    // After a GUI rebuild: a connected hardware controller shows its current screen again.
    void RefreshHardwareDisplay() { mHardware.RefreshDisplay(); }
    // The editor's visibility in slot 0's flag and its "GUI Visible" parameter (once initialised).
    void SetGuiVisible(bool inVisible);
    bool IsGuiVisible(uint32_t inSlot = 0) const noexcept { return mEditorVisibility.IsShown(inSlot); }
    JucedViewComp* GetViewComp() const noexcept { return mEditorHost.GetViewComp(); }
    Steinberg::Vst::EditorView* GetPlugView() const noexcept { return mEditorHost.GetPlugView(); }
    //--- Part GUIs: the instrument of slot 1 or 2 shown inside the main GUI (PartEditors).
    bool BuildGUI(uint32_t inSlot, const std::string& inInstrumentName, bool inLight, bool inCheckLetterCase)
    {
        return mPartEditors.Build(inSlot, inInstrumentName, inLight, inCheckLetterCase);
    }
    void DestroyGUI(uint32_t inSlot, bool inNotify) { mPartEditors.Destroy(inSlot, inNotify); }
    void OpenPartGUI(uint32_t inPart) { mPartEditors.Open(inPart); }
    void RebuildPartGUI(uint32_t inPart) { mPartEditors.Rebuild(inPart); }
    bool IsPartGuiOpening() const noexcept { return mPartEditors.IsOpening(); }
    // A failure to open the part's GUI is logged here: it never reaches the preset manager's caller.
    void OnCurrentSlotSelected(int32_t inSlot) override;
    // The root view component while it exists; its update repaints it.
    JuceVelmoraLib::IControllerView* GetControllerView() const override;
    DeclarativeUI::UIBuilder* GetCurrentUIBuilder() const override { return GetUIBuilder(0); }
    // MakeUIBuilder's builder (the product's kind) over the root given; throws as MakeUIBuilder does.
    void NewUIBuilder(int32_t inSlot, DeclarativeUI::SmartComponent& ioRoot,
                      std::unique_ptr<DeclarativeUI::UIBuilder>& outBuilder) override;
    //--- A slot's instrument (slots 1 and 2; the loader's worker or the message thread).
    // Gives the slot the instrument (SlotInstrumentLoader). The same key reloads nothing; key 0
    // empties the slot. GUI work goes to the message thread.
    void SetSlotInstrument(uint32_t inSlot, uint32_t inInstrumentKey) override
    {
        mSlotInstrumentLoader.SetInstrument(inSlot, inInstrumentKey);
    }
    // Parses "<name with version>.xml" from the resource folders unless any instance did: (parsed,
    // path); (false, "") when there is no such file.
    std::pair<bool, std::string> LoadInstrumentParamFile(uint32_t inInstrumentKey)
    {
        return mSlotInstrumentLoader.LoadParamFile(inInstrumentKey);
    }
    bool LoadInstrumentParameterFile(int32_t inInstrumentKey) override;
    // Saves the part's preferences, tears its GUI down, empties the live set's parameters and
    // exchanges them with the loading set's (which forgets the actions a load left for its
    // exchange). Slots 1 and 2 only.
    void SwapSlotParamSets(uint32_t inSlot);
    // Writes the slot instrument's parameter names (host, then internal; XML-escaped) to the path,
    // or "<name>_ParamNames.xml" on the desktop for an empty path. False for a slot above 2 or a
    // file that cannot be written.
    bool ExportParamNames(const std::string& inPath, uint32_t inSlot);
    // The per-user folder of an instrument: program data + "/Velmora/" + name.
    static std::string InstrumentUserFolder(std::string_view inName)
    {
        return SlotInstrumentLoader::UserFolder(inName);
    }
    // Runs the call on the message thread after the delay, only while the controller lives.
    void CallLater(int inDelayMs, std::function<void(BaseController&)> inCall);
    void editorAttached(Steinberg::Vst::EditorView* inView) override { mEditorHost.EditorAttached(inView); }
    void editorRemoved(Steinberg::Vst::EditorView* inView) override { mEditorHost.EditorRemoved(inView); }
    void editorDestroyed(Steinberg::Vst::EditorView* inView) override { mEditorHost.EditorDestroyed(inView); }

    //--- IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;

    //--- nks
    Steinberg::tresult PLUGIN_API onVendorSpecific(Steinberg::uint32 request, Steinberg::uint64 size,
                                                   void* data) override;
    Steinberg::tresult PLUGIN_API getMetadata(Steinberg::IBStream* stream) override;

    //--- The controller's own operations
    // Finds the description files named after the plug-in file (its name without a leading
    // "lib"): "<name>.xml", "<name>_actions.xml", "<name>_gui.xml" and the MIDI controller
    // assignments beside them; makes the parameter description's folder the resources folder;
    // points slot 0's preferences (both sets) to the per-user folder. Missing files are logged.
    void LoadResources(const std::string& inPluginFileName) override;
    // Builds the slot's UI builder when the editor loads its GUI description and keeps it for the
    // slot (the one before is deleted); the product may give its own. std::bad_cast without a
    // preset manager of the controller's kind, std::out_of_range for a slot beyond the records.
    virtual void CreateUIBuilder(int inSlotIndex, const std::string& inName, DeclarativeUI::SmartComponent* inView);
    // The same builder, handed to the caller; nothing is kept. The product may give its own kind.
    virtual std::unique_ptr<DeclarativeUI::UIBuilder> MakeUIBuilder(int inSlotIndex, const std::string& inName,
                                                                    DeclarativeUI::SmartComponent* inView);
    JuceVelmoraLib::IPresetManager* GetPresetManager() const noexcept { return mPresetManager; }
    // Whether the host name is our own AAX wrapper's.
    virtual bool IsAAXWrapper() const;
    bool IsBusy() const override;
    uint8_t GetInitialStateResult() const override { return mInitialStateResult; }
    bool TakeProcessCalledFlag() override;

    // The parameter of the identifier in the slot's tables, or null (logged). outTableSize is the
    // size of the last table searched.
    static ParamInterface* FindParameter(ParamId inParamId, const SlotData& inSlotData, size_t& outTableSize);
    static ParamInterface* FindParameter(ParamId inParamId, const SlotData& inSlotData);
    // The view of a slot (below mSlotNb) in the live (0) or loading (1) set.
    SlotData MakeSlotData(uint32_t inSlot, uint8_t inTableSet = 0);

    // Re-announces the slots whose refresh is pending: slot 0 or kNoParamId means every slot in
    // order, any other slot only that one. Source 4 then finishes a preset load, which needs the
    // preset browser (std::runtime_error without it). Message thread (SlotRefreshes).
    void RefreshPendingSlots(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback = {});
    // The slot refresh: re-announces the slot's parameters to their listeners by the source's rules,
    // calling the callback between the host-visible and the internal ones; slots 1 and 2 bracket it
    // with their "PresetLoading" parameter. Clears the slot's refresh-pending flag.
    virtual void SetPresetLoadingParam(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback);

    // Leaves the running list; the last running controller destroys the shared look-and-feel and
    // image cache. Called by termination.
    void ShutdownJuceGUI();

    //--- Life of an instance (host calls, message thread).
    // Turns the constructed object into a working instrument; kResultFalse on every failure, after
    // which terminate still runs cleanly. A plain host's repeated call changes nothing.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // Undoes initialize in order; kResultFalse when a step threw (the SDK's termination and the GUI
    // shut-down still run).
    Steinberg::tresult PLUGIN_API terminate() override;
    // The function the MIDI files resolve parameter names with: slot x 1,000,000 + the name's
    // identifier in the slot's instrument of the caller's table set, all ones for an unknown name.
    JuceVelmoraLib::MidiConfigManager::ParamNameResolver GetFunParamNameToId(uint32_t inSlot);
    int32_t GetHostFamily() const noexcept { return mValuePath.GetHostFamily(); }
    // The bridge's host switches for the host code: the first off for Digital Performer, else the
    // second on for Live run directly by the host. Nothing without a bridge.
    static void AdaptBridgeToHost(ProcessDataManager* ioBridge, uint32_t inHostCode, bool inPlainHost) noexcept;
    const std::vector<std::string>& GetMidiControllerList() const noexcept { return mMidiControllerList; }
    OutputHWManager* GetOutputHWManager() const noexcept { return mHardware.GetManager(); }

    //--- Tasks for the editor, queued while none is open (message thread).
    using EditorTask = EditorTaskQueue::Task;
    // Queues a copy of the task (an empty one stays empty and is skipped when run).
    void DeferEditorTask(EditorTask inTask) { mDeferredEditorTasks.Push(std::move(inTask)); }
    // Queues the missing-files popup: it needs the preset browser controller when it runs.
    void DisplayMissingFilePopup();
    // Runs the queued tasks first in, first out, each removed before it runs; what a task queues
    // waits for the next call. A task that throws is logged and put back at the front for the next
    // call; the others still run. The editor's creation calls it once its components exist.
    void RunDeferredEditorTasks() { mDeferredEditorTasks.Run(*this); }
    size_t GetDeferredEditorTaskCount() const noexcept { return mDeferredEditorTasks.Size(); }

    //--- Parameter construction.
    // Builds the slot's parameter objects from the instrument's descriptors: an internal parameter
    // for every internal descriptor (identifier slot x 1,000,000 + index, top bit set) and a host
    // parameter for every host descriptor (slot x 1,000,000 + index; slot 0's go into the view's
    // parameter container, the others into the slot record), and resolves the slot's reserved
    // tables. Instrument 0 empties the slot. Rebuilding with the instrument the slot already holds
    // keeps the objects. Returns true. Runs on the thread that owns the view's table set.
    static bool CreateSlotParameters(SlotData& ioSlotData, ReservedParamIds* ioReserved, uint32_t inInstrumentId);
    // Reads the slot's actions file (slot 0: the controller's own; another slot: inName +
    // "_actions.xml" from the resource folders) and builds its actions into the slot record. Slots
    // 1 and 2 first lose the actions they had. An error is logged ("[XML] Error on parse file ")
    // and rethrown; the actions of a file that fails are not kept. Message thread.
    void CreateAndAddAllParamActions(SlotData& ioSlotData, const std::string& inName);
    // Builds the actions of every element of an actions file's root (read from inPath, its
    // constants already in ioShared) into the slot record: all of them, or none when one throws.
    void BuildActionsNode(SlotData& ioSlotData, const rapidxml::xml_node<char>& inRoot,
                          DeclarativeUI::BasicShared& ioShared, const std::string& inPath);
    // A load's table exchange of part inSlot: the part loses its actions and gets those of inName's
    // file (none for an empty name), built on the live tables the load filled. A file that fails
    // is logged and leaves the part without actions; the part's editor is pointed at its samples
    // manager. Message thread.
    void BuildLoadedPartActions(uint32_t inSlot, const std::string& inName);
    // The actions' name resolver of the slot: slot x 1,000,000 + the name's identifier in the
    // instrument the slot record holds when asked; all ones for an unknown name.
    static std::function<ParamId(const std::string&)> MakeParamNameResolver(const SlotData& inSlotData);

    //--- Groups and units of slot 0's host parameters.
    // The tree of groups and sections of the live host parameters of slot 0, with names shortened
    // by the words the tree shows. Message thread.
    std::vector<ParamGroup> BuildParamGroups();
    // Publishes the unit tree once: the root, a unit with a program list of 128 programs for each
    // of the 16 MIDI channels (when the program-change parameters exist), a unit per group and per
    // section of several; every host parameter of slot 0 is placed in its unit. A group entry
    // outside the parameter container throws std::out_of_range. Message thread.
    void CreateUnits();
    // Releases every unit and every program list, last first; the host then sees none.
    void RemoveAllUnits();
    // Gives each host parameter of the list the unit CreateUnits placed its index in. A preset load
    // exchanges the live list for the loading one: the units belong to the index, not the object.
    void PlaceHostParameterUnits(HostParameterList& ioList) const noexcept { mHostUnits.Place(ioList); }

    //--- Slot views, for the caller's table set (the loading set only on the preset loader's
    // thread during a load).
    // The view of a slot below mSlotNb (std::out_of_range beyond).
    SlotData GetSlotData(uint32_t inSlot);
    int32_t GetCurrentRecordSet() const override;
    // False and 0 for a slot beyond the records.
    bool SlotHasInstrument(uint32_t inSlot) const override;
    uint32_t GetSlotInstrumentId(uint32_t inSlot) const override;
    // The descriptor of the identifier in its slot's instrument; the default descriptor for a slot
    // beyond the records or an unknown parameter.
    const ParamDescriptor& GetParamDescriptor(ParamId inId) const override;

    // The identifier of the reserved parameter of that family and number in the slot, in the caller's
    // table set; none when the number or the slot is out of range or the instrument lacks it.
    std::optional<ParamId> GetReservedParamId(ReservedFamily inFamily, uint32_t inNumber,
                                              uint32_t inSlot) const override;
    // The names other parts of the system know these look-ups by. Mind that their "reserved
    // internal" is the mandatory internal family.
    std::optional<ParamId> GetReservedInstrumentParamId(uint32_t inNumber, uint32_t inSlot) const
    {
        return GetReservedParamId(ReservedFamily::kReservedInternal, inNumber, inSlot);
    }
    std::optional<ParamId> GetReservedHelperParamId(uint32_t inNumber, uint32_t inSlot) const override
    {
        return GetReservedParamId(ReservedFamily::kReservedInternal, inNumber, inSlot);
    }
    std::optional<ParamId> GetReservedVstParamId(uint32_t inNumber, uint32_t inSlot) const
    {
        return GetReservedParamId(ReservedFamily::kReservedHost, inNumber, inSlot);
    }
    std::optional<ParamId> GetReservedInternalParamId(uint32_t inNumber, uint32_t inSlot) const override
    {
        return GetReservedParamId(ReservedFamily::kMandatoryInternal, inNumber, inSlot);
    }

    //--- Parameter access for the GUI, in the caller's table set (message thread).
    // Throws like GetParamInterface.
    const ParamInterface& GetParamInterfaceConst(ParamId inId) const;
    // The parameter of the identifier in the caller's table set, or null (logged).
    ParamInterface* FindParamInCallerSet(ParamId inId) const;
    // The descriptor of the parameter in its slot's instrument; null when there is none.
    const ParamDescriptor* FindParamDescriptor(ParamId inId) const;
    // A null listener only looks the parameter up.
    ParamInterface& AddParamListener(ParamId inId, IParamListener* ioListener);
    // The reserved look-ups under the GUI's names: "internal" is the mandatory internal family,
    // "vst" the reserved host family and "instrument" the reserved internal family. The listener
    // forms answer whether the parameter exists; a removal of a listener never added changes nothing.
    bool AddReservedInternalParamListener(uint32_t inIndex, uint32_t inSlot, IParamListener* ioListener);
    bool RemoveReservedInternalParamListener(uint32_t inIndex, uint32_t inSlot, IParamListener* ioListener);
    bool AddReservedInstrumentParamListener(uint32_t inIndex, uint32_t inSlot, IParamListener* ioListener);
    bool RemoveReservedInstrumentParamListener(uint32_t inIndex, uint32_t inSlot, IParamListener* ioListener);
    // Null, never a throw, when the slot's instrument lacks it or its parameter is not there.
    const ParamInterface* GetReservedInstrumentParamInterfaceConst(uint32_t inIndex, uint32_t inSlot) const;
    ParamInterface* GetReservedInstrumentParamInterface(uint32_t inIndex, uint32_t inSlot);
    // std::out_of_range "ParamInterface for reserved internal <name> not found" (or "vst").
    const ParamInterface& GetReservedInternalParamInterfaceConst(uint32_t inIndex, uint32_t inSlot) const;
    const ParamInterface& GetReservedVstParamInterfaceConst(uint32_t inIndex, uint32_t inSlot) const;
    ParamInterface& GetReservedInternalParamInterface(uint32_t inIndex, uint32_t inSlot);
    ParamInterface& GetReservedVstParamInterface(uint32_t inIndex, uint32_t inSlot);
    bool HasReservedInternalParam(uint32_t inIndex, uint32_t inSlot) const
    {
        return GetReservedInternalParamId(inIndex, inSlot).has_value();
    }
    bool HasReservedVstParam(uint32_t inIndex, uint32_t inSlot) const
    {
        return GetReservedVstParamId(inIndex, inSlot).has_value();
    }
    // 1 while the calling thread loads a preset into the second table set, else 0.
    int32_t GetParamSetSelector() const { return GetCurrentRecordSet(); }
    // The error text of the slot's UI builder; std::runtime_error when the slot has none.
    const std::string& GetGuiErrorText(uint32_t inSlot) const;
    // The UI builder the slot's editor is built with, or null.
    DeclarativeUI::UIBuilder* GetUIBuilder(uint32_t inSlot) const;
    // Sets slot 0's "MIDI Controller" to 0 when the instrument has it.
    void ResetMidiControllerParam();
    bool AnyMacroHasTarget() { return mParamMappingMgr.HasMappedMacro(); }
    bool AnyMacroHasSpecialTarget() { return mParamMappingMgr.HasMacroMappedBelowNone(); }
    // The preset manager's current preset; an empty one without a preset manager.
    JuceVelmoraLib::PresetData GetCurrentPresetData() const;
    // A host-visible parameter's (slot 0's live list) discrete flag, item count and name; false,
    // outputs untouched and nothing logged, for an identifier without one.
    bool GetParamInfo(ParamId inId, uint8_t& outFlag, int32_t& outItemCount, std::string& outName) const;
    // The open editor view hears of the GUI's edit gestures and notified writes (owner token: the
    // widget's), when it listens to them.
    void NotifyGuiParamEditStarted(ParamId inId, uint64_t inOwnerToken);
    void NotifyGuiParamEditEnded(ParamId inId, uint64_t inOwnerToken);
    void NotifyGuiParamValueChanged(ParamId inId, uint64_t inOwnerToken);
    // The parameter whose value a parameter transfer copies; none in the base controller.
    virtual ParamId GetParamTransferSource() const { return kNoParamId; }
    // Whether the preset manager is loading a preset; false without one.
    bool IsPresetManagerBusy() const;
    // Slot 0's macros named and pointed at the parts (mode 1 or 2: the part just loaded), or only
    // macro inMacroIndex with inSingle; false for a single index beyond the macros.
    bool GenerateMacros(int32_t inMode, uint32_t inMacroIndex, int32_t inSingle);
    // Reads the slot's stored mappings back into the live state; with inSingle only macro inMacroIndex.
    void ReloadMacros(uint32_t inSlot, uint32_t inMacroIndex, uint32_t inSingle);
    // The preset manager reaches both through these.
    bool GenerateMacrosForPart(int32_t inPart, int32_t inMacro, bool inSingle) override;
    bool ReloadMacrosForPart(int32_t inPart, int32_t inMacro, bool inSingle) override;

    //--- Descriptor queries by parameter name ("_Slot" + k + "_" + name names slot k's parameter)
    // of an instrument. A text that names no parameter gives false and leaves the default output
    // untouched; an identifier beyond the slots is logged and answered from the default descriptor.
    bool HasParamDescriptor(std::string_view inText, uint32_t inInstrument) const;
    // Behaviour bit 0x400, 0x1, 0x2 (false for a program-change parameter) and 0x100; those with an
    // output write the descriptor's float default there.
    bool GetParamDescriptorFlag400(std::string_view inText, float* outDefault, uint32_t inInstrument) const;
    bool GetParamDescriptorFlag1(std::string_view inText, float* outDefault, uint32_t inInstrument) const;
    bool GetParamDescriptorFlag2(std::string_view inText, float* outDefault, uint32_t inInstrument) const;
    bool GetParamDescriptorFlag100(std::string_view inText, uint32_t inInstrument) const;

    //--- Values by identifier, in the caller's table set.
    float GetParamValue(ParamId inId) const override;
    float GetParamValueAndChanged(ParamId inId, bool& outChanged) const override;
    // The internal parameter of the identifier's index, whether or not its top bit is set.
    bool GetInternalParamData(ParamId inId, int32_t& outLength, const void*& outData, bool& outChanged) const override;
    const void* GetParamData(ParamId inId, size_t& outSize) const override;
    std::optional<float> GetParamFloatForSlot(ParamId inId, const SlotContext& inSlot) const override;
    bool GetParamValue(ParamId inId, int32_t& outKind, const void*& outData, size_t& outSize) const override;

    //--- Presets and services.
    bool InitDefaultPreset(const std::string& inBank) override;
    bool WantsSecondStateList(uint32_t inSlot) const override;
    ParamId GetPresetLoadingParamId(int32_t inRecordSet, uint32_t inSlot) const override;
    const PolyLimiter* GetPolyLimiter(uint32_t inSlot) const override;
    // Tells the preset browser the mode (0, 1 or 2) and locks the MIDI controller in mode 2
    // ("MIDI Controller Lock" 1), unlocks it in modes 0 and 1.
    void SetPresetBrowserMode(uint32_t inMode);
    // Keeps the connected MIDI controller's name in slot 0's preferences ("MidiController") and
    // tells the preset browser and the hardware-controller manager.
    void OnMidiControllerChanged(const std::string& inName);
    // A new remote command console over this controller, listening as "Tessary V2.control".
    std::unique_ptr<RemoteController> CreateRemoteController();
    // The console the stand-alone application asked for (its event 2); null until then.
    RemoteController* GetRemoteController() const noexcept { return mRemoteController.get(); }

    //--- IConsoleController: the rest of what the console asks (message thread).
    JuceVelmoraLib::IPresetManager* GetConsolePresetManager() const override { return mPresetManager; }
    DeclarativeUI::UIBuilder* GetMainUIBuilder() const override { return GetUIBuilder(0); }
    DeclarativeUI::ViewComp* GetConsoleRootView() const override;
    IPerformanceManager* GetConsolePerformanceManager() override;
    void CollectMacroParamIds(std::unordered_set<ParamId>& outIds) const override;
    bool GetMacroTarget(ParamId inSource, size_t inIndex, ParamId& outTarget) const override;
    // The stand-alone application registers itself as the notifier's receiver.
    bool HasStandaloneHost() const override { return GetListener() != nullptr; }
    void SendMidiToStandaloneHost(const uint8_t* inBytes, size_t inSize) override;
    void SetSmoothPresetTransition(bool inOn) override;

    //--- IActionController: what the slots' actions ask, in the caller's table set. An identifier
    // without parameter logs and throws std::out_of_range "ParamInterface " + id + " not found".
    ParamInterface& AddParamListener(ParamId inId, IParamListener& ioListener) override;
    ParamInterface& GetParamInterface(ParamId inId) override;
    DataBlock GetParamData(ParamId inId) const override;
    // A copy of the value through the value path below.
    void SetParamValue(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue) override;
    void SetParamValueIfChanged(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue) override;
    // The registration counter: one change source per action, from 13 on.
    ParamChangeSource TakeNextChangeSource() override;
    // While a preset loads (initialisation joins with its own issue).
    bool IsInitialising() const override;
    bool IsApplyingPresetAsState() const override;
    bool IsBuildingGui(uint32_t inSlot) const override;
    bool IsUndoingOrRedoing() const override;
    PresetSamplesSetup GetPresetSamplesSetup() const override;

    //--- IMidiAssignmentManager: the controller is its own MIDI configuration manager, on slot 0's
    // mandatory internal parameters "MIDI Assign", "CurrentParamIdSelectedForMidiCCAssignment" and
    // "ParamIdMidiAssignmentChanged" (all ones, and nothing written, without them).
    // Controller numbers: 128 aftertouch, 129 pitch bend.
    bool IsPitchBendController(int inCC) const override;
    bool IsAftertouchController(int inCC) const override;
    // 16 channels of 130 controllers.
    bool CheckAssignmentDimensions(int inNbChannels, int inNbControllersPerChannel) const override;
    bool IsMidiAssignModeOn() const override;
    void SetMidiAssignMode(bool inOn) override;
    uint32_t GetParamIdSelectedForMidiCCAssignment() const override;
    void SetParamIdSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag) override;
    uint32_t GetMidiAssignParamId() const override;
    // std::out_of_range "ParamInterface for reserved internal ParamIdMidiAssignmentChanged not found"
    // when the content lacks the parameter.
    uint32_t GetParamIdMidiAssignmentChangedParamId() const override;
    // The name of the parameter's descriptor in its slot's instrument; "" for a slot beyond the
    // records or an unknown parameter.
    std::string GetParamName(uint32_t inParamId) const override;

    //--- The value path. Every change, from any source and thread, ends here.
    // Off the message thread (when a message manager exists) the value is moved into a posted
    // message and true comes at once; on it the change is applied to the live tables. False for a
    // slot out of range or an unknown parameter.
    bool SetParamValue(uint32_t inSource, uint32_t inId, ParamValue& ioValue) override;
    // The controller's own change, which the macro manager uses where a rewrite of the value it
    // holds must not reach anyone: as above (posted as message kind 1 off the message thread), but a
    // value of the other sort is refused and the current value changes nothing.
    bool SetParamValueIfChanged(uint32_t inSource, uint32_t inId, ParamValue& ioValue);
    // The value under the parameter's name in the live slot's preferences (not yet written to disk).
    void KeepInSlotPreferences(uint32_t inSlot, const std::string& inName, const ParamValue& inValue);
    // The engine side's parameter queue: none (nullopt) until the processor part is joined to the
    // controller; otherwise whether the queue took the bytes.
    virtual std::optional<bool> PushParamDataToEngine(ParamId inId, const void* inData, size_t inSize);
    // The value's bytes (a float as its 4 bytes) into the engine's parameter queue; failures are
    // logged only.
    void SendParamDataToEngine(ParamId inId, const ParamValue& inValue);
    // The changes that follow a change of a float value while no part is linked to the edit: each is
    // applied with the change's own source. None in the base controller.
    virtual std::vector<std::pair<ParamId, float>> GetFollowUpChanges(ParamId /*inId*/, float /*inValue*/) const
    {
        return {};
    }
    // A change of a slot-0 parameter copied onto part 1 or 2 while that part's button is held: the
    // part's parameter of the same name takes the value as a controller-side edit, which reaches the
    // part's engine. False when the change is not a host parameter's, the part has no such
    // parameter or refuses the value.
    bool MirrorLinkedEdit(ParamId inId, const ParamValue& inValue, uint32_t inPart);
    // The slot-0 "VST3_CtrlAllSoundsOff" pulse (1 then 0) and the release of every on-screen
    // keyboard key that is down, all as controller-side edits.
    void StopAllSounds();
    // The value path's own flags (host family, initialising phase, stream binding).
    ParamValuePath& GetValuePath() noexcept { return mValuePath; }
    // Kinds 2 to 5 of the message listener: posted off the message thread, handled at once on it.
    void PostControllerEvent(int32_t inKind, uint32_t inValue, float inFloat);
    // The host parameter being applied from the host right now (-1: none); the MIDI output reads it.
    int32_t GetParamIdAutomation() const noexcept { return mValuePath.GetParamIdAutomation(); }
    // The host parameter of the open gesture (-1: none).
    int32_t GetEditedParamId() const noexcept { return mEditedParamId; }
    bool IsEditingParam() const override { return mEditedParamId != -1; }
    BaseControllerMessageListener& GetMessageListener() noexcept { return *mMessageListener; }
    // The preset manager the value path marks and asks; not owned. None until initialisation
    // builds one. The plug-in's preset manager is handed the hardware-controller manager.
    void SetPresetManager(JuceVelmoraLib::IPresetManager* inManager) noexcept;

    //--- Description edits and small operations (message thread).
    // Renames the parameter (empty: its descriptor's display name); a host parameter whose title
    // really changed asks the host to re-read the titles, outside loads and state restores.
    void SetParamName(ParamId inId, const std::string& inName);
    // The title the host shows for a host parameter (empty: its name), as its mapping names it;
    // look-ups by name still find the name. A title that really changed asks the host to re-read
    // the titles once the controller is initialised.
    void SetParamTitle(uint32_t inId, const std::string& inTitle) override;
    void SetParamDefault(ParamId inId, float inValue);
    // The parameter's mapping (host parameters only) and its descriptor's, which later builds of
    // the slot use; an identifier beyond the slots changes the fallback descriptor.
    void SetParamMapping(ParamId inId, const MappingTools::PotardMappingVariant& inMapping);
    // The parameter's own unit text and its descriptor's.
    void SetParamUnit(ParamId inId, const std::string& inUnit);
    // Moves a preset value into the parameter of the given tables when its kind and size suit the
    // descriptor; listeners are told later, by the parameter's pending mark. Refused: false, and
    // the value stays with the caller.
    // Hands the preset manager a new browser controller (the store's when inStore), which replaces
    // the one it held, and starts it; the test programs do not populate the database. Nothing
    // without a preset manager.
    void CreatePresetBrowser(const std::string& inDatabasePath, const std::vector<std::string>& inInstrumentNames,
                             bool inStore);
    //--- What the user is told of the preset library (message thread): in the editor's message
    // popup, now or once the editor exists; notices that wait for it are shown together.
    void ShowLibraryNotice(const std::string& inTitle, const std::string& inText);
    // "" while none waits for the editor.
    const std::string& GetWaitingLibraryNotice() const noexcept { return mLibraryNotices.GetWaitingText(); }
    // The store's catalogue refresh: the hook's source read into the store's controller; nothing
    // without a source or a store.
    void UpdatePurchasablePacks() override;
    // Where the store's catalogue comes from: by default the user data folder's "store".
    virtual std::unique_ptr<JuceVelmoraLib::ICatalogueSource> CreateCatalogueSource();
    static bool SetCompatibleParamValue(const SlotData& inContext, const ParamDescriptor& inDescriptor,
                                        ParamChangeSource inSource, ParamId inId, ParamValue&& ioValue);
    // Follows the MPE parameters of slot 0 into the controller's settings; true when one changed.
    bool UpdateMpeSettings(ParamId inId);
    bool GetMpeEnabled() const noexcept { return mMidiLearn.HostMidi().Mpe().mEnabled; }
    int32_t GetMpeGlobalChannel() const noexcept { return mMidiLearn.HostMidi().Mpe().mGlobalChannel; }
    int32_t GetMpeSlideController() const noexcept { return mMidiLearn.HostMidi().Mpe().mSlideController; }
    int32_t GetMpeNoteChannels() const noexcept { return mMidiLearn.HostMidi().Mpe().mNoteChannels; }
    // Writes the parameter (or every "savedinpreffile" one of the slot) to the slot's preferences
    // and saves them; a float of an "optimizesave" parameter back at its default leaves the file.
    bool SaveParamsToPreferences(uint32_t inSlot, std::optional<ParamId> inId);
    bool SaveParamsToPreferences(uint32_t inSlot) override { return SaveParamsToPreferences(inSlot, std::nullopt); }
    //--- IUnitInfo: MIDI channel k of the event input is unit k + 1.
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType inType, Steinberg::Vst::BusDirection inDir,
                                               Steinberg::int32 inBusIndex, Steinberg::int32 inChannel,
                                               Steinberg::Vst::UnitID& outUnitId) override
    {
        return HostParameterUnits::UnitOfEventChannel(inType, inDir, inBusIndex, inChannel, outUnitId);
    }

    //--- Edit gestures and the GUI's parameter controllers (message thread).
    // The parameter the host is told a gesture on inId is about (the macro manager's stand-ins).
    ParamId GetGestureTarget(ParamId inId) const;
    void BeginEdit(uint32_t inSource, uint32_t inId) override;
    void EndEdit(uint32_t inSource, uint32_t inId) override;
    bool SetParamValueInOwnGesture(uint32_t inSource, uint32_t inId, ParamValue& ioValue) override;
    // Adds the controller to the identifier's listeners once (-1 or null adds nothing) and returns
    // the next registration number either way.
    int32_t RegisterController(ParamId inId, IParamListener* ioController);
    // Removal for an identifier that still has a parameter; otherwise logged only.
    void UnregisterController(ParamId inId, IParamListener* ioController);
    void ChangeRegisteredController(IParamListener* ioController, ParamId inOldId, ParamId inNewId);

    //--- Undo (message thread).
    void SetUndoEnabled(bool inEnabled, bool inClearWhenDisabled) { mUndo.SetEnabled(inEnabled, inClearWhenDisabled); }
    bool IsUndoEnabled() const noexcept { return mUndo.IsEnabled(); }
    void AddUndoListener(JuceVelmoraLib::IUndoSystem::Listener* inListener) { mUndo.History().AddListener(inListener); }
    void RemoveUndoListener(JuceVelmoraLib::IUndoSystem::Listener* inListener)
    {
        mUndo.History().RemoveListener(inListener);
    }
    // Turns a change about to be stored into an undo step when its source and descriptor allow;
    // forced skips those checks (equal values still record nothing).
    void RecordParamChange(uint32_t inSource, ParamId inId, const ParamValue& inValue, bool inForced);
    // The next change of the identifier is not recorded (a target moved by its mapping source).
    void SkipNextUndoRecord(ParamId inId) { mUndo.SkipNext(inId); }
    // A whole preset change as one step: values, identity and the modified mark come back on undo.
    void BeginPresetChangeRecord(int32_t inKind) override;
    void EndPresetChangeRecord() override;
    // A load from the browser begins: the state from before the first one is kept.
    using BrowserLoadOrigin = UndoRecorder::BrowserLoadOrigin;
    void BeginBrowserLoad(int32_t inValue) override;
    const std::optional<BrowserLoadOrigin>& GetBrowserLoadOrigin() const noexcept
    {
        return mUndo.GetBrowserLoadOrigin();
    }

    //--- IParamListener: the controller listens to its own parameters. Its reactions to the reserved
    // parameters of slot 0, in one dispatch (message thread); a change no reaction takes may change
    // the NKS key colours. Rows that use the preset browser throw std::runtime_error "The preset
    // Browser Controller hasn't been created yet" without it.
    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    //--- Hardware browsing and part services (message thread).
    HardwareBrowsingServices& GetHardwareBrowsing() noexcept { return mHardwareBrowsing; }
    // The filter browsing wraps around at the ends with inWrap or the store's browser.
    void BrowseFilterFromHardware(int32_t inSteps, bool inWrap);
    // A browser view that is not on screen catches up with what the hardware browsed.
    void RefreshHiddenPresetBrowser();
    // Whether the browsing buttons ignore moves of the change source: sources 0, 5 and 11 are served.
    virtual bool IgnoresHardwareSource(uint32_t inSource) const;
    // The browser after CheckInitializationDone; std::runtime_error without a preset manager.
    JuceVelmoraLib::PresetBrowserController& ReadyBrowser();
    // True for a three-slot preset whose two parts have an instrument.
    bool IsMultiPartPreset() const;
    // Hardware part control goes to part 1, part 2 (both may be set).
    void SetHardwarePartRouting(bool inPart1, bool inPart2) noexcept
    {
        mReservedReactions.SetHardwarePartRouting(inPart1, inPart2);
    }
    // What the hardware reactions store.
    bool IsFilterPresetActive() const noexcept { return mReservedReactions.IsFilterPresetActive(); }
    bool IsFilterCategoryActive() const noexcept { return mReservedReactions.IsFilterCategoryActive(); }
    int32_t GetFrameLimit() const noexcept { return mReservedReactions.GetFrameLimit(); }
    // The current hardware controller's input port name to the stand-alone application (event 1),
    // then its output port name when it differs. Needs the MIDI output manager.
    void SendControllerPortNames();

    //--- NKS (the senders on the message thread; requests on the host's thread).
    // The item of a normalised value among n: min(n - 1, trunc(v x n)), at least 0; 0 for no items.
    static int32_t ItemIndex(float inValue, size_t inCount) noexcept;
    // For UpdateNKSKeyColours: every rule's parameters, as after the editor's creation.
    static constexpr ParamId kAllKeyColours = NKSKeyColours::kAll;
    // Sends the key colours that the changed reserved parameter decides (opcode 20 per key).
    void UpdateNKSKeyColours(ParamId inId) { mNKSKeyColours.Update(inId); }
    // A host that takes vendor-specific messages: the VST3 host's NKS interface, or a VST2 host that
    // answers the capability query.
    bool HostTakesVendorMessages() const;
    // Once the editor exists: every key colour, 500 ms later, for a host that takes them.
    void StartNKSColourTimer() { mNKSKeyColours.StartTimer(); }
    bool IsNKSColourTimerRunning() const { return mNKSKeyColours.IsTimerRunning(); }
    bool HandleNKSVendorSpecific(uint32_t inRequest, uint64_t inSize, void* inData);
    // 0 when the encoded metadata was written in one write; 1 for a null stream or a record the
    // writer refuses ("[NKS] Failed to write").
    int32_t GetNKSMetadata(Steinberg::IBStream* inStream);
    // The controllers 74, 71, 76, 77, 93, 18, 19 and 16 of the first MIDI channel in the "PemBrin 3"
    // configuration (else the default one), with their parameters' short or display names.
    std::vector<NKSParamEntry> GetNKSPerformanceParameters();
    // The host's pages of the parameter tree: "Master" first, each group's "Main" section first.
    std::vector<NKSGroup> GetNKSGroups();
    // Writes "<instrument>_NKS2.txt" on the desktop and shows the pages as a menu.
    void ShowNKS2Viewer() override;
    // The toolbar's "NKS2 Viewer " entry, through the preset manager.
    void DumpNks2Description() override { ShowNKS2Viewer(); }
    // The text of the NKS2 view (what ShowNKS2Viewer writes).
    std::string MakeNKS2Text();
    // Shows the NKS2 view's menu (asynchronously; the choice is not used).
    virtual void ShowNKS2Menu(juce::PopupMenu inMenu);

    //--- Stand-alone application and small queries (message thread).
    // The notifier's registration, then the ports, the pending values and the sample-rate range.
    void SetListener(JuceVelmoraLib::IStandaloneHostReceiver* inReceiver) override;
    // "Mono", "MonoInput" and "MonoOutput" (source 3); true when any of them exists.
    bool SetMonoMode(bool inInputMono, bool inOutputMono);
    // The process-wide product kind is 9.
    bool IsEffectProduct() const;
    // std::out_of_range for an instrument the descriptor table does not know.
    const ParameterDescriptors& GetMainInstrumentDescriptors() const;
    // Kept by the hardware-controller manager and written to "Hardware Display"; nothing without one.
    void ShowHardwareText(std::string_view inText) override { mHardware.ShowText(inText); }
    //--- IStandaloneHostListener
    void OnStandaloneHostEvent(int32_t inKind, const void* inData) override;
    //--- IPresetManager::IListener: the save light of a hardware controller follows the current preset
    // and the modified mark (refreshed), and lights up when a part changes (set); its browsing page
    // takes each new current preset. The manager's own event and the loading flag's end need nothing.
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetLoadingDone() override;
    // The first host value set after a load had the host read every value again: the host reads
    // them again once more (posted), since it may have set that value before it read them.
    void RestartAfterLateHostValue();
    // Has the host read every value again once its call has returned (one read for several asks):
    // after a late host value, and after one refused while a preset loads, which the host shows
    // though it does not play.
    void PostHostValuesReread();
    // Has the host read every value again (kParamValuesChanged), and notes whether it was asked
    // outside its own calls: on the plug-in's thread, after a load that ended there, a host that
    // takes the request on its own thread only queues it.
    void RequestHostValuesReread();
    void OnPresetPartChanged(const JuceVelmoraLib::PresetDataId& inId, int inSlot, int inPart) override;
    void OnPresetModifiedChanged() override;
    //--- IUndoSystemGetter
    JuceVelmoraLib::IUndoSystem& GetUndoSystem() override { return mUndo.History(); }

    //--- IPresetController: what the preset manager asks of the controller, in the caller's table
    // set. The rest of the face keeps its defaults until the controller has what it asks.
    void SetPresetLoadingFlag(bool inLoading) override;
    bool IsPresetLoadingFlagSet() const override { return mPresetLoading; }
    bool IsRestoringState() const override { return mStateRestore; }
    bool IsEngineChanging() const override { return mEngineBusy.load(); }
    JuceVelmoraLib::IUndoSystem* FindUndoSystem() override { return &mUndo.History(); }
    JuceVelmoraLib::IUndoSystemGetter* FindUndoSystemGetter() override { return this; }
    std::optional<uint32_t> FindParamIdByName(std::string_view inName, uint32_t inSlot) const override;
    std::optional<uint32_t> FindReservedInternalParamId(uint32_t inNumber, uint32_t inSlot) const override;
    // Host parameters first, then internal ones, each in descriptor order.
    std::vector<uint32_t> GetParamIds(uint32_t inSlot) const override;
    // Slot k's names carry "_Slot" + k + "_", the key presets store them under.
    std::optional<JuceVelmoraLib::PresetParamInfo> GetParamInfo(uint32_t inId) const override;
    bool GetParamPresetKey(uint32_t inId, std::string& ioKey, bool& outIsData, float& outDefault) const override;
    int32_t GetParamItemCount(uint32_t inId) const override;
    std::optional<float> GetParamFloat(uint32_t inId) const override;
    std::optional<std::string> GetParamBytes(uint32_t inId) const override;
    // The samples manager's archive of a sample choice.
    bool DescribeSampleValue(std::string_view inBytes, std::string& outText, int32_t& outFirst,
                             int32_t& outSecond) const override;
    bool SetParamFloat(uint32_t inId, float inValue, int32_t inSource) override;
    bool SetParamBytes(uint32_t inId, std::string_view inBytes, int32_t inSource) override;
    // Slot preferences of the live set; false for a slot beyond the records.
    bool GetStringPreference(std::string_view inKey, std::string& outValue, uint32_t inSlot) const override;
    void SetStringPreference(std::string_view inKey, std::string_view inValue, uint32_t inSlot) override;
    bool GetFloatPreference(std::string_view inKey, float& outValue, uint32_t inSlot) const override;
    void SetFloatPreference(std::string_view inKey, float inValue, uint32_t inSlot) override;
    // From the instrument's parameter description, which must have been read: the display name (the
    // name itself for a parameter it does not hold), and for a float parameter the display name and
    // the text of a stored value (FormatStoredValueText).
    std::string GetParameterDisplayName(int32_t inInstrumentKey, std::string_view inName) const override;
    std::optional<std::pair<std::string, std::string>> GetParameterDisplayNameAndValue(
        int32_t inInstrumentKey, std::string_view inName, float inValue, std::string_view inVersion) const override;
    // The mapping manager's flag: a mapping source or a macro name changed since the mappings loaded.
    bool IsMappingChanged() const override;
    // The parameter of slot 0's instrument whose display name is the text (host ones first); "".
    std::string GetParamNameFromDisplayName(std::string_view inDisplayName) const override;
    // The slot's instrument name with its version; "" for an empty slot or one beyond the records.
    std::string GetSlotInstrumentName(uint32_t inSlot) const override;
    // The controller's share of a preset's sample files in an export and an import, from the samples
    // description of the preset's instrument (slot 0's samples manager for the product's key);
    // nothing without one, so an import then writes none of the archive's files.
    void ExportPresetSamples(JuceVelmoraLib::PresetData& ioPreset,
                             std::vector<JuceVelmoraLib::PresetFileToExport>& ioFiles, bool inInApp) override;
    void ImportPresetSamples(JuceVelmoraLib::PresetData& ioPreset,
                             std::vector<JuceVelmoraLib::PresetFileToImport>& ioFiles) override;
    // Macro mappings whose range left 0..1 are remapped: the preset player's two parts (macro 0),
    // then slot 0 (macro 3). True when any was.
    bool RepairMacroValues(int32_t inInstrumentKey) override;
    // The mapping manager reads the current slot's stored targets back; true.
    bool LoadCurrentMappingSlot() override;
    // After the database changed, an unscoped browse recomputes its filters and their results.
    void NotifyPresetDatabaseChanged() override;
    // This product has no recommendation service, shows the characteristic sets, reads no System
    // Exclusive dump, keeps no product information record and has no player for a pack's demo song.
    bool AreRecommendationsAvailable() const override { return false; }
    bool HidesCharacteristicSets() const override { return false; }
    std::unique_ptr<JuceVelmoraLib::ISysexConverter> CreateSysexConverter() const override { return nullptr; }
    bool GetProductInformation(nlohmann::json& /*outInfo*/, int32_t /*inRecord*/) const override { return false; }
    void SetDemoSongUrl(std::string_view /*inUrl*/) override {}

    //--- Engines: the engine host, the process-data bridge and the slot mixer (message thread).
    // Declares the buses, builds the engine host, the bridge and the mixer (each replacing the
    // previous one), loads the engine libraries and reads the first engine's information (sample
    // rate range, optional buses). True when the engine host's checks and its loading succeeded;
    // the buses and the bridge exist in any case.
    bool InitProcessing();
    // The process-data bridge InitProcessing installs; a product may give its own.
    virtual std::unique_ptr<ProcessDataManager> CreateProcessDataManager();
    // Hands the instrument's engine stream parameters of the slot the addresses of the bridge's
    // display rings. Throws CException when two of them name the same stream.
    void BindEngineStreams(uint32_t inInstrumentId, uint32_t inSlot);
    // Gives every stream parameter of the instrument in the slot a null address again.
    virtual void UnbindEngineStreams(uint32_t inInstrumentId, uint32_t inSlot);
    // The preset load's steps: the engines' preparation and swap wait, the exchange of the tables
    // and the engine step with its fade hand-off (message thread, except the first step).
    PresetLoadSteps& GetLoadSteps() noexcept { return mLoadSteps; }
    // Turns what the engines reported since the last call into parameter changes (source 3); the
    // internal ones only while the slot's editor is shown. Nothing while a preset loads.
    void UpdateFromEngineOutputs() override;
    // Bit 0 of the slot's editor byte, which the editor sets while the slot's view is shown.
    bool IsEditorVisible(uint32_t inSlot) const noexcept { return mEditorVisibility.IsVisible(inSlot); }
    void SetEditorVisible(uint32_t inSlot, bool inVisible) noexcept { mEditorVisibility.SetVisible(inSlot, inVisible); }
    // The slot as the engine host sees it, over the live (0) or loading (1) tables; its tables stay
    // valid until the next call for the same slot. Message thread.
    SlotContext GetSlotContext(uint32_t inSlot, uint8_t inTableSet = 0);
    // Shows the unsupported sample-rate notice (when the editor's popup exists) and asks the host
    // to read the latency again; nothing while the rate is supported. Throws std::runtime_error
    // when the editor exists without its "MessagePopup".
    void NotifySamplerateUnsupported();
    bool IsSampleRateSupported() const noexcept { return mSampleRateSupported.load(std::memory_order_relaxed); }
    // Host blocks whose outputs held a NaN or an infinity, silenced by the output guard (diagnostics).
    uint64_t GetNonFiniteOutputBlocks() const noexcept
    {
        return mNonFiniteOutputBlocks.load(std::memory_order_relaxed);
    }
    // Host blocks whose processing threw, the engines' exceptions included: each went back to the
    // host silent and answered kResultFalse. The audio thread only counts them and keeps the text of
    // the first of each run; the message thread logs them (ReportFailedBlocks).
    uint64_t GetFailedBlocks() const noexcept { return mFailedBlocks.GetCount(); }
    // Message thread: one line for each run of failed blocks begun since the last report.
    void ReportFailedBlocks() { mFailedBlocks.Report(); }
    float GetMinSampleRate() const noexcept { return mMinSampleRate; }
    float GetMaxSampleRate() const noexcept { return mMaxSampleRate; }
    // Events 17 and 18 to the stand-alone application: the engines' lowest and highest rate.
    void SendSampleRateRange();
    PlugInsManager* GetPlugInsManager() const noexcept { return mPlugInsManager.get(); }
    ProcessDataManager* GetProcessDataManager() const noexcept { return mProcessDataManager.get(); }
    PlugInsMixer* GetPlugInsMixer() const noexcept { return mPlugInsMixer.get(); }
    // The controller's record of engine swaps and fades, which the mixer reads every block.
    const EngineTransitionRecord& GetTransitionRecord() const noexcept { return mTransition; }

    //--- IAudioProcessor and IComponent: the audio path.
    // Two-channel arrangements only.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    // Slot 0's engine lag as the last block or set-up left it.
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    // Message thread: asks the host to read the latency again (restart with the latency flag) when
    // it changed since the host last read it. The bridge's 20 ms drain calls it.
    void ReportLatencyChange();
    // Audio thread: counts a block that threw and keeps the text of the first of its run.
    void NoteFailedBlock(const char* inWhat, CallSite inWhere = CallSite::Here()) noexcept
    {
        mFailedBlocks.Note(inWhat, inWhere);
    }
    // Message thread: the rate clamped into the engines' range (an unsupported rate silences the
    // output and shows the notice), the block size, the display rings, the scratch and fade rates.
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    // Message thread: starts or stops the "Slot B" worker; deactivation ends every slot's swap.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    // Audio thread: swaps and fades, the mixer, silence while not ready, note activity and the
    // safety clip. Never allocates, locks, writes or throws.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;

    //--- IProcessDataController: the bridge's face.
    uint32_t GetSlotCount() const noexcept override { return mSlotNb; }
    uint32_t GetSlotInstrumentKey(uint32_t inSlot) const noexcept override;
    std::optional<float> GetInternalParamValue(ParamId inId) const noexcept override;
    // While learning, a moved control is the controller's to learn, not a value: the editor does
    // not take it, so neither does the sound.
    bool IsMidiAssignmentSuspended() const noexcept override { return mMidiLearn.Learn().IsActive(); }
    bool IsProcessing() const noexcept override { return mHostBlocks.IsProcessing(); }
    std::span<TransportRecord> GetTransportTable() noexcept override { return mTransportTable; }
    std::atomic<bool>& GetTransportResetFlag() noexcept override { return mTransportReset; }
    // The MIDI assignments answer from the MIDI core's published look-up and the macros from the
    // mapping manager's snapshot; the MIDI output drains the bridge's queues.
    IMidiAssignments* GetMidiAssignments() noexcept override { return &mMidiAssignmentsView; }
    IMacroTargets* GetMacroTargets() noexcept override { return &mParamMappingMgr.GetMacroTargets(); }
    IOutputMidiManager* GetOutputMidiManager() noexcept override { return mMidiOutput.GetManager(); }

    // The plug-in file's name from its path: the last element, without a leading "lib".
    static std::string PluginFileNameOf(std::string_view inPath);

    //--- The preset load's steps (message thread).
    // Exchanges the slot's live and loading tables after a load wrote the loading ones.
    void SwapLoadedSlotTables(uint32_t inSlot) override;
    // With commit: the slot's parameter tables, reserved tables and instrument change places
    // between the live and the loading set (slot 0 also exchanges the host's parameter containers);
    // queued notifications of the old tables are dropped and the load's pending flags end.
    void SwapSlotTables(uint32_t inSlot, bool inCommit) override;
    // Marks the slot (slot 0: every slot) for a refresh and runs the refresh of pending slots.
    void RequestSlotRefresh(uint32_t inSlot, int32_t inSource) override { mSlotRefreshes.Request(inSlot, inSource); }
    // Step 1, on the loader's thread: spare engines back to the cache (with a swap mode while the
    // host processes) and the unload of finished swaps. The slot's fade-out comes with the engine
    // step (SetSlotProcessingLock), and nothing waits for it.
    void PrepareEnginesForLoad(uint32_t inSlot) override;
    // Hands the instruments of slots whose engine change is pending (in the table set: 1 loading)
    // to the audio thread and waits at most 500 ms for the swap ("Timeout before end of engine
    // swap"), then unloads what finished; timer 0 unloads the rest. With the host not processing
    // the engines are exchanged here. The result only says that the call ended.
    uint32_t WaitEndOfEngineSwap(const std::array<uint32_t, 3>& inInstruments, int32_t inTableSet) override;
    uint32_t WaitEndOfSlotEngineSwap(uint32_t inSlot, uint32_t inInstrumentId, int32_t inTableSet) override;
    // Engines left in the spare records go to the engine cache, each under its slot's swap guard so
    // that the audio thread never exchanges the record meanwhile.
    void ReleaseSpareEngines() override;
    // Takes (lock) or gives back the slot's processing guard, slot 0 meaning every slot (slot 0
    // first); releasing slot 0 refreshes the multi-core switch from "MultiCore".
    //
    // While the host processes, an engine step takes no guard: its values are written down and
    // handed to the audio thread, which fades the slots out, gives the engines the values at the
    // bottom of the fade and lets the slots sound again (EngineStepHandOff). No caller waits for
    // the audio thread, and nothing waits for a timer.
    void SetSlotProcessingLock(bool inLock, uint32_t inSlot) override;
    // Hands the live values of the slot (slot 0: of every slot with an instrument) to the engines;
    // the caller holds the slot's processing guard, or the step goes to the audio thread. True
    // without an engine host.
    bool ApplyPresetToEngines(uint32_t inSlot) override;
    // The slots of an engine step handed to the audio thread and not yet run (bit per slot).
    uint32_t GetHandedOffSlots() const noexcept { return mStepHandOff.GetPendingSlots(); }
    // Whether the calling thread made the host's last process call: a host that renders on the
    // thread that calls the plug-in sends no block while one of its calls lasts.
    bool IsOnLastProcessThread() const noexcept { return mHostBlocks.IsLastProcessThread(); }
    // Whether the host is sending blocks: it called process and its next call is not overdue.
    bool AreHostBlocksComing() const noexcept { return mHostBlocks.AreBlocksComing(); }
    bool GetMultiCore() const noexcept { return mMultiCore.load(); }
    void SetMultiCore(bool inOn) noexcept { mMultiCore = inOn; }
    // The slot's mappings reload and the assign mode ends after a load; a loaded record that carries a
    // MIDI configuration (a state taken as a preset) makes it the current one.
    void ReloadSlotMidiSettings(uint32_t inSlot) override;
    // After a load into slot 0 every slot's samples manager checks its samples; else the slot's.
    void CheckAllSamples(uint32_t inSlot) override;
    void PrepareToSendToHardware(JuceVelmoraLib::PresetData& ioPreset, std::vector<FileToExport>& ioFiles,
                                 bool inConvert) override;
    // The sample-export description of an instrument: a live slot's samples manager (key 13 and the
    // first slot's instrument: slot 0), else the instrument's actions file. False without one.
    bool GetSampleExportHelperForInstrument(uint32_t inInstrumentKey, SampleExportHelper& outHelper);
    // The editor's missing-sample popup (when there is one) watches every slot's manager, which then
    // refreshes its samples.
    void HandSamplesManagersToEditor(DeclarativeUI::SShared& ioShared);
    // A manager made while the editor's GUI exists (a part's instrument loaded) is watched by its
    // missing-sample popup too.
    void HandSamplesManagerToPopup(SamplesManager* inManager);

    // Accessors for the members the other parts of the controller share.
    const std::string& GetParamXML() const noexcept { return mParamXML; }
    const std::string& GetParamActionsXML() const noexcept { return mParamActionsXML; }
    const std::string& GetMidiAssignmentsXML() const noexcept { return mMidiAssignmentsXML; }
    const std::string& GetGUIXML() const noexcept { return mGUIXML; }
    const std::string& GetAccessibilityStatePath() const noexcept { return mAccessibilityState.GetPath(); }
    const std::string& GetHostApplicationName() const noexcept { return mHostName; }
    const std::string& GetResourcesVersion() const noexcept { return mResourcesVersion; }
    EditorHost& GetEditorHost() noexcept { return mEditorHost; }
    EditorVisibility& GetEditorVisibility() noexcept { return mEditorVisibility; }
    ParamListenerRegistry& GetParamListenerRegistry() noexcept { return *mParamListenerRegistry; }
    ParamMappingMgr& GetParamMappingMgr() noexcept { return mParamMappingMgr; }
    JuceVelmoraLib::Performance::PerformanceManagerImpl& GetPerformanceManager() noexcept
    {
        return *mPerformanceManager;
    }
    SlotRecord& GetSlot(uint32_t inSlot, uint8_t inTableSet = 0);
    // The slot's preferences (a slot below the slot count).
    Preferences& GetPreferences(uint32_t inSlot) noexcept { return mSlotTables.Live()[inSlot].mPreferences; }
    const Preferences& GetPreferences(uint32_t inSlot) const noexcept
    {
        return mSlotTables.Live()[inSlot].mPreferences;
    }
    // The reserved tables of the table set (0 live, 1 loading), which a slot's parameter build fills.
    ReservedParamIds& GetWritableReservedParamIds(uint8_t inTableSet) noexcept
    {
        return GetReservedParamIds(inTableSet);
    }
    // The preset manager's load-state object; none until the preset manager exists, and then
    // every thread sees the live tables.
    virtual const JuceVelmoraLib::PresetLoadState* GetPresetLoadState() const;
    // The loader of an instrument's content; a product may give its own (initialize's main load and
    // each part's parameter file).
    virtual std::unique_ptr<ContentLoader> CreateContentLoader(uint32_t inInstrumentKey, bool inIsMainLoad,
                                                               std::vector<std::string> inMidiControllerNames);
    NKSHostNotifier& GetNKSHostNotifier() noexcept { return mNKSHostNotifier; }

    // Called on the audio thread after the slot's engine was exchanged; nothing to do here. What a
    // product's hook throws ends the block (process reports it and returns kResultFalse).
    virtual void OnSlotEngineSwapped(uint32_t /*inSlot*/) {}

protected:
    // The product's managers; initialize makes them. Each manager factory stores what it
    // makes (SetMidiOutputManager, SetOutputHWManager) and so destroys the manager it replaces.
    virtual void CreateOutputMidiManager();
    virtual void CreateOutputHWManager();
    // Whether the preset-pack store front replaces the browser; not in this controller.
    virtual bool UsesStoreBrowser() const { return false; }
    // Runs at the end of initialize's hardware steps; nothing here.
    virtual void OnHardwareInitialized() {}
    // The editor's preset browser shows its missing-files popup; nothing while no browser view is
    // built. std::runtime_error without a browser controller.
    virtual void ShowMissingFilesPopup();

    // Steps of initialize and terminate.
    // The preset database and its browser controller from the GUI description's "rootnode". True
    // when the library's task installs the factory content (before it fills the database); else
    // the caller installs it.
    bool SetUpPresetDatabase();
    // The default preset as state, or slot 0's values into its engines under the processing guard.
    void ApplyFirstState(SlotData& ioSlotData);
    // The MIDI configurations, the MIDI assignments file's controllers and the hardware display.
    void ConnectMidiConfiguration();
    // terminate's steps up to the SDK's termination; they stop at the first exception.
    void TerminateSteps();
    // The editor's root (slot 0's view component, kept across openings) and the notifier to the
    // stand-alone application of the editor view it is shown in (null while no editor is open).
    virtual bool HasGuiRoot() const { return mEditorHost.HasGuiRoot(); }
    virtual JuceVelmoraLib::StandaloneHostNotifier* GetGuiRootNotifier() { return mEditorHost.GetGuiRootNotifier(); }

    // The descriptor a parameter text names in the instrument (the default descriptor, logged, for
    // an identifier beyond the slots); null when the text names none.
    const ParamDescriptor* FindNamedDescriptor(std::string_view inText, uint32_t inInstrument) const;
    // The descriptor of a parameter in a slot that holds an instrument, or null.
    const ParamDescriptor* FindPresetDescriptor(uint32_t inId) const;
    // The same for the preset side's look-ups, whose keys are signed: null also where the default
    // descriptor would answer.
    const ParamDescriptor* FindDescribedParameter(int32_t inInstrumentKey, std::string_view inName) const;

    // Message kinds 2, 4 and 5 (state data, unsupported sample rate, mono or stereo default preset),
    // handled by the parts that own them.
    virtual void HandleControllerEvent(int32_t inKind, uint32_t inValue, float inFloat);
    // Message kind 5: the default preset of the mono (1), mono-to-stereo (0.5) or, in the host family
    // that asks for it, stereo (0) layout, unless the host already gave a state.
    void LoadMonoStereoDefaultPreset(float inValue);
    // A timer of the message listener fired (engine unload, hardware sync, editor focus, hardware
    // start); the parts that start them act here.
    virtual void OnControllerTimer(int inTimerId);

    // Destroyed last: the lock held while the members go (see the destructor).
    std::optional<HostCallScope> mTeardownScope;

    friend class BaseControllerMessageListener;

    // Shared so that a task posted to the message thread holds it only while it records, and finds
    // it gone once the controller is destroyed.
    std::shared_ptr<JuceVelmoraLib::Performance::PerformanceManagerImpl> mPerformanceManager;
    // The editor's frame timings go to the manager; outlives the view component.
    std::unique_ptr<JuceVelmoraLib::Performance::RenderStatisticsSink> mRenderStatisticsSink;
    std::unique_ptr<ParamListenerRegistry> mParamListenerRegistry;
    // The slots' live and loading records, slot 0's host-visible parameters of both sets and the
    // audio read guard. Declared early: destroyed after every member that may still hold one of them.
    SlotTables mSlotTables;
    static_assert(SlotTables::kSlotCount == mSlotNb);
    // The host's reads of slot 0's live host parameters; a part's parameter is looked up in the
    // caller's table set.
    HostParameterFace mHostParameterFace{mSlotTables.LiveHostParameters(),
                                         [this](ParamId inId) -> const ParamInterface*
                                         { return FindParamInCallerSet(inId); }};
    // The unit tree of slot 0's host parameters and the unit of each, by index (CreateUnits).
    HostParameterUnits mHostUnits{*this, mSlotTables};
    std::string mParamXML;
    std::string mParamActionsXML;
    std::string mMidiAssignmentsXML;
    std::string mGUIXML;
    AccessibilityStateFile mAccessibilityState;
    // Set while preset data is applied as the host's state.
    std::atomic<bool> mStateRestore{false};
    // A load had the host read every value again, and no host value has come since.
    bool mHostReadsValuesAgain = false;
    bool mHostRereadPosted = false;
    // The last time the host was asked to read every value again, it was outside its calls.
    bool mHostRereadAskedOutsideCalls = false;
    int32_t mEditedParamId = -1;
    int32_t mRegistrationCounter = kFirstRegistrationId;
    JuceVelmoraLib::IPresetManager* mPresetManager = nullptr;
    ParamMappingMgr mParamMappingMgr{*this, *this, *this};
    ParamValuePath mValuePath{*this};
    std::unique_ptr<ContentLoader> mContentLoader;
    // The hardware-controller manager and the host face it reaches the controller through.
    HardwareManagerLink mHardware{*this};
    // The controller names of the MIDI assignments file.
    std::vector<std::string> mMidiControllerList;
    // The MIDI controller initialize chose ("" without one).
    std::string mChosenMidiController;
    EditorTaskQueue mDeferredEditorTasks;
    // The preset library's notices that wait for the editor.
    LibraryNotices mLibraryNotices;
    // Set: initialize does not reload slot 0's mappings at its end. Nothing here sets it.
    bool mReloadInhibit = false;
    // MIDI learn's switch and the host's MIDI mapping, read by the host's calls on their threads.
    MidiLearnMapping mMidiLearn{*this};
    Steinberg::IPtr<Steinberg::FUnknown> mNKSHostInterface;
    NKSHostNotifier mNKSHostNotifier;
    NKSKeyColours mNKSKeyColours{*this};
    // The host's application name, or the name of the wrapper the controller runs in.
    std::string mHostName;
    uint32_t mInstrumentId = 0;
    UndoRecorder mUndo;
    int32_t panicParamId = -1;
    std::string mResourcesVersion;
    std::unique_ptr<DeclarativeUI::Signals> mSignals;
    // Slot 0's root view component, kept across editor openings, each slot's UI builder and the
    // editor view the host holds.
    EditorHost mEditorHost{*this, mRenderStatisticsSink.get()};
    // The root view component as the preset manager hands it on.
    class RootViewUpdater final : public JuceVelmoraLib::IControllerView
    {
    public:
        explicit RootViewUpdater(const BaseController& inController) : mController(inController) {}
        void UpdateView() override;

    private:
        const BaseController& mController;
    };
    mutable RootViewUpdater mRootViewUpdater{*this};
    static_assert(EditorHost::kSlotCount == mSlotNb);
    // The part GUIs inside the editor's root.
    PartEditors mPartEditors{*this};
    uint8_t mInitialStateResult = 1;
    std::atomic<bool> mRendering{false};
    // Set by the preset loader's thread, read by the host's calls.
    std::atomic<bool> mPresetLoading{false};
    std::atomic<bool> mEngineBusy{false};
    // Raised by the first block and never lowered: the preset library's task waits for it
    // (CreatePresetBrowser). Declared before the preset manager, which outlives no reader of it.
    std::atomic<bool> mHasPlayed{false};
    // Until then, the library's tasks of the other instances of the process give way too.
    JuceVelmoraLib::InstanceInTheMaking mInTheMaking{mHasPlayed};
    std::atomic<bool> mSampleRateSupported{true};
    // Counted by the audio thread's output guard; read by the diagnostics.
    std::atomic<uint64_t> mNonFiniteOutputBlocks{0};
    // Written by the audio thread's catch (NoteFailedBlock), reported by ReportFailedBlocks.
    FailedBlockLog mFailedBlocks;
    float mMinSampleRate = 44100.0f;
    float mMaxSampleRate = 384000.0f;
    std::array<std::vector<float>, 2> mScratchBuffers;
    std::array<float*, 2> mScratchChannels{};
    // A host block longer than the mixer takes runs as pieces of the mixer's largest block, each seen
    // through this (its room set at set-up and activation).
    std::unique_ptr<HostBlockPieces> mHostBlockPieces = std::make_unique<HostBlockPieces>();
    // Whether the host processes and a process call came, when its last block came, noted by every
    // process call, and the gap its set-up allows.
    HostBlockClock mHostBlocks;
    // What the engine step hand-off works on, and the hand-off of the engine steps that run at the
    // bottom of their slots' fades on the audio thread.
    ControllerStepHost mStepHost{*this};
    EngineStepHandOff mStepHandOff{mStepHost};
    static_assert(EngineStepHandOff::kSlotCount == mSlotNb);
    // A note came in; the engine feedback turns it into "MidiEvent" on the message thread.
    std::atomic<bool> mMidiEventPending{false};
    // Slot 0's "MidiEvent", read on the audio thread.
    std::atomic<ParamId> mMidiEventParamId{kNoParamId};
    std::atomic<bool> mMultiCore{false};
    // Each slot's editor shown; the engine feedback reads it.
    EditorVisibility mEditorVisibility;
    static_assert(EditorVisibility::kSlotCount == mSlotNb);
    std::array<TransportRecord, kTransportRecordCount> mTransportTable{};
    std::atomic<bool> mTransportReset{false};
    // Destroyed after the mixer that runs on them; the bridge before the engine host.
    std::unique_ptr<PlugInsManager> mPlugInsManager;
    std::unique_ptr<ProcessDataManager> mProcessDataManager;
    std::unique_ptr<PlugInsMixer> mPlugInsMixer;
    EngineTransitionRecord mTransition;
    // Slot 0's engine lag and the value the host was last given.
    EngineLatency mEngineLatency;
    // Slot 0's engine lag; on the thread that runs the engines, or while nothing processes.
    uint32_t ReadEngineLatency() const noexcept;

public:
    //--- The instrument's first state and the host's state (message thread).
    // Gives the slot's preference values to the parameters that keep per-slot values (those whose
    // kind and size suit), before initialisation also to slot 0's first engine; a "MIDI Channel"
    // value selects the MIDI channel. A slot above 0 without instrument is skipped.
    void ApplyPreferenceValues(uint32_t inSlot);
    // Sets "SlotActive1" + slot - 1 to 1 when the key is not 0, else 0 (slot 1 to 3).
    void SetSlotActive(uint32_t inSlot, uint32_t inInstrumentKey);
    // Registers the controller once as listener of its own reserved parameters (runs of several
    // identifiers only where the parameter exists).
    void SetUpSelfListening();
    // Chooses the MIDI controller among the matching devices, the stored name and the generic ones,
    // and selects it in "MIDI Controller" and the fallback MIDI configuration when it is one of the
    // parameter's items. The chosen name; none without "MIDI Controller".
    std::optional<std::string> ChooseMidiController();
    // Reads the accessibility file into "EnableAccessibility"; without a file, writes the
    // parameter's state to it. Nothing without the parameter.
    void SetUpAccessibility();
    // Writes "1" or "0" to the accessibility file (an unwritable file is left alone) and sets the
    // process-wide flag.
    void SaveAccessibilityState(bool inOn) { mAccessibilityState.Save(inOn); }
    // The last accessibility state read or written by any instance.
    static bool IsAccessibilityEnabled() noexcept { return AccessibilityStateFile::IsEnabled(); }
    // 0 until a "MIDI Channel" preference selects one.
    int32_t GetSelectedMidiChannel() const noexcept { return mMidiLearn.HostMidi().GetSelectedChannel(); }
    void SetSelectedMidiChannel(int32_t inChannel) noexcept { mMidiLearn.HostMidi().SetSelectedChannel(inChannel); }
    //--- The MIDI output to hardware controllers (message thread; MidiOutputLink).
    // Null until initialisation makes one.
    OutputMidiManager* GetMidiOutputManager() const noexcept { return mMidiOutput.GetManager(); }
    // Joins the manager to the controller's parameters and to the bridge, replacing the old one.
    void SetMidiOutputManager(std::unique_ptr<OutputMidiManager> inManager);
    // The old manager leaves the undo history's listeners; the new one shows the undo and redo
    // availability and joins them.
    void SetOutputHWManager(std::unique_ptr<OutputHWManager> inManager);
    // What the hardware-controller manager reaches the controller through; made on first use.
    IHardwareControllerHost* GetHardwareHost() { return mHardware.GetHost(); }
    // The output manager reads the controller descriptions of the MIDI assignments file, adds the
    // layout's RPN/NRPN actions, listens to their parameters and binds the control actions. A bad
    // description file is logged and leaves the manager without descriptions.
    void LoadMidiControllerDescriptions() { mMidiOutput.LoadControllerDescriptions(); }
    // Shut-down: the current controller's close actions, no more listening, then the manager goes.
    void ReleaseMidiOutputManager() { mMidiOutput.Release(); }
    // After an assigned controller moved a parameter: the editors refresh when the current
    // controller's description asks for it, and the hardware display echoes the value.
    void EchoAssignedChange(ParamId inTarget, int inCC, bool inHardwareMode, bool inApplied, float inValue);
    // Asks each slot's editor to show the parameters' values again (repaints its root view).
    virtual void RefreshSlotEditors();

    //--- MIDI learn, the assignment notices and the host's MIDI mapping (MidiLearnMapping; message
    // thread, except the mapping's answer).
    MidiLearnMapping& GetMidiLearn() noexcept { return mMidiLearn; }
    const MidiLearnMapping& GetMidiLearn() const noexcept { return mMidiLearn; }
    // Marks the configuration modified and assigns (cc -1 removes the parameter's assignments);
    // then stores the 24-byte notice in "ParamIdMidiAssignmentChanged" and, with inNotifyHost,
    // asks the host to reread its MIDI mapping unless a plain host of family 1 runs us.
    bool SetMIDICCAssigned(uint32_t inParamId, int inCC, int inChannel, bool inFallback, bool inNotifyHost) override;
    // The same notices for the one control taken off its parameter.
    bool UnassignCC(int inCC, int inChannel, bool inFallback, bool inNotifyHost) override;
    // The user selected a parameter (editor click or hardware): the macro assign toggle, then MIDI
    // learn's selection; inRemove drops its assignments, inSwitch turns learn on or off first.
    // Internal parameters cannot be learned (logged, nothing changes).
    void SetLastSelectedParameterId(ParamId inId, bool inRemove, bool inSwitch)
    {
        mMidiLearn.SetLastSelectedParameterId(inId, inRemove, inSwitch);
    }
    // A whole RPN/NRPN message: the fallback configuration's parameter for it and its value in the
    // MIDI output's RPN format; false when unassigned or the value does not convert.
    bool HandleRpnNrpn(ParamId& outId, ParamValue& outValue, const RpnMessage& inMessage)
    {
        return mMidiLearn.HandleRpnNrpn(outId, outValue, inMessage);
    }
    // Whether an identifier read from a MIDI configuration file or state text stays: a parameter of
    // slot 0, or any identifier of slots 1 and 2, whose instruments presets and the host's state give
    // only after the files are read at start.
    bool IsKnownParamId(uint32_t inParamId) const override;
    // Both also hand the current configuration to the MIDI output manager and bind its control
    // actions again (all of them, or those of the changed controller).
    void NotifyConfigChanged() override;
    void NotifyAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback, float inMin,
                                 float inMax) override;
    // Edits of an assignment mark the configuration modified before they change it.
    void SetCCRelative(bool inRelative, int inCC, int inChannel, bool inFallback) override;
    void SetCCRange(int inCC, int inChannel, bool inFallback, float inMin, float inMax) override;
    bool SetCCEditable(bool inValue, int inCC, int inChannel, bool inFallback) override;
    bool SetCCNonExclusive(bool inValue, int inCC, int inChannel, bool inFallback) override;
    // Deleting a configuration clears the learn selection first.
    void DeleteMidiConfig(const JuceVelmoraLib::MidiConfigId& inId) override;

    //--- The hardware controller's input conversions (message thread; HardwareInputConversions).
    // A relative encoder's value: its whole steps and the part of a step it holds. Generic
    // controllers step by the direction from the last value, others around 64/127 (the control is
    // re-centred, and the step accelerated).
    HardwareInputConversions::EncoderSteps DecodeEncoderSteps(ParamId inControl, float inValue);
    // Moves the parameter by (steps + fraction) / 127, at least one item, clamped to 0..1.
    void IncrementParamFromController(ParamId inId, int32_t inSteps, float inFraction);
    // A button's value as the controller that the MIDI output manager names means it: the
    // "DrovaNex" buttons in host code 10 (GetHostName) are momentary, a press flipping the parameter's
    // toggle, which is returned (0 or 1); other controllers and hosts keep the value.
    float DecodeButtonValue(const OutputMidiManager* inOutput, ParamId inId, float inValue) const;

    //--- The hardware controller's output port (message thread; OutputPortNotice).
    // Opens the port; when it fails and the current controller's description asks for it (in a
    // host of kind other than 7 and 11), shows the Retry/Cancel notice now or once the editor exists.
    void TryOpenMidiPort(const std::string& inPortName) { mPortNotice.TryOpenMidiPort(inPortName); }
    // The notice; nothing without the editor's message popup.
    void ShowMidiPortNotice(const std::string& inPortName) { mPortNotice.ShowMidiPortNotice(inPortName); }
    // Releases the controller port 50 ms later, unless the controller is gone by then.
    void ReleaseMidiController() { mPortNotice.ReleaseMidiController(); }
    // The slot-0 UI builder and its shared "MessagePopup" (null when the GUI has none that is a
    // message popup); the face stays valid until the next look-up.
    virtual bool HasMainUIBuilder() const { return mEditorHost.HasMainUIBuilder(); }
    virtual IMessagePopup* FindMessagePopup() { return mEditorHost.FindMessagePopup(); }
    // Delayed calls hold a weak copy and run only while the controller lives.
    std::weak_ptr<void> GetAliveToken() const { return mAliveToken; }
    // Runs the call now on the message thread; from another thread posts it there (in order, so
    // ahead of a preset load's step 2), only while the controller lives. Never waits.
    void RunOnMessageThreadInOrder(std::function<void(BaseController&)> inCall);
    // A scoped timer's reporter into the performance manager (none without one).
    std::function<void(std::string_view, std::string_view, float)> MeasureRecorder() const;

private:
    std::shared_ptr<int> mAliveToken = std::make_shared<int>(0);
    MidiAssignmentsView mMidiAssignmentsView{*this};
    HardwareInputConversions mHardwareInput{*this};
    OutputPortNotice mPortNotice{*this};

public:
    // Applies a record as the instrument's state: browser context, the modified mark (only with
    // inRestoreModified, once initialised) and the preset load. Consumes the reserved keys it
    // honours. The load's result; 0 when nothing was applied (no preset manager, a forbidden
    // instrument). std::runtime_error without the preset browser; the state-restore flag is
    // cleared in every case.
    int32_t setStateFromPresetData(JuceVelmoraLib::PresetData& ioRecord, bool inRestoreModified);
    bool ApplyPresetAsState(const JuceVelmoraLib::PresetData& inPreset) override;

    //--- The host's state (host calls; HostStateFace). The component's getState and setState carry
    // it; the edit controller has nothing of its own to keep, as one object is both.
    // getState: writes the current preset with its values, parts and the browser, modified and MIDI
    // context. kResultFalse when the capture failed (logged); what was written stays in the stream.
    Steinberg::tresult saveComponentState(Steinberg::IBStream* state) override;
    // setState: reads the stream into the state record and has it applied on the message thread (at
    // once when the caller is there). kInvalidArgument for no stream; kResultFalse for an empty one or
    // one that holds no state that reads whole, and then nothing of the current state changes.
    Steinberg::tresult loadComponentState(Steinberg::IBStream* state) override;
    // The edit controller's getState writes nothing.
    Steinberg::tresult saveControllerState(Steinberg::IBStream* state) override;
    // The edit controller's setState: nothing for an empty stream. Projects saved before the state
    // was split hold the whole state here too: it is read as the component's when the component's
    // setState has not brought one, and otherwise left (it is the same state).
    Steinberg::tresult loadControllerState(Steinberg::IBStream* state) override;
    // Only under our AU wrapper in FL: keeps the component half, merged by the next setState.
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    // Applies a restored record: the record as state, the saved MIDI controller (outside the
    // stand-alone application) and the record's MIDI configuration. Message kind 2 (HostStateRestore).
    void ApplyStateRecord(JuceVelmoraLib::PresetData& ioRecord) { mHostRestore.Apply(ioRecord); }
    // Selects the "MIDI Controller" item that matches a device name, ignoring case and a two-digit
    // number between spaces; the item 0 when none does. Tells the preset browser the name as given.
    void SelectMidiControllerByName(std::string_view inName) override;
    const JuceVelmoraLib::PresetData& GetStateData() const noexcept { return mHostState.GetRecord(); }
    uint32_t GetStateCallCount() const noexcept { return mHostState.GetCallCount(); }
    // Called after setState handed a state over; the base class does nothing with it.
    virtual void OnStateRestored() {}
    // Message kind 2 with its own copy of the record.
    void PostStateRecord(const JuceVelmoraLib::PresetData& inRecord);
    // getState, inside the host's call: when the host was last asked to read the values again
    // outside its calls, that request may still wait in its queue, and until then it shows values
    // other than the state's; it is asked once more, so that it shows them when the call returns.
    void RepeatHostRereadAskedOutsideCalls();

protected:
    // The MIDI output manager and its wiring into the parameters and the bridge.
    MidiOutputLink mMidiOutput{*this};
    // The host's state calls, the state record and whether a state arrived.
    HostStateFace mHostState{*this};
    // The message thread's side of a restore: the record applied, the saved MIDI controller and
    // the record's MIDI configuration.
    HostStateRestore mHostRestore{*this};

private:
    // What process does for each block the mixer takes: a handed-over engine step whose slots are
    // silent, the swap and fade passes, the mixer, the fades' advance, the latency read and the
    // silence rules. A host block runs through it once, or once per piece when it is longer than
    // the mixer takes or the fade before a handed-over step ends inside it (inFirstCut). False when
    // an engine's exception ended the block (a piece: the pieces after it are not played).
    bool RenderMixerBlock(Steinberg::Vst::ProcessData& ioData);
    bool RenderInPieces(Steinberg::Vst::ProcessData& ioData, Steinberg::int32 inFirstCut);
    // The samples until the fade before a handed-over engine step has silenced its slots; 0 without
    // such a step or once they are silent.
    Steinberg::int32 SamplesToHandedOffStep() const noexcept;
    // Room for the pieces' parameter queues: one per parameter the host may automate.
    void PrepareHostBlockPieces();
    void DeclareEngineBuses(const Processor::Info_V6& inInfo);
    // The descriptor that a description edit also changes; null when the slot's instrument has none.
    ParamDescriptor* GetEditableDescriptor(ParamId inId);
    // The controller's use of the logger: the first user in the process configures it, the last
    // one resets it. Declared last: taken after the other members are built, given back first.
    struct LoggerUse
    {
        LoggerUse();
        ~LoggerUse();
        LoggerUse(const LoggerUse&) = delete;
        LoggerUse& operator=(const LoggerUse&) = delete;
    };

    void PostBootFirstMessage();

    LoggerUse mLoggerUse;
    // The preset manager initialize makes (mPresetManager points to it); destroyed before the
    // members it reaches through the controller.
    std::unique_ptr<JuceVelmoraLib::PresetManager> mOwnedPresetManager;
    // Destroyed first: no message or timer reaches the members once they start to go.
    std::unique_ptr<BaseControllerMessageListener> mMessageListener;
    // Released by termination and the destructor before any member it reaches goes.
    std::unique_ptr<RemoteController> mRemoteController;
    HardwareBrowsingServices mHardwareBrowsing{*this};
    // The reserved-parameter reactions and their state; ParamChanged dispatches to them.
    ReservedReactions mReservedReactions{*this};
    // The parts' instrument switches.
    SlotInstrumentLoader mSlotInstrumentLoader{*this};
    // The engine swaps of process and of a load's wait, over the live slot records and the
    // transition record.
    SlotEngineSwaps mEngineSwaps{*this, mSlotTables.Live(), mTransition, mEngineBusy};
    static_assert(SlotEngineSwaps::kSlotCount == mSlotNb);
    // The preset load's steps over the slot tables, the engine step hand-off and the engine swaps.
    PresetLoadSteps mLoadSteps{*this, mSlotTables, mStepHandOff, mEngineSwaps, mHostBlocks.ProcessCalledFlag()};
    // The slots' refreshes over the live slot records' pending marks.
    SlotRefreshes mSlotRefreshes{*this, mSlotTables};
};

} // namespace Velmora::WrapperLib
