// Named signal and slot registries, connection by name, the connection store and its lifetime.

#include "jucevelmoralib/tests/core/DeclarativeUI/SignalTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace Velmora::DeclarativeUI;
using namespace Velmora::DeclarativeUI::Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Velmora::Testing::LogCapture;
using Velmora::Testing::ThrownText;

namespace {

// "$1, $2, ..." for the kind's arity.
std::string IdentityList(SignalType inKind)
{
    std::string list;
    for (size_t position = 1; position <= ArityOf(inKind); ++position)
        list += (position == 1 ? "$" : ", $") + std::to_string(position);
    return list;
}

// Notes its calls of "Set" (void(int)) in a log shared with other destinations.
class Recorder : public Slots
{
public:
    Recorder(std::string inLabel, std::vector<std::string>& ioLog)
    {
        RegisterSlot<void(int)>("Set", e_void_int,
                                [label = std::move(inLabel), &ioLog](int inValue)
                                { ioLog.push_back(label + std::to_string(inValue)); });
    }
};

// Creates "Late" and "Later" on the first request for either; a lying hook answers true for anything.
class OnDemand : public Signals, public Slots
{
public:
    bool RegisterSignalImpl(const std::string& inName) override
    {
        mSignalRequests.push_back(inName);
        if (mLying)
            return true;
        if (inName != "Late" && inName != "Later")
            return false;
        RegisterSignal("Late", e_void_int, &mLate);
        RegisterSignal("Later", e_void_double, &mLater);
        return true;
    }
    bool RegisterSlotImpl(const std::string& inName) override
    {
        mSlotRequests.push_back(inName);
        return mLying;
    }

    bool mLying = false;
    std::vector<std::string> mSignalRequests;
    std::vector<std::string> mSlotRequests;
    boost::signals2::signal<void(int)> mLate;
    boost::signals2::signal<void(double)> mLater;
};

// An object that is source and destination at once.
class Both : public Signals, public Slots
{
public:
    explicit Both(int& ioCalls)
    {
        RegisterSignal("Changed", e_void_int, &mChanged);
        RegisterSlot<void(int)>("Set", e_void_int, [&ioCalls](int) { ++ioCalls; });
    }
    boost::signals2::signal<void(int)> mChanged;
};

} // namespace

TEST(Signals, EveryUsableKindConnectsByNameAndDeliversItsValues)
{
    for (uint32_t index = 0; index < kUsableSignalTypeCount; ++index)
    {
        const auto kind = static_cast<SignalType>(index);
        const std::string name(SignalTypeName(kind));
        // Plainly, then through the adapter of the same kind with every argument in place.
        for (const std::string& slotText : {name, name + "(" + IdentityList(kind) + ")"})
        {
            AllSignals source;
            AllSlots destination;
            EXPECT_TRUE(SignalConnector(source, destination).CheckConnection(name, slotText)) << slotText;
            source.EmitSamples(kind);
            EXPECT_THAT(destination.mCalls, ElementsAre(SampleCallText(kind, name))) << slotText;
            EXPECT_EQ(source.GetSignalType(name), kind);
            EXPECT_EQ(destination.GetSlotType(name), kind);
        }
    }
}

TEST(Signals, SlotsOfOneSignalRunInConnectionOrderAndAReconnectionGoesLast)
{
    AllSignals source;
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log), c("c", log);
    EXPECT_TRUE(SignalConnector(source, b).CheckConnection("e_void_int", "Set"));
    EXPECT_TRUE(SignalConnector(source, c).CheckConnection("e_void_int", "Set(5)"));
    EXPECT_TRUE(SignalConnector(source, a).CheckConnection("e_void_int", "Set"));
    source.Get<e_void_int>()(1);
    EXPECT_THAT(log, ElementsAre("b1", "c5", "a1"));

    // Taken apart by its bare name, connected again: last in line.
    log.clear();
    EXPECT_TRUE(SignalConnector(source, c).Disconnect("e_void_int", "Set"));
    source.Get<e_void_int>()(2);
    EXPECT_TRUE(SignalConnector(source, c).CheckConnection("e_void_int", "Set"));
    source.Get<e_void_int>()(3);
    EXPECT_THAT(log, ElementsAre("b2", "a2", "b3", "a3", "c3"));
}

TEST(Signals, RegistryAndConnectorMessages)
{
    LogCapture capture;
    struct Case
    {
        std::string_view mWhat;
        std::function<void()> mAction;
        std::vector<std::string> mExpected;
    };
    const Case cases[] = {
        {"second signal registration keeps the first",
         []
         {
             AllSignals source;
             boost::signals2::signal<void(double)> other;
             source.RegisterSignal("e_void_int", e_void_double, &other);
             EXPECT_EQ(source.GetSignalType("e_void_int"), e_void_int);
         },
         {"internal warning | [RegisterSignal] signal is registered for the second time : e_void_int"}},
        {"second slot registration keeps the first",
         []
         {
             AllSlots destination;
             destination.RegisterSlot<void(double)>(
                 "e_void_int", e_void_double, [](double) {}, "Owner");
             EXPECT_EQ(destination.GetSlotType("e_void_int"), e_void_int);
         },
         {"internal warning | [RegisterSlot] slot is registered for the second time : e_void_int"}},
        {"hooks that decline",
         []
         {
             OnDemand object;
             SignalInfo info{"untouched", e_void_string, {}};
             EXPECT_FALSE(object.GetSignal("Nothing", info));
             EXPECT_FALSE(object.GetSlot("Nothing", info));
             EXPECT_EQ(info.name, "untouched");
             EXPECT_EQ(info.type, e_void_string);
         },
         {"internal warning | Signals.cpp:# [GetSignal] this signal has not been created: Nothing",
          "internal warning | Signals.cpp:# [GetSlot] this slot has not been created: Nothing"}},
        {"hooks that answer true without registering",
         []
         {
             OnDemand object;
             object.mLying = true;
             SignalInfo info;
             EXPECT_FALSE(object.GetSignal("Ghost", info));
             EXPECT_FALSE(object.GetSlot("Ghost", info));
         },
         {"internal error | Signals.cpp:# [GetSignal] SHOULD NEVER HAPPEN - this signal is not registered: Ghost",
          "internal error | Signals.cpp:# [GetSlot] SHOULD NEVER HAPPEN - this slot is not registered: Ghost"}},
        {"kinds of unregistered names throw",
         []
         {
             AllSignals source;
             AllSlots destination;
             EXPECT_EQ(ThrownText([&] { source.GetSignalType("Nope"); }), "this signal is not registered: Nope");
             EXPECT_EQ(ThrownText([&] { destination.GetSlotType("Nope"); }), "this slot is not registered: Nope");
         },
         {"internal warning | Signals.cpp:# [GetSignal] this signal has not been created: Nope",
          "internal warning | Signals.cpp:# [GetSlot] this slot has not been created: Nope"}},
        {"a pair connects once, whatever its argument lists",
         []
         {
             AllSignals source;
             AllSlots destination;
             SignalConnector connector(source, destination);
             EXPECT_TRUE(connector.CheckConnection("e_void_int", "e_void_int"));
             EXPECT_FALSE(connector.CheckConnection("e_void_int", "e_void_int"));
             EXPECT_FALSE(connector.CheckConnection("e_void_int", "e_void_int(4)"));
             source.EmitSamples(e_void_int);
             EXPECT_THAT(destination.mCalls, ElementsAre("e_void_int(11)"));
             EXPECT_EQ(source.GetConnections().size(), 1u);
         },
         {"internal error | [SignalConnector::Connect] connection already exists e_void_int",
          "internal error | [SignalConnector::Connect] connection already exists e_void_int"}},
        {"differing kinds without an argument list",
         []
         {
             AllSignals source;
             AllSlots destination;
             EXPECT_FALSE(SignalConnector(source, destination).CheckConnection("e_void_int", "e_void_double"));
         },
         {"description error | Signals.cpp:# [CheckConnection] The signal type e_void_int is not compatible with the "
          "slot type e_void_double"}},
        {"the bytes kind, plainly and with an argument list on one side",
         []
         {
             AllSignals source;
             AllSlots destination;
             boost::signals2::signal<void(int)> bytes;
             source.RegisterSignal("Bytes", e_void_bytes, &bytes);
             destination.RegisterSlot<void(int)>("Bytes", e_void_bytes, [](int) {});
             SignalConnector connector(source, destination);
             EXPECT_FALSE(connector.CheckConnection("Bytes", "Bytes"));
             EXPECT_FALSE(connector.CheckConnection("e_void_int", "Bytes($1)"));
             EXPECT_FALSE(connector.CheckConnection("Bytes", "e_void_int($1)"));
             EXPECT_THAT(source.GetConnections(), IsEmpty());
         },
         {"description error | Signals.cpp:# [CallWithSignature] This signal type does not exist",
          "description error | Signals.cpp:# [CallWithSignature] This signal type does not exist",
          "description error | Signals.cpp:# [CallWithSignature] This signal type does not exist"}},
        {"names that do not exist, on each path",
         []
         {
             AllSignals source;
             AllSlots destination;
             SignalConnector connector(source, destination);
             EXPECT_FALSE(connector.CheckConnection("Nope", "e_void_int"));
             EXPECT_FALSE(connector.CheckConnection("e_void_int", "Nope"));
             EXPECT_FALSE(connector.CheckConnection("e_void_int", "Nope ($1)"));
             EXPECT_FALSE(connector.Disconnect("e_void_int", "Nope(1)"));
         },
         {"internal warning | Signals.cpp:# [GetSignal] this signal has not been created: Nope",
          "description error | Signals.cpp:# [CheckConnection] The signal Nope does not exist in this component",
          "internal warning | Signals.cpp:# [GetSlot] this slot has not been created: Nope",
          "description error | Signals.cpp:# [CheckConnection] The slot Nope does not exist in this component",
          "internal warning | Signals.cpp:# [GetSlot] this slot has not been created: Nope ",
          "description error | Signals.cpp:# [ConnectWithAdapter] The slot Nope  does not exist in this component",
          "internal warning | Signals.cpp:# [GetSlot] this slot has not been created: Nope",
          "description error | Signals.cpp:# [operator()] The slot Nope does not exist in this component"}},
        {"a slot text that ends with ')' but has no '(', even when a slot has that name",
         []
         {
             AllSignals source;
             AllSlots destination;
             destination.RegisterSlot<void(int)>("Set)", e_void_int, [](int) {});
             EXPECT_FALSE(SignalConnector(source, destination).CheckConnection("e_void_int", "Set)"));
         },
         {"description error |  Bad slot name 'Set)' : Missing parenthesis."}},
        {"a signal registered without its object",
         []
         {
             AllSignals source;
             AllSlots destination;
             source.RegisterSignal<void(int)>("Null", e_void_int, nullptr);
             EXPECT_FALSE(SignalConnector(source, destination).CheckConnection("Null", "e_void_int"));
             EXPECT_FALSE(SignalConnector(source, destination).CheckConnection("Null", "e_void_int($1)"));
             EXPECT_THAT(source.GetConnections(), IsEmpty());
         },
         {"internal error | [SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ",
          "internal error | [SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed "}},
        {"an empty slot callable, on both paths",
         []
         {
             AllSignals source;
             AllSlots destination;
             destination.RegisterSlot<void(int)>("Empty", e_void_int, nullptr);
             EXPECT_FALSE(SignalConnector(source, destination).CheckConnection("e_void_int", "Empty"));
             EXPECT_FALSE(SignalConnector(source, destination).CheckConnection("e_void_double", "Empty(3)"));
             EXPECT_THAT(source.GetConnections(), IsEmpty());
         },
         {"internal error | [SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ",
          "internal error | [SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed "}},
        {"taking apart what was never connected",
         []
         {
             AllSignals source;
             AllSlots destination;
             EXPECT_FALSE(SignalConnector(source, destination).Disconnect("e_void_int", "e_void_int"));
         },
         {"internal error | [SignalConnector::Disconnect] connection does not exist e_void_int"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        capture.Clear();
        test.mAction();
        EXPECT_EQ(LoggedLines(capture), test.mExpected);
    }
}

TEST(Signals, DisconnectFindsThePairByBareNameOrWithAnyListThenItConnectsAgain)
{
    LogCapture capture;
    AllSignals source;
    AllSlots destination;
    SignalConnector connector(source, destination);
    for (const auto& [connectText, disconnectText] :
         {std::pair{"e_void_int", "e_void_int(1, 'x')"}, std::pair{"e_void_int(7)", "e_void_int"},
          std::pair{"e_void_int($1)", "e_void_int()"}})
    {
        EXPECT_TRUE(connector.CheckConnection("e_void_int", connectText)) << connectText;
        EXPECT_TRUE(connector.Disconnect("e_void_int", disconnectText)) << disconnectText;
        EXPECT_THAT(source.GetConnections(), IsEmpty());
    }
    source.EmitSamples(e_void_int);
    EXPECT_THAT(destination.mCalls, IsEmpty());

    EXPECT_TRUE(connector.CheckConnection("e_void_int", "e_void_int"));
    source.EmitSamples(e_void_int);
    EXPECT_THAT(destination.mCalls, ElementsAre("e_void_int(11)"));
    const auto& [key, connection] = *source.GetConnections().begin();
    EXPECT_EQ(key, (Signals::ConnectionKey{&source, "e_void_int", &destination, "e_void_int"}));
    EXPECT_TRUE(connection.connected());
    EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST(Signals, LookupsCreateOnDemandAskTheHookOnceAndHandOutCopies)
{
    LogCapture capture;
    OnDemand object;
    SignalInfo info;
    EXPECT_TRUE(object.GetSignal("Later", info)); // the hook registers "Late" too
    EXPECT_EQ(info.type, e_void_double);
    EXPECT_TRUE(object.GetSignal("Late", info));
    EXPECT_EQ(info.name, "Late");
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(int)>*>(info.value), &object.mLate);
    EXPECT_FALSE(object.GetSignal("late", info)); // letter case matters
    EXPECT_THAT(object.mSignalRequests, ElementsAre("Later", "late"));

    // A copy: changing it changes nothing in the registry.
    info.name = "changed";
    info.type = e_void_bytes;
    EXPECT_EQ(object.GetSignalType("Late"), e_void_int);

    // The empty name and names with parentheses are ordinary keys.
    AllSlots destination;
    destination.RegisterSlot<void()>("", e_void_void, [] {});
    destination.RegisterSlot<void()>("Reset()", e_void_void, [] {});
    EXPECT_EQ(destination.GetSlotType(""), e_void_void);
    EXPECT_EQ(destination.GetSlotType("Reset()"), e_void_void);
    EXPECT_THAT(LoggedLines(capture),
                ElementsAre("internal warning | Signals.cpp:# [GetSignal] this signal has not been created: late"));
}

TEST(Signals, ADestinationDestroyedWhileConnectedIsNeverCalledAgain)
{
    AllSignals source;
    auto gone = std::make_unique<AllSlots>();
    AllSlots kept;
    EXPECT_TRUE(SignalConnector(source, *gone).CheckConnection("e_void_string", "e_void_string"));
    EXPECT_TRUE(SignalConnector(source, *gone).CheckConnection("e_void_int", "e_void_int($1)"));
    EXPECT_TRUE(SignalConnector(source, kept).CheckConnection("e_void_string", "e_void_string"));
    EXPECT_EQ(source.GetConnections().size(), 3u);

    gone.reset();
    source.EmitSamples(e_void_string);
    source.EmitSamples(e_void_int);
    EXPECT_THAT(kept.mCalls, ElementsAre("e_void_string(text1)"));
    ASSERT_EQ(source.GetConnections().size(), 1u);
    EXPECT_EQ(std::get<2>(source.GetConnections().begin()->first), &kept);
}

TEST(Signals, ASourceDestroyedFirstLeavesNothingBehindInItsDestinations)
{
    auto source = std::make_unique<AllSignals>();
    auto other = std::make_unique<AllSignals>();
    AllSlots destination;
    EXPECT_TRUE(SignalConnector(*source, destination).CheckConnection("e_void_int", "e_void_int"));
    EXPECT_TRUE(SignalConnector(*other, destination).CheckConnection("e_void_int", "e_void_int"));
    EXPECT_TRUE(SignalConnector(*other, destination).Disconnect("e_void_int", "e_void_int"));
    // Both sources go before the destination, one with a live entry and one whose entry was erased;
    // the destination's destructor must touch neither (AddressSanitizer watches).
    source.reset();
    other.reset();

    // An object connected to itself, and a signal that outlives its registry's connection.
    int calls = 0;
    {
        Both both(calls);
        EXPECT_TRUE(SignalConnector(both, both).CheckConnection("Changed", "Set"));
        both.mChanged(1);
    }
    EXPECT_EQ(calls, 1);

    AllSignals source2;
    {
        auto signal = std::make_unique<boost::signals2::signal<void(int)>>();
        source2.RegisterSignal("Temporary", e_void_int, signal.get());
        EXPECT_TRUE(SignalConnector(source2, destination).CheckConnection("Temporary", "e_void_int"));
    }
    // The signal is gone and its connection with it; the stored entry still goes away by name.
    EXPECT_TRUE(SignalConnector(source2, destination).Disconnect("Temporary", "e_void_int"));
    EXPECT_THAT(source2.GetConnections(), IsEmpty());
}

namespace {

std::string AllLines(const LogCapture& inLog)
{
    std::string text;
    for (const std::string& line : inLog.Lines())
        text += line;
    return text;
}

// A destination whose "Fail" slot throws: "below zero" for a negative value, else "no such block".
class Failing : public Slots
{
public:
    Failing()
    {
        RegisterSlot<void(int)>("Fail", e_void_int,
                                [this](int inValue)
                                {
                                    ++mCalls;
                                    throw std::runtime_error(inValue < 0 ? "below zero" : "no such block");
                                });
        RegisterSlot<void(const std::string&, int)>("Echo", e_void_string_int,
                                                    [this](const std::string& inText, int inValue)
                                                    { mEcho = inText + std::to_string(inValue); });
    }
    int mCalls = 0;
    std::string mEcho;
};

} // namespace

// Every slot runs in the guard: a slot that throws inside an emission is logged with its owner and
// name, the slots connected after it still run, and the emitter goes on.
TEST(SlotGuard, AFailingSlotIsLoggedAndTheRestOfTheEmissionRuns)
{
    LogCapture log;
    AllSignals source;
    std::vector<std::string> calls;
    Recorder before("before", calls), after("after", calls);
    Failing failing;
    ASSERT_TRUE(SignalConnector(source, before).CheckConnection("e_void_int", "Set"));
    ASSERT_TRUE(SignalConnector(source, failing).CheckConnection("e_void_int", "Fail"));
    ASSERT_TRUE(SignalConnector(source, after).CheckConnection("e_void_int", "Set"));

    EXPECT_NO_THROW(source.Get<e_void_int>()(4));
    EXPECT_THAT(calls, ElementsAre("before4", "after4"));
    EXPECT_EQ(failing.mCalls, 1);
    EXPECT_TRUE(log.Contains("Failing: slot Fail failed: no such block")) << AllLines(log);
}

// A body that keeps failing the same way is logged once; another reason is logged again.
TEST(SlotGuard, TheSameFailureIsLoggedOncePerOwner)
{
    LogCapture log;
    Failing failing;
    SignalInfo info;
    ASSERT_TRUE(failing.GetSlot("Fail", info));
    const auto fail = boost::any_cast<std::function<void(int)>>(info.value);
    for (int i = 0; i < 5; ++i)
        fail(1);
    fail(-1);
    fail(2);
    EXPECT_EQ(failing.mCalls, 7);
    EXPECT_EQ(log.Count("slot Fail failed: no such block"), 2) << AllLines(log);
    EXPECT_EQ(log.Count("slot Fail failed: below zero"), 1) << AllLines(log);

    // Another object of the same class logs its own first failure.
    Failing other;
    ASSERT_TRUE(other.GetSlot("Fail", info));
    boost::any_cast<std::function<void(int)>>(info.value)(1);
    EXPECT_EQ(log.Count("slot Fail failed: no such block"), 3) << AllLines(log);
}

TEST(SlotGuard, ArgumentsReachTheBodyAndAnEmptyCallableStaysEmpty)
{
    Failing failing;
    SignalInfo info;
    ASSERT_TRUE(failing.GetSlot("Echo", info));
    boost::any_cast<std::function<void(const std::string&, int)>>(info.value)("Warm", 23);
    EXPECT_EQ(failing.mEcho, "Warm23");

    // Connecting refuses an empty callable: the guard must not hide that it is empty.
    LogCapture log;
    Slots empty;
    empty.RegisterSlot<void(int)>("Nothing", e_void_int, std::function<void(int)>());
    ASSERT_TRUE(empty.GetSlot("Nothing", info));
    EXPECT_FALSE(boost::any_cast<std::function<void(int)>>(info.value));
}
