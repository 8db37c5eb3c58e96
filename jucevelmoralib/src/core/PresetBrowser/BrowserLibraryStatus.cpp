#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"

#include <utility>

namespace Velmora::JuceVelmoraLib {

void BrowserLibraryStatus::Report(Notice inNotice)
{
    std::lock_guard lock(mReportMutex);
    mPendingReport = std::move(inNotice);
}

std::optional<BrowserLibraryStatus::Notice> BrowserLibraryStatus::TakeReport()
{
    std::lock_guard lock(mReportMutex);
    return std::exchange(mPendingReport, std::nullopt);
}

std::optional<BrowserLibraryStatus::Notice> BrowserLibraryStatus::GetWriteRefusal(const std::string& inFolder,
                                                                                  const std::string& inAction) const
{
    if (inFolder.empty())
        return Notice{"No Preset Folder", inAction + ": there is no folder for your presets."};
    if (!mWritable.load())
        return Notice{"Read-only Preset Folder", inAction + ": the preset folder " + inFolder + " cannot be written."};
    return std::nullopt;
}

} // namespace Velmora::JuceVelmoraLib
