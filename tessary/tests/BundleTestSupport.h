#pragma once

#include "basictools/DynamicLibrary.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {
class ParameterDescriptors;
}

namespace Velmora::Tessary::Testing {

// The bundle this build made, and the binary inside it.
inline const std::string kBundlePath = VELMORA_TESSARY_BUNDLE;
inline const std::string kBundleBinary = kBundlePath + "/Contents/x86_64-linux/Tessary.so";

// The module opened as a host opens it: bundle mode, then its entry points.
struct OpenedModule
{
    using EntryFunction = bool(void*);
    using ExitFunction = bool();
    using FactoryFunction = Steinberg::IPluginFactory*();

    DynamicLibrary mLibrary;
    EntryFunction* mEntry = nullptr;
    ExitFunction* mExit = nullptr;
    FactoryFunction* mGetFactory = nullptr;

    // Opens the bundle and finds the three functions; failures are test failures.
    void Open()
    {
        ASSERT_TRUE(mLibrary.Load(kBundlePath, true)) << mLibrary.GetLastError();
        mEntry = mLibrary.GetFunctionAs<EntryFunction>("ModuleEntry");
        mExit = mLibrary.GetFunctionAs<ExitFunction>("ModuleExit");
        mGetFactory = mLibrary.GetFunctionAs<FactoryFunction>("GetPluginFactory");
        ASSERT_NE(mEntry, nullptr);
        ASSERT_NE(mExit, nullptr);
        ASSERT_NE(mGetFactory, nullptr);
    }
};

// One instance of the bundle's instrument as a host runs it: the module opened and entered, the
// component made and initialised, set up at the rate and block size given, active and processing;
// the reverse, down to the module's exit, when it goes. IsReady tells whether every step succeeded.
class RunningInstance
{
public:
    RunningInstance(double inRate, Steinberg::int32 inBlock,
                    Steinberg::int32 inProcessMode = Steinberg::Vst::kRealtime);
    ~RunningInstance();
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

    bool IsReady() const { return mReady; }
    Steinberg::Vst::IComponent& Component() { return *mComponent; }
    Steinberg::Vst::IAudioProcessor& Processor() { return *mProcessor; }
    Steinberg::Vst::IEditController& Controller() { return *mController; }

private:
    OpenedModule mModule;
    Steinberg::IPtr<Steinberg::IPluginFactory> mFactory;
    Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
    Steinberg::FUnknownPtr<Steinberg::Vst::IEditController> mController;
    bool mReady = false;
};

// The instrument key of the product, under which its description is read in process.
inline constexpr uint32_t kProductKey = 13;

// The bundle's resources folder.
const std::filesystem::path& BundleResources();

// The bundle's contents file, read once per process as the controller reads it, with the bundle's
// resources on the resources path; a failure to load throws.
const WrapperLib::ParameterDescriptors& ProductDescriptors();

// The names of the symbols a shared library defines in its dynamic symbol table (what a loader
// can find in it), read from its ELF file; a failure is a test failure.
std::vector<std::string> DefinedDynamicSymbols(const std::string& inPath);

// The libraries a shared library needs (its DT_NEEDED entries), read from its ELF file in order;
// a failure is a test failure.
std::vector<std::string> NeededLibraries(const std::string& inPath);

} // namespace Velmora::Tessary::Testing
