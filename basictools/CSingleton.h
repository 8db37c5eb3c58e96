#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace Velmora {

// Called by every CSingleton it creates, with the function that destroys it again.
void RegisterSingletonTeardown(void (*inDestroy)());

// Destroys every CSingleton created so far, the last created first; one created again meanwhile
// (a destructor that logs makes the logger anew) is destroyed too. For a plug-in module about to
// leave the host's process, which must not leave its singletons behind: only when no other thread
// can still reach one.
void DestroyAllSingletons();

} // namespace Velmora

// Process-wide object created on first use.
// The fast path takes no lock; creation is double-checked under a per-type mutex.
// Process-wide singletons are never deleted at exit: background threads and other
// static destructors may still reach them. An owner may tear one down explicitly, and a plug-in
// module tears all of them down when the host lets it go (DestroyAllSingletons).
template <class T> class CSingleton
{
public:
    static T& GetInstance()
    {
        if (!sCreated.load(std::memory_order_acquire))
        {
            std::lock_guard lock(sMutex);
            if (!sCreated.load(std::memory_order_relaxed))
            {
                T* created = new T();
                // An instance installed meanwhile is replaced.
                delete sInstance.load(std::memory_order_relaxed);
                sInstance.store(created, std::memory_order_relaxed);
                sCreated.store(true, std::memory_order_release);
                Velmora::RegisterSingletonTeardown(&CSingleton::DestroyInstance);
            }
        }
        return *sInstance.load(std::memory_order_acquire);
    }

    static bool IsCreated() noexcept { return sCreated.load(std::memory_order_acquire); }

    // Owner teardown: the next GetInstance builds a fresh object.
    // Only call this when no other thread can still hold a reference.
    static void DestroyInstance()
    {
        std::lock_guard lock(sMutex);
        delete sInstance.load(std::memory_order_relaxed);
        sInstance.store(nullptr, std::memory_order_relaxed);
        sCreated.store(false, std::memory_order_release);
    }

private:
    inline static std::mutex sMutex;
    inline static std::atomic<bool> sCreated{false};
    inline static std::atomic<T*> sInstance{nullptr};
};

// Reference-counted variant: the first reference creates the object, the last one
// released destroys it, and a later reference creates a fresh one.
template <class T> class CRefCountedSingleton
{
public:
    static std::shared_ptr<T> GetInstance()
    {
        std::lock_guard lock(sMutex);
        if (auto existing = sInstance.lock())
            return existing;
        std::shared_ptr<T> created(new T());
        sInstance = created;
        return created;
    }

    // The current instance without creating one; null when no reference is held.
    static std::shared_ptr<T> GetExisting()
    {
        std::lock_guard lock(sMutex);
        return sInstance.lock();
    }

private:
    inline static std::mutex sMutex;
    inline static std::weak_ptr<T> sInstance;
};
