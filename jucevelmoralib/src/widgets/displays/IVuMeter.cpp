#include "jucevelmoralib/src/widgets/displays/VuMeters.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"

#include <cfloat>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/IVuMeter.cpp"

namespace Velmora::JuceVelmoraLib {

using JuceVelmoraLib::AttributeReader;

namespace {

// A time in milliseconds as 40 ms ticks, cut toward zero.
int TicksOf(double inMilliseconds)
{
    return static_cast<int>(XMLUtils::TruncateToInt32(inMilliseconds * 0.025));
}

} // namespace

float DisplayValueOf(const MappingTools::PotardMappingVariant& inMapping, float inValue) noexcept
{
    float v = std::isnan(inValue) ? 0.0f : inValue;
    if (inMapping.IsFlipped())
        v = 1.0f - v;
    const float mapped = inMapping.GetMapping().Map(std::clamp(v, 0.0f, 1.0f));
    return inMapping.HasOwnRange() ? mapped : inMapping.GetMin() + (inMapping.GetMax() - inMapping.GetMin()) * mapped;
}

float NormalisedPositionOf(const MappingTools::PotardMappingVariant& inMapping, float inValue) noexcept
{
    float t = inValue;
    if (!inMapping.HasOwnRange())
    {
        const float lo = std::min(inMapping.GetMin(), inMapping.GetMax());
        const float hi = std::max(inMapping.GetMin(), inMapping.GetMax());
        t = std::clamp(t, lo, hi);
        t = inMapping.GetMax() == inMapping.GetMin()
                ? 0.0f
                : (t - inMapping.GetMin()) / (inMapping.GetMax() - inMapping.GetMin());
    }
    float position = inMapping.GetMapping().InverseMap(t);
    if (inMapping.IsFlipped())
        position = 1.0f - position;
    return std::clamp(position, 0.0f, 1.0f);
}

IVuMeter::IVuMeter(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

uint32_t IVuMeter::ReadParamId(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    return DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param").mParamId;
}

void IVuMeter::SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    mVertical = !read.Flag("horizontal", !mVertical);
    // Times in milliseconds, counted in timer ticks.
    mReleaseTicks = TicksOf(read.Double("release-time", 400.0));
    mPeakReleaseTicks = TicksOf(read.Double("peak-release-time", mReleaseTicks * 40.0));
    mPeakHoldTicks = TicksOf(read.Double("peak-hold-time", 400.0));
    mPeakCursorSize = XMLUtils::TruncateToInt32(read.Double("peak-cursor-size", mPeakCursorSize));
    mInfinitePeak = read.Flag("infinite-peak", mInfinitePeak);
    mPeakColour = read.Has("peak-color") ? std::optional<juce::Colour>(read.Colour("peak-color", {})) : std::nullopt;
    mShowPeak = mPeakHoldTicks > 0 && mPeakCursorSize > 0;
    mInvert = read.Flag("invert", mInvert);
    const std::string mapping = read.Text("vu-mapping", "ppm");
    if (mapping == "ppm")
        mMappingKind = MappingKind::Ppm;
    else if (mapping == "param")
        mMappingKind = MappingKind::Param;
    else
        throw CException("vu-mappingargument for component " + getName().toStdString() +
                             "is not a valid vu-meter mapping.",
                         VELMORA_LOCATION, 194);
}

float IVuMeter::LevelToPosition(float inLevel) noexcept
{
    // A NaN level reads as silence.
    if (!(inLevel > 0.00031622776f))
        return 0.0f;
    const float l = std::log10(inLevel);
    if (inLevel > 0.1f)
        return 0.5f * l + 1.0f;
    if (inLevel > 0.031622775f)
        return 0.4f * l + 0.9f;
    if (inLevel > 0.01f)
        return 0.3f * l + 0.75f;
    if (inLevel > 0.0031622776f)
        return 0.15f * l + 0.45f;
    if (inLevel > 0.001f)
        return 0.05f * l + 0.2f;
    return 0.1f * l + 0.35f;
}

float IVuMeter::ThresholdToPosition(float inThreshold)
{
    if (mMappingKind == MappingKind::Ppm)
    {
        const float level = std::exp2(0.1660964f * inThreshold);
        if (!(level > 0.00031622776f))
            return 0.0f;
        if (level > 0.1f)
            return 1.0f + 0.025f * inThreshold;
        if (level > 0.031622775f)
            return 0.9f + 0.02f * inThreshold;
        if (level > 0.01f)
            return 0.75f + 0.015f * inThreshold;
        if (level > 0.0031622776f)
            return 0.45f + 0.0075f * inThreshold;
        if (level > 0.001f)
            return 0.2f + 0.0025f * inThreshold;
        return 0.35f + 0.005f * inThreshold;
    }
    return NormalisedPositionOf(GetParamController().GetPotardMapping(), inThreshold);
}

void IVuMeter::OnParamChanged(uint32_t /*inParamId*/)
{
    const float value = GetParamController().GetValue();
    const float safe = std::isnan(value) ? 0.0f : value;
    mTarget = mMappingKind == MappingKind::Ppm ? LevelToPosition(safe) : safe;
    if (!IsAnimated())
        Tick();
    else if (!isTimerRunning() && !IsAtRest())
        startTimer(kTickMs);
}

bool IVuMeter::IsAnimated() const noexcept
{
    return mReleaseTicks > 0 || mShowPeak;
}

bool IVuMeter::IsAtRest() const noexcept
{
    // Neither the bar nor the peak marker would move on the next tick, and a peak resting on the
    // level has its hold armed (a peak that fell onto the level arms it one tick later), so that
    // the next drop holds the peak as a running timer would.
    if (mDisplayed != mTarget)
        return false;
    if (!mShowPeak || mInfinitePeak)
        return true;
    return mPeak == mTarget && mPeakHoldCountdown == mPeakHoldTicks;
}

void IVuMeter::RepaintIfShowing(bool inPeak, float inOld, float inNew)
{
    if (isShowing() && NeedsRepaint(inPeak, inOld, inNew))
        RepaintPaintArea();
}

void IVuMeter::Tick()
{
    const float oldDisplayed = mDisplayed;
    float displayed = mTarget;
    if (mDisplayed > mTarget && mReleaseTicks > 0)
    {
        const float d = mDisplayed - 1.0f / static_cast<float>(mReleaseTicks);
        displayed = d < mTarget ? mTarget : (d > 1.0f ? 1.0f : d);
    }
    mDisplayed = displayed;
    OnDisplayedValueChanged();
    if (auto* signal = GetValueSignal())
        (*signal)(static_cast<double>(mDisplayed));
    RepaintIfShowing(false, oldDisplayed, mDisplayed);
    if (!mShowPeak)
    {
        if (IsAtRest())
            stopTimer();
        return;
    }
    const float oldPeak = mPeak;
    if (mPeak > mTarget)
    {
        if (mInfinitePeak)
        {
        }
        else if (mPeakHoldCountdown > 0)
            --mPeakHoldCountdown;
        else if (mPeakReleaseTicks > 0)
        {
            const float p = mPeak - 1.0f / static_cast<float>(mPeakReleaseTicks);
            mPeak = p < mTarget ? mTarget : (p > 1.0f ? 1.0f : p);
        }
        else
            mPeak = mTarget;
    }
    else
    {
        mPeak = mTarget;
        mPeakHoldCountdown = mPeakHoldTicks;
    }
    OnPeakValueChanged();
    RepaintIfShowing(true, oldPeak, mPeak);
    // The 40 ms tick runs while something moves; the next level change starts it again.
    if (IsAtRest())
        stopTimer();
}

void IVuMeter::InitAfterBuild()
{
    const int length = mVertical ? getHeight() : getWidth();
    mPeakCursorRelativeSize = length > 0 ? static_cast<float>(mPeakCursorSize) / static_cast<float>(length) : 0.0f;
    if (IsAnimated())
        startTimer(kTickMs);
}

} // namespace Velmora::JuceVelmoraLib
