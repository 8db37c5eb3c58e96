#include "jucevelmoralib/src/core/Store/CatalogueUpdate.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kStoreLog = "lumaket";
constexpr const char* kDatabaseLog = "database";

std::string JoinNumbers(const std::vector<int32_t>& inIds, const char* inSeparator)
{
    std::string joined;
    for (const int32_t id : inIds)
        joined += (joined.empty() ? "" : inSeparator) + std::to_string(id);
    return joined;
}

// Rows of one insert, every value bound, written in order when run; a failing statement does not keep
// the others from running.
class RowInsert
{
public:
    RowInsert(std::string inHead, size_t inColumns) : mHead(std::move(inHead)), mColumns(inColumns) {}

    void Add(std::vector<SqlValue> inRow)
    {
        for (SqlValue& value : inRow)
            mValues.push_back(std::move(value));
    }
    void Run(Database& ioDatabase) const { InsertRows(ioDatabase, mHead, mColumns, mValues, AfterFailedPart::kGoOn); }

private:
    std::string mHead;
    size_t mColumns;
    std::vector<SqlValue> mValues;
};

std::vector<SqlValue> PackValues(const PresetPackInfo& inPack)
{
    return {inPack.name,     inPack.baseline,      inPack.description,  FormatPackDate(inPack.issued_on),
            inPack.price,    inPack.base_price,    inPack.icons_folder, FormatPackParents(inPack.parents),
            inPack.discount, inPack.sound_designer};
}

// A key read back from a key_id column, as the number it is.
SqlValue KeyValue(const std::string& inKey)
{
    if (const std::optional<int64_t> number = WholeNumber<int64_t>::Value(inKey))
        return *number;
    return inKey;
}

const char* Flag(bool inValue)
{
    return inValue ? "1" : "0";
}

void RewritePack(Database& ioDatabase, const std::string& inInstrument, const PresetPackInfo& inPack)
{
    const std::string id = std::to_string(inPack.product_id);
    const std::string text =
        "UPDATE `Purchasable_Packs` SET product_id=" + id + ",instrument_id=" + inInstrument +
        ",name=?,baseline=?,description=?,issued_on=?,price=?,base_price=?,is_free=" + Flag(inPack.is_free) +
        ",is_currently_free=" + Flag(inPack.is_currently_free) +
        ",preset_count=" + std::to_string(inPack.preset_count) +
        ",icons_folder=?,parents=?,discount=?,owned=" + Flag(inPack.owned) +
        ",sound_designer=?,hash=" + std::to_string(inPack.hash.value_or(0)) + " WHERE product_id=" + id +
        " AND instrument_id=" + inInstrument;
    ioDatabase.execute(SqlClause{text, PackValues(inPack)});
}

// The row of a new pack, in the columns of the insert below.
std::vector<SqlValue> InsertRow(unsigned inInstrument, const PresetPackInfo& inPack)
{
    return {inPack.product_id,
            inInstrument,
            inPack.name,
            inPack.baseline,
            inPack.description,
            FormatPackDate(inPack.issued_on),
            inPack.price,
            inPack.base_price,
            inPack.is_free ? 1 : 0,
            inPack.is_currently_free ? 1 : 0,
            inPack.preset_count,
            inPack.icons_folder,
            FormatPackParents(inPack.parents),
            inPack.discount,
            inPack.owned ? 1 : 0,
            inPack.sound_designer,
            inPack.hash.value_or(0)};
}

struct LinkStatements
{
    explicit LinkStatements(unsigned inInstrument) : mInstrument(inInstrument) {}

    unsigned mInstrument;
    RowInsert mPreview{"INSERT INTO Purchasable_Packs_Preview (product_id, instrument_id, name)", 3};
    RowInsert mPresets{"INSERT INTO Purchasable_Packs_Presets (product_id, name)", 2};
    RowInsert mSubgenres{"INSERT OR IGNORE INTO Purchasable_Packs_SubGenres (product_id, subgenre_id)", 2};
    RowInsert mDemoSongs{"INSERT OR IGNORE INTO Purchasable_Packs_DemoSongs (product_id, song_id)", 2};
    // A name repeated for one product would break the link tables' unique constraints, and with them
    // the statement that carries that link and its neighbours.
    std::set<std::pair<int32_t, std::string>> mPreviewSeen;
    std::set<std::pair<int32_t, std::string>> mPresetSeen;
};

void AppendPreviewAndPresetRows(LinkStatements& ioLinks, const PresetPackInfo& inPack)
{
    for (const std::string& name : inPack.preview_preset_names)
        if (ioLinks.mPreviewSeen.emplace(inPack.product_id, name).second)
            ioLinks.mPreview.Add({inPack.product_id, ioLinks.mInstrument, name});
    for (const std::string& name : inPack.preset_names)
        if (ioLinks.mPresetSeen.emplace(inPack.product_id, name).second)
            ioLinks.mPresets.Add({inPack.product_id, name});
}

bool LinkPackSubgenres(Database& ioDatabase, LinkStatements& ioLinks, const PresetPackInfo& inPack)
{
    const std::string id = std::to_string(inPack.product_id);
    if (inPack.genres.empty())
    {
        VLOG(kDatabaseLog, CLog::kWarning, "No genre found for the preset pack ", inPack.name, " (product ID: ", id,
             ")");
        return false;
    }
    bool added = false;
    for (const auto& [genre, subgenres] : inPack.genres)
    {
        if (subgenres.empty())
        {
            VLOG(kDatabaseLog, CLog::kWarning, "No subgenre found for the genre ", genre, " from the preset pack ",
                 inPack.name, " (product ID : ", id, ")");
            continue;
        }
        const std::string genreKey = GetOrAddKeyId(ioDatabase, "Genres", "name", genre, {{"name", genre}});
        if (!IsKeyNumber(genreKey))
            continue;
        for (const std::string& subgenre : subgenres)
        {
            const std::string key =
                GetOrAddKeyId(ioDatabase, "SubGenres", "name", subgenre, {{"name", subgenre}, {"genre_id", genreKey}});
            if (!IsKeyNumber(key))
                continue;
            ioLinks.mSubgenres.Add({inPack.product_id, KeyValue(key)});
            added = true;
        }
    }
    return added;
}

bool LinkPackDemoSongs(Database& ioDatabase, LinkStatements& ioLinks, const PresetPackInfo& inPack)
{
    const std::string id = std::to_string(inPack.product_id);
    if (inPack.demo_songs.empty())
    {
        VLOG(kDatabaseLog, CLog::kWarning, "No demo song found for the preset pack ", inPack.name, " (product ID: ", id,
             ")");
        return false;
    }
    bool added = false;
    std::set<std::string> keys;
    for (const PresetPackDemoSong& song : inPack.demo_songs)
    {
        const std::string key = GetOrAddKeyId(
            ioDatabase, "Demo_Songs", "url", song.url,
            {{"title", song.title}, {"file", song.file}, {"description", song.description}, {"url", song.url}});
        if (!IsKeyNumber(key) || !keys.insert(key).second)
            continue;
        ioLinks.mDemoSongs.Add({inPack.product_id, KeyValue(key)});
        added = true;
    }
    return added;
}

} // namespace

std::string JoinProductIds(const std::vector<const PresetPackInfo*>& inPacks)
{
    std::string joined;
    for (const PresetPackInfo* pack : inPacks)
        joined += (joined.empty() ? "" : " ") + std::to_string(pack->product_id);
    return joined;
}

std::string FormatPackParents(const std::vector<PresetPackInfo::Parent>& inParents)
{
    std::string text;
    for (size_t i = 0; i < inParents.size(); ++i)
        text += (i == 0 ? "" : ";") + FormatParentEntry(inParents[i].first, inParents[i].second);
    return text;
}

void UpdateCatalogue(Database& ioDatabase, unsigned inInstrument, const std::vector<PresetPackInfo>& inPacks)
{
    const std::string instrument = std::to_string(inInstrument);
    ScopedTransaction transaction(ioDatabase);

    std::unordered_map<int32_t, int64_t> stored;
    ioDatabase.execute("SELECT product_id, hash FROM `Purchasable_Packs` WHERE instrument_id=" + instrument,
                       ReadPackHashRow, &stored);

    std::vector<const PresetPackInfo*> rewritten;
    std::vector<const PresetPackInfo*> added;
    std::unordered_set<int32_t> offered;
    for (const PresetPackInfo& pack : inPacks)
    {
        if (!pack.hash)
            VLOG(kStoreLog, CLog::kWarning, "Hash not computed for Preset Pack ", pack.name);
        // The same product twice in one list is taken once, as its first record.
        if (!offered.insert(pack.product_id).second)
            continue;
        if (const auto found = stored.find(pack.product_id); found != stored.end())
        {
            if (!pack.hash || *pack.hash != found->second)
                rewritten.push_back(&pack);
        }
        else
            added.push_back(&pack);
    }

    std::vector<int32_t> removed;
    for (const auto& [id, hash] : stored)
        if (!offered.contains(id))
            removed.push_back(id);
    if (!removed.empty())
    {
        const std::string ids = JoinNumbers(removed, ",");
        VLOG(kStoreLog, CLog::kNotice, "Delete packs ", JoinNumbers(removed, " "));
        ioDatabase.execute("DELETE FROM `Purchasable_Packs` WHERE instrument_id = " + instrument +
                           " AND product_id IN (" + ids + ")");
        // A product id that comes back later must not find the links it had.
        ioDatabase.execute("DELETE FROM `Purchasable_Packs_Preview` WHERE product_id IN(" + ids +
                           ") AND instrument_id=" + instrument);
        for (const char* table :
             {"Purchasable_Packs_Presets", "Purchasable_Packs_SubGenres", "Purchasable_Packs_DemoSongs"})
            ioDatabase.execute(std::string("DELETE FROM `") + table + "` WHERE product_id IN(" + ids +
                               ") AND product_id NOT IN (SELECT product_id FROM `Purchasable_Packs`)");
    }

    std::vector<int32_t> changed;
    if (!rewritten.empty())
    {
        VLOG(kStoreLog, CLog::kNotice, "Update packs ", JoinProductIds(rewritten));
        for (const PresetPackInfo* pack : rewritten)
        {
            RewritePack(ioDatabase, instrument, *pack);
            changed.push_back(pack->product_id);
        }
    }
    if (!added.empty())
    {
        VLOG(kStoreLog, CLog::kNotice, "Add packs ", JoinProductIds(added));
        RowInsert insert("INSERT OR IGNORE INTO Purchasable_Packs (product_id,instrument_id,name,baseline,"
                         "description,issued_on,price,base_price,is_free,is_currently_free,preset_count,"
                         "icons_folder,parents,discount,owned,sound_designer,hash)",
                         17);
        for (const PresetPackInfo* pack : added)
        {
            insert.Add(InsertRow(inInstrument, *pack));
            changed.push_back(pack->product_id);
        }
        insert.Run(ioDatabase);
    }

    if (transaction.HasBegun())
        ioDatabase.CommitAndBegin();
    if (changed.empty())
    {
        transaction.Commit();
        return;
    }

    LinkStatements links(inInstrument);
    for (const auto* list : {&rewritten, &added})
        for (const PresetPackInfo* pack : *list)
        {
            AppendPreviewAndPresetRows(links, *pack);
            LinkPackSubgenres(ioDatabase, links, *pack);
            LinkPackDemoSongs(ioDatabase, links, *pack);
        }

    const std::string ids = JoinNumbers(changed, ",");
    ioDatabase.execute("DELETE FROM `Purchasable_Packs_Preview` WHERE product_id IN(" + ids +
                       ") AND instrument_id=" + instrument);
    links.mPreview.Run(ioDatabase);
    ioDatabase.execute("DELETE FROM `Purchasable_Packs_Presets` WHERE product_id IN(" + ids + ")");
    links.mPresets.Run(ioDatabase);
    // Every changed pack loses its old genre and demo-song links, so that none outlives its record.
    ioDatabase.execute("DELETE FROM `Purchasable_Packs_SubGenres` WHERE product_id IN (" + JoinNumbers(changed, ", ") +
                       ")");
    links.mSubgenres.Run(ioDatabase);
    ioDatabase.execute("DELETE FROM `Purchasable_Packs_DemoSongs` WHERE product_id IN (" + JoinNumbers(changed, ", ") +
                       ")");
    links.mDemoSongs.Run(ioDatabase);
    transaction.Commit();
}

} // namespace Velmora::JuceVelmoraLib
