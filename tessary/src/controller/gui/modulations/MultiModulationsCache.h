#pragma once

#include "controller/gui/modulations/ModulationsCache.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class ViewLinked;

// Every modulation matrix of the product (same layout each), the links that keep their
// corresponding parameters equal, and which matrix is current: the first active one. The
// destination panel reads and changes the entries. Message thread only.
class MultiModulationsCache
{
public:
    struct Entry
    {
        // Always changed together with the cache's enabled flag.
        bool mActive = true;
        std::unique_ptr<ModulationsCache> mCache;
    };

    // The "multimodulations" node: one matrix per "modulations" child. Throws a CException for no
    // matrix, fewer than three parameters per slot, or matrices of different sizes or quantize.
    static std::unique_ptr<MultiModulationsCache> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         IPresetManager& ioPresetManager,
                                                         DeclarativeUI::SShared& ioShared);

    MultiModulationsCache() = default;
    virtual ~MultiModulationsCache();
    MultiModulationsCache(const MultiModulationsCache&) = delete;
    MultiModulationsCache& operator=(const MultiModulationsCache&) = delete;

    // The cache of the first active entry; null when none is active.
    ModulationsCache* GetCurrentCache() const;
    // Sets the entry's active flag and its cache's enabled flag (an index outside is ignored).
    void SetEntryActive(size_t inIndex, bool inActive);
    size_t GetActiveCount() const;

    std::vector<Entry>& GetEntries() noexcept { return mEntries; }
    const std::vector<Entry>& GetEntries() const noexcept { return mEntries; }
    // Slot-major: slot i, parameter j at i x P + j.
    const std::vector<std::unique_ptr<ViewLinked>>& GetLinks() const noexcept { return mLinks; }

private:
    std::vector<Entry> mEntries;
    std::vector<std::unique_ptr<ViewLinked>> mLinks;
};

} // namespace Velmora::JuceVelmoraLib
