#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowserTimer.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr int kAlignedFromMs = 1000;

// The wait from inNow to the next multiple of inInterval, a whole interval more when that is
// under a tenth of it (a tick a moment early must not bring a second one right after).
int UntilNextMultiple(juce::uint32 inNow, int inInterval) noexcept
{
    const auto interval = static_cast<juce::uint32>(inInterval);
    const auto wait = static_cast<int>(interval - inNow % interval);
    return wait < inInterval / 10 ? wait + inInterval : wait;
}

// The status timers of one interval, of every instance in the process: one JUCE timer ticks on
// whole multiples of the interval of the millisecond counter and calls them all in one callback.
// With a timer each, the instances' ticks came due a millisecond apart now and then, and JUCE ran
// them in two dispatches, which a busy machine set tens of milliseconds apart. Held by its
// members; the last one to go ends it. Message thread.
class AlignedTicker final : private juce::Timer
{
public:
    using Tick = std::function<void()>;

    explicit AlignedTicker(int inIntervalMs) : mInterval(inIntervalMs) {}
    ~AlignedTicker() override { stopTimer(); }

    static std::shared_ptr<AlignedTicker> For(int inIntervalMs)
    {
        std::weak_ptr<AlignedTicker>& slot = Tickers()[inIntervalMs];
        std::shared_ptr<AlignedTicker> ticker = slot.lock();
        if (ticker == nullptr)
        {
            ticker = std::make_shared<AlignedTicker>(inIntervalMs);
            slot = ticker;
        }
        return ticker;
    }

    int GetInterval() const noexcept { return mInterval; }

    // Joining a running ticker keeps its phase: the member's first tick is the others' next one.
    void Add(const void* inMember, Tick inTick)
    {
        mMembers.push_back({inMember, ++mJoins, std::move(inTick)});
        if (!isTimerRunning())
            StartAligned();
    }
    void Remove(const void* inMember)
    {
        std::erase_if(mMembers, [inMember](const Member& inEntry) { return inEntry.mOwner == inMember; });
        if (mMembers.empty())
            stopTimer();
    }

private:
    struct Member
    {
        const void* mOwner;
        uint64_t mJoin; // one number per joining: a member that left and joined again is not called twice
        Tick mTick;
    };

    static std::map<int, std::weak_ptr<AlignedTicker>>& Tickers()
    {
        static std::map<int, std::weak_ptr<AlignedTicker>> sTickers;
        return sTickers;
    }

    void StartAligned() { startTimer(UntilNextMultiple(juce::Time::getMillisecondCounter(), mInterval)); }

    void timerCallback() override
    {
        // The next tick is set from this one's time: late ticks do not carry the phase away.
        StartAligned();
        // A member may leave, join again or end another member from its tick; the last one may
        // end this ticker, which the copy keeps until the round is over.
        const std::shared_ptr<AlignedTicker> self = Tickers()[mInterval].lock();
        std::vector<uint64_t> round;
        round.reserve(mMembers.size());
        for (const Member& member : mMembers)
            round.push_back(member.mJoin);
        for (const uint64_t join : round)
        {
            const auto found = std::find_if(mMembers.begin(), mMembers.end(),
                                            [join](const Member& inEntry) { return inEntry.mJoin == join; });
            if (found != mMembers.end())
            {
                const Tick tick = found->mTick;
                tick();
            }
        }
        if (mMembers.empty())
            stopTimer();
    }

    const int mInterval;
    uint64_t mJoins = 0;
    std::vector<Member> mMembers;
};

// The status timer at a second or more ticks with every other instance's of the same interval (see
// AlignedTicker), so that JUCE's timer thread and the message thread wake once for all of them,
// not once for each; other timers keep their whole wait.
class MessageLoopTimer final : private juce::MultiTimer
{
public:
    explicit MessageLoopTimer(PresetBrowserController& ioController) : mController(ioController) {}
    ~MessageLoopTimer() override { LeaveTicker(); }

    void Set(int inTimerId, int inIntervalMs)
    {
        const bool status = inTimerId == PresetBrowserController::kStatusTimer;
        if (status)
        {
            if (inIntervalMs >= kAlignedFromMs)
            {
                stopTimer(inTimerId);
                JoinTicker(inIntervalMs);
                return;
            }
            LeaveTicker();
        }
        if (inIntervalMs <= 0)
            stopTimer(inTimerId);
        else
            startTimer(inTimerId, inIntervalMs);
    }

private:
    void JoinTicker(int inIntervalMs)
    {
        if (mTicker != nullptr && mTicker->GetInterval() == inIntervalMs)
            return;
        LeaveTicker();
        mTicker = AlignedTicker::For(inIntervalMs);
        mTicker->Add(this, [this] { mController.timerCallback(PresetBrowserController::kStatusTimer); });
    }
    void LeaveTicker()
    {
        if (mTicker == nullptr)
            return;
        mTicker->Remove(this);
        mTicker.reset();
    }

    void timerCallback(int inTimerId) override { mController.timerCallback(inTimerId); }

    PresetBrowserController& mController;
    std::shared_ptr<AlignedTicker> mTicker;
};

} // namespace

void DriveTimersFromMessageLoop(PresetBrowserController& ioController)
{
    auto timer = std::make_shared<MessageLoopTimer>(ioController);
    ioController.SetTimerDriver([timer](int inTimerId, int inIntervalMs) { timer->Set(inTimerId, inIntervalMs); });
}

} // namespace Velmora::JuceVelmoraLib
