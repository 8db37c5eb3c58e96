#pragma once

// A MIDI assignment manager that records the calls the assignment views make, over the fake
// parameter table of the widget tests.

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include <string>
#include <vector>

namespace Velmora::Testing {

class RecordingMidiManager : public FakeMidiAssignmentManager
{
public:
    RecordingMidiManager()
    {
        StoreMidiConfig({"Live", false}, MakeConfig("Live", false, {}), false);
        SetCurrentMidiConfigName({"Live", false});
    }

    bool SetMIDICCAssigned(uint32_t inParamId, int inCC, int inChannel, bool inFallback, bool inNotifyHost) override
    {
        mCalls.push_back("assign " + std::to_string(static_cast<int32_t>(inParamId)) + " " + std::to_string(inCC) +
                         " " + std::to_string(inChannel) + (inNotifyHost ? " host" : ""));
        return FakeMidiAssignmentManager::SetMIDICCAssigned(inParamId, inCC, inChannel, inFallback, inNotifyHost);
    }
    bool UnassignCC(int inCC, int inChannel, bool inFallback, bool inNotifyHost) override
    {
        mCalls.push_back("unassign " + std::to_string(inCC) + " " + std::to_string(inChannel) +
                         (inNotifyHost ? " host" : ""));
        return FakeMidiAssignmentManager::UnassignCC(inCC, inChannel, inFallback, inNotifyHost);
    }
    void SetCCRange(int inCC, int inChannel, bool inFallback, float inMin, float inMax) override
    {
        mCalls.push_back("range " + std::to_string(inCC) + " " + std::to_string(inChannel) + " " +
                         std::to_string(static_cast<int>(std::lround(inMin * 127.0f))) + " " +
                         std::to_string(static_cast<int>(std::lround(inMax * 127.0f))));
        FakeMidiAssignmentManager::SetCCRange(inCC, inChannel, inFallback, inMin, inMax);
    }

    // Replaces the current configuration by one with these (cc, channel, paramId) entries.
    void UseAssignments(const std::vector<std::tuple<int, int, uint32_t>>& inAssignments)
    {
        StoreMidiConfig({"Live", false}, MakeConfig("Live", false, inAssignments), false);
        SetCurrentMidiConfigName({"Live", false});
        mCalls.clear();
    }

    std::vector<std::string> mCalls;
};

} // namespace Velmora::Testing
