#include "jucevelmoralib/src/widgets/sliders/features/AutoFade.h"

#include "basictools/expression/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

namespace {
constexpr int kFadeTickMs = 17;

// A time is a literal expression (no constants), whole milliseconds within 32 bits.
JuceVelmoraLib::AttributeTextParser<uint32_t> MillisecondsText()
{
    return {[](const std::string& inText, const std::string&, std::string_view)
            {
                const double number = ArithmeticExpression::Evaluate(inText, DoubleConstantTable());
                return static_cast<uint32_t>(std::clamp(std::trunc(number), 0.0, static_cast<double>(UINT32_MAX)));
            },
            true};
}
} // namespace

WithAutoFade::FadeTimer::FadeTimer(SmartComponent& ioComponent, int64_t inFadeInMs, int64_t inIdleMs,
                                   int64_t inFadeOutMs, bool inHideWhenTransparent, SteadyClock inNow)
    : mFadeInMs(inFadeInMs),
      mIdleMs(inIdleMs),
      mFadeOutMs(inFadeOutMs),
      mHideWhenTransparent(inHideWhenTransparent),
      mComponent(ioComponent),
      mNow(std::move(inNow))
{
}

int64_t WithAutoFade::FadeTimer::ElapsedMs(TimePoint inSince) const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(mNow() - inSince).count();
}

void WithAutoFade::FadeTimer::StartFadeIn()
{
    // A fade-in is activity: the idle time counts from here.
    mFadeInStart = mLastActivity = mNow();
    mFadingIn = true;
    mFadingOut = false;
    startTimer(kFadeTickMs);
    if (mHideWhenTransparent)
        mComponent.setVisible(true);
}

void WithAutoFade::FadeTimer::NotifyActivity()
{
    mLastActivity = mNow();
    if (!mFadingOut)
        return;
    if (!isTimerRunning())
    {
        StartFadeIn();
        return;
    }
    // Resume at the current opacity: the fade-in start lies as far back as the opacity reached.
    // A fade-out of 0 ms counts as complete.
    const double done =
        mFadeOutMs > 0 ? std::min(1.0, static_cast<double>(ElapsedMs(mFadeOutStart)) / static_cast<double>(mFadeOutMs))
                       : 1.0;
    mFadingIn = true;
    mFadingOut = false;
    mFadeInStart =
        mLastActivity -
        std::chrono::milliseconds(static_cast<int64_t>(std::llround(static_cast<double>(mFadeInMs) * (1.0 - done))));
}

void WithAutoFade::FadeTimer::SetForced(bool inOn)
{
    if (!inOn)
    {
        mForced = false;
        return;
    }
    mLastActivity = mNow();
    mForced = true;
    if (mFadingOut && isTimerRunning())
        NotifyActivity();
    else if (!isTimerRunning())
        StartFadeIn();
}

void WithAutoFade::FadeTimer::timerCallback()
{
    if (mFadingIn)
    {
        const int64_t elapsed = ElapsedMs(mFadeInStart);
        // 0 ms fades are instant, never 0 / 0.
        if (mFadeInMs <= 0 || elapsed > mFadeInMs)
        {
            mFadingIn = false;
            mComponent.SetAlpha(true, 1.0f);
            startTimer(static_cast<int>(std::clamp<int64_t>(mIdleMs, 1, INT32_MAX)));
        }
        else
        {
            mComponent.SetAlpha(true, static_cast<float>(elapsed) / static_cast<float>(mFadeInMs));
        }
    }
    else if (mFadingOut)
    {
        const int64_t elapsed = ElapsedMs(mFadeOutStart);
        if (mFadeOutMs <= 0 || elapsed > mFadeOutMs)
        {
            mFadingOut = false;
            mComponent.SetAlpha(true, 0.0f);
            if (mHideWhenTransparent)
                mComponent.setVisible(false);
            stopTimer();
        }
        else
        {
            mComponent.SetAlpha(true, 1.0f - static_cast<float>(elapsed) / static_cast<float>(mFadeOutMs));
        }
    }
    else if (ElapsedMs(mLastActivity) > mIdleMs && !mForced)
    {
        mFadingOut = true;
        mFadeOutStart = mNow();
        startTimer(kFadeTickMs);
    }
}

const JuceVelmoraLib::AttributeTable<WithAutoFade>& WithAutoFade::AutoFadeTable()
{
    using F = WithAutoFade;
    using Flags = JuceVelmoraLib::AttributeRowFlags;
    constexpr Flags kKeep = Flags::KeepWhenAbsent;
    static const JuceVelmoraLib::AttributeTable<F> table{
        {"fade-in-time-ms", &F::mFadeInMs, MillisecondsText(), 100u, kKeep},
        // Without its own, the idle time is the fade-in time (see SetAttributes).
        {"idle-time-ms", &F::mIdleMs, MillisecondsText(), 100u, kKeep},
        {"fade-out-time-ms", &F::mFadeOutMs, MillisecondsText(), 100u, kKeep},
        // Read as a literal number in the XML build, where any other than 0 hides.
        {"hide-when-transparent", &F::mHideWhenTransparent, JuceVelmoraLib::AttributeParse::Flag, false,
         Flags::MapOnly},
    };
    return table;
}

void WithAutoFade::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    AutoFadeTable().EnterInto(ioMap);
}

void WithAutoFade::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string&, SShared& ioShared,
                                 const SParameterAttribute&)
{
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    AutoFadeTable().Read(read, *this);
    if (!read.Has("idle-time-ms"))
        mIdleMs = mFadeInMs;
    if (const auto hide = read.LiteralNumber("hide-when-transparent"))
        mHideWhenTransparent = *hide != 0.0;

    ISlider& slider = GetSlider();
    mFadeTimer = std::make_unique<FadeTimer>(slider, mFadeInMs, mIdleMs, mFadeOutMs, mHideWhenTransparent, mNow);
    // The timer's state belongs to the message thread; a call from elsewhere is posted there, and
    // dropped if the slider is gone by then.
    slider.RegisterSlot("SetForceFadeIn", e_void_int,
                        std::function<void(int)>(
                            [this, alive = juce::Component::SafePointer<juce::Component>(&slider)](int inOn)
                            {
                                const auto apply = [this, alive, inOn]
                                {
                                    if (alive != nullptr && mFadeTimer != nullptr)
                                        mFadeTimer->SetForced(inOn != 0);
                                };
                                if (juce::MessageManager::existsAndIsCurrentThread())
                                    apply();
                                else
                                    juce::MessageManager::callAsync(apply);
                            }));
    slider.SetAlpha(true, 0.0f);
}

void WithAutoFade::UpdateFromParam(uint32_t inParamId)
{
    ISlider& slider = GetSlider();
    const uint32_t painted = slider.GetParamIdFromIdx(static_cast<int32_t>(slider.mParamIdxToPaint));
    const float value = slider.GetSliderValue(painted);
    const uint32_t previous = std::exchange(mLastParamId, inParamId);
    if (value != mLastValue && painted == previous && mFadeTimer != nullptr)
    {
        if (mFadeTimer->isTimerRunning())
            mFadeTimer->NotifyActivity();
        else
            mFadeTimer->StartFadeIn();
    }
    mLastValue = value;
}

} // namespace Velmora::DeclarativeUI
