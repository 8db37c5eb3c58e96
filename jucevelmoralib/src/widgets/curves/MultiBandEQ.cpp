#include "jucevelmoralib/src/widgets/curves/MultiBandEQ.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/MultiBandEQ.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kSource = VELMORA_LOCATION;
constexpr float kLowestFrequency = 10.0f;
constexpr float kHighestFrequency = 30000.0f;
constexpr float kLogLowest = 1.0f;
constexpr float kLogSpan = 3.4771214f;

MappingTools::PotardMappingVariant LinearOver(float inMin, float inMax)
{
    MappingTools::PotardMappingVariant mapping{MappingTools::LinearPotardMapping()};
    mapping.SetRange(inMin, inMax);
    return mapping;
}

} // namespace

// ---- Band ----

Band::Band(DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
           const std::vector<std::string>& inTitles, int inType, size_t inIndex, Owner* inOwner,
           DefaultMappings inDefaults)
    : IViewControlled(inGenerator, inParamIds, nullptr), mOwner(inOwner), mType(inType), mIndex(inIndex)
{
    if (inParamIds.size() > 5)
        throw CException("[MultiBandEQ] Too many parameters for a band.", kSource, __LINE__);
    static constexpr std::array<std::string_view, kRoles> kTitles = {"Freq", "Gain", "Q", "Active", "FreqControl"};
    for (size_t i = 0; i < inParamIds.size() && i < inTitles.size(); ++i)
        for (size_t role = 0; role < kRoles; ++role)
            if (inTitles[i] == kTitles[role])
                mParamIds[role] = static_cast<int>(inParamIds[i]);
    if (mParamIds[kFreq] == -1)
        throw CException("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.", kSource, __LINE__);
    if (mParamIds[kFreqControl] == -1)
        mParamIds[kFreqControl] = mParamIds[kFreq];
    const auto mappingOf = [this](Role inRole)
    { return GetParamController(static_cast<uint32_t>(mParamIds[inRole])).GetPotardMapping(); };
    if (inDefaults.mFrequency)
    {
        mFrequencyMapping = MappingTools::PotardMappingVariant(MappingTools::ExponentialPotardMapping(6.0f));
        mFrequencyMapping.SetRange(20.0f, 20000.0f);
    }
    else
        mFrequencyMapping = mappingOf(kFreqControl);
    mFrequencyMin = mFrequencyMapping.GetMin();
    mFrequencyMax = mFrequencyMapping.GetMax();
    if (mParamIds[kGain] == -1)
        throw CException("[MultiBandEQ] Unable to find mandatory parameter(s) : Gain.", kSource, __LINE__);
    mGainMapping = inDefaults.mGain ? LinearOver(-15.0f, 15.0f) : mappingOf(kGain);
    mGainMin = mGainMapping.GetMin();
    mGainMax = mGainMapping.GetMax();
    if (mParamIds[kQ] != -1)
        mQMapping = inDefaults.mQ ? LinearOver(0.1f, 2.0f) : mappingOf(kQ);
}

void Band::OnParamValueChanged(int inParamId)
{
    if (inParamId == -1)
        return;
    const float v = GetParamController(static_cast<uint32_t>(inParamId)).GetValue();
    const auto follow = [this, v](const MappingTools::PotardMappingVariant& inMapping, float& ioField)
    {
        const float x = MappingTools::ToMapped(inMapping, v);
        if (x == ioField)
            return;
        ioField = x;
        ComputeResponse(true);
    };
    if (inParamId == mParamIds[kFreq])
        follow(mFrequencyMapping, mFrequency);
    else if (inParamId == mParamIds[kGain])
        follow(mGainMapping, mGain);
    else if (inParamId == mParamIds[kQ])
        follow(mQMapping, mQ);
    else if (inParamId == mParamIds[kActive])
    {
        const bool active = v > 0.5f;
        if (active == mActive)
            return;
        mActive = active;
        ComputeResponse(true);
    }
}

void Band::ComputeResponse(bool inNotify)
{
    mResponse.resize(mFrequencies.size());
    const double a = std::pow(10.0, static_cast<double>(mGain) / 40.0);
    const double q2 = static_cast<double>(mQ) * static_cast<double>(mQ);
    for (size_t i = 0; i < mFrequencies.size(); ++i)
    {
        const double ratio = static_cast<double>(mFrequencies[i]) / static_cast<double>(mFrequency);
        const double w2 = ratio * ratio;
        double value = 1.0;
        switch (mType)
        {
        case 0:
            value = a * std::sqrt((std::pow(a - w2, 2) + a * w2 / q2) / (std::pow(1.0 - a * w2, 2) + a * w2 / q2));
            break;
        case 1:
            value = a * std::sqrt((std::pow(1.0 - a * w2, 2) + a * w2 / q2) / (std::pow(a - w2, 2) + a * w2 / q2));
            break;
        default:
            value = std::sqrt((std::pow(1.0 - w2, 2) + a * a * w2 / q2) / (std::pow(1.0 - w2, 2) + w2 / (a * a * q2)));
            break;
        }
        mResponse[i] = static_cast<float>(value);
    }
    if (inNotify && mOwner != nullptr)
        mOwner->BandChanged(*this, mIndex);
}

void Band::SetFrequencyAndGain(float inFrequency, float inGain)
{
    mFrequency =
        std::clamp(inFrequency, std::min(mFrequencyMin, mFrequencyMax), std::max(mFrequencyMin, mFrequencyMax));
    mGain = std::clamp(inGain, std::min(mGainMin, mGainMax), std::max(mGainMin, mGainMax));
    SetValueOf(static_cast<uint32_t>(mParamIds[kFreqControl]),
               MappingTools::MappedToNormalized(mFrequencyMapping, mFrequency), false);
    SetValueOf(static_cast<uint32_t>(mParamIds[kGain]), MappingTools::MappedToNormalized(mGainMapping, mGain), false);
    ComputeResponse(true);
}

void Band::OffsetQ(float inDelta)
{
    if (mParamIds[kQ] == -1)
        return;
    const float n = std::clamp(MappingTools::MappedToNormalized(mQMapping, mQ) + inDelta, 0.0f, 1.0f);
    mQ = MappingTools::ToMapped(mQMapping, n);
    SetValueOf(static_cast<uint32_t>(mParamIds[kQ]), n, false);
    ComputeResponse(true);
}

// ---- The widget ----

std::unique_ptr<MultiBandEQ> MultiBandEQ::Create(const XmlNode& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::ParamAttributesWithExpectedNames params(
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param"), {"EditedBand", "Scale"});
    auto eq = std::make_unique<MultiBandEQ>(inName, ioShared.GetParameterControllerGenerator(), std::move(params));
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    if (const auto* grid = inNode.first_attribute("grid-color"))
        eq->mGridColour = AColour::GetColourFromAttribute(grid, ioShared);
    eq->mLineThickness = read.Number("line-thickness", 2.0f);
    eq->mPrettyAlphaAmount = read.Number("pretty-alpha-amount", 0.4f);
    eq->mAlphaColour = read.Colour("alpha-color", eq->mAlphaColour);
    DraggablePoint::ReadStyleAttributes(*eq, &inNode, ioShared);
    size_t index = 0;
    for (const XmlNode* child = inNode.first_node("band"); child != nullptr;
         child = child->next_sibling("band"), ++index)
    {
        const DeclarativeUI::SParameterAttribute bandParams =
            DeclarativeUI::ReadParametersAttributes(*child, "", ioShared, "param");
        const auto* typeAttribute = child->first_attribute("type");
        xml_tools::CheckRequiredAttribute(typeAttribute, kSource, __LINE__, "type", "");
        const std::string type = ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*typeAttribute));
        int kind = 0;
        if (type == "LowShelf")
            kind = 0;
        else if (type == "HiShelf")
            kind = 1;
        else if (type == "Peak")
            kind = 2;
        else
            throw CException("[MultiBandEQ] Unknown band type : " + type + ".", kSource, __LINE__);
        const auto flag = [&](const char* inAttribute) {
            return ActionConstants::ParseBoolAttribute(*child, inAttribute, "band", false,
                                                       ioShared.GetDoubleConstants());
        };
        const Band::DefaultMappings defaults{flag("default-freq-mapping"), flag("default-gain-mapping"),
                                             flag("default-q-mapping")};
        std::vector<uint32_t> ids = bandParams.mParamIds;
        std::vector<std::string> titles = bandParams.mParamNames;
        eq->mBands.push_back(std::make_unique<Band>(ioShared.GetParameterControllerGenerator(), ids, titles, kind,
                                                    index, eq.get(), defaults));
        auto point = std::make_unique<DraggablePoint>(inName + std::to_string(index), eq.get(), static_cast<int>(index),
                                                      juce::Point<int>(), 26);
        eq->addChildComponent(*point);
        eq->mPoints.push_back(std::move(point));
    }
    const uint32_t edited = eq->EditedBandId();
    if (edited != kNoParamId)
    {
        const int32_t items = eq->GetParamController(edited).GetItemCount();
        if (items != static_cast<int32_t>(eq->mBands.size()))
            throw CException("multibandeq " + inName + ": the number of bands (" + std::to_string(eq->mBands.size()) +
                                 ") must match the number of values in the EditedBand param (" + std::to_string(items) +
                                 ").",
                             kSource, __LINE__);
    }
    return eq;
}

MultiBandEQ::MultiBandEQ(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                         DeclarativeUI::ParamAttributesWithExpectedNames inParams)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inParams, this),
      mGainAxis(LinearOver(-15.0f, 15.0f))
{
    const auto colourSlot = [](auto inApply)
    {
        return std::function<void(const std::string&)>([inApply](const std::string& inText)
                                                       { inApply(DeclarativeUI::ColourFromSlotText(inText)); });
    };
    RegisterSlot("SetPointsColor", DeclarativeUI::e_void_string,
                 colourSlot(
                     [this](juce::Colour inColour)
                     {
                         mPointStyle.mColour = inColour;
                         for (auto& point : mPoints)
                             point->SetColour(inColour);
                     }));
    RegisterSlot("SetAlphaColor", DeclarativeUI::e_void_string,
                 colourSlot(
                     [this](juce::Colour inColour)
                     {
                         mAlphaColour = inColour;
                         repaint();
                     }));
}

MultiBandEQ::~MultiBandEQ()
{
    mBands.clear();
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
}

void MultiBandEQ::LayoutChildren()
{
    const int width = getWidth();
    const size_t columns = width >= 2 ? static_cast<size_t>(width) : 0;
    // A width below 2 gives no axis: the columns would divide by zero.
    mCurve.assign(columns, 0.0f);
    mFrequencies.assign(columns, 0.0f);
    mDecadeColumns.clear();
    mGridColumns.clear();
    const int size = static_cast<int>(64.0f * GetScale());
    for (auto& point : mPoints)
        point->setSize(size, size);
    float decade = 10.0f;
    int exponent = 1;
    float previous = 10.0f;
    for (size_t i = 0; i < columns; ++i)
    {
        const float a = std::clamp(static_cast<float>(i) / static_cast<float>(columns - 1), 0.0f, 1.0f);
        const float f = std::clamp(std::pow(10.0f, kLogLowest + kLogSpan * a), kLowestFrequency, kHighestFrequency);
        mFrequencies[i] = f;
        if (std::floor(f / decade) != std::floor(previous / decade))
        {
            mGridColumns.push_back(i);
            if (f / decade >= 10.0f)
            {
                mDecadeColumns.push_back(i);
                ++exponent;
                decade = std::pow(10.0f, static_cast<float>(exponent));
            }
        }
        previous = f;
    }
    for (auto& band : mBands)
    {
        band->SetFrequencies(mFrequencies);
        band->ComputeResponse(false);
    }
    UpdateCurve();
    for (size_t i = 0; i < mPoints.size(); ++i)
        PlacePoint(i);
}

void MultiBandEQ::UpdateCurve()
{
    std::fill(mCurve.begin(), mCurve.end(), 1.0f);
    for (const auto& band : mBands)
        if (band->IsActive() && band->GetResponse().size() == mCurve.size())
            for (size_t j = 0; j < mCurve.size(); ++j)
                mCurve[j] *= band->GetResponse()[j];
    const float gMin = mGainAxis.GetMin();
    const float gMax = mGainAxis.GetMax();
    const float height = static_cast<float>(getHeight() - 1);
    for (float& c : mCurve)
        c = ((-20.0f * std::log10(std::max(c, 1e-6f)) + gMin) / (gMax - gMin) + 1.0f) * height;
}

void MultiBandEQ::PlacePoint(size_t inIndex)
{
    if (inIndex >= mPoints.size() || inIndex >= mBands.size())
        return;
    DraggablePoint& point = *mPoints[inIndex];
    const Band& band = *mBands[inIndex];
    point.setVisible(band.IsActive());
    if (!band.IsActive())
        return;
    const float gMin = mGainAxis.GetMin();
    const float gMax = mGainAxis.GetMax();
    const float x =
        std::clamp((std::log10(std::clamp(band.GetFrequency(), kLowestFrequency, kHighestFrequency)) - 1.0f) / kLogSpan,
                   0.0f, 1.0f) *
        static_cast<float>(getWidth() - 1);
    const float y = ((gMin - band.GetGain()) / (gMax - gMin) + 1.0f) * static_cast<float>(getHeight() - 1);
    if (getWidth() > 0 && getHeight() > 0)
        point.SetRelativePosition({x / static_cast<float>(getWidth()), y / static_cast<float>(getHeight())});
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    point.setBounds(static_cast<int>(x - half), static_cast<int>(y - half), point.getWidth(), point.getHeight());
}

void MultiBandEQ::BandChanged(Band&, size_t inIndex)
{
    UpdateCurve();
    PlacePoint(inIndex);
    repaint();
}

void MultiBandEQ::MirrorEditedBand()
{
    const int edited = GetParamController(EditedBandId()).GetIndex();
    for (size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->SetPointSelected(static_cast<int>(i) == edited);
}

void MultiBandEQ::OnParamValueChanged(int inParamId)
{
    if (inParamId == -1)
        return;
    const auto id = static_cast<uint32_t>(inParamId);
    if (id == EditedBandId())
        MirrorEditedBand();
    else if (id == ScaleId())
        repaint();
}

void MultiBandEQ::PointPressed(DraggablePoint&, int inIndex, juce::Point<int>, const juce::MouseEvent& inEvent)
{
    if (IsPopupMenuClick(inEvent.mods))
        mLastQDragY = static_cast<float>(inEvent.y);
    if (EditedBandId() != kNoParamId)
    {
        SetDiscreteValueOf(EditedBandId(), inIndex, false);
        MirrorEditedBand();
    }
}

void MultiBandEQ::PointDragged(DraggablePoint&, int inIndex, juce::Point<int> inPosition,
                               const juce::MouseEvent& inEvent)
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<size_t>(inIndex)];
    if (inEvent.mods.isLeftButtonDown())
    {
        if (mFrequencies.empty())
            return;
        const int x = std::clamp(inPosition.x, 0, getWidth() - 1);
        const int y = std::clamp(inPosition.y, 0, getHeight() - 1);
        const float span = static_cast<float>(std::max(getHeight() - 1, 1));
        const float gain = MappingTools::ToMapped(mGainAxis, 1.0f - static_cast<float>(y) / span);
        band.SetFrequencyAndGain(
            mFrequencies[static_cast<size_t>(std::min<int>(x, static_cast<int>(mFrequencies.size()) - 1))], gain);
    }
    else if (IsPopupMenuClick(inEvent.mods))
    {
        const float dy = static_cast<float>(inEvent.y) - mLastQDragY;
        mLastQDragY = static_cast<float>(inEvent.y);
        float d = dy / 600.0f;
        if (band.GetGain() < 0.0f)
            d = -d;
        band.OffsetQ(d);
    }
}

void MultiBandEQ::PointDoubleClicked(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < mBands.size())
    {
        Band& band = *mBands[static_cast<size_t>(inIndex)];
        band.SetFrequencyAndGain(band.GetFrequency(), 0.0f);
    }
}

void MultiBandEQ::PointWheelMoved(DraggablePoint&, int inIndex, const juce::MouseEvent&,
                                  const juce::MouseWheelDetails& inWheel)
{
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<size_t>(inIndex)];
    float d = inWheel.deltaY;
    if (inWheel.isReversed != (band.GetGain() < 0.0f))
        d = -d;
    band.OffsetQ(d);
}

void MultiBandEQ::PaintBackground(juce::Graphics& ioGraphics)
{
    const float s = ScaleId() != kNoParamId ? GetParamController(ScaleId()).GetValue() : 1.0f;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float mid = h / 2.0f;
    // The widget's own look in every state: the hover and disabled looks do not recolour the curve.
    ioGraphics.setColour(GetNormalDrawable().GetBackground().GetColour());
    ioGraphics.fillRect(0.0f, 0.0f, w, h);
    ioGraphics.setColour(mGridColour);
    ioGraphics.fillRect(0.0f, mid - 1.0f, w, 2.0f);
    if (mCurve.size() < 2)
        return;
    const auto yAt = [&](size_t inColumn) { return mid + (mCurve[inColumn] - mid) * s; };
    juce::Path curve;
    curve.startNewSubPath(0.0f, yAt(0));
    size_t nextDecade = 0;
    size_t nextGrid = 0;
    for (size_t j = 1; j < mCurve.size(); ++j)
    {
        if (nextDecade < mDecadeColumns.size() && mDecadeColumns[nextDecade] == j)
        {
            ioGraphics.setColour(mGridColour);
            ioGraphics.fillRect(static_cast<float>(j), 0.0f, 1.0f, h);
            ++nextDecade;
            ++nextGrid;
        }
        else if (nextGrid < mGridColumns.size() && mGridColumns[nextGrid] == j)
        {
            ioGraphics.setColour(ScaleAlpha(mGridColour, 0.5f));
            ioGraphics.fillRect(static_cast<float>(j), 0.0f, 1.0f, h);
            ++nextGrid;
        }
        curve.lineTo(static_cast<float>(j), yAt(j));
    }
    const juce::Colour line = GetNormalDrawable().GetForeground().GetColour();
    const juce::Colour fill = mAlphaColour.getARGB() == 0x00FFFFFFu ? line : mAlphaColour;
    const float amount = mPrettyAlphaAmount;
    const auto edge = static_cast<uint8_t>(amount <= 0.0f ? 0 : amount >= 1.0f ? 255 : std::lround(amount * 255.0f));
    juce::Path area(curve);
    area.lineTo(w, mid);
    area.lineTo(0.0f, mid);
    area.closeSubPath();
    juce::ColourGradient gradient(fill.withAlpha(edge), 0.0f, 0.0f, fill.withAlpha(edge), 0.0f, h, false);
    gradient.addColour(0.5, fill.withAlpha(uint8_t{0}));
    ioGraphics.setGradientFill(gradient);
    ioGraphics.fillPath(area);
    ioGraphics.setColour(line);
    ioGraphics.strokePath(
        curve, juce::PathStrokeType(mLineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Velmora::JuceVelmoraLib
