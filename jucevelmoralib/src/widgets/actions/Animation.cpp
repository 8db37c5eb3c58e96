// The frame animation: its XML, its runs and its frames.

#include "jucevelmoralib/src/widgets/actions/Animation.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/widgets/GLAnimatedImage.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/Animation.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kAnimationSource = VELMORA_LOCATION;
} // namespace

#define ANIMATION_THROW(text) throw ::Velmora::CException((text), kAnimationSource, __LINE__)

namespace {

using XmlNode = rapidxml::xml_node<>;
using JuceVelmoraLib::AttributeReader;

constexpr const char* kStripAttribute = "img-path";

void SetSnapshotDrawing(SmartComponent& ioComponent, bool inOn)
{
    ioComponent.setBufferedToImage(inOn);
    ioComponent.repaint();
}

// Truncates a count computed in float: past int's range (a huge time over a tiny speed) it stands at
// the bound, and a NaN (a NaN speed from a signal) counts as 0, where a plain cast is undefined.
int Truncate(float inValue)
{
    if (std::isnan(inValue))
        return 0;
    constexpr float kLargest = 2147483520.0f; // the largest float below 2^31
    if (inValue >= kLargest)
        return std::numeric_limits<int>::max();
    if (inValue <= -kLargest)
        return std::numeric_limits<int>::min();
    return static_cast<int>(inValue);
}

} // namespace

std::unique_ptr<Animation> Animation::Create(const XmlNode& inNode, const std::string& inName,
                                             SmartComponent* inComponent, SShared& ioShared)
{
    const AttributeReader reader(inNode, ioShared);
    const XmlNode* style = reader.GetStyle();
    const auto& constants = ioShared.GetDoubleConstants();
    const int timeMs = XMLUtils::GetRequiredAttribute<int32_t>("time-ms", &inNode, style, constants,
                                                               std::numeric_limits<int32_t>::max(), {},
                                                               XMLUtils::ContextPrefix::kWhenNotEmpty);
    const int nbStep = XMLUtils::GetRequiredAttribute<int32_t>("nb-step", &inNode, style, constants,
                                                               std::numeric_limits<int32_t>::max(), {},
                                                               XMLUtils::ContextPrefix::kWhenNotEmpty);
    // 0 is a run of no time or of no frame (see the tick); a negative count means nothing.
    if (timeMs < 0 || nbStep < 0)
        ANIMATION_THROW("[Animation] " + inName + ": time-ms and nb-step must not be negative");
    XMLUtils::RequireAttribute("type", &inNode, style, {}, VELMORA_LOCATION, __LINE__);
    const std::string type = reader.Text("type");
    const std::string imgPath = reader.Text("img-path");
    std::string imgExt = ".png";
    if (!imgPath.empty())
    {
        // The extension and the easing are taken as written: the text constants serve the path and the type.
        if (reader.Has("img-ext"))
            imgExt = reader.Raw("img-ext");
        if (imgExt.empty() || imgExt.front() != '.')
            imgExt = "." + imgExt;
    }
    // Read in one fixed order: of two bad attributes the error names the one read first.
    const bool reverse = reader.Flag("reverse", false);
    RunFlags flags;
    flags.mResetStepAtEnd = reader.Flag("reset-step-at-end", true);
    // Fading gives the alpha ends their defaults.
    const bool fading = reader.Flag("alpha-fading", false);
    flags.mPreloadImages = reader.Flag("preload-images", true);
    flags.mDrawAsImage = reader.Flag("draw-as-image", false);
    const bool shows = type == "show";
    const float alphaBegin = reader.Number("alpha-begin", fading ? (shows ? 0.0f : 1.0f) : -1.0f);
    const float alphaEnd = reader.Number("alpha-end", fading ? (shows ? 1.0f : 0.0f) : -1.0f);
    const Easing::EasingType easing = Easing::GetEasingTypeFromString(reader.Raw("easing"));
    flags.mTrigOnSignal = reader.Flag("trig-on-signal", false);
    flags.mTrigEvenOnFirstTime = reader.Flag("trig-even-on-first-time", false);
    flags.mLoop = reader.Flag("loop", false);
    flags.mRealTime = reader.Flag("real-time", false);
    if ((type == "on" || type == "off") && dynamic_cast<ButtonBase*>(inComponent) == nullptr)
        throw CException(inName + " should be a button to have access to type on or off", "Create", __LINE__);
    auto animation = std::make_unique<Animation>(inName, inComponent, timeMs, nbStep, type, imgPath, imgExt, reverse,
                                                 alphaBegin, alphaEnd, easing, flags);
    if (!imgPath.empty() && !animation->RegisterStrip())
        ANIMATION_THROW("Can't find image strip " + imgPath + " for slider " + inComponent->getName().toStdString());
    return animation;
}

const SlotRow<Animation> Animation::kSlots[] = {
    {"TrigAnimation", &Animation::TrigAnimation},
    {"SetImgPath", &Animation::SetImgPathSlot},
    {"CancelAnimation", &Animation::CancelAnimation},
    {"ResetAnimationCancelled", &Animation::ResetAnimationCancelled},
    {"SetRelativeSpeed", &Animation::SetRelativeSpeedSlot},
    {"SetReversed", &Animation::SetReversedSlot},
    {"SetEnabled", &Animation::SetEnabled},
};

Animation::Animation(const std::string& inName, SmartComponent* inComponent, int inTimeMs, int inNbStep,
                     const std::string& inType, const std::string& inImgPath, const std::string& inImgExt,
                     bool inReverse, float inAlphaBegin, float inAlphaEnd, Easing::EasingType inEasing,
                     const RunFlags& inFlags)
    : ISmartComponentListener(inName),
      mComponent(inComponent),
      mTimeMs(std::max(0, inTimeMs)),
      mNbStep(std::max(0, inNbStep)),
      mType(inType),
      mImgPath(inImgPath),
      mImgExt(inImgExt),
      mReverse(inReverse),
      mAlphaBegin(inAlphaBegin),
      mAlphaEnd(inAlphaEnd),
      mEasing(inEasing),
      mFlags(inFlags),
      // Nothing else says what the component stood for before its first request.
      mState(inComponent != nullptr && inComponent->isVisible())
{
    if (mComponent != nullptr)
        mComponent->AddListener(this);
    RegisterSignal<void()>("AnimationStarted", e_void_void, &mAnimationStarted);
    RegisterSignal<void()>("AnimationLastStep", e_void_void, &mAnimationLastStep);
    RegisterSignal<void()>("AnimationEnded", e_void_void, &mAnimationEnded);
    RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void Animation::TrigAnimation()
{
    Trigger();
}

void Animation::SetImgPathSlot(const std::string& inPath)
{
    SetImgPath(inPath);
}

void Animation::CancelAnimation()
{
    mCancelled = true;
}

void Animation::ResetAnimationCancelled()
{
    mCancelled = false;
}

void Animation::SetRelativeSpeedSlot(double inSpeed)
{
    SetRelativeSpeed(inSpeed);
}

void Animation::SetReversedSlot(int inValue)
{
    SetReversed(inValue);
}

void Animation::SetEnabled(int inValue)
{
    mEnabled = inValue != 0;
}

Animation::~Animation()
{
    stopTimer();
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

bool Animation::RegisterStrip()
{
    return mComponent != nullptr && mComponent->SetImageStripAttribute(kStripAttribute, mImgPath + mImgExt);
}

int Animation::PeriodMs(float inSpeed) const
{
    // A single frame (or none) has no gap: its run lasts one period of the whole time. A time of 0
    // makes a period of 0, which the timer raises to 1 ms.
    const float gaps = static_cast<float>(std::max(1, mNbStep - 1));
    return Truncate(static_cast<float>(mTimeMs) / (gaps * inSpeed));
}

int Animation::ElapsedMs() const
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(mClock() - mStartTime).count());
}

bool Animation::onSmartComponentVisibilityChangeRequested(SmartComponent*, bool inVisible)
{
    if (!mEnabled)
        return true;
    if (!mSeenFirstRequest)
    {
        mSeenFirstRequest = true;
        if (!mFlags.mTrigEvenOnFirstTime)
        {
            mState = inVisible;
            return true;
        }
    }
    if (inVisible == mState)
        return false;
    if (!mFlags.mTrigOnSignal)
        return Start(inVisible);
    mPendingState = inVisible;
    if ((mType == "hide" && inVisible) || (mType == "show" && !inVisible))
    {
        mState = inVisible;
        return true;
    }
    return false;
}

bool Animation::Start(bool inVisible)
{
    if (!mEnabled || mComponent == nullptr)
        return false;
    if (mCancelled)
    {
        mCancelled = false;
        return false;
    }
    mState = inVisible;
    VLOG("gui", CLog::kNotice, "I'm visible ", mState ? 1 : 0, " :", mComponent->getName().toStdString(),
         " for animation ", GetListenerName());
    mStep = 0;
    mStartTime = mClock();
    mRestartPending = false;
    stopTimer();
    mRunning = false;
    if (inVisible)
    {
        mComponent->juce::Component::setVisible(true);
        if (mType == "hide")
            return true;
        if (mType != "show")
            return false;
    }
    else if (mType != "hide")
        return true;
    PreloadImages();
    if (mFlags.mDrawAsImage)
        SetSnapshotDrawing(*mComponent, true);
    mRunning = true;
    mAnimationStarted();
    if (mRelativeSpeed != 0.0f)
    {
        const bool outer = std::exchange(mInFirstTick, true);
        timerCallback();
        mInFirstTick = outer;
    }
    return false;
}

void Animation::PreloadImages()
{
    if (!mFlags.mPreloadImages || mComponent == nullptr)
        return;
    for (int frame = 1; frame <= mNbStep && !mImgPath.empty(); ++frame)
        mComponent->GetImageFromStrip(kStripAttribute, frame);
}

void Animation::Trigger()
{
    if (mFlags.mTrigOnSignal)
        Start(mPendingState);
}

void Animation::onSmartComponentToggled(SmartComponent* inComponent)
{
    const auto* button = dynamic_cast<ButtonBase*>(inComponent);
    if (button == nullptr || inComponent != mComponent)
        return;
    if ((button->IsToggled() && mType == "on") || (!button->IsToggled() && mType == "off"))
    {
        mStep = 0;
        mStartTime = mClock();
        stopTimer();
        mRunning = true;
        timerCallback();
    }
}

void Animation::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent != mComponent)
        return;
    stopTimer();
    mRunning = false;
    mComponent = nullptr;
}

void Animation::ShowFrame(int inStep)
{
    const int frame = (mReverse ? mNbStep - 1 - inStep : inStep) + 1;
    ShowImage(mComponent->GetImageFromStrip(kStripAttribute, frame));
    mShownFrame = frame;
}

void Animation::ShowImage(const juce::Image& inImage)
{
    // The OpenGL image draws its own frames: each one it is given is uploaded once and then reused.
    if (auto* image = dynamic_cast<GLAnimatedImage*>(mComponent))
        image->SetBackgroundImage(inImage, false);
    else
        mComponent->SetReplacementImage(inImage);
}

void Animation::timerCallback()
{
    if (mComponent == nullptr)
    {
        stopTimer();
        return;
    }
    if (mRestartPending)
    {
        Start(mState);
        return;
    }
    // In real time a run of no time is always past its end: rather than a frame over a zero time,
    // it stands at its last frame at once and ends in the same tick. Without frames every run ends
    // at its first tick.
    const bool instant = mFlags.mRealTime && mTimeMs == 0;
    int step = mStep;
    if (instant)
        step = std::max(0, mNbStep - 1);
    else if (mFlags.mRealTime)
        step = Truncate(static_cast<float>(mNbStep) * static_cast<float>(ElapsedMs()) / static_cast<float>(mTimeMs));
    if (step >= mNbStep)
    {
        EndRun();
        return;
    }
    if (step == mNbStep - 1)
        mAnimationLastStep();
    if (mAlphaBegin >= 0.0f && mAlphaEnd >= 0.0f)
    {
        const float amount = mNbStep > 1 ? mAlphaBegin + (mAlphaEnd - mAlphaBegin) * static_cast<float>(step) /
                                                             static_cast<float>(mNbStep - 1)
                                         : mAlphaEnd;
        mComponent->setAlpha(Easing::Apply(mEasing, amount));
    }
    if (!mImgPath.empty() && !mFlags.mDrawAsImage)
        ShowFrame(step);
    mComponent->repaint();
    mStep = step + 1;
    if (instant)
    {
        EndRun();
        return;
    }
    if (mSpeedSet)
        mStartTime = mClock();
    // A run started while paused (a button toggle) stays paused until a speed resumes it.
    if (mRelativeSpeed == 0.0f)
        stopTimer();
    else
        startTimer(PeriodMs(mRelativeSpeed));
}

void Animation::EndRun()
{
    mRunning = false;
    mAnimationEnded();
    if (mFlags.mResetStepAtEnd)
        mStep = 0;
    if (mFlags.mDrawAsImage)
        SetSnapshotDrawing(*mComponent, false);
    stopTimer();
    if (!mState)
        mComponent->juce::Component::setVisible(false);
    // A run that ends within the tick its start made (no frame, or no time in real time) would start
    // again inside that start, without end: it starts again one period later instead.
    if (mFlags.mLoop && mInFirstTick)
    {
        mRestartPending = true;
        mRunning = true;
        startTimer(PeriodMs(mRelativeSpeed));
    }
    else if (mFlags.mLoop)
        Start(mState);
    else if (mFlags.mResetStepAtEnd)
    {
        ShowImage({});
        mShownFrame = 0;
        mComponent->repaint();
    }
}

void Animation::SetImgPath(const std::string& inPath)
{
    mImgPath = inPath;
    if (mComponent == nullptr)
        return;
    if (inPath.empty() || !RegisterStrip())
        VLOG("gui", CLog::kError, "Can't find image strip ", inPath, " for slider ",
             mComponent->getName().toStdString());
    // Without frames there is none to show: the component keeps its image.
    if (inPath.empty() || mFlags.mDrawAsImage || mNbStep == 0)
        return;
    // After a run that keeps its step the counter stands one past the strip: the new strip shows its
    // last frame then, not a missing one that would blank the component.
    ShowFrame(std::clamp(mStep, 0, mNbStep - 1));
    mComponent->repaint();
}

void Animation::SetRelativeSpeed(double inSpeed)
{
    mSpeedSet = true;
    if (inSpeed == 0.0)
    {
        stopTimer();
        mRelativeSpeed = 0.0f;
        return;
    }
    const float old = mRelativeSpeed;
    mRelativeSpeed = static_cast<float>(inSpeed);
    // Only a run is retimed or resumed: an animation at rest keeps the speed for its next run, rather
    // than play its frames again unasked.
    if (!mRunning)
        return;
    if (old == 0.0f)
        timerCallback();
    else
    {
        // In 64 bits: a period at int's bound (a tiny speed) minus the time must not overflow.
        const int64_t wait = int64_t{PeriodMs(mRelativeSpeed)} - ElapsedMs();
        startTimer(static_cast<int>(std::clamp<int64_t>(wait, 1, std::numeric_limits<int>::max())));
    }
}

void Animation::SetReversed(int inValue)
{
    const bool reversed = inValue > 0;
    if (reversed == mReverse)
        return;
    mReverse = reversed;
    // A run past its last frame (or one without frames) has nothing to mirror: it ends at its next
    // tick, rather than go on from a frame outside the strip. A paused run is mirrored too: starting
    // it again would drop what it plays for (a hide run's hiding).
    if (!mRunning)
        Start(true);
    else if (mStep < mNbStep)
        mStep = mNbStep - 1 - mStep;
}

} // namespace Velmora::DeclarativeUI

#undef ANIMATION_THROW
