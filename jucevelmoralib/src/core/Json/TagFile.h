#pragma once

#include "jucevelmoralib/src/core/Json/JsonFile.h"

#include <array>
#include <string>
#include <unordered_map>

namespace Velmora::JuceVelmoraLib {

// The seven built-in tags, Red to Gray, in display order.
extern const std::array<JsonData::Tag, 7> kDefaultTags;

// One tag file, "Shared/Tags/<name>.json" below the library folder, mirrored in Tags_V2 and
// Preset_Tags_V2. Opening it repairs the record and brings the tag's Tags_V2 row in step.
class TagFile : public JsonFile<JsonData::Tag>
{
public:
    // Throws CException "Tag <name> not defined." for a name that is not a built-in tag.
    TagFile(const std::string& inName, PresetBrowserController* inController);

    // Adds the preset unless listed; a hidden tag that gets its first preset is shown. False for a
    // file outside the library folder.
    bool AddPreset(const std::string& inFullPath);
    void RemovePreset(const std::string& inFullPath);

    // Writes the file, after the database rows when asked; false when either failed (nothing written
    // when the rows could not be rebuilt; the rows back as the file holds them either way).
    bool Save(bool inUpdateDatabase) override;
    // Drops the entries whose file is gone, then rebuilds the tag's Preset_Tags_V2 rows in one
    // transaction; false (rolled back) when that failed.
    bool UpdateDatabase() override;

    const std::string& GetTagKey() const noexcept { return mTagKey; }
    // "<library>/Shared/Tags".
    static std::string GetTagsFolder(const PresetBrowserModel* inModel);

private:
    void Init();
    // Relative path -> preset key ("" when the database has no row) of the entries kept.
    std::unordered_map<std::string, std::string> CheckPresets();

    std::string mTagKey;
};

} // namespace Velmora::JuceVelmoraLib
