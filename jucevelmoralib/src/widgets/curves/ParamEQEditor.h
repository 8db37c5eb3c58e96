#pragma once

// The five-band parametric equaliser editor: a low shelf, three peaks and a high shelf, each bound
// to its parameters, drawn as the combined response over a logarithmic axis with one point per
// band. The filters only draw the curve. Message thread only.

#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI
{
class SShared;
}

namespace Velmora::JuceVelmoraLib
{

class ParamEQ : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public DraggablePoint::Owner
{
public:
    using XmlNode = rapidxml::xml_node<>;
    static constexpr int kBands = 5;
    static constexpr size_t kRequiredParams = 18;

    struct Attributes
    {
        juce::Colour mColour{0x00000000u};
        int mPointSize = 10;
        int mNumDbLines = 2;
        int mNumGridLines = 1;
        bool mDrawGrid = true;
        bool mDrawGlow = false;
        bool mInvertedQ = false;
        std::string mPinImage;
    };

    // Throws on fewer than 18 parameters, "dB-lines" 0, "freq-lines" below 1 and a missing "pin-image".
    static std::unique_ptr<ParamEQ> Create(const XmlNode& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared);

    ParamEQ(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
            const std::vector<uint32_t>& inParamIds, const Attributes& inAttributes);
    ~ParamEQ() override;

    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);
    void PointDragged(DraggablePoint& ioPoint, int inBand, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& ioPoint, int inBand, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(DraggablePoint& ioPoint, int inBand, const juce::MouseEvent& inEvent) override;
    virtual void SelectBand(int inBand);

    void InitAfterBuild() override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    // The value mappings and the response.
    float FreqValueToHz(int inBand, float inValue) const;
    int FreqValueToX(int inBand, float inValue) const;
    double XToHz(double inX) const;
    float HzToFreqValue(int inBand, float inHz) const;
    double EvaluateResponse(double inHz) const;
    // The level shown at a frequency, in dB, and its height in the plot.
    double LevelAt(double inHz) const;
    float LevelToY(double inDb) const;
    static float GainValueToDb(float inValue);
    float QValueToQ(float inValue) const;
    // The grid label of a frequency: cut to one decimal, "K" from 1000 on.
    static std::string FormatGridValue(double inValue);

    // Grid labels as painted: text and box.
    struct Label
    {
        std::string mText;
        juce::Rectangle<int> mBox;
    };
    std::vector<Label> GridLabels() const;
    std::vector<int> GridLineXs() const;
    std::vector<int> DbLineYs() const;

    DraggablePoint& GetPoint(int inBand) const { return *mPoints[static_cast<size_t>(inBand)]; }
    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    const juce::Path& GetFillPath() const noexcept { return mFillPath; }
    int GetSelectedBand() const noexcept { return mSelectedBand; }
    juce::Colour GetGridColour() const noexcept { return mGridColour; }
    int PlotWidth() const;
    int PlotHeight() const;

private:
    uint32_t FreqId(int inBand) const;
    uint32_t GainId(int inBand) const;
    uint32_t QId(int inBand) const;
    uint32_t OnId(int inBand) const;
    float ParamValue(uint32_t inId);
    void UpdateBand(int inBand);
    void ComputeSections();
    void BuildCurve();
    bool BandRangeValid(int inBand) const;
    double XEnd() const;
    float StrokeScale() const;
    juce::Font LabelFont() const;

    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<uint32_t> mParamIds;
    std::array<float, kBands> mFreqValues{};
    std::array<float, kBands> mGainValues{};
    std::array<float, kBands> mQValues{};
    std::array<int, kBands> mOnStates{};
    std::array<std::array<double, 5>, kBands> mSections{};
    std::array<float, kBands> mBandMinFreq{20.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, kBands> mBandMaxFreq{20000.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int mMinFreq = 12;
    int mMaxFreq = 20000;
    int mDbRange = 30;
    int mMarginLeft = 0;
    int mMarginBottom = 0;
    int mMarginRight = 1;
    int mMarginTop = 1;
    Attributes mAttributes;
    juce::Colour mGridColour;
    uint32_t mSelectionParamId = kNoParamId;
    int mSelectedBand = 0;
    float mQAtPress = 0.0f;
    int mBuiltHeight = 0;
    juce::Path mCurvePath;
    juce::Path mFillPath;
};

} // namespace Velmora::JuceVelmoraLib
