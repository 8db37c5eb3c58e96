#include "jucevelmoralib/src/widgets/displays/VuMeters.h"

#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"

#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/VuMeterViews.cpp"

namespace Velmora::JuceVelmoraLib {

using JuceVelmoraLib::AttributeReader;

int ImageVuMeter::FrameFor(int inCount, float inPosition) noexcept
{
    const float scaled = static_cast<float>(inCount) * (std::isnan(inPosition) ? 0.0f : inPosition);
    const auto whole = static_cast<int64_t>(std::clamp(scaled, -1.0f, static_cast<float>(inCount)));
    return static_cast<int>(std::clamp<int64_t>(whole, 0, inCount - 1)) + 1;
}

std::string ImageVuMeter::DerivePeakName(const std::string& inForeground, int inCount)
{
    if (inCount < 2)
        return inForeground;
    // Without a foreground the name is the count alone, which the image manager then fails to find.
    return std::string(RemoveExtension(inForeground)) + std::to_string(inCount) +
           std::string(GetFileExtension(inForeground));
}

std::vector<ImageVuMeter::PeakFrame> ImageVuMeter::LayOutPeakStack(const std::vector<juce::Image>& inFrames,
                                                                   bool inVertical, int inOverlap)
{
    std::vector<PeakFrame> frames(inFrames.size());
    float sum = 0.0f;
    for (size_t k = inFrames.size(); k >= 1; --k)
    {
        const juce::Image& image = inFrames[k - 1];
        const int length = image.isNull() ? 0 : (inVertical ? image.getHeight() : image.getWidth());
        frames[k - 1] = {image, sum, static_cast<float>(length)};
        sum += static_cast<float>(length - (k == 1 ? 0 : inOverlap));
    }
    if (sum != 0.0f)
    {
        const float scale = 1.0f / sum;
        for (PeakFrame& frame : frames)
        {
            frame.mOffset *= scale;
            frame.mSize *= scale;
        }
    }
    return frames;
}

juce::Rectangle<int> ImageVuMeter::LevelArea(int inWidth, int inHeight, float inLevel, bool inVertical, bool inInvert)
{
    const float v = std::clamp(inLevel, 0.0f, 1.0f);
    if (inVertical)
    {
        const auto f = static_cast<int>(v * static_cast<float>(inHeight));
        return inInvert ? juce::Rectangle<int>(0, 0, inWidth, f) : juce::Rectangle<int>(0, inHeight - f, inWidth, f);
    }
    const auto f = static_cast<int>(v * static_cast<float>(inWidth));
    return inInvert ? juce::Rectangle<int>(inWidth - f, 0, f, inHeight) : juce::Rectangle<int>(0, 0, f, inHeight);
}

void ImageVuMeter::DrawProportionally(juce::Graphics& ioGraphics, const juce::Image& inImage,
                                      juce::Rectangle<int> inArea, int inWidth, int inHeight, bool inAtLeastOnePixel)
{
    if (inWidth <= 0 || inHeight <= 0 || inImage.isNull())
        return;
    const int iw = inImage.getWidth();
    const int ih = inImage.getHeight();
    const int least = inAtLeastOnePixel ? 1 : 0;
    ioGraphics.drawImage(inImage, inArea.getX(), inArea.getY(), inArea.getWidth(), inArea.getHeight(),
                         inArea.getX() * iw / inWidth, inArea.getY() * ih / inHeight,
                         std::max(least, inArea.getWidth() * iw / inWidth),
                         std::max(least, inArea.getHeight() * ih / inHeight));
}

void ImageVuMeter::PaintPeak(juce::Graphics& ioGraphics, const PeakLook& inLook, int inWidth, int inHeight,
                             float inPeak)
{
    if (!inLook.mStack.empty())
    {
        const int i = inLook.mPeakFrame;
        if (i < 0 || i + 2 <= inLook.mFgFrame || static_cast<size_t>(i) >= inLook.mStack.size())
            return;
        const PeakFrame& frame = inLook.mStack[static_cast<size_t>(i)];
        if (!frame.mImage.isNull())
            ioGraphics.drawImage(frame.mImage, StackFrameArea(frame, inWidth, inHeight, inLook.mVertical).toFloat());
        return;
    }
    const juce::Rectangle<int> to = PeakImageArea(inWidth, inHeight, inLook.mImageCount, inLook.mPeakFrame,
                                                  inLook.mFgFrame, inPeak, inLook.mCursorSize, inLook.mVertical);
    if (to.isEmpty())
        return;
    if (!inLook.mImage.isNull())
        DrawProportionally(ioGraphics, inLook.mImage, to, inWidth, inHeight, true);
    else if (inLook.mFallback.has_value())
    {
        ioGraphics.setColour(*inLook.mFallback);
        ioGraphics.fillRect(to);
    }
}

juce::Rectangle<int> ImageVuMeter::StackFrameArea(const PeakFrame& inFrame, int inWidth, int inHeight, bool inVertical)
{
    if (inVertical)
        return {0, static_cast<int>(inFrame.mOffset * static_cast<float>(inHeight)), inWidth,
                static_cast<int>(std::ceil(inFrame.mSize * static_cast<float>(inHeight)))};
    return {static_cast<int>(inFrame.mOffset * static_cast<float>(inWidth)), 0,
            static_cast<int>(std::ceil(inFrame.mSize * static_cast<float>(inWidth))), inHeight};
}

juce::Rectangle<int> ImageVuMeter::PeakImageArea(int inWidth, int inHeight, int inImageCount, int inPeakFrame,
                                                 int inFgFrame, float inPeak, float inCursorSize, bool inVertical)
{
    const auto w = static_cast<float>(inWidth);
    const auto h = static_cast<float>(inHeight);
    if (inImageCount >= 2)
    {
        if (inPeakFrame < 0 || inPeakFrame + 2 <= inFgFrame)
            return {};
        const float step = 1.0f / static_cast<float>(inImageCount - 1);
        const auto slot = static_cast<float>(inPeakFrame + 1);
        if (inVertical)
            return {0, static_cast<int>(std::ceil((1.0f - slot * step) * h)), inWidth,
                    static_cast<int>(std::ceil(step * h))};
        return {static_cast<int>(std::ceil(slot * w * step)), 0, static_cast<int>(std::ceil(step * w)), inHeight};
    }
    if (inVertical)
        return {0, static_cast<int>((1.0f - inPeak) * h), inWidth, static_cast<int>(h * inCursorSize)};
    return {static_cast<int>(inPeak * w - w * inCursorSize), 0, static_cast<int>(w * inCursorSize), inHeight};
}

void ImageVuMeter::SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    IVuMeter::SetAttributes(inNode, ioShared);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    mImageCount = read.Integer("image-nb", 0);
    const std::string foreground = read.Text("fg-image");
    const int overlap = read.Integer("peak-image-overlap", 0);
    std::string peak = read.Text("peak-image");
    const std::string name = getName().toStdString();
    if (!foreground.empty())
    {
        if (mImageCount <= 1 && !SetImageAttribute("fg-image", foreground, true))
            throw CException("Can't find image " + foreground + " for vumeter " + name, VELMORA_LOCATION, 400);
        if (mImageCount > 1 && !SetImageStripAttribute("fg-image", foreground))
            throw CException("Can't find image strip " + foreground + " for vumeter " + name, VELMORA_LOCATION, 403);
    }
    if (peak.empty())
        peak = DerivePeakName(foreground, mImageCount);
    if (!peak.empty())
    {
        if (SetImageAttribute("peak-image", peak, true))
            mPeakFrames.clear();
        else if (mImageCount < 2 || !SetImageStripAttribute("peak-image", peak))
            throw CException("Can't find image " + peak + " for vumeter " + name, VELMORA_LOCATION, 435);
        else
        {
            std::vector<juce::Image> frames;
            for (int k = 1; k <= mImageCount - 1; ++k)
                frames.push_back(GetImageFromStrip("peak-image", k));
            mPeakFrames = LayOutPeakStack(frames, mVertical, overlap);
        }
    }
    mShowPeak = mPeakHoldTicks > 0;
}

void ImageVuMeter::OnDisplayedValueChanged()
{
    if (mImageCount >= 2)
        mFgFrame = FrameFor(mImageCount, mDisplayed);
}

void ImageVuMeter::OnPeakValueChanged()
{
    if (mImageCount >= 2)
        mPeakFrame = FrameFor(mImageCount, mPeak) - 2;
}

bool ImageVuMeter::NeedsRepaint(bool /*inPeak*/, float inOld, float inNew)
{
    if (mImageCount >= 2)
        return FrameFor(mImageCount, inOld) != FrameFor(mImageCount, inNew);
    return std::abs(inOld - inNew) > 0.00001f;
}

void ImageVuMeter::PaintBackground(juce::Graphics& ioGraphics)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Image image = mImageCount >= 2 ? GetImageFromStrip("fg-image", mFgFrame) : GetImage("fg-image");
    // Without a level image the level part draws nothing, not even the drawables; the peak still shows.
    if (!image.isNull())
    {
        const juce::Rectangle<int> area =
            mImageCount >= 2 ? juce::Rectangle<int>(0, 0, w, h) : LevelArea(w, h, mDisplayed, mVertical, mInvert);
        SmartComponent::PaintBackground(ioGraphics);
        DrawProportionally(ioGraphics, image, area, w, h);
    }
    const float p = std::clamp(mPeak, 0.0f, 1.0f);
    if (!mShowPeak || !(p > mDisplayed))
        return;
    PaintPeak(ioGraphics,
              {mPeakFrames, mPeakFrames.empty() ? GetImage("peak-image") : juce::Image(), mImageCount, mPeakFrame,
               mFgFrame, mPeakCursorRelativeSize, mVertical, std::nullopt},
              w, h, p);
}

} // namespace Velmora::JuceVelmoraLib
