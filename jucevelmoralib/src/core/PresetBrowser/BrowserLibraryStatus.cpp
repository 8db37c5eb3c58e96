#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"

#include <algorithm>
#include <utility>

namespace Velmora::JuceVelmoraLib {

void BrowserLibraryStatus::Report(Notice inNotice)
{
    std::lock_guard lock(mReportMutex);
    if (std::find(mPendingReport.begin(), mPendingReport.end(), inNotice) == mPendingReport.end())
        mPendingReport.push_back(std::move(inNotice));
}

std::vector<BrowserLibraryStatus::Notice> BrowserLibraryStatus::TakeReport()
{
    std::lock_guard lock(mReportMutex);
    return std::exchange(mPendingReport, {});
}

std::optional<BrowserLibraryStatus::Notice> BrowserLibraryStatus::GetWriteRefusal(const std::string& inFolder,
                                                                                  const std::string& inAction) const
{
    if (inFolder.empty())
        return Notice{"No Preset Folder", inAction + ": there is no folder for your presets."};
    if (!mWritable.load() && mOnlyTheFileReadOnly.load())
        return Notice{"Read-only Preset Database",
                      inAction + ": the preset database in " + inFolder + " cannot be written."};
    if (!mWritable.load())
        return Notice{"Read-only Preset Folder", inAction + ": the preset folder " + inFolder + " cannot be written."};
    return std::nullopt;
}

} // namespace Velmora::JuceVelmoraLib
