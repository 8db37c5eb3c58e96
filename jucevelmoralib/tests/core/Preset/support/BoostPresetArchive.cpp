#include "jucevelmoralib/tests/core/Preset/support/BoostPresetArchive.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include "basictools/CException.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/traits.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <charconv>
#include <cmath>
#include <istream>
#include <locale>
#include <sstream>
#include <streambuf>

// The archive as the serialisation library itself writes and reads it, the reference that the
// product's own reader and writer are compared with: the records go through the library's own
// serialisation of the standard containers, and reading goes through a stock text archive with
// loaders that stand for the written types.
namespace boost::serialization {

template <class Archive>
void save(Archive& ioArchive, const Velmora::JuceVelmoraLib::PresetDataId& inId, const unsigned int /*version*/)
{
    ioArchive << inId.mName << inId.mBank << inId.mLegacyType << inId.mLegacySubtype;
    ioArchive << inId.mInstrumentKey << inId.mMode << inId.mFactory << inId.mLiked << inId.mReservedFlag;
    ioArchive << inId.mPartMappingMode; // from record version 2
    ioArchive << inId.mFollowMapControllerTab << inId.mPartMappingFlag1 << inId.mPartMappingFlag2;
    ioArchive << inId.mSoundDesigner << inId.mComment << inId.mSaveTime << inId.mInstrumentVersion;
    ioArchive << inId.mVariation << inId.mPart1Variation << inId.mPart2Variation;
    ioArchive << inId.mPart1Version << inId.mPart2Version << inId.mHidden;
    ioArchive << inId.mArtist << inId.mType << inId.mSubtype;
    ioArchive << inId.mCharacteristics << inId.mProductIds << inId.mLegacyTags;
    ioArchive << inId.mMetadata; // from record version 7
}

template <class Archive>
void save(Archive& ioArchive, const Velmora::JuceVelmoraLib::PresetData& inPreset, const unsigned int /*version*/)
{
    // The identity first: reading it alone stops early.
    ioArchive << inPreset.mId << inPreset.mFloatValues << inPreset.mStringValues;
    ioArchive << inPreset.mChildren << inPreset.mChildLists;
}

template <class Archive>
void save(Archive& ioArchive, const Velmora::JuceVelmoraLib::PresetDataFactoryModified& inRecord,
          const unsigned int /*version*/)
{
    ioArchive << inRecord.mLiked;
}

} // namespace boost::serialization

BOOST_SERIALIZATION_SPLIT_FREE(Velmora::JuceVelmoraLib::PresetDataId)
BOOST_SERIALIZATION_SPLIT_FREE(Velmora::JuceVelmoraLib::PresetData)
BOOST_SERIALIZATION_SPLIT_FREE(Velmora::JuceVelmoraLib::PresetDataFactoryModified)
BOOST_CLASS_VERSION(Velmora::JuceVelmoraLib::PresetDataId, Velmora::JuceVelmoraLib::kPresetDataVersion)
BOOST_CLASS_VERSION(Velmora::JuceVelmoraLib::PresetData, Velmora::JuceVelmoraLib::kPresetDataVersion)

namespace Velmora::JuceVelmoraLib::Testing::BoostArchive {

namespace {

using InputArchive = boost::archive::text_iarchive;
using boost::archive::archive_exception;

// Reading: the archive is parsed from memory by a stock text archive, but every text and container
// passes through the loaders below instead of Boost's, which would reserve whatever count the input
// names. Each loader stands for one written type, so the class information that Boost writes before
// a type's first object is read at the same places.

// The bytes of a text, read in place.
class MemoryBuffer : public std::streambuf
{
public:
    explicit MemoryBuffer(std::string_view inText)
    {
        // The get area is only read: a put-back of another character fails rather than write.
        char* begin = const_cast<char*>(inText.data());
        setg(begin, begin, begin + inText.size());
    }
};

class ReadContext
{
public:
    explicit ReadContext(std::istream& inStream) : mStream(inStream) {}

    std::istream& Stream() const noexcept { return mStream; }

    // A count or length from the input is at most the number of characters left, each item taking at
    // least one: larger ones are corrupt and would only make the reader ask for memory in vain.
    void CheckCount(uint64_t inCount, std::string_view inWhat) const
    {
        const std::streamsize left = mStream.rdbuf()->in_avail();
        if (left < 0 || inCount > static_cast<uint64_t>(left))
            VELMORA_THROW("Corrupt preset archive: a " + std::string(inWhat) + " of " + std::to_string(inCount) +
                          " exceeds the " + std::to_string(left < 0 ? 0 : left) + " characters left");
    }

private:
    std::istream& mStream;
};

void LoadText(InputArchive& ioArchive, const ReadContext& inContext, std::string& outText)
{
    std::size_t size = 0;
    ioArchive >> size;
    // One blank separates the length from the bytes, which may hold anything.
    std::istream& stream = inContext.Stream();
    stream.get();
    if (!stream)
        throw archive_exception(archive_exception::input_stream_error);
    inContext.CheckCount(size, "text length");
    std::string text(size, '\0');
    if (size != 0 && !stream.read(text.data(), static_cast<std::streamsize>(size)))
        throw archive_exception(archive_exception::input_stream_error);
    outText = std::move(text);
}

size_t LoadCollectionSize(InputArchive& ioArchive, const ReadContext& inContext)
{
    boost::serialization::collection_size_type count;
    ioArchive >> count;
    if (ioArchive.get_library_version() > boost::archive::library_version_type(3))
    {
        boost::serialization::item_version_type itemVersion(0);
        ioArchive >> itemVersion;
    }
    inContext.CheckCount(count, "count");
    return count;
}

void LoadItem(InputArchive& ioArchive, const ReadContext&, float& outValue)
{
    ioArchive >> outValue;
}

void LoadItem(InputArchive& ioArchive, const ReadContext&, int32_t& outValue)
{
    ioArchive >> outValue;
}

void LoadItem(InputArchive& ioArchive, const ReadContext& inContext, std::string& outText)
{
    LoadText(ioArchive, inContext, outText);
}

void LoadItem(InputArchive& ioArchive, const ReadContext& inContext, PresetDataId& outId);
template <class T> void LoadItem(InputArchive& ioArchive, const ReadContext& inContext, std::vector<T>& outItems);

// A loader stands for the type it reads: the same serialisation level and tracking, so that class
// information is expected exactly where Boost wrote it for that type.
template <class Loader, class Written>
using MirrorTraits = boost::serialization::traits<Loader, boost::serialization::implementation_level<Written>::value,
                                                  boost::serialization::tracking_level<Written>::value>;

// Boost hands over the version a file names without comparing it with anything: a record newer than the
// layout read here is refused by the loader.
void CheckRecordVersion(unsigned int inVersion, unsigned int inNewest, const char* inRecord)
{
    if (inVersion > inNewest)
        throw archive_exception(archive_exception::unsupported_class_version, inRecord);
}

// std::vector<T>, items appended as they are read.
template <class T> class VectorLoader : public MirrorTraits<VectorLoader<T>, std::vector<T>>
{
public:
    VectorLoader(std::vector<T>& outItems, const ReadContext& inContext) : mItems(outItems), mContext(inContext) {}

    void serialize(InputArchive& ioArchive, const unsigned int /*version*/)
    {
        mItems.clear();
        for (size_t count = LoadCollectionSize(ioArchive, mContext); count > 0; --count)
        {
            T item{};
            LoadItem(ioArchive, mContext, item);
            mItems.push_back(std::move(item));
        }
    }

private:
    std::vector<T>& mItems;
    const ReadContext& mContext;
};

// std::pair<const std::string, V>, a map's item.
template <class V> class PairLoader : public MirrorTraits<PairLoader<V>, std::pair<const std::string, V>>
{
public:
    PairLoader(std::string& outKey, V& outValue, const ReadContext& inContext)
        : mKey(outKey), mValue(outValue), mContext(inContext)
    {
    }

    void serialize(InputArchive& ioArchive, const unsigned int /*version*/)
    {
        LoadText(ioArchive, mContext, mKey);
        LoadItem(ioArchive, mContext, mValue);
    }

private:
    std::string& mKey;
    V& mValue;
    const ReadContext& mContext;
};

// std::map<std::string, V>; a repeated key keeps its first value, as Boost's own reader does.
template <class V> class MapLoader : public MirrorTraits<MapLoader<V>, std::map<std::string, V>>
{
public:
    MapLoader(std::map<std::string, V>& outMap, const ReadContext& inContext) : mMap(outMap), mContext(inContext) {}

    void serialize(InputArchive& ioArchive, const unsigned int /*version*/)
    {
        mMap.clear();
        for (size_t count = LoadCollectionSize(ioArchive, mContext); count > 0; --count)
        {
            std::string key;
            V value{};
            PairLoader<V> item(key, value, mContext);
            ioArchive >> item;
            mMap.emplace(std::move(key), std::move(value));
        }
    }

private:
    std::map<std::string, V>& mMap;
    const ReadContext& mContext;
};

template <class T> void LoadItem(InputArchive& ioArchive, const ReadContext& inContext, std::vector<T>& outItems)
{
    VectorLoader<T> loader(outItems, inContext);
    ioArchive >> loader;
}

template <class V> void LoadMap(InputArchive& ioArchive, const ReadContext& inContext, std::map<std::string, V>& outMap)
{
    MapLoader<V> loader(outMap, inContext);
    ioArchive >> loader;
}

class PresetDataIdLoader : public MirrorTraits<PresetDataIdLoader, PresetDataId>
{
public:
    PresetDataIdLoader(PresetDataId& outId, const ReadContext& inContext) : mId(outId), mContext(inContext) {}

    void serialize(InputArchive& ioArchive, const unsigned int inVersion)
    {
        CheckRecordVersion(inVersion, kPresetDataNewestReadVersion, "PresetDataId");
        PresetDataId& id = mId;
        const auto text = [&](std::string& outText) { LoadText(ioArchive, mContext, outText); };
        text(id.mName);
        text(id.mBank);
        text(id.mLegacyType);
        text(id.mLegacySubtype);
        ioArchive >> id.mInstrumentKey >> id.mMode >> id.mFactory >> id.mLiked >> id.mReservedFlag;
        if (inVersion >= 2)
            ioArchive >> id.mPartMappingMode;
        ioArchive >> id.mFollowMapControllerTab >> id.mPartMappingFlag1 >> id.mPartMappingFlag2;
        text(id.mSoundDesigner);
        text(id.mComment);
        ioArchive >> id.mSaveTime;
        text(id.mInstrumentVersion);
        ioArchive >> id.mVariation >> id.mPart1Variation >> id.mPart2Variation;
        text(id.mPart1Version);
        text(id.mPart2Version);
        ioArchive >> id.mHidden;
        text(id.mArtist);
        text(id.mType);
        text(id.mSubtype);
        LoadMap(ioArchive, mContext, id.mCharacteristics);
        LoadItem(ioArchive, mContext, id.mProductIds);
        LoadItem(ioArchive, mContext, id.mLegacyTags);
        if (inVersion >= 7)
            LoadMap(ioArchive, mContext, id.mMetadata);
    }

private:
    PresetDataId& mId;
    const ReadContext& mContext;
};

void LoadItem(InputArchive& ioArchive, const ReadContext& inContext, PresetDataId& outId)
{
    PresetDataIdLoader loader(outId, inContext);
    ioArchive >> loader;
}

class PresetDataLoader : public MirrorTraits<PresetDataLoader, PresetData>
{
public:
    PresetDataLoader(PresetData& outPreset, const ReadContext& inContext) : mPreset(outPreset), mContext(inContext) {}

    void serialize(InputArchive& ioArchive, const unsigned int inVersion)
    {
        CheckRecordVersion(inVersion, kPresetDataNewestReadVersion, "PresetData");
        LoadItem(ioArchive, mContext, mPreset.mId);
        LoadMap(ioArchive, mContext, mPreset.mFloatValues);
        LoadMap(ioArchive, mContext, mPreset.mStringValues);
        LoadItem(ioArchive, mContext, mPreset.mChildren);
        LoadItem(ioArchive, mContext, mPreset.mChildLists);
    }

private:
    PresetData& mPreset;
    const ReadContext& mContext;
};

// The head of a preset archive: its identity alone.
class PresetIdLoader : public MirrorTraits<PresetIdLoader, PresetData>
{
public:
    PresetIdLoader(PresetDataId& outId, const ReadContext& inContext) : mId(outId), mContext(inContext) {}

    void serialize(InputArchive& ioArchive, const unsigned int inVersion)
    {
        CheckRecordVersion(inVersion, kPresetDataNewestReadVersion, "PresetData");
        LoadItem(ioArchive, mContext, mId);
    }

private:
    PresetDataId& mId;
    const ReadContext& mContext;
};

class FactoryModifiedLoader : public MirrorTraits<FactoryModifiedLoader, PresetDataFactoryModified>
{
public:
    FactoryModifiedLoader(PresetDataFactoryModified& outRecord, const ReadContext&) : mRecord(outRecord) {}

    void serialize(InputArchive& ioArchive, const unsigned int inVersion)
    {
        CheckRecordVersion(inVersion, 0, "PresetDataFactoryModified");
        ioArchive >> mRecord.mLiked;
    }

private:
    PresetDataFactoryModified& mRecord;
};

// The signature, then a library version of at most 10; Boost itself would take up to its own 18.
void CheckArchiveHeader(std::string_view inText)
{
    if (!inText.starts_with(kPresetArchiveSignature) || inText.substr(kPresetArchiveSignature.size(), 1) != " ")
        throw archive_exception(archive_exception::invalid_signature);
    const std::string_view rest = inText.substr(kPresetArchiveSignature.size() + 1);
    unsigned version = 0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), version);
    if (result.ec == std::errc::result_out_of_range ||
        (result.ec == std::errc() && version > kPresetArchiveLibraryVersion))
        throw archive_exception(archive_exception::unsupported_version);
    if (result.ec != std::errc())
        throw archive_exception(archive_exception::invalid_signature);
}

template <class Loader, class Record> void ReadArchive(std::string_view inText, Record& ioRecord)
{
    CheckArchiveHeader(inText);
    MemoryBuffer buffer(inText);
    std::istream stream(&buffer);
    stream.imbue(std::locale::classic());
    // Filled apart, so that a failure leaves the caller's record as it was.
    Record record;
    {
        InputArchive archive(stream);
        const ReadContext context(stream);
        Loader loader(record, context);
        archive >> loader;
    }
    ioRecord = std::move(record);
}

template <class Record> std::string WriteArchive(const Record& inRecord)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << kPresetArchiveHeader;
    {
        boost::archive::text_oarchive archive(stream, boost::archive::no_header);
        archive << inRecord;
    }
    if (!stream)
        VELMORA_THROW("Could not compose a preset archive");
    return std::move(stream).str();
}

} // namespace

std::string WritePresetArchive(const PresetData& inPreset)
{
    for (const auto& [name, value] : inPreset.mFloatValues)
        if (!std::isfinite(value))
            VELMORA_THROW("Cannot archive the value of parameter " + name + ", which is not a finite number");
    return WriteArchive(inPreset);
}

void ReadPresetArchive(std::string_view inText, PresetData& ioPreset)
{
    ReadArchive<PresetDataLoader>(inText, ioPreset);
}

void ReadPresetIdArchive(std::string_view inText, PresetDataId& ioId)
{
    ReadArchive<PresetIdLoader>(inText, ioId);
}

std::string WriteFactoryModifiedArchive(const PresetDataFactoryModified& inRecord)
{
    return WriteArchive(inRecord);
}

void ReadFactoryModifiedArchive(std::string_view inText, PresetDataFactoryModified& ioRecord)
{
    ReadArchive<FactoryModifiedLoader>(inText, ioRecord);
}

} // namespace Velmora::JuceVelmoraLib::Testing::BoostArchive
