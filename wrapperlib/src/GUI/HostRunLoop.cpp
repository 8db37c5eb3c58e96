#include "GUI/HostRunLoop.h"

#include "GUI/HostDrivenPainting.h"

#include "VST3/MessageThread.h"

#include "basictools/CLog.h"

#include <base/source/fobject.h>
#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

using Steinberg::Linux::FileDescriptor;
using Steinberg::Linux::IEventHandler;
using Steinberg::Linux::IRunLoop;
using Steinberg::Linux::ITimerHandler;

// One handler for every descriptor and the tick, registered with the first attached run loop.
class RunLoopHandler : public Steinberg::FObject,
                       public IEventHandler,
                       public ITimerHandler,
                       private juce::LinuxEventLoopInternal::Listener
{
public:
    RunLoopHandler()
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
        // The host's thread will drive the plug-in's own JUCE: its windows paint after each callback.
        mSlowed = PluginMessageThread::IsRunning() || PluginMessageThread::IsHostDriven();
        if (mSlowed)
            HostDrivenPainting::Slow();
    }
    ~RunLoopHandler() override
    {
        if (mSlowed)
            HostDrivenPainting::Unslow();
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    }

    void PLUGIN_API onFDIsSet(FileDescriptor inFd) override
    {
        GuardBoundary("run loop descriptor", 0,
                      [inFd]
                      {
                          PluginMessageThread::HandOverToCurrentThread();
                          juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(inFd);
                          HostDrivenPainting::PaintPending();
                          return 0;
                      });
    }

    void PLUGIN_API onTimer() override
    {
        GuardBoundary("run loop tick", 0,
                      [this]
                      {
                          PluginMessageThread::HandOverToCurrentThread();
                          if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
                              juce::MessageManager::getInstance()->isThisTheMessageThread())
                              DispatchPendingMessages();
                          HostDrivenPainting::PaintPending();
                          if (PluginMessageThread::IsHostDriven())
                              StopTickLater();
                          return 0;
                      });
    }

    void Add(IRunLoop* inLoop)
    {
        Unregister();
        mLoops.push_back(inLoop);
        Register();
    }

    // False when the loop was not attached.
    bool Remove(IRunLoop* inLoop)
    {
        const auto found = std::find(mLoops.begin(), mLoops.end(), inLoop);
        if (found == mLoops.end())
            return false;
        Unregister();
        mLoops.erase(found);
        Register();
        return true;
    }

    int Count() const noexcept { return static_cast<int>(mLoops.size()); }

    OBJ_METHODS(RunLoopHandler, Steinberg::FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IEventHandler)
    DEF_INTERFACE(ITimerHandler)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    // There is no call to remove one descriptor: the whole set goes and comes back.
    void fdCallbacksChanged() override
    {
        Unregister();
        Register();
    }

    // The tick only hands JUCE to the host's thread: from then on every message, timer and display
    // event of the plug-in's JUCE arrives through its descriptors, so a tick would only wake the
    // host's thread a hundred times a second at rest.
    void Register()
    {
        if (mLoops.empty())
            return;
        mRegistered = mLoops.front();
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            mRegistered->registerEventHandler(static_cast<IEventHandler*>(this), fd);
        mTicking = !PluginMessageThread::IsHostDriven();
        if (mTicking)
            mRegistered->registerTimer(static_cast<ITimerHandler*>(this), HostRunLoop::kTickMs);
    }

    void Unregister()
    {
        if (mRegistered == nullptr)
            return;
        mRegistered->unregisterEventHandler(static_cast<IEventHandler*>(this));
        if (mTicking)
            mRegistered->unregisterTimer(static_cast<ITimerHandler*>(this));
        mTicking = false;
        mRegistered = nullptr;
    }

    // Not from inside the tick itself: a host may not expect its timer to go in its own callback.
    void StopTickLater()
    {
        if (!mTicking || mStopPosted)
            return;
        mStopPosted = true;
        Steinberg::IPtr<RunLoopHandler> self(this);
        PostToMessageThread(
            [self]
            {
                self->mStopPosted = false;
                if (self->mTicking && self->mRegistered != nullptr)
                {
                    self->mRegistered->unregisterTimer(static_cast<ITimerHandler*>(self.get()));
                    self->mTicking = false;
                }
            });
    }

    // Each attached frame's loop, a frame's loop once per attachment; the first one is used.
    std::vector<IRunLoop*> mLoops;
    IRunLoop* mRegistered = nullptr;
    bool mTicking = false;
    bool mStopPosted = false;
    bool mSlowed = false;
};

Steinberg::IPtr<RunLoopHandler>& Handler()
{
    static Steinberg::IPtr<RunLoopHandler> handler;
    return handler;
}

IRunLoop* RunLoopOf(Steinberg::IPlugFrame* inFrame)
{
    if (inFrame == nullptr)
        return nullptr;
    IRunLoop* loop = nullptr;
    if (inFrame->queryInterface(IRunLoop::iid, reinterpret_cast<void**>(&loop)) != Steinberg::kResultOk)
        return nullptr;
    // Not released: some hosts hand the loop out without counting a reference (JUCE's own plug-in
    // client does the same); the loop lives as long as the host's frame.
    return loop;
}

} // namespace

IRunLoop* HostRunLoop::Attach(Steinberg::IPlugFrame* inFrame)
{
    IRunLoop* loop = RunLoopOf(inFrame);
    if (loop == nullptr)
        return nullptr;
    if (Handler() == nullptr)
        Handler() = Steinberg::owned(new RunLoopHandler());
    Handler()->Add(loop);
    return loop;
}

void HostRunLoop::Detach(IRunLoop* inLoop)
{
    IRunLoop* loop = inLoop;
    if (loop == nullptr || Handler() == nullptr || !Handler()->Remove(loop))
        return;
    if (Handler()->Count() == 0)
    {
        Handler() = nullptr;
        PluginMessageThread::TakeBack();
    }
}

int HostRunLoop::AttachedCount()
{
    return Handler() == nullptr ? 0 : Handler()->Count();
}

} // namespace Velmora::WrapperLib
