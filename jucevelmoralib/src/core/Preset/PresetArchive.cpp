#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Blanks.h"
#include "basictools/stlutils/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Preset/PresetArchive.cpp"

// The archive is the text format of the serialisation library the product's files were first
// written with, of which only what these records use is read and written here, token for token:
// numbers and texts separated by one blank, a text as its length, a blank and its bytes, and before
// the first object of each class its tracking flag and version. Reading follows that library's
// reader as the product has always used it (numbers as the C++ streams read them in the classic
// locale, the class information of each type once, the tracking flag honoured), so that every text
// reads to the same record, or fails, as it did.
namespace Velmora::JuceVelmoraLib {

namespace {

// The failures keep the texts they have always had.
class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kInvalidSignature = "invalid signature";
constexpr const char* kUnsupportedVersion = "unsupported version";
constexpr const char* kInputStreamError = "input stream error";

[[noreturn]] void Fail(const std::string& inWhat)
{
    throw ArchiveError(inWhat);
}

// The classes of the archive, each with its class information written once.
enum ClassKind : size_t
{
    kPresetDataClass,
    kPresetDataIdClass,
    kFactoryModifiedClass,
    kFloatMapClass,
    kFloatPairClass,
    kTextMapClass,
    kTextPairClass,
    kTagMapClass,
    kTagPairClass,
    kTextVectorClass,
    kIntVectorClass,
    kIdVectorClass,
    kIdListVectorClass,
    kClassCount
};

// Vectors of numbers are written without class information, and never tracked.
constexpr bool HasClassInformation(ClassKind inKind) noexcept
{
    return inKind != kIntVectorClass;
}

// The version written of each class, and the one that its items carry in a collection.
constexpr unsigned ClassVersion(ClassKind inKind) noexcept
{
    return inKind == kPresetDataClass || inKind == kPresetDataIdClass ? kPresetDataVersion : 0;
}

// --- writing ------------------------------------------------------------------------------------

class Writer
{
public:
    Writer() { mText.append(kPresetArchiveHeader); }

    std::string Finish() &&
    {
        mText.push_back('\n');
        return std::move(mText);
    }

    void Object(ClassKind inKind)
    {
        if (mWritten[inKind] || !HasClassInformation(inKind))
            return;
        mWritten[inKind] = true;
        Number(0); // not tracked
        Number(ClassVersion(inKind));
    }

    template <class T> void Number(T inValue)
    {
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof(digits), inValue);
        Token(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }
    void Number(bool inValue) { Token(inValue ? "1" : "0"); }
    void Number(uint8_t inValue) { Number(static_cast<unsigned>(inValue)); }
    // Scientific, with the digits that bring the same float back.
    void Number(float inValue)
    {
        char digits[48];
        const auto result = std::to_chars(digits, digits + sizeof(digits), inValue, std::chars_format::scientific,
                                          std::numeric_limits<float>::max_digits10);
        Token(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }

    void Text(std::string_view inText)
    {
        Number(inText.size());
        mText.push_back(' ');
        mText.append(inText);
    }

    // A collection's count and the version of its items.
    void Count(size_t inCount, unsigned inItemVersion)
    {
        Number(inCount);
        Number(inItemVersion);
    }

private:
    void Token(std::string_view inToken)
    {
        if (mSeparate)
            mText.push_back(' ');
        mSeparate = true;
        mText.append(inToken);
    }

    std::string mText;
    bool mSeparate = false; // the header ends with its blank
    bool mWritten[kClassCount] = {};
};

void Item(Writer& ioWriter, const std::string& inText)
{
    ioWriter.Text(inText);
}
template <class T>
requires std::is_arithmetic_v<T>
void Item(Writer& ioWriter, T inValue)
{
    ioWriter.Number(inValue);
}
void Item(Writer& ioWriter, const PresetDataId& inId);

template <class T> constexpr ClassKind VectorClass()
{
    if constexpr (std::is_same_v<T, std::string>)
        return kTextVectorClass;
    else if constexpr (std::is_same_v<T, int32_t>)
        return kIntVectorClass;
    else if constexpr (std::is_same_v<T, PresetDataId>)
        return kIdVectorClass;
    else
        return kIdListVectorClass;
}

template <class T> constexpr unsigned ItemVersion()
{
    return std::is_same_v<T, PresetDataId> ? kPresetDataVersion : 0;
}

template <class T> void Item(Writer& ioWriter, const std::vector<T>& inItems)
{
    ioWriter.Object(VectorClass<T>());
    ioWriter.Count(inItems.size(), ItemVersion<T>());
    for (const T& item : inItems)
        Item(ioWriter, item);
}

template <class V> void Map(Writer& ioWriter, const std::map<std::string, V>& inMap, ClassKind inMapClass)
{
    ioWriter.Object(inMapClass);
    ioWriter.Count(inMap.size(), 0);
    for (const auto& [key, value] : inMap)
    {
        ioWriter.Object(static_cast<ClassKind>(inMapClass + 1)); // the pair's class follows its map's
        ioWriter.Text(key);
        Item(ioWriter, value);
    }
}

// --- reading ------------------------------------------------------------------------------------

class Reader
{
public:
    explicit Reader(std::string_view inText) : mText(inText) {}

    // The header's signature and library version, read as any text and number.
    void Header()
    {
        std::string signature;
        Text(signature);
        mLibraryVersion = Unsigned<uint16_t>();
    }

    // Starts an object of the class: its class information the first time, and its object number
    // when the class is tracked. False when it names an object read before, which then keeps what
    // it holds.
    bool Object(ClassKind inKind, unsigned& outVersion)
    {
        outVersion = 0;
        if (!HasClassInformation(inKind))
            return true;
        ClassState& state = mClasses[inKind];
        if (!state.mKnown)
        {
            state.mTracked = Bool();
            state.mVersion = Unsigned<unsigned>();
            state.mKnown = true;
        }
        outVersion = state.mVersion;
        if (state.mTracked)
        {
            if (Unsigned<unsigned>() < mTrackedObjects)
                return false;
            ++mTrackedObjects;
        }
        return true;
    }

    void Text(std::string& outText)
    {
        const size_t size = Unsigned<size_t>();
        // One character separates the length from the bytes, which may hold anything.
        if (mPos >= mText.size())
            Fail(kInputStreamError);
        ++mPos;
        CheckCount(size, "text length");
        outText.assign(mText.substr(mPos, size));
        mPos += size;
    }

    size_t CollectionSize()
    {
        const size_t count = Unsigned<size_t>();
        if (mLibraryVersion > 3)
            Unsigned<unsigned>(); // the items' version
        CheckCount(count, "count");
        return count;
    }

    void Read(bool& outValue) { outValue = Bool(); }
    void Read(uint8_t& outValue) { outValue = static_cast<uint8_t>(Unsigned<uint16_t>()); }
    void Read(int32_t& outValue)
    {
        const long value = Signed();
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            Fail(kInputStreamError);
        outValue = static_cast<int32_t>(value);
    }
    void Read(int64_t& outValue) { outValue = Signed(); }
    void Read(float& outValue) { outValue = Float(); }

private:
    struct ClassState
    {
        bool mKnown = false;
        bool mTracked = false;
        unsigned mVersion = 0;
    };

    // A count or length is at most the number of characters left, each item taking at least one:
    // larger ones are corrupt and would only make the reader ask for memory in vain.
    void CheckCount(uint64_t inCount, std::string_view inWhat) const
    {
        const size_t left = mText.size() - mPos;
        if (inCount > left)
            VELMORA_THROW_FILE("Corrupt preset archive: a " + std::string(inWhat) + " of " + std::to_string(inCount) +
                               " exceeds the " + std::to_string(left) + " characters left");
    }

    // White space before a number, as the classic locale knows it; the number must follow.
    void SkipSpace()
    {
        while (mPos < mText.size() && IsCBlank(mText[mPos]))
            ++mPos;
        if (mPos == mText.size())
            Fail(kInputStreamError);
    }
    static bool IsDigit(char inChar) noexcept { return inChar >= '0' && inChar <= '9'; }

    // Decimal digits after an optional sign, none of them required to be the first of anything; a
    // magnitude above inMax fails, and a negative one is negated in the unsigned type.
    uint64_t Magnitude(uint64_t inMax, bool& outNegative)
    {
        SkipSpace();
        outNegative = mText[mPos] == '-';
        if (outNegative || mText[mPos] == '+')
            ++mPos;
        bool any = false;
        bool overflow = false;
        uint64_t value = 0;
        for (; mPos < mText.size() && IsDigit(mText[mPos]); ++mPos)
        {
            any = true;
            const auto digit = static_cast<uint64_t>(mText[mPos] - '0');
            if (value > inMax / 10 || value * 10 > inMax - digit)
                overflow = true;
            else
                value = value * 10 + digit;
        }
        if (!any || overflow)
            Fail(kInputStreamError);
        return value;
    }

    template <class T> T Unsigned()
    {
        bool negative = false;
        const uint64_t magnitude = Magnitude(std::numeric_limits<T>::max(), negative);
        return static_cast<T>(negative ? T(0) - static_cast<T>(magnitude) : static_cast<T>(magnitude));
    }

    long Signed()
    {
        // The sign is known only once read: the magnitude is checked against the larger limit first.
        bool negative = false;
        const uint64_t magnitude = Magnitude(uint64_t{1} << 63, negative);
        if (!negative && magnitude > static_cast<uint64_t>(std::numeric_limits<long>::max()))
            Fail(kInputStreamError);
        return negative ? static_cast<long>(0 - magnitude) : static_cast<long>(magnitude);
    }

    bool Bool()
    {
        const long value = Signed();
        if (value != 0 && value != 1)
            Fail(kInputStreamError);
        return value == 1;
    }

    // The characters a stream takes for a float (sign, digits, one point, an exponent after some
    // digit), then converted whole in the classic locale; an overflow fails.
    float Float()
    {
        SkipSpace();
        std::string taken;
        if (mText[mPos] == '+' || mText[mPos] == '-')
            taken.push_back(mText[mPos++]);
        bool mantissa = false;
        for (; mPos < mText.size() && mText[mPos] == '0'; ++mPos)
            if (!mantissa)
            {
                taken.push_back('0');
                mantissa = true;
            }
        bool point = false;
        bool exponent = false;
        while (mPos < mText.size())
        {
            const char c = mText[mPos];
            if (IsDigit(c))
            {
                taken.push_back(c);
                mantissa = true;
            }
            else if (c == '.' && !point && !exponent)
            {
                taken.push_back('.');
                point = true;
            }
            else if ((c == 'e' || c == 'E') && !exponent && mantissa)
            {
                taken.push_back('e');
                exponent = true;
                if (++mPos == mText.size())
                    break;
                if (mText[mPos] != '+' && mText[mPos] != '-')
                    continue;
                taken.push_back(mText[mPos]);
            }
            else
                break;
            ++mPos;
        }
        // strtof of the whole piece, as the stream's conversion does it.
        const CReading<float> read = CNumber<float>::Strto(taken);
        if (!read || read.mLength != taken.size() || std::isinf(read.mValue))
            Fail(kInputStreamError);
        return read.mValue;
    }

    std::string_view mText;
    size_t mPos = 0;
    unsigned mLibraryVersion = 0;
    ClassState mClasses[kClassCount];
    unsigned mTrackedObjects = 0;
};

// Starts a record of the class; false when it names one read before. A file names a version
// without anything comparing it: a record newer than the layout read here is refused.
bool OpenRecord(Reader& ioReader, ClassKind inKind, unsigned inNewest, const char* inRecord, unsigned& outVersion)
{
    if (!ioReader.Object(inKind, outVersion))
        return false;
    if (outVersion > inNewest)
        Fail(std::string("class version ") + inRecord);
    return true;
}

void Item(Reader& ioReader, std::string& outText)
{
    ioReader.Text(outText);
}
template <class T>
requires std::is_arithmetic_v<T>
void Item(Reader& ioReader, T& outValue)
{
    ioReader.Read(outValue);
}
void Item(Reader& ioReader, PresetDataId& outId);

template <class T> void Item(Reader& ioReader, std::vector<T>& outItems)
{
    unsigned version = 0;
    if (!ioReader.Object(VectorClass<T>(), version))
        return;
    outItems.clear();
    for (size_t count = ioReader.CollectionSize(); count > 0; --count)
    {
        T item{};
        Item(ioReader, item);
        outItems.push_back(std::move(item));
    }
}

// A repeated key keeps its first value.
template <class V> void Map(Reader& ioReader, std::map<std::string, V>& outMap, ClassKind inMapClass)
{
    unsigned version = 0;
    if (!ioReader.Object(inMapClass, version))
        return;
    outMap.clear();
    for (size_t count = ioReader.CollectionSize(); count > 0; --count)
    {
        std::string key;
        V value{};
        if (ioReader.Object(static_cast<ClassKind>(inMapClass + 1), version))
        {
            ioReader.Text(key);
            Item(ioReader, value);
        }
        outMap.emplace(std::move(key), std::move(value));
    }
}

// The field order of the records lives here alone, for writing (a record version of 7) and reading.
template <class Archive, class Id> void IdFields(Archive& ioArchive, Id& ioId, unsigned inVersion)
{
    Item(ioArchive, ioId.mName);
    Item(ioArchive, ioId.mBank);
    Item(ioArchive, ioId.mLegacyType);
    Item(ioArchive, ioId.mLegacySubtype);
    Item(ioArchive, ioId.mInstrumentKey);
    Item(ioArchive, ioId.mMode);
    Item(ioArchive, ioId.mFactory);
    Item(ioArchive, ioId.mLiked);
    Item(ioArchive, ioId.mReservedFlag);
    if (inVersion >= 2)
        Item(ioArchive, ioId.mPartMappingMode);
    Item(ioArchive, ioId.mFollowMapControllerTab);
    Item(ioArchive, ioId.mPartMappingFlag1);
    Item(ioArchive, ioId.mPartMappingFlag2);
    Item(ioArchive, ioId.mSoundDesigner);
    Item(ioArchive, ioId.mComment);
    Item(ioArchive, ioId.mSaveTime);
    Item(ioArchive, ioId.mInstrumentVersion);
    Item(ioArchive, ioId.mVariation);
    Item(ioArchive, ioId.mPart1Variation);
    Item(ioArchive, ioId.mPart2Variation);
    Item(ioArchive, ioId.mPart1Version);
    Item(ioArchive, ioId.mPart2Version);
    Item(ioArchive, ioId.mHidden);
    Item(ioArchive, ioId.mArtist);
    Item(ioArchive, ioId.mType);
    Item(ioArchive, ioId.mSubtype);
    Map(ioArchive, ioId.mCharacteristics, kTagMapClass);
    Item(ioArchive, ioId.mProductIds);
    Item(ioArchive, ioId.mLegacyTags);
    if (inVersion >= 7)
        Map(ioArchive, ioId.mMetadata, kTextMapClass);
}

// The identity first: reading it alone stops early.
template <class Archive, class Preset> void PresetFields(Archive& ioArchive, Preset& ioPreset)
{
    Item(ioArchive, ioPreset.mId);
    Map(ioArchive, ioPreset.mFloatValues, kFloatMapClass);
    Map(ioArchive, ioPreset.mStringValues, kTextMapClass);
    Item(ioArchive, ioPreset.mChildren);
    Item(ioArchive, ioPreset.mChildLists);
}

void Item(Writer& ioWriter, const PresetDataId& inId)
{
    ioWriter.Object(kPresetDataIdClass);
    IdFields(ioWriter, inId, kPresetDataVersion);
}

void Item(Reader& ioReader, PresetDataId& outId)
{
    unsigned version = 0;
    if (!OpenRecord(ioReader, kPresetDataIdClass, kPresetDataNewestReadVersion, "PresetDataId", version))
        return;
    IdFields(ioReader, outId, version);
}

void ReadRecord(Reader& ioReader, PresetData& outPreset)
{
    unsigned version = 0;
    if (!OpenRecord(ioReader, kPresetDataClass, kPresetDataNewestReadVersion, "PresetData", version))
        return;
    PresetFields(ioReader, outPreset);
}

// The head of a preset archive: its identity alone.
void ReadRecord(Reader& ioReader, PresetDataId& outId)
{
    unsigned version = 0;
    if (!OpenRecord(ioReader, kPresetDataClass, kPresetDataNewestReadVersion, "PresetData", version))
        return;
    Item(ioReader, outId);
}

void ReadRecord(Reader& ioReader, PresetDataFactoryModified& outRecord)
{
    unsigned version = 0;
    if (!OpenRecord(ioReader, kFactoryModifiedClass, 0, "PresetDataFactoryModified", version))
        return;
    ioReader.Read(outRecord.mLiked);
}

// The signature, then a library version of at most 10 (the library itself would take up to 18).
void CheckArchiveHeader(std::string_view inText)
{
    if (!inText.starts_with(kPresetArchiveSignature) || inText.substr(kPresetArchiveSignature.size(), 1) != " ")
        Fail(kInvalidSignature);
    const std::string_view rest = inText.substr(kPresetArchiveSignature.size() + 1);
    size_t length = 0;
    const NumberText<unsigned> version = WholeNumber<unsigned>::Leading(rest, length);
    if (version.mError == NumberTextError::kOutOfRange || (version && version.mValue > kPresetArchiveLibraryVersion))
        Fail(kUnsupportedVersion);
    if (!version)
        Fail(kInvalidSignature);
}

template <class Record> void ReadArchive(std::string_view inText, Record& ioRecord)
{
    CheckArchiveHeader(inText);
    // Filled apart, so that a failure leaves the caller's record as it was.
    Record record;
    Reader reader(inText);
    reader.Header();
    ReadRecord(reader, record);
    ioRecord = std::move(record);
}

} // namespace

std::string WritePresetArchive(const PresetData& inPreset)
{
    for (const auto& [name, value] : inPreset.mFloatValues)
        if (!std::isfinite(value))
            VELMORA_THROW_FILE("Cannot archive the value of parameter " + name + ", which is not a finite number");
    Writer writer;
    writer.Object(kPresetDataClass);
    PresetFields(writer, inPreset);
    return std::move(writer).Finish();
}

void ReadPresetArchive(std::string_view inText, PresetData& ioPreset)
{
    ReadArchive(inText, ioPreset);
}

void ReadPresetIdArchive(std::string_view inText, PresetDataId& ioId)
{
    ReadArchive(inText, ioId);
}

std::string WriteFactoryModifiedArchive(const PresetDataFactoryModified& inRecord)
{
    Writer writer;
    writer.Object(kFactoryModifiedClass);
    writer.Number(inRecord.mLiked);
    return std::move(writer).Finish();
}

void ReadFactoryModifiedArchive(std::string_view inText, PresetDataFactoryModified& ioRecord)
{
    ReadArchive(inText, ioRecord);
}

} // namespace Velmora::JuceVelmoraLib
