#include "jucevelmoralib/src/core/Store/CatalogueSource.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Json/JsonFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "ziptool/src/ZipTool.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kStoreLog = "lumaket";

// Thrown inside the parser only; ParseCatalogue turns it into a refusal.
struct Refusal
{
    std::string mReason;
};

[[noreturn]] void Refuse(std::string inReason)
{
    throw Refusal{std::move(inReason)};
}

class RecordReader
{
public:
    explicit RecordReader(const nlohmann::json& inRecord) : mRecord(inRecord)
    {
        if (!mRecord.is_object())
            Refuse("a pack is not an object");
    }

    std::string Text(const char* inKey, bool inRequired = false) const
    {
        const auto found = mRecord.find(inKey);
        if (found == mRecord.end())
        {
            if (inRequired)
                Refuse(std::string("a pack has no \"") + inKey + "\"");
            return {};
        }
        return CheckedText(*found, inKey);
    }
    std::string CheckedText(const nlohmann::json& inValue, const char* inKey) const
    {
        if (!inValue.is_string())
            Refuse(std::string("\"") + inKey + "\" is not a text");
        const std::string& text = inValue.get_ref<const std::string&>();
        if (text.find('\0') != std::string::npos)
            Refuse(std::string("\"") + inKey + "\" holds a NUL character");
        return text;
    }
    bool Flag(const char* inKey) const
    {
        const auto found = mRecord.find(inKey);
        if (found == mRecord.end())
            return false;
        if (!found->is_boolean())
            Refuse(std::string("\"") + inKey + "\" is not true or false");
        return found->get<bool>();
    }
    int64_t Integer(const nlohmann::json& inValue, const char* inKey, int64_t inMin, int64_t inMax) const
    {
        if (!inValue.is_number_integer())
            Refuse(std::string("\"") + inKey + "\" is not a whole number");
        int64_t value = 0;
        if (inValue.is_number_unsigned())
        {
            const uint64_t unsignedValue = inValue.get<uint64_t>();
            if (unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                Refuse(std::string("\"") + inKey + "\" is out of range");
            value = static_cast<int64_t>(unsignedValue);
        }
        else
            value = inValue.get<int64_t>();
        if (value < inMin || value > inMax)
            Refuse(std::string("\"") + inKey + "\" is out of range");
        return value;
    }
    std::optional<int64_t> OptionalInteger(const char* inKey, int64_t inMin, int64_t inMax) const
    {
        const auto found = mRecord.find(inKey);
        if (found == mRecord.end())
            return std::nullopt;
        return Integer(*found, inKey, inMin, inMax);
    }
    const nlohmann::json* List(const char* inKey) const
    {
        const auto found = mRecord.find(inKey);
        if (found == mRecord.end())
            return nullptr;
        if (!found->is_array())
            Refuse(std::string("\"") + inKey + "\" is not a list");
        return &*found;
    }
    std::vector<std::string> Names(const char* inKey) const
    {
        std::vector<std::string> names;
        if (const nlohmann::json* list = List(inKey))
            for (const nlohmann::json& entry : *list)
                names.push_back(CheckedText(entry, inKey));
        return names;
    }

    const nlohmann::json& mRecord;
};

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

PresetPackInfo ReadPack(const nlohmann::json& inRecord)
{
    const RecordReader reader(inRecord);
    PresetPackInfo pack;
    const auto id = reader.OptionalInteger("product_id", kInt32Min, kInt32Max);
    if (!id)
        Refuse("a pack has no \"product_id\"");
    pack.product_id = static_cast<int32_t>(*id);
    pack.name = reader.Text("name", true);
    if (pack.name.empty())
        Refuse("a pack has an empty name");
    pack.price = reader.Text("price");
    pack.base_price = reader.Text("base_price");
    pack.is_free = reader.Flag("is_free");
    pack.is_currently_free = reader.Flag("is_currently_free");
    pack.discount = reader.Text("discount");
    pack.preset_count = static_cast<int32_t>(reader.OptionalInteger("preset_count", 0, kInt32Max).value_or(0));
    pack.icons_folder = reader.Text("icons_folder");
    if (!pack.icons_folder.empty() && (!IsSafePathElement(pack.icons_folder) || pack.icons_folder.front() == '.'))
        Refuse("\"icons_folder\" is not a single folder name: " + pack.icons_folder);
    pack.baseline = reader.Text("baseline");
    pack.sound_designer = reader.Text("sound_designer");
    pack.description = reader.Text("description");
    pack.owned = reader.Flag("owned");
    pack.preview_preset_names = reader.Names("preview_presets");
    pack.preset_names = reader.Names("presets");
    if (const nlohmann::json* parents = reader.List("parents"))
        for (const nlohmann::json& parent : *parents)
        {
            const RecordReader entry(parent);
            const auto parentId = entry.OptionalInteger("id", kInt32Min, kInt32Max);
            if (!parentId)
                Refuse("a parent has no \"id\"");
            std::string name = entry.Text("name");
            // The stored text separates entries by ";" and fields by ",".
            if (name.find_first_of(";,") != std::string::npos)
                Refuse("a parent name holds \";\" or \",\"");
            pack.parents.emplace_back(static_cast<int32_t>(*parentId), std::move(name));
        }
    if (const auto genres = inRecord.find("genres"); genres != inRecord.end())
    {
        if (!genres->is_object())
            Refuse("\"genres\" is not an object of lists");
        for (const auto& [genre, subgenres] : genres->items())
        {
            if (genre.find('\0') != std::string::npos)
                Refuse("a genre name is refused");
            if (!subgenres.is_array())
                Refuse("the subgenres of a genre are not a list");
            std::set<std::string>& names = pack.genres[genre];
            for (const nlohmann::json& subgenre : subgenres)
                names.insert(reader.CheckedText(subgenre, "genres"));
        }
    }
    if (const nlohmann::json* songs = reader.List("demo_songs"))
        for (const nlohmann::json& song : *songs)
        {
            const RecordReader entry(song);
            pack.demo_songs.push_back(
                {entry.Text("title"), entry.Text("file"), entry.Text("description"), entry.Text("url", true)});
        }
    if (const std::string date = reader.Text("issued_on"); !date.empty())
    {
        const std::optional<boost::gregorian::date> parsed = ParsePackDate(date);
        if (!parsed)
            Refuse("\"issued_on\" is not a date: " + date);
        pack.issued_on = *parsed;
    }
    pack.hash =
        reader.OptionalInteger("hash", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    if (!pack.hash)
        pack.hash = ComputePackHash(pack);
    return pack;
}

class Fnv1a
{
public:
    void Add(std::string_view inText)
    {
        AddNumber(static_cast<int64_t>(inText.size()));
        AddBytes(inText);
    }
    void AddNumber(int64_t inValue)
    {
        const std::string text = std::to_string(inValue) + ";";
        AddBytes(text);
    }
    int64_t Value() const { return static_cast<int64_t>(mHash); }

private:
    void AddBytes(std::string_view inBytes)
    {
        for (const char c : inBytes)
        {
            mHash ^= static_cast<unsigned char>(c);
            mHash *= 0x100000001b3ULL;
        }
    }
    uint64_t mHash = 0xcbf29ce484222325ULL;
};

std::optional<std::string> ReadWholeFile(const std::filesystem::path& inPath)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(inPath, error);
    if (error)
        return std::nullopt;
    std::ifstream stream(inPath, std::ios::binary);
    std::string text;
    text.resize(static_cast<size_t>(size));
    if (!stream.read(text.data(), static_cast<std::streamsize>(text.size())))
        return std::nullopt;
    // Grown since the size was read: a catalogue being written, not the one that was measured.
    if (stream.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    return text;
}

} // namespace

int64_t ComputePackHash(const PresetPackInfo& inPack)
{
    Fnv1a hash;
    hash.AddNumber(inPack.product_id);
    for (const std::string* text :
         {&inPack.name, &inPack.price, &inPack.base_price, &inPack.discount, &inPack.icons_folder, &inPack.baseline,
          &inPack.sound_designer, &inPack.description})
        hash.Add(*text);
    hash.AddNumber((inPack.is_free ? 1 : 0) | (inPack.is_currently_free ? 2 : 0) | (inPack.owned ? 4 : 0));
    hash.AddNumber(inPack.preset_count);
    hash.Add(FormatPackDate(inPack.issued_on));
    hash.AddNumber(static_cast<int64_t>(inPack.parents.size()));
    for (const auto& [id, name] : inPack.parents)
    {
        hash.AddNumber(id);
        hash.Add(name);
    }
    for (const auto* names : {&inPack.preview_preset_names, &inPack.preset_names})
    {
        hash.AddNumber(static_cast<int64_t>(names->size()));
        for (const std::string& name : *names)
            hash.Add(name);
    }
    hash.AddNumber(static_cast<int64_t>(inPack.genres.size()));
    for (const auto& [genre, subgenres] : inPack.genres)
    {
        hash.Add(genre);
        hash.AddNumber(static_cast<int64_t>(subgenres.size()));
        for (const std::string& subgenre : subgenres)
            hash.Add(subgenre);
    }
    hash.AddNumber(static_cast<int64_t>(inPack.demo_songs.size()));
    for (const PresetPackDemoSong& song : inPack.demo_songs)
        for (const std::string* text : {&song.title, &song.file, &song.description, &song.url})
            hash.Add(*text);
    return hash.Value();
}

std::optional<std::vector<PresetPackInfo>> ParseCatalogue(std::string_view inText, const CatalogueLimits& inLimits)
{
    try
    {
        if (!JsonNestingWithin(inText, inLimits.mMaxNesting))
            Refuse("it nests too deeply");
        const nlohmann::json document = nlohmann::json::parse(inText.begin(), inText.end(), nullptr, false);
        if (document.is_discarded() || !document.is_object())
            Refuse("it is not a JSON object");
        const auto packs = document.find("packs");
        if (packs == document.end() || !packs->is_array())
            Refuse("it has no \"packs\" list");
        std::vector<PresetPackInfo> result;
        result.reserve(packs->size());
        std::set<int32_t> ids;
        std::set<std::string> names;
        for (const nlohmann::json& record : *packs)
        {
            PresetPackInfo pack = ReadPack(record);
            if (!ids.insert(pack.product_id).second)
                Refuse("the product id " + std::to_string(pack.product_id) + " is listed twice");
            if (!names.insert(pack.name).second)
                Refuse("the pack name " + pack.name + " is listed twice");
            result.push_back(std::move(pack));
        }
        return result;
    }
    catch (const Refusal& inRefusal)
    {
        VLOG(kStoreLog, CLog::kError, "Catalogue refused: ", inRefusal.mReason);
    }
    catch (const std::exception& inError)
    {
        VLOG(kStoreLog, CLog::kError, "Catalogue refused: ", inError.what());
    }
    return std::nullopt;
}

LocalCatalogueSource::LocalCatalogueSource(std::filesystem::path inStoreFolder, CatalogueLimits inLimits)
    : mStoreFolder(std::move(inStoreFolder)), mLimits(inLimits)
{
}

std::filesystem::path LocalCatalogueSource::DefaultStoreFolder()
{
    const std::string userData = Resources::GetInstance().GetUserDataFolder();
    return userData.empty() ? std::filesystem::path() : std::filesystem::path(userData) / "store";
}

std::optional<std::filesystem::path> LocalCatalogueSource::UnpackArchive(const std::filesystem::path& inArchive)
{
    std::error_code error;
    std::filesystem::path fresh;
    do
        fresh = mStoreFolder / ("unpacking-" + GenerateUuid("%%%%%%%%"));
    while (std::filesystem::exists(fresh, error) && !error);
    const ZipTool::ZipResult result = ZipTool::ExtractArchive(inArchive, fresh, InputLimits::kCatalogueArchive);
    if (!result)
    {
        VLOG(kStoreLog, CLog::kError, "Catalogue archive refused: ", result.error);
        std::filesystem::remove_all(fresh, error);
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(fresh / "catalogue.json", error))
    {
        VLOG(kStoreLog, CLog::kError, "Catalogue archive refused: it holds no catalogue.json");
        std::filesystem::remove_all(fresh, error);
        return std::nullopt;
    }
    // The complete new folder takes the place of the old one; the old one goes only afterwards.
    const std::filesystem::path target = mStoreFolder / "unpacked";
    const std::filesystem::path old = mStoreFolder / ("old-" + GenerateUuid("%%%%%%%%"));
    const bool hadOld = std::filesystem::exists(target, error);
    if (hadOld)
        std::filesystem::rename(target, old, error);
    if (!error)
        std::filesystem::rename(fresh, target, error);
    if (error)
    {
        VLOG(kStoreLog, CLog::kError, "Catalogue archive not put in place: ", error.message());
        std::error_code ignored;
        if (hadOld && !std::filesystem::exists(target, ignored))
            std::filesystem::rename(old, target, ignored);
        std::filesystem::remove_all(fresh, ignored);
        return std::nullopt;
    }
    if (hadOld)
        std::filesystem::remove_all(old, error);
    return target;
}

std::optional<std::vector<PresetPackInfo>> LocalCatalogueSource::ReadCatalogue()
{
    if (mStoreFolder.empty())
        return std::nullopt;
    std::error_code error;
    std::filesystem::path folder = mStoreFolder;
    if (const std::filesystem::path archive = mStoreFolder / "catalogue.zip";
        std::filesystem::is_regular_file(archive, error))
    {
        const std::optional<std::filesystem::path> unpacked = UnpackArchive(archive);
        if (!unpacked)
            return std::nullopt;
        folder = *unpacked;
    }
    const std::optional<std::string> text = ReadWholeFile(folder / "catalogue.json");
    if (!text)
        return std::nullopt;
    std::optional<std::vector<PresetPackInfo>> packs = ParseCatalogue(*text, mLimits);
    if (packs)
        mIconsRoot = folder / "icons";
    return packs;
}

std::string GetPackIconPath(const PresetPackShortInfo& inPack, const std::filesystem::path& inIconsRoot)
{
    if (inIconsRoot.empty() || inPack.icons_folder.empty() || !IsSafePathElement(inPack.icons_folder) ||
        inPack.icons_folder.front() == '.')
        return {};
    const std::filesystem::path folder = inIconsRoot / inPack.icons_folder;
    std::error_code error;
    for (const std::string& name : {std::to_string(inPack.product_id) + ".png", std::string("default.png")})
        if (const std::filesystem::path candidate = folder / name; std::filesystem::exists(candidate, error))
            return candidate.string();
    return {};
}

} // namespace Velmora::JuceVelmoraLib
