#pragma once

#include "jucevelmoralib/src/core/Midi/MidiConfig.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rapidxml {
template <class Ch> class xml_node;
template <class Ch> class xml_document;
} // namespace rapidxml

namespace Velmora::JuceVelmoraLib {

// The MIDI assignments of one plug-in instance: named configurations of CC, RPN and NRPN
// assignments (factory and user ones, one of them current and edited as a working copy), one
// controller layout per hardware controller (the current one answers for the controls the current
// configuration leaves free), MIDI learn, the ".prefmidi.xml" files and the state text, and the
// look-up and takeover of incoming control changes.
//
// Threads: everything runs on the message thread except FindAssignmentByCC and ComputeValueFromCC
// with context 1, which the audio thread calls. Those read an immutable copy of what the look-up
// needs, published through one atomic pointer after every change of the working copies; copies
// the audio thread may still be reading are freed later, on the message thread. The takeover
// memory, userConfigsLoaded and the global takeover mode are atomics.
class MidiConfigManager
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnMidiConfigChanged() = 0;
        virtual void OnParamSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag) = 0;
        virtual void OnMidiAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback, float inMin,
                                             float inMax) = 0;
        virtual void OnMidiAssignmentRangeChanged(int inCC, int inChannel, bool inFallback, float inMin,
                                                  float inMax) = 0;
        virtual void OnMidiAssignmentRelativeChanged(int inCC, bool inFallback) = 0;
        virtual void OnFallbackMidiConfigChanged() = 0;
    };

    using ConfigList = std::vector<MidiConfig>;
    // Parameter name -> identifier, all ones for an unknown name.
    using ParamNameResolver = std::function<uint32_t(std::string_view)>;
    using XmlNode = rapidxml::xml_node<char>;
    using XmlDocument = rapidxml::xml_document<char>;

    static constexpr int kNbMidiControllerNames = 16;
    static constexpr int kNbTakeoverContexts = 2; // 0: message thread, 1: audio thread

    MidiConfigManager();
    virtual ~MidiConfigManager();
    MidiConfigManager(const MidiConfigManager&) = delete;
    MidiConfigManager& operator=(const MidiConfigManager&) = delete;

    // Removes the configuration; deleting the current one selects {"Empty", factory}.
    virtual void DeleteMidiConfig(const MidiConfigId& inId);
    virtual void StoreMidiConfig(const MidiConfigId& inId, const MidiConfig& inConfig, bool inFallback);
    virtual int UpdateEditableAssignments(const MidiConfigId& inId, MidiConfig& ioFrom, bool inFallback);
    virtual bool HasMidiConfig(const MidiConfigId& inId) const;
    // The configuration, or the always empty blank one.
    virtual const MidiConfig& GetMidiConfig(const MidiConfigId& inId) const;
    virtual std::vector<std::string> GetMidiConfigNames(bool inFactory) const;
    virtual int GetNbMidiConfigs() const;
    // The working copy; read-only here so that the audio thread's copy is published after every change.
    virtual const MidiConfig& GetCurrentMidiConfig(bool inFallback) const;
    virtual const std::string& GetCurrentMidiConfigName() const;
    virtual void SetCurrentMidiConfigName(const MidiConfigId& inId);
    virtual bool SaveMIDIConfigs(const std::string& inPath, bool inFallback);
    virtual bool SaveAllMIDIConfigs();
    // Stores the configuration in the list, selects it and writes the file; returns whether the
    // configuration was in the list before.
    virtual bool SaveMidiConfigToFile(MidiConfig inConfig, const std::string& inPath, bool inToFactoryFile);
    virtual bool SaveMidiConfig(MidiConfig inConfig, bool inToFactoryFile);
    virtual bool LoadUserMIDIConfigs(bool inWithFactoryFile);
    virtual bool LoadMIDIConfigs(const std::string& inPath, bool inFactoryFile);
    virtual std::string GetCurrentMidiConfigAsXml() const;
    virtual bool SetCurrentMidiConfigFromXml(std::string_view inText);
    virtual bool ExportCurrentMIDIConfigOnFile(const std::string& inPath, std::string_view inName) const;
    virtual bool ImportMIDIConfigFromFile(const std::string& inPath, std::string& outName);
    virtual void SetCurrentFallbackMidiConfigName(std::string_view inName);
    virtual std::string GetCurrentFallbackMidiConfigName() const;
    virtual bool LoadFallbackMIDIConfigs(const std::string& inPath, const ParamNameResolver& inResolver,
                                         bool inUserFile);
    virtual bool HasFallbackMidiConfig(std::string_view inName) const;
    virtual void SetCCRelative(bool inRelative, int inCC, int inChannel, bool inFallback);
    virtual void SetCCRange(int inCC, int inChannel, bool inFallback, float inMin, float inMax);
    virtual bool SetCCEditable(bool inValue, int inCC, int inChannel, bool inFallback);
    virtual bool SetNrpnEditable(bool inValue, int inNumber, int inChannel, bool inIsNrpn, bool inFallback);
    virtual bool SetCCNonExclusive(bool inValue, int inCC, int inChannel, bool inFallback);
    virtual bool SetNrpnNonExclusive(bool inValue, int inNumber, int inChannel, bool inIsNrpn, bool inFallback);
    // MIDI learn (cc 0..129) or, with cc -1, unassignment of the parameter. inNotifyHost is the
    // edit controller's; it is not read here.
    virtual bool SetMIDICCAssigned(uint32_t inParamId, int inCC, int inChannel, bool inFallback, bool inNotifyHost);
    // Unassigns the one control cc on channel, whatever else drives its parameter: a row deleted
    // from the assignment list must not take the parameter's other controls with it. False when
    // the control drives nothing.
    virtual bool UnassignCC(int inCC, int inChannel, bool inFallback, bool inNotifyHost);
    virtual void NotifyConfigChanged();
    virtual void NotifyAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback, float inMin,
                                         float inMax);
    virtual int FindMidiConfig(const MidiConfigId& inId, const ConfigList& inList) const;
    virtual bool ContainsMidiConfig(const MidiConfigId& inId, const ConfigList& inList) const;
    virtual void StoreMidiConfigInList(const MidiConfigId& inId, const MidiConfig& inConfig, ConfigList& ioList);
    virtual int UpdateEditableAssignmentsInList(const MidiConfigId& inId, MidiConfig& ioFrom, ConfigList& ioList);
    virtual const MidiConfig& GetMidiConfigInList(const MidiConfigId& inId, const ConfigList& inList) const;
    virtual bool LoadMIDIConfigs(const std::string& inPath, bool inFallback, const ParamNameResolver& inResolver,
                                 bool inUserFile);

    // An edited factory configuration first becomes a user copy (its name, or the name with the
    // first free "_1".."_99"); then the working copy is marked modified.
    void SetCurrentConfigModified(bool inFallback);
    // Writes a modified working copy back into its list (appended when missing).
    void CommitCurrentConfig(bool inFallback);
    // The user's default configuration of that controller, else its family's factory default.
    void SelectDefaultConfigForController(std::string_view inControllerName);
    // The hardware controller in use: a name other than the stored one forgets every control's
    // take-over memory and takes up that controller's layout (none for a name without one).
    void SetControllerName(std::string_view inName);
    const std::string& GetControllerName() const noexcept { return mControllerName; }
    void SetTakeoverModeOnAllChannels(int inMode, int inCC);

    // The position of the name in the controller table; 0 (logged when not empty) for other names.
    static int GetMidiControllerIndex(std::string_view inName);
    // The name at that index ("" outside 0..15).
    static std::string_view GetMidiControllerName(int inIndex);
    // 0 generic, 1 "PemBrin 3", 2 "SorVik" (by substring, first match).
    static int GetControllerFamily(std::string_view inName);
    static std::string_view GetFamilyDefaultConfigName(int inFamily);
    static bool IsGenericControllerName(std::string_view inName);

    // Look-up and takeover (audio thread with context 1, message thread with context 0). Neither
    // allocates, locks nor logs on the normal path.
    CCAssignmentInfo FindAssignmentByCC(int inCC, int inChannel, bool inUseFallback) const noexcept;
    // cc + channel x 130; out-of-range input logs assertion lines (which may throw off the audio
    // thread, as the logger's assertion handling decides) and gives a value outside 0..2079.
    static int GetAssignableControllerIndex(int inMidiCC, int channel);
    // Which value to write for a control at x (already mapped into the assignment's range) when the
    // parameter is at ioValue: true and the value, or false and ioValue unchanged.
    bool ComputeValueFromCC(int inContext, int inCC, int inChannel, int inMode, float& ioValue, float inX);
    void ResetTakeoverState(int inCC, int inChannel);
    TakeoverState GetTakeoverState(int inContext, int inControllerIndex) const;

    // Reading and writing the ".prefmidi.xml" form.
    void GetMidiConfigsFromXmlDocument(ConfigList& outConfigs, const XmlNode* inFirstNode,
                                       const ParamNameResolver& inResolver) const;
    static void WriteMidiConfigNode(XmlDocument& ioDocument, XmlNode& ioParent, const MidiConfig& inConfig,
                                    bool inControllerLayout);

    // The files: factory configurations in the resources folder; the user's configurations and
    // layout edits in the "tmp" folder of the per-user data folder. "" when the folder is unknown.
    static std::string GetFactoryMidiConfigsPath();
    static std::string GetUserMidiConfigsPath();
    static std::string GetUserControllerConfigsPath();
    // The product's own controller layouts, appended to every fallback load when the file exists. The
    // edit controller sets it (the shared folder's "controllers" file named after the product).
    void SetProductLayoutsPath(std::string inPath) { mProductLayoutsPath = std::move(inPath); }

    void AddListener(IListener* inListener);
    void RemoveListener(IListener* inListener);

    void SetUserConfigsLoaded(bool inLoaded) noexcept { mUserConfigsLoaded.store(inLoaded); }
    bool AreUserConfigsLoaded() const noexcept { return mUserConfigsLoaded.load(); }
    int GetGlobalTakeoverMode() const noexcept { return mGlobalTakeoverMode.load(std::memory_order_relaxed); }
    void SetGlobalTakeoverMode(int inMode) noexcept { mGlobalTakeoverMode.store(inMode, std::memory_order_relaxed); }
    // The mode an assignment's take-over stands for: "global" is the global mode.
    int ResolveTakeoverMode(int inMode) const noexcept
    {
        return inMode == kTakeoverGlobal ? GetGlobalTakeoverMode() : inMode;
    }
    const std::string& GetUserDefaultConfigName(int inControllerIndex) const;
    void SetUserDefaultConfigName(int inControllerIndex, std::string_view inName);
    const MidiConfigId& GetDefaultMidiConfig() const noexcept { return mDefaultMidiConfig; }

    // Frees the published look-up copies that no reader can still hold.
    void CollectRetiredLookups();

protected:
    // Whether an identifier read from a file or a state text names a parameter; the interface
    // below asks GetParamName. Every identifier passes here.
    virtual bool IsKnownParamId(uint32_t inParamId) const;
    void NotifyParamSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag);

private:
    struct LookupTables;
    class LookupReader;
    struct AtomicTakeoverState;

    MidiConfig& WorkingCopy(bool inFallback) { return inFallback ? mCurrentFallbackConfig : mCurrentConfig; }
    ConfigList& List(bool inFallback) { return inFallback ? mFallbackConfigs : mConfigs; }
    // Publishes a fresh copy of what the look-up reads; called after every change of a working copy.
    void PublishLookup();
    void ResetAllTakeoverStates();
    AtomicTakeoverState* TakeoverSlot(int inContext, int inControllerIndex) const;
    bool SetNrpnFlag(bool NrpnAssignment::*inFlag, bool inValue, int inNumber, int inChannel, bool inIsNrpn,
                     bool inFallback);
    bool SetCCFlag(bool CCAssignment::*inFlag, bool inValue, int inCC, int inChannel, bool inFallback);
    // Before a save writes over a file whose text could not be read as configurations: renames it
    // to "<file>.invalid" (".invalid.2" and on when taken). False, with a log line, when it is there
    // and could not be renamed.
    bool KeepInvalidFileAside(const std::string& inPath);

    MidiConfig mBlankConfig;
    std::string mCurrentConfigName;
    ConfigList mConfigs;
    MidiConfig mCurrentConfig;
    MidiConfig mCurrentFallbackConfig;
    std::string mCurrentFallbackConfigName;
    ConfigList mFallbackConfigs;
    std::string mControllerName;
    std::atomic<bool> mUserConfigsLoaded{false};
    std::array<std::string, kNbMidiControllerNames> mUserDefaultConfigNames;
    MidiConfigId mDefaultMidiConfig;
    std::atomic<int> mGlobalTakeoverMode{kTakeoverNone};
    std::unique_ptr<AtomicTakeoverState[]> mTakeoverStates;
    std::vector<IListener*> mListeners;
    std::string mProductLayoutsPath;
    // The files whose last load could not read them: saving the lists over them would lose them.
    std::set<std::string> mUnreadFiles;
    // The files whose last load read text it could not take as configurations: a save keeps them aside.
    std::set<std::string> mInvalidFiles;

    std::atomic<const LookupTables*> mLookup{nullptr};
    mutable std::atomic<int> mLookupReaders{0};
    std::vector<const LookupTables*> mRetiredLookups;
};

// The manager with the operations that tie assignments to the host-side parameters: the edit
// controller implements them against its reserved parameters (and the widget editor with fixed
// answers).
class IMidiAssignmentManager : public MidiConfigManager
{
public:
    ~IMidiAssignmentManager() override = default;

    virtual bool IsPitchBendController(int inCC) const = 0;
    virtual bool IsAftertouchController(int inCC) const = 0;
    virtual bool CheckAssignmentDimensions(int inNbChannels, int inNbControllersPerChannel) const = 0;
    virtual bool IsMidiAssignModeOn() const = 0;
    virtual void SetMidiAssignMode(bool inOn) = 0;
    virtual uint32_t GetParamIdSelectedForMidiCCAssignment() const = 0;
    virtual void SetParamIdSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag) = 0;
    virtual uint32_t GetMidiAssignParamId() const = 0;
    virtual uint32_t GetParamIdMidiAssignmentChangedParamId() const = 0;
    virtual std::string GetParamName(uint32_t inParamId) const = 0;

protected:
    // Files and state texts may only assign parameters that exist.
    bool IsKnownParamId(uint32_t inParamId) const override { return !GetParamName(inParamId).empty(); }
};

} // namespace Velmora::JuceVelmoraLib
