#pragma once

// What the parametric equaliser editors share: the value tables, one second-order section per band,
// the combined response and the curve drawn from it over a logarithmic axis. Band 0 is a low shelf,
// the last band a high shelf and the bands between are peaks. The sections only draw the curve.
// Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class AttributeReader;
}
namespace Velmora::DeclarativeUI {
class SShared;
struct SParameterAttribute;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

struct ParamEQAttributes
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

// The attributes both editors read, over the defaults in ioAttributes: whole numbers as atoi reads
// the text, a flag on when that number is 1. A "pin-image" that cannot be found throws with
// inPinImageLine; "dB-lines" below 1 draws no dB line.
void ReadParamEQAttributes(const JuceVelmoraLib::AttributeReader& inRead, std::string_view inWidget,
                           const std::string& inName, int inPinImageLine, ParamEQAttributes& ioAttributes);

class ParamEQModel
{
public:
    static constexpr int kMaxBands = 5;

    // The parameters of a band; a shelf has no Q.
    struct BandIds
    {
        uint32_t mFreq;
        uint32_t mGain;
        uint32_t mQ;
        uint32_t mOn;
    };

    // How many parameter ids a list of that many bands needs: three per shelf, four per peak.
    static constexpr size_t ParamCount(int inBands) { return static_cast<size_t>(4 * inBands - 2); }

    // The band parameters of the node's "param" list; throws when the list is too short to hold them.
    static std::vector<uint32_t> ReadParamIds(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared, int inBands, std::string_view inWidget,
                                              DeclarativeUI::SParameterAttribute& outParams);

    // The plot covers inView, whose size is read whenever it is needed; inIds holds at least
    // ParamCount(inBands) ids.
    ParamEQModel(const juce::Component& inView, int inBands, int inDbRange, std::vector<uint32_t> inIds);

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

    const juce::Path& GetCurvePath() const noexcept { return mCurvePath; }
    const juce::Path& GetFillPath() const noexcept { return mFillPath; }
    int PlotWidth() const;
    int PlotHeight() const;
    int GetBandCount() const noexcept { return mBands; }
    BandIds IdsOf(int inBand) const;
    bool IsPeak(int inBand) const noexcept { return inBand > 0 && inBand < mBands - 1; }

protected:
    // The whole-number ratio of the display range.
    int Ratio() const;
    bool BandRangeValid(int inBand) const;
    // The frequency and the position of grid line i of n.
    double GridFrequency(int inLine, int inLines) const;
    int GridX(int inLine, int inLines) const;
    // The height of a level, unrounded and unclamped.
    double DbY(double inDb) const;
    // Where the axis ends, half a pixel before the last whole position.
    double XEnd() const;
    // Line widths follow the height against the one the builder gave.
    float StrokeScale() const;

    // One band's values from the view's parameters.
    void UpdateBand(DeclarativeUI::IViewControlled& ioView, int inBand);
    // Every band's values, then the sections recomputed.
    void ReadBands(DeclarativeUI::IViewControlled& ioView);
    void ComputeSections();
    void BuildCurve();
    // The curve 3 × scale thick, glowing 30 × scale wide when asked.
    void StrokeCurve(juce::Graphics& ioGraphics, juce::Colour inColour, bool inGlow, float inScale) const;

    std::vector<uint32_t> mParamIds;
    std::array<float, kMaxBands> mFreqValues{};
    std::array<float, kMaxBands> mGainValues{};
    std::array<float, kMaxBands> mQValues{};
    std::array<int, kMaxBands> mOnStates{};
    std::array<std::array<double, 5>, kMaxBands> mSections{};
    std::array<float, kMaxBands> mBandMinFreq{20.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, kMaxBands> mBandMaxFreq{20000.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int mMinFreq = 12;
    int mMaxFreq = 20000;
    int mDbRange;
    int mMarginLeft = 0;
    int mMarginBottom = 0;
    int mMarginRight = 1;
    int mMarginTop = 1;
    bool mInvertedQ = false;
    int mBuiltHeight = 0;
    juce::Path mCurvePath;
    juce::Path mFillPath;

private:
    const juce::Component& mView;
    int mBands;
};

} // namespace Velmora::JuceVelmoraLib
