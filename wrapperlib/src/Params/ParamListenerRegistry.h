#pragma once

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Velmora::WrapperLib {

class IParamListener;

// The listeners of every parameter of one controller, in six groups: the group of an identifier is
// its slot (identifier without the internal bit, divided by 1,000,000). Identifiers of a slot of 6
// or more are logged ("out of range slot id ") and ignored.
//
// Threads: registrations and deliveries belong to the message thread. Notify may also be called
// from another thread (the preset loader filling the loading tables): the change is then queued
// for its group and a flush is posted to the message thread with the injected poster;
// ForgetPendingNotifications drops a group's queue. Without a poster every change is delivered at
// once on the calling thread.
//
// A listener removed or destroyed while a change is being delivered is not called again, and its
// memory is not touched: each delivery works on a snapshot and checks the live entry before every
// call.
class ParamListenerRegistry
{
public:
    static constexpr uint32_t kGroupCount = 6;

    using Task = std::function<void()>;
    // Runs a task later on the message thread.
    using Poster = std::function<void(Task)>;
    // Whether the caller runs on the message thread.
    using ThreadCheck = std::function<bool()>;

    // The listeners of one identifier, in registration order, without duplicates.
    class ListenerEntry
    {
    public:
        bool Contains(const IParamListener* inListener) const noexcept;
        bool Empty() const noexcept { return mListeners.empty(); }
        size_t Size() const noexcept { return mListeners.size(); }
        const std::vector<IParamListener*>& GetListeners() const noexcept { return mListeners; }

    private:
        friend class ParamListenerRegistry;
        bool Insert(IParamListener* inListener);
        bool Erase(const IParamListener* inListener) noexcept;

        std::vector<IParamListener*> mListeners;
    };

    // An empty thread check takes the constructing thread as the message thread.
    explicit ParamListenerRegistry(Poster inPoster = {}, ThreadCheck inIsMessageThread = {});
    // Clears the listeners' references to this registry; posted flushes that run later do nothing.
    ~ParamListenerRegistry();
    ParamListenerRegistry(const ParamListenerRegistry&) = delete;
    ParamListenerRegistry& operator=(const ParamListenerRegistry&) = delete;

    // The identifier's entry, created empty when new; null (logged) for a slot out of range.
    ListenerEntry* NotifierEntry(ParamId inId);
    // The identifier's entry, or null; never creates or logs.
    const ListenerEntry* FindEntry(ParamId inId) const noexcept;

    // Records the registration in the listener and adds it to the identifier's entry. Only a new
    // identifier for that listener registers (true); a repeat, a slot out of range or a closed
    // registry adds nothing (false).
    bool AddListener(ParamId inId, IParamListener& ioListener);
    // Removes the listener from the identifier's entry and its record of the registration. An
    // absent listener logs "could not find listener to remove". Does nothing while closed.
    bool RemoveListener(ParamId inId, IParamListener& ioListener);

    // Drops every registration of the slot's parameters (the listeners' records too) and its
    // queued changes.
    void ClearSlot(uint32_t inSlot);
    // Drops every registration and queued change and sets the closed mark: removals then do
    // nothing and nothing is added until Reopen.
    void Close();
    void Reopen() noexcept { mClosed = false; }
    bool IsClosed() const noexcept { return mClosed; }

    // Tells every listener of the identifier the value and the source, each once.
    void Notify(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource);
    // Delivers the queued changes in order; the posted flush calls it. Message thread.
    void FlushPendingNotifications();
    // Drops the queued changes of a slot; a later flush delivers nothing of them.
    void ForgetPendingNotifications(uint32_t inSlot);
    size_t GetPendingNotificationCount() const;

    bool IsOnMessageThread() const { return mIsMessageThread(); }

private:
    using Group = std::unordered_map<ParamId, ListenerEntry>;

    struct PendingNotification
    {
        ParamId mId;
        ParamValue mValue;
        ParamChangeSource mSource;
    };

    // The group of an identifier, or null (logged) for a slot out of range.
    Group* GroupOf(ParamId inId);
    Group* GroupAt(uint32_t inSlot);
    void ClearGroup(Group& ioGroup) noexcept;
    void Deliver(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource);

    std::array<Group, kGroupCount> mGroups;
    // Read by Notify on any thread.
    std::atomic<bool> mClosed{false};

    Poster mPoster;
    ThreadCheck mIsMessageThread;
    mutable std::mutex mPendingMutex;
    std::vector<PendingNotification> mPending;
    bool mFlushPosted = false;
    // Posted flushes hold a weak reference: they find it expired once the registry is gone.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

} // namespace Velmora::WrapperLib
