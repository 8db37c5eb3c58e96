#include "Params/ParamListenerRegistry.h"

#include "Params/IParamListener.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kCategory = "parameters";

} // namespace

bool ParamListenerRegistry::ListenerEntry::Contains(const IParamListener* inListener) const noexcept
{
    return std::find(mListeners.begin(), mListeners.end(), inListener) != mListeners.end();
}

bool ParamListenerRegistry::ListenerEntry::Insert(IParamListener* inListener)
{
    if (Contains(inListener))
        return false;
    mListeners.push_back(inListener);
    return true;
}

bool ParamListenerRegistry::ListenerEntry::Erase(const IParamListener* inListener) noexcept
{
    const auto found = std::find(mListeners.begin(), mListeners.end(), inListener);
    if (found == mListeners.end())
        return false;
    mListeners.erase(found);
    return true;
}

ParamListenerRegistry::ParamListenerRegistry(Poster inPoster, ThreadCheck inIsMessageThread)
    : mPoster(std::move(inPoster)), mIsMessageThread(std::move(inIsMessageThread))
{
    if (!mIsMessageThread)
        mIsMessageThread = [owner = std::this_thread::get_id()] { return std::this_thread::get_id() == owner; };
}

ParamListenerRegistry::~ParamListenerRegistry()
{
    for (Group& group : mGroups)
        ClearGroup(group);
}

ParamListenerRegistry::Group* ParamListenerRegistry::GroupAt(uint32_t inSlot)
{
    if (inSlot < kGroupCount)
        return &mGroups[inSlot];
    VLOG("internal", CLog::kError, "out of range slot id ", MakeLogNamedValue("outSlotId", inSlot),
         MakeLogNamedValue("mSlotNb", kGroupCount));
    return nullptr;
}

ParamListenerRegistry::Group* ParamListenerRegistry::GroupOf(ParamId inId)
{
    return GroupAt(SlotOf(inId));
}

ParamListenerRegistry::ListenerEntry* ParamListenerRegistry::NotifierEntry(ParamId inId)
{
    Group* group = GroupOf(inId);
    return group != nullptr ? &(*group)[inId] : nullptr;
}

const ParamListenerRegistry::ListenerEntry* ParamListenerRegistry::FindEntry(ParamId inId) const noexcept
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= kGroupCount)
        return nullptr;
    const auto found = mGroups[slot].find(inId);
    return found != mGroups[slot].end() ? &found->second : nullptr;
}

bool ParamListenerRegistry::AddListener(ParamId inId, IParamListener& ioListener)
{
    if (mClosed)
    {
        VLOG(kCategory, CLog::kWarning, "listener not added to a closed registry, param id ", inId);
        return false;
    }
    ListenerEntry* entry = NotifierEntry(inId);
    if (entry == nullptr)
        return false;
    if (!ioListener.mRegistrations.try_emplace(inId, this).second)
        return false;
    entry->Insert(&ioListener);
    return true;
}

bool ParamListenerRegistry::RemoveListener(ParamId inId, IParamListener& ioListener)
{
    if (mClosed)
        return false;
    Group* group = GroupOf(inId);
    if (group == nullptr)
        return false;
    const auto found = group->find(inId);
    if (found == group->end() || !found->second.Erase(&ioListener))
    {
        VLOG(kCategory, CLog::kError, "could not find listener to remove", VLOG_VALUE(inId));
        return false;
    }
    const auto registration = ioListener.mRegistrations.find(inId);
    if (registration != ioListener.mRegistrations.end() && registration->second == this)
        ioListener.mRegistrations.erase(registration);
    return true;
}

void ParamListenerRegistry::ClearGroup(Group& ioGroup) noexcept
{
    for (auto& [id, entry] : ioGroup)
        for (IParamListener* listener : entry.mListeners)
        {
            const auto registration = listener->mRegistrations.find(id);
            if (registration != listener->mRegistrations.end() && registration->second == this)
                listener->mRegistrations.erase(registration);
        }
    ioGroup.clear();
}

void ParamListenerRegistry::ClearSlot(uint32_t inSlot)
{
    Group* group = GroupAt(inSlot);
    if (group == nullptr)
        return;
    ClearGroup(*group);
    ForgetPendingNotifications(inSlot);
}

void ParamListenerRegistry::Close()
{
    for (Group& group : mGroups)
        ClearGroup(group);
    {
        std::lock_guard lock(mPendingMutex);
        mPending.clear();
    }
    mClosed = true;
}

void ParamListenerRegistry::Notify(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    if (mClosed || GroupOf(inId) == nullptr)
        return;
    if (!mPoster || IsOnMessageThread())
    {
        Deliver(inId, inValue, inSource);
        return;
    }
    bool post = false;
    {
        std::lock_guard lock(mPendingMutex);
        mPending.push_back({inId, inValue, inSource});
        post = !std::exchange(mFlushPosted, true);
    }
    if (post)
        mPoster(
            [this, alive = std::weak_ptr<int>(mAlive)]
            {
                if (!alive.expired())
                    FlushPendingNotifications();
            });
}

void ParamListenerRegistry::FlushPendingNotifications()
{
    std::vector<PendingNotification> pending;
    {
        std::lock_guard lock(mPendingMutex);
        pending.swap(mPending);
        mFlushPosted = false;
    }
    for (const PendingNotification& notification : pending)
        Deliver(notification.mId, notification.mValue, notification.mSource);
}

void ParamListenerRegistry::ForgetPendingNotifications(uint32_t inSlot)
{
    std::lock_guard lock(mPendingMutex);
    std::erase_if(mPending, [inSlot](const PendingNotification& inPending) { return SlotOf(inPending.mId) == inSlot; });
}

size_t ParamListenerRegistry::GetPendingNotificationCount() const
{
    std::lock_guard lock(mPendingMutex);
    return mPending.size();
}

void ParamListenerRegistry::Deliver(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    const ListenerEntry* entry = FindEntry(inId);
    if (entry == nullptr || entry->Empty())
        return;
    // A listener may add, remove or destroy listeners (itself included) from ParamChanged: call
    // only those of the snapshot that the live entry still holds.
    const std::vector<IParamListener*> snapshot = entry->mListeners;
    for (IParamListener* listener : snapshot)
    {
        const ListenerEntry* current = FindEntry(inId);
        if (current == nullptr || !current->Contains(listener) || listener->IsDying())
            continue;
        listener->ParamChanged(inId, inValue, inSource);
    }
}

} // namespace Velmora::WrapperLib
