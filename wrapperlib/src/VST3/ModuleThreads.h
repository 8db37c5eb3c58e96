#pragma once

#include <pthread.h>

#include <chrono>
#include <cstddef>

// The threads JUCE starts inside the module (its timer thread, time-slice and pool threads) are
// detached: such a thread is still returning through the module's code when its owner has seen it
// end, so a host that unloads the module at once pulls the code from under it. The module's link
// routes pthread_create, pthread_detach and pthread_join here (JUCE and boost call them in the
// module): those threads stay joinable, one that has ended is joined when the next starts, one its
// starter joins leaves the list, and the module's exit joins the rest before the host may unload it. Without that
// routing (a program that links the libraries) nothing is listed.
namespace Velmora::WrapperLib::ModuleThreads {

using StartRoutine = void* (*)(void*);
using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, StartRoutine, void*);
using DetachFunction = int (*)(pthread_t);
using JoinFunction = int (*)(pthread_t, void**);

// pthread_create through inCreate, the thread listed; one created detached is not listed.
int Create(CreateFunction inCreate, pthread_t* outThread, const pthread_attr_t* inAttributes, StartRoutine inStart,
           void* inArgument) noexcept;
// A listed thread is kept to be joined here instead; any other goes to inDetach.
int Detach(DetachFunction inDetach, pthread_t inThread) noexcept;

// pthread_join through inJoin; a listed thread joined so leaves the list, its handle being the
// system's again (boost's threads in the module are joined by their starter).
int Join(JoinFunction inJoin, pthread_t inThread, void** outResult) noexcept;

// Joins every detached thread that has ended, waiting up to inLimit for those still running.
// False when some still run after it: they stay listed.
bool JoinDetached(std::chrono::milliseconds inLimit);

// Detached threads not yet joined, ended or not.
size_t CountDetached();
// Of those, the ones whose start routine has not returned.
size_t CountRunningDetached();

// Keeps the module's code mapped for the rest of the process, whatever the host unloads: for an
// exit that leaves something of the module running. False when the module cannot be found.
bool PinModule();

} // namespace Velmora::WrapperLib::ModuleThreads
