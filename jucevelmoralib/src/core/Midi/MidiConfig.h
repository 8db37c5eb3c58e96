#pragma once

#include "basictools/stlutils/FlatHashTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// Controller numbers per channel: CC 0..127, 128 = pitch bend, 129 = channel aftertouch.
// A controller index is cc + channel x 130.
struct MidiAssignmentConfig
{
    static constexpr int kNbControllersPerChannel = 130;
    static constexpr int kNbChannels = 16;
    static constexpr int kNbAssignableControllers = kNbControllersPerChannel * kNbChannels;
    // RPN and NRPN numbers are 14-bit.
    static constexpr int kNbRpnNumbers = 16384;
    static constexpr int kMaxRpnValue = kNbRpnNumbers - 1;
    static constexpr int kMaxCCValue = 127;
};
static_assert(MidiAssignmentConfig::kNbAssignableControllers == 2080);

// The identifier of no parameter.
inline constexpr uint32_t kNoMidiParamId = 0xFFFFFFFFu;

enum class AssignmentKind : int32_t
{
    kCC = 0,
    kRpn = 1,
    kNrpn = 2,
};

// How a control whose position differs from the parameter's value takes it over.
enum TakeoverMode : int32_t
{
    kTakeoverNone = 0,
    kTakeoverHook = 1,
    kTakeoverScale = 2,
    kTakeoverLegacyRelative = 3,
    kTakeoverKnob = 4,
    kTakeoverGlobal = 5,
};
// The names of the file's "takeover" attribute; false for an unknown text.
bool TakeoverModeFromName(std::string_view inName, int32_t& outMode) noexcept;

// A configuration's key in a list.
struct MidiConfigId
{
    std::string mName;
    bool mFactory = false;

    bool operator==(const MidiConfigId&) const = default;
};

struct CCAssignment
{
    uint32_t mParamId = kNoMidiParamId;
    int32_t mRelative = 0;
    uint8_t mMin = 0;   // 0..127 for 0.0..1.0
    uint8_t mMax = 127;
    int32_t mTakeover = kTakeoverNone;
    bool mIgnore = false;        // a reserved control: cannot be removed; a fallback entry so marked hides it
    bool mEditable = false;      // a layout slot the user may edit: blanked, not erased, when unassigned
    bool mOnlyIfChanged = false; // write the parameter only when the value differs
    bool mNonExclusive = false;  // neither evicts nor is evicted by the parameter's other assignments

    bool operator==(const CCAssignment&) const = default;
};

// An RPN or NRPN assignment.
struct NrpnAssignment
{
    bool mSendRpnByAction = false;
    uint32_t mParamId = kNoMidiParamId;
    uint16_t mMin = 0; // 0..16383 for 0.0..1.0
    uint16_t mMax = MidiAssignmentConfig::kMaxRpnValue;
    bool mEditable = false;
    bool mNonExclusive = false;

    bool operator==(const NrpnAssignment&) const = default;
};

// Where a parameter is assigned: the CC or the 14-bit number, the channel and the kind.
struct ParamAssignmentRef
{
    int32_t mNumber = -1;
    int32_t mChannel = -1;
    AssignmentKind mKind = AssignmentKind::kCC;

    bool operator==(const ParamAssignmentRef&) const = default;
};

// The answer of a CC look-up; the defaults are the answer when nothing is assigned.
struct CCAssignmentInfo
{
    uint32_t mParamId = 0;
    bool mFound = false;
    float mMin = 0.0f;
    float mMax = 1.0f;
    int32_t mTakeover = kTakeoverNone;
    bool mRelative = false;
    bool mIgnore = false;
    bool mOnlyIfChanged = false;
};

// The takeover memory of one control: -1 means unset.
struct TakeoverState
{
    float mLastControllerValue = -1.0f;
    float mLastParamValue = -1.0f;
    int32_t mPickedUp = 0;

    bool operator==(const TakeoverState&) const = default;
};

// The 24-byte data value that announces an assignment through the reserved parameter
// "ParamIdMidiAssignmentChanged"; its receivers check the size.
struct MidiAssignmentNotice
{
    uint32_t mParamId = kNoMidiParamId; // all ones in the closing notice of a clearing pass
    int32_t mCC = -1;                   // -1: not assigned
    int32_t mChannel = -1;
    float mMin = 0.0f; // stored value / 127
    float mMax = 1.0f;
    uint8_t mTakeoverModeOne = 0; // 1 when the assignment's takeover mode is 1
    uint8_t mFallback = 0;        // which configuration: 0 the user's, 1 the fallback
    uint8_t mPadding[2] = {0, 0};
};
static_assert(sizeof(MidiAssignmentNotice) == 24);

// One named configuration of CC, RPN and NRPN assignments. A value: copies carry the name, the
// four tables and the three flags.
class MidiConfig
{
public:
    using CCTable = FlatHashMap<int32_t, CCAssignment>;
    using NrpnTable = FlatHashMap<int32_t, NrpnAssignment>;
    // Every assignment by parameter, in the order they were made.
    using ParamIndex = FlatHashMap<uint32_t, std::vector<ParamAssignmentRef>>;

    // Names hold at most 127 bytes; longer ones are cut (at a character boundary, so that the name
    // stays printable UTF-8).
    static constexpr size_t kMaxNameLength = 127;
    static std::string CutName(std::string_view inName);

    static constexpr int32_t CCKey(int inCC, int inChannel) noexcept
    {
        return inChannel * MidiAssignmentConfig::kNbControllersPerChannel + inCC;
    }
    static constexpr int32_t NrpnKey(int inNumber, int inChannel) noexcept
    {
        return inChannel * MidiAssignmentConfig::kNbRpnNumbers + inNumber;
    }
    // A 0..1 value as 0..inSteps, rounded half away from zero; values outside 0..1 are clamped first
    // (they would not fit the stored width), NaN gives inIfNaN.
    static int QuantizeUnit(double inValue, int inSteps, int inIfNaN) noexcept;

    // Empties the name and the four tables; the flags stay.
    void Clear();

    // The entry of (cc, channel), or null.
    const CCAssignment* FindCC(int inCC, int inChannel) const;
    CCAssignment* FindCC(int inCC, int inChannel);
    const NrpnTable& GetNrpnTable(AssignmentKind inKind) const
    {
        return inKind == AssignmentKind::kNrpn ? mNrpnAssignments : mRpnAssignments;
    }
    NrpnTable& GetNrpnTable(AssignmentKind inKind)
    {
        return inKind == AssignmentKind::kNrpn ? mNrpnAssignments : mRpnAssignments;
    }

    // Assigns (cc, channel) to the parameter: the control's previous assignment and the parameter's
    // other exclusive assignments go first. takeover, editable and nonExclusive of an existing entry
    // stay; the range becomes the full one and the entry absolute.
    void AssignCC(int inCC, int inChannel, uint32_t inParamId, bool inIgnore, bool inOnlyIfChanged);
    // The same for an RPN or NRPN number; the entry takes the given values.
    void AssignNrpn(int inNumber, int inChannel, AssignmentKind inKind, const NrpnAssignment& inValues);
    // Range of an existing CC entry, 0..1 stored as 0..127 (rounded half away from zero).
    void SetCCRange(int inCC, int inChannel, double inMin, double inMax);
    // Erases the entry (blanks it when editable or non-exclusive; an ignored entry stays) and its reference.
    void RemoveCCAssignment(int inCC, int inChannel);
    void RemoveNrpnAssignment(int inNumber, int inChannel, bool inIsNrpn);
    // Removes the parameter's assignments other than (number, channel, kind), unless either side is
    // non-exclusive.
    void RemoveOtherAssignmentsOfParam(uint32_t inParamId, int inChannel, int inNumber, AssignmentKind inKind);
    CCAssignmentInfo GetCCAssignment(int inCC, int inChannel) const;
    // (cc, channel) of the parameter's CC assignments, in index order; with inOnlyNonExclusive, only
    // those whose entry is non-exclusive.
    std::vector<std::pair<int, int>> GetAssignmentsOfParam(uint32_t inParamId, bool inOnlyNonExclusive) const;

    // Points the reference of one entry at its new parameter (after an entry's parameter changed in place).
    void MoveReference(uint32_t inFromParamId, uint32_t inToParamId, const ParamAssignmentRef& inRef);

    std::string mName;
    CCTable mCCAssignments;
    NrpnTable mRpnAssignments;
    NrpnTable mNrpnAssignments;
    ParamIndex mParamIndex;
    bool mModified = false;
    bool mReadOnly = true;
    bool mFactory = false;

private:
    void AddReference(uint32_t inParamId, const ParamAssignmentRef& inRef);
    void EraseReference(uint32_t inParamId, const ParamAssignmentRef& inRef);
};

} // namespace Velmora::JuceVelmoraLib
