// The module's link routes the pthread_create, pthread_detach and pthread_join of JUCE and boost
// here (the link options of tessary_vst3), so that the module owns and joins the threads JUCE
// would detach.

#include "VST3/ModuleThreads.h"

#include <pthread.h>

extern "C"
{

    int __real_pthread_create(pthread_t* outThread, const pthread_attr_t* inAttributes, void* (*inStart)(void*),
                              void* inArgument);
    int __real_pthread_detach(pthread_t inThread);
    int __real_pthread_join(pthread_t inThread, void** outResult);

    int __wrap_pthread_create(pthread_t* outThread, const pthread_attr_t* inAttributes, void* (*inStart)(void*),
                              void* inArgument)
    {
        return Velmora::WrapperLib::ModuleThreads::Create(&__real_pthread_create, outThread, inAttributes, inStart,
                                                          inArgument);
    }

    int __wrap_pthread_detach(pthread_t inThread)
    {
        return Velmora::WrapperLib::ModuleThreads::Detach(&__real_pthread_detach, inThread);
    }

    int __wrap_pthread_join(pthread_t inThread, void** outResult)
    {
        return Velmora::WrapperLib::ModuleThreads::Join(&__real_pthread_join, inThread, outResult);
    }

} // extern "C"
