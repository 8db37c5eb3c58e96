// The preset library as its user meets it: where its folder is (its start-up, under the lock every
// instance of every process shares, is BrowserLibraryStart's); and what the user is told when the
// library cannot serve, or a preset cannot be read.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "jucevelmoralib/src/core/Preset/FactoryContent.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLookups.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;

} // namespace

std::string PresetBrowserController::GetLibraryFolder() const
{
    const std::optional<DataFolderPath> folder = DataFolderPath::From(fs::path(mDatabasePath).parent_path().string());
    return folder ? folder->String() : std::string();
}

void PresetBrowserController::SetNoticeSink(NoticeSink inSink)
{
    mNotices.SetSink(std::move(inSink));
}

void PresetBrowserController::Tell(Notice inNotice)
{
    mNotices.Tell(std::move(inNotice));
}

void PresetBrowserController::TellFromAnyThread(Notice inNotice)
{
    IPresetManager* manager = GetPresetManager();
    if (manager == nullptr || !manager->PostsToMessageThread())
    {
        Tell(std::move(inNotice));
        return;
    }
    // Through the manager, which outlives the post or drops it: this controller may be replaced by
    // then. On the message thread it runs at once, and the manager holds this one.
    manager->RunOnMessageThread(
        [manager, notice = std::move(inNotice)]
        {
            if (PresetBrowserController* browser = manager->FindPresetBrowserController())
                browser->Tell(notice);
        });
}

std::optional<PresetBrowserController::Notice> PresetBrowserController::GetWriteRefusal(
    const std::string& inAction) const
{
    return mLibraryStatus.GetWriteRefusal(GetLibraryFolder(), inAction);
}

void PresetBrowserController::TellNoSpace()
{
    if (mLibraryStatus.ClaimNoSpaceNotice())
        Tell(BrowserLibraryStart::NoSpaceNotice(GetLibraryFolder()));
}

bool PresetBrowserController::RefuseWrite(const std::string& inAction)
{
    std::optional<Notice> refusal = GetWriteRefusal(inAction);
    if (!refusal)
        return false;
    VLOG("preset", CLog::kWarning, refusal->mText);
    Tell(std::move(*refusal));
    return true;
}

bool PresetBrowserController::RepairFactoryPreset(const std::string& inPath)
{
    if (mFactoryContentFolder.empty() || !mLibraryStatus.IsWritable())
        return false;
    return ReinstallFactoryPreset(mFactoryContentFolder, mLookups->GetPresetsRoot(), inPath);
}

void PresetBrowserController::OnPresetUnreadable(const std::string& inPath, const std::string& inReason)
{
    const std::string name = fs::path(inPath).filename().string();
    Tell({"Preset Not Loaded",
          "The preset \"" + name + "\" could not be read: " + inReason + ". The current sound is kept."});
    // The row that was chosen is not the sound that plays: the loaded preset's row is marked again.
    NotifyPresetLoaded(0);
}

} // namespace Velmora::JuceVelmoraLib
