#include "VST3/InstallStatistics.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace Velmora::WrapperLib {

namespace fs = std::filesystem;

void SendInstallStatistics(JuceVelmoraLib::PresetManager* inPresetManager)
{
    std::string folder = Resources::GetInstance().GetResourcesFolder();
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    // Without a resources folder there is no install folder to look in (never "/Install").
    if (folder.empty())
        return;
    SendInstallStatistics(inPresetManager, folder + "/Install");
}

void SendInstallStatistics(JuceVelmoraLib::PresetManager* inPresetManager, const std::string& inFolder)
{
    if (inPresetManager == nullptr)
        return;
    static constexpr std::array<std::string_view, 2> kMarkers = {"predbc_ko.info", "postdbc_ko.info"};
    for (const std::string_view name : kMarkers)
    {
        const fs::path path = fs::path(inFolder) / name;
        std::error_code error;
        if (!fs::exists(path, error) || error)
            continue;
        VLOG("internal", CLog::kInfo, "Sending statistic for ", name);
        inPresetManager->AddUsageEvent("Install", name, 1);
        if (!fs::remove(path, error) || error)
            VLOG("internal", CLog::kError, "Failed to remove install check file: ", path.string());
    }
}

} // namespace Velmora::WrapperLib
