#include "jucevelmoralib/src/core/Json/TagFile.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Json/TagFile.cpp"

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

const std::array<JsonData::Tag, 7> kDefaultTags{{
    {1, 0, "Red", "Red", "E41D1D", true, {}},
    {1, 1, "Orange", "Orange", "CE6300", true, {}},
    {1, 2, "Yellow", "Yellow", "FFB628", true, {}},
    {1, 3, "Green", "Green", "2C8F06", false, {}},
    {1, 4, "Blue", "Blue", "0087CC", false, {}},
    {1, 5, "Purple", "Purple", "A751FF", false, {}},
    {1, 6, "Gray", "Gray", "888888", false, {}},
}};

namespace {

const JsonData::Tag* FindDefaultTag(const std::string& inName)
{
    const auto found = std::find_if(kDefaultTags.begin(), kDefaultTags.end(),
                                    [&](const JsonData::Tag& inTag) { return inTag.name == inName; });
    return found != kDefaultTags.end() ? &*found : nullptr;
}

// Checked before the path is built, so that no other name ever reaches the file system.
const JsonData::Tag& RequireDefaultTag(const std::string& inName)
{
    if (const JsonData::Tag* tag = FindDefaultTag(inName))
        return *tag;
    CLog::GetInstance().LogWithLocation("init", CLog::kError, VELMORA_FILE, __LINE__, "Init",
                                        " [TagFile::Init] Failed to init tag ", inName);
    VELMORA_THROW_FILE("Tag " + inName + " not defined.");
}

PresetBrowserModel* ModelOf(PresetBrowserController* inController)
{
    return inController != nullptr ? inController->GetModel() : nullptr;
}

std::string TagFilePath(const std::string& inName, PresetBrowserController* inController)
{
    RequireDefaultTag(inName);
    return JoinBelowDataFolder(TagFile::GetTagsFolder(ModelOf(inController)), inName + ".json");
}

} // namespace

std::string TagFile::GetTagsFolder(const PresetBrowserModel* inModel)
{
    return JoinBelowDataFolder(GetLibraryFolder(inModel), "Shared/Tags");
}

TagFile::TagFile(const std::string& inName, PresetBrowserController* inController)
    : JsonFile(inController, ModelOf(inController), TagFilePath(inName, inController), RequireDefaultTag(inName))
{
    Init();
}

void TagFile::Init()
{
    const JsonData::Tag& builtIn = RequireDefaultTag(mName);
    const bool read = mReadState == JsonReadState::kRead || mReadState == JsonReadState::kSalvaged;
    if (!read || mData.name != mName || mData.display_name.empty() || mData.color.empty())
    {
        // What a damaged file kept is not the tag's after all: the user is told it starts again.
        if (mReadState == JsonReadState::kSalvaged)
            mRepair = JsonData::DescribeRepair(
                builtIn, mName, {}, mData.name != mName ? "it names another tag" : "it has no name or colour");
        mData = builtIn;
    }
    mData.version = 1;
    mData.color = builtIn.color;
    if (mModel == nullptr)
        return;
    mTagKey = mModel->GetTagKey(mData.name);
    if (mTagKey.empty())
    {
        mModel->InsertTag(mData.name, mData.display_name, mData.idx, mData.show_in_menu, mData.color);
        mTagKey = mModel->GetTagKey(mData.name);
    }
    else if (mReadState != JsonReadState::kReadFailed) // the row keeps what the file last gave
    {
        mModel->UpdateTag(mTagKey, mData.name, mData.display_name, mData.idx, mData.show_in_menu, mData.color);
    }
}

bool TagFile::AddPreset(const std::string& inFullPath)
{
    const std::string relative = mModel != nullptr ? mModel->ToRelativePresetPath(inFullPath, true) : std::string();
    if (relative.empty())
    {
        VLOG_AT("preset", CLog::kError, "[TagFile::AddPreset] Not a preset of the library: ", inFullPath);
        return false;
    }
    auto& presets = mData.presets;
    if (std::any_of(presets.begin(), presets.end(),
                    [&](const JsonData::TagPreset& inEntry) { return inEntry.path == relative; }))
        return true;
    // After a failed read the list is empty whatever the file holds: the row keeps the file's switch.
    const bool wasEmpty = presets.empty() && mReadState != JsonReadState::kReadFailed;
    presets.push_back({fs::path(inFullPath).filename().string(), relative, static_cast<uint64_t>(NowSeconds())});
    if (wasEmpty && !mData.show_in_menu)
    {
        mModel->SetTagShownInMenu(mTagKey, true);
        mData.show_in_menu = true;
    }
    return true;
}

void TagFile::RemovePreset(const std::string& inFullPath)
{
    if (mModel == nullptr)
        return;
    const std::string relative = mModel->ToRelativePresetPath(inFullPath, true);
    std::erase_if(mData.presets, [&](const JsonData::TagPreset& inEntry) { return inEntry.path == relative; });
}

std::unordered_map<std::string, std::string> TagFile::CheckPresets()
{
    std::unordered_map<std::string, std::string> keys;
    std::erase_if(
        mData.presets,
        [&](const JsonData::TagPreset& inEntry)
        {
            const std::string fullPath = mLibraryFolder + (inEntry.path.starts_with('/') ? "" : "/") + inEntry.path;
            const std::string key = mModel->GetPresetKeyFromPath(fullPath);
            // Only a clear "not found" means the preset is gone: a folder that cannot be looked into
            // says nothing of it, and dropping the entry would untag it for good.
            std::error_code error;
            if (!IsEntryClearlyAbsent(fullPath, error))
            {
                if (error)
                    VLOG_IN("CheckPresets", "GUI", CLog::kWarning, "[TagFile::CheckPresets] Could not look for ",
                            inEntry.path, ": ", error.message(), "; the entry is kept");
                keys[inEntry.path] = key;
                return false;
            }
            CLog::GetInstance().LogWithLocation(
                "GUI", CLog::kError, VELMORA_FILE, __LINE__, "CheckPresets",
                "[TagFile::CheckPresets] Couldn't find preset key or file : ", inEntry.path);
            if (!key.empty() && mController != nullptr)
                mController->DeletePreset(key, fullPath);
            return true;
        });
    return keys;
}

bool TagFile::UpdateDatabase()
{
    if (mModel == nullptr || RefuseAfterFailedRead())
        return false;
    const auto keys = CheckPresets();
    const auto tagKey = ParseDatabaseKey(mTagKey);
    if (!tagKey)
    {
        VLOG_AT("preset", CLog::kError, "[TagFile::UpdateDatabase] The tag ", mName, " has no row");
        return false;
    }
    Database& database = mModel->GetDatabase();
    ScopedTransaction transaction(database);
    database.execute("DELETE FROM Preset_Tags_V2 WHERE tag_key = ?", {*tagKey});
    std::vector<SqlValue> values;
    values.reserve(mData.presets.size() * 3);
    for (const JsonData::TagPreset& entry : mData.presets)
    {
        const auto found = keys.find(entry.path);
        const auto presetKey = found != keys.end() ? ParseDatabaseKey(found->second) : std::nullopt;
        if (!presetKey)
            continue;
        values.insert(values.end(), {*presetKey, *tagKey, std::to_string(entry.date_added)});
    }
    if (!InsertRows(database, "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added)", 3, values))
        return false; // the transaction rolls back when it was ours
    if (transaction.HasBegun())
        return transaction.Commit();
    return true;
}

bool TagFile::Save(bool inUpdateDatabase)
{
    if (inUpdateDatabase && !UpdateDatabase())
    {
        // The rollback kept the preset rows, but the tag's own row may have changed before the
        // rebuild (a first preset shows a hidden tag): opening the file again puts it back as the
        // file has it. After a failed read nothing touched it.
        if (mReadState != JsonReadState::kReadFailed)
            TagFile(mName, mController);
        return false;
    }
    if (SerializeJsonFile(mPath, mData))
        return true;
    // The file keeps the tag as it was, and the rows written first follow it back: the next start
    // would have them from the file anyway.
    if (inUpdateDatabase)
        TagFile(mName, mController).UpdateDatabase();
    return false;
}

} // namespace Velmora::JuceVelmoraLib
