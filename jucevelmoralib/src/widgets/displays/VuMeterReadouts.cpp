#include "jucevelmoralib/src/widgets/displays/VuMeters.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/VuMeterPeakDisplay.cpp"

namespace Velmora::JuceVelmoraLib {

using JuceVelmoraLib::AttributeReader;

// --- clip light ---------------------------------------------------------------------------------

VuMeterClip::VuMeterClip(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                         const std::vector<uint32_t>& inParamIds)
    : Button(inName, true), IViewControlled(inGenerator, inParamIds, this)
{
}

std::unique_ptr<VuMeterClip> VuMeterClip::Create(const XmlNode& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.empty() && params.mParamId != kNoParamId)
        params.mParamIds.push_back(params.mParamId);
    const auto titled = [&](std::string_view inTitle) -> int32_t
    {
        const int32_t index = DeclarativeUI::TitledParamIndex(params, inTitle);
        return index >= 0 && static_cast<size_t>(index) < params.mParamIds.size()
                   ? static_cast<int32_t>(params.mParamIds[static_cast<size_t>(index)])
                   : -1;
    };
    const ToggleAttributes look = Button::GetToggleAttribute(inNode, ioShared);
    auto clip = std::make_unique<VuMeterClip>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    clip->mResetModeParamId = titled("Reset Mode");
    clip->mPeakParamId = titled("Peak");
    clip->SetToggleAttributes(look);
    const int resetTime = XMLUtils::TruncateToInt32(read.Double("reset-time", 0.0));
    if (resetTime > 0)
    {
        clip->mAutoReset = true;
        clip->startTimer(std::max(1, clip->mResetTimeMs));
    }
    else
    {
        clip->mAutoReset = false;
        clip->stopTimer();
    }
    clip->mResetTimeMs = resetTime;
    clip->mGlowMarginVertical = read.Number("glow-margin-vertical", 0.0f);
    clip->mGlowMarginHorizontal = read.Number("glow-margin-horizontal", 0.0f);
    return clip;
}

void VuMeterClip::SwitchOff()
{
    mClipped = false;
    SetToggled(false);
}

void VuMeterClip::mouseDown(const juce::MouseEvent& inEvent)
{
    SwitchOff();
    SmartComponent::mouseDown(inEvent);
}

bool VuMeterClip::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "ResetClip")
        return Button::RegisterSlotImpl(inName);
    RegisterSlot(inName, DeclarativeUI::e_void_void, std::function<void()>([this] { SwitchOff(); }));
    return true;
}

void VuMeterClip::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mGlowMarginVertical > 0.0f)
    {
        const int w = getWidth();
        const auto kept = static_cast<int>((1.0f - 2.0f * mGlowMarginVertical) * static_cast<float>(w));
        if (w > 0)
            ioGraphics.addTransform(juce::AffineTransform(static_cast<float>(kept) / static_cast<float>(w), 0.0f,
                                                          static_cast<float>((w - kept) / 2), 0.0f, 1.0f, 0.0f));
    }
    else if (mGlowMarginHorizontal > 0.0f)
    {
        const int h = getHeight();
        const auto kept = static_cast<int>((1.0f - 2.0f * mGlowMarginHorizontal) * static_cast<float>(h));
        if (h > 0)
            ioGraphics.addTransform(juce::AffineTransform(1.0f, 0.0f, 0.0f, 0.0f,
                                                          static_cast<float>(kept) / static_cast<float>(h),
                                                          static_cast<float>((h - kept) / 2)));
    }
    Button::PaintBackground(ioGraphics);
}

void VuMeterClip::OnParamChanged(uint32_t inParamId)
{
    if (mResetModeParamId >= 0 && inParamId == static_cast<uint32_t>(mResetModeParamId))
    {
        mResetMode = GetParamController(inParamId).GetIndex();
        const int times[] = {200, 0, 1500, 3000};
        if (mResetMode == 0 || mResetMode == 2 || mResetMode == 3)
        {
            mAutoReset = true;
            startTimer(std::max(1, mResetTimeMs));
            mResetTimeMs = times[mResetMode];
        }
        else
        {
            mAutoReset = false;
            stopTimer();
            mResetTimeMs = 0;
        }
        return;
    }
    const uint32_t level = mPeakParamId >= 0 ? static_cast<uint32_t>(mPeakParamId) : GetMainParamId();
    const float value = GetParamController(level).GetValue();
    if (value >= kClipLevel)
    {
        stopTimer();
        mClipped = true;
        SetToggled(true);
    }
    else if (mClipped && mAutoReset && !isTimerRunning())
        startTimer(std::max(1, mResetTimeMs));
}

void VuMeterClip::timerCallback()
{
    SwitchOff();
    stopTimer();
}

// --- dB readout ---------------------------------------------------------------------------------

VuMeterPeakDisplay::VuMeterPeakDisplay(const std::string& inName,
                                       DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                       const std::vector<uint32_t>& inParamIds, bool inWithResetMode)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    mLevelParamIds = inParamIds;
    if (inWithResetMode && !mLevelParamIds.empty())
    {
        mResetModeParamId = static_cast<int32_t>(mLevelParamIds.back());
        mLevelParamIds.pop_back();
    }
    RefreshText();
}

std::unique_ptr<VuMeterPeakDisplay> VuMeterPeakDisplay::Create(const XmlNode& inNode, const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    // A readout needs its levels: "param" alone would leave nothing to compare the main one with.
    if (params.mParamIds.empty())
        throw CException(inName + ": a vumeterpeak needs its level parameters (multiple_params)", VELMORA_LOCATION,
                         __LINE__);
    const bool withResetMode = params.mParamId != params.mParamIds.front();
    std::vector<uint32_t> ids = params.mParamIds;
    if (withResetMode)
        ids.push_back(params.mParamId);
    auto display =
        std::make_unique<VuMeterPeakDisplay>(inName, ioShared.GetParameterControllerGenerator(), ids, withResetMode);
    // The node's own attributes only.
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    // A plain decimal, as atoi reads it.
    display->mResetTimeMs = own.AtoNumber<int>("reset-time", display->mResetTimeMs);
    display->mDisplayDb = own.Flag("display-dB", display->mDisplayDb);
    return display;
}

std::string VuMeterPeakDisplay::TextForLevel(float inLevel, bool inWithDb)
{
    if (inLevel == 0.0f || std::isnan(inLevel))
        return "-inf";
    if (inLevel == 1.0f)
        return "CLIP";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), 20.0 * std::log10(static_cast<double>(inLevel)),
                                      std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    if (inWithDb)
        text += " dB";
    return text + "\n";
}

void VuMeterPeakDisplay::RefreshText()
{
    mShownText = TextForLevel(mValue, mDisplayDb);
    SetText(mShownText);
    RepaintPaintArea();
}

float VuMeterPeakDisplay::LargestLevel()
{
    float largest = 0.0f;
    for (const uint32_t id : mLevelParamIds)
    {
        const float value = GetParamController(id).GetValue();
        if (value > largest)
            largest = value;
    }
    return largest;
}

void VuMeterPeakDisplay::mouseDoubleClick(const juce::MouseEvent&)
{
    mValue = LargestLevel();
    RefreshText();
}

void VuMeterPeakDisplay::OnParamChanged(uint32_t inParamId)
{
    if (mResetModeParamId >= 0 && inParamId == static_cast<uint32_t>(mResetModeParamId))
    {
        mAutoReset = true;
        switch (GetParamController(inParamId).GetIndex())
        {
        case 3:
            mResetTimeMs = 3000;
            break;
        case 2:
            mResetTimeMs = 1500;
            break;
        case 0:
            mAutoReset = false;
            mResetTimeMs = 0;
            stopTimer();
            break;
        default:
            mAutoReset = false;
            break;
        }
        return;
    }
    mValue = GetParamController(inParamId).GetValue();
    if (mValue >= VuMeterClip::kClipLevel)
    {
        stopTimer();
        RefreshText();
    }
    else if (mAutoReset && !isTimerRunning())
        startTimer(std::max(1, mResetTimeMs));
}

void VuMeterPeakDisplay::timerCallback()
{
    mValue = LargestLevel();
    RefreshText();
    stopTimer();
}

} // namespace Velmora::JuceVelmoraLib
