#pragma once

#include "basictools/Resources.h"

#include <filesystem>
#include <string>

namespace Velmora::Testing {

// Points the resources folder at a test folder while alive, then puts the previous one back.
class ResourcesFolderScope
{
public:
    explicit ResourcesFolderScope(const std::filesystem::path& inFolder)
        : mPrevious(Resources::GetInstance().GetResourcesFolder())
    {
        Resources::GetInstance().SetResourcesFolder(inFolder.string());
    }
    ~ResourcesFolderScope() { Resources::GetInstance().SetResourcesFolder(mPrevious); }
    ResourcesFolderScope(const ResourcesFolderScope&) = delete;
    ResourcesFolderScope& operator=(const ResourcesFolderScope&) = delete;

private:
    std::string mPrevious;
};

} // namespace Velmora::Testing
