// Slots and signals registered from constant tables of rows (name, member).

#include "jucevelmoralib/tests/core/DeclarativeUI/SignalTestSupport.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace Velmora::DeclarativeUI;
using namespace Velmora::DeclarativeUI::Testing;
using ::testing::ElementsAre;
using Velmora::Testing::LogCapture;

namespace {

class TableBase : public Slots
{
public:
    std::vector<std::string> mCalls;

protected:
    void Reset() { mCalls.push_back("Reset"); }
};

// One slot of every usable kind, each named after its kind and served by a private member; a member of
// the base serves a further row.
class TabledSlots : public TableBase
{
public:
    TabledSlots();

    static SlotTable<TabledSlots> Rows() noexcept;

private:
    template <class... Args> void Note(Args... inArgs)
    {
        mCalls.push_back(CallText(SignalTypeName(SignalTypeOf<void(Args...)>), inArgs...));
    }
    void Finish() noexcept { mCalls.push_back("Finish"); }

    static const SlotRow<TabledSlots> kRows[];
};

const SlotRow<TabledSlots> TabledSlots::kRows[] = {
    {"e_void_void", &TabledSlots::Note<>},
    {"e_void_int", &TabledSlots::Note<int>},
    {"e_void_int_int", &TabledSlots::Note<int, int>},
    {"e_void_int_int_int", &TabledSlots::Note<int, int, int>},
    {"e_void_int_float", &TabledSlots::Note<int, float>},
    {"e_void_string", &TabledSlots::Note<const std::string&>},
    {"e_void_string_string", &TabledSlots::Note<const std::string&, const std::string&>},
    {"e_void_string_int", &TabledSlots::Note<const std::string&, int>},
    {"e_void_string_int_int", &TabledSlots::Note<const std::string&, int, int>},
    {"e_void_double", &TabledSlots::Note<double>},
    {"e_void_double_double", &TabledSlots::Note<double, double>},
    {"e_void_double_int", &TabledSlots::Note<double, int>},
    {"e_void_string_double", &TabledSlots::Note<const std::string&, double>},
    {"Reset", &TabledSlots::Reset},
    {"Finish", &TabledSlots::Finish},
};

// Defined after the table, which is complete from there on.
TabledSlots::TabledSlots()
{
    RegisterSlots(*this, kRows);
}

SlotTable<TabledSlots> TabledSlots::Rows() noexcept
{
    return kRows;
}

// Registers nothing until a look-up asks, then the asked row alone.
class OnDemandTable : public Slots
{
public:
    bool RegisterSlotImpl(const std::string& inName) override;

    int mOpened = 0;
    int mClosed = 0;

private:
    void Open(int inCount) { mOpened += inCount; }
    void Close() { ++mClosed; }

    static const SlotRow<OnDemandTable> kRows[];
};

const SlotRow<OnDemandTable> OnDemandTable::kRows[] = {
    {"Open", &OnDemandTable::Open},
    {"Close", &OnDemandTable::Close},
};

bool OnDemandTable::RegisterSlotImpl(const std::string& inName)
{
    return RegisterSlotNamed(*this, kRows, inName);
}

// Not a registry: its rows fill another object's.
class Tally
{
public:
    static SlotTable<Tally> Rows() noexcept;

    int mSum = 0;

private:
    void Add(int inValue) { mSum += inValue; }

    static const SlotRow<Tally> kRows[];
};

const SlotRow<Tally> Tally::kRows[] = {
    {"Add", &Tally::Add},
};

SlotTable<Tally> Tally::Rows() noexcept
{
    return kRows;
}

class TabledSignals : public Signals
{
public:
    TabledSignals();

    boost::signals2::signal<void(int)> mChanged;
    boost::signals2::signal<void(const std::string&, double)> mRenamed;
    boost::signals2::signal<void()> mCleared;

private:
    static const SignalRow<TabledSignals> kRows[];
};

const SignalRow<TabledSignals> TabledSignals::kRows[] = {
    {"Changed", &TabledSignals::mChanged},
    {"Renamed", &TabledSignals::mRenamed},
    {"Cleared", &TabledSignals::mCleared},
};

TabledSignals::TabledSignals()
{
    RegisterSignals(*this, kRows);
}

struct Unrelated : Slots
{
    void Take(int) {}
};
struct WrongMembers : Slots
{
    void TakeFloat(float) {}
    void TakeStringByValue(std::string) {}
    void TakeLong(long) {}
    void TakeFourInts(int, int, int, int) {}
    int Answer(int) { return 0; }
    boost::signals2::signal<void(float)> mFloatSignal;
};

// What a row refuses does not compile, as RegisterSlot refuses a signature that is not usable.
template <class Owner, class Member>
constexpr bool kRowAccepts = std::is_constructible_v<SlotRow<Owner>, std::string_view, Member>;
static_assert(kRowAccepts<WrongMembers, decltype(&Unrelated::Take)> == false);
static_assert(kRowAccepts<WrongMembers, decltype(&WrongMembers::TakeFloat)> == false);
static_assert(kRowAccepts<WrongMembers, decltype(&WrongMembers::TakeStringByValue)> == false);
static_assert(kRowAccepts<WrongMembers, decltype(&WrongMembers::TakeLong)> == false);
static_assert(kRowAccepts<WrongMembers, decltype(&WrongMembers::TakeFourInts)> == false);
static_assert(kRowAccepts<WrongMembers, decltype(&WrongMembers::Answer)> == false);
static_assert(kRowAccepts<Unrelated, decltype(&Unrelated::Take)>);
static_assert(
    !std::is_constructible_v<SignalRow<WrongMembers>, std::string_view, decltype(&WrongMembers::mFloatSignal)>);
// The kind is the member's, known at compile time.
static_assert(SlotRow<Unrelated>{"Take", &Unrelated::Take}.Type() == e_void_int);
static_assert(SignalRow<TabledSignals>{"Renamed", &TabledSignals::mRenamed}.Type() == e_void_string_double);

} // namespace

TEST(SlotTable, EveryRowRegistersItsNameAndKindAndCallsItsMemberWithTheArguments)
{
    LogCapture capture;
    TabledSlots destination;
    AllSignals source;
    ASSERT_EQ(TabledSlots::Rows().size(), kUsableSignalTypeCount + 2);
    for (uint32_t index = 0; index < kUsableSignalTypeCount; ++index)
    {
        const auto kind = static_cast<SignalType>(index);
        const std::string name(SignalTypeName(kind));
        SCOPED_TRACE(name);
        EXPECT_EQ(TabledSlots::Rows()[index].Type(), kind);
        EXPECT_EQ(destination.GetSlotType(name), kind);
        destination.mCalls.clear();
        ASSERT_TRUE(SignalConnector(source, destination).CheckConnection(name, name));
        source.EmitSamples(kind);
        EXPECT_THAT(destination.mCalls, ElementsAre(SampleCallText(kind, name)));
    }

    // The base's member and a noexcept one; a row keeps its kind against a signal of another, plainly
    // and through an adapter.
    EXPECT_EQ(destination.GetSlotType("Reset"), e_void_void);
    destination.mCalls.clear();
    EXPECT_FALSE(SignalConnector(source, destination).CheckConnection("e_void_int", "e_void_string"));
    EXPECT_FALSE(SignalConnector(source, destination).CheckConnection("e_void_int", "Reset($1)"));
    ASSERT_TRUE(SignalConnector(source, destination).CheckConnection("e_void_string", "Reset()"));
    ASSERT_TRUE(SignalConnector(source, destination).CheckConnection("e_void_string", "Finish()"));
    source.EmitSamples(e_void_string);
    EXPECT_THAT(destination.mCalls, ElementsAre("e_void_string(text1)", "Reset", "Finish"));
    EXPECT_THAT(LoggedLines(capture),
                ElementsAre("description error | Signals.cpp:# [CheckConnection] The signal type e_void_int is not "
                            "compatible with the slot type e_void_string",
                            "description error | Signals.cpp:# [ParseAdapterArgs] Bad number of arguments for slot "
                            "Reset. Expected 0, got 1."));
}

TEST(SlotTable, AnOnDemandHookRegistersTheAskedRowOnly)
{
    LogCapture capture;
    OnDemandTable destination;
    AllSignals source;
    SignalInfo info;
    EXPECT_FALSE(destination.GetSlot("Nothing", info));
    ASSERT_TRUE(SignalConnector(source, destination).CheckConnection("e_void_int", "Open"));
    EXPECT_EQ(destination.GetSlotType("Open"), e_void_int);
    source.Get<e_void_int>()(3);
    source.Get<e_void_int>()(4);
    EXPECT_EQ(destination.mOpened, 7);
    EXPECT_EQ(destination.mClosed, 0);
    // "Close" was never asked for, so a hook that registered the whole table would show here.
    EXPECT_THAT(LoggedLines(capture),
                ElementsAre("internal warning | Signals.cpp:# [GetSlot] this slot has not been created: Nothing"));
    ASSERT_TRUE(SignalConnector(source, destination).CheckConnection("e_void_void", "Close"));
    source.Get<e_void_void>()();
    EXPECT_EQ(destination.mClosed, 1);
}

TEST(SlotTable, ATableMayFillAnotherObjectsRegistry)
{
    Tally tally;
    Slots registry;
    AllSignals source;
    EXPECT_FALSE(RegisterSlotNamed(registry, tally, Tally::Rows(), "Nothing"));
    EXPECT_TRUE(RegisterSlotNamed(registry, tally, Tally::Rows(), "Add"));
    ASSERT_TRUE(SignalConnector(source, registry).CheckConnection("e_void_int", "Add"));
    source.Get<e_void_int>()(3);
    source.Get<e_void_int>()(4);
    EXPECT_EQ(tally.mSum, 7);
}

TEST(SlotTable, SignalRowsRegisterTheMembersThemselves)
{
    TabledSignals source;
    AllSlots destination;
    for (const auto& [name, kind] : {std::pair{"Changed", e_void_int}, std::pair{"Renamed", e_void_string_double},
                                     std::pair{"Cleared", e_void_void}})
        EXPECT_EQ(source.GetSignalType(name), kind) << name;
    SignalInfo info;
    ASSERT_TRUE(source.GetSignal("Renamed", info));
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(const std::string&, double)>*>(info.value),
              &source.mRenamed);
    ASSERT_TRUE(SignalConnector(source, destination).CheckConnection("Changed", "e_void_int"));
    ASSERT_TRUE(SignalConnector(source, destination).CheckConnection("Renamed", "e_void_string_double"));
    source.mChanged(5);
    source.mRenamed("name", 2.5);
    EXPECT_THAT(destination.mCalls, ElementsAre("e_void_int(5)", "e_void_string_double(name,2.5)"));
}
