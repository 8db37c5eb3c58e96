#include "jucevelmoralib/src/widgets/spectrum/EQSpectrum.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/Easing.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/displays/VuMeters.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"
#include "jucevelmoralib/src/widgets/spectrum/EQSpectrumResponse.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/EQSpectrum.cpp"

namespace Velmora::JuceVelmoraLib {

namespace GLU = OpenGLGraphicalUtility;
using JuceVelmoraLib::AttributeReader;

namespace {

constexpr std::string_view kSource = VELMORA_LOCATION;
constexpr juce::uint32 kTransparentWhite = 0x00FFFFFFu;
constexpr juce::uint32 kBisque = 0xFFFFE4C4u;

constexpr std::array<const char*, 9> kForceEqNames = {"Low Shelf Frequency",  "Low Shelf Gain",  "Low Shelf Curve",
                                                      "Bell Frequency",       "Bell Gain",       "Bell Q",
                                                      "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
constexpr std::array<const char*, 4> kForceFilterNames = {"Low Pass Frequency", "Low Pass Resonance",
                                                          "High Pass Frequency", "High Pass Resonance"};
constexpr std::array<const char*, 2> kHpLpNames = {"High Pass Frequency", "Low Pass Frequency"};

// "a,b": the first two comma-separated pieces as decimal integers, made 0-based.
std::optional<std::pair<long, long>> ParsePair(const std::string& inText)
{
    const size_t comma = inText.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    const std::string first = inText.substr(0, comma);
    std::string second = inText.substr(comma + 1);
    second = second.substr(0, second.find(','));
    const auto a = WholeNumber<long>::Value(first);
    const auto b = WholeNumber<long>::Value(second);
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a - 1, *b - 1);
}

template <size_t N> int32_t IndexOfName(const std::array<const char*, N>& inNames, const std::string& inName)
{
    for (size_t i = 0; i < N; ++i)
        if (inName == inNames[i])
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

void ColourFade::AimAt(juce::uint32 inColour) noexcept
{
    if (IsRunning())
        from = current;
    if (target != inColour)
    {
        target = inColour;
        step = 0;
    }
}

void ColourFade::SetAt(juce::uint32 inColour) noexcept
{
    from = current = target = inColour;
    step = -1;
}

void ColourFade::Step() noexcept
{
    if (!IsRunning())
        return;
    const float t = static_cast<float>(step) / static_cast<float>(std::max(frames, 1));
    const float e = Easing::Apply(static_cast<Easing::EasingType>(easing), t);
    current = juce::Colour(from).interpolatedWith(juce::Colour(target), e).getARGB();
    const int32_t done = step;
    ++step;
    if (done >= frames)
    {
        step = -1;
        from = target;
    }
}

EQSpectrum::EQSpectrum(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       std::vector<uint32_t> inStreamIds)
    : Spectrum(inName, inGenerator, std::move(inStreamIds), 4.0f)
{
    mForceEqParamIds.fill(kNoParamId);
    mForceFilterParamIds.fill(kNoParamId);
    mHpLpParamIds.fill(kNoParamId);
}

EQSpectrum::~EQSpectrum() = default;

std::unique_ptr<EQSpectrum> EQSpectrum::Create(const XmlNode& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared)
{
    auto fail = [&](const std::string& inText) { throw CException(inName + inText, kSource, __LINE__); };
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty() && params.mParamId != kNoParamId)
        ids.push_back(params.mParamId);
    const size_t n = ids.size();
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    const auto& constants = ioShared.GetDoubleConstants();
    const auto required = [&](std::string_view inAttribute)
    {
        return static_cast<size_t>(XMLUtils::GetRequiredAttribute<uint32_t>(
            inAttribute, &inNode, read.GetStyle(), constants, XMLUtils::kNoUnsignedMaximum, inName));
    };
    const size_t s = required("nb-spectrum-streams");
    const bool editedBand = read.Flag("edited-band-param", false);
    read.Required("filter-curve-type", inName, kSource, __LINE__);
    const std::string type = read.Text("filter-curve-type");

    std::unique_ptr<EQSpectrum> spectrum;
    if (type == "feedback")
    {
        const size_t f = required("nb-filter-feedbacks");
        if (n < s + f + 1)
            fail(": not enough stream/feedback parameters provided. nb-spectrum-streams = " + std::to_string(s) +
                 " . nb-filter-feedbacks = " + std::to_string(f));
        spectrum = std::make_unique<EQSpectrum>(inName, ioShared.GetParameterControllerGenerator(),
                                                std::vector<uint32_t>(ids.begin(), ids.begin() + static_cast<long>(s)));
        spectrum->mFeedbackParamIds.assign(ids.begin() + static_cast<long>(s), ids.begin() + static_cast<long>(s + f));
        spectrum->mResolutionParamId = ids.back();
        if (!spectrum->mFeedbackParamIds.empty())
            spectrum->InitParamControllers(spectrum->mFeedbackParamIds);
        spectrum->InitParamControllers({spectrum->mResolutionParamId});
        spectrum->mCurveType = kFeedback;
    }
    else if (type == "force-eq" || type == "force-filter" || type == "simple-hp-lp")
    {
        const int mode = type == "force-eq" ? kForceEq : type == "force-filter" ? kForceFilter : kSimpleHpLp;
        const size_t e = editedBand ? 1 : 0;
        const std::string modeName = mode == kForceEq ? "force EQ" : mode == kForceFilter ? "force Filter" : "Hp Lp";
        const size_t needed = mode == kForceEq ? e + s + 9 : mode == kForceFilter ? e + s + 4 : s + 2;
        if (n < needed)
            fail(": not enough spectrum stream + " + modeName + " parameters provided.");
        if (params.mParamNames.size() != n)
            fail(": Each parameter must be named.");
        const std::string unknown = ": unknown parameter for " + type + " mode.";
        std::vector<uint32_t> streams(s, kNoParamId);
        std::vector<uint32_t> roles(mode == kForceEq ? 9 : mode == kForceFilter ? 4 : 2, kNoParamId);
        uint32_t edited = kNoParamId;
        for (size_t i = 0; i < n; ++i)
        {
            const std::string& name = params.mParamNames[i];
            const int32_t role = mode == kForceEq       ? IndexOfName(kForceEqNames, name)
                                 : mode == kForceFilter ? IndexOfName(kForceFilterNames, name)
                                                        : IndexOfName(kHpLpNames, name);
            if (role >= 0)
                roles[static_cast<size_t>(role)] = ids[i];
            else if (name == "Edited_Band" && mode != kSimpleHpLp)
                edited = ids[i];
            else if (name.compare(0, 15, "Spectrum Stream") == 0 && name.size() > 16)
            {
                // A parameter name, read as far as it is a number: "Spectrum Stream 1 L" is stream 1.
                const auto number = CNumber<long>::Strto(std::string_view(name).substr(16)).Checked();
                if (!number)
                    fail(unknown);
                const long stream = *number;
                // A stream the base does not have would leave one of its streams unbound.
                if (stream < 1 || static_cast<size_t>(stream) > s)
                    fail(": " + name + " is outside the " + std::to_string(s) + " spectrum streams.");
                streams[static_cast<size_t>(stream - 1)] = ids[i];
            }
            else
                fail(unknown);
        }
        for (size_t i = 0; i < s; ++i)
            if (streams[i] == kNoParamId)
                fail(": missing parameter Spectrum Stream " + std::to_string(i + 1) + ".");
        for (size_t i = 0; i < roles.size(); ++i)
            if (roles[i] == kNoParamId)
            {
                const char* name = mode == kForceEq       ? kForceEqNames[i]
                                   : mode == kForceFilter ? kForceFilterNames[i]
                                                          : kHpLpNames[i];
                fail(std::string(": missing parameter ") + name + ".");
            }
        if (editedBand && mode != kSimpleHpLp && edited == kNoParamId)
            fail(": missing parameter Edited_Band.");

        spectrum = std::make_unique<EQSpectrum>(inName, ioShared.GetParameterControllerGenerator(), std::move(streams));
        spectrum->mFeedbackParamIds.assign(1, kNoParamId);
        if (mode == kForceEq)
            std::copy(roles.begin(), roles.end(), spectrum->mForceEqParamIds.begin());
        else if (mode == kForceFilter)
            std::copy(roles.begin(), roles.end(), spectrum->mForceFilterParamIds.begin());
        else
            std::copy(roles.begin(), roles.end(), spectrum->mHpLpParamIds.begin());
        for (const uint32_t id : roles)
            spectrum->InitParamControllers({id});
        spectrum->mCurveType = mode;
        if (mode == kSimpleHpLp)
            spectrum->SetTooltipPopup(true);
        if (editedBand && mode != kSimpleHpLp)
        {
            spectrum->mEditedBandParamId = edited;
            spectrum->InitParamControllers({edited});
            spectrum->mEditedBand = 0;
        }
    }
    else
        return nullptr;

    spectrum->SizeFilters(spectrum->mFeedbackParamIds.size());
    spectrum->ReadAttributes(inNode, inName, ioShared, s);
    if (spectrum->mCurveType == kSimpleHpLp)
        DeclarativeUI::RegisterParamTooltip(spectrum.get(), spectrum.get(), ioShared.mParamTooltipListener, params);
    return spectrum;
}

void EQSpectrum::SizeFilters(size_t inCount)
{
    mFilterCurves.resize(inCount);
    mFilterVertices.resize(inCount);
    mFilterPoints.resize(inCount);
    mFilterDisplayed.resize(inCount, true);
    mFilterValid.resize(inCount, true);
    mFilterFades.resize(inCount, ColourFade{});
    mFilterColours.resize(inCount, 0);
    mFilterThickness.resize(inCount, 0.0f);
    mFillAlphas.resize(inCount, 0);
    mFillPairs.resize(inCount, {0, 0});
}

void EQSpectrum::ReadAttributes(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                                size_t inNumStreams)
{
    Spectrum::ReadAttributes(inNode, inName, ioShared, inNumStreams);
    static const AttributeTable<EQSpectrum> kRows{
        {"enable-right-click-control", &EQSpectrum::mRightClickControl, AttributeParse::Flag, false},
        {"filter-min-db", &EQSpectrum::mFilterMinDb, AttributeParse::Number, -30.0f},
        {"filter-max-db", &EQSpectrum::mFilterMaxDb, AttributeParse::Number, 20.0f},
        {"reset-frequency", &EQSpectrum::mResetFrequency, AttributeParse::Flag, true},
    };
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    // A filter's own thickness and the filled pair are the element's alone, never its style's.
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    const auto& constants = ioShared.GetDoubleConstants();
    auto fail = [&](const std::string& inText) { throw CException(inName + inText, kSource, __LINE__); };

    const size_t c = mFeedbackParamIds.size();
    mFilterColours.resize(c);
    mFilterThickness.resize(c);
    mFillAlphas.resize(c);
    const auto alpha = [&](const std::string& inAttribute)
    {
        return static_cast<juce::uint8>(
            XMLUtils::GetIntAttribute(inAttribute, &inNode, read.GetStyle(), 0, constants, 255));
    };
    if (c == 1)
    {
        mFilterColours[0] = read.Colour("filter-color", juce::Colour(kBisque)).getARGB();
        mFilterThickness[0] = read.Number("filter-curve-thickness", 4.0f);
        mFillAlphas[0] = alpha("filter-use-filling-alpha");
    }
    else
        for (size_t i = 0; i < c; ++i)
        {
            const std::string suffix = "-" + std::to_string(i + 1);
            mFilterColours[i] = read.Colour("filter-color" + suffix, juce::Colour(kBisque)).getARGB();
            const std::string thickness = "filter-curve-thickness" + suffix;
            if (own.Has(thickness))
                // A plain decimal float, as atof reads it.
                mFilterThickness[i] = own.AtoNumber<float>(thickness, 0.0f);
            else
                mFilterThickness[i] = read.Number("filter-curve-thickness", 4.0f);
            mFillAlphas[i] = alpha("filter-use-filling-alpha" + suffix);
        }
    kRows.Read(read, *this);
    mLegendColour = read.Colour("filter-legend-color", juce::Colour(kBisque)).getARGB();
    mFillColour = read.Colour("fill-between-filters-color", juce::Colour(kBisque)).getARGB();
    mControlPointsColour = read.Colour("filter-control-points-color", juce::Colour(0xFFFFFFFFu)).getARGB();
    mSelectedPointFillColour =
        read.Colour("filter-control-selected-point-fill-color", juce::Colour(0xFF555555u)).getARGB();
    mSelectedPointBorderColour =
        read.Colour("filter-control-selected-point-border-color", juce::Colour(0xFF555555u)).getARGB();

    const float fadeMs = read.Number("fill-between-filters-fadein", 0.0f);
    // At least one frame, truncated, and held within an int (the only bound a fade length has).
    const float frames = std::max(fadeMs / static_cast<float>(std::max(mPullPeriodMs, 1)), 1.0f);
    const int32_t length = XMLUtils::TruncateToInt32(frames);
    const auto easing = static_cast<int32_t>(Easing::EasingType::InQuad);
    mFillFade = {mFillFade.target, mFillFade.target, mFillFade.target, length, -1, easing};
    for (ColourFade& fade : mFilterFades)
        fade = {fade.target, fade.target, fade.target, length, -1, easing};

    if (const auto* pair = own.Find("fill-between-filters"))
    {
        const auto parsed = ParsePair(pair->value());
        if (!parsed || parsed->first < 0 || parsed->second < 0 || static_cast<size_t>(parsed->first) >= c ||
            static_cast<size_t>(parsed->second) >= c)
            fail(": fill-between-filters \"" + std::string(pair->value()) + "\" does not name two of the " +
                 std::to_string(c) + " filters.");
        mFillPairs.emplace_back(static_cast<size_t>(parsed->first), static_cast<size_t>(parsed->second));
    }
    mSimpleCirclePoints = read.Text("point-style", "double-circle") == "simple-circle";
}

void EQSpectrum::InitAfterBuild()
{
    Spectrum::InitAfterBuild();
    for (const char* slot :
         {"DisplayFilter", "SetFilterMindB", "SetFilterMaxdB", "FillBetweenFilters", "SetFillBetweenFiltersColor",
          "SetFilterColor", "SetControlPointsColor", "SetFilterControlSelectedPointBorderColor"})
        RegisterSlotImpl(slot);
}

std::optional<size_t> EQSpectrum::FilterIndex(int inNumber, const char* inSlot) const
{
    if (inNumber < 1 || static_cast<size_t>(inNumber) > GetNumFilters())
    {
        VLOG("gui", CLog::kError, getName().toStdString(), ": ", inSlot, " has no filter ", inNumber);
        return std::nullopt;
    }
    return static_cast<size_t>(inNumber - 1);
}

const DeclarativeUI::SlotRow<EQSpectrum> EQSpectrum::kSlots[] = {
    {"DisplayFilter", &EQSpectrum::DisplayFilter},
    {"SetFilterMindB", &EQSpectrum::SetFilterMindB},
    {"SetFilterMaxdB", &EQSpectrum::SetFilterMaxdB},
    {"FillBetweenFilters", &EQSpectrum::FillBetweenFilters},
    {"SetFillBetweenFiltersColor", &EQSpectrum::SetFillBetweenFiltersColor},
    {"SetFilterColor", &EQSpectrum::SetFilterColor},
    {"SetControlPointsColor", &EQSpectrum::SetControlPointsColor},
    {"SetFilterControlSelectedPointBorderColor", &EQSpectrum::SetFilterControlSelectedPointBorderColor},
};

bool EQSpectrum::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || Spectrum::RegisterSlotImpl(inName);
}

// ---- Slots ----

void EQSpectrum::DisplayFilter(int inNumber, int inShow)
{
    if (const auto k = FilterIndex(inNumber, "DisplayFilter"))
    {
        mFilterDisplayed[*k] = inShow >= 1;
        if (inShow < 1)
            mFilterFades[*k].SetAt(juce::Colour(mFilterColours[*k]).withAlpha(juce::uint8{0}).getARGB());
        else
            mFilterFades[*k].AimAt(mFilterColours[*k]);
    }
    repaint();
}

void EQSpectrum::SetFilterdB(bool inTop, int inDb)
{
    (inTop ? mFilterMaxDb : mFilterMinDb) = static_cast<float>(inDb);
    repaint();
}

void EQSpectrum::SetFilterMindB(int inDb)
{
    SetFilterdB(false, inDb);
}

void EQSpectrum::SetFilterMaxdB(int inDb)
{
    SetFilterdB(true, inDb);
}

void EQSpectrum::FillBetweenFilters(const std::string& inPair, int inAdd)
{
    const auto parsed = ParsePair(inPair);
    const size_t c = GetNumFilters();
    if (!parsed || parsed->first < 0 || parsed->second < 0 || static_cast<size_t>(parsed->first) >= c ||
        static_cast<size_t>(parsed->second) >= c)
    {
        VLOG("gui", CLog::kError, getName().toStdString(), ": FillBetweenFilters ignores \"", inPair, "\"");
        repaint();
        return;
    }
    const auto a = static_cast<size_t>(parsed->first);
    const auto b = static_cast<size_t>(parsed->second);
    const auto found = std::find_if(mFillPairs.begin(), mFillPairs.end(),
                                    [&](const auto& inKnown)
                                    { return inKnown == std::make_pair(a, b) || inKnown == std::make_pair(b, a); });
    if (inAdd != 0 && found == mFillPairs.end())
    {
        mFillPairs.emplace_back(a, b);
        mFillFade.AimAt(mFillColour);
    }
    else if (inAdd == 0 && found != mFillPairs.end())
    {
        mFillPairs.erase(found);
        mFillFade.SetAt(juce::Colour(mFillColour).withAlpha(juce::uint8{0}).getARGB());
    }
    repaint();
}

void EQSpectrum::SetFillBetweenFiltersColor(const std::string& inColour)
{
    mFillColour = SlotColour(inColour).getARGB();
    mFillFade.AimAt(mFillColour);
    repaint();
}

void EQSpectrum::SetFilterColor(const std::string& inColour, int inNumber)
{
    if (const auto k = FilterIndex(inNumber, "SetFilterColor"))
    {
        mFilterColours[*k] = SlotColour(inColour).getARGB();
        mFilterFades[*k].AimAt(mFilterColours[*k]);
    }
    repaint();
}

void EQSpectrum::SetColourOf(juce::uint32& ioColour, const std::string& inColour)
{
    ioColour = SlotColour(inColour).getARGB();
    repaint();
}

void EQSpectrum::SetControlPointsColor(const std::string& inColour)
{
    SetColourOf(mControlPointsColour, inColour);
}

void EQSpectrum::SetFilterControlSelectedPointBorderColor(const std::string& inColour)
{
    SetColourOf(mSelectedPointBorderColour, inColour);
}

bool EQSpectrum::IsModeParam(uint32_t inParamId) const
{
    const auto in = [inParamId](const auto& inIds)
    { return std::find(inIds.begin(), inIds.end(), inParamId) != inIds.end(); };
    switch (mCurveType)
    {
    case kForceEq:
        return in(mForceEqParamIds);
    case kForceFilter:
        return in(mForceFilterParamIds);
    case kSimpleHpLp:
        return in(mHpLpParamIds);
    default:
        return false;
    }
}

void EQSpectrum::UpdateFromParam(uint32_t inParamId)
{
    bool handled = false;
    if (mCurveType == kFeedback && inParamId != kNoParamId)
    {
        const auto found = std::find(mFeedbackParamIds.begin(), mFeedbackParamIds.end(), inParamId);
        if (found != mFeedbackParamIds.end())
        {
            const auto k = static_cast<size_t>(found - mFeedbackParamIds.begin());
            const auto data = GetParamController(inParamId).GetDataValue();
            const size_t count = data.mData == nullptr ? 0 : data.mSize / sizeof(float);
            auto& curve = mFilterCurves[k];
            curve.resize(count);
            if (count != 0)
                std::memcpy(curve.data(), data.mData, count * sizeof(float));
            double sum = 0.0;
            for (const float value : curve)
                sum += value;
            // Engine curves of 60 dB and more on average (or none at all) carry no response.
            mFilterValid[k] = !(sum >= 60.0 * static_cast<double>(count));
            if (mFilterDisplayed[k])
                repaint();
            handled = true;
        }
    }
    else if (inParamId != kNoParamId && IsModeParam(inParamId))
    {
        mCurveDirty = true;
        handled = true;
    }
    if (inParamId != kNoParamId && inParamId == mEditedBandParamId)
    {
        mEditedBand = GetParamController(inParamId).GetIndex();
        repaint();
        handled = true;
    }
    if (!handled)
        Spectrum::UpdateFromParam(inParamId);
}

void EQSpectrum::timerCallback()
{
    Spectrum::timerCallback();
    if (!mCurveDirty || !IsShownNow())
        return;
    RecomputeCurve();
    mCurveDirty = false;
}

float EQSpectrum::PlainValue(uint32_t inParamId)
{
    auto& controller = GetParamController(inParamId);
    return DisplayValueOf(controller.GetPotardMapping(), controller.GetValue());
}

float EQSpectrum::NormalisedValue(uint32_t inParamId)
{
    return GetParamController(inParamId).GetValue();
}

float EQSpectrum::PositionOf(uint32_t inParamId, float inPlain)
{
    return NormalisedPositionOf(GetParamController(inParamId).GetPotardMapping(), inPlain);
}

void EQSpectrum::RecomputeCurve()
{
    if (mCurveType != kForceEq && mCurveType != kForceFilter)
        return;
    auto& curve = mFilterCurves[0];
    const size_t n = mFilterPoints[0].size();
    if (n == 0)
    {
        curve.clear();
        return;
    }
    const auto& edges = mAnalysis.GetBandEdges();
    mCurveFrequencies.resize(n);
    for (size_t j = 0; j < n; ++j)
        mCurveFrequencies[j] = j < edges.size() ? edges[j] : 0.0f;
    if (mCurveType == kForceEq)
    {
        const auto& p = mForceEqParamIds;
        EQSpectrumResponse::EqBands bands;
        bands.lowFrequency = PlainValue(p[0]);
        bands.lowGainDb = PlainValue(p[1]);
        bands.lowCurve = NormalisedValue(p[2]);
        bands.bellFrequency = PlainValue(p[3]);
        bands.bellGainDb = PlainValue(p[4]);
        bands.bellQ = EQSpectrumResponse::BellQ(NormalisedValue(p[5]));
        bands.highFrequency = PlainValue(p[6]);
        bands.highGainDb = PlainValue(p[7]);
        bands.highCurve = NormalisedValue(p[8]);
        EQSpectrumResponse::EqCurve(bands, mCurveFrequencies, curve);
        return;
    }
    const auto& p = mForceFilterParamIds;
    EQSpectrumResponse::FilterPair filters;
    filters.lowPassFrequency = PlainValue(p[0]);
    filters.lowPassResonance = EQSpectrumResponse::Resonance(NormalisedValue(p[1]));
    filters.lowPassActive = filters.lowPassFrequency < GetParamController(p[0]).GetPotardMapping().GetMax();
    filters.highPassFrequency = PlainValue(p[2]);
    filters.highPassResonance = EQSpectrumResponse::Resonance(NormalisedValue(p[3]));
    filters.highPassActive = filters.highPassFrequency > GetParamController(p[2]).GetPotardMapping().GetMin();
    EQSpectrumResponse::FilterCurve(filters, mCurveFrequencies, curve);
}

void EQSpectrum::LayoutChildren()
{
    Spectrum::LayoutChildren();
    const int w = std::max(0, getWidth());
    if (mResolutionParamId != kNoParamId)
        Write(mResolutionParamId, PositionOf(mResolutionParamId, static_cast<float>(w)), false);
    for (size_t k = 0; k < GetNumFilters(); ++k)
    {
        mFilterPoints[k].assign(static_cast<size_t>(w), {0.0f, 0.0f});
        // A band strip holds two vertices a point, plus its end caps.
        mFilterVertices[k].reserve(4 * static_cast<size_t>(w) + 16);
    }
    if (mCurveType != kFeedback)
        mCurveDirty = true;
    for (size_t k = 0; k < GetNumFilters(); ++k)
        mFilterFades[k].SetAt(mFilterColours[k]);
    mFillFade.SetAt(mFillPairs.empty() ? juce::Colour(mFillColour).withAlpha(juce::uint8{0}).getARGB() : mFillColour);
}

uint32_t EQSpectrum::SelectedFrequencyParam() const noexcept
{
    if (mCurveType != kSimpleHpLp || mEditedBand == -1)
        return kNoParamId;
    return mEditedBand == 0 ? mHpLpParamIds[0] : mHpLpParamIds[1];
}

void EQSpectrum::AnswerSelectedPoint(std::vector<DeclarativeUI::ParameterInfo>& outInfos, bool inFormatted)
{
    outInfos.clear();
    const uint32_t p = SelectedFrequencyParam();
    if (p == kNoParamId)
        return;
    DeclarativeUI::ParameterInfo info;
    info.mParamId = p;
    info.mTitle = GetParamName(p);
    if (inFormatted)
    {
        char text[30];
        std::snprintf(text, sizeof(text), "%.0f %s", static_cast<double>(PlainValue(p)),
                      GetParamController(p).GetUnit().c_str());
        info.mText = text;
    }
    else
        info.mText = GetParamValueText(p);
    info.mColour = kTransparentWhite;
    outInfos.push_back(std::move(info));
}

void EQSpectrum::GetParameterInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos)
{
    AnswerSelectedPoint(outInfos, true);
}

void EQSpectrum::GetParameterDescriptionInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos)
{
    AnswerSelectedPoint(outInfos, false);
}

size_t EQSpectrum::GetNumControlPoints() const noexcept
{
    return mCurveType == kForceEq ? 3 : mCurveType == kFeedback ? 0 : 2;
}

EQSpectrum::PointParams EQSpectrum::ParamsOfPoint(size_t inPoint) const
{
    switch (mCurveType)
    {
    case kForceEq:
        return {mForceEqParamIds[3 * inPoint], mForceEqParamIds[3 * inPoint + 1], mForceEqParamIds[3 * inPoint + 2]};
    case kForceFilter:
        return {mForceFilterParamIds[2 * inPoint], mForceFilterParamIds[2 * inPoint + 1], kNoParamId};
    case kSimpleHpLp:
        return {mHpLpParamIds[inPoint], kNoParamId, kNoParamId};
    default:
        return {};
    }
}

float EQSpectrum::FrequencyShare(float inFrequency) const
{
    const SpectrumSettings& settings = mAnalysis.GetSettings();
    const float low = settings.mMinFrequency;
    const float top =
        std::min(settings.mMaxFrequency, mAnalysis.GetSampleRate() * 0.5f - std::ceil(mAnalysis.GetBinWidth()));
    if (settings.mLogFrequencyAxis)
    {
        const float whole = FastLog2(top * (1.0f / low));
        return whole != 0.0f ? FastLog2(inFrequency * (1.0f / low)) / whole : 0.0f;
    }
    return top != low ? (inFrequency - low) / (top - low) : 0.0f;
}

juce::Point<float> EQSpectrum::GetControlPoint(size_t inPoint)
{
    const PointParams params = ParamsOfPoint(inPoint);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float points = static_cast<float>(mAnalysis.GetNumPoints());
    float x = (points - 1.0f) * FrequencyShare(PlainValue(params.frequency));
    float y = 0.8f * h;
    if (mCurveType == kSimpleHpLp)
        x += w * mPaddingRatio;
    else if (mCurveType == kForceEq)
        y = h * NormalisedValue(params.vertical);
    else
        y = h * (0.5f * NormalisedValue(params.vertical) + 0.5f);
    return {x, y};
}

std::optional<size_t> EQSpectrum::HitControlPoint(juce::Point<int> inPosition)
{
    const size_t count = GetNumControlPoints();
    const float h = static_cast<float>(getHeight());
    const float reach = kHitRadius * GetScale();
    for (size_t i = 0; i < count; ++i)
    {
        // The low-pass of simple-hp-lp is tested first: it sits on top.
        const size_t k = mCurveType == kSimpleHpLp ? count - 1 - i : i;
        const juce::Point<float> point = GetControlPoint(k);
        const float dx = static_cast<float>(inPosition.x) - point.x;
        const float dy = static_cast<float>(inPosition.y) - std::abs(point.y - h);
        if (dx * dx + dy * dy < reach * reach)
            return k;
    }
    return std::nullopt;
}

void EQSpectrum::Write(uint32_t inParamId, float inNormalised, bool inNotify)
{
    SetValueOf(inParamId, inNormalised, inNotify);
}

void EQSpectrum::Reset(uint32_t inParamId)
{
    auto& controller = GetParamController(inParamId);
    if (controller.IsResetable() != 0)
        Write(inParamId, controller.GetDefaultValue(), true);
}

void EQSpectrum::mouseMove(const juce::MouseEvent& inEvent)
{
    mLastMouse = inEvent.getPosition();
}

void EQSpectrum::mouseDown(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> press = inEvent.getMouseDownPosition();
    mLastMouse = press;
    if (const auto hit = HitControlPoint(press))
    {
        const juce::Point<float> point = GetControlPoint(*hit);
        mDraggedPoint = mEditedBand = static_cast<int32_t>(*hit);
        mDragOffset = {static_cast<int>(std::trunc(point.x)) - press.x,
                       (getHeight() - press.y) - static_cast<int>(std::trunc(point.y))};
    }
    else
    {
        mDraggedPoint = -1;
        mDragOffset = {0, 0};
    }
    if (mEditedBand >= 0 && mEditedBandParamId != kNoParamId)
        Write(mEditedBandParamId,
              mCurveType == kForceEq ? static_cast<float>(mEditedBand) / 2.0f : static_cast<float>(mEditedBand), false);
}

void EQSpectrum::mouseDrag(const juce::MouseEvent& inEvent)
{
    if ((!isEnabled() && !IsReactingToMouseWhenDisabled()) || mDraggedPoint == -1)
        return;
    mLastMouse = inEvent.getPosition();
    const auto k = static_cast<size_t>(mDraggedPoint);
    const int x = mLastMouse.x + mDragOffset.x;
    const int w = getWidth();
    const int h = getHeight();
    size_t column = 0;
    if (mCurveType == kSimpleHpLp)
    {
        const float d = static_cast<float>(w) * mPaddingRatio;
        const float right = std::max(d, (1.0f - mPaddingRatio) * static_cast<float>(w) - 1.0f);
        column = static_cast<size_t>(std::clamp(static_cast<float>(x), d, right) - d);
    }
    else
        column = static_cast<size_t>(std::clamp(x, 0, std::max(w - 1, 0)));
    const auto& edges = mAnalysis.GetBandEdges();
    const float f = column < edges.size() ? edges[column] : 0.0f;
    const PointParams params = ParamsOfPoint(k);
    // Values off the widget's edges would reach the parameters outside their range.
    const auto vertical = [](float inValue) { return std::clamp(inValue, 0.0f, 1.0f); };
    if (mCurveType == kSimpleHpLp)
    {
        const float highPass = PlainValue(mHpLpParamIds[0]);
        const float lowPass = PlainValue(mHpLpParamIds[1]);
        const float moved = k == 0 ? std::min(f, lowPass) : std::max(f, highPass);
        Write(params.frequency, PositionOf(params.frequency, moved), true);
    }
    else if (mCurveType == kForceFilter)
    {
        Write(params.frequency, PositionOf(params.frequency, f), true);
        Write(
            params.vertical,
            vertical(1.0f - static_cast<float>(mLastMouse.y + mDragOffset.y) / static_cast<float>(std::max(h / 2, 1))),
            true);
    }
    else if (mCurveType == kForceEq)
    {
        if (mRightClickControl && (inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown()))
        {
            Write(params.shape, NormalisedValue(params.shape), true);
            return;
        }
        Write(params.frequency, PositionOf(params.frequency, f), true);
        Write(params.vertical,
              vertical(1.0f - static_cast<float>(mLastMouse.y + mDragOffset.y) / static_cast<float>(std::max(h, 1))),
              true);
    }
}

void EQSpectrum::mouseUp(const juce::MouseEvent& inEvent)
{
    mLastMouse = inEvent.getMouseDownPosition();
    mDraggedPoint = -1;
}

void EQSpectrum::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    const auto hit = HitControlPoint(mLastMouse);
    if (!hit)
        return;
    const PointParams params = ParamsOfPoint(*hit);
    switch (mCurveType)
    {
    case kSimpleHpLp:
        Reset(params.frequency);
        break;
    case kForceFilter:
        if (mResetFrequency)
            Reset(params.frequency);
        Reset(params.vertical);
        break;
    case kForceEq:
        if (mRightClickControl && (inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown()))
        {
            Reset(params.shape);
            break;
        }
        if (mResetFrequency)
            Reset(params.frequency);
        Reset(params.vertical);
        break;
    default:
        break;
    }
}

std::vector<SpectrumDbLabel> EQSpectrum::GetLegendLabels() const
{
    return ComputeSpectrumDbLabels(mFilterMaxDb, mFilterMinDb, std::max(mDbLinesInterval, 1),
                                   static_cast<float>(getHeight()), GetFontHeight());
}

void EQSpectrum::PaintBackground(juce::Graphics& ioGraphics)
{
    Spectrum::PaintBackground(ioGraphics);
    const float f = GetFontHeight();
    ioGraphics.setColour(juce::Colour(mLegendColour));
    ioGraphics.setFont(GetCurrentDrawable()->GetTextPart().GetScaledFont());
    const int x = getWidth() - static_cast<int>(3.0f * f);
    for (const SpectrumDbLabel& label : GetLegendLabels())
        ioGraphics.drawText(label.text, x, static_cast<int>(label.y - 0.5f * f), static_cast<int>(3.0f * f),
                            static_cast<int>(f), juce::Justification::centredRight, false);
}

float EQSpectrum::CurveHeight(float inDb) const noexcept
{
    const float range = mFilterMaxDb - mFilterMinDb;
    // Minus infinity (a high-pass at 0 Hz) and an empty range sit on the bottom edge.
    if (range == 0.0f || std::isnan(inDb) || inDb == -std::numeric_limits<float>::infinity())
        return 0.0f;
    const float h = static_cast<float>(getHeight());
    if (std::isinf(inDb))
        return h;
    return h * (inDb - mFilterMinDb) / range;
}

void EQSpectrum::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    Spectrum::RenderOpenGLWithinParentContext();
    if (!IsShownNow())
        return;
    const auto& gl = GL();
    const int width = getWidth();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale();
    gl.LoadIdentity();
    gl.Ortho(0.0, w, 0.0, h, -1.0, 1.0);

    for (size_t k = 0; k < GetNumFilters(); ++k)
    {
        const auto& curve = mFilterCurves[k];
        ColourFade& fade = mFilterFades[k];
        if (curve.size() != static_cast<size_t>(width) || !mFilterValid[k] ||
            !(mFilterDisplayed[k] || fade.IsRunning()))
            continue;
        fade.Step();
        auto& points = mFilterPoints[k];
        points.resize(curve.size());
        for (size_t j = 0; j < curve.size(); ++j)
            points[j] = {static_cast<float>(j), CurveHeight(curve[j])};
        GLU::PolylineToBandVertices(points, mFilterVertices[k], s * mFilterThickness[k]);
        SetGLColour(juce::Colour(fade.current));
        GLU::DrawTriangleStrip(mFilterVertices[k]);
    }

    for (const auto& [a, b] : mFillPairs)
    {
        // A curve not drawn this frame has no points of its own to fill from. A pair of one curve with
        // itself (the placeholders each filter brings) encloses nothing but still steps the fade.
        if (a >= GetNumFilters() || b >= GetNumFilters() || !mFilterValid[a] || !mFilterValid[b] ||
            mFilterCurves[a].size() != static_cast<size_t>(width) ||
            mFilterCurves[b].size() != static_cast<size_t>(width) ||
            !((mFilterDisplayed[a] && mFilterDisplayed[b]) || mFillFade.IsRunning()))
            continue;
        gl.Begin(GL_QUADS);
        mFillFade.Step();
        SetGLColour(juce::Colour(mFillFade.current));
        const auto& first = mFilterPoints[a];
        const auto& second = mFilterPoints[b];
        const size_t m = std::min(first.size(), second.size());
        for (size_t j = 0; j + 1 < m; ++j)
        {
            gl.Vertex2f(first[j].x, first[j].y);
            gl.Vertex2f(first[j + 1].x, first[j + 1].y);
            gl.Vertex2f(second[j + 1].x, second[j + 1].y);
            gl.Vertex2f(second[j].x, second[j].y);
        }
        gl.End();
    }

    if (mCurveType == kSimpleHpLp)
    {
        mOutline =
            EQSpectrumResponse::BandPassOutline(GetControlPoint(0), GetControlPoint(1), PlainValue(mHpLpParamIds[0]),
                                                PlainValue(mHpLpParamIds[1]), w * mPaddingRatio);
        GLU::PolylineToBandVertices(mOutline, mOutlineVertices, s * mFilterThickness[0]);
        SetGLColour(juce::Colour(mFilterColours[0]));
        GLU::DrawTriangleStrip(mOutlineVertices);
    }
    DrawControlPoints();
}

void EQSpectrum::DrawControlPoints()
{
    const float s = GetScale();
    const float h = static_cast<float>(getHeight());
    const float reach = kHitRadius * GetScale();
    const juce::Colour points(mControlPointsColour);
    for (size_t k = 0; k < GetNumControlPoints(); ++k)
    {
        const juce::Point<float> centre = GetControlPoint(k);
        const float dx = static_cast<float>(mLastMouse.x) - centre.x;
        const float dy = static_cast<float>(mLastMouse.y) - std::abs(centre.y - h);
        const bool hovered = dx * dx + dy * dy < reach * reach;
        const bool selected = static_cast<int32_t>(k) == mEditedBand;
        const auto fill = [&](float inRadius, juce::Colour inColour)
        { GLU::FillEllipse(centre, inRadius * s, inRadius * s, inColour); };
        const auto ring = [&](float inRadius, juce::Colour inColour)
        { GLU::StrokeEllipse(centre, inRadius * s, inRadius * s, 2.0f * s, inColour); };
        if (mSimpleCirclePoints)
        {
            if (!selected)
                fill(hovered ? 16.0f : 9.0f, points);
            else
            {
                const juce::Colour colour(mSelectedPointFillColour);
                fill(16.0f, hovered ? colour : colour.withMultipliedBrightness(0.5f));
                ring(16.0f, juce::Colour(mSelectedPointBorderColour));
            }
        }
        else if (hovered || selected)
        {
            ring(20.0f, points);
            fill(8.0f, points);
        }
        else
        {
            ring(14.0f, points);
            ring(8.0f, points);
        }
    }
}

} // namespace Velmora::JuceVelmoraLib
