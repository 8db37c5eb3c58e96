#pragma once

// The live spectrum of one or more engine streams: pulled and analysed on a message-thread timer,
// drawn in the OpenGL pass of the root (grid and curves) with the labels painted by JUCE. The
// render thread reads the curves and the dB range only inside the root's try-locked frame.

#include "basictools/mapping/PotardMappings.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/displays/FeedbackStreamReader.h"
#include "jucevelmoralib/src/widgets/spectrum/SpectrumAnalysis.h"

#include <juce_events/juce_events.h>

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class Spectrum : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using XmlNode = rapidxml::xml_node<>;
    enum DisplayMode
    {
        kCurve = 0,
        kGradient = 1,
        kPlainCurve = 2,
        kCurveGradient = 3,
        kPlainCurveOutlined = 4
    };
    static constexpr float kEmptyRangeMin = 3.4028235e38f;
    static constexpr float kEmptyRangeMax = -3.4028235e38f;

    Spectrum(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
             std::vector<uint32_t> inStreamIds, float inAlphaMappingOrder);
    ~Spectrum() override;
    static std::unique_ptr<Spectrum> Create(const XmlNode& inNode, const std::string& inName,
                                            DeclarativeUI::SShared& ioShared);
    // Derived displays read their own attributes after these.
    virtual void ReadAttributes(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                                size_t inNumStreams);

    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    virtual void UpdateFromParam(uint32_t inParamId);
    void timerCallback() override;
    bool RegisterSlotImpl(const std::string& inName) override;

    // One pull of every stream; true when a window was analysed.
    bool PullAndAnalyse();
    // The curve points (and alpha values) of a stream for a height, widening an auto-scaled range.
    void BuildCurveGeometry(size_t inStream, float inHeight);
    void ResetAutoScale();
    // The range the grid is drawn over: the placeholder while an auto-scaled range is empty.
    std::pair<float, float> GetGridRange() const noexcept;

    void SetShowingOverride(std::optional<bool> inShowing) { mShowingOverride = inShowing; }
    const SpectrumAnalysis& GetAnalysis() const noexcept { return mAnalysis; }
    SpectrumAnalysis& GetAnalysis() noexcept { return mAnalysis; }
    int GetDisplayMode() const noexcept { return mDisplayMode; }
    float GetMinDb() const noexcept { return mMinDb; }
    float GetMaxDb() const noexcept { return mMaxDb; }
    juce::Colour GetSpectrumColour(size_t inStream) const { return mSpectrumColours.at(inStream); }
    juce::Colour GetOutlineColour(size_t inStream) const { return mOutlineColours.at(inStream); }
    const std::vector<juce::Point<float>>& GetCurvePoints(size_t inStream) const { return mCurvePoints.at(inStream); }
    const std::vector<float>& GetAlphaValues(size_t inStream) const { return mAlphaValues.at(inStream); }
    const std::vector<float>& GetFillPolygon(size_t inStream) const { return mFillPolygons.at(inStream); }
    float GetFontHeight() const;
    int GetPullPeriodMs() const noexcept { return mPullPeriodMs; }

protected:
    // Hexadecimal ARGB as the slots receive it (blanks and "0x" allowed, read up to the first other
    // character); text without a leading hex digit is transparent white.
    static juce::Colour SlotColour(const std::string& inText);
    static void SetGLColour(juce::Colour inColour);
    bool IsShownNow() const { return mShowingOverride.value_or(isShowing()); }
    // A 1-based stream number from a slot; nothing (and a log line) outside 1 … n.
    std::optional<size_t> StreamIndex(int inNumber, const char* inSlot) const;
    void RequestRedraw();
    // Device pixels per component unit of the rendering context (1 without one).
    float PixelScale() const;
    void DrawGrid(float inTop, float inBottom);
    void DrawStream(size_t inStream);
    void DrawBars(size_t inStream, float inHeight);

    std::vector<uint32_t> mStreamParamIds;
    std::vector<FeedbackStreamReader> mReaders;
    std::vector<WrapperLib::FeedbackStream*> mStreams;
    SpectrumAnalysis mAnalysis;
    MappingTools::ExponentialPotardMapping mAlphaMapping;
    int mDisplayMode = kCurve;
    int mDbLinesInterval = 12;
    float mPaddingRatio = 0.0f;
    float mMinDb = -160.0f;
    float mMaxDb = 0.0f;
    bool mDbAutoScale = false;
    bool mWantExpAlphaMapping = false;
    bool mFlipCurve = false;
    bool mFillPrettyAlpha = false;
    bool mClipCurveInBounds = true;
    bool mDisplayFrequencyLabels = true;
    bool mDisplayVerticalLines = true;
    bool mDisplayAmplitudeLabels = true;
    bool mFrequencyLabelsOnTop = true;
    float mCurveThickness = 4.0f;
    int mPullPeriodMs = 10;
    std::vector<juce::Colour> mSpectrumColours;
    std::vector<juce::Colour> mOutlineColours;
    juce::Colour mGridColour{0xFF4F4F4Fu};
    juce::Colour mGridHighlightColour{0xFF717171u};
    juce::Colour mBoldLinesColour{0xFF717171u};
    juce::Colour mAmplitudeLabelsColour{0xFF717171u};
    std::vector<std::vector<juce::Point<float>>> mCurvePoints;
    std::vector<std::vector<float>> mAlphaValues;
    std::vector<std::vector<float>> mCurveStrips;
    std::vector<std::vector<float>> mFillPolygons;
    std::optional<bool> mShowingOverride;

private:
    // Slots, registered when a connection first asks for them.
    void SetSpectrumColor(const std::string& inColour);
    void SetStreamColour(bool inOutline, const std::string& inColour, int inNumber);
    void SetSpectrumColorForIndex(const std::string& inColour, int inNumber);
    void SetSpectrumOutlineColorForIndex(const std::string& inColour, int inNumber);
    void DisplaySpectrum(int inNumber, int inShow);
    void SetdBScale(int inMin, int inMax);

    static const DeclarativeUI::SlotRow<Spectrum> kSlots[];
};

} // namespace Velmora::JuceVelmoraLib
