#include "Params/ParameterDescriptors.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::WrapperLib;

namespace {

ParamDescriptor Named(std::string inName, uint64_t inBehaviour = BehaviourFlag::kDefault)
{
    ParamDescriptor descriptor;
    descriptor.mName = std::move(inName);
    descriptor.mBehaviourFlags = inBehaviour;
    return descriptor;
}

// Appends to the host table (inInternal false) or the internal table, at the next identifier.
ParamId Insert(ParameterDescriptors& ioSet, ParamDescriptor inDescriptor, bool inInternal = false)
{
    const ParamId id = inInternal ? kInternalParamBit | static_cast<ParamId>(ioSet.GetInternalParamCount())
                                  : static_cast<ParamId>(ioSet.GetHostParamCount());
    ioSet.AddDescriptor(std::move(inDescriptor), id);
    return id;
}

std::vector<ParamId> Ids(const std::vector<IndexedDescriptor>& inList)
{
    std::vector<ParamId> ids;
    for (const auto& entry : inList)
        ids.push_back(entry.mLocalId);
    return ids;
}

using Velmora::Testing::ThrownText;

} // namespace

TEST(ParameterDescriptors, FirstIdentifiersAndTheNameIndex)
{
    ParameterDescriptors set;
    const ParamDescriptor copied = Named("Volume");
    set.AddDescriptor(copied, 0);
    set.AddDescriptor(Named("Seed"), kInternalParamBit);
    set.AddDescriptor(Named("Pan"), 1);

    EXPECT_EQ(set.FindParamIdByName("Volume"), 0u);
    EXPECT_EQ(set.FindParamIdByName("Seed"), 0x80000000u);
    EXPECT_EQ(set.FindParamIdByName("Pan"), 1u);
    EXPECT_FALSE(set.FindParamIdByName("Missing").has_value());
    EXPECT_EQ(set.GetDescriptor(0x80000000u).mName, "Seed");
    EXPECT_EQ(set.GetHostParamCount(), 2u);
    EXPECT_EQ(set.GetInternalParamCount(), 1u);
}

TEST(ParameterDescriptors, DuplicateNamesAndTablesThrowTheirTexts)
{
    ParameterDescriptors set;
    Insert(set, Named("Cutoff"));
    EXPECT_EQ(ThrownText([&] { Insert(set, Named("Cutoff"), true); }), "Cutoff: duplicate parameter name.");
    EXPECT_EQ(set.GetInternalParamCount(), 0u) << "a refused descriptor is not added";
    EXPECT_EQ(set.FindParamIdByName("Cutoff"), 0u);

    const auto& table = set.AddMappingTable("Curve", Velmora::MappingTools::TablePotardMapping({1.0f, 2.0f, 4.0f}));
    EXPECT_EQ(set.FindMappingTable("Curve"), &table);
    EXPECT_EQ(set.FindMappingTable("Other"), nullptr);
    EXPECT_EQ(ThrownText([&] { set.AddMappingTable("Curve", Velmora::MappingTools::TablePotardMapping({0.0f})); }),
              "Custom mapping 'Curve' already defined");
    EXPECT_EQ(set.FindMappingTable("Curve"), &table);
}

TEST(ParameterDescriptors, DescriptorsFilledInPlaceAreEnteredAsAddedOnesAndLeaveNothingWhenRefused)
{
    ParameterDescriptors set;
    Insert(set, Named("Cutoff"));
    const ParamDescriptor& stored = set.EmplaceDescriptor(true,
                                                          [](ParamDescriptor& ioDescriptor)
                                                          {
                                                              ioDescriptor.mName = "Seed";
                                                              ioDescriptor.mBehaviourFlags =
                                                                  BehaviourFlag::kSavedInPrefFile;
                                                          });
    EXPECT_EQ(&stored, &set.GetDescriptor(kInternalParamBit));
    EXPECT_EQ(set.FindParamIdByName("Seed"), kInternalParamBit);
    EXPECT_EQ(Ids(set.GetPrefFileParams()), std::vector<ParamId>{kInternalParamBit}) << "derived lists";

    // A duplicate name, and a fill that throws: the tables, the index and the lists stay as they were.
    EXPECT_EQ(ThrownText([&] { set.EmplaceDescriptor(false, [](ParamDescriptor& ioD) { ioD.mName = "Seed"; }); }),
              "Seed: duplicate parameter name.");
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      set.EmplaceDescriptor(false,
                                            [](ParamDescriptor& ioD)
                                            {
                                                ioD.mName = "Half";
                                                VELMORA_THROW("stopped while filling");
                                            });
                  }),
              "stopped while filling");
    EXPECT_EQ(set.GetHostParamCount(), 1u);
    EXPECT_EQ(set.GetInternalParamCount(), 1u);
    EXPECT_FALSE(set.FindParamIdByName("Half").has_value());
    EXPECT_EQ(set.FindParamIdByName("Seed"), kInternalParamBit);
    EXPECT_EQ(set.GetPrefFileParams().size(), 1u);

    // The next one takes the position the refused ones did not keep.
    set.EmplaceDescriptor(false, [](ParamDescriptor& ioD) { ioD.mName = "Resonance"; });
    EXPECT_EQ(set.FindParamIdByName("Resonance"), 1u);
    EXPECT_EQ(set.GetDescriptor(1).mName, "Resonance");
}

TEST(ParameterDescriptors, TheNameIndexKeepsFindingNamesMovedInFromDescriptorsThatAreGone)
{
    // Short names live inside the descriptor that is moved in, and each loop's descriptor takes
    // the place of the one before: the index must view the stored names. No reservation, so the
    // index also grows several times on the way.
    ParameterDescriptors set;
    const auto nameOf = [](int inIndex)
    {
        return inIndex % 2 == 0 ? "P" + std::to_string(inIndex)
                                : "A parameter with a long name " + std::to_string(inIndex);
    };
    for (int i = 0; i < 300; ++i)
    {
        ParamDescriptor descriptor = Named(nameOf(i));
        set.AddDescriptor(std::move(descriptor), static_cast<ParamId>(i));
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(set.FindParamIdByName(nameOf(i)), static_cast<ParamId>(i)) << nameOf(i);

    EXPECT_EQ(ThrownText([&] { Insert(set, Named("P8")); }), "P8: duplicate parameter name.");
    EXPECT_EQ(set.GetHostParamCount(), 300u);
    EXPECT_EQ(set.FindParamIdByName("P8"), 8u);
    Insert(set, Named("P300"));
    EXPECT_EQ(set.FindParamIdByName("P300"), 300u) << "a refused name leaves the index whole";
}

TEST(ParameterDescriptors, MidiControllerBindingsFollowTheChannelCopies)
{
    struct Case
    {
        const char* name;
        int channelCopies;              // "Channel1_" + name to "ChannelN_" + name exist
        std::vector<std::string> extra; // further copies after a gap
        size_t boundIds;
        const char* missingLog; // empty: nothing logged
    };
    const Case cases[] = {
        {"Mod", 2, {}, 3, "A MIDI channel VST3 param is missing: Channel3_Mod"},
        {"Bend", 0, {"Channel2_Bend"}, 1, ""},
        {"Breath", 1, {"Channel3_Breath"}, 2, "A MIDI channel VST3 param is missing: Channel2_Breath"},
        {"Expr", 16, {}, 17, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParameterDescriptors set;
        Insert(set, Named("Other"));
        const ParamId base = Insert(set, Named(c.name));
        std::vector<ParamId> expected = {base};
        for (int channel = 1; channel <= c.channelCopies; ++channel)
            expected.push_back(Insert(set, Named("Channel" + std::to_string(channel) + "_" + c.name)));
        for (const auto& name : c.extra)
            Insert(set, Named(name));

        Velmora::Testing::LogCapture capture;
        set.AddMidiControllerBinding(c.name, 2);
        EXPECT_EQ(set.GetMidiControllerParamIds(2), expected);
        EXPECT_EQ(set.GetMidiControllerParamIds(2).size(), c.boundIds);
        EXPECT_EQ(set.FindMidiControllerParam(2), base);
        if (*c.missingLog != '\0')
        {
            ASSERT_EQ(capture.Messages().size(), 1u);
            EXPECT_EQ(capture.Messages().front(), c.missingLog);
            EXPECT_NE(capture.Lines().front().find("parameters"), std::string::npos);
        }
        else
        {
            EXPECT_TRUE(capture.Lines().empty());
        }
    }
}

TEST(ParameterDescriptors, ControllerBindingsIgnoreUnknownNames)
{
    ParameterDescriptors set;
    Insert(set, Named("Internal"), true);
    const ParamId pressure = Insert(set, Named("MPE_Aftertouch_0"));

    set.AddMidiControllerBinding("Missing", 1);
    set.AddMidiControllerBinding("Internal", 1);
    EXPECT_TRUE(set.GetMidiControllerParamIds(1).empty()) << "only host parameters bind to a controller";
    EXPECT_FALSE(set.FindMidiControllerParam(1).has_value());

    set.SetChannelControllerBinding("Missing", 0, 128);
    EXPECT_TRUE(set.GetChannelControllerBindings().empty());
    set.SetChannelControllerBinding("Internal", -1, 128);
    set.SetChannelControllerBinding("MPE_Aftertouch_0", -1, 128);
    EXPECT_EQ(set.FindChannelControllerParam(-1, 128), pressure) << "a later binding replaces the pair's";
    EXPECT_FALSE(set.FindChannelControllerParam(0, 128).has_value());
}

TEST(ParameterDescriptors, ReservedParametersAtTheTableEnds)
{
    ParameterDescriptors set;
    for (int i = 0; i < 70; ++i)
        Insert(set, Named("internal" + std::to_string(i)), true);
    for (int i = 0; i < 110; ++i)
        Insert(set, Named("host" + std::to_string(i)));

    struct Case
    {
        ParamId index;
        bool reserved;
    };
    // 70 internal: the last 63 start at 7. Without helpers the host bound is 110 - 94 = 16.
    const Case withoutHelpers[] = {{kInternalParamBit | 6, false},
                                   {kInternalParamBit | 7, true},
                                   {kInternalParamBit | 69, true},
                                   {15, false},
                                   {16, true},
                                   {109, true}};
    for (const auto& c : withoutHelpers)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(set.IsReservedParameter(c.index), c.reserved);
    }

    set.SetFirstMidiCcHelperIndex(104);
    EXPECT_FALSE(set.IsReservedParameter(9));
    EXPECT_TRUE(set.IsReservedParameter(10)) << "104 - 94: the first program-change parameter";

    // Fewer descriptors than reserved ones: the bound is negative, so every index is reserved,
    // where unsigned arithmetic would wrap and reserve none.
    ParameterDescriptors small;
    Insert(small, Named("only"), true);
    Insert(small, Named("host"));
    EXPECT_TRUE(small.IsReservedParameter(kInternalParamBit | 0));
    EXPECT_TRUE(small.IsReservedParameter(0));
    EXPECT_TRUE(ParameterDescriptors().IsReservedParameter(0));
}

TEST(ParameterDescriptors, OutOfRangeLookUpsLogOrThrow)
{
    ParameterDescriptors set;
    Insert(set, Named("Volume"));
    Velmora::Testing::LogCapture capture;

    EXPECT_EQ(set.FindDescriptor(1), nullptr);
    EXPECT_TRUE(capture.Lines().empty()) << "FindDescriptor is silent";

    EXPECT_EQ(&set.GetDescriptor(5), &ParamDescriptor::GetDefault());
    EXPECT_EQ(&set.GetDescriptor(kInternalParamBit | 0), &ParamDescriptor::GetDefault());
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"out of range vst param index 5", "out of range internal param index 0"}));
    capture.Clear();

    set.GetDescriptorForVelmoraMandatoryParameter(0).mUnit = "dB";
    EXPECT_EQ(set.GetDescriptor(0).mUnit, "dB");
    EXPECT_EQ(ThrownText([&] { set.GetDescriptorForVelmoraMandatoryParameter(kInternalParamBit | 0); }),
              "GetDescriptorForVelmoraMandatoryParameter");

    EXPECT_FALSE(set.SetDescriptorPlugInsBinding(kInternalParamBit | 3, std::nullopt, 4));
    EXPECT_FALSE(set.SetShouldBeSentToEngine(2, false));
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"out of range internal param index 3", "out of range vst param index 2"}));
}

TEST(ParameterDescriptors, EngineBindingMapsBothEngineIdsToTheParameter)
{
    ParameterDescriptors set;
    Insert(set, Named("Host0"));
    Insert(set, Named("Internal0"), true);
    const ParamId shared = Insert(set, Named("Internal1"), true);

    EXPECT_TRUE(set.SetDescriptorPlugInsBinding(shared, 501, 17));
    EXPECT_EQ(set.GetDescriptor(shared).mProcessorParamId, 17);
    EXPECT_EQ(set.GetDescriptor(shared).GetPreProcessorParamId(), 501);

    ParamId id = kNoParamId;
    EXPECT_TRUE(set.GetParamIdFromEngineId(2, 17, id));
    EXPECT_EQ(id, MakeParamId(2, 1, true));
    EXPECT_TRUE(set.GetParamIdFromEngineId(0, 501, id));
    EXPECT_EQ(id, MakeParamId(0, 1, true));
    EXPECT_FALSE(set.GetParamIdFromEngineId(0, 18, id));

    // A binding without a pre-processor id keeps the one stored before.
    EXPECT_TRUE(set.SetDescriptorPlugInsBinding(shared, std::nullopt, 19));
    EXPECT_EQ(set.GetDescriptor(shared).GetPreProcessorParamId(), 501);

    EXPECT_TRUE(set.SetShouldBeSentToEngine(shared, false));
    EXPECT_EQ(set.GetDescriptor(shared).mTransmissionMode, TransmissionMode::kNotTransmitted);
    EXPECT_FALSE(set.GetParamIdFromEngineId(0, 19, id)) << "a parameter not transmitted has no engine id";
    EXPECT_TRUE(set.SetShouldBeSentToEngine(shared, true));
    EXPECT_EQ(set.GetDescriptor(shared).mTransmissionMode, TransmissionMode::kProcessor);
    EXPECT_TRUE(set.GetParamIdFromEngineId(0, 19, id));
}

TEST(ParameterDescriptors, DerivedListsFollowTheFlags)
{
    using namespace BehaviourFlag;
    ParameterDescriptors set;
    const ParamId plainHost = Insert(set, Named("host", kDefault));
    const ParamId stateOnly = Insert(set, Named("stateOnly", kSavedInState), true);
    const ParamId presetOnlyData = [&]
    {
        auto d = Named("presetOnlyData", kSavedInPreset);
        d.mDefaultValue.SetData(nullptr, 8);
        return Insert(set, std::move(d), true);
    }();
    const ParamId ignored = Insert(set, Named("ignored", kDefault | kIgnoreOnLoad), true);
    const ParamId samplePath = Insert(set, Named("samplePath", kIgnoreOnLoad | kAudioSamplePath), true);
    const ParamId prefFile = Insert(set, Named("prefFile", kSavedInPrefFile | kNotSetModified), true);
    const ParamId listened = [&]
    {
        auto d = Named("listened", 0);
        d.mEngineListener = true;
        d.mHasStream = true;
        d.mMacroMappingFlags = MacroMappingFlag::kIsMacroNameParam;
        return Insert(set, std::move(d), true);
    }();
    [[maybe_unused]] const ParamId silent = [&]
    {
        auto d = Named("silentListener", 0);
        d.mEngineListener = true;
        d.mTransmissionMode = TransmissionMode::kNotTransmitted;
        d.mMacroMappingFlags = 1ull << 10; // beyond the mapping bits
        return Insert(set, std::move(d), true);
    }();

    const auto& state = set.GetStateSet();
    EXPECT_EQ(Ids(state.mHostParams), (std::vector<ParamId>{plainHost}));
    EXPECT_EQ(Ids(state.mInternalFloatParams), (std::vector<ParamId>{stateOnly, samplePath}));
    EXPECT_TRUE(state.mInternalDataParams.empty());
    const auto& preset = set.GetPresetSet();
    EXPECT_EQ(Ids(preset.mHostParams), (std::vector<ParamId>{plainHost}));
    EXPECT_EQ(Ids(preset.mInternalFloatParams), (std::vector<ParamId>{samplePath}));
    EXPECT_EQ(Ids(preset.mInternalDataParams), (std::vector<ParamId>{presetOnlyData}));
    (void)ignored;

    EXPECT_EQ(Ids(set.GetPrefFileParams()), (std::vector<ParamId>{prefFile}));
    EXPECT_EQ(Ids(set.GetEngineListenedParams()), (std::vector<ParamId>{listened}));
    EXPECT_EQ(Ids(set.GetMappingRelatedParams()), (std::vector<ParamId>{listened}));
    EXPECT_EQ(set.GetStreamParamIds(), (std::vector<ParamId>{listened}));
    EXPECT_EQ(set.GetEngineListenedParams().front().mDescriptor, &set.GetDescriptor(listened));
}

TEST(ParameterDescriptors, DescriptorsKeepTheirAddressesAsTheTablesGrow)
{
    ParameterDescriptors set;
    set.Reserve(4, 4);
    auto first = Named("first", BehaviourFlag::kSavedInState);
    first.mDefaultValue.SetData(nullptr, 64);
    const ParamId firstId = Insert(set, std::move(first), true);
    const ParamDescriptor* address = &set.GetDescriptor(firstId);
    const IndexedDescriptor* listed = &set.GetStateSet().mInternalDataParams.front();
    const ParamDescriptor* listedAddress = listed->mDescriptor;

    for (int i = 0; i < 5000; ++i)
        Insert(set, Named("p" + std::to_string(i)), i % 2 == 0);

    EXPECT_EQ(&set.GetDescriptor(firstId), address);
    EXPECT_EQ(set.GetStateSet().mInternalDataParams.front().mDescriptor, listedAddress);
    // Reading through the kept pointer is what the sanitizer watches.
    EXPECT_EQ(listedAddress->mName, "first");
    EXPECT_EQ(listedAddress->mDefaultValue.GetSize(), 64u);

    ItemList& items = set.NewItemList();
    EXPECT_TRUE(items.mAutomatic);
    for (int i = 0; i < 100; ++i)
        set.NewItemList();
    items.mTexts.push_back("still here");
    EXPECT_EQ(items.GetCount(), 1u);
}

TEST(ParameterDescriptors, ARepeatedItemListIsTheEarlierOneAndItsStorageTakesTheNextList)
{
    ParameterDescriptors set;
    const auto fill = [&set](std::vector<std::string> inTexts) -> ItemList&
    {
        ItemList& list = set.NewItemList();
        for (size_t i = 0; i < inTexts.size(); ++i)
            list.mProcessorValues.push_back(static_cast<int32_t>(i));
        list.mTexts = std::move(inTexts);
        return list;
    };
    ItemList& first = set.ShareItemList(fill({"Off", "On"}));
    ItemList& repeat = fill({"Off", "On"});
    EXPECT_EQ(&set.ShareItemList(repeat), &first);

    // The next list is read where the repeat was, from empty; lists made without sharing take it too.
    ItemList& next = set.NewItemList();
    EXPECT_EQ(&next, &repeat);
    EXPECT_EQ(next.GetCount(), 0u);
    EXPECT_TRUE(next.mProcessorValues.empty());
    EXPECT_TRUE(next.mAutomatic);
    next.mTexts = {"Low", "High"};
    next.mProcessorValues = {0, 1};
    EXPECT_EQ(&set.ShareItemList(next), &next) << "other texts: a list of its own";
    EXPECT_NE(&set.NewItemList(), &next);
    EXPECT_EQ(first.mTexts, (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(next.mTexts, (std::vector<std::string>{"Low", "High"}));
}

TEST(ParameterDescriptors, MidiCcHelpersAreSharedButWrittenOnlyInTheSetThatWritesThem)
{
    // Two main loads' sets: the helpers sit between descriptors of each set's own.
    ParameterDescriptors first;
    ParameterDescriptors second;
    for (ParameterDescriptors* set : {&first, &second})
    {
        Insert(*set, Named("Cutoff"));
        set->AddMidiCcHelpers();
        Insert(*set, Named("After"));
    }
    const ParamId helper = 1 + 2 * 130 + 7;
    for (const ParameterDescriptors* set : {&first, &second})
    {
        EXPECT_EQ(set->GetFirstMidiCcHelperIndex(), 1u);
        EXPECT_EQ(set->GetHostParamCount(), 2082u);
        EXPECT_EQ(set->FindParamIdByName("MIDI CC helper 7 [3]"), helper);
        EXPECT_EQ(set->FindParamIdByName("MIDI CC helper 129 [16]"), 2080u);
        EXPECT_EQ(set->FindParamIdByName("After"), 2081u);
        EXPECT_EQ(set->GetDescriptor(2081).mName, "After");
        EXPECT_EQ(set->GetHostDescriptors().back().mName, "After");
        EXPECT_EQ(set->GetStateSet().mHostParams.size(), 2u) << "helpers are not saved";

        const ParamDescriptor& read = set->GetDescriptor(helper);
        EXPECT_EQ(read.mName, "MIDI CC helper 7 [3]");
        EXPECT_EQ(read.GetDisplayName(), read.mName);
        EXPECT_EQ(read.mDefaultValue.GetFloat(), -1.0f);
        EXPECT_EQ(read.mResetValue, -1.0f);
        EXPECT_EQ(read.mHostFlags, HostFlag::kIsMidiCcHelper);
        EXPECT_EQ(read.mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
        EXPECT_EQ(read.mBehaviourFlags, 0u);

        // Walking the table meets the same descriptors as indexing it.
        const auto& table = set->GetHostDescriptors();
        EXPECT_EQ(table.end() - table.begin(), 2082);
        EXPECT_EQ(&*(table.begin() + helper), &read);
        size_t walked = 0;
        for (const ParamDescriptor& descriptor : table)
            EXPECT_EQ(&descriptor, &table[walked++]);
    }
    EXPECT_EQ(&first.GetDescriptor(helper), &second.GetDescriptor(helper)) << "not stored twice";

    // Written in one set: that set reads its own copy from then on, the other the shared one.
    first.GetDescriptorForVelmoraMandatoryParameter(helper).mUnit = "dB";
    first.SetBehaviourFlags(helper, BehaviourFlag::kSavedInState);
    const ParamDescriptor& written = first.GetDescriptor(helper);
    EXPECT_NE(&written, &second.GetDescriptor(helper));
    EXPECT_EQ(&written, first.FindDescriptor(helper));
    EXPECT_EQ(&written, &first.GetHostDescriptors()[helper]);
    EXPECT_EQ(written.mName, "MIDI CC helper 7 [3]");
    EXPECT_EQ(written.mUnit, "dB");
    EXPECT_EQ(written.mBehaviourFlags, BehaviourFlag::kSavedInState);
    EXPECT_EQ(first.GetStateSet().mHostParams.back().mDescriptor, &written);
    EXPECT_EQ(&first.GetDescriptorForVelmoraMandatoryParameter(helper), &written) << "copied once";
    EXPECT_EQ(first.GetDescriptor(helper + 1).mUnit, "") << "its neighbours stay shared";

    EXPECT_EQ(second.GetDescriptor(helper).mUnit, "");
    EXPECT_EQ(second.GetDescriptor(helper).mBehaviourFlags, 0u);
    EXPECT_EQ(second.GetStateSet().mHostParams.size(), 2u);
}

TEST(ParameterDescriptors, AMidiCcHelperNameInUseThrowsAndKeepsTheHelpersBeforeIt)
{
    ParameterDescriptors set;
    Insert(set, Named("MIDI CC helper 5 [1]"));
    EXPECT_EQ(ThrownText([&] { set.AddMidiCcHelpers(); }), "MIDI CC helper 5 [1]: duplicate parameter name.");
    EXPECT_EQ(set.GetHostParamCount(), 6u);
    EXPECT_EQ(set.FindParamIdByName("MIDI CC helper 4 [1]"), 5u);
    EXPECT_EQ(set.FindParamIdByName("MIDI CC helper 5 [1]"), 0u);
    EXPECT_FALSE(set.FindParamIdByName("MIDI CC helper 6 [1]").has_value());
    EXPECT_EQ(Insert(set, Named("Next")), 6u);
    EXPECT_EQ(set.GetDescriptor(6).mName, "Next");

    // A later descriptor cannot take a helper's name either.
    ParameterDescriptors full;
    full.AddMidiCcHelpers();
    EXPECT_EQ(ThrownText([&] { Insert(full, Named("MIDI CC helper 0 [2]"), true); }),
              "MIDI CC helper 0 [2]: duplicate parameter name.");
    EXPECT_EQ(full.GetInternalParamCount(), 0u);
}

TEST(ParameterDescriptors, MidiCcHelpersAreFoundByTheirExactNamesOnly)
{
    // Names that start like a helper's before the helpers (a prefix only) and after them (no
    // helper's exact name) are parameters of their own; every helper is found where it is.
    ParameterDescriptors set;
    Insert(set, Named("MIDI CC helper"));
    set.AddMidiCcHelpers();
    const struct
    {
        const char* mName;
        std::optional<ParamId> mFound;
    } kCases[] = {
        {"MIDI CC helper 0 [1]", 1u},
        {"MIDI CC helper 129 [1]", 130u},
        {"MIDI CC helper 0 [16]", 1u + 15 * 130},
        {"MIDI CC helper 129 [16]", 2080u},
        {"MIDI CC helper 07 [3]", std::nullopt},
        {"MIDI CC helper 130 [1]", std::nullopt},
        {"MIDI CC helper 5 [0]", std::nullopt},
        {"MIDI CC helper 5 [17]", std::nullopt},
        {"MIDI CC helper 5 [01]", std::nullopt},
        {"MIDI CC helper -1 [1]", std::nullopt},
        {"MIDI CC helper 5 [1] ", std::nullopt},
        {"MIDI CC helper 5[1]", std::nullopt},
        {"MIDI CC helper  [1]", std::nullopt},
        {"midi CC helper 5 [1]", std::nullopt},
    };
    for (const auto& entry : kCases)
        EXPECT_EQ(set.FindParamIdByName(entry.mName), entry.mFound) << entry.mName;
    for (const auto& entry : kCases)
        if (!entry.mFound)
        {
            const ParamId id = Insert(set, Named(entry.mName), true);
            EXPECT_EQ(set.FindParamIdByName(entry.mName), id) << entry.mName;
        }
    EXPECT_EQ(ThrownText([&] { Insert(set, Named("MIDI CC helper 129 [16]")); }),
              "MIDI CC helper 129 [16]: duplicate parameter name.");
    // Filled in place, as the loader adds descriptors.
    EXPECT_EQ(ThrownText(
                  [&] {
                      set.EmplaceDescriptor(true, [](ParamDescriptor& ioDescriptor)
                                            { ioDescriptor.mName = "MIDI CC helper 64 [2]"; });
                  }),
              "MIDI CC helper 64 [2]: duplicate parameter name.");
    EXPECT_EQ(set.GetHostParamCount(), 2081u);
    EXPECT_EQ(set.GetInternalParamCount(), 10u);
    EXPECT_EQ(set.FindParamIdByName("MIDI CC helper 64 [2]"), 1u + 130 + 64);
    EXPECT_EQ(set.FindParamIdByName("MIDI CC helper"), 0u);
    for (size_t k = 0; k < 2080; k += 97)
        EXPECT_EQ(set.FindParamIdByName(set.GetDescriptor(static_cast<ParamId>(1 + k)).mName), 1 + k);

    // A name before them that starts like theirs: the helpers are entered one by one, and found alike.
    ParameterDescriptors entered;
    Insert(entered, Named("MIDI CC helper 07 [3]"));
    entered.AddMidiCcHelpers();
    EXPECT_EQ(entered.FindParamIdByName("MIDI CC helper 07 [3]"), 0u);
    EXPECT_EQ(entered.FindParamIdByName("MIDI CC helper 7 [3]"), 1u + 2 * 130 + 7);
    EXPECT_EQ(ThrownText([&] { Insert(entered, Named("MIDI CC helper 0 [1]"), true); }),
              "MIDI CC helper 0 [1]: duplicate parameter name.");
}

// A run every set shares: two lead descriptors, then the helpers.
const std::vector<ParamDescriptor>& SharedLeadAndHelpers()
{
    static const std::vector<ParamDescriptor> sRun = []
    {
        std::vector<ParamDescriptor> run = {Named("Lead A", BehaviourFlag::kIgnoreOnLoad),
                                            Named("Lead B", BehaviourFlag::kIgnoreOnLoad)};
        ParameterDescriptors::AppendMidiCcHelperDescriptors(run);
        return run;
    }();
    return sRun;
}

TEST(ParameterDescriptors, ASharedRunIsBorrowedWithItsLeadIndexedAndItsHelpersFoundByName)
{
    const std::vector<ParamDescriptor>& run = SharedLeadAndHelpers();
    for (const bool withHelpers : {true, false})
    {
        SCOPED_TRACE(withHelpers ? "with helpers" : "lead only");
        ParameterDescriptors first;
        ParameterDescriptors second;
        for (ParameterDescriptors* set : {&first, &second})
        {
            Insert(*set, Named("Cutoff"));
            set->AddSharedRun(run, 2, withHelpers);
            Insert(*set, Named("After"));
        }
        for (const ParameterDescriptors* set : {&first, &second})
        {
            EXPECT_EQ(set->GetHostParamCount(), withHelpers ? 2084u : 4u);
            EXPECT_EQ(set->FindParamIdByName("Lead A"), 1u);
            EXPECT_EQ(set->FindParamIdByName("Lead B"), 2u);
            EXPECT_EQ(&set->GetDescriptor(1), &run[0]) << "borrowed, not copied";
            EXPECT_EQ(set->FindParamIdByName("After"), withHelpers ? 2083u : 3u);
            EXPECT_EQ(set->GetFirstMidiCcHelperIndex(), withHelpers ? std::optional<uint32_t>(3) : std::nullopt);
            EXPECT_EQ(set->FindParamIdByName("MIDI CC helper 7 [3]"),
                      withHelpers ? std::optional<ParamId>(3 + 2 * 130 + 7) : std::nullopt);
            EXPECT_EQ(set->GetStateSet().mHostParams.size(), 2u) << "the run joins no derived list";
        }
        // Written in one set: that set reads its own copy from then on, the other the shared one.
        first.GetDescriptorForVelmoraMandatoryParameter(2).mProcessorIndex = 4;
        EXPECT_EQ(first.GetDescriptor(2).mProcessorIndex, 4);
        EXPECT_EQ(first.GetDescriptor(2).mName, "Lead B");
        EXPECT_EQ(second.GetDescriptor(2).mProcessorIndex, -1);
        EXPECT_EQ(run[1].mProcessorIndex, -1);
    }
}

TEST(ParameterDescriptors, ASharedRunIsRefusedWhereItWouldBreakTheSet)
{
    const std::vector<ParamDescriptor>& run = SharedLeadAndHelpers();
    // A lead name in use: the lead before it stays, and nothing after it.
    ParameterDescriptors taken;
    Insert(taken, Named("Lead B"));
    EXPECT_EQ(ThrownText([&] { taken.AddSharedRun(run, 2, true); }), "Lead B: duplicate parameter name.");
    EXPECT_EQ(taken.GetHostParamCount(), 2u);
    EXPECT_EQ(taken.FindParamIdByName("Lead A"), 1u);
    EXPECT_FALSE(taken.FindParamIdByName("MIDI CC helper 0 [1]").has_value());
    EXPECT_EQ(Insert(taken, Named("Next")), 2u);

    // A lead name that starts like a helper's: the helpers get index entries, and the one it took is
    // refused.
    std::vector<ParamDescriptor> helperLike = {Named("MIDI CC helper 5 [1]", BehaviourFlag::kIgnoreOnLoad)};
    ParameterDescriptors::AppendMidiCcHelperDescriptors(helperLike);
    ParameterDescriptors clash;
    EXPECT_EQ(ThrownText([&] { clash.AddSharedRun(helperLike, 1, true); }),
              "MIDI CC helper 5 [1]: duplicate parameter name.");
    EXPECT_EQ(clash.GetHostParamCount(), 6u);
    EXPECT_EQ(clash.FindParamIdByName("MIDI CC helper 4 [1]"), 5u);

    // What would leave a set wrong is a programming fault: nothing is added.
    const std::vector<ParamDescriptor> saved = {Named("Saved")};
    const std::vector<ParamDescriptor> alone = {Named("Alone", BehaviourFlag::kIgnoreOnLoad)};
    const std::vector<ParamDescriptor> listened = []
    {
        std::vector<ParamDescriptor> lead = {Named("Listened", BehaviourFlag::kIgnoreOnLoad)};
        lead[0].mEngineListener = true;
        return lead;
    }();
    const struct
    {
        const char* mWhat;
        const std::vector<ParamDescriptor>* mRun;
        size_t mLead;
        bool mWithHelpers;
    } kRefused[] = {
        {"saved in states and presets", &saved, 1, false},
        {"heard from the engine", &listened, 1, false},
        {"shorter than its lead", &alone, 2, false},
        {"no helpers after the lead", &alone, 1, true},
    };
    for (const auto& refused : kRefused)
    {
        ParameterDescriptors set;
        EXPECT_THROW(set.AddSharedRun(*refused.mRun, refused.mLead, refused.mWithHelpers), std::logic_error)
            << refused.mWhat;
        EXPECT_EQ(set.GetHostParamCount(), 0u) << refused.mWhat;
        EXPECT_FALSE(set.FindParamIdByName((*refused.mRun)[0].mName).has_value()) << refused.mWhat;
    }

    // A table borrows one run: a second is refused and the first stays whole.
    ParameterDescriptors twice;
    twice.AddSharedRun(run, 2, false);
    EXPECT_THROW(twice.AddMidiCcHelpers(), std::logic_error);
    EXPECT_EQ(twice.GetHostParamCount(), 2u);
    EXPECT_EQ(twice.GetDescriptor(1).mName, "Lead B");
}

TEST(ParameterDescriptors, ThreadReadingMidiCcHelpersWhileTheyAreCopiedForWriting)
{
    // The audio thread reads descriptors while the message thread writes a helper's engine binding.
    ParameterDescriptors set;
    set.AddMidiCcHelpers();
    std::atomic<bool> stop{false};
    std::atomic<size_t> misread{0};
    std::thread reader(
        [&]
        {
            while (!stop.load())
                for (ParamId id = 0; id < 130; ++id)
                    if (set.FindDescriptor(id)->mProcessorParamId.Load() < -1)
                        ++misread;
        });
    for (ParamId id = 0; id < 130; ++id)
        set.SetDescriptorPlugInsBinding(id, std::nullopt, static_cast<int32_t>(id));
    stop = true;
    reader.join();
    EXPECT_EQ(misread.load(), 0u);
    EXPECT_EQ(set.GetDescriptor(129).mProcessorParamId.Load(), 129);
}
