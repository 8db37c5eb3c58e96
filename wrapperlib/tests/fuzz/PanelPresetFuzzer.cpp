// Feeds arbitrary bytes to the panel preset readers: as a local preset file loaded into a block of
// float, data and sample-path parameters, and as a mini preset document applied to its keys.
// Neither may crash, throw, leave a load flag raised or write a value outside 0..1 (floats) or
// past a parameter's data size.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/widgets/actions/LocalPresetManager.h"
#include "jucevelmoralib/src/widgets/actions/MiniPresetManager.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace Velmora;
using JuceVelmoraLib::LocalPresetManager;
using JuceVelmoraLib::MiniPresetManager;

struct Setup
{
    Setup()
    {
        folder = Fuzz::ScratchFolder("panelfuzz");
        std::filesystem::create_directories(folder / "Factory");
        std::ofstream(folder / "Factory" / "F.lp") << "";
        generator.mStoreWrites = true;
        generator.mParams[1] = Testing::FakeParameter("A", {}, 0.5f, 0.25f);
        generator.mParams[2] = Testing::FakeParameter("B", {"x", "y", "z"}, 0.0f);
        generator.mParams[3] = Testing::FakeParameter("Data", {}, 0.0f, 0.0f, 16);
        generator.mParams[4] = Testing::FakeParameter("Path", {}, 0.0f, 0.0f, 256);
        generator.mParams[4].mSamplePath = true;
        generator.mParams[5] = Testing::FakeParameter("Name", {}, 0.0f, 0.0f, 8);
        LocalPresetManager::Options options;
        options.mExtension = "lp";
        options.mFolder = folder.string();
        options.mSamplesFolder = "/S/";
        std::vector<std::vector<LocalPresetManager::ControlledItem>> blocks(1);
        for (uint32_t id = 1; id <= 4; ++id)
            blocks[0].push_back({nullptr, id});
        local = std::make_unique<LocalPresetManager>("L", &generator, std::vector<uint32_t>{5, 1, 2, 3, 4},
                                                     std::move(blocks), std::vector<uint32_t>{5}, &presets, options);
        MiniPresetManager::Settings settings;
        settings.mSamplesFolder = "/S/";
        settings.mParams = {{"a", 1, {}}, {"b", 2, {}}, {"d", 3, {}}, {"p", 4, {}}};
        mini =
            std::make_unique<MiniPresetManager>("M", &generator, std::vector<uint32_t>{1, 2, 3, 4}, settings, &presets);
    }

    void CheckValues()
    {
        for (const auto& [id, param] : generator.mParams)
        {
            Fuzz::Check(param.mValue >= 0.0f && param.mValue <= 1.0f);
            Fuzz::Check(param.mData.size() <= std::max<size_t>(param.mDataSize, 256));
        }
    }

    std::filesystem::path folder;
    Testing::FakeParameterGenerator generator;
    JuceVelmoraLib::IPresetManager presets;
    std::unique_ptr<LocalPresetManager> local;
    std::unique_ptr<MiniPresetManager> mini;
};

Setup& Get()
{
    static Setup setup;
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    auto& setup = Get();
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    {
        std::ofstream file(setup.folder / "Factory" / "F.lp", std::ios::binary | std::ios::trunc);
        file << text;
    }
    setup.local->LoadPreset(0, 0);
    Fuzz::Check(!setup.local->IsLoading() && !setup.presets.IsLocalPresetLoading());
    setup.CheckValues();
    setup.mini->ApplyDocumentText(text);
    setup.CheckValues();
    setup.generator.mWrites.clear();
    return 0;
}
