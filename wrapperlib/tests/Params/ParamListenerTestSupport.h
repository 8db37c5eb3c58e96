#pragma once

#include "Params/IParamListener.h"
#include "Params/ParamListenerRegistry.h"
#include "basictools/testing/ManualMessageQueue.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// One delivered change, with the listener that got it and the thread it ran on.
struct Call
{
    std::string mListener;
    ParamId mId;
    ParamValue mValue;
    ParamChangeSource mSource;
    std::thread::id mThread;
};

// Records every call in a log shared by several listeners, so that the order across listeners and
// calls to listeners that are already gone show up without touching them.
class RecordingListener : public IParamListener
{
public:
    RecordingListener(std::string inName, std::vector<Call>& ioLog) : mName(std::move(inName)), mLog(ioLog) {}

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override
    {
        mLog.push_back({mName, inId, inValue, inSource, std::this_thread::get_id()});
        if (mOnChange)
            mOnChange();
    }

    // Runs after the call is recorded; may delete this listener.
    std::function<void()> mOnChange;

private:
    std::string mName;
    std::vector<Call>& mLog;
};

inline std::vector<std::string> CallersOf(const std::vector<Call>& inLog)
{
    std::vector<std::string> names;
    for (const Call& call : inLog)
        names.push_back(call.mListener);
    return names;
}

// A registry with one recording listener of the given identifiers.
struct ListenedRegistry
{
    explicit ListenedRegistry(std::initializer_list<ParamId> inIds, ParamListenerRegistry::Poster inPoster = {})
        : mRegistry(std::move(inPoster))
    {
        for (const ParamId id : inIds)
            mRegistry.AddListener(id, mListener);
    }

    ParamListenerRegistry mRegistry;
    std::vector<Call> mLog;
    RecordingListener mListener{"l", mLog};
};

// Float changes notified in order from a thread other than the message thread (as the preset
// loader does), finished when this returns.
inline void NotifyFromAnotherThread(ParamListenerRegistry& ioRegistry,
                                    std::initializer_list<std::pair<ParamId, float>> inChanges)
{
    std::thread loader(
        [&]
        {
            for (const auto& [id, value] : inChanges)
                ioRegistry.Notify(id, ParamValue(value), ChangeSource::kWrapper);
        });
    loader.join();
}

using ManualPoster = Velmora::Testing::ManualMessageQueue;

} // namespace Velmora::WrapperLib::Testing
