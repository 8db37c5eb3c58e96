#pragma once

#include "Macros/ParamMappingMgr.h"

#include "FakeActionController.h"
#include "NeutralBaseController.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "Params/Undo/UndoSystem.h"
#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "basictools/testing/ResourcesFolderScope.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// Each instrument read in a test gets a key of its own: the descriptor table is process-wide.
inline uint32_t NewMappingInstrumentKey()
{
    static std::atomic<uint32_t> sNext{90000};
    return sNext++;
}

inline void WriteFile(const std::filesystem::path& inPath, std::string_view inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary).write(inText.data(), static_cast<std::streamsize>(inText.size()));
}

// The edit controller as the mapping manager reaches it: declared parameters with a real listener
// registry, reserved parameters found by their names in slot 0, and MIDI learn switches recorded.
class FakeMappingController : public FakeActionController,
                              public NeutralBaseController,
                              public JuceVelmoraLib::IMidiAssignmentManager
{
public:
    // Declares every parameter of the instrument in the slot, at its descriptor's default.
    void AddInstrument(uint32_t inSlot, uint32_t inKey)
    {
        const ParameterDescriptors& set = InstrumentParamDescArray::GetInstance().Get(inKey);
        uint32_t index = 0;
        for (const ParamDescriptor& descriptor : set.GetHostDescriptors())
            AddNamed(MakeParamId(inSlot, index++), descriptor, inSlot);
        index = 0;
        for (const ParamDescriptor& descriptor : set.GetInternalDescriptors())
            AddNamed(MakeParamId(inSlot, index++, true), descriptor, inSlot);
    }

    ParamId Id(std::string_view inName, uint32_t inSlot = 0) const
    {
        const auto found = mNames[inSlot].find(std::string(inName));
        if (found == mNames[inSlot].end())
            throw std::out_of_range("no parameter " + std::string(inName));
        return found->second;
    }

    int32_t Target(std::string_view inName, uint32_t inSlot = 0)
    {
        return GetParamInterface(Id(inName, inSlot)).GetValue().GetInt32();
    }
    void SetTarget(std::string_view inName, int32_t inTarget, uint32_t inSlot = 0)
    {
        SetParamValue(ChangeSource::kController, Id(inName, inSlot), ParamValue::FromInt32(inTarget));
    }
    void SetFloat(std::string_view inName, float inValue, ParamChangeSource inSource)
    {
        SetParamValue(inSource, Id(inName), ParamValue(inValue));
    }

    //--- IBaseController
    void LoadResources(const std::string& /*inPluginFileName*/) override {}
    uint8_t GetInitialStateResult() const override { return 1; }
    bool TakeProcessCalledFlag() override { return false; }
    std::optional<ParamId> GetReservedParamId(ReservedFamily inFamily, uint32_t inNumber,
                                              uint32_t inSlot) const override
    {
        const std::span<const std::string_view> names =
            inFamily == ReservedFamily::kReservedInternal ? GetReservedInternalNames()
            : inFamily == ReservedFamily::kReservedHost   ? GetReservedHostNames()
                                                          : GetMandatoryInternalNames();
        if (inNumber >= names.size() || inSlot >= mNames.size())
            return std::nullopt;
        const auto found = mNames[inSlot].find(std::string(names[inNumber]));
        if (found == mNames[inSlot].end())
            return std::nullopt;
        return found->second;
    }

    void SetParamTitle(uint32_t inId, const std::string& inTitle) override { mTitles[inId] = inTitle; }

    //--- IMidiAssignmentManager
    bool IsPitchBendController(int inCC) const override { return inCC == 129; }
    bool IsAftertouchController(int inCC) const override { return inCC == 128; }
    bool CheckAssignmentDimensions(int /*inChannels*/, int /*inControllers*/) const override { return true; }
    bool IsMidiAssignModeOn() const override { return mMidiLearn; }
    void SetMidiAssignMode(bool inOn) override { mMidiLearn = inOn; }
    uint32_t GetParamIdSelectedForMidiCCAssignment() const override { return mLearnTarget; }
    void SetParamIdSelectedForMidiCCAssignment(uint32_t inParamId, bool /*inFlag*/) override
    {
        mLearnTarget = inParamId;
    }
    uint32_t GetMidiAssignParamId() const override { return kNoParamId; }
    uint32_t GetParamIdMidiAssignmentChangedParamId() const override { return kNoParamId; }
    std::string GetParamName(uint32_t inParamId) const override { return GetParamDescriptor(inParamId).mName; }

    bool mMidiLearn = true;
    uint32_t mLearnTarget = 7;
    std::map<uint32_t, std::string> mTitles;

private:
    void AddNamed(ParamId inId, const ParamDescriptor& inDescriptor, uint32_t inSlot)
    {
        AddFromDescriptor(inId, inDescriptor);
        mNames[inSlot][inDescriptor.mName] = inId;
    }

    std::array<std::map<std::string, ParamId>, 3> mNames;
};

// Starts the manager with one instrument in all three slots (slot 0 last: it stays the current slot)
// and marks it ready.
inline void InitializeThreeSlots(ParamMappingMgr& ioManager, JuceVelmoraLib::IPresetManager* inPresetManager,
                                 uint32_t inKey)
{
    ASSERT_TRUE(ioManager.Init(inPresetManager, inKey));
    const uint32_t instruments[] = {inKey};
    for (const uint32_t slot : {1u, 2u, 0u})
    {
        ASSERT_TRUE(ioManager.InitializeSlot(slot, inKey, instruments));
        ioManager.ActivateStagingSet(slot);
    }
    ioManager.SetReady(true);
}

// Reads a contents file through the real loader into a new instrument key, or into the key given
// (a key of the instrument table, for what the mapping tables keep per instrument). Processor names
// are process-wide too: "@KEY@" in the text becomes the key.
inline uint32_t ReadInstrument(const Velmora::Testing::TempFolder& inFolder, std::string_view inContents,
                               std::optional<uint32_t> inKey = std::nullopt)
{
    const uint32_t key = inKey.value_or(NewMappingInstrumentKey());
    const std::filesystem::path path = inFolder / ("contents_" + std::to_string(key) + ".xml");
    std::string text(inContents);
    Velmora::ReplaceAll(text, "@KEY@", std::to_string(key));
    WriteFile(path, text);
    ContentLoader loader(key, true, {});
    if (loader.Load(path.string(), "Host") != MultiThreadLoader::kSucceeded)
        throw std::runtime_error("the contents file did not load");
    return key;
}

// inMacros macros of inMappings mappings each (amount, a one-step envelope, base, total, minimum
// and maximum per mapping), two knobs mapped through "__Mapped__", Cutoff, Resonance, a two-item
// Mode, "Macro Edited" and "MapControllerTab". With inLineEnvelopes each envelope has an end point
// too ("EnvXEnd", "EnvYEnd"): the line from (0, 0) to (1, 1), one segment in use, as the product's
// macros have.
inline std::string MacroInstrumentContents(int inMacros = 2, int inMappings = 2, bool inLineEnvelopes = false)
{
    std::string host = R"(<param name="Knob1" mappable="1" mapping_param="__Mapped__"/>)"
                       R"(<param name="Knob2" mappable="1" mapping_param="__Mapped__"/>)"
                       R"(<param name="Cutoff"/><param name="Resonance"/>)"
                       R"(<param name="Mode"><item text="a"/><item text="b"/></param>)";
    std::string internal = R"(<param name="MapControllerTab" transmittedtoprocessor="0" defaultvalnorm="0"/>)"
                           R"(<param name="Macro Edited" transmittedtoprocessor="0">)";
    for (int m = 1; m <= inMacros; ++m)
        internal += "<item text=\"" + std::to_string(m) + "\"/>";
    internal += "</param>";
    for (int m = 1; m <= inMacros; ++m)
    {
        const std::string macro = "Macro " + std::to_string(m);
        const std::string family = "Macro" + std::to_string(m) + "_Mapped";
        host += R"(<param name=")" + macro + R"(" mappable="1" mapping_param=")" + family + R"(" nb_mapping=")" +
                std::to_string(inMappings) + R"("/>)";
        internal += R"(<param name="MacroName)" + std::to_string(m) +
                    R"(" transmittedtoprocessor="0" is_macro_name_param="1" datasize="32" datainittype="string")"
                    R"( datainitval="Macro"/>)";
        for (int i = 0; i < inMappings; ++i)
        {
            const std::string index = std::to_string(i);
            const std::string common =
                R"(" transmittedtoprocessor="0" mappable_param=")" + macro + R"(" mapping_index=")" + index + R"(")";
            const std::string prefix = std::to_string(m) + "_" + index;
            internal += R"(<param name=")" + family + index +
                        R"(" transmittedtoprocessor="0" is_mapping_param="1")"
                        R"( mappable_param=")" +
                        macro + R"("/>)";
            internal += R"(<param name="Amount)" + prefix + common + R"( is_mapping_amount_param="1"/>)";
            if (inLineEnvelopes)
            {
                internal += R"(<param name="EnvCount)" + prefix + common +
                            R"( is_mapping_amount_env_param="1" default_item="1">)"
                            R"(<item text="1"/><item text="2"/></param>)";
                internal += R"(<param name="EnvX)" + prefix + common + R"( is_mapping_amount_env_param="1"/>)";
                internal += R"(<param name="EnvXEnd)" + prefix + common +
                            R"( is_mapping_amount_env_param="1" defaultvalnorm="1"/>)";
                internal += R"(<param name="EnvY)" + prefix + common + R"( is_mapping_amount_env_param="1"/>)";
                internal += R"(<param name="EnvYEnd)" + prefix + common +
                            R"( is_mapping_amount_env_param="1" defaultvalnorm="1"/>)";
            }
            else
            {
                internal += R"(<param name="EnvCount)" + prefix + common +
                            R"( is_mapping_amount_env_param="1">)"
                            R"(<item text="1"/></param>)";
                internal += R"(<param name="EnvX)" + prefix + common + R"( is_mapping_amount_env_param="1"/>)";
                internal += R"(<param name="EnvY)" + prefix + common + R"( is_mapping_amount_env_param="1"/>)";
            }
            internal += R"(<param name="Base)" + prefix + common + R"( is_mapping_basevalue_param="1"/>)";
            internal += R"(<param name="Total)" + prefix + common + R"( is_mapping_totalvalue_param="1"/>)";
            internal += R"(<param name="Min)" + prefix + common + R"( is_mapping_minvalue_param="1"/>)";
            internal += R"(<param name="Max)" + prefix + common + R"( is_mapping_maxvalue_param="1"/>)";
        }
    }
    return R"(<?xml version="1.0"?><rootnode version="1.0.0" quill_bay_params="1">)"
           R"(<processor instance="Synth@KEY@" libname="synth" libpath="."/><vst>)" +
           host + "</vst><internal>" + internal + "</internal></rootnode>";
}

// The product's default macros: macro 1 drives Cutoff (range 0.2..0.8) and Resonance, and takes
// its name from the parameter "Mode" names; macro 2 has no destination.
inline std::string DefaultMacrosMappingFile()
{
    const std::string product = GetInstrumentNameFromKey(kProductInstrumentKey, false);
    return R"(<?xml version="1.0"?><rootnode><param name="__Mapped__" dest_slot="current">)"
           R"(<dest name="Cutoff"/><dest name="Resonance"/></param>)"
           R"(<param name="PerInstrument" dest_slot="current"><instrument name=")" +
           product +
           R"("><dest name="Cutoff"/><defaultmappingmacro>)"
           R"(<macro name="Bright"><dest name="Cutoff" min="0.2" max="0.8"/><dest name="Resonance"/></macro>)"
           R"(<macro name="Empty"/></defaultmappingmacro></instrument></param></rootnode>)";
}

// For assign mode: MacroInstrumentContents (inMacros) with the mode's own parameters, "Sweep", a
// source of one mapping ("SweepMap") that may drive Cutoff or Resonance, a parameter the host may
// not automate ("Level Meter") and an internal "Voice Memory". With AssignModeMappingFile.
inline std::string AssignModeInstrumentContents(int inMacros)
{
    std::string contents = MacroInstrumentContents(inMacros);
    Velmora::ReplaceAll(contents, "</vst>",
                        R"(<param name="Sweep" mappable="1" mapping_param="SweepMap"/>)"
                        R"(<param name="Level Meter" vstnoflag="1"/></vst>)");
    Velmora::ReplaceAll(contents, "</internal>",
                        R"(<param name="SweepMap" transmittedtoprocessor="0" is_mapping_param="1")"
                        R"( mappable_param="Sweep"/>)"
                        R"(<param name="MapAssignModeOn" transmittedtoprocessor="0" defaultvalnorm="0"/>)"
                        R"(<param name="CurrentMapAssignTargetParamId" transmittedtoprocessor="0"/>)"
                        R"(<param name="Voice Memory" transmittedtoprocessor="0"/></internal>)");
    return contents;
}

inline std::string AssignModeMappingFile()
{
    std::string file = DefaultMacrosMappingFile();
    Velmora::ReplaceAll(file, "</rootnode>",
                        R"(<param name="SweepMap" dest_slot="current"><dest name="Cutoff"/>)"
                        R"(<dest name="Resonance"/></param></rootnode>)");
    return file;
}

// A browser controller that records the displayed parts the mapping manager tells it.
class PartRecordingBrowser final : public JuceVelmoraLib::PresetBrowserController
{
public:
    PartRecordingBrowser() : PresetBrowserController("", nullptr, {}) {}
    bool SelectPart(int32_t inPart) override
    {
        mSelectedParts.push_back(inPart);
        return true;
    }
    int32_t OnPartReloaded(int32_t inPart) override
    {
        mReloadedParts.push_back(inPart);
        return 0;
    }
    std::vector<int32_t> mSelectedParts;
    std::vector<int32_t> mReloadedParts;
};

// Counts the updates it is asked for.
struct CountingControllerView : JuceVelmoraLib::IControllerView
{
    void UpdateView() override { ++mUpdates; }
    int mUpdates = 0;
};

// A preset manager with an undo history on a clock of the test's own, and a browser controller.
struct UndoPresetManager : Velmora::JuceVelmoraLib::IPresetManager
{
    UndoPresetManager()
        : mUndo([this](Velmora::JuceVelmoraLib::UndoSystem::Task inTask) { mTasks.push_back(std::move(inTask)); },
                [this] { return mNowNs; })
    {
        auto browser = std::make_unique<PartRecordingBrowser>();
        mBrowser = browser.get();
        SetPresetBrowserController(std::move(browser));
    }
    Velmora::JuceVelmoraLib::IUndoSystem* GetUndoSystem() override { return &mUndo; }
    // Moves the clock past the history's quiet and merge windows.
    void Later() { mNowNs += 5'000'000'000; }
    void RunTasks()
    {
        while (!mTasks.empty())
        {
            auto task = std::move(mTasks.front());
            mTasks.pop_front();
            task();
        }
    }

    int64_t mNowNs = 0;
    PartRecordingBrowser* mBrowser = nullptr;
    std::deque<Velmora::JuceVelmoraLib::UndoSystem::Task> mTasks;
    Velmora::JuceVelmoraLib::UndoSystem mUndo;
};

// A selector that shows nothing and takes no click. Fakes derive from it and answer only what
// their tests look at.
struct NeutralMappedSelector : IMappedSelector
{
    void ClearMappingText() override {}
    void SetMappingText(const std::string& /*inText*/, bool /*inFlag*/) override {}
    int64_t GetMappingIndex() const override { return 0; }
    bool ShowsPrefix() const override { return false; }
    void SetMapped(bool /*inMapped*/) override {}
    void SetNbDiscretizationSteps(int32_t /*inSteps*/) override {}
    void SetBipolar(bool /*inBipolar*/) override {}
    bool IsClickable() const override { return false; }
    void EnableClick(bool /*inOn*/) override {}
    void RefreshMacroPart() override {}
};

// A macro panel that ignores everything the manager tells it. Fakes derive from it and record only
// what their tests look at.
struct NeutralMacroPanelView : IMacroPanelView
{
    void RebindAfterSlotCleared(uint32_t /*inSlot*/) override {}
    void Refresh() override {}
    void RepaintView() override {}
    void QuitAssignMode() override {}
    void UpdateMacroControlsEnabled() override {}
    void OpenEditViewPanel(int /*inSlot*/) override {}
    void OpenMacroPanel() override {}
    void CloseMacroPanel() override {}
};

using Velmora::Testing::ResourcesFolderScope;

} // namespace Velmora::WrapperLib::Testing
