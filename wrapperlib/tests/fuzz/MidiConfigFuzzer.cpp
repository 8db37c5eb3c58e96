// Feeds arbitrary bytes to the reader of the MIDI configuration state text. Whatever the bytes, the
// reader must answer without a crash, a hang or undefined behaviour; what it accepts must hold only
// controls and channels in range, be found by the look-up, and settle after one write-and-read.

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include "FuzzCheck.h"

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
