#pragma once

#include "Samples/SamplePaths.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// The folders sample paths are stored relative to: sixteen entries addressed by index. An entry
// never moves, so an index stays valid for the life of the table; an empty entry is free.
class FilePathIndexer
{
public:
    static constexpr int32_t kCapacity = 16;

    virtual ~FilePathIndexer() = default;

    // Registers the folder (normalised) in the first free entry, or finds it when it is there already.
    // False (and -1) for a text above 258 characters or a full table.
    bool AddSamplesFolder(const std::string& inFolder, int32_t& outIndex);
    // Replaces the entry, or frees it with an empty path.
    bool SetSamplesFolder(int32_t inIndex, const std::string& inFolder);
    SampleStatus GetIndexedFolder(int32_t inIndex, std::string& outFolder) const;

    int32_t GetCount() const noexcept { return mCount; }
    int32_t GetBound() const noexcept { return mBound; }

private:
    int32_t mCount = 0;
    int32_t mBound = kCapacity;
    std::vector<std::string> mFolders = std::vector<std::string>(kCapacity);
};

} // namespace Velmora::WrapperLib
