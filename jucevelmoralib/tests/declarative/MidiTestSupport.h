#pragma once

#include "basictools/testing/TestData.h"
#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Velmora::Testing {

using JuceVelmoraLib::kNoMidiParamId;

// The edit controller's side of the manager, with a fixed table of parameters: 100..106 are named
// "P100".."P106", 1001..1005 "Cutoff", "Resonance", "Sustain", "Drive", "Volume".
class FakeMidiAssignmentManager : public JuceVelmoraLib::IMidiAssignmentManager
{
public:
    bool IsPitchBendController(int inCC) const override { return inCC == 128; }
    bool IsAftertouchController(int inCC) const override { return inCC == 129; }
    bool CheckAssignmentDimensions(int inNbChannels, int inNbControllersPerChannel) const override
    {
        return inNbChannels == 16 && inNbControllersPerChannel == 130;
    }
    bool IsMidiAssignModeOn() const override { return mAssignMode; }
    void SetMidiAssignMode(bool inOn) override { mAssignMode = inOn; }
    uint32_t GetParamIdSelectedForMidiCCAssignment() const override { return mSelected; }
    void SetParamIdSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag) override
    {
        mSelected = inParamId;
        NotifyParamSelectedForMidiCCAssignment(inParamId, inFlag);
    }
    uint32_t GetMidiAssignParamId() const override { return 2; }
    uint32_t GetParamIdMidiAssignmentChangedParamId() const override { return 4; }
    std::string GetParamName(uint32_t inParamId) const override
    {
        const auto found = Names().find(inParamId);
        return found != Names().end() ? found->second : std::string();
    }

    // The resolver the edit controller hands to layout loads.
    static ParamNameResolver Resolver()
    {
        return [](std::string_view inName)
        {
            for (const auto& [id, name] : Names())
                if (name == inName)
                    return id;
            return kNoMidiParamId;
        };
    }

    static const std::map<uint32_t, std::string>& Names()
    {
        static const std::map<uint32_t, std::string> sNames = {
            {100, "P100"}, {101, "P101"},    {102, "P102"},       {103, "P103"},     {104, "P104"},   {105, "P105"},
            {106, "P106"}, {1001, "Cutoff"}, {1002, "Resonance"}, {1003, "Sustain"}, {1004, "Drive"}, {1005, "Volume"}};
        return sNames;
    }

private:
    bool mAssignMode = false;
    uint32_t mSelected = kNoMidiParamId;
};

// The MIDI fixtures (jucevelmoralib/tests/data/midi).
inline std::filesystem::path MidiFixture(std::string_view inRelative)
{
    return Velmora::Testing::TestDataFolder() / "midi" / inRelative;
}

inline std::string ReadText(const std::filesystem::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& inPath, std::string_view inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
    file.write(inText.data(), static_cast<std::streamsize>(inText.size()));
}

// A configuration given by (cc, channel, paramId) triples.
inline JuceVelmoraLib::MidiConfig MakeConfig(std::string_view inName, bool inFactory,
                                             const std::vector<std::tuple<int, int, uint32_t>>& inAssignments)
{
    JuceVelmoraLib::MidiConfig config;
    config.mName = inName;
    config.mFactory = inFactory;
    config.mReadOnly = false;
    for (const auto& [cc, channel, paramId] : inAssignments)
        config.AssignCC(cc, channel, paramId, false, false);
    return config;
}

// A state text holding one configuration with the given assignment elements.
inline std::string StateText(std::string_view inAssignments, std::string_view inName = "State")
{
    return "<rootnode><midiconfig name=\"" + std::string(inName) + "\" factory=\"0\">" + std::string(inAssignments) +
           "</midiconfig></rootnode>";
}

} // namespace Velmora::Testing
