#pragma once

#include "Params/ItemList.h"
#include "Params/ParamValue.h"
#include "Params/RelaxedAtomic.h"

#include "basictools/mapping/PotardMappingVariant.h"
#include "basictools/stlutils/utils.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

// Bits of ParamDescriptor::mBehaviourFlags, named after the contents-file attributes that set them.
namespace BehaviourFlag {
inline constexpr uint64_t kSavedInState = 1ull << 0;
inline constexpr uint64_t kSavedInPreset = 1ull << 1;
inline constexpr uint64_t kSavedInPrefFile = 1ull << 2;
inline constexpr uint64_t kNotSetModified = 1ull << 3;
inline constexpr uint64_t kIgnoreOnLoad = 1ull << 4;
// No attribute sets it; a change of such a parameter is never undone.
inline constexpr uint64_t kNeverUndone = 1ull << 5;
inline constexpr uint64_t kAudioSampleObject = 1ull << 6;
inline constexpr uint64_t kAudioSamplePath = 1ull << 7;
inline constexpr uint64_t kResetOnLoad = 1ull << 8;
inline constexpr uint64_t kVariableSize = 1ull << 9;
inline constexpr uint64_t kOptimizeSave = 1ull << 10;
inline constexpr uint64_t kOptimizeLoad = 1ull << 11;
inline constexpr uint64_t kHideOnMono = 1ull << 12;
inline constexpr uint64_t kHistoryIgnoreFromUI = 1ull << 13;
inline constexpr uint64_t kHistoryIgnoreFromProcessor = 1ull << 14;
inline constexpr uint64_t kSavedInPresetIfUserChangeMacro = 1ull << 15;
inline constexpr uint64_t kMidiAssignable = 1ull << 16;
inline constexpr uint64_t kRealtimeMidi = 1ull << 17;
inline constexpr uint64_t kParamTransferTarget = 1ull << 18;
inline constexpr uint64_t kDefault = kSavedInState | kSavedInPreset | kMidiAssignable;
} // namespace BehaviourFlag

// The descriptor keeps the flag words above in 32 bits.
static_assert(BehaviourFlag::kParamTransferTarget < (uint64_t{1} << 32));

// Values of ParamDescriptor::mHostFlags: the host's parameter flags plus two of our own.
namespace HostFlag {
inline constexpr int32_t kCanAutomate = 0x1;
inline constexpr int32_t kIsReadOnly = 0x2;
inline constexpr int32_t kIsMidiCcHelper = 0x400;
inline constexpr int32_t kIsMeterValue = 0x800;
inline constexpr int32_t kIsProgramChange = 0x8000;
inline constexpr int32_t kIsBypass = 0x10000;
} // namespace HostFlag

// Bits of ParamDescriptor::mMacroMappingFlags.
namespace MacroMappingFlag {
inline constexpr uint64_t kMappable = 1ull << 0;
inline constexpr uint64_t kMapAssignable = 1ull << 1;
inline constexpr uint64_t kIsMappingParam = 1ull << 2;
inline constexpr uint64_t kIsMappingAmountParam = 1ull << 3;
inline constexpr uint64_t kIsMappingAmountEnvParam = 1ull << 4;
inline constexpr uint64_t kIsMappingBaseValueParam = 1ull << 5;
inline constexpr uint64_t kIsMappingTotalValueParam = 1ull << 6;
inline constexpr uint64_t kIsMappingMinValueParam = 1ull << 7;
inline constexpr uint64_t kIsMappingMaxValueParam = 1ull << 8;
inline constexpr uint64_t kIsMacroNameParam = 1ull << 9;
// A parameter with any of these bits joins its set's list of mapping-related parameters.
inline constexpr uint64_t kMappingRelatedMask = (1ull << 10) - 1;
} // namespace MacroMappingFlag
static_assert(MacroMappingFlag::kMappingRelatedMask < (uint64_t{1} << 32));

// What a parameter is to the macro code (ParamDescriptor::GetMacroKind): none, a source of a single
// mapping (it stands for the one parameter it drives), or a macro of two or more mappings.
namespace MacroKind {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kSingleMapping = 1;
inline constexpr int32_t kMacro = 2;
} // namespace MacroKind

// Where a parameter's value is sent (ParamDescriptor::mTransmissionMode).
namespace TransmissionMode {
inline constexpr int32_t kProcessor = 0;
inline constexpr int32_t kPreProcessor = 1;
inline constexpr int32_t kBoth = 2;
inline constexpr int32_t kNotTransmitted = 3;
} // namespace TransmissionMode

// An item list or value mapping that applies from an instrument version on.
struct VersionedEntry
{
    Version mVersion;
    const ItemList* mItemList = nullptr; // none for mapping entries
    MappingTools::PotardMappingVariant mMapping;
};

// A value few descriptors have, kept out of the descriptor so that it stays small: a large
// instrument has thousands of descriptors, and their pages are most of what a contents file's load
// touches. None until first written; a copy copies the value.
template <class T> class OutOfLine
{
public:
    OutOfLine() = default;
    OutOfLine(const OutOfLine& inOther) : mValue(Copy(inOther)) {}
    OutOfLine(OutOfLine&&) noexcept = default;
    OutOfLine& operator=(const OutOfLine& inOther)
    {
        if (this != &inOther)
            mValue = Copy(inOther);
        return *this;
    }
    OutOfLine& operator=(OutOfLine&&) noexcept = default;

    const T* Get() const noexcept { return mValue.get(); }
    T& GetOrCreate()
    {
        if (!mValue)
            mValue = std::make_unique<T>();
        return *mValue;
    }
    void Reset() noexcept { mValue.reset(); }

private:
    static std::unique_ptr<T> Copy(const OutOfLine& inOther)
    {
        return inOther.mValue ? std::make_unique<T>(*inOther.mValue) : nullptr;
    }

    std::unique_ptr<T> mValue;
};

// A parameter's versioned item lists or mappings, read like a vector; few parameters have any.
class VersionedEntries
{
public:
    bool empty() const noexcept { return size() == 0; }
    size_t size() const noexcept { return mEntries.Get() != nullptr ? mEntries.Get()->size() : 0; }
    const VersionedEntry& operator[](size_t inIndex) const noexcept { return (*mEntries.Get())[inIndex]; }
    const VersionedEntry& back() const noexcept { return mEntries.Get()->back(); }
    const VersionedEntry* begin() const noexcept
    {
        return mEntries.Get() != nullptr ? mEntries.Get()->data() : nullptr;
    }
    const VersionedEntry* end() const noexcept { return begin() + size(); }
    void clear() noexcept { mEntries.Reset(); }
    void push_back(VersionedEntry inEntry)
    {
        std::vector<VersionedEntry>& entries = mEntries.GetOrCreate();
        // A versioned parameter has a few entries: one allocation for them.
        if (entries.empty())
            entries.reserve(3);
        entries.push_back(std::move(inEntry));
    }

private:
    OutOfLine<std::vector<VersionedEntry>> mEntries;
};

// The texts few parameters have (OutOfLine).
struct ParamRareTexts
{
    std::string mShortDisplayName;
    std::string mTextDescription;
    std::string mMidiPrefixName;
    std::string mMappingParamName;
    std::string mMappableParamName;
};

// A text kept once per process and read as a std::string: "" until set; setting "" stores nothing.
// Thousands of parameters carry the same few units, and a pointer takes a quarter of a string's room.
// Texts are never freed.
class SharedText
{
public:
    SharedText() noexcept = default;
    explicit SharedText(std::string_view inText) { *this = inText; }
    SharedText& operator=(std::string_view inText);
    SharedText& operator=(const std::string& inText) { return *this = std::string_view(inText); }
    SharedText& operator=(const char* inText) { return *this = std::string_view(inText); }

    const std::string& Get() const noexcept;
    operator const std::string&() const noexcept { return Get(); } // NOLINT: reads as the string it holds
    bool empty() const noexcept { return mText == nullptr; }
    size_t size() const noexcept { return Get().size(); }
    const char* c_str() const noexcept { return Get().c_str(); }
    const char* data() const noexcept { return Get().data(); }

    friend bool operator==(const SharedText& inLeft, std::string_view inRight) noexcept
    {
        return std::string_view(inLeft.Get()) == inRight;
    }
    friend bool operator==(const SharedText& inLeft, const SharedText& inRight) noexcept
    {
        return inLeft.mText == inRight.mText;
    }
    friend std::ostream& operator<<(std::ostream& ioStream, const SharedText& inText)
    {
        return ioStream << inText.Get();
    }

private:
    const std::string* mText = nullptr; // none for ""
};

// A parent group and group name pair. Thousands of parameters carry the same few pairs: each pair is
// kept once per process and descriptors point to it.
struct ParamGroupNames
{
    std::string mParentGroupName;
    std::string mGroupName;
};

// One parameter's description, as the contents file declares it. A copy copies every field
// (the item list pointer too); a move leaves the source with the float 0 default and the
// linear mapping.
//
// The engine binding fields (transmission mode, processor and pre-processor parameter ids) are
// written on one instance's message thread while another instance's audio thread may read them:
// they are relaxed atomics. Every other field is written only while the contents file is read.
struct ParamDescriptor
{
    // Texts (and, below, the rare ones).
    std::string mName;
    SharedText mUnit;

    // Items.
    const ItemList* mItemList = nullptr; // not owned: the descriptor set owns its lists
    VersionedEntries mVersionedEntries;

    // Values.
    ParamValue mDefaultValue{0.5f};
    MappingTools::PotardMappingVariant mMapping;
    float mResetValue = 0.5f;
    float mRpnScaleFactor = 1.0f;

    // Macro mapping.
    uint64_t mNbMappings = 1;
    uint32_t mMacroMappingFlags = 0; // MacroMappingFlag bits
    int32_t mMappedSlot = -1;
    int32_t mMappingIndex = -1;

    // Flags.
    uint32_t mBehaviourFlags = BehaviourFlag::kDefault; // BehaviourFlag bits
    int32_t mHostFlags = HostFlag::kCanAutomate;

    // A data value's size (values, above), at most ParamValue::kMaxSize: here it takes no padding.
    uint32_t mDataSize = 0;

    // Engine side.
    int32_t mSingleId = -1;
    int32_t mStreamIndex = -1;
    int32_t mProcessorIndex = -1;
    RelaxedAtomic<int32_t> mTransmissionMode{TransmissionMode::kProcessor};
    int32_t mPartnerParamId = -1;
    RelaxedAtomic<int32_t> mProcessorParamId{-1}; // -1: not bound

    // Read by the hardware-controller pages.
    int32_t mTooltipItem = -1;

    // The switches of the groups above, one bit each: a load makes thousands of descriptors, and
    // their pages are most of the memory it touches first. Only the loader writes them.
    bool mHasItems : 1 = false;
    bool mResettable : 1 = false;
    bool mEngineListener : 1 = false;
    bool mCanLoseMessages : 1 = false;
    bool mHasStream : 1 = false;
    bool mSendToPreProcessorDuringTransition : 1 = false;
    bool mTriggerTransition : 1 = false;
    bool mUpdatePresetChangeFromEngine : 1 = false;
    bool mSlot0Only : 1 = false;
    bool mIsMappingProxy : 1 = false; // read by the hardware-controller pages

    // The rare texts, "" when not set. Setting "" where nothing is set stores nothing.
    const std::string& GetShortDisplayName() const noexcept { return RareText(&ParamRareTexts::mShortDisplayName); }
    const std::string& GetTextDescription() const noexcept { return RareText(&ParamRareTexts::mTextDescription); }
    const std::string& GetMidiPrefixName() const noexcept { return RareText(&ParamRareTexts::mMidiPrefixName); }
    const std::string& GetMappingParamName() const noexcept { return RareText(&ParamRareTexts::mMappingParamName); }
    const std::string& GetMappableParamName() const noexcept { return RareText(&ParamRareTexts::mMappableParamName); }
    void SetShortDisplayName(std::string inText) { SetRareText(&ParamRareTexts::mShortDisplayName, std::move(inText)); }
    void SetTextDescription(std::string inText) { SetRareText(&ParamRareTexts::mTextDescription, std::move(inText)); }
    void SetMidiPrefixName(std::string inText) { SetRareText(&ParamRareTexts::mMidiPrefixName, std::move(inText)); }
    void SetMappingParamName(std::string inText) { SetRareText(&ParamRareTexts::mMappingParamName, std::move(inText)); }
    void SetMappableParamName(std::string inText)
    {
        SetRareText(&ParamRareTexts::mMappableParamName, std::move(inText));
    }

    // The name shown to the user, "" when not set. Most parameters show their own name (mName),
    // which is then not stored twice; the display name follows it.
    const std::string& GetDisplayName() const noexcept;
    void SetDisplayName(std::string_view inName);

    // The engine's name of the parameter, "" when not set. Most parameters go by their own name
    // (mName), which is then not stored twice; the engine name follows it.
    const std::string& GetEngineParamName() const noexcept;
    void SetEngineParamName(std::string_view inName);

    // The group names, "" when not set.
    const std::string& GetParentGroupName() const noexcept;
    const std::string& GetGroupName() const noexcept;
    void SetGroupNames(std::string_view inParentGroupName, std::string_view inGroupName);

    // The pre-processor's parameter id, when the parameter is bound to one.
    std::optional<int32_t> GetPreProcessorParamId() const noexcept;
    void SetPreProcessorParamId(std::optional<int32_t> inId) noexcept;

    bool IsDataParameter() const noexcept { return mDefaultValue.IsData(); }
    // The largest value the parameter takes: a float is its 4 bytes (mDataSize stays 0 for floats).
    size_t MaxValueSize() const noexcept { return IsDataParameter() ? mDataSize : sizeof(float); }
    bool IsTransmitted() const noexcept { return mTransmissionMode.Load() != TransmissionMode::kNotTransmitted; }
    size_t GetItemCount() const noexcept { return mItemList != nullptr ? mItemList->GetCount() : 0; }
    // Two or more mappings make the parameter a macro.
    bool IsMacro() const noexcept { return mNbMappings >= 2; }
    // A source of mappings: a macro or a single mapping's stand-in.
    bool IsMappingSource() const noexcept { return (mMacroMappingFlags & MacroMappingFlag::kMappable) != 0; }
    int32_t GetMacroKind() const noexcept
    {
        if (!IsMappingSource())
            return MacroKind::kNone;
        return IsMacro() ? MacroKind::kMacro : MacroKind::kSingleMapping;
    }

    // The descriptor of unknown parameters: default-built, empty name.
    static const ParamDescriptor& GetDefault() noexcept;

private:
    const std::string& RareText(std::string ParamRareTexts::*inText) const noexcept;
    void SetRareText(std::string ParamRareTexts::*inText, std::string&& inValue);

    // Declared first, right after the switches above, to share their bytes.
    bool mEngineParamNameIsName : 1 = false;
    bool mDisplayNameIsName : 1 = false;
    OutOfLine<ParamRareTexts> mRareTexts;
    OutOfLine<std::string> mOwnDisplayName;       // one that is not mName
    OutOfLine<std::string> mOwnEngineParamName;   // one that is not mName
    const ParamGroupNames* mGroupNames = nullptr; // shared, never freed; none when both are ""
    static constexpr int64_t kNoPreProcessorParamId = INT64_MIN;
    RelaxedAtomic<int64_t> mPreProcessorParamId{kNoPreProcessorParamId};
};

} // namespace Velmora::WrapperLib
