#pragma once

// The line a browser column draws between two rows, or between two cells of a row when vertical;
// the column clones it from a separator template for every gap. Message thread only.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MCBSeparator : public DeclarativeUI::SmartComponent
{
public:
    using XmlNode = rapidxml::xml_node<>;

    MCBSeparator(const std::string& inName, DeclarativeUI::SShared& ioShared);

    // The creator of "MCBItemseparator".
    static std::unique_ptr<MCBSeparator> Create(const XmlNode& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared);

    // Takes the template's orientation and looks, its name with the index, then its place.
    void ConfigureSeparator(const MCBSeparator& inTemplate, size_t inIndex, size_t inColumns, int inItemHeight,
                            int inItemWidth);
    // Places the separator after item mIndex in a grid of inColumns cells per row.
    void LayoutSeparator(const MCBSeparator& inTemplate, size_t inColumns, int inItemHeight, int inItemWidth);

    const std::vector<std::string>& GetListNames() const noexcept { return mListNames; }
    bool IsVertical() const noexcept { return mIsVertical; }
    void SetVertical(bool inOn) noexcept { mIsVertical = inOn; }
    size_t GetIndex() const noexcept { return mIndex; }
    void SetIndex(size_t inIndex) noexcept { mIndex = inIndex; }
    DeclarativeUI::SShared& GetShared() const noexcept { return mShared; }

private:
    size_t mNoIndex = std::numeric_limits<size_t>::max();
    std::vector<std::string> mListNames;
    size_t mIndex = 0;
    bool mIsVertical = false;
    DeclarativeUI::SShared& mShared;
};

// Takes the browser's declared template of a kind ("item", "list", "separator") out of its tree:
// direct children first, then each child's subtree. No component of that name throws.
std::unique_ptr<DeclarativeUI::SmartComponent> TakeDeclaredTemplate(DeclarativeUI::SmartComponent& ioBrowser,
                                                                    const std::string& inName, std::string_view inKind);

// The factory's rows of the multi-column browser's widgets; null for other tags.
std::unique_ptr<DeclarativeUI::SmartComponent> CreateMultiColumnBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                              std::string_view inTag,
                                                                              const std::string& inName,
                                                                              DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
