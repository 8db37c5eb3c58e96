#pragma once

#include "jucevelmoralib/src/core/Store/PresetPackInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// Where the store's pack records come from. The catalogue is outside input: a source hands over a
// complete, checked list or nothing, and nothing leaves the stored catalogue as it is.
class ICatalogueSource
{
public:
    virtual ~ICatalogueSource() = default;
    // The complete list of packs, or nothing when the catalogue is missing or refused.
    virtual std::optional<std::vector<PresetPackInfo>> ReadCatalogue() = 0;
    // The folder below which each pack's icons_folder names its pictures; empty for none.
    virtual std::filesystem::path GetIconsRoot() const = 0;
};

// How deeply a catalogue may nest; deeper refuses the whole catalogue.
struct CatalogueLimits
{
    size_t mMaxNesting = 16;
};

// The packs of a catalogue text, or nothing (the reason logged in "lumaket") when it is not a JSON
// object {"packs": [...]} of well-formed records within the limits. A record without "hash" gets
// ComputePackHash.
std::optional<std::vector<PresetPackInfo>> ParseCatalogue(std::string_view inText,
                                                          const CatalogueLimits& inLimits = {});

// FNV-1a (64 bits) over every field the catalogue update writes or links, each length-prefixed.
int64_t ComputePackHash(const PresetPackInfo& inPack);

// The catalogue of program data: "store/catalogue.json", or "store/catalogue.zip" with its icons,
// unpacked by the checked extractor into a fresh folder that is then renamed into place
// ("store/unpacked"). The icons are "icons" beside the catalogue file.
class LocalCatalogueSource : public ICatalogueSource
{
public:
    // The store folder; by default the user data folder's "store".
    explicit LocalCatalogueSource(std::filesystem::path inStoreFolder = DefaultStoreFolder(),
                                  CatalogueLimits inLimits = {});

    std::optional<std::vector<PresetPackInfo>> ReadCatalogue() override;
    std::filesystem::path GetIconsRoot() const override { return mIconsRoot; }

    static std::filesystem::path DefaultStoreFolder();

private:
    // The unpacked folder of the archive, or nothing when it is refused.
    std::optional<std::filesystem::path> UnpackArchive(const std::filesystem::path& inArchive);

    std::filesystem::path mStoreFolder;
    CatalogueLimits mLimits;
    std::filesystem::path mIconsRoot;
};

// The pack's icon below the icons root: "<root>/<icons_folder>/<product_id>.png", else
// "<root>/<icons_folder>/default.png"; empty when neither exists, when there is no root, or when
// icons_folder is empty or not a single safe path component.
std::string GetPackIconPath(const PresetPackShortInfo& inPack, const std::filesystem::path& inIconsRoot);

} // namespace Velmora::JuceVelmoraLib
