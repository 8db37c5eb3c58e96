#include "ParamListenerTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr ParamId kCutoff = MakeParamId(0, 3);
constexpr ParamId kResonance = MakeParamId(0, 4);
constexpr ParamId kSlot1Cutoff = MakeParamId(1, 3);
constexpr ParamId kSlot1Internal = MakeParamId(1, 7, true);

} // namespace

TEST(ParamListenerRegistry, EachRegisteredListenerGetsOneCallPerChange)
{
    ParamListenerRegistry registry;
    std::vector<Call> log;
    RecordingListener first("first", log);
    RecordingListener second("second", log);
    RecordingListener other("other", log);

    EXPECT_TRUE(registry.AddListener(kCutoff, first));
    EXPECT_TRUE(registry.AddListener(kCutoff, second));
    EXPECT_FALSE(registry.AddListener(kCutoff, first)) << "a second registration of the same pair adds nothing";
    EXPECT_TRUE(registry.AddListener(kResonance, other));
    EXPECT_EQ(registry.FindEntry(kCutoff)->Size(), 2u);
    EXPECT_EQ(first.GetRegistryOf(kCutoff), &registry);

    registry.Notify(kCutoff, ParamValue(0.25f), ChangeSource::kController);
    registry.Notify(kCutoff, ParamValue(0.5f), ChangeSource::kHost);

    ASSERT_THAT(CallersOf(log), ElementsAre("first", "second", "first", "second"));
    EXPECT_EQ(log[0].mId, kCutoff);
    EXPECT_EQ(log[0].mValue, ParamValue(0.25f));
    EXPECT_EQ(log[0].mSource, ChangeSource::kController);
    EXPECT_EQ(log[3].mValue, ParamValue(0.5f));
    EXPECT_EQ(log[3].mSource, ChangeSource::kHost);
}

// A listener that goes away while a change is delivered is neither called again nor touched
// (the address sanitizer reports any use of the freed listener).
TEST(ParamListenerRegistry, ListenerRemovedOrDeletedDuringDeliveryIsNeverCalledAgain)
{
    enum class Action
    {
        DeleteItself,
        DeleteTheNextOne,
        UnregisterTheNextOne,
        ClearTheSlot,
    };
    struct Case
    {
        const char* name;
        Action action;
        std::vector<std::string> firstDelivery;
        std::vector<std::string> secondDelivery;
    };
    const Case cases[] = {
        {"delete itself", Action::DeleteItself, {"a", "b", "c"}, {"b", "c"}},
        {"delete the next one", Action::DeleteTheNextOne, {"a", "c"}, {"a", "c"}},
        {"unregister the next one", Action::UnregisterTheNextOne, {"a", "c"}, {"a", "c"}},
        {"clear the slot", Action::ClearTheSlot, {"a"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParamListenerRegistry registry;
        std::vector<Call> log;
        auto* a = new RecordingListener("a", log);
        auto* b = new RecordingListener("b", log);
        auto c3 = std::make_unique<RecordingListener>("c", log);
        for (IParamListener* listener :
             {static_cast<IParamListener*>(a), static_cast<IParamListener*>(b), static_cast<IParamListener*>(c3.get())})
            registry.AddListener(kCutoff, *listener);

        // Everything by reference: deleting "a" frees this very function while it runs.
        bool fired = false;
        const Action action = c.action;
        a->mOnChange = [&]
        {
            if (std::exchange(fired, true))
                return;
            switch (action)
            {
            case Action::DeleteItself:
                delete std::exchange(a, nullptr);
                break;
            case Action::DeleteTheNextOne:
                delete std::exchange(b, nullptr);
                break;
            case Action::UnregisterTheNextOne:
                EXPECT_TRUE(b->UnregisterParamListener(kCutoff));
                break;
            case Action::ClearTheSlot:
                registry.ClearSlot(0);
                break;
            }
        };
        registry.Notify(kCutoff, ParamValue(0.1f), ChangeSource::kController);
        EXPECT_EQ(CallersOf(log), c.firstDelivery);

        log.clear();
        registry.Notify(kCutoff, ParamValue(0.2f), ChangeSource::kController);
        EXPECT_EQ(CallersOf(log), c.secondDelivery);
        delete a;
        delete b;
    }
}

TEST(ParamListenerRegistry, ClearSlotDropsThatSlotOnlyWithTheListenersRecords)
{
    ParamListenerRegistry registry;
    std::vector<Call> log;
    RecordingListener both("both", log);
    RecordingListener slot1("slot1", log);
    registry.AddListener(kCutoff, both);
    registry.AddListener(kSlot1Cutoff, both);
    registry.AddListener(kSlot1Internal, slot1);

    registry.ClearSlot(1);

    EXPECT_EQ(registry.FindEntry(kSlot1Cutoff), nullptr);
    EXPECT_EQ(both.GetRegistrationCount(), 1u);
    EXPECT_EQ(both.GetRegistryOf(kSlot1Cutoff), nullptr);
    EXPECT_EQ(slot1.GetRegistrationCount(), 0u);
    registry.Notify(kSlot1Cutoff, ParamValue(1.0f), ChangeSource::kController);
    registry.Notify(kSlot1Internal, ParamValue(1.0f), ChangeSource::kController);
    registry.Notify(kCutoff, ParamValue(1.0f), ChangeSource::kController);
    EXPECT_THAT(CallersOf(log), ElementsAre("both"));

    // The identifiers are free again for these listeners.
    EXPECT_TRUE(registry.AddListener(kSlot1Cutoff, both));
}

TEST(ParamListenerRegistry, ClosedRegistryRefusesRegistrationsAndListenersDieSafelyAfterIt)
{
    Velmora::Testing::LogCapture capture;
    std::vector<Call> log;
    auto registry = std::make_unique<ParamListenerRegistry>();
    auto listener = std::make_unique<RecordingListener>("l", log);
    registry->AddListener(kCutoff, *listener);
    registry->AddListener(kSlot1Cutoff, *listener);

    registry->Close();
    EXPECT_TRUE(registry->IsClosed());
    EXPECT_EQ(listener->GetRegistrationCount(), 0u);
    EXPECT_FALSE(registry->AddListener(kCutoff, *listener));
    EXPECT_FALSE(registry->RemoveListener(kCutoff, *listener)) << "removal does nothing while closed";
    listener.reset();
    EXPECT_FALSE(capture.Contains("could not find listener to remove"));

    registry->Reopen();
    listener = std::make_unique<RecordingListener>("l", log);
    EXPECT_TRUE(registry->AddListener(kCutoff, *listener));
    // A registry that goes first leaves its listeners without a reference to it.
    registry.reset();
    EXPECT_EQ(listener->GetRegistrationCount(), 0u);
    listener.reset();
}

TEST(ParamListenerRegistry, RemovingAnAbsentListenerIsLogged)
{
    Velmora::Testing::LogCapture capture;
    ParamListenerRegistry registry;
    std::vector<Call> log;
    RecordingListener listener("l", log);

    EXPECT_FALSE(registry.RemoveListener(kCutoff, listener));
    EXPECT_TRUE(capture.Contains("could not find listener to remove"));
    EXPECT_FALSE(listener.UnregisterParamListener(kCutoff)) << "nothing recorded, nothing to remove";
}

TEST(ParamListenerRegistry, IdentifiersPastTheSixSlotsAreLoggedAndIgnored)
{
    Velmora::Testing::LogCapture capture;
    ParamListenerRegistry registry;
    std::vector<Call> log;
    RecordingListener listener("l", log);
    const ParamId slot6 = MakeParamId(6, 0);

    EXPECT_FALSE(registry.AddListener(slot6, listener));
    EXPECT_EQ(registry.NotifierEntry(slot6), nullptr);
    registry.Notify(slot6, ParamValue(1.0f), ChangeSource::kController);
    registry.ClearSlot(6);
    EXPECT_EQ(listener.GetRegistrationCount(), 0u);
    EXPECT_THAT(log, IsEmpty());
    EXPECT_TRUE(capture.Contains("out of range slot id "));
    ASSERT_NE(registry.NotifierEntry(MakeParamId(5, 999'999, true)), nullptr) << "slot 5 is the last group";
}

TEST(ParamListenerRegistry, ChangesFromAnotherThreadArriveOnTheMessageThreadInOrder)
{
    ManualPoster poster;
    ListenedRegistry listened({kCutoff, kSlot1Cutoff}, poster.Poster());
    const auto& log = listened.mLog;

    NotifyFromAnotherThread(listened.mRegistry, {{kCutoff, 0.1f}, {kSlot1Cutoff, 0.2f}, {kCutoff, 0.3f}});

    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(listened.mRegistry.GetPendingNotificationCount(), 3u);
    EXPECT_EQ(poster.Pending(), 1u) << "one flush carries every queued change";

    EXPECT_EQ(poster.RunAll(), 1u);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].mValue, ParamValue(0.1f));
    EXPECT_EQ(log[1].mId, kSlot1Cutoff);
    EXPECT_EQ(log[2].mValue, ParamValue(0.3f));
    for (const Call& call : log)
        EXPECT_EQ(call.mThread, std::this_thread::get_id());
    EXPECT_EQ(listened.mRegistry.GetPendingNotificationCount(), 0u);

    // On the message thread itself a change is delivered at once.
    listened.mRegistry.Notify(kCutoff, ParamValue(0.4f), ChangeSource::kWrapper);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(poster.Pending(), 0u);
}

TEST(ParamListenerRegistry, ForgottenChangesOfASlotAreNotDelivered)
{
    ManualPoster poster;
    ListenedRegistry listened({kCutoff, kSlot1Cutoff, kSlot1Internal}, poster.Poster());

    NotifyFromAnotherThread(listened.mRegistry, {{kSlot1Cutoff, 0.1f}, {kCutoff, 0.2f}, {kSlot1Internal, 0.3f}});
    listened.mRegistry.ForgetPendingNotifications(1);
    poster.RunAll();

    ASSERT_EQ(listened.mLog.size(), 1u);
    EXPECT_EQ(listened.mLog[0].mId, kCutoff);
}

TEST(ParamListenerRegistry, FlushPostedBeforeTheRegistryWentAwayDoesNothing)
{
    ManualPoster poster;
    std::vector<Call> log;
    RecordingListener listener("l", log);
    {
        ParamListenerRegistry registry(poster.Poster());
        registry.AddListener(kCutoff, listener);
        NotifyFromAnotherThread(registry, {{kCutoff, 0.1f}});
    }
    EXPECT_EQ(poster.RunAll(), 1u);
    EXPECT_THAT(log, IsEmpty());
}
