#pragma once

#include "Macros/ParamMappingInstrumentData.h"

#include "Params/ParamId.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::WrapperLib {

// One entry of the mapping configuration: a parameter that can be pointed at engine parameters,
// with the destinations it may take.
struct MappedParam
{
    enum Kind : int32_t
    {
        kDefault = 0,       // one destination list
        kPerInstrument = 1, // one list per instrument key
        kPerSlot = 2,       // one list per slot id
    };
    // Destination slots besides a slot number.
    static constexpr int32_t kCurrentSlot = -1;
    static constexpr int32_t kAnySlot = -2;

    std::string name;
    int32_t kind = kDefault;
    std::vector<DestinationList> destinations;
    bool default_mapping = true;
    std::array<std::string, 3> slot_prefixes;
    int32_t block_index = -1;
    int32_t dest_slot = kCurrentSlot;
};

// The envelope of one mapping: a count parameter, then mWidth position and mWidth value parameters.
struct EnvStep
{
    static constexpr size_t kCapacity = 32;

    // Fixed-capacity list: a 33rd id throws std::length_error.
    class IdList
    {
    public:
        void push_back(ParamId inId);
        size_t size() const noexcept { return mSize; }
        bool empty() const noexcept { return mSize == 0; }
        ParamId operator[](size_t inIndex) const noexcept { return mIds[inIndex]; }
        const ParamId* begin() const noexcept { return mIds.data(); }
        const ParamId* end() const noexcept { return mIds.data() + mSize; }

    private:
        std::array<ParamId, kCapacity> mIds{};
        size_t mSize = 0;
    };

    int32_t mCountParamId = -1;
    IdList mXParamIds;
    IdList mYParamIds;
    int32_t mFilled = 0;
    int64_t mWidth = 0;

    bool IsComplete() const noexcept { return mFilled == 2 * mWidth + 1; }
};

// The state of one mapped parameter in one slot: its mapping parameters and, in step with them,
// the resolved targets, owners and value parameters of each mapping.
struct MappingFamily
{
    // Families of the twenty "__Mapped__" and "__HW_Mapped__" parameters.
    static constexpr int32_t kReservedKind = 3;

    std::vector<ParamId> mParamIds;
    std::vector<ParamId> mTargets;
    std::vector<ParamId> mOwners;
    std::vector<ParamId> mAmountIds;
    std::vector<ParamId> mBaseValueIds;
    std::vector<ParamId> mTotalValueIds;
    std::vector<ParamId> mMinValueIds;
    std::vector<ParamId> mMaxValueIds;
    std::vector<EnvStep> mEnvSteps;
    int64_t mEnvWidth = 0;
    // Mapped targets that the configuration's destination lists do not name.
    std::set<std::string> mUnlistedTargets;
    int32_t mKind = 0;
};

// A source parameter of a slot: a parameter that may be mapped.
struct MappableInfo
{
    // The configuration entry named by the source's mapping-parameter name; owned by the manager,
    // whose list no longer changes once the sources are built.
    const MappedParam* mMappedParam = nullptr;
    std::string mName;
    std::string mMappingParamName;
    int64_t mNbMapping = 1;
    // Below 0: the current slot.
    int32_t mSlot = -1;
};

// A mapping parameter: where it sits in its family.
struct MappingParamInfo
{
    std::string mFamilyName;
    int64_t mIndex = 0;
    uint32_t mSlot = 0;
    // The family's destination slot; MappedParam::kAnySlot stays as it is.
    uint32_t mFamilySlot = 0;
};

// A widget that shows a mapping of one source parameter.
class IMappedSelector
{
public:
    virtual ~IMappedSelector() = default;
    // The slot's mappings are gone: empty text, repainted.
    virtual void ClearMappingText() = 0;
    // The text shown for the mapping, repainted whole; the flag is passed on to the widget.
    virtual void SetMappingText(const std::string& inText, bool inFlag) = 0;
    // The mapping of its source the selector shows; -1: the source itself.
    virtual int64_t GetMappingIndex() const = 0;
    virtual bool ShowsPrefix() const = 0;
    // Whether the selector now shows a target.
    virtual void SetMapped(bool inMapped) = 0;
    virtual void SetNbDiscretizationSteps(int32_t inSteps) = 0;
    virtual void SetBipolar(bool inBipolar) = 0;
    virtual bool IsClickable() const = 0;
    virtual void EnableClick(bool inOn) = 0;
    // The macro part of the selector, for a macro target.
    virtual void RefreshMacroPart() = 0;

    // Whether the mapping it shows had a target when it was last shown; assign mode marks every
    // selector as mapped and gives each this state back when it ends.
    bool HasTarget() const noexcept { return mHasTarget; }
    void SetHasTarget(bool inHasTarget) noexcept { mHasTarget = inHasTarget; }

private:
    bool mHasTarget = false;
};

// Everything the manager knows about one slot's mappings. Sources are kept in identifier order,
// so that every walk over them is the same from one run to the next.
struct MappingSet
{
    static constexpr int32_t kNoSlot = 3;

    int32_t slot = kNoSlot;
    uint32_t instrument = 0;
    bool partButtonHeld = false;
    std::map<std::string, MappingFamily, std::less<>> families;
    std::vector<ParamId> macroParamIds;
    std::vector<ParamId> macroNameParamIds;
    std::vector<std::string> macroNames;
    std::map<ParamId, MappableInfo> mappableParams;
    std::map<ParamId, std::vector<IMappedSelector*>> mappedSelectors;
    std::set<ParamId> watchedParams;
    std::unordered_map<ParamId, MappingParamInfo> mappingParams;
};

using MappableMap = std::map<ParamId, MappableInfo>;

// The text without its trailing run of digits; a text of digits only, or without a trailing
// digit, comes back whole.
std::string StripTrailingDigits(std::string_view inText);

// The source among inSources (those of the current slot or of inSlot) that owns the mapping
// parameter inMappingParamName: the one naming it, or a source of several mappings whose name
// has the same stem and whose number range covers it.
bool FindOwnerOfMappingParam(const MappableMap& inSources, std::string_view inMappingParamName, uint32_t inSlot,
                             ParamId& outId);

// The first source named inName whose slot (inFallbackSlot when it has none) is inSlot.
bool FindMappableByName(const MappingSet& inSet, std::string_view inName, uint32_t inSlot, uint32_t inFallbackSlot,
                        ParamId& outId);

} // namespace Velmora::WrapperLib
