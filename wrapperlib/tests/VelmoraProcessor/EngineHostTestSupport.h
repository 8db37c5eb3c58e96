#pragma once

// Shared by the engine host's tests: the test synth's contents files read as the product's own
// instrument, the engine libraries found through the resource folders, and a fake controller.

#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "Params/InstrumentParamDescArray.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include "EngineTestSupport.h"
#include "FakeParametersModifier.h"
#include "testengine/TestSynthHooks.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::Testing {

inline constexpr uint32_t kMainKey = WrapperLib::PlugInsManager::kMainInstrumentKey;

// The layered processor's library, in its instrument-named folder.
inline std::string LayerEnginePath()
{
    return std::string(VELMORA_TEST_ENGINE_DIR) + "/Instrument 04 V3/libtestsynth_pre" +
           std::string(Velmora::kSharedLibrarySuffix);
}

// The text of a contents file beside the test engines.
inline std::string ReadEngineContentsFile(std::string_view inName)
{
    std::ifstream file(std::string(VELMORA_TEST_ENGINE_DIR) + "/" + std::string(inName));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text with the first inWhat replaced by inBy (a failure when there is none).
inline std::string EditedText(std::string inText, const std::string& inWhat, const std::string& inBy)
{
    const size_t at = inText.find(inWhat);
    EXPECT_NE(at, std::string::npos) << inWhat;
    if (at != std::string::npos)
        inText.replace(at, inWhat.size(), inBy);
    return inText;
}

// Reads a contents file as the product's own instrument (key 13, main load): its processors go into
// the process-wide descriptor list. Once per test program process: a second file's processors
// collide with the first's, and its read fails.
inline int ReadMainContents(const std::string& inPath)
{
    Resources::GetInstance().AddNewResourcesPath(VELMORA_TEST_ENGINE_DIR);
    WrapperLib::ContentLoader loader(kMainKey, true, {});
    return loader.Load(inPath, "Host");
}

// Contents are read once per process: after another test's read, a test would go on over that test's
// processor lists, so it ends here (it needs a process of its own, as CTest gives it).
inline void ThrowUnlessRead(int inResult, const std::string& inWhat)
{
    if (inResult != MultiThreadLoader::kSucceeded)
        throw std::runtime_error("the engine contents " + inWhat +
                                 " were not read (a process reads its contents "
                                 "once: a test after another test's read needs a process of its own)");
}

inline void LoadMainContents(const std::string& inPath)
{
    ThrowUnlessRead(ReadMainContents(inPath), inPath);
}

// The same for a text, written to a temporary folder first.
inline int ReadMainContentsText(const TempFolder& inFolder, std::string inText)
{
    const std::string path = (inFolder.Path() / "Contents.xml").string();
    std::ofstream(path) << inText;
    return ReadMainContents(path);
}

inline void LoadMainContentsText(const TempFolder& inFolder, std::string inText)
{
    ThrowUnlessRead(ReadMainContentsText(inFolder, std::move(inText)), "text");
}

// The hooks of a loaded engine library, reached through a handle of the test's own; the handle is given back
// (the library stays loaded through the engine host's handle), so that the library goes when the
// host closes it. The hooks must not be used after that.
inline TestEngine::Hooks* PeekHooks(const std::string& inPath)
{
    void* handle = dlopen(inPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    auto* getHooks = reinterpret_cast<TestEngine::GetHooksFunction*>(dlsym(handle, TestEngine::kHooksExport));
    TestEngine::Hooks* hooks = getHooks != nullptr ? getHooks() : nullptr;
    dlclose(handle);
    return hooks;
}

// The traced events of one library, kept outside it.
struct EngineEvents
{
    std::vector<TestEngine::TraceEntry> mEntries;

    static void Observe(void* inContext, const TestEngine::TraceEntry& inEntry)
    {
        static_cast<EngineEvents*>(inContext)->mEntries.push_back(inEntry);
    }
    void Attach(TestEngine::Hooks& ioHooks)
    {
        ioHooks.mObserverContext = this;
        ioHooks.mObserver = &EngineEvents::Observe;
    }
    std::vector<TestEngine::Op> Ops() const
    {
        std::vector<TestEngine::Op> ops;
        for (const auto& entry : mEntries)
            ops.push_back(entry.mOp);
        return ops;
    }
};

// An engine host over the contents file read with LoadMainContents, with a fake controller whose
// slot 0 holds the product's instrument.
class EngineHost
{
public:
    EngineHost() : mManager(std::make_unique<WrapperLib::PlugInsManager>()) { mController.AddSlot(0, kMainKey); }

    WrapperLib::PlugInsManager& Manager() { return *mManager; }
    WrapperLib::Testing::FakeParametersModifier& Controller() { return mController; }

    bool InitAndLoad()
    {
        const bool init = mManager->Init(&mController, nullptr);
        return mManager->LoadPlugInsFactories() && init;
    }

    void Destroy() { mManager.reset(); }

private:
    WrapperLib::Testing::FakeParametersModifier mController;
    std::unique_ptr<WrapperLib::PlugInsManager> mManager;
};

} // namespace Velmora::Testing
