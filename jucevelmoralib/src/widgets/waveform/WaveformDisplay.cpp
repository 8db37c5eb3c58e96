#include "jucevelmoralib/src/widgets/waveform/WaveformDisplay.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include <cmath>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

WaveformDisplay::WaveformDisplay(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                 const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
}

std::unique_ptr<WaveformDisplay> WaveformDisplay::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.size() != params.mParamNames.size())
        throw std::runtime_error("The lists of param id and param name must have the same size");
    auto display =
        std::make_unique<WaveformDisplay>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    for (size_t i = 0; i < params.mParamIds.size(); ++i)
        display->mRoles[static_cast<int32_t>(params.mParamIds[i])] = params.mParamNames[i];
    // The node's own looks; a style does not supply them.
    using W = WaveformDisplay;
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    static const AttributeTable<W> table{
        {"wave-color", &W::mWaveColour, AttributeParse::Colour, juce::Colour(0xFF7F0000u), kKeep},
        {"centered", &W::mCentred, AttributeParse::StrictFlag, true, kKeep},
        {"axis-color", &W::mAxisColour, AttributeParse::Colour, juce::Colour(0xFF000000u), kKeep},
    };
    table.Read(AttributeReader(&inNode, ioShared, false), *display);
    return display;
}

float WaveformDisplay::ShapeValue(int32_t inWaveform, float inX, bool inCentred)
{
    constexpr float kTwoPi = 6.2831855f;
    const auto shifted = [&](float inCentredOffset, float inOtherOffset)
    { return std::fmod(inX + (inCentred ? inCentredOffset : inOtherOffset), 1.0f); };
    switch (inWaveform)
    {
    case 0:
        return std::sin((inCentred ? kTwoPi : -kTwoPi) * inX);
    case 1:
    {
        const float f = shifted(0.0f, 0.5f);
        return f < 0.5f ? 4.0f * f - 1.0f : 3.0f - 4.0f * f;
    }
    case 2:
        return 2.0f * shifted(0.5f, 0.0f) - 1.0f;
    case 3:
        return 1.0f - 2.0f * shifted(0.5f, 0.0f);
    case 4:
        return shifted(0.0f, 0.5f) < 0.5f ? 1.0f : -1.0f;
    default:
        return 0.0f;
    }
}

std::vector<float> WaveformDisplay::ColumnValues(int inWidth) const
{
    std::vector<float> values;
    if (inWidth <= 0)
        return values;
    values.reserve(static_cast<size_t>(inWidth));
    const float step = 1.0f / static_cast<float>(inWidth);
    for (int i = 0; i < inWidth; ++i)
        values.push_back(ShapeValue(mWaveform, static_cast<float>(i) * step + mPhase, mCentred));
    return values;
}

void WaveformDisplay::InitAfterBuild()
{
    mInitialHeight = getHeight();
    SmartComponent::LayoutChildren();
}

void WaveformDisplay::OnParamChanged(uint32_t inParamId)
{
    // A parameter without a role (a look-up the builder did not prepare) changes nothing: a throw
    // here would leave through the host's parameter notification.
    const auto role = mRoles.find(static_cast<int32_t>(inParamId));
    if (role == mRoles.end() || GetParamIdxFromId(inParamId) < 0)
        return;
    const float value = GetParamController(inParamId).GetValue();
    if (role->second == "WaveForm")
        mWaveform = static_cast<int32_t>(value * 4.0f);
    else if (role->second == "Phase")
        mPhase = value;
    repaint();
}

void WaveformDisplay::PaintBackground(juce::Graphics& ioGraphics)
{
    const int w = getWidth();
    const int h = getHeight();
    // Before the post-build hook there is no reference height: draw at the design scale.
    const float s = mInitialHeight > 0 ? static_cast<float>(h) / static_cast<float>(mInitialHeight) : 1.0f;
    SmartComponent::PaintBackground(ioGraphics);
    juce::Graphics::ScopedSaveState state(ioGraphics);
    ioGraphics.setColour(mAxisColour);
    if (w > 0)
        ioGraphics.fillRect(0, h / 2, w, 1);
    if (mCentred && h > 0)
        ioGraphics.fillRect(w / 2, 0, 1, h);
    ioGraphics.setColour(mWaveColour);
    if (mWaveform < 0 || mWaveform > 4 || w <= 0)
        return;
    const std::vector<float> values = ColumnValues(w);
    float peak = 1.0f;
    for (const float value : values)
        peak = std::max(peak, std::abs(value));
    const float hh = static_cast<float>(h - 10) * 0.5f;
    const auto y = [&](float inValue) { return static_cast<float>(static_cast<int>(inValue * hh / peak + hh) + 5); };
    juce::Path path;
    path.startNewSubPath(-100.0f, static_cast<float>(h));
    path.lineTo(-50.0f, y(values.front()));
    for (size_t i = 0; i < values.size(); ++i)
        path.lineTo(static_cast<float>(i), y(values[i]));
    if (auto* look = dynamic_cast<BaseLookAndFeel*>(&getLookAndFeel()))
        look->StrokePathWithGlow(ioGraphics, path, mWaveColour, 6.0f * s, 32.0f * s);
    else
        ioGraphics.strokePath(path, juce::PathStrokeType(6.0f * s));
    path.lineTo(static_cast<float>(w), static_cast<float>(h));
    path.closeSubPath();
    ioGraphics.setColour(mWaveColour.withAlpha(static_cast<uint8_t>(0x26)));
    ioGraphics.fillPath(path);
}

} // namespace Velmora::JuceVelmoraLib
