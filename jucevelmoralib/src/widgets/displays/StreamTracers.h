#pragma once

// Scrolling histories of engine streams (audio as bands, values as lines) pulled on the message
// thread and drawn in the OpenGL pass; the envelope-follower view over one of each; and the
// circular view of band levels. The render thread reads what the message thread writes only
// inside the root's try-locked frame, which holds the message lock.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/displays/FeedbackStreamReader.h"

#include <juce_events/juce_events.h>

#include <rapidxml/rapidxml.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// A fixed-length history, oldest first, always full.
class StreamHistory
{
public:
    void Assign(size_t inLength, float inValue);
    void Fill(float inValue);
    // The newest values enter, as many of the oldest leave.
    void Append(const float* inValues, size_t inCount);
    size_t Size() const noexcept { return mValues.size(); }
    float At(size_t inIndex) const noexcept { return mValues[(mStart + inIndex) % mValues.size()]; }

private:
    std::vector<float> mValues;
    size_t mStart = 0;
};

class StreamFeedbackTracer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlledWithParamList,
                             public juce::Timer
{
public:
    using XmlNode = rapidxml::xml_node<>;
    static constexpr int kPollMs = 20;
    static constexpr int kIdleMs = 100;

    StreamFeedbackTracer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                         const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes, float inSeconds,
                         size_t inAudioStreams, size_t inValueStreams, std::vector<uint32_t> inStreamIds,
                         const std::vector<std::string>& inStreamNames);
    ~StreamFeedbackTracer() override;
    static std::unique_ptr<StreamFeedbackTracer> Create(const XmlNode& inNode, const std::string& inName,
                                                        DeclarativeUI::SShared& ioShared);

    virtual void SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void InitAfterBuild() override;
    void UpdateFromParam(uint32_t inParamId) override;
    void timerCallback() override { PollStreams(); }
    void PollStreams();
    void LayoutChildren() override;
    void NotifyVisibilityChanged(bool inShowing) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;
    bool RegisterSlotImpl(const std::string& inName) override;

    // The history indices each of W columns summarises: [begin, end) per column.
    static std::vector<std::pair<size_t, size_t>> ColumnRanges(size_t inCount, int inWidth);
    // Scrolls the column points by the columns that arrived and computes the new ones (the frame's
    // first half; no OpenGL).
    void ComputeColumns();

    void SetShowingOverride(std::optional<bool> inShowing) { mShowingOverride = inShowing; }
    size_t GetStreamCount() const noexcept { return mReaders.size(); }
    const StreamHistory& GetHistory(size_t inStream) const { return mHistories.at(inStream); }
    bool HasHistories() const noexcept { return mStreamRate > 0.0f; }
    float GetStreamRate() const noexcept { return mStreamRate; }
    size_t GetNewColumns() const noexcept { return mNewColumns; }
    size_t GetValuesPerColumn() const;
    const std::vector<juce::Point<float>>& GetColumnPoints(size_t inStream) const { return mColumnPoints.at(inStream); }
    bool IsStreamShown(size_t inStream) const { return mStreamShown.at(inStream) != 0; }
    bool IsBipolar() const noexcept { return mBipolar; }

protected:
    bool IsShownNow() const { return mShowingOverride.value_or(isShowing()); }
    void ChangeRate(float inRate);
    void Pull();
    float Resolution() const;
    void DrawStreams();
    bool IsAudio(size_t inStream) const noexcept { return inStream < mNbAudioStreams; }

    std::vector<StreamHistory> mHistories;
    std::vector<FeedbackStreamReader> mReaders;
    std::vector<uint8_t> mStreamShown;
    size_t mNbAudioStreams = 0;
    size_t mNbValStreams = 0;
    std::vector<uint32_t> mStreamParamIds;
    size_t mNewColumns = 0;
    float mStreamRate = 0.0f;
    bool mBipolar = false;
    float mSecondsShown = 3.0f;
    bool mDiscardPending = false;
    std::vector<juce::Colour> mColours;
    std::vector<std::vector<float>> mTraceVertices;
    std::vector<std::vector<float>> mGradientVertices;
    std::vector<std::vector<float>> mOutlineVertices;
    std::vector<juce::Colour> mLineColours;
    std::vector<std::vector<juce::Point<float>>> mColumnPoints;
    std::vector<float> mDefaultValues;
    std::vector<uint8_t> mInvert;
    std::vector<bool> mMirror;
    std::vector<int> mValueComputingType;
    std::vector<float> mLineThickness;
    std::vector<bool> mGradient;
    std::vector<bool> mPlain;
    std::vector<float> mGradientAlpha;
    float mYRelativePadding = 0.05f;
    float mPaddingPixels = 0.0f;
    float mUsableHeight = 0.0f;
    std::vector<float> mXGridLines;
    std::vector<float> mYGridLines;
    float mGridLinesThickness = 1.0f;
    juce::Colour mGridLinesColour{0xFFFFE4C4u};
    std::optional<bool> mShowingOverride;
    std::vector<float> mScratch;
};

class EnvFollowerVisualizer : public StreamFeedbackTracer
{
public:
    EnvFollowerVisualizer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                          const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes,
                          std::vector<uint32_t> inStreamIds);
    static std::unique_ptr<EnvFollowerVisualizer> Create(const XmlNode& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared);

    void SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    void UpdateFromParam(uint32_t inParamId) override;
    void RenderOpenGLWithinParentContext() override;
    bool RegisterSlotImpl(const std::string& inName) override;

    float GetThreshold() const noexcept { return mThreshold; }
    bool IsThresholdDisplayed() const noexcept { return mDisplayThreshold; }
    // The bar's lower edge, in the tracer's upward coordinates.
    float GetThresholdBarY() const;

private:
    float mThreshold = 0.0f;
    bool mDisplayThreshold = true;
    juce::Colour mThresholdColour{0xFFFFFFFFu};
};

class CircularBandsViewer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    using XmlNode = rapidxml::xml_node<>;

    CircularBandsViewer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                        const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes, size_t inBands,
                        juce::Colour inColour);
    static std::unique_ptr<CircularBandsViewer> Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared);

    void LayoutChildren() override { UpdateFromParam(kNoParamId); }
    void UpdateFromParam(uint32_t inParamId) override;
    void RenderOpenGLWithinParentContext() override;

    // The outline from the band values (the frame's first half; no OpenGL).
    void RebuildOutline();
    const std::vector<float>& GetBandAngles() const noexcept { return mBandAngles; }
    float GetEnergy() const noexcept { return mEnergy; }
    const std::vector<juce::Point<float>>& GetBandPoints() const noexcept { return mBandPoints; }
    bool IsGeometryDirty() const noexcept { return mGeometryDirty; }
    static float Ease(float inEnergy) noexcept;

private:
    bool mGeometryDirty = false;
    std::vector<float> mOutlineVertices;
    std::vector<juce::Point<float>> mOutlinePoints;
    std::vector<juce::Point<float>> mBandPoints;
    float mEnergy = 0.0f;
    juce::Colour mCurveColour;
    size_t mNbBands = 0;
    std::vector<float> mBandAngles;
};

} // namespace Velmora::JuceVelmoraLib
