// Feeds arbitrary bytes to the readers of the MIDI configuration form: the state text, and the same
// bytes as a file read as the user's configurations, as controller layouts (shipped and the user's
// edits), as the factory configurations and as an import. Whatever the bytes, the readers must answer
// without a crash, a hang or undefined behaviour; what they accept must hold only controls and
// channels in range, be found by the look-up, and settle after one write-and-read.

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include "FuzzCheck.h"
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace Velmora::JuceVelmoraLib;

// Identifiers below 256 are parameters.
class FuzzedManager : public IMidiAssignmentManager
{
public:
    bool IsPitchBendController(int inCC) const override { return inCC == 128; }
    bool IsAftertouchController(int inCC) const override { return inCC == 129; }
    bool CheckAssignmentDimensions(int, int) const override { return true; }
    bool IsMidiAssignModeOn() const override { return false; }
    void SetMidiAssignMode(bool) override {}
    uint32_t GetParamIdSelectedForMidiCCAssignment() const override { return kNoMidiParamId; }
    void SetParamIdSelectedForMidiCCAssignment(uint32_t, bool) override {}
    uint32_t GetMidiAssignParamId() const override { return kNoMidiParamId; }
    uint32_t GetParamIdMidiAssignmentChangedParamId() const override { return kNoMidiParamId; }
    std::string GetParamName(uint32_t inParamId) const override
    {
        return inParamId < 256 ? "P" + std::to_string(inParamId) : std::string();
    }
};

using Velmora::Fuzz::Check;

// "P<n>" is parameter n, as the edit controller's resolver answers for the layouts' "param" names.
MidiConfigManager::ParamNameResolver Resolver()
{
    return [](std::string_view inName)
    {
        uint32_t id = kNoMidiParamId;
        if (inName.size() < 2 || inName.front() != 'P' ||
            std::from_chars(inName.data() + 1, inName.data() + inName.size(), id).ptr !=
                inName.data() + inName.size() ||
            id >= 256 || inName != "P" + std::to_string(id))
            return kNoMidiParamId;
        return id;
    };
}

void CheckTables(const MidiConfig& inConfig)
{
    Check(inConfig.mName.size() <= MidiConfig::kMaxNameLength);
    for (const auto& [key, entry] : inConfig.mCCAssignments)
        Check(key >= 0 && key < MidiAssignmentConfig::kNbAssignableControllers &&
              (entry.mParamId == kNoMidiParamId || entry.mParamId < 256) && entry.mMin <= 127 && entry.mMax <= 127);
    for (const MidiConfig::NrpnTable* table : {&inConfig.mRpnAssignments, &inConfig.mNrpnAssignments})
        for (const auto& [key, entry] : *table)
            Check(key >= 0 && key < MidiAssignmentConfig::kNbChannels * MidiAssignmentConfig::kNbRpnNumbers &&
                  (entry.mParamId == kNoMidiParamId || entry.mParamId < 256) &&
                  entry.mMin <= MidiAssignmentConfig::kMaxRpnValue && entry.mMax <= MidiAssignmentConfig::kMaxRpnValue);
}

void CheckLists(const FuzzedManager& inManager)
{
    for (const bool factory : {false, true})
        for (const std::string& name : inManager.GetMidiConfigNames(factory))
            CheckTables(inManager.GetMidiConfig({name, factory}));
    CheckTables(inManager.GetCurrentMidiConfig(false));
    CheckTables(inManager.GetCurrentMidiConfig(true));
}

// Both user files as the manager saves them; "" for one it did not write.
std::pair<std::string, std::string> SaveBoth(FuzzedManager& ioManager, const std::filesystem::path& inFolder)
{
    const std::string configs = (inFolder / "plugin.prefmidi.xml").string();
    const std::string layouts = (inFolder / "controllers.prefmidi.xml").string();
    std::filesystem::remove(configs);
    std::filesystem::remove(layouts);
    std::string configsText;
    std::string layoutsText;
    if (ioManager.SaveMIDIConfigs(configs, false))
        Check(Velmora::ReadWholeFile(configs, configsText) == Velmora::FileReadResult::kRead);
    if (ioManager.SaveMIDIConfigs(layouts, true))
        Check(Velmora::ReadWholeFile(layouts, layoutsText) == Velmora::FileReadResult::kRead);
    return {configsText, layoutsText};
}

// The same bytes as each of the files the manager reads. The user's configurations and layouts, once
// written, read back to what writes the same text again.
void FuzzFiles(const uint8_t* inData, size_t inSize)
{
    const std::filesystem::path& scratch = Velmora::Fuzz::ScratchFolder("midiconfig");
    static Velmora::Fuzz::ScratchFile input(scratch / "input.prefmidi.xml");
    input.Write(inData, inSize);
    const std::filesystem::path written = scratch / "written";
    const std::filesystem::path rewritten = scratch / "rewritten";
    std::filesystem::create_directories(written);
    std::filesystem::create_directories(rewritten);

    FuzzedManager factory;
    factory.LoadMIDIConfigs(input.Path(), true);
    CheckLists(factory);
    std::string name;
    if (factory.ImportMIDIConfigFromFile(input.Path(), name))
        Check(name.empty() || factory.HasMidiConfig({name, false}));
    CheckLists(factory);

    FuzzedManager user;
    user.LoadMIDIConfigs(input.Path(), false);
    user.LoadFallbackMIDIConfigs(input.Path(), Resolver(), false);
    user.LoadFallbackMIDIConfigs(input.Path(), Resolver(), true);
    CheckLists(user);
    const auto [configs, layouts] = SaveBoth(user, written);
    if (configs.empty() || layouts.empty())
        return;

    FuzzedManager next;
    Check(next.LoadMIDIConfigs((written / "plugin.prefmidi.xml").string(), false));
    Check(next.LoadFallbackMIDIConfigs((written / "controllers.prefmidi.xml").string(), Resolver(), false));
    CheckLists(next);
    const auto [configsAgain, layoutsAgain] = SaveBoth(next, rewritten);
    FuzzedManager third;
    Check(third.LoadMIDIConfigs((rewritten / "plugin.prefmidi.xml").string(), false));
    Check(third.LoadFallbackMIDIConfigs((rewritten / "controllers.prefmidi.xml").string(), Resolver(), false));
    Check(SaveBoth(third, written) == std::pair(configsAgain, layoutsAgain));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Lines are still composed, but go nowhere; failed assertions must not throw here.
    CLog::GetInstance().SetConsoleOutput(false);
    CLog::GetInstance().SetCategoryLevel("internal", CLog::kAssert);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    FuzzFiles(inData, inSize);

    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    FuzzedManager manager;
    if (!manager.SetCurrentMidiConfigFromXml(text))
        return 0;

    const MidiConfig& config = manager.GetCurrentMidiConfig(false);
    Check(config.mName.size() <= MidiConfig::kMaxNameLength);
    for (const auto& [key, entry] : config.mCCAssignments)
    {
        Check(key >= 0 && key < MidiAssignmentConfig::kNbAssignableControllers);
        Check(entry.mParamId == kNoMidiParamId || entry.mParamId < 256);
        const int cc = key % MidiAssignmentConfig::kNbControllersPerChannel;
        const int channel = key / MidiAssignmentConfig::kNbControllersPerChannel;
        const CCAssignmentInfo info = manager.FindAssignmentByCC(cc, channel, true);
        Check(info.mFound && info.mParamId == entry.mParamId);
        float value = 0.5f;
        manager.ComputeValueFromCC(1, cc, channel, info.mTakeover, value, info.mMin);
        Check(value >= 0.0f && value <= 1.0f);
    }
    for (const MidiConfig::NrpnTable* table : {&config.mRpnAssignments, &config.mNrpnAssignments})
        for (const auto& [key, entry] : *table)
            Check(key >= 0 && key < MidiAssignmentConfig::kNbChannels * MidiAssignmentConfig::kNbRpnNumbers &&
                  entry.mMin <= MidiAssignmentConfig::kMaxRpnValue && entry.mMax <= MidiAssignmentConfig::kMaxRpnValue);

    // A name that is not UTF-8 cannot be printed; anything else reads back, and the second reading
    // gives the same text (the first may still drop what the text does not carry).
    const std::string written = manager.GetCurrentMidiConfigAsXml();
    if (written.empty())
        return 0;
    FuzzedManager again;
    Check(again.SetCurrentMidiConfigFromXml(written));
    const std::string rewritten = again.GetCurrentMidiConfigAsXml();
    FuzzedManager third;
    Check(third.SetCurrentMidiConfigFromXml(rewritten));
    Check(third.GetCurrentMidiConfigAsXml() == rewritten);
    return 0;
}
