#include "Samples/FilePathIndexer.h"

#include <algorithm>

namespace Velmora::WrapperLib {

namespace {
constexpr size_t kMaxAddedFolderLength = 258;
constexpr size_t kMaxSetFolderLength = 260;
} // namespace

bool FilePathIndexer::AddSamplesFolder(const std::string& inFolder, int32_t& outIndex)
{
    if (inFolder.empty() || inFolder.size() > kMaxAddedFolderLength || mCount >= kCapacity)
    {
        outIndex = -1;
        return false;
    }
    const std::string normal = NormalizedPathText(inFolder);
    // A path that normalises to nothing matches the first free entry, which stays free.
    const auto found = std::find(mFolders.begin(), mFolders.end(), normal);
    if (found != mFolders.end())
    {
        outIndex = static_cast<int32_t>(found - mFolders.begin());
        return true;
    }
    const auto free = std::find(mFolders.begin(), mFolders.end(), std::string());
    if (free == mFolders.end())
        return false;
    *free = normal;
    outIndex = static_cast<int32_t>(free - mFolders.begin());
    ++mCount;
    return true;
}

bool FilePathIndexer::SetSamplesFolder(int32_t inIndex, const std::string& inFolder)
{
    if (inIndex < 0 || inFolder.size() > kMaxSetFolderLength || inIndex >= static_cast<int32_t>(mFolders.size()))
        return false;
    if (!inFolder.empty())
    {
        mFolders[static_cast<size_t>(inIndex)] = NormalizedPathText(inFolder);
        return true;
    }
    mFolders[static_cast<size_t>(inIndex)].clear();
    mCount = std::max(0, mCount - 1);
    return true;
}

SampleStatus FilePathIndexer::GetIndexedFolder(int32_t inIndex, std::string& outFolder) const
{
    if (inIndex < 0 || inIndex >= static_cast<int32_t>(mFolders.size()) ||
        mFolders[static_cast<size_t>(inIndex)].empty())
        return ISamplesManager::kPathNotInIndexer;
    outFolder = mFolders[static_cast<size_t>(inIndex)];
    return ISamplesManager::kSuccess;
}

} // namespace Velmora::WrapperLib
