#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Velmora::JuceVelmoraLib
{

// The layout of the preset database: 37 tables and 7 indexes, in creation order. A file whose user
// version is below kPresetDatabaseVersion is emptied and created again, never migrated.
inline constexpr int32_t kPresetDatabaseVersion = 50;
inline constexpr std::string_view kPresetDatabaseFileName = "db.db3";

struct PresetTableDefinition
{
    std::string_view mName;
    std::string_view mLabel; // as the creation notices name it
    std::string_view mCreate;
};

std::span<const PresetTableDefinition> GetPresetTables() noexcept;
std::span<const std::string_view> GetPresetIndexes() noexcept;
// Indexes the browser's queries need beyond that layout; each statement can run on any file.
std::span<const std::string_view> GetPresetBrowseIndexes() noexcept;

} // namespace Velmora::JuceVelmoraLib
