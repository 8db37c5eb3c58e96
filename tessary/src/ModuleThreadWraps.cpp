// The module's link routes JUCE's pthread_create and pthread_detach here (the link options of
// tessary_vst3), so that the module owns and joins the threads JUCE would detach.

#include "VST3/ModuleThreads.h"

#include <pthread.h>

extern "C"
{

    int __real_pthread_create(pthread_t* outThread, const pthread_attr_t* inAttributes, void* (*inStart)(void*),
                              void* inArgument);
    int __real_pthread_detach(pthread_t inThread);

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

} // extern "C"
