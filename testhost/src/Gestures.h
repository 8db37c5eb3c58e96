#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace VelmoraHost {

// What the plug-in tells the host of its parameters while it lives, as a host that records
// automation sees it: edits begun (beginEdit), values performed (performEdit) and edits ended
// (endEdit), per parameter and in the order they came. The plug-in may tell it from any thread.
class GestureRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder(juce::AudioPluginInstance& ioInstance);
    ~GestureRecorder() override;
    GestureRecorder(const GestureRecorder&) = delete;
    GestureRecorder& operator=(const GestureRecorder&) = delete;

    void parameterValueChanged(int inIndex, float inValue) override;
    void parameterGestureChanged(int inIndex, bool inStarting) override;

    struct Record
    {
        int mBegins = 0;
        int mChanges = 0;
        int mEnds = 0;
        int mInsideGesture = 0; // changes counted when the last gesture ended
    };
    struct Event
    {
        enum Kind
        {
            kBegin,
            kPerform,
            kEnd
        };
        Kind mKind = kPerform;
        int mIndex = -1;
    };

    std::map<int, Record> Records() const;
    std::vector<Event> Events() const;

    // CheckOneGesture over the events so far.
    std::string CheckOneGesture(int inIndex) const;

private:
    juce::AudioPluginInstance& mInstance;
    mutable std::mutex mMutex;
    std::map<int, Record> mRecords;
    std::vector<Event> mEvents;
};

// "" when the events of parameter inIndex make exactly one gesture as a host records it: one begin
// first, at least one value performed, every value performed between the begin and the end, one
// end last, and no other parameter's gesture begun inside it. Else what was seen instead.
std::string CheckOneGesture(const std::vector<GestureRecorder::Event>& inEvents, int inIndex);

} // namespace VelmoraHost
