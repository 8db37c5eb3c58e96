#include "jucevelmoralib/src/widgets/curves/Histogram.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/Histogram.cpp"

namespace Velmora::JuceVelmoraLib {

namespace HistogramDetail {

bool Editable(HarmonicRestriction inRestriction, int inBar)
{
    int k = inBar + 1;
    switch (inRestriction)
    {
    case HarmonicRestriction::kOdd:
        return k % 2 == 1;
    case HarmonicRestriction::kEven:
        return k % 2 == 0;
    case HarmonicRestriction::kPowersOfTwo:
        while (k % 2 == 0)
            k /= 2;
        return k == 1;
    case HarmonicRestriction::kThreeTimesPowersOfTwo:
        while (k > 3 && k % 2 == 0)
            k /= 2;
        return k == 3;
    case HarmonicRestriction::kNone:
        return true;
    }
    // A number that names no restriction restricts nothing.
    return true;
}

} // namespace HistogramDetail
using namespace HistogramDetail;

std::unique_ptr<Histogram> Histogram::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    // The element's own attributes as written: no style, no constants. Integers and flags as atoi
    // reads them, the shift by std::stof.
    const WidgetAttributeReader own(&inNode, ioShared, false);
    const int bars = own.AtoNumber<int>("bars-count", 16);
    // No bar would leave the tools writing bar -1.
    if (bars < 1)
        VELMORA_THROW_FILE("Histogram: bars-count must be at least 1");
    if (static_cast<size_t>(bars) != params.mParamIds.size())
        VELMORA_THROW_FILE("Histogram: The number of bars is different from the number of parameters");
    const float shift = own.StoNumber<float>("shift", 0.0f);
    auto histogram = std::make_unique<Histogram>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds,
                                                 bars, own.AtoNumber<int>("signed", 0) == 1, shift,
                                                 own.AtoNumber<int>("feedback-mode", 0) == 1);
    if (own.Has("tooltip-text"))
        histogram->SetTooltipLabel(own.Raw("tooltip-text"));
    return histogram;
}

const DeclarativeUI::SlotRow<Histogram> Histogram::kSlots[] = {
    {"SwitchTool", &Histogram::SwitchTool},
    {"SwitchRestriction", &Histogram::SetRestriction},
    {"Reset", &Histogram::Reset},
    {"Animate", &Histogram::Animate},
    {"SineHarmonics", &Histogram::SineHarmonics},
    {"SawtoothHarmonics", &Histogram::SawtoothHarmonics},
    {"TriangleHarmonics", &Histogram::TriangleHarmonics},
    {"SquareHarmonics", &Histogram::SquareHarmonics},
    {"TrianglePhases", &Histogram::TrianglePhases},
};

Histogram::Histogram(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                     const std::vector<uint32_t>& inParamIds, int inBarCount, bool inSigned, float inShift,
                     bool inFeedbackMode)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mParamIds(inParamIds),
      mBarCount(inBarCount),
      mSigned(inSigned),
      mShift(inShift),
      mNeutral(inSigned ? 0.5f : 0.0f),
      mFeedbackMode(inFeedbackMode)
{
    const auto n = static_cast<size_t>(inBarCount);
    mValues.assign(n, mNeutral);
    mScaleSnapshot.assign(n, mNeutral);
    mRestricted.assign(n, false);
    mAnimationTargets.assign(n, mNeutral);
    RegisterSignal("AnimationTriggered", DeclarativeUI::e_void_void, &mAnimationTriggered);
    RegisterSlots(*this, kSlots);
    // Opening the editor changes no parameter: the bars start as their parameters hold them.
    for (const uint32_t id : mParamIds)
        UpdateFromParam(id);
}

Histogram::~Histogram()
{
    stopTimer();
}

// ---- Slots ----

void Histogram::SwitchTool(int inTool)
{
    mTool = static_cast<HistogramTool>(inTool);
}

void Histogram::Reset()
{
    for (size_t i = 0; i < mValues.size(); ++i)
    {
        mValues[i] = 0.0f;
        SetValueOf(mParamIds[i], 0.0f, true);
    }
    repaint();
}

void Histogram::Animate()
{
    if (isTimerRunning())
        return;
    mAnimationTargets = mValues;
    std::fill(mValues.begin(), mValues.end(), mNeutral);
    mAnimationStep = 0;
    startTimer(50);
    mAnimationTriggered();
    repaint();
}

void Histogram::SineHarmonics()
{
    WriteSpectrum([](int i) { return i == 0 ? 1.0f : 0.0f; });
}

void Histogram::SawtoothHarmonics()
{
    WriteSpectrum([](int i) { return 1.0f / static_cast<float>(i + 1); });
}

void Histogram::TriangleHarmonics()
{
    WriteSpectrum(
        [](int i)
        {
            const auto k = static_cast<float>(i + 1);
            return i % 2 == 1 ? 0.0f : 1.0f / (k * k);
        });
}

void Histogram::SquareHarmonics()
{
    WriteSpectrum([](int i) { return i % 2 == 1 ? 0.0f : 1.0f / static_cast<float>(i + 1); });
}

void Histogram::TrianglePhases()
{
    WriteSpectrum([](int i) { return i % 4 == 2 ? 0.5f : 0.0f; });
}

void Histogram::WriteSpectrum(const std::function<float(int)>& inValueOf)
{
    for (int i = 0; i < mBarCount; ++i)
    {
        const float value = DirectEditing::Clamp01(inValueOf(i));
        mValues[static_cast<size_t>(i)] = value;
        SetValueOf(mParamIds[static_cast<size_t>(i)], value, true);
    }
    repaint();
}

int Histogram::BarAt(int inX) const
{
    const int w = getWidth();
    if (w <= 0)
        return 0;
    const int bar = (inX <= 0 ? 0 : mBarCount * std::min(inX, w)) / w;
    return std::min(bar, mBarCount - 1);
}

float Histogram::ValueAt(int inY) const
{
    const int h = getHeight();
    if (h <= 0)
        return 0.0f;
    return std::min(static_cast<float>(h - std::max(std::min(inY, h), 0)) / static_cast<float>(h), 1.0f);
}

void Histogram::SetBar(int inBar, float inValue)
{
    if (inBar < 0 || inBar >= mBarCount)
        return;
    const auto i = static_cast<size_t>(inBar);
    if (mRestricted[i])
        return;
    const float v = DirectEditing::Clamp01(inValue);
    float written = mShift != 0.0f ? std::fmod(mShift + v, 1.0f) : v;
    auto* controller = DirectEditing::ControllerAt(*this, i);
    const int items = controller != nullptr && controller->IsDiscrete() ? controller->GetItemCount() : 0;
    if (items >= 1)
    {
        // A discrete bar writes the item the value falls in, as a valid item value.
        const int k = std::clamp(static_cast<int>(static_cast<float>(items) * written), 0, items - 1);
        written = items == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(items - 1);
        SetValueOf(mParamIds[i], written, true);
    }
    else
    {
        written = DirectEditing::Clamp01(written);
        SetValueOf(mParamIds[i], written, false);
    }
    if (mShift != 0.0f)
    {
        const float d = std::fmod(mShift + written, 1.0f);
        mValues[i] = d == 0.0f && mValues[i] > mNeutral ? 1.0f : d;
    }
    else
    {
        mValues[i] = written;
    }
}

void Histogram::EditAt(int inX, int inY, const juce::ModifierKeys& inMods)
{
    HistogramTool tool = mTool;
    if (tool == HistogramTool::kByModifiers)
        tool = IsPopupMenuClick(inMods) ? HistogramTool::kErase
               : inMods.isShiftDown()   ? HistogramTool::kLine
               : inMods.isAltDown()     ? HistogramTool::kScale
                                        : HistogramTool::kDraw;
    mCurrentBar = BarAt(inX);
    mCurrentValue = ValueAt(inY);
    UpdateTooltip(inX);
    const int p = mPressBar;
    const int c = mCurrentBar;
    const int l = std::min(p, c);
    const int g = std::max(p, c);
    const float atL = l == p ? mPressValue : mCurrentValue;
    const float atG = g == c ? mCurrentValue : mPressValue;
    switch (tool)
    {
    case HistogramTool::kDraw:
        SetBar(c, mCurrentValue);
        break;
    case HistogramTool::kLine:
        if (l == g)
            SetBar(l, atG);
        else
            for (int i = 0; i <= g - l; ++i)
                SetBar(l + i, atL + static_cast<float>(i) * (atG - atL) / static_cast<float>(g - l));
        break;
    case HistogramTool::kErase:
        for (int b = l; b <= g; ++b)
            SetBar(b, mNeutral);
        break;
    case HistogramTool::kScale:
        if (!mDragged)
        {
            mPreviousY = static_cast<float>(inY);
            mScaleSnapshot = mValues;
        }
        else
        {
            const float dy = mPreviousY - static_cast<float>(inY);
            mPreviousY = static_cast<float>(inY);
            const auto h = static_cast<float>(std::max(getHeight(), 1));
            for (size_t b = 0; b < mScaleSnapshot.size(); ++b)
            {
                float& s = mScaleSnapshot[b];
                if (s == mNeutral)
                    continue;
                s = s + s * dy / h;
                SetBar(static_cast<int>(b), std::clamp(s, 0.0f, 1.0f));
            }
        }
        break;
    case HistogramTool::kByModifiers:
        break;
    default:
        // A number that names no tool edits nothing.
        break;
    }
    repaint();
}

void Histogram::mouseDown(const juce::MouseEvent& inEvent)
{
    mPressed = true;
    mPressBar = BarAt(inEvent.x);
    mPressValue = ValueAt(inEvent.y);
    EditAt(inEvent.x, inEvent.y, inEvent.mods);
}

void Histogram::mouseDrag(const juce::MouseEvent& inEvent)
{
    mDragged = true;
    if (mPressed)
        EditAt(inEvent.x, inEvent.y, inEvent.mods);
}

void Histogram::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    mPressed = mDragged = false;
    mPressBar = mCurrentBar = -1;
}

void Histogram::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    UpdateTooltip(inEvent.x);
}

void Histogram::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    const auto bar = static_cast<size_t>(BarAt(inEvent.x));
    if (auto* controller = DirectEditing::ControllerAt(*this, bar))
        SetValueOf(mParamIds[bar], controller->GetDefaultValue(), true);
}

void Histogram::UpdateFromParam(uint32_t inParamId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), inParamId);
    if (found == mParamIds.end())
        return;
    const auto i = static_cast<size_t>(found - mParamIds.begin());
    float v = DirectEditing::Clamp01(DirectEditing::ValueAt(*this, i));
    if (mShift != 0.0f)
    {
        const float d = std::fmod(mShift + v, 1.0f);
        v = d == 0.0f && mValues[i] > mNeutral ? 1.0f : d;
    }
    if (isTimerRunning())
    {
        mAnimationTargets[i] = v;
        mAnimationStep = 0;
    }
    else
    {
        mValues[i] = v;
    }
    repaint();
}

void Histogram::SetRestriction(int inRestriction)
{
    mRestriction = static_cast<HarmonicRestriction>(inRestriction);
    for (int i = 0; i < mBarCount; ++i)
        mRestricted[static_cast<size_t>(i)] = !Editable(mRestriction, i);
    repaint();
}

void Histogram::timerCallback()
{
    const float t = static_cast<float>(mAnimationStep) * 0.1f;
    const float e = t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * std::pow(t - 1.0f, 4.0f);
    bool reached = true;
    for (size_t i = 0; i < mValues.size(); ++i)
    {
        const float c = mAnimationTargets[i];
        if (mSigned && c < 0.5f)
        {
            mValues[i] = std::max(mNeutral + (c - 1.0f) * e, c);
            reached = reached && mValues[i] <= c;
        }
        else
        {
            mValues[i] = std::min(c * e + mNeutral, c);
            reached = reached && mValues[i] >= c;
        }
    }
    if (reached)
    {
        mValues = mAnimationTargets;
        stopTimer();
    }
    ++mAnimationStep;
    repaint();
}

void Histogram::UpdateTooltip(int inX)
{
    if (mBarCount < 1)
        return;
    const auto bar = static_cast<size_t>(BarAt(inX));
    std::string text;
    auto* controller = DirectEditing::ControllerAt(*this, bar);
    if (controller != nullptr && controller->IsDiscrete())
    {
        const auto items = controller->GetItems();
        const int index = controller->GetIndex();
        if (index >= 0 && static_cast<size_t>(index) < items.size())
            text = items[static_cast<size_t>(index)];
    }
    else
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%.3f", static_cast<double>(mValues[bar]));
        text = buffer;
    }
    DirectEditing::SetTooltipText(*this, "Harmonic " + std::to_string(bar + 1) + " " +
                                             (mTooltipLabel.empty() ? std::string("Level") : mTooltipLabel) + ": " +
                                             text);
}

float Histogram::BarPitch() const
{
    return static_cast<float>(getWidth()) / static_cast<float>(mBarCount);
}

int Histogram::BarWidth() const
{
    return static_cast<int>(BarPitch() - 2.0f);
}

juce::Rectangle<int> Histogram::BarBounds(int inBar) const
{
    const int h = getHeight();
    const int x = juce::roundToInt(static_cast<float>(inBar) * BarPitch());
    const float v = mValues[static_cast<size_t>(inBar)];
    int top = 0;
    int height = 0;
    if (!mSigned)
    {
        top = std::max(static_cast<int>(static_cast<float>(h) * (1.0f - v)), 0);
        height = h - top;
    }
    else if (v >= 0.5f)
    {
        const int t = static_cast<int>(static_cast<float>(h) * (1.0f - v));
        height = h / 2 - t;
        top = t + 1;
    }
    else
    {
        height = static_cast<int>(static_cast<float>(h) * (0.5f - v));
        top = h / 2;
    }
    return {x + 1, top, BarWidth(), height};
}

void Histogram::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Colour fg = GetNormalDrawable().GetForeground().GetColour();
    const juce::Colour bg = GetNormalDrawable().GetBackground().GetColour();
    const int w = getWidth();
    const int h = getHeight();
    if (bg.getAlpha() != 0)
    {
        ioGraphics.setColour(bg);
        ioGraphics.fillRect(getLocalBounds());
    }
    for (int i = 0; i < mBarCount; ++i)
    {
        const juce::Rectangle<int> bar = BarBounds(i);
        const bool growingUp = !mSigned || mValues[static_cast<size_t>(i)] >= 0.5f;
        if (!mFeedbackMode)
        {
            ioGraphics.setColour(fg.withAlpha(static_cast<uint8_t>(0x1A)));
            ioGraphics.fillRect(bar.getX(), 0, bar.getWidth(), h);
        }
        if (bar.getHeight() == 0)
            continue;
        ioGraphics.setColour(mRestricted[static_cast<size_t>(i)] ? fg.withAlpha(static_cast<uint8_t>(0x80)) : fg);
        if (mFeedbackMode)
            ioGraphics.fillRect(bar.getX(), growingUp ? bar.getY() - 4 : bar.getBottom(), bar.getWidth(), 4);
        else
            ioGraphics.fillRect(bar);
    }
    if (!mFeedbackMode)
    {
        ioGraphics.setColour(fg);
        ioGraphics.fillRect(0, mNeutral != 0.5f ? h - 1 : static_cast<int>(static_cast<float>(h) * 0.5f), w, 1);
    }
}

// ---- VoiceModulator ----

std::unique_ptr<VoiceModulator> VoiceModulator::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const bool perChild = !params.mParamIds.empty();
    auto modulator = std::make_unique<VoiceModulator>(
        inName, ioShared.GetParameterControllerGenerator(),
        perChild ? params.mParamIds : std::vector<uint32_t>{params.mParamId}, perChild);
    // Only an element that names the colour itself takes one, possibly through its style's constants.
    if (WidgetAttributeReader(&inNode, ioShared, false).Has("active-color"))
        modulator->SetActiveColour(
            WidgetAttributeReader(inNode, ioShared).Colour("active-color").value_or(juce::Colour()));
    return modulator;
}

VoiceModulator::VoiceModulator(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                               const std::vector<uint32_t>& inParamIds, bool inPerChild)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mFirstParamId(inPerChild && !inParamIds.empty() ? inParamIds.front() : 0),
      mPerChild(inPerChild)
{
}

VoiceModulator::~VoiceModulator()
{
    stopTimer();
}

void VoiceModulator::InitAfterBuild()
{
    mLit.assign(GetChildEntries().size(), false);
}

DeclarativeUI::SmartComponent* VoiceModulator::Child(size_t inIndex) const
{
    const auto& entries = GetChildEntries();
    return inIndex < entries.size() ? entries[inIndex].mChild.get() : nullptr;
}

void VoiceModulator::Light(size_t inChild)
{
    SmartComponent* child = Child(inChild);
    if (child == nullptr || inChild >= mLit.size())
        return;
    stopTimer();
    auto& foreground = child->GetNormalDrawable().GetForeground();
    mSavedColour = foreground.GetColour();
    foreground.SetColour(mActiveColour);
    child->repaint();
    repaint();
    mLit[inChild] = true;
    mCurrentChild = static_cast<int>(inChild);
    startTimer(300);
}

void VoiceModulator::Unlight(size_t inChild)
{
    SmartComponent* child = Child(inChild);
    if (child == nullptr || inChild >= mLit.size())
        return;
    mLit[inChild] = false;
    child->GetNormalDrawable().GetForeground().SetColour(mSavedColour);
    child->repaint();
}

void VoiceModulator::UpdateFromParam(uint32_t inParamId)
{
    const size_t n = mLit.size();
    // Without children there is nothing to light (the index would be taken modulo 0).
    if (!isShowing() || n == 0)
        return;
    if (mPerChild)
    {
        const float v = GetParamController(inParamId).GetValue();
        size_t i = static_cast<uint32_t>(inParamId - mFirstParamId);
        if (i >= n)
            i %= n;
        if (v == 1.0f && !mLit[i])
            Light(i);
        else if (static_cast<int>(i) == mCurrentChild)
        {
            stopTimer();
            startTimer(300);
        }
        else if (mLit[i])
            Unlight(i);
        return;
    }
    const float v = DirectEditing::Clamp01(GetParamController(inParamId).GetValue());
    size_t i = static_cast<size_t>(std::round(v * static_cast<float>(n - 1)));
    if (i >= n)
        i %= n;
    for (size_t k = 0; k < n; ++k)
        if (mLit[k])
            Unlight(k);
    Light(i);
}

void VoiceModulator::timerCallback()
{
    stopTimer();
    for (size_t k = 0; k < mLit.size(); ++k)
        if (mLit[k])
            Unlight(k);
}

} // namespace Velmora::JuceVelmoraLib
