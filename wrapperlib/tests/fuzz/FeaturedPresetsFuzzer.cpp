// Feeds arbitrary featured-preset lists to the default-preset search. Whatever the bytes, the search
// must answer without a crash or undefined behaviour; a path it gives must name the product's title
// first and, for a bank, the bank third; reading the preset it names must never throw and, when it
// fails, must leave the default preset as it was.

#include "VST3/DefaultPreset.h"

#include "basictools/CLog.h"

#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTitle = "Fuzzed Title";

using Velmora::Fuzz::Check;

Velmora::WrapperLib::DefaultPresetSources& Sources()
{
    static Velmora::WrapperLib::DefaultPresetSources sources;
    return sources;
}

// The third "/"-separated part of a path; none when it has fewer.
std::string_view ThirdPart(std::string_view inPath)
{
    for (int skip = 0; skip < 2; ++skip)
    {
        const size_t slash = inPath.find('/');
        if (slash == std::string_view::npos)
            return {};
        inPath.remove_prefix(slash + 1);
    }
    return inPath.substr(0, inPath.find('/'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    const fs::path root = Velmora::Fuzz::ScratchFolder("featuredfuzz");
    const fs::path title = root / std::string(kTitle);
    fs::create_directories(title / "Factory/Factory");
    fs::create_directories(title / "Factory/BankA");
    std::ofstream(title / "Factory/Factory/Init") << "not a preset";
    std::ofstream(title / "Factory/BankA/Lead") << "22 serialization::archive";
    Sources().mTitle = std::string(kTitle);
    Sources().mPresetsRoot = root.string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const fs::path list =
        fs::path(Sources().mPresetsRoot) / std::string(kTitle) / std::string(Velmora::WrapperLib::kFeaturedPresetsFile);
    std::ofstream(list, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
    for (const std::string_view bank : {std::string_view(), std::string_view("BankA"), std::string_view("Pad")})
    {
        const std::string path = Velmora::WrapperLib::FindDefaultPresetPath(Sources(), bank);
        if (!path.empty())
        {
            Check(path.starts_with(std::string(kTitle) + "/"));
            Check(bank.empty() || ThirdPart(path) == bank);
        }
        Velmora::JuceVelmoraLib::PresetData preset;
        preset.mId.mName = "Before";
        const Velmora::JuceVelmoraLib::PresetData before = preset;
        if (!Velmora::WrapperLib::ReadDefaultPreset(Sources(), bank, preset))
            Check(preset == before);
    }
    return 0;
}
