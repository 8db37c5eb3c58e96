#include "jucevelmoralib/src/widgets/curves/ParamEQEditor.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<ParamEQ> ParamEQ::CreateParamEQ(const XmlNode& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params;
    const std::vector<uint32_t> ids = ReadParamIds(inNode, inName, ioShared, kBands, "ParamEQ", params);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    Attributes attributes;
    ReadParamEQAttributes(read, "ParamEQ", inName, 938, attributes);
    attributes.mInvertedQ = read.AtoNumber<int>("inverted-q", 0) == 1;
    if (attributes.mNumGridLines < 1)
        throw std::runtime_error("mNumGridLines must be greater than 0. ParamEQEditor.cpp");
    return std::make_unique<ParamEQ>(inName, ioShared.GetParameterControllerGenerator(), ids, attributes);
}

ParamEQ::ParamEQ(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds, const Attributes& inAttributes)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      ParamEQModel(*this, kBands, 30, inParamIds),
      mAttributes(inAttributes)
{
    SetClickOnMouseDown(true);
    mInvertedQ = mAttributes.mInvertedQ;
    for (int band = 0; band < kBands; ++band)
    {
        const uint32_t id = IdsOf(band).mFreq;
        if (id == kNoParamId)
            continue;
        const MappingTools::PotardMappingVariant mapping = GetParamController(id).GetPotardMapping();
        if (mapping.GetMin() != 0.0f || mapping.GetMax() != 1.0f)
        {
            mBandMinFreq[static_cast<size_t>(band)] = mapping.GetMin();
            mBandMaxFreq[static_cast<size_t>(band)] = mapping.GetMax();
        }
    }
    const int side = static_cast<int>(GetScale() * static_cast<float>(mAttributes.mPointSize));
    for (int band = 0; band < kBands; ++band)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(band), this, band, juce::Point<int>(),
                                                      mAttributes.mPointSize);
        point->setSize(side, side);
        point->SetColour(mAttributes.mColour);
        addAndMakeVisible(*point);
        mPoints.push_back(std::move(point));
    }
    if (mParamIds.size() > kRequiredParams)
        mSelectionParamId = mParamIds[kRequiredParams];
    if (!mAttributes.mPinImage.empty())
        SetImageAttribute("pin-image", mAttributes.mPinImage, true);
    mGridColour = juce::Colour((mAttributes.mColour.getARGB() & 0x00FFFFFFu) | 0x33000000u);
    UpdateFromParam(-1);
}

ParamEQ::~ParamEQ()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

void ParamEQ::UpdateFromParam(int inParamId)
{
    if (inParamId != -1 && static_cast<uint32_t>(inParamId) == mSelectionParamId && mSelectionParamId != kNoParamId)
    {
        SelectBand(GetParamController(mSelectionParamId).GetIndex());
        return;
    }
    ReadBands(*this);
    for (int band = 0; band < kBands; ++band)
        PlacePoint(band);
    BuildCurve();
    repaint();
}

void ParamEQ::PlacePoint(int inBand)
{
    const auto b = static_cast<size_t>(inBand);
    DraggablePoint& point = *mPoints[b];
    const int x = FreqValueToX(inBand, mFreqValues[b]);
    const int y = static_cast<int>((1.0f - mGainValues[b]) * static_cast<float>(PlotHeight())) + mMarginTop;
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    point.setBounds(static_cast<int>(static_cast<float>(x) - half), static_cast<int>(static_cast<float>(y) - half),
                    point.getWidth(), point.getHeight());
    point.setVisible(mOnStates[b] > 0);
}

void ParamEQ::SelectBand(int inBand)
{
    if (inBand > 4 || inBand < 0 || mSelectionParamId == kNoParamId)
        return;
    mPoints[static_cast<size_t>(mSelectedBand)]->SetPointSelected(false);
    mSelectedBand = inBand;
    mPoints[static_cast<size_t>(inBand)]->SetPointSelected(true);
    SetValueOf(mSelectionParamId, static_cast<float>(inBand) * 0.25f, false);
}

void ParamEQ::InitAfterBuild()
{
    mBuiltHeight = getHeight();
}

void ParamEQ::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int side = static_cast<int>(GetScale() * static_cast<float>(mAttributes.mPointSize));
    for (auto& point : mPoints)
        point->setSize(side, side);
    UpdateFromParam(-1);
}

void ParamEQ::PointPressed(DraggablePoint&, int inBand, juce::Point<int>, const juce::MouseEvent&)
{
    SelectBand(inBand);
    if (inBand >= 1 && inBand <= 3)
        mQAtPress = mQValues[static_cast<size_t>(inBand)];
}

void ParamEQ::PointDragged(DraggablePoint&, int inBand, juce::Point<int> inCentre, const juce::MouseEvent& inEvent)
{
    if (inBand < 0 || inBand >= kBands)
        return;
    const float hu = static_cast<float>(std::max(PlotHeight(), 1));
    if (IsPopupMenuClick(inEvent.mods))
    {
        if (inBand >= 1 && inBand <= 3)
        {
            const float dy = RoundHalfAway(inEvent.position.y - inEvent.mouseDownPosition.y);
            const float q = std::clamp(mQAtPress - std::clamp(dy / hu, -1.0f, 1.0f), 0.0f, 1.0f);
            SetValueOf(IdsOf(inBand).mQ, q, true);
        }
    }
    else
    {
        const auto hz = static_cast<float>(XToHz(inCentre.x));
        const float v = std::clamp(HzToFreqValue(inBand, hz), 0.0f, 1.0f);
        const float g = std::clamp(1.0f - static_cast<float>(inCentre.y - mMarginTop) / hu, 0.0f, 1.0f);
        SetValueOf(IdsOf(inBand).mFreq, v, true);
        SetValueOf(IdsOf(inBand).mGain, g, true);
    }
    UpdateFromParam(-1);
}

void ParamEQ::PointDoubleClicked(DraggablePoint&, int inBand, const juce::MouseEvent& inEvent)
{
    if (!IsPopupMenuClick(inEvent.mods) && inBand >= 0 && inBand < kBands)
        SetValueOf(IdsOf(inBand).mGain, 0.5f, true);
}

juce::Font ParamEQ::LabelFont() const
{
    return GetTextPart().GetScaledFont();
}

std::vector<int> ParamEQ::GridLineXs() const
{
    std::vector<int> xs;
    const int n = mAttributes.mNumGridLines;
    for (int i = 0; i <= n; ++i)
        xs.push_back(GridX(i, n));
    return xs;
}

std::vector<ParamEQ::Label> ParamEQ::GridLabels() const
{
    const juce::Font font = LabelFont();
    const int fh = static_cast<int>(font.getHeight());
    const int n = mAttributes.mNumGridLines;
    const std::vector<int> xs = GridLineXs();
    std::vector<Label> labels;
    for (int i = 0; i <= n; ++i)
    {
        const double frequency = GridFrequency(i, n);
        std::string text = i == 0 ? FormatGridValue(frequency) + "Hz" : FormatGridValue(i == n ? mMaxFreq : frequency);
        const float w = font.getStringWidthFloat(text);
        const float x = static_cast<float>(xs[static_cast<size_t>(i)]);
        const int top = getHeight() - fh;
        juce::Rectangle<int> box =
            i == 0   ? juce::Rectangle<int>(static_cast<int>(x - w / 2.0f), top, static_cast<int>(w), fh)
            : i == n ? juce::Rectangle<int>(static_cast<int>(x - 12.0f - w / 2.0f), top,
                                            static_cast<int>(w) + mMarginRight, fh)
                     : juce::Rectangle<int>(static_cast<int>(x - 3.0f - w / 2.0f), top, static_cast<int>(w), fh);
        labels.push_back({std::move(text), box});
    }
    return labels;
}

std::vector<int> ParamEQ::DbLineYs() const
{
    std::vector<int> ys;
    const int m = mAttributes.mNumDbLines;
    if (m < 1)
        return ys;
    for (int j = -m + 1; j <= m - 1; ++j)
        ys.push_back(static_cast<int>(std::floor(DbY((mDbRange / m) * j))));
    return ys;
}

void ParamEQ::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const float s = StrokeScale();
    if (mAttributes.mDrawGrid)
    {
        ioGraphics.setColour(mGridColour);
        const float dashes[] = {5.0f * s, 2.0f * s};
        const auto dashed = [&](float inX0, float inY0, float inX1, float inY1)
        { ioGraphics.drawDashedLine(juce::Line<float>(inX0, inY0, inX1, inY1), dashes, 2, s); };
        const std::vector<int> xs = GridLineXs();
        for (size_t i = 1; i + 1 < xs.size(); ++i)
            dashed(static_cast<float>(xs[i]), static_cast<float>(mMarginTop), static_cast<float>(xs[i]),
                   static_cast<float>(getHeight() - mMarginBottom));
        ioGraphics.setFont(LabelFont());
        for (const Label& label : GridLabels())
            ioGraphics.drawText(label.mText, label.mBox, juce::Justification::centred, false);
        const std::vector<int> ys = DbLineYs();
        const auto xEnd = static_cast<float>(XEnd());
        for (size_t j = 0; j < ys.size(); ++j)
        {
            const auto y = static_cast<float>(ys[j]);
            if (static_cast<int>(j) == mAttributes.mNumDbLines - 1)
                ioGraphics.drawLine(static_cast<float>(mMarginLeft), y, xEnd, y);
            else
                dashed(static_cast<float>(mMarginLeft), y, xEnd, y);
        }
    }
    StrokeCurve(ioGraphics, mAttributes.mColour, mAttributes.mDrawGlow, s);
    ioGraphics.setColour(ScaleAlpha(mAttributes.mColour, 0.2f));
    if (!mFillPath.isEmpty())
        ioGraphics.fillPath(mFillPath);
}

} // namespace Velmora::JuceVelmoraLib
