#pragma once

// The widget editor's catalogue of ready-made templates: XML text files, one folder per category,
// read once into memory. Independent of any component, so the reading and paging rules are plain.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::Debug {

// A template file's fragments: each ">," ends one, and the next begins at the first '<' after the
// comma; the last runs to the end of the text. A text without ">," is one fragment.
std::vector<std::string> SplitTemplateFragments(std::string_view inText);

struct TemplateEntry
{
    // 0 for a category, else the number (from 1) of the category holding the template.
    uint64_t mCategory = 0;
    std::string mName;
    // A category carries its first template's fragments.
    std::string mXml;
    std::vector<std::string> mExtraFragments;
    // The index the entry was inserted at; a category's is its number minus one.
    uint64_t mPosition = 0;
};

// What one page of a category (0: the category list) shows.
struct CatalogPage
{
    size_t mItemCount = 0;
    size_t mPageCount = 0;
    // Tiles are squares of this side.
    int mSide = 0;
    // The entries shown: [mFirst, mEnd).
    size_t mFirst = 0;
    size_t mEnd = 0;
    bool mPrevious = false;
    bool mNext = false;
    bool mBack = false;
};

// How the catalogue panel lays a page out.
struct CatalogLayout
{
    // The tile size is computed as if this many tiles stood in a row.
    size_t mColumns = 4;
    size_t mItemsPerPage = 8;
    // Pixels taken off each tile's side.
    int mGap = 20;
};

struct TemplateCatalog
{
    // Category entries first, then each category's templates; categories in the order the file
    // system lists their folders, templates in byte order of their names. A folder without a
    // usable ".xml" file is no category. Throws std::filesystem::filesystem_error when the base
    // folder cannot be listed.
    static TemplateCatalog Read(const std::filesystem::path& inBaseFolder);

    CatalogPage Page(uint64_t inCategory, size_t inPage, int inContainerWidth,
                     const CatalogLayout& inLayout = {}) const;
    // The page a "next" click leads to: it never passes the last page.
    static size_t NextPage(size_t inPage, size_t inPageCount) { return inPage + 1 < inPageCount ? inPage + 1 : inPage; }
    static size_t PreviousPage(size_t inPage) { return inPage > 0 ? inPage - 1 : 0; }

    std::vector<TemplateEntry> mEntries;
    // Element 0: the number of categories; element k: the templates of category k.
    std::vector<int32_t> mCounts{0};
};

} // namespace Velmora::JuceVelmoraLib::Debug
