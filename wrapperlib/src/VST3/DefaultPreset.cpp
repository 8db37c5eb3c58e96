#include "VST3/DefaultPreset.h"

#include "jucevelmoralib/src/core/Preset/FactoryContent.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include "basictools/CLog.h"
#include "basictools/XMLReader.h"
#include "basictools/xml_tools.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFactoryFolder = "Factory";

// Any kind of object counts; an error while asking does not.
bool Exists(const fs::path& inPath)
{
    std::error_code error;
    const fs::file_status status = fs::status(inPath, error);
    return !error && status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
}

std::vector<std::string_view> SplitPath(std::string_view inPath)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = inPath.find('/', start);
        parts.push_back(inPath.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

bool QualifiesAsDefault(std::string_view inItemPath, std::string_view inTitle, std::string_view inBank)
{
    const std::vector<std::string_view> parts = SplitPath(inItemPath);
    if (parts.size() < 2 || parts[0] != inTitle)
        return false;
    return inBank.empty() || (parts.size() >= 3 && parts[2] == inBank);
}

// The presets root's file at inRelative, or the factory root's while the install has not put it in
// place.
std::string InstalledFile(const DefaultPresetSources& inSources, const std::string& inRelative)
{
    return JuceVelmoraLib::GetInstalledFactoryFile(inSources.mFactoryRoot, inSources.mPresetsRoot, inRelative);
}

// The first qualifying item of the featured list; none when the list is missing, unreadable or
// holds no qualifying item (the next source is asked then: this product ships no featured list, and
// its default is the first preset of its Factory bank).
std::optional<std::string> FindFeaturedPreset(const DefaultPresetSources& inSources, std::string_view inBank)
{
    std::error_code error;
    const fs::path listPath = fs::weakly_canonical(
        fs::path(InstalledFile(inSources, inSources.mTitle + "/" + std::string(kFeaturedPresetsFile))), error);
    if (error || !Exists(listPath))
        return std::nullopt;
    const XMLReader reader(listPath.string());
    const rapidxml::xml_node<>* root = reader.GetRootNode();
    if (!reader.IsOpened() || root == nullptr)
        return std::nullopt;
    for (const rapidxml::xml_node<>* item = root->first_node("item"); item != nullptr;
         item = item->next_sibling("item"))
    {
        if (item->type() != rapidxml::node_element)
            continue;
        const rapidxml::xml_attribute<>* attribute = item->first_attribute("path");
        const std::string_view path =
            attribute != nullptr ? std::string_view(attribute->value(), attribute->value_size()) : std::string_view{};
        if (QualifiesAsDefault(path, inSources.mTitle, inBank))
            return std::string(path);
    }
    return std::nullopt;
}

// The first regular file of a folder, in the folder's own order; names beginning with "." are not
// presets (the install's partial copies among them), nor a write's temporaries.
std::optional<std::string> FirstFileIn(const fs::path& inFolder)
{
    std::error_code error;
    for (fs::directory_iterator entry(inFolder, error), end; !error && entry != end; entry.increment(error))
    {
        std::error_code statusError;
        if (!entry->is_regular_file(statusError) || statusError)
            continue;
        std::string name = entry->path().filename().string();
        if (!name.starts_with('.') && !DropWriteTemporary(entry->path().string()))
            return name;
    }
    return std::nullopt;
}

// The first regular file of the factory bank's folder, in the folder's own order. While the install
// is filling the presets root's folder (it exists, no preset has arrived yet), the bundle's folder
// answers, as it does before the folder exists.
std::string FindFirstBankPreset(const DefaultPresetSources& inSources, std::string_view inBank)
{
    const std::string bankName(inBank.empty() ? kFactoryFolder : inBank);
    const std::string relativeFolder = inSources.mTitle + "/" + std::string(kFactoryFolder) + "/" + bankName + "/";
    const fs::path installed(inSources.mPresetsRoot + "/" + relativeFolder);
    std::optional<std::string> name;
    if (Exists(installed))
        name = FirstFileIn(installed);
    if (!name && !inSources.mFactoryRoot.empty())
    {
        const fs::path shipped(inSources.mFactoryRoot + "/" + relativeFolder);
        if (Exists(shipped))
            name = FirstFileIn(shipped);
    }
    return name ? relativeFolder + *name : std::string();
}

} // namespace

std::string FindDefaultPresetPath(const DefaultPresetSources& inSources, std::string_view inBank)
{
    if (!inSources.mUserDefaultFile.empty() && Exists(inSources.mUserDefaultFile))
        return inSources.mUserDefaultFile;
    if (std::optional<std::string> featured = FindFeaturedPreset(inSources, inBank))
        return std::move(*featured);
    return FindFirstBankPreset(inSources, inBank);
}

namespace {

bool ReadFoundPreset(const DefaultPresetSources& inSources, std::string_view inBank,
                     JuceVelmoraLib::PresetData& ioPreset)
{
    std::string presetPath;
    std::string path;
    try
    {
        presetPath = FindDefaultPresetPath(inSources, inBank);
        VLOG("state", CLog::kInfo, "[InitDefaultPreset] Bank:", inBank, " Preset:", presetPath);
        if (presetPath.empty())
        {
            VLOG("init", CLog::kError, "Load default preset failed - init preset path empty");
            return false;
        }

        // The path as found (a featured or bank path is relative), else under the presets root.
        path = presetPath;
        std::ifstream stream(path, std::ios::binary);
        if (!stream.is_open() && !inSources.mPresetsRoot.empty())
        {
            path = InstalledFile(inSources, presetPath);
            stream.open(path, std::ios::binary);
        }
        if (!stream.is_open())
        {
            VLOG("init", CLog::kError, "Load preset failed [File not found] ",
                 MakeLogNamedValue("initPresetPath", presetPath), MakeLogNamedValue("path", path),
                 MakeLogNamedValue("presetDBFolder", inSources.mPresetsRoot));
            return false;
        }

        // Read whole or not at all: the previous default stays when the file is broken.
        JuceVelmoraLib::PresetData preset;
        JuceVelmoraLib::ReadPresetFile(preset, stream);
        JuceVelmoraLib::PresetData::UpgradeVersion(preset);
        // A factory preset's like lives in its editable record beside the installed copy, as a
        // preset loaded from the browser takes it: the instance opens with the heart the list shows.
        const bool relative = fs::path(presetPath).is_relative() && !inSources.mPresetsRoot.empty();
        JuceVelmoraLib::ApplyFactoryEditRecord(relative ? inSources.mPresetsRoot + "/" + presetPath : presetPath,
                                               preset.mId);
        ioPreset = std::move(preset);
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG("init", CLog::kError, "Read preset failed : ", e.what(), " ",
             MakeLogNamedValue("initPresetPath", presetPath), MakeLogNamedValue("path", path));
    }
    catch (...)
    {
        VLOG("init", CLog::kError, "Read preset failed : unknown error ",
             MakeLogNamedValue("initPresetPath", presetPath), MakeLogNamedValue("path", path));
    }
    return false;
}

} // namespace

bool ReadDefaultPreset(const DefaultPresetSources& inSources, std::string_view inBank,
                       JuceVelmoraLib::PresetData& ioPreset)
{
    if (ReadFoundPreset(inSources, inBank, ioPreset))
        return true;
    // The user's saved default that cannot be read (damaged, unreadable) gives way to the product's:
    // without it the instance would open on no preset at all, without a name or its macros.
    if (inSources.mUserDefaultFile.empty() || !Exists(inSources.mUserDefaultFile))
        return false;
    DefaultPresetSources product = inSources;
    product.mUserDefaultFile.clear();
    return ReadFoundPreset(product, inBank, ioPreset);
}

} // namespace Velmora::WrapperLib
