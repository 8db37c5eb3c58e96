// Feeds arbitrary bytes to the tutorial reader as one tutorial file, read with a fixture context that
// knows two parameters and one text constant. It may log and drop the file, never crash or throw, and
// what it accepts must keep the model's promises.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialReader.h"
#include "wrapperlib/tests/fuzz/FuzzCheck.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace Velmora;

// The reader's folders and the one preset a step may name.
const std::filesystem::path& GetFolder()
{
    static const std::filesystem::path& folder = []() -> const std::filesystem::path&
    {
        CLog::GetInstance().SetConsoleOutput(false);
        const std::filesystem::path& made = Fuzz::ScratchFolder("tutofuzz");
        std::filesystem::create_directories(made / "tutorials");
        std::filesystem::create_directories(made / "presets" / "Synth");
        std::ofstream(made / "presets" / "Synth" / "Lead.pref") << "x";
        return made;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::filesystem::path& folder = GetFolder();
    const auto path = folder / "tutorials" / "01_Fuzz.xml";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
    }
    DeclarativeUI::SShared shared(
        nullptr, 0, nullptr,
        [](std::string_view, std::string_view inName, bool&) {
            return inName == "cutoff" ? 7u : inName == "res" ? 8u : DeclarativeUI::SShared::kUnknownParamId;
        });
    shared.GetStringConstants()["NAME"] = "Value";
    Tutorials::TutoFileList files{{"01_Fuzz", path.string()}};
    std::vector<Tutorials::Tutorial> tutorials;
    std::vector<uint32_t> params;
    std::string news;
    bool hasCategories = false;
    Tutorials::GetTutosAndParams(files, tutorials, hasCategories, params, news, shared, (folder / "presets").string());
    Fuzz::Check(tutorials.size() <= 1);
    for (const auto& tutorial : tutorials)
    {
        Fuzz::Check(!tutorial.mCategory.empty());
        for (size_t i = 0; i < tutorial.mActions.size(); ++i)
        {
            const auto& screen = tutorial.mActions[i].mScreen;
            Fuzz::Check(screen.mCondition == Tutorials::TutoCondition::Next || i + 1 == tutorial.mActions.size());
            for (const auto& [id, list] : screen.mTooltips)
            {
                size_t withoutCoords = 0;
                for (const auto& tooltip : list)
                {
                    withoutCoords += tooltip.mHasNoCoords ? 1 : 0;
                    Fuzz::Check(tooltip.mZone.mId == id);
                }
                Fuzz::Check(withoutCoords <= 1);
            }
            for (const auto& value : tutorial.mActions[i].mParamValues)
                Fuzz::Check(value.mParamId != DeclarativeUI::SShared::kUnknownParamId);
        }
    }
    for (uint32_t id : params)
        Fuzz::Check(id != DeclarativeUI::SShared::kUnknownParamId);
    return 0;
}
