#include "jucevelmoralib/src/widgets/displays/VuMeters.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"

#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/VuMeter.cpp"

namespace Velmora::JuceVelmoraLib {

using JuceVelmoraLib::AttributeReader;

namespace {

constexpr std::string_view kSource = VELMORA_LOCATION;

int StripSlot(int inCount, float inPosition)
{
    if (inCount <= 0)
        return -1;
    return ImageVuMeter::FrameFor(inCount, inPosition) - 2;
}

} // namespace

VuMeter::VuMeter(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

std::unique_ptr<VuMeter> VuMeter::Create(const XmlNode& inNode, const std::string& inName,
                                         DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    // This element's booleans are literal: "0", "1", "true" or "false", no constant.
    const bool horizontal = read.StrictFlag("horizontal", false);
    const bool invert = read.StrictFlag("invert", false);
    const bool goBack = read.StrictFlag("go-back-to-zero", true);
    const int timeToZero = read.Integer("time-to-zero", 400);
    const bool showPeak = read.StrictFlag("show-peak", false);
    int cursor = 3;
    int timeShowPeak = 400;
    if (read.Has("show-peak"))
    {
        cursor = read.Integer("peak-cursor-size", 3);
        timeShowPeak = read.Integer("time-show-peak", 400);
    }
    const int edge = read.Integer("edge-size", 4);
    const bool useMapping = read.StrictFlag("use-param-mapping", false);
    const std::string foreground = read.Text("fg-image");
    const uint32_t param = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param").mParamId;
    const int count = read.Integer("image-nb", foreground.empty() ? 0 : 1);
    std::string peak = read.Text("peak-image");
    const int overlap = read.Integer("peak-image-overlap", 0);

    auto meter = std::make_unique<VuMeter>(inName, ioShared.GetParameterControllerGenerator(), param);
    meter->mVertical = !horizontal;
    meter->mInvert = invert;
    meter->mGoBackToZero = goBack;
    meter->mTimeToZeroTicks = timeToZero / 40;
    meter->mShowPeak = showPeak;
    meter->mPeakCursorSize = cursor;
    meter->mTimeShowPeakTicks = timeShowPeak / 40;
    meter->mImageCount = count;
    meter->mUseParamMapping = useMapping;
    meter->mEdgeSize = edge;
    if (!foreground.empty())
    {
        if (count > 1 && !meter->SetImageStripAttribute("fg-image", foreground))
            throw CException("Can't find image strip " + foreground + " for vumeter " + inName, kSource, 383);
        if (count <= 1 && !meter->SetImageAttribute("fg-image", foreground, true))
            throw CException("Can't find image " + foreground + " for vumeter " + inName, kSource, 379);
    }
    if (peak.empty())
    {
        if (count >= 2 && GetFileExtension(foreground) == ".astr")
            peak = foreground + "[" + std::to_string(count) + "]";
        else
            peak = ImageVuMeter::DerivePeakName(foreground, count);
    }
    if (!peak.empty())
    {
        if (meter->SetImageAttribute("peak-image", peak, true))
            meter->mPeakFrames.clear();
        else if (count < 2 || !meter->SetImageStripAttribute("peak-image", peak))
            throw CException("Can't find image " + peak + " for vumeter " + inName, kSource, 427);
        else
        {
            std::vector<juce::Image> frames;
            for (int k = 1; k <= count - 1; ++k)
                frames.push_back(meter->GetImageFromStrip("peak-image", k));
            meter->mPeakFrames = ImageVuMeter::LayOutPeakStack(frames, meter->mVertical, overlap);
        }
    }
    if (read.Has("edge-color"))
        meter->mEdgeColour = read.Colour("edge-color", meter->mEdgeColour);
    if (meter->mGoBackToZero || meter->mShowPeak)
        meter->startTimer(40);
    return meter;
}

void VuMeter::InitAfterBuild()
{
    const int length = mVertical ? getHeight() : getWidth();
    mPeakCursorRelativeSize = length > 0 ? static_cast<float>(mPeakCursorSize) / static_cast<float>(length) : 0.0f;
}

float VuMeter::MappedLevel()
{
    DeclarativeUI::IParameterController& controller = GetParamController();
    const float value = controller.GetValue();
    if (!mUseParamMapping)
        return IVuMeter::LevelToPosition(value);
    const MappingTools::PotardMappingVariant mapping = controller.GetPotardMapping();
    const float range = mapping.GetMax() - mapping.GetMin();
    return range != 0.0f ? DisplayValueOf(mapping, value) / range : 0.0f;
}

void VuMeter::OnParamChanged(uint32_t /*inParamId*/)
{
    if (mShowPeak)
        mTarget = MappedLevel();
    Step(false);
}

void VuMeter::RepaintIfShowing()
{
    if (isShowing())
        RepaintPaintArea();
}

void VuMeter::Step(bool inFromTimer)
{
    const int n = mImageCount;
    const int t = mTimeToZeroTicks;
    const int s = mTimeShowPeakTicks;
    bool repaint = false;
    const float before = mDisplayed;
    if (mShowPeak)
        mDisplayed = mTarget >= mDisplayed ? mTarget : mDisplayed + 0.2f * (mTarget - mDisplayed);
    if (n > 1)
    {
        const int frame = ImageVuMeter::FrameFor(n, mDisplayed);
        if (frame != mFgFrame)
        {
            mFgFrame = frame;
            repaint = true;
        }
    }
    else if (std::abs(before - mDisplayed) > 0.00001f)
        repaint = true;
    if (mShowPeak)
    {
        if (mDisplayed > mPeak)
        {
            mPeak = std::clamp(mDisplayed, 0.0f, 1.0f);
            mPeakFrame = StripSlot(n, mPeak);
            mPeakCountdown = t + s;
        }
        mFallStep = mPeak - mDisplayed;
        if (t > 0)
            mFallStep /= static_cast<float>(mPeakCountdown < 1 ? 1 : std::min(t, mPeakCountdown));
    }
    if (inFromTimer)
    {
        --mCountdown;
        --mPeakCountdown;
    }
    const float d0 = mDisplayed;
    const float level = MappedLevel();
    bool skipRepaintCheck = false;
    const auto fall = [&]
    {
        mDisplayed -= mFallStep;
        if (mDisplayed < 0.0f)
        {
            mDisplayed = 0.0f;
            mCountdown = -1;
        }
    };
    if (mGoBackToZero)
    {
        if (level > mDisplayed)
        {
            mDisplayed = level;
            mCountdown = t;
            mFallStep = level / static_cast<float>(t > 0 ? t : 1);
            if (t < 0)
                skipRepaintCheck = true;
            else
                fall();
        }
        else if (mCountdown >= 0)
            fall();
        else
            skipRepaintCheck = true;
    }
    else
        mDisplayed = level;
    if (!skipRepaintCheck && std::abs(d0 - mDisplayed) > 0.00001f)
        repaint = true;
    if (mShowPeak && mPeakCountdown >= 0 && mPeakCountdown <= t)
    {
        const float oldPeak = mPeak;
        mPeak -= mFallStep;
        if (mPeak > 0.0f && mPeakCountdown == 0)
        {
            mFallStep = (mPeak - mDisplayed) / static_cast<float>(t > 0 ? t : 1);
            mPeakCountdown = 1;
        }
        else if (mPeak <= 0.0f)
        {
            mPeak = 0.0f;
            mPeakCountdown = -1;
        }
        if (n > 1)
        {
            const int slot = StripSlot(n, mPeak);
            if (slot != mPeakFrame)
            {
                mPeakFrame = slot;
                repaint = true;
            }
        }
        else if (std::abs(oldPeak - mPeak) > 0.00001f)
            repaint = true;
    }
    if (repaint)
        RepaintIfShowing();
}

void VuMeter::LayoutChildren()
{
    for (size_t k = 0; k < mPeakFrames.size(); ++k)
        mPeakFrames[k].mImage = GetImageFromStrip("peak-image", static_cast<int>(k) + 1);
    mEdgePixels = std::max(1, static_cast<int>(static_cast<float>(mEdgeSize) * GetScale()));
}

void VuMeter::PaintBackground(juce::Graphics& ioGraphics)
{
    const int w = getWidth();
    const int h = getHeight();
    const float p = std::clamp(mPeak, 0.0f, 1.0f);
    const int n = mImageCount;
    const juce::Rectangle<int> area =
        n > 1 ? juce::Rectangle<int>(0, 0, w, h) : ImageVuMeter::LevelArea(w, h, mDisplayed, mVertical, mInvert);
    const juce::Image image = n >= 2 ? GetImageFromStrip("fg-image", mFgFrame) : GetImage("fg-image");
    const juce::Colour background = GetCurrentDrawable()->GetBackground().GetColour();
    if (!image.isNull())
    {
        SmartComponent::PaintBackground(ioGraphics);
        ImageVuMeter::DrawProportionally(ioGraphics, image, area, w, h);
    }
    else
    {
        ioGraphics.setColour(background);
        ioGraphics.fillRect(area);
        if (mEdgeColour.getAlpha() != 0)
        {
            ioGraphics.setColour(mEdgeColour);
            if (mVertical)
                ioGraphics.fillRect(area.getX(), mInvert ? area.getBottom() - mEdgePixels : area.getY(), w,
                                    mEdgePixels);
            else
                ioGraphics.fillRect(mInvert ? area.getX() : area.getRight() - mEdgePixels, 0, mEdgePixels, h);
        }
    }
    if (!mShowPeak || !(p > mDisplayed))
        return;
    // Placed as the image meter places it; without any peak image the marker takes the bar's colour.
    ImageVuMeter::PaintPeak(ioGraphics,
                            {mPeakFrames, mPeakFrames.empty() ? GetImage("peak-image") : juce::Image(), n, mPeakFrame,
                             mFgFrame, mPeakCursorRelativeSize, mVertical, background},
                            w, h, p);
}

} // namespace Velmora::JuceVelmoraLib
