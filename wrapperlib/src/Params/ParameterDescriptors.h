#pragma once

#include "Params/EngineIdIndex.h"
#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamId.h"

#include "basictools/expression/ConstantTable.h"
#include "basictools/mapping/TablePotardMapping.h"
#include "basictools/stlutils/BlockVector.h"
#include "basictools/stlutils/IndexIterator.h"

#include "basictools/stlutils/FlatHashTable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// A descriptor with its slot-local identifier (table index, internal bit included).
struct IndexedDescriptor
{
    ParamId mLocalId;
    const ParamDescriptor* mDescriptor;
};

// The parameters that a state or a preset applies, split as the engine update sends them.
struct ApplicationSet
{
    std::vector<IndexedDescriptor> mInternalFloatParams;
    std::vector<IndexedDescriptor> mInternalDataParams;
    std::vector<IndexedDescriptor> mHostParams;
};

// A table of descriptors, in blocks: descriptors never move as it grows. One run of it may be
// borrowed from descriptors that every table shares (the reserved host parameters and the MIDI
// CC helpers, alike in every main load): the run costs the table no memory, and a descriptor of
// it is copied into the table the first time it is written (Mutable), so that a write never
// reaches another table.
class DescriptorTable
{
public:
    using const_iterator = IndexIterator<const DescriptorTable, const ParamDescriptor>;
    using iterator = const_iterator;
    using value_type = ParamDescriptor;
    using size_type = size_t;
    using const_reference = const ParamDescriptor&;

    DescriptorTable() = default;
    DescriptorTable(const DescriptorTable&) = delete;
    DescriptorTable& operator=(const DescriptorTable&) = delete;
    ~DescriptorTable();

    size_t size() const noexcept { return mOwn.size() + mBorrowedCount; }
    bool empty() const noexcept { return size() == 0; }
    // Lock-free: the audio thread reads descriptors through it.
    const ParamDescriptor& operator[](size_t inIndex) const noexcept
    {
        if (inIndex < mBorrowedAt)
            return mOwn[inIndex];
        const size_t borrowed = inIndex - mBorrowedAt;
        if (borrowed >= mBorrowedCount)
            return mOwn[inIndex - mBorrowedCount];
        if (const auto* copies = mCopies.load(std::memory_order_acquire))
            if (const ParamDescriptor* copy = copies[borrowed].load(std::memory_order_acquire))
                return *copy;
        return mBorrowed[borrowed];
    }
    const ParamDescriptor& front() const noexcept { return (*this)[0]; }
    const ParamDescriptor& back() const noexcept { return (*this)[size() - 1]; }
    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, size()}; }

    // Appends a descriptor of the table's own, built from the arguments.
    template <class... Args> ParamDescriptor& emplace_back(Args&&... inArgs)
    {
        return mOwn.emplace_back(std::forward<Args>(inArgs)...);
    }
    void push_back(const ParamDescriptor& inDescriptor) { mOwn.emplace_back(inDescriptor); }
    void push_back(ParamDescriptor&& ioDescriptor) { mOwn.emplace_back(std::move(ioDescriptor)); }
    // Removes the last descriptor, which must be one of the table's own.
    void pop_back() noexcept { mOwn.pop_back(); }
    // Room for inCount descriptors of the table's own, made present in memory at once.
    void reserve(size_t inCount) { mOwn.reserve(inCount); }
    ParamDescriptor& OwnBack() noexcept { return mOwn.back(); }

    // Appends inCount descriptors that stay where they are (they outlive the table). The table
    // borrows one run at most: a second one throws std::logic_error.
    void AppendBorrowed(const ParamDescriptor* inDescriptors, size_t inCount);
    // Keeps only the first inCount descriptors of the borrowed run, which must end the table.
    void TrimBorrowed(size_t inCount) noexcept;

    // The descriptor to write: a borrowed one is first copied into the table. Message thread.
    ParamDescriptor& Mutable(size_t inIndex);

private:
    using CopySlot = std::atomic<ParamDescriptor*>;

    BlockVector<ParamDescriptor> mOwn;
    const ParamDescriptor* mBorrowed = nullptr;
    size_t mBorrowedAt = SIZE_MAX;
    size_t mBorrowedCount = 0;
    // The copies of written borrowed descriptors, by position in the run; made on the first write.
    std::unique_ptr<CopySlot[]> mCopySlots;
    std::atomic<const CopySlot*> mCopies{nullptr};
    BlockVector<ParamDescriptor> mCopyStorage;
};

struct InstrumentVersion
{
    int8_t mMajor = 0;
    int8_t mMinor = 0;
    int8_t mBugfix = 0;

    bool operator==(const InstrumentVersion&) const = default;
};

// The parameter descriptors of one instrument: a host table and an internal table whose
// positions are the slot-local identifiers (internal ones with bit 31), and what is derived
// from them.
//
// A set is filled once, by the one thread that reads the instrument's contents file, and only
// read afterwards; descriptors keep their addresses as the tables grow, so the derived lists and
// the audio thread may hold pointers to them. After the read only the engine binding changes
// (SetDescriptorPlugInsBinding, SetShouldBeSentToEngine): it writes atomic fields and the
// lock-free engine-id index, which audio threads read without locking.
class ParameterDescriptors
{
public:
    // Reserved parameters at the end of each table (see IsReservedParameter).
    static constexpr int64_t kReservedInternalParamCount = 63;
    static constexpr int64_t kReservedHostParamsBeforeMidiHelpers = 94;
    // Helpers per MIDI channel: controllers 0-127, 128 channel pressure, 129 pitch bend.
    static constexpr int32_t kMidiCcHelpersPerChannel = 130;
    static constexpr size_t kMidiCcHelperCount = 16 * kMidiCcHelpersPerChannel;

    ParameterDescriptors();
    ~ParameterDescriptors();
    ParameterDescriptors(const ParameterDescriptors&) = delete;
    ParameterDescriptors& operator=(const ParameterDescriptors&) = delete;

    // Instrument version, as the contents file states it.
    const InstrumentVersion& GetInstrumentVersion() const noexcept { return mVersion; }
    void SetInstrumentVersion(const InstrumentVersion& inVersion) noexcept { mVersion = inVersion; }
    const std::string& GetInstrumentVersionText() const noexcept { return mVersionText; }
    void SetInstrumentVersionText(std::string inText) { mVersionText = std::move(inText); }

    // Appends a descriptor: bit 31 of inLocalId picks the internal table, and the identifier is
    // the table's next position (a different one is logged). A name already used by any
    // parameter throws CException name + ": duplicate parameter name." and adds nothing.
    void AddDescriptor(const ParamDescriptor& inDescriptor, ParamId inLocalId);
    void AddDescriptor(ParamDescriptor&& ioDescriptor, ParamId inLocalId);

    // AddDescriptor for a descriptor built in its place in the table: inFill(descriptor) fills a
    // default-built one, which then gets the table's next position (internal with inInternal) and
    // is checked and entered as AddDescriptor does. A descriptor is large, and a load adds
    // thousands: building each elsewhere and moving it in costs a move and a destruction more.
    // Nothing stays when inFill or the name check throws; until inFill returns, the table already
    // counts the descriptor being filled.
    template <class Fill> const ParamDescriptor& EmplaceDescriptor(bool inInternal, Fill&& inFill)
    {
        ParamDescriptor& descriptor = (inInternal ? mInternalDescriptors : mHostDescriptors).emplace_back();
        try
        {
            inFill(descriptor);
        }
        catch (...)
        {
            DropLast(inInternal);
            throw;
        }
        EnterLast(inInternal);
        return descriptor;
    }

    // Room for the name index and the state and preset sets; the tables themselves grow without
    // moving their descriptors.
    void Reserve(size_t inHostCount, size_t inInternalCount);

    // A new, empty, automatic list owned by the set; its address never changes.
    ItemList& NewItemList();
    // The set's list with the items of ioList, which must be the last list NewItemList gave and one
    // nothing points to yet: an earlier list with the same texts, values and automatic flag entered
    // here, else ioList itself. Instruments repeat a few lists (off and on, each oscillator's
    // waveforms) hundreds of times; a repeat is emptied and given out again by the next NewItemList,
    // so that it costs neither memory nor allocations.
    ItemList& ShareItemList(ItemList& ioList);
    // The list ShareItemList gave last, or null: lists repeat in runs, so that a reader can compare
    // the items it reads with it before it builds a list.
    ItemList* LastSharedItemList() const noexcept { return mLastSharedItemList; }

    // Throws CException "Custom mapping '" + name + "' already defined" for a name already used.
    const MappingTools::TablePotardMapping& AddMappingTable(std::string_view inName,
                                                            MappingTools::TablePotardMapping inTable);
    const MappingTools::TablePotardMapping* FindMappingTable(std::string_view inName) const;

    // Binds the host parameter of that name, then its per-channel copies "Channel1_" + name to
    // "Channel16_" + name (up to the first missing one), to a controller number. Nothing when no
    // host parameter has the name.
    void AddMidiControllerBinding(std::string_view inName, int32_t inController);
    // Binds the parameter of that name to (channel or -1 for any, controller), replacing an
    // earlier binding of the pair. Nothing when no parameter has the name.
    void SetChannelControllerBinding(std::string_view inName, int32_t inChannel, int32_t inController);
    void SetChannelControllerBinding(ParamId inLocalId, int32_t inChannel, int32_t inController);

    // Controller numbers: 0 to 127 control changes, 128 channel pressure, 129 pitch bend,
    // 131 polyphonic pressure.
    const std::vector<ParamId>& GetMidiControllerParamIds(int32_t inController) const;
    // The parameter bound to the controller number (the first one bound), if any.
    std::optional<ParamId> FindMidiControllerParam(int32_t inController) const;
    std::optional<ParamId> FindChannelControllerParam(int32_t inChannel, int32_t inController) const;
    const std::map<std::pair<int32_t, int32_t>, ParamId>& GetChannelControllerBindings() const noexcept
    {
        return mChannelControllerBindings;
    }

    // Appends the 2,080 MIDI CC helper parameters to the host table and notes the first: the helper
    // of (channel 1-16, controller cc) is "MIDI CC helper " + cc + " [" + channel + "]", at first +
    // (channel - 1) * 130 + cc; default and reset value -1, not automatable, not sent to the engine,
    // not saved. They are the same in every set and shared, not stored (see DescriptorTable).
    // A name already used throws like AddDescriptor; the helpers before it stay.
    void AddMidiCcHelpers();
    // The helpers' descriptors, appended to ioRun (for a shared run of AddSharedRun).
    static void AppendMidiCcHelperDescriptors(std::vector<ParamDescriptor>& ioRun);

    // Appends to the host table, without copying them, the first inLeadCount descriptors of inRun,
    // then, with inWithHelpers, the MIDI CC helpers that follow them there (AddMidiCcHelpers).
    // inRun is shared by every set, never written and outlives them. The lead descriptors join
    // the name index (a name in use throws like AddDescriptor; the descriptors before it stay)
    // but none of the derived lists: one that would join one throws std::logic_error.
    void AddSharedRun(const std::vector<ParamDescriptor>& inRun, size_t inLeadCount, bool inWithHelpers);

    // The first of the 2,080 MIDI CC helper parameters (host table); none when the instrument
    // has none (secondary loads).
    std::optional<uint32_t> GetFirstMidiCcHelperIndex() const noexcept { return mFirstMidiCcHelperIndex; }
    void SetFirstMidiCcHelperIndex(uint32_t inIndex) noexcept { mFirstMidiCcHelperIndex = inIndex; }

    size_t GetHostParamCount() const noexcept { return mHostDescriptors.size(); }
    size_t GetInternalParamCount() const noexcept { return mInternalDescriptors.size(); }
    const DescriptorTable& GetHostDescriptors() const noexcept { return mHostDescriptors; }
    const DescriptorTable& GetInternalDescriptors() const noexcept { return mInternalDescriptors; }

    std::optional<ParamId> FindParamIdByName(std::string_view inName) const;

    // Out of range: logged ("parameters", error), and the default descriptor.
    const ParamDescriptor& GetDescriptor(ParamId inLocalId) const;
    // Out of range: null, nothing logged. For the audio thread.
    const ParamDescriptor* FindDescriptor(ParamId inLocalId) const noexcept;
    // Writable; out of range throws CException "GetDescriptorForVelmoraMandatoryParameter".
    ParamDescriptor& GetDescriptorForVelmoraMandatoryParameter(ParamId inLocalId);
    // Rewrites the behaviour word and files the parameter again in the state and preset sets, which
    // the bulk update applies: a parameter that stops being saved must leave them too. Out of range
    // throws like GetDescriptorForVelmoraMandatoryParameter.
    void SetBehaviourFlags(ParamId inLocalId, uint64_t inFlags);

    // Whether the parameter is one the loader adds by itself: an internal one among the last
    // GetReservedInternalParamCount(), or a host one at or after (first MIDI CC helper, else the host
    // count) - 94.
    bool IsReservedParameter(ParamId inLocalId) const noexcept;
    // How many internal parameters the loader added at the end of the internal table: 63 until the
    // loader says (it adds fewer when the instrument has no mapping parameters).
    size_t GetReservedInternalParamCount() const noexcept { return mReservedInternalParamCount; }
    void SetReservedInternalParamCount(size_t inCount) noexcept { mReservedInternalParamCount = inCount; }

    // Stores the engine ids in the descriptor and maps both to it. Out of range: logged
    // ("parameters", error) and false.
    bool SetDescriptorPlugInsBinding(ParamId inLocalId, std::optional<int32_t> inPreProcessorParamId,
                                     int32_t inProcessorParamId);
    // Transmission mode 0 (true) or 3 (false). Out of range: logged and false.
    bool SetShouldBeSentToEngine(ParamId inLocalId, bool inSend);

    // The slot's identifier of the transmitted parameter bound to the engine id. Lock-free: the
    // audio thread translates engine output with it.
    bool GetParamIdFromEngineId(uint32_t inSlot, int32_t inEngineId, ParamId& outId) const noexcept;

    // Derived lists, in insertion order.
    const std::vector<IndexedDescriptor>& GetMappingRelatedParams() const noexcept { return mMappingRelated; }
    const std::vector<IndexedDescriptor>& GetEngineListenedParams() const noexcept { return mEngineListened; }
    const std::vector<IndexedDescriptor>& GetPrefFileParams() const noexcept { return mPrefFile; }
    const std::vector<ParamId>& GetStreamParamIds() const noexcept { return mStreamParamIds; }
    const ApplicationSet& GetStateSet() const noexcept { return mStateSet; }
    const ApplicationSet& GetPresetSet() const noexcept { return mPresetSet; }

private:
    template <class Descriptor> void Add(Descriptor&& inDescriptor, ParamId inLocalId);
    void EnterInDerivedLists(ParamId inLocalId, const ParamDescriptor& inDescriptor);
    static bool JoinsDerivedLists(const ParamDescriptor& inDescriptor) noexcept;
    // Indexes the helpers just borrowed at inFirst, inRunOffset into the borrowed run (see
    // AddMidiCcHelpers).
    void EnterMidiCcHelpers(const ParamDescriptor* inHelpers, size_t inFirst, size_t inRunOffset);
    // The last descriptor of a table, filled in place: indexed by name (a duplicate is removed and
    // throws) and entered in the derived lists.
    void EnterLast(bool inInternal);
    void DropLast(bool inInternal) noexcept;
    void FileInApplicationSets(ParamId inLocalId, const ParamDescriptor& inDescriptor);
    ParamDescriptor* FindMutable(ParamId inLocalId);
    void LogOutOfRange(ParamId inLocalId) const;

    // Whether the name starts like a MIDI CC helper's, and the helper's position in the run when it
    // is exactly one's.
    static bool MayBeMidiCcHelperName(std::string_view inName) noexcept;
    static std::optional<size_t> MidiCcHelperPosition(std::string_view inName) noexcept;
    // A helper's name while the helpers are found by name without index entries.
    bool IsUnindexedHelperName(std::string_view inName) const noexcept;
    void CheckNotUnindexedHelperName(const std::string& inName) const;
    void NoteHelperLikeName(std::string_view inName) noexcept;

    InstrumentVersion mVersion;
    std::string mVersionText;

    // The stored name of a descriptor in the tables.
    const std::string& StoredName(ParamId inLocalId) const noexcept
    {
        const auto& table = IsInternal(inLocalId) ? mInternalDescriptors : mHostDescriptors;
        return table[InternalParamIds::GetParamIndex(inLocalId)].mName;
    }

    DescriptorTable mHostDescriptors;
    DescriptorTable mInternalDescriptors;
    // The identifiers, looked up by name: an entry is only the identifier, and its name is read in
    // the tables (a stored descriptor never moves and is never renamed), a sixth of the memory of
    // entries that view their names. The functors take names as std::string_view and identifiers.
    struct NameOfEntry
    {
        const ParameterDescriptors* mSet;
        std::string_view operator()(ParamId inLocalId) const noexcept { return mSet->StoredName(inLocalId); }
        std::string_view operator()(std::string_view inName) const noexcept { return inName; }
    };
    struct EntryHash
    {
        using is_transparent = void;
        NameOfEntry mNameOf;
        template <class Key> size_t operator()(const Key& inKey) const noexcept
        {
            return ConstantNameHash{}(mNameOf(inKey));
        }
    };
    struct EntryEqual
    {
        using is_transparent = void;
        NameOfEntry mNameOf;
        template <class A, class B> bool operator()(const A& inA, const B& inB) const noexcept
        {
            return mNameOf(inA) == mNameOf(inB);
        }
    };
    FlatHashSet<ParamId, EntryHash, EntryEqual> mNameIndex{0, EntryHash{{this}}, EntryEqual{{this}}};

    BlockVector<ItemList> mItemLists; // lists never move: descriptors point to them
    struct ItemListHash
    {
        size_t operator()(const ItemList* inList) const noexcept;
    };
    struct ItemListEqual
    {
        bool operator()(const ItemList* inA, const ItemList* inB) const noexcept;
    };
    FlatHashSet<ItemList*, ItemListHash, ItemListEqual> mSharedItemLists;
    ItemList* mSpareItemList = nullptr; // an emptied repeat, given out by the next NewItemList
    ItemList* mLastSharedItemList = nullptr;
    std::map<std::string, std::unique_ptr<MappingTools::TablePotardMapping>, std::less<>> mMappingTables;

    std::map<int32_t, std::vector<ParamId>> mMidiControllerBindings;
    std::map<std::pair<int32_t, int32_t>, ParamId> mChannelControllerBindings;
    std::optional<uint32_t> mFirstMidiCcHelperIndex;
    // A name entered in the index starts like a helper's: the helpers then get entries of their own,
    // so that the one that name takes is refused.
    bool mHasHelperLikeName = false;
    // Where the helpers are when they have no index entries (FindParamIdByName tells them by name).
    std::optional<uint32_t> mUnindexedHelpersAt;
    size_t mReservedInternalParamCount = kReservedInternalParamCount;

    std::vector<IndexedDescriptor> mMappingRelated;
    std::vector<IndexedDescriptor> mEngineListened;
    std::vector<IndexedDescriptor> mPrefFile;
    std::vector<ParamId> mStreamParamIds;
    ApplicationSet mStateSet;
    ApplicationSet mPresetSet;

    EngineIdIndex mEngineIds;
};

} // namespace Velmora::WrapperLib
