// A tiny shared library that the tests load at run time. Its static object's destructor runs
// only when the library is really unloaded, and bumps a counter the test hands in.
// (Kept free of inline variables and template statics: those would pin the library in memory.)

#define TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int* gUnloadCounter = nullptr;

struct UnloadSentinel
{
    ~UnloadSentinel()
    {
        if (gUnloadCounter != nullptr)
            ++*gUnloadCounter;
    }
};

UnloadSentinel gSentinel;

} // namespace

TEST_MODULE_EXPORT int VelmoraTestModuleAnswer()
{
    return 42;
}

TEST_MODULE_EXPORT void VelmoraTestModuleSetUnloadCounter(int* inCounter)
{
    gUnloadCounter = inCounter;
}
