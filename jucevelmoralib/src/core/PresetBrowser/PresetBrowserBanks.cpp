// A bank's image, renaming and deleting a whole bank (see BrowserBanks), and removing a file with its
// failure logged.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserBanks.h"

#include <filesystem>
#include <string>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

void RemoveFileLogged(const fs::path& inPath) noexcept
{
    try
    {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(inPath, error);
        if (error || !fs::exists(status))
            return;
        // A folder goes only when it is empty.
        if (!fs::remove(inPath, error) || error)
            VLOG("preset", CLog::kError, "Failed to remove:`", QuotedPath(inPath.string()), "` with error:`",
                 error.message(), "`");
    }
    catch (...)
    {
        // Logging itself failed: nothing more to do.
    }
}

std::string PresetBrowserController::GetBankImagePath(const std::string& inName)
{
    return Resources::GetInstance().GetPackImagesFolder() + "/" + inName + ".png";
}

bool PresetBrowserController::RenameBank(const std::string& inOldName, const std::string& inNewName)
{
    return mBanks->Rename(inOldName, inNewName);
}

bool PresetBrowserController::DeleteBank(const std::string& inName)
{
    return mBanks->Delete(inName);
}

} // namespace Velmora::JuceVelmoraLib
