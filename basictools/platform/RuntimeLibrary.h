#pragma once

#include "basictools/CLog.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>
#include <type_traits>

namespace Velmora {

// A system library that the plug-in calls through forwarders of the library's own names, loaded
// by name the first time one of them needs it instead of at the opening of the module. Functions is
// a struct of the forwarded functions' pointers (VELMORA_RUNTIME_FUNCTIONS): all of them found, or
// the library counts as missing, which the log says once, with what the user loses.
//
// Constant-initialised, holding nothing to free: a forwarder may still be called while the module's
// statics are destroyed (a font face released at exit). The library stays loaded for the process, as
// a function found in it may be running on any thread and objects it made may outlive any owner here.
template <class Functions> class RuntimeLibrary
{
public:
    // inLost: what the user loses without the library, the start of its log line.
    constexpr RuntimeLibrary(const char* inName, const char* inCategory, const char* inLost) noexcept
        : mName(inName), mCategory(inCategory), mLost(inLost)
    {
    }

    // The library's functions, loaded at the first call on any thread; null when it cannot be.
    const Functions* Get()
    {
        if (const Functions* functions = mCurrent.load(std::memory_order_acquire))
            return functions;
        if (mMissing.load(std::memory_order_acquire))
            return nullptr;
        return Load();
    }

    // Tests: the library of that name (a literal) from now on; one that cannot be loaded stands for
    // a machine without it. Nothing may call the forwarders meanwhile. Answers whether they had
    // asked for the library before (loaded or found missing).
    bool Use(const char* inName)
    {
        std::lock_guard lock(mMutex);
        const bool asked =
            mCurrent.load(std::memory_order_acquire) != nullptr || mMissing.load(std::memory_order_acquire);
        mName = inName;
        mCurrent.store(nullptr, std::memory_order_release);
        mMissing.store(false, std::memory_order_release);
        return asked;
    }

private:
    const Functions* Load()
    {
        std::lock_guard lock(mMutex);
        if (const Functions* functions = mCurrent.load(std::memory_order_acquire))
            return functions;
        if (mMissing.load(std::memory_order_acquire))
            return nullptr;
        std::string problem;
        if (void* const library = dlopen(mName, RTLD_LAZY | RTLD_LOCAL); library == nullptr)
            problem = dlerror();
        else if (mFunctions.Find(library, problem))
        {
            mCurrent.store(&mFunctions, std::memory_order_release);
            return &mFunctions;
        }
        else
            dlclose(library);
        VLOG(mCategory, CLog::kWarning, mLost, ": ", mName, " cannot be loaded (", problem, ")");
        mMissing.store(true, std::memory_order_release);
        return nullptr;
    }

    std::mutex mMutex;
    const char* mName;
    const char* mCategory;
    const char* mLost;
    Functions mFunctions;
    std::atomic<const Functions*> mCurrent{nullptr};
    std::atomic<bool> mMissing{false};
};

// One function of the library into the pointer of its type, or false and its name as the problem.
template <class Function>
bool FindRuntimeFunction(void* inLibrary, const char* inName, Function*& outFunction, std::string& outProblem)
{
    outFunction = reinterpret_cast<Function*>(dlsym(inLibrary, inName));
    if (outFunction == nullptr)
        outProblem = std::string("no ") + inName;
    return outFunction != nullptr;
}

} // namespace Velmora

// The body of a Functions struct: a pointer of each listed function's type (declared by the
// library's header) and their Find. `list` is a macro that applies its argument to each name.
#define VELMORA_RUNTIME_POINTER(name) decltype(&::name) name = nullptr;
#define VELMORA_RUNTIME_FIND(name)                                                                                     \
    if (!::Velmora::FindRuntimeFunction(inLibrary, #name, name, outProblem))                                           \
        return false;
#define VELMORA_RUNTIME_FUNCTIONS(list)                                                                                \
    list(VELMORA_RUNTIME_POINTER) bool Find(void* inLibrary, std::string& outProblem)                                  \
    {                                                                                                                  \
        list(VELMORA_RUNTIME_FIND) return true;                                                                        \
    }

// A forwarder of the library's own name (hidden: the module never offers it to the host's
// libraries): the library's function when it is loaded, else `missing`, a statement that answers as
// the function fails.
#define VELMORA_RUNTIME_FORWARD(library, type, name, parameters, arguments, missing)                                   \
    extern "C" __attribute__((visibility("hidden"))) type name parameters                                              \
    {                                                                                                                  \
        if (const auto* functions = (library).Get())                                                                   \
            return functions->name arguments;                                                                          \
        missing;                                                                                                       \
    }
