#include "jucevelmoralib/src/widgets/waveform/SyncedTimeRuler.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/SyncedTimeRuler.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::array<uint8_t, 5> kLineAlphas{128, 102, 76, 64, 51};

int32_t TextWidth(const juce::Font& inFont, const char* inText)
{
    return static_cast<int32_t>(std::ceil(inFont.getStringWidthFloat(inText)));
}

} // namespace

bool SyncedTimeRuler::IsSupportedResolution(int32_t inResolution)
{
    return std::find(kResolutions.begin(), kResolutions.end(), inResolution) != kResolutions.end();
}

int32_t SyncedTimeRuler::LevelOf(int32_t inStep, int32_t inResolution)
{
    const int32_t m = inStep % inResolution;
    if (m == 0)
        return 0;
    const int32_t q = inResolution / 4;
    if (m % q == 0)
        return 1;
    if (inResolution == 6 || inResolution == 8)
        return 2;
    const int32_t sub = inResolution % 3 == 0 ? q / 3 : q / 4;
    return (m % q) % sub == 0 ? 3 : 4;
}

std::string SyncedTimeRuler::StepLabel(int32_t inStep, int32_t inResolution)
{
    const int32_t r = inResolution;
    const auto bar = static_cast<int32_t>(std::floor(static_cast<float>(inStep) / static_cast<float>(r))) + 1;
    const std::string b = std::to_string(bar);
    const int32_t m = inStep % r;
    if (!IsSupportedResolution(r))
        return {};
    if (m == 0)
        return b;
    switch (r)
    {
    case 4:
        return b + "." + std::to_string(inStep % 4 + 1);
    case 6:
        return {};
    case 8:
        return m % 2 != 0 ? std::string() : b + "." + std::to_string(m / 2 + 1);
    default:
        break;
    }
    const int32_t q = r / 4;
    const int32_t k = m / q + 1;
    const int32_t g = m % q;
    if (r == 12 || r == 16)
        return b + "." + std::to_string(k) + (g != 0 ? "." + std::to_string(g + 1) : std::string());
    if (g % 2 != 0)
        return {};
    return b + "." + std::to_string(k) + (g != 0 ? "." + std::to_string(g / 2 + 1) : std::string());
}

SyncedTimeRuler::SyncedTimeRuler(const std::string& inName, int32_t inRulerHeight, float inDefaultZoom,
                                 int32_t inLength, int32_t inResolution)
    : TimeRuler(inName, 0.0f, inRulerHeight, inDefaultZoom), mResolution(inResolution), mLength(inLength)
{
    mMaxZoom = inLength;
    mMaxTime = static_cast<float>(inLength);
}

std::unique_ptr<TimeRuler> SyncedTimeRuler::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    if (!reader.Has("ruler_height"))
        VELMORA_THROW_FILE("Time Ruler - undefined ruler height");
    if (!reader.Has("length"))
        VELMORA_THROW_FILE("Synced Time Ruler - undefined length");
    const bool bound =
        AttributeReader(&inNode, ioShared, false).Has("param") || inNode.first_node("multiple_params") != nullptr;
    if (!bound && !reader.Has("resolution"))
        VELMORA_THROW_FILE("Synced Time Ruler - undefined resolution");
    const auto height = static_cast<int32_t>(reader.Number("ruler_height", 0.0f));
    const auto length = static_cast<int32_t>(reader.Number("length", 0.0f));
    const float zoom = reader.Number("default_zoom", 1.0f);
    const auto resolution = static_cast<int32_t>(reader.Number("resolution", 0.0f));
    std::unique_ptr<SyncedTimeRuler> ruler;
    const auto checkResolution = [&]
    {
        // The level arithmetic divides by a quarter of the resolution.
        if (!IsSupportedResolution(resolution))
            VELMORA_THROW_FILE("Synced Time Ruler - unsupported resolution " + std::to_string(resolution) + " for " +
                               inName);
    };
    if (bound)
    {
        const DeclarativeUI::SParameterAttribute params =
            DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
        if (params.mParamIds.size() > 1 || inNode.first_node("multiple_params") != nullptr)
        {
            checkResolution();
            ruler = std::make_unique<SyncableTimeRuler>(inName, height, zoom, length, resolution,
                                                        ioShared.GetParameterControllerGenerator(), params.mParamIds);
        }
        else
        {
            auto controlled = std::make_unique<SyncedTimeRulerControlled>(
                inName, height, zoom, length, ioShared.GetParameterControllerGenerator(), params.mParamId);
            controlled->OnParamChanged(params.mParamId);
            ruler = std::move(controlled);
        }
    }
    else
    {
        checkResolution();
        ruler = std::make_unique<SyncedTimeRuler>(inName, height, zoom, length, resolution);
    }
    ReadTimeRulerFlags(*ruler, inNode, ioShared);
    if (reader.Has("max-synced-zoom"))
        ruler->mMaxZoom = std::max(1, reader.AtoNumber<int>("max-synced-zoom", 1));
    return ruler;
}

void SyncedTimeRuler::LayoutChildren()
{
    TimeRuler::LayoutChildren();
    UpdateLevels();
}

void SyncedTimeRuler::UpdateLevels()
{
    mLabelLevels.fill(false);
    mLineLevels.fill(false);
    mLineLevels[0] = true;
    const int32_t r = mResolution;
    if (!IsSupportedResolution(r))
        return;
    const juce::Font font = GetTextPart().GetScaledFont();
    const auto wA = static_cast<float>(TextWidth(font, "XX.X"));
    const auto wB = static_cast<float>(TextWidth(font, "X.X.X"));
    const auto w = static_cast<float>(getWidth());
    const auto n = static_cast<int32_t>(mMaxTime);
    const int32_t bars = n / r;
    const int32_t rem = n % r;
    const int32_t beats =
        4 * bars + static_cast<int32_t>(std::floor(static_cast<float>(rem) / (static_cast<float>(r) * 0.25f)));
    const int32_t count = (r == 12 || r == 16) ? n : (r == 24 || r == 32) ? n / 2 : 0;
    [&]
    {
        if (!(static_cast<float>(bars) * wA <= 0.85f * w))
            return;
        mLabelLevels[0] = true;
        if (!(static_cast<float>(beats) * wA <= 0.3f * w))
            return;
        mLabelLevels[1] = true;
        if (r == 8 || r == 6)
        {
            if (mMaxTime * wA <= 0.3f * w)
                mLabelLevels[2] = true;
            return;
        }
        if (!(static_cast<float>(count) * wB <= 0.3f * w))
            return;
        mLabelLevels[3] = true;
        if ((r == 32 || r == 24) && mMaxTime * wB <= 0.3f * w)
            mLabelLevels[4] = true;
    }();
    if (static_cast<float>(beats) * 30.0f > 0.7f * w)
        return;
    mLineLevels[1] = true;
    if (r == 8 || r == 6)
    {
        if (static_cast<float>(n) * 30.0f <= 0.7f * w)
            mLineLevels[2] = true;
        return;
    }
    if (static_cast<float>(count) * 30.0f > 0.7f * w)
        return;
    mLineLevels[3] = true;
    if ((r == 32 || r == 24) && static_cast<float>(n) * 30.0f <= 0.7f * w)
        mLineLevels[4] = true;
}

void SyncedTimeRuler::PaintBackground(juce::Graphics& ioGraphics)
{
    PaintGrid(ioGraphics);
}

void SyncedTimeRuler::PaintGrid(juce::Graphics& ioGraphics)
{
    PaintBand(ioGraphics);
    const juce::Font font = GetTextPart().GetScaledFont();
    ioGraphics.setFont(font);
    const int32_t box = std::max(TextWidth(font, "XX.X"), TextWidth(font, "X.X.X"));
    if (!(mMaxTime > 0.0f) || !IsSupportedResolution(mResolution))
        return;
    const int band = GetBandHeight();
    const int height = getHeight();
    const float p = static_cast<float>(getWidth()) / mMaxTime;
    for (int32_t s = 0; static_cast<float>(s) < mMaxTime; ++s)
    {
        const int32_t level = LevelOf(s, mResolution);
        if (!mLineLevels[static_cast<size_t>(level)])
            continue;
        const auto x = static_cast<int>(static_cast<float>(s) * p);
        ioGraphics.setColour(mMarkerLineColour);
        ioGraphics.fillRect(x, 0, 1, band);
        if (band < height)
        {
            ioGraphics.setColour(mMarkerLineColour.withAlpha(kLineAlphas[static_cast<size_t>(level)]));
            ioGraphics.fillRect(x, band, 1, height - band);
        }
    }
    ioGraphics.setColour(mMarkerTextColour);
    const float left = 10.0f * GetScale();
    for (int32_t i = 0; static_cast<float>(i) < mMaxTime; ++i)
    {
        const int32_t level = LevelOf(i, mResolution);
        if (!mLabelLevels[static_cast<size_t>(level)] && !(level == 0 && i % (4 * mResolution) == 0))
            continue;
        const auto x = static_cast<int>(left + static_cast<float>(i) * p);
        ioGraphics.drawFittedText(StepLabel(i, mResolution), {x, 0, box, band / 2}, juce::Justification::centredLeft,
                                  1);
    }
}

SyncedTimeRulerControlled::SyncedTimeRulerControlled(const std::string& inName, int32_t inRulerHeight,
                                                     float inDefaultZoom, int32_t inLength,
                                                     DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                                     uint32_t inParamId)
    : SyncedTimeRuler(inName, inRulerHeight, inDefaultZoom, inLength, 32),
      IViewControlled(inGenerator, {inParamId}, this)
{
}

void SyncedTimeRulerControlled::OnParamChanged(uint32_t /*inParamId*/)
{
    if (GetParamSlots().empty())
        return;
    const DeclarativeUI::IParameterController& controller = GetParamController();
    // A parameter with more values than resolutions keeps the last one.
    const int32_t index = std::clamp(DiscreteIndexOf(controller.GetValue(), controller.GetItemCount()), 0,
                                     static_cast<int32_t>(kResolutions.size()) - 1);
    mResolution = kResolutions[static_cast<size_t>(index)];
    mMaxZoom = 32;
    mMaxTime = static_cast<float>(mResolution * mLength / 32);
    UpdateLevels();
    repaint();
}

SyncableTimeRuler::SyncableTimeRuler(const std::string& inName, int32_t inRulerHeight, float inDefaultZoom,
                                     int32_t inLength, int32_t inResolution,
                                     DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                     const std::vector<uint32_t>& inParamIds)
    : SyncedTimeRuler(inName, inRulerHeight, inDefaultZoom, inLength, inResolution),
      IViewControlled(inGenerator, inParamIds, this),
      mParamIds(inParamIds)
{
}

void SyncableTimeRuler::OnParamChanged(uint32_t inParamId)
{
    if (mParamIds.empty() || inParamId != mParamIds.front())
        return;
    const DeclarativeUI::IParameterController& controller = GetParamController(inParamId);
    mSynced = DiscreteIndexOf(controller.GetValue(), controller.GetItemCount()) != 0;
    repaint();
}

void SyncableTimeRuler::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mSynced)
        PaintGrid(ioGraphics);
    else
    {
        PaintBand(ioGraphics);
        PaintTimeGraduation(ioGraphics);
    }
}

} // namespace Velmora::JuceVelmoraLib
