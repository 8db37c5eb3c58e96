#include "jucevelmoralib/src/tools/Debug/TemplateCatalog.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace Velmora::JuceVelmoraLib::Debug {

namespace fs = std::filesystem;

std::vector<std::string> SplitTemplateFragments(std::string_view inText)
{
    std::vector<std::string> fragments;
    size_t begin = 0;
    for (;;)
    {
        const size_t end = inText.find(">,", begin);
        if (end == std::string_view::npos)
            break;
        fragments.emplace_back(inText.substr(begin, end + 1 - begin));
        const size_t next = inText.find('<', end + 2);
        if (next == std::string_view::npos)
        {
            // Nothing but blanks after the last comma: no further fragment.
            begin = inText.size();
            break;
        }
        begin = next;
    }
    if (begin < inText.size() || fragments.empty())
        fragments.emplace_back(inText.substr(begin));
    return fragments;
}

namespace {

bool IsTemplateFile(const fs::directory_entry& inEntry)
{
    std::error_code error;
    if (!inEntry.is_regular_file(error))
        return false;
    const std::string name = inEntry.path().filename().string();
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(dot + 1)) == "xml";
}

} // namespace

TemplateCatalog TemplateCatalog::Read(const fs::path& inBaseFolder)
{
    TemplateCatalog catalog;
    // Categories in the order of the listing, templates in byte order.
    std::vector<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(inBaseFolder))
    {
        std::error_code error;
        if (entry.is_directory(error))
            folders.push_back(entry.path().filename().string());
    }
    for (const std::string& folder : folders)
    {
        std::set<std::string> files;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(inBaseFolder / folder, error))
            if (IsTemplateFile(entry))
                files.insert(entry.path().filename().string());
        uint64_t category = 0;
        for (const std::string& file : files)
        {
            const fs::path path = inBaseFolder / folder / file;
            std::vector<std::string> fragments = SplitTemplateFragments(ReadFileToString(path.string()));
            if (fragments.front().empty())
                continue;
            std::string xml = std::move(fragments.front());
            fragments.erase(fragments.begin());
            if (category == 0)
            {
                catalog.mCounts.push_back(0);
                category = catalog.mCounts.size() - 1;
                const auto at = static_cast<size_t>(catalog.mCounts[0]);
                catalog.mEntries.insert(catalog.mEntries.begin() + static_cast<std::ptrdiff_t>(at),
                                        TemplateEntry{0, folder, xml, fragments, at});
                ++catalog.mCounts[0];
            }
            const auto at = static_cast<size_t>(std::accumulate(
                catalog.mCounts.begin(), catalog.mCounts.begin() + static_cast<std::ptrdiff_t>(category) + 1, 0));
            catalog.mEntries.insert(
                catalog.mEntries.begin() + static_cast<std::ptrdiff_t>(at),
                TemplateEntry{category, file.substr(0, file.size() - 4), std::move(xml), std::move(fragments), at});
            ++catalog.mCounts[category];
        }
    }
    return catalog;
}

CatalogPage TemplateCatalog::Page(uint64_t inCategory, size_t inPage, int inContainerWidth,
                                  const CatalogLayout& inLayout) const
{
    CatalogPage page;
    page.mItemCount = inCategory < mCounts.size() ? static_cast<size_t>(mCounts[inCategory]) : 0;
    page.mPageCount = (page.mItemCount + inLayout.mItemsPerPage - 1) / inLayout.mItemsPerPage;
    if (page.mItemCount != 0)
        page.mSide = inContainerWidth / static_cast<int>(std::min(page.mItemCount, inLayout.mColumns)) - inLayout.mGap;
    const size_t categoryFirst = static_cast<size_t>(std::accumulate(
        mCounts.begin(), mCounts.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(inCategory, mCounts.size())),
        0));
    page.mFirst = categoryFirst + inLayout.mItemsPerPage * inPage;
    page.mEnd = inPage + 1 == page.mPageCount ? categoryFirst + page.mItemCount : page.mFirst + inLayout.mItemsPerPage;
    page.mEnd = std::min(page.mEnd, mEntries.size());
    page.mPrevious = inPage != 0;
    page.mNext = inPage + 1 != page.mPageCount;
    page.mBack = inCategory != 0;
    return page;
}

} // namespace Velmora::JuceVelmoraLib::Debug
