#include "Gestures.h"

namespace VelmoraHost {

GestureRecorder::GestureRecorder(juce::AudioPluginInstance& ioInstance) : mInstance(ioInstance)
{
    for (juce::AudioProcessorParameter* parameter : mInstance.getParameters())
        parameter->addListener(this);
}

GestureRecorder::~GestureRecorder()
{
    for (juce::AudioProcessorParameter* parameter : mInstance.getParameters())
        parameter->removeListener(this);
}

void GestureRecorder::parameterValueChanged(int inIndex, float /*inValue*/)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    ++mRecords[inIndex].mChanges;
    mEvents.push_back(Event{Event::kPerform, inIndex});
}

void GestureRecorder::parameterGestureChanged(int inIndex, bool inStarting)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    Record& record = mRecords[inIndex];
    ++(inStarting ? record.mBegins : record.mEnds);
    // A change between the begin and the end is one the host records as automation.
    if (!inStarting && record.mBegins > 0)
        record.mInsideGesture = record.mChanges;
    mEvents.push_back(Event{inStarting ? Event::kBegin : Event::kEnd, inIndex});
}

std::map<int, GestureRecorder::Record> GestureRecorder::Records() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mRecords;
}

std::vector<GestureRecorder::Event> GestureRecorder::Events() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
}

std::string GestureRecorder::CheckOneGesture(int inIndex) const
{
    return VelmoraHost::CheckOneGesture(Events(), inIndex);
}

std::string CheckOneGesture(const std::vector<GestureRecorder::Event>& inEvents, int inIndex)
{
    using Event = GestureRecorder::Event;
    int begins = 0;
    int ends = 0;
    int performs = 0;
    bool open = false;
    for (const Event& event : inEvents)
    {
        if (event.mIndex != inIndex)
        {
            if (open && event.mKind == Event::kBegin)
                return "another parameter's edit began inside the gesture";
            continue;
        }
        if (event.mKind == Event::kBegin)
        {
            if (++begins > 1)
                return "a second begin";
            open = true;
        }
        else if (event.mKind == Event::kEnd)
        {
            if (!open)
                return "an end without a begin";
            ++ends;
            open = false;
        }
        else if (!open)
            return ends > 0 ? "a value performed after the end" : "a value performed before the begin";
        else
            ++performs;
    }
    if (begins == 0)
        return "no begin";
    if (performs == 0)
        return "no value performed";
    if (ends == 0)
        return "no end";
    return {};
}

} // namespace VelmoraHost
