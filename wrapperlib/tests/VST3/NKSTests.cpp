// What an NKS-aware host learns from the controller and exchanges with it: key colours, the
// metadata record, the vendor-specific requests and the two ways a message reaches the host.

#ifndef MSGPACK_NO_BOOST
#define MSGPACK_NO_BOOST
#endif

#include "HardwareReactionsFixture.h"

#include "GUI/JucedUIBuilder.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "VST3/NKSHostNotifier.h"
#include "VST3/NKSMetadata.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml_tools.h"

#include <msgpack.hpp>
#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <limits>
#include <map>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kColourInstrument = 9382;
constexpr uint32_t kPlayableInstrument = 9383;
constexpr uint32_t kMetadataInstrument = 9384;
constexpr uint32_t kColourIndex = 0x4B490014u;

using Messages = std::vector<FakeNKSHost::Message>;

struct Range
{
    int mFrom;
    int mTo;
    uint8_t mColour;
};

Messages Colours(std::initializer_list<Range> inRanges)
{
    Messages messages;
    for (const Range& range : inRanges)
        for (int note = range.mFrom; note <= range.mTo; ++note)
            messages.push_back({kColourIndex, {static_cast<uint8_t>(note), range.mColour}});
    return messages;
}

std::vector<TestParam> ColourParams(bool inWithFirstPlayable)
{
    std::vector<TestParam> params;
    if (inWithFirstPlayable)
        params.push_back(TestParam::Internal("FirstPlayableNote").Items(128).Default(21.5f / 128.0f));
    for (const char* name :
         {"Split Mode", "Split Point", "Bass On/Off", "Grey Keys", "MIDI Mode", "Lower Split", "Upper Split"})
        params.push_back(TestParam::Internal(name).Default(0.0f));
    for (TestParam& colour : ParamRun("NoteColor1", "NoteColor", 128))
        params.push_back(std::move(colour));
    return params;
}

class NKSKeyColours : public HardwareReactionsFixture
{
protected:
    NKSKeyColours() : HardwareReactionsFixture(kColourInstrument, ColourParams(false)) {}
};

TEST_F(NKSKeyColours, TheRulesColourTheKeysOfTheChangedParameter)
{
    struct Case
    {
        std::string mName;
        std::vector<std::pair<std::string, float>> mSettings;
        std::string mChanged;
        float mValue;
        Messages mExpected;
    };
    const std::vector<Case> cases = {
        {"split on", {{"Split Mode", 1.0f}}, "Split Point", 0.5f, Colours({{0, 63, 1}, {64, 127, 6}})},
        {"split off", {{"Split Mode", 0.0f}}, "Split Point", 0.5f, Colours({{0, 127, 16}})},
        {"bass with grey keys",
         {{"Bass On/Off", 1.0f}},
         "Grey Keys",
         1.0f,
         Colours({{0, 20, 17}, {21, 59, 1}, {60, 108, 6}, {109, 127, 17}})},
        {"bass without grey keys",
         {{"Bass On/Off", 1.0f}},
         "Grey Keys",
         0.0f,
         Colours({{0, 20, 17}, {21, 47, 1}, {48, 108, 6}, {109, 127, 17}})},
        // A lower split at 0 is the byte 255: only the bass zone.
        {"keyboard mode 1",
         {{"Lower Split", 0.0f}, {"Upper Split", 1.0f}},
         "MIDI Mode",
         0.25f,
         Colours({{0, 127, 17}, {36, 48, 10}})},
        {"keyboard mode 3", {}, "MIDI Mode", 0.75f, Colours({{0, 127, 17}, {36, 84, 1}})},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        for (const auto& [name, value] : entry.mSettings)
            Set(name, value);
        Set(entry.mChanged, entry.mValue);
        mHost.mMessages.clear();
        mController->UpdateNKSKeyColours(Id(entry.mChanged));
        EXPECT_EQ(mHost.mMessages, entry.mExpected);
    }
}

TEST_F(NKSKeyColours, ANoteColourGivesItsOwnCodeAndAllKeysFollowTheSplitRules)
{
    Set("NoteColor41", 5.7f);
    mController->UpdateNKSKeyColours(Id("NoteColor1") + 40);
    EXPECT_EQ(mHost.mMessages, (Messages{{kColourIndex, {40, 5}}}));

    Set("Split Mode", 1.0f);
    Set("Split Point", 0.25f);
    mHost.mMessages.clear();
    mController->UpdateNKSKeyColours(BaseController::kAllKeyColours);
    EXPECT_EQ(mHost.mMessages, Colours({{0, 31, 1}, {32, 127, 6}}));

    // A change no reaction takes reaches the colours through ParamChanged.
    mHost.mMessages.clear();
    Change("Split Mode", 0.0f, ChangeSource::kController);
    EXPECT_EQ(mHost.mMessages, Colours({{0, 127, 16}}));
}

// Values are read as they are: a negative one is not 0. A colour is cut to a whole number and sent
// as its byte, capped at 255; one that is not a number sends 0.
TEST_F(NKSKeyColours, NegativeValuesPassThroughAndAColourIsCappedAt255)
{
    struct ColourCase
    {
        float mValue;
        uint8_t mCode;
    };
    for (const ColourCase entry : {ColourCase{-5.7f, 251}, ColourCase{-0.5f, 0}, ColourCase{300.0f, 255},
                                   ColourCase{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        Set("NoteColor41", entry.mValue);
        mHost.mMessages.clear();
        mController->UpdateNKSKeyColours(Id("NoteColor1") + 40);
        EXPECT_EQ(mHost.mMessages, (Messages{{kColourIndex, {40, entry.mCode}}})) << entry.mValue;
    }

    // A negative "Bass On/Off" is on.
    Set("Grey Keys", 0.0f);
    Set("Bass On/Off", -1.0f);
    mHost.mMessages.clear();
    mController->UpdateNKSKeyColours(Id("Bass On/Off"));
    EXPECT_EQ(mHost.mMessages, Colours({{0, 20, 17}, {21, 47, 1}, {48, 108, 6}, {109, 127, 17}}));

    // "MIDI Mode" at -0.25 rounds to -1, outside 0..4.
    Set("MIDI Mode", -0.25f);
    mHost.mMessages.clear();
    mController->UpdateNKSKeyColours(Id("MIDI Mode"));
    EXPECT_EQ(mHost.mMessages, Colours({{0, 127, 17}, {0, 127, 16}}));
}

TEST_F(NKSKeyColours, HalfASecondAfterTheEditorTheNKSHostGetsEveryKeyColourOnce)
{
    Set("Split Mode", 1.0f);
    Set("Split Point", 0.25f);
    mHost.mMessages.clear();

    // Without the host's NKS interface no timer runs.
    mController->StartNKSColourTimer();
    EXPECT_FALSE(mController->IsNKSColourTimerRunning());

    mController->mNKSHostInterface = Steinberg::IPtr<Steinberg::FUnknown>(&mHost);
    const auto started = std::chrono::steady_clock::now();
    mController->StartNKSColourTimer();
    EXPECT_TRUE(mController->IsNKSColourTimerRunning());
    EXPECT_TRUE(mHost.mMessages.empty());
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mHost.mMessages.empty(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
    EXPECT_EQ(mHost.mMessages, Colours({{0, 31, 1}, {32, 127, 6}}));
    EXPECT_FALSE(mController->IsNKSColourTimerRunning()) << "one shot";
    mController->mNKSHostInterface = nullptr;
}

// The colours' own timer, as termination stops it: a stopped timer sends nothing, and a new start
// sends every colour once again.
TEST_F(NKSKeyColours, AStoppedTimerSendsNothingAndAStartAfterItSendsOnce)
{
    Set("Split Mode", 1.0f);
    Set("Split Point", 0.25f);
    mHost.mMessages.clear();
    mController->mNKSHostInterface = Steinberg::IPtr<Steinberg::FUnknown>(&mHost);
    WrapperLib::NKSKeyColours colours(*mController);
    colours.StartTimer();
    ASSERT_TRUE(colours.IsTimerRunning());
    colours.StopTimer();
    EXPECT_FALSE(colours.IsTimerRunning());
    // The timer's 500 ms have passed without a word.
    EXPECT_FALSE(PumpMessagesUntil([&] { return !mHost.mMessages.empty(); }, std::chrono::milliseconds(600)));

    colours.StartTimer();
    colours.StartTimer();
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mHost.mMessages.empty(); }));
    EXPECT_FALSE(PumpMessagesUntil([&] { return mHost.mMessages.size() > 128; }, std::chrono::milliseconds(150)))
        << "a second start replaces the first timer";
    EXPECT_EQ(mHost.mMessages, Colours({{0, 31, 1}, {32, 127, 6}}));
    mController->mNKSHostInterface = nullptr;
}

class NKSPlayableKeys : public HardwareReactionsFixture
{
protected:
    NKSPlayableKeys() : HardwareReactionsFixture(kPlayableInstrument, ColourParams(true)) {}
};

TEST_F(NKSPlayableKeys, AllKeysWithAFirstPlayableNoteOnlyMarkTheUnplayableOnes)
{
    Set("Split Mode", 1.0f);
    mController->UpdateNKSKeyColours(BaseController::kAllKeyColours);
    EXPECT_EQ(mHost.mMessages, Colours({{0, 20, 17}}));
}

//--- Requests and sending.

TEST(NKSHostRequests, TheRequestTableAnswersAndRefusesNullData)
{
    struct Case
    {
        uint32_t mRequest;
        uint64_t mSize;
        bool mWithData;
        bool mAnswer;
        std::vector<uint8_t> mWritten;
    };
    const std::vector<Case> cases = {
        {0x4E49000Cu, 4, true, true, {3, 0, 0, 0}},
        {0x4E49000Cu, 4, false, false, {}},
        {0x4E49000Du, 4, true, true, {0, 0, 0, 0}},
        {0x4E49001Cu, 1, true, true, {1}},
        {0x4E490020u, 8, true, true, {2, 0, 0, 0, 0, 0, 0, 0}},
        {0x4E490020u, 8, false, false, {}},
        {0x4E69000Du, 9, true, true, {4, 0, 0, 0, 0, 0, 0, 0, 1}},
        {0x4E690020u, 9, true, true, {8, 0, 0, 0, 0, 0, 0, 0, 1}},
        {0x4E69000Cu, 9, false, true, {}},
        {0x6E69000Du, 8, true, false, {}},
        {0x6E690020u, 4, true, false, {}},
        {0x4E490063u, 4, true, false, {}},
        {0x12340001u, 4, true, false, {}},
    };
    NKSHostNotifier notifier;
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mRequest);
        std::array<uint8_t, 16> data{};
        EXPECT_EQ(notifier.HandleVendorSpecific(entry.mRequest, entry.mSize, entry.mWithData ? data.data() : nullptr),
                  entry.mAnswer);
        if (!entry.mWritten.empty())
        {
            EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + entry.mWritten.size()), entry.mWritten);
        }
    }
    EXPECT_FALSE(notifier.IsViewChanged());
}

TEST(NKSHostRequests, AViewModeRequestIsPrintedAndRaisesTheViewFlag)
{
    NKSHostNotifier notifier;
    int32_t mode = 2;
    uint64_t version = 1234;
    testing::internal::CaptureStdout();
    const bool viewTaken = notifier.HandleVendorSpecific(0x6E69000Du, 4, &mode);
    const bool versionTaken = notifier.HandleVendorSpecific(0x6E690020u, 8, &version);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(viewTaken);
    ASSERT_TRUE(versionTaken);
    EXPECT_TRUE(notifier.IsViewChanged());
    EXPECT_EQ(printed, "Set the plugin to compact view\nCurrent host version is: 1234\n");
}

// The VST2 host: the capability question first, then the vendor-specific opcode.
struct Vst2Calls
{
    static inline std::vector<std::string> sCalls;
    static inline intptr_t sCanDo = 1;
    static intptr_t Callback(void*, int32_t inOpcode, int32_t inIndex, intptr_t inValue, void* inPointer, float)
    {
        if (inOpcode == 37)
        {
            sCalls.push_back("canDo " + std::string(static_cast<const char*>(inPointer)));
            return sCanDo;
        }
        sCalls.push_back(std::to_string(inOpcode) + " " + std::to_string(inIndex) + " " + std::to_string(inValue));
        return 1;
    }
};

TEST(NKSHostSending, MessagesGoToTheHostInterfaceOrTheVst2HostThatCanTakeThem)
{
    NKSHostNotifier notifier;
    EXPECT_FALSE(notifier.SendCommand19(60, 1));

    FakeNKSHost host;
    notifier.SetHostInterface(&host);
    EXPECT_TRUE(notifier.SendCommand19(60, 1));
    EXPECT_TRUE(notifier.SendCommand22(7));
    EXPECT_EQ(host.mMessages, (Messages{{0x4B490013u, {60, 1}}, {0x4B490016u, {7}}}));
    host.mAnswer = 0;
    EXPECT_FALSE(notifier.SendCommand20(1, 2));

    notifier.SetHostInterface(nullptr);
    int effect = 0;
    notifier.SetVst2Host(&effect, &Vst2Calls::Callback);
    Vst2Calls::sCalls.clear();
    EXPECT_TRUE(notifier.SendCommand19(60, 1));
    EXPECT_EQ(Vst2Calls::sCalls, (std::vector<std::string>{"canDo NIMKPIVendorSpecificCallbacks",
                                                           "35 " + std::to_string(0x4B490013) + " 2"}));
    Vst2Calls::sCanDo = 0;
    Vst2Calls::sCalls.clear();
    EXPECT_FALSE(notifier.SendCommand19(60, 1));
    EXPECT_EQ(Vst2Calls::sCalls.size(), 1u);
    Vst2Calls::sCanDo = 1;
}

//--- Metadata.

TEST(NKSDescriptiveInfo, TheFirstMatchingRuleDescribesAParameter)
{
    ItemList waves;
    waves.mTexts = {"Sine", "Saw Up", "Saw Down", "Square", "Noise", "S&H"};
    ItemList withOff;
    withOff.mTexts = {"Off", "Sine", "Square"};
    ItemList two;
    two.mTexts = {"Sine", "Square"};
    ItemList saws;
    saws.mTexts = {"Triangle Saw", "Supersaw", "Tri", "Random"};
    struct Case
    {
        std::string mName;
        std::string mDisplay;
        float mMin;
        float mMax;
        const ItemList* mItems;
        std::optional<NKSDescriptiveInfo> mExpected;
    };
    const std::vector<Case> cases = {
        {"Pan", "Pan On/Off", -1.0f, 1.0f, nullptr, NKSDescriptiveInfo{1, 0, 0, {}}},
        {"Arp", "Arp On/Off", 0.0f, 1.0f, nullptr, NKSDescriptiveInfo{2, 0, 2, {"Off", "On"}}},
        {"Osc Wave", "Wave", 0.0f, 1.0f, &waves,
         NKSDescriptiveInfo{3, 6, 6, {"sine", "saw", "saw2", "square", "noise", "S&H"}}},
        {"LFO Shape", "Shape", 0.0f, 1.0f, &saws, NKSDescriptiveInfo{3, 6, 4, {"saw3", "saw", "triangle", "Rand"}}},
        {"Osc Wave", "Wave", 0.0f, 1.0f, &withOff, std::nullopt},
        {"Osc Wave", "Wave", 0.0f, 1.0f, &two, std::nullopt},
        {"Cutoff", "Cutoff", -1.0f, 2.0f, nullptr, std::nullopt},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName + " " + entry.mDisplay);
        ParamDescriptor descriptor;
        descriptor.mName = entry.mName;
        descriptor.SetDisplayName(entry.mDisplay);
        descriptor.mMapping.SetRange(entry.mMin, entry.mMax);
        descriptor.mItemList = entry.mItems;
        EXPECT_EQ(DescribeNKSParameter(descriptor), entry.mExpected);
    }
}

TEST(NKSDescriptiveInfo, OnOffIsCutUnlessNothingWouldRemain)
{
    EXPECT_EQ(CutOnOff("Chorus On/Off"), "Chorus");
    EXPECT_EQ(CutOnOff("  Delay\ton/off "), "Delay");
    EXPECT_EQ(CutOnOff("On/Off"), "On/Off");
    EXPECT_EQ(CutOnOff("Cutoff"), "Cutoff");
}

std::vector<TestParam> MetadataParams()
{
    using namespace BehaviourFlag;
    const uint64_t saved = kSavedInState | kSavedInPreset;
    return {
        TestParam::Host("Cutoff").Behaviour(saved),
        TestParam::Host("Arp").Display("Arp On/Off").Behaviour(saved),
        TestParam::Host("Osc Wave")
            .ItemTexts({"Sine", "Saw Up", "Saw Down", "Square", "Noise", "S&H"})
            .Groups("Synth", "Osc")
            .Behaviour(saved),
        TestParam::Host("Hidden").Behaviour(0),
    };
}

class NKSMetadataRecord : public HardwareReactionsFixture
{
protected:
    NKSMetadataRecord() : HardwareReactionsFixture(kMetadataInstrument, MetadataParams()) {}

    // The record written into a stream, decoded: the three parts by name.
    std::map<std::string, msgpack::object> Decode(Steinberg::MemoryStream& ioStream)
    {
        mHandle = msgpack::unpack(ioStream.getData(), static_cast<size_t>(ioStream.getSize()));
        return mHandle.get().as<std::map<std::string, msgpack::object>>();
    }
    msgpack::object_handle mHandle;
};

TEST_F(NKSMetadataRecord, TheRecordDecodesBackToThePagesGroupsAndDescriptions)
{
    JuceVelmoraLib::MidiConfig performance;
    performance.mName = "PemBrin 3";
    performance.mFactory = true;
    // Assigned out of the page's order, and a controller that is not a performance one.
    performance.AssignCC(16, 0, 1, false, false);
    performance.AssignCC(71, 0, 2, false, false);
    performance.AssignCC(74, 0, 0, false, false);
    performance.AssignCC(75, 0, 3, false, false);
    mController->StoreMidiConfig({"PemBrin 3", true}, performance, false);

    Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
    ASSERT_EQ(mController->GetNKSMetadata(stream), 0);
    std::map<std::string, msgpack::object> record = Decode(*stream);

    using Entry = std::map<std::string, msgpack::object>;
    const auto pages = record.at("performance_mode").as<std::vector<Entry>>();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].at("name").as<std::string>(), "Main");
    std::vector<std::pair<uint32_t, std::string>> main;
    for (const Entry& entry : pages[0].at("params").as<std::vector<Entry>>())
        main.emplace_back(entry.at("id").as<uint32_t>(), entry.at("name").as<std::string>());
    EXPECT_EQ(main, (std::vector<std::pair<uint32_t, std::string>>{{0, "Cutoff"}, {2, "Osc Wave"}, {1, "Arp On/Off"}}));

    std::vector<std::string> groups;
    for (const Entry& group : record.at("groups").as<std::vector<Entry>>())
        for (const Entry& section : group.at("sections").as<std::vector<Entry>>())
            for (const Entry& entry : section.at("params").as<std::vector<Entry>>())
                groups.push_back(group.at("name").as<std::string>() + "/" + section.at("name").as<std::string>() + "/" +
                                 entry.at("name").as<std::string>());
    EXPECT_EQ(groups, (std::vector<std::string>{"Master/Main/Cutoff", "Master/Main/Arp", "Synth/Osc/Wave"}));

    const auto info = record.at("descriptive_info").as<std::map<uint32_t, Entry>>();
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info.at(1).at("type").as<int>(), 2);
    EXPECT_EQ(info.at(1).at("display_values").as<std::vector<std::string>>(), (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(info.at(2).at("type").as<int>(), 3);
    EXPECT_EQ(info.at(2).at("style").as<int>(), 6);
    EXPECT_EQ(info.at(2).at("value_count").as<int>(), 6);
}

TEST_F(NKSMetadataRecord, NoStreamOrARecordThatCannotBeEncodedWritesNothing)
{
    EXPECT_EQ(mController->GetNKSMetadata(nullptr), 1);
    // Without any assignment the page is empty.
    Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
    ASSERT_EQ(mController->GetNKSMetadata(stream), 0);
    using Entry = std::map<std::string, msgpack::object>;
    const auto pages = Decode(*stream).at("performance_mode").as<std::vector<Entry>>();
    EXPECT_TRUE(pages[0].at("params").as<std::vector<Entry>>().empty());

    NKSMetadata broken;
    broken.mPages.push_back({"Main", {{0, std::string("\xC3\x28", 2)}}});
    EXPECT_FALSE(EncodeNKSMetadata(broken).has_value());
}

// A host stream that takes fewer bytes than it is given, or refuses them.
class ShortStream : public Steinberg::MemoryStream
{
public:
    explicit ShortStream(Steinberg::tresult inResult) : mResult(inResult) {}
    Steinberg::tresult PLUGIN_API write(void* inBuffer, Steinberg::int32 inSize, Steinberg::int32* outWritten) override
    {
        const Steinberg::int32 taken = inSize / 2;
        MemoryStream::write(inBuffer, taken, nullptr);
        if (outWritten != nullptr)
            *outWritten = taken;
        return mResult;
    }

private:
    Steinberg::tresult mResult;
};

TEST_F(NKSMetadataRecord, AStreamThatDoesNotTakeTheWholeRecordIsAFailure)
{
    Velmora::Testing::LogCapture log;
    for (const Steinberg::tresult result : {Steinberg::kResultFalse, Steinberg::kResultOk})
    {
        Steinberg::IPtr<ShortStream> stream(new ShortStream(result), false);
        EXPECT_EQ(mController->GetNKSMetadata(stream), 1) << "write answered " << result;
    }
    EXPECT_TRUE(log.Contains("[NKS] Failed to write"));
}

TEST_F(NKSMetadataRecord, TheToolbarsNKS2EntryWritesTheViewThroughThePresetManager)
{
    const std::string path = JucedUIBuilder::DeveloperOutputFolder() + "/_NKS2.txt";
    std::filesystem::remove(path);
    // The settings menu's "NKS2 Viewer " asks the preset manager, which asks the controller.
    mPresets->DumpNks2Description();
    EXPECT_EQ(ReadFileToString(path), mController->MakeNKS2Text()) << "a test instrument has no table name";
    ASSERT_EQ(mController->mNKS2Menus.size(), 1u);
    EXPECT_EQ(mController->mNKS2Menus.front().getNumItems(), 3) << "Performance, Master and Synth";
    std::filesystem::remove(path);
}

TEST_F(NKSMetadataRecord, TheNKS2ViewListsThePagesUncut)
{
    EXPECT_EQ(mController->MakeNKS2Text(), "# PERFORMANCE\n"
                                           "# GROUPS\n"
                                           "# Master\n"
                                           "=== Main\n"
                                           "----- 0 Cutoff\n"
                                           "----- 1 Arp On/Off\n"
                                           "# Synth\n"
                                           "=== Osc\n"
                                           "----- 2 Wave\n");
}

} // namespace
