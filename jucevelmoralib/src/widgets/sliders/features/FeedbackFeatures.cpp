#include "jucevelmoralib/src/widgets/sliders/features/FeedbackFeatures.h"

#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Velmora::DeclarativeUI {

namespace {

// Each feature's errors name its own unit.
constexpr std::string_view kFeedbackPlace = "widgets/sliders/features/WithFeedback";
constexpr std::string_view kModulationDisplayPlace = "widgets/sliders/features/WithModulationDisplay";

constexpr float kNoValue = -1.0f;

bool SameRange(const FeedbackRange& inA, const FeedbackRange& inB)
{
    return std::memcmp(&inA, &inB, sizeof(FeedbackRange)) == 0;
}

// The exact sum in decimal, also beyond 64 bits.
std::string SumText(uint64_t inA, uint64_t inB)
{
    unsigned __int128 sum = static_cast<unsigned __int128>(inA) + inB;
    std::string digits;
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(sum % 10)));
        sum /= 10;
    } while (sum != 0);
    return digits;
}

using JuceVelmoraLib::AttributeParse;
using Keep = JuceVelmoraLib::AttributeRowFlags;
constexpr Keep kKeep = Keep::KeepWhenAbsent;

// What the modifier attributes' texts are to the map; the XML build keeps a member for an empty text.
JuceVelmoraLib::AttributeTextParser<int> ModifiersText()
{
    return {[](const std::string& inText, const std::string&, std::string_view)
            { return ISlider::ParseMouseModifiers(inText); }};
}

} // namespace

// ---- WithFeedback ----

WithFeedback::FeedbackDataType WithFeedback::ParseFeedbackDataType(std::string_view inText, std::string_view inContext)
{
    static const JuceVelmoraLib::AttributeNames<FeedbackDataType> dataTypes{{"float", FeedbackDataType::kFloat},
                                                                            {"byte", FeedbackDataType::kByte}};
    return dataTypes.Parse(inText, inContext, "feedback-data-type");
}

const JuceVelmoraLib::AttributeTable<WithFeedback>& WithFeedback::FeedbackTable()
{
    using F = WithFeedback;
    const JuceVelmoraLib::AttributeTextParser<FeedbackDataType> dataType{
        [](const std::string& inText, const std::string& inLabel, std::string_view)
        { return ParseFeedbackDataType(inText, inLabel); }};
    static const JuceVelmoraLib::AttributeTable<F> table{
        {"feedback-color", &F::mColour, AttributeParse::Colour, juce::Colour(0xFFFF0000u), kKeep},
        {"feedback-over-modulation", &F::mOverModulation, AttributeParse::Flag, false, kKeep},
        {"feedback-reverse", &F::mReverse, AttributeParse::Flag, false, kKeep},
        {"feedback-hide-main-param", &F::mHideMainParam, AttributeParse::Flag, false, kKeep},
        {"feedback-display-span", &F::mDisplaySpan, AttributeParse::Flag, false, kKeep},
        {"feedback-smooth-span", &F::mSmoothSpan, AttributeParse::Flag, false, kKeep | Keep::XmlOnly},
        {"feedback-smooth-window", &F::mSmoothWindow, AttributeParse::Number, 0u, kKeep},
        {"feedback-data-type", &F::mDataType, dataType, FeedbackDataType::kFloat},
        {"feedback-data-offset", &F::mConfiguredDataOffset, AttributeParse::Number, uint64_t{0}},
        {"feedback-data-size", &F::mDataSize, AttributeParse::Number, uint64_t{0}},
        {"use-assign-param-as-data", &F::mUseAssignParamAsData, AttributeParse::Flag, false, kKeep},
        {"hide-slider-if-not-assigned", &F::mHideSliderIfNotAssigned, AttributeParse::Flag, false, kKeep},
        // Read as a 32-bit count after the table: the map holds it whole.
        {"feedback-history-size", &F::mHistorySize, AttributeParse::Number, uint64_t{0}, Keep::MapOnly},
    };
    return table;
}

void WithFeedback::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    FeedbackTable().EnterInto(ioMap);
}

const SlotRow<WithFeedback> WithFeedback::kSlots[] = {
    {"ShowHideFeedback", &WithFeedback::ShowHideFeedback},
    {"HideShowFeedback", &WithFeedback::HideShowFeedback},
    {"SetFeedbackColor", &WithFeedback::SetFeedbackColor},
};

void WithFeedback::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                                 const SParameterAttribute& inParams)
{
    ISlider& slider = GetSlider();
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    FeedbackTable().Read(read, *this, inName);
    mFeedbackParamIdx = TitledParamIndex(inParams, "feedback");
    mAssignedParamIdx = TitledParamIndex(inParams, "assigned");
    mDataOffset = mConfiguredDataOffset;
    if (mDataType == FeedbackDataType::kFloat && mDataSize % sizeof(float) != 0)
        throw CException(inName + ": feedback-data-size must be a multiple of 4 for float data-type. Got " +
                             std::to_string(mDataSize) + " bytes.",
                         kFeedbackPlace, __LINE__);
    mHistorySize = read.Unsigned("feedback-history-size", 0);
    if (mFeedbackParamIdx != -1)
    {
        auto& controller = slider.GetParamController(FeedbackId());
        if (controller.IsDataParam())
        {
            const uint64_t size = controller.GetDataValue().mSize;
            // Compared without a sum: both may be near the 64-bit limit ("-1" reads as the largest).
            if (mDataOffset > size || mDataSize > size - mDataOffset)
                throw CException(inName + ": bad data size. Param has size " + std::to_string(size) +
                                     ", feedback-data-offset is " + std::to_string(mDataOffset) +
                                     ", feedback-data-size is " + std::to_string(mDataSize) +
                                     "(total: " + SumText(mDataOffset, mDataSize) + ").",
                                 kFeedbackPlace, __LINE__);
            if (mHistorySize == 0)
                mHistorySize = size - mDataOffset;
            if (mDataSize == 0)
                mDataSize = size - mDataOffset;
        }
    }
    mRange.mMin = mRange.mMax = mRange.mAverage = kNoValue;
    RegisterSlots(slider, *this, kSlots);
}

void WithFeedback::ShowHideFeedback(int inOn)
{
    SetShown(inOn > 0);
    GetSlider().repaint();
}

void WithFeedback::HideShowFeedback(int inOff)
{
    SetShown(inOff <= 0);
    GetSlider().repaint();
}

void WithFeedback::SetFeedbackColor(const std::string& inText)
{
    const juce::Colour colour = ColourFromSlotText(inText);
    if (colour == mColour)
        return;
    mColour = colour;
    GetSlider().repaint();
}

uint32_t WithFeedback::FeedbackId() const
{
    return mFeedbackParamIdx == -1 ? IViewControlled::kNoParamId : GetSlider().GetParamIdFromIdx(mFeedbackParamIdx);
}

uint32_t WithFeedback::AssignedId() const
{
    return mAssignedParamIdx == -1 ? IViewControlled::kNoParamId : GetSlider().GetParamIdFromIdx(mAssignedParamIdx);
}

std::pair<const unsigned char*, size_t> WithFeedback::Segment() const
{
    const auto data = MutableSlider(*this).GetParamController(FeedbackId()).GetDataValue();
    const auto* bytes = static_cast<const unsigned char*>(data.mData);
    if (bytes == nullptr)
        return {nullptr, 0};
    // Compared without a sum: a destination's offset may be far beyond the block.
    if (mDataOffset <= data.mSize && mDataSize <= data.mSize - mDataOffset)
        return {bytes + mDataOffset, static_cast<size_t>(mDataSize)};
    return {bytes, data.mSize};
}

void WithFeedback::ResetHistory()
{
    mHistory.clear();
    mRange.mMin = mRange.mMax = mRange.mAverage = kNoValue;
}

void WithFeedback::AppendSamples()
{
    ISlider& slider = GetSlider();
    const uint32_t id = FeedbackId();
    std::vector<float> samples;
    if (slider.GetParamController(id).IsDataParam())
    {
        const auto [bytes, length] = Segment();
        if (mDataType == FeedbackDataType::kByte)
            for (size_t i = 0; i < length; ++i)
                samples.push_back(static_cast<float>(bytes[i]) / 255.0f);
        else
            for (size_t i = 0; i + sizeof(float) <= length; i += sizeof(float))
            {
                float sample = 0.0f;
                std::memcpy(&sample, bytes + i, sizeof(float));
                samples.push_back(sample);
            }
    }
    else
    {
        samples.push_back(slider.GetSliderValue(id));
    }
    // Only the newest samples are kept, also when one update brings more than the history holds.
    const auto capacity = static_cast<size_t>(mHistorySize);
    if (samples.size() >= capacity)
    {
        mHistory.assign(samples.end() - static_cast<std::ptrdiff_t>(capacity), samples.end());
        return;
    }
    if (mHistory.size() + samples.size() > capacity)
        mHistory.erase(mHistory.begin(),
                       mHistory.begin() + static_cast<std::ptrdiff_t>(mHistory.size() + samples.size() - capacity));
    mHistory.insert(mHistory.end(), samples.begin(), samples.end());
}

FeedbackRange WithFeedback::ComputeRange() const
{
    FeedbackRange range;
    const size_t count = mHistory.size();
    if (count == 0)
        return range;
    range.mMin = 1.0f;
    range.mMax = 0.0f;
    size_t minIndex = 0;
    size_t maxIndex = 0;
    // The oldest sample takes no part; on ties the newest wins.
    if (count >= 2)
        for (size_t i = count - 1; i >= 1; --i)
        {
            if (mHistory[i] < range.mMin)
            {
                range.mMin = mHistory[i];
                minIndex = i;
            }
            if (mHistory[i] > range.mMax)
            {
                range.mMax = mHistory[i];
                maxIndex = i;
            }
        }
    const auto capacity = static_cast<double>(mHistorySize);
    const auto recency = [&](size_t inIndex) {
        return static_cast<float>((static_cast<double>(inIndex + 1) + capacity - static_cast<double>(count)) /
                                  capacity);
    };
    range.mMinRecency = recency(minIndex);
    range.mMaxRecency = recency(maxIndex);
    const size_t window = mSmoothWindow != 0 && count >= mSmoothWindow ? mSmoothWindow : count;
    double sum = 0.0;
    for (size_t i = count - window; i < count; ++i)
        sum += mHistory[i];
    range.mAverage = static_cast<float>(sum / static_cast<double>(window));
    if (mReverse)
    {
        range.mMin = 1.0f - range.mMin;
        range.mMax = 1.0f - range.mMax;
        range.mAverage = 1.0f - range.mAverage;
    }
    return range;
}

bool WithFeedback::ReadAssigned()
{
    ISlider& slider = GetSlider();
    const uint32_t id = AssignedId();
    if (!mUseAssignParamAsData)
        return slider.GetSliderValue(id) > 0.5f;
    // One byte per destination; a destination beyond the block is not assigned.
    const auto data = slider.GetParamController(id).GetDataValue();
    return data.mData != nullptr && mDestIndex < data.mSize &&
           static_cast<const unsigned char*>(data.mData)[mDestIndex] != 0;
}

void WithFeedback::SetShown(bool inShown)
{
    ISlider& slider = GetSlider();
    mShown = inShown;
    if (!inShown && mHistorySize != 0)
        ResetHistory();
    if (mHideMainParam)
        slider.mDisplayState = inShown ? 2 : 0;
    slider.repaint();
}

void WithFeedback::UpdateFromParam(uint32_t inParamId)
{
    ISlider& slider = GetSlider();
    if (mFeedbackParamIdx != -1 && inParamId == FeedbackId())
    {
        if (mHistorySize == 0)
        {
            float value = slider.GetSliderValue(inParamId);
            if (mReverse)
                value = 1.0f - value;
            if (value != mRange.mAverage)
            {
                slider.RepaintValueChange(mRange.mAverage, value);
                mRange.mAverage = value;
            }
        }
        else if (mShown)
        {
            AppendSamples();
            const FeedbackRange range = ComputeRange();
            if (!SameRange(range, mRange))
            {
                const FeedbackRange old = mRange;
                mRange = range;
                slider.RepaintRangeChange(old, range);
            }
        }
    }
    if (mAssignedParamIdx != -1 && inParamId == AssignedId())
    {
        const bool assigned = ReadAssigned();
        if (assigned != mShown)
            SetShown(assigned);
        if (mHideSliderIfNotAssigned && assigned != slider.isVisible())
            assigned ? slider.Show() : slider.Hide();
    }
}

void WithFeedback::Paint(juce::Graphics& ioGraphics) const
{
    if (mFeedbackParamIdx == -1 || !mShown)
        return;
    ISlider& slider = MutableSlider(*this);
    const uint32_t id = FeedbackId();
    const juce::Colour second(kNoOverlay);
    const float origin = slider.IsBipolar() ? 0.5f : 0.0f;
    float value = 0.0f;
    if (!slider.isEnabled())
    {
        value = slider.GetSliderValue(slider.GetParamIdFromIdx(static_cast<int32_t>(slider.mParamIdxToPaint)));
    }
    else if (mHistorySize == 0)
    {
        value = slider.GetSliderValue(id);
        if (mReverse)
            value = 1.0f - value;
    }
    else if (mRange.mAverage != kNoValue)
    {
        if (!mDisplaySpan)
        {
            slider.PaintRange(ioGraphics, mRange, mColour, second, id);
            return;
        }
        if (mSmoothSpan && mRange.mAverage < mRange.mMax)
        {
            FeedbackRange behind = mRange;
            behind.mMin = origin;
            slider.PaintRange(ioGraphics, behind, mColour, second, id);
        }
        slider.PaintValueSpan(ioGraphics, mColour, second, false, origin, mRange.mAverage - origin);
        return;
    }
    else
    {
        // No update yet: the block's last sample; a segment shorter than one sample shows nothing.
        const auto [bytes, length] = Segment();
        if (mDataType == FeedbackDataType::kByte)
        {
            if (length == 0)
                return;
            value = static_cast<float>(bytes[length - 1]) / 255.0f;
        }
        else
        {
            const size_t whole = length / sizeof(float) * sizeof(float);
            if (whole == 0)
                return;
            std::memcpy(&value, bytes + whole - sizeof(float), sizeof(float));
        }
        if (mReverse)
            value = 1.0f - value;
    }
    if (mDisplaySpan)
        slider.PaintValueSpan(ioGraphics, mColour, second, false, origin, value - origin);
    else
        slider.PaintValueMarker(ioGraphics, mColour, second, id, value);
}

// ---- WithModulationDisplay ----

const JuceVelmoraLib::AttributeTable<WithModulationDisplay>& WithModulationDisplay::ModulationTable()
{
    using F = WithModulationDisplay;
    static const JuceVelmoraLib::AttributeTable<F> table{
        {"mod-color", &F::mModColour, AttributeParse::Colour, juce::Colour(0xFFE88723u), kKeep},
        {"mod-inactive-color", &F::mInactiveColour, AttributeParse::Colour, juce::Colour(0xFFA0A0A0u), kKeep},
        {"mod-no-amount-color", &F::mNoAmountColour, AttributeParse::Colour, juce::Colour(0xFFA0A0A0u), kKeep},
        {"mod-hover-color", &F::mHoverColour, AttributeParse::Colour, juce::Colour(0x00FFFFFFu), kKeep},
        {"mod-amount-click", &F::mAmountClick, ModifiersText(), 0, Keep::MapOnly},
        {"mod-base-click", &F::mBaseClick, ModifiersText(), static_cast<int>(juce::ModifierKeys::shiftModifier),
         Keep::MapOnly},
        {"mod-reverse", &F::mModReverse, AttributeParse::Flag, false, kKeep},
        {"mod-range-multiplier", &F::mRangeMultiplier, AttributeParse::Number, 1.0f, kKeep},
        {"mod-dead-zone", &F::mDeadZone, AttributeParse::Number, 0.075f, kKeep},
        {"show-empty-amount", &F::mShowEmptyAmount, AttributeParse::Flag, false, kKeep},
        {"use-dest-index-as-feedback-offset", &F::mUseDestIndexAsFeedbackOffset, AttributeParse::Flag, false, kKeep},
        {"mod-assign-always-on", &F::mAssignAlwaysOn, AttributeParse::Flag, false, kKeep},
    };
    return table;
}

void WithModulationDisplay::AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap)
{
    WithFeedback::AddAttributesToMap(ioMap);
    ModulationTable().EnterInto(ioMap);
}

const SlotRow<WithModulationDisplay> WithModulationDisplay::kSlots[] = {
    {"SetModColor", &WithModulationDisplay::SetModColor},
    {"SetModHoverColor", &WithModulationDisplay::SetModHoverColor},
    {"SetAmountUnipolar", &WithModulationDisplay::SetAmountUnipolar},
    {"SetAmountBipolar", &WithModulationDisplay::SetAmountBipolar},
    {"SetAmountPolarity", &WithModulationDisplay::SetAmountPolarity},
    {"ShowHideModulation", &WithModulationDisplay::ShowHideModulation},
};

void WithModulationDisplay::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName,
                                          SShared& ioShared, const SParameterAttribute& inParams)
{
    WithFeedback::SetAttributes(inNode, inName, ioShared, inParams);
    ISlider& slider = GetSlider();
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    // The colours, the clicks and the amount's entry come first, so a skin with several faults is
    // told of them in that order.
    const std::string context = inName.empty() ? read.Label() : inName;
    const auto readRows = [&](bool inColours)
    {
        for (const auto& row : ModulationTable().GetRows())
            if ((row.GetType() == JuceVelmoraLib::AttributeType::Colour) == inColours &&
                !HasFlag(row.GetFlags(), Keep::MapOnly))
                row.GetReader()(read, *this, context);
    };
    readRows(true);
    if (const std::string clicks = read.Text("mod-amount-click"); !clicks.empty())
        mAmountClick = ISlider::ParseMouseModifiers(clicks);
    if (const std::string clicks = read.Text("mod-base-click"); !clicks.empty())
        mBaseClick = ISlider::ParseMouseModifiers(clicks);
    mAmountParamIdx = RequireTitledParam(inParams, "mod-amount", inName, ": WithModulationDisplay",
                                         kModulationDisplayPlace, __LINE__);
    mActivatedParamIdx = TitledParamIndex(inParams, "mod-activated");
    readRows(false);
    if (mHideSliderIfNotAssigned)
        mShowSliderWhenAssigning = read.Flag("show-slider-when-assigning", mShowSliderWhenAssigning);

    slider.RegisterSignal("HasModulation", e_void_int, &mHasModulationSignal);
    RegisterSlots(slider, *this, kSlots);
    SetAssigning(mAssignAlwaysOn);
}

void WithModulationDisplay::SetColourOf(juce::Colour WithModulationDisplay::*inMember, const std::string& inText)
{
    const juce::Colour colour = ColourFromSlotText(inText);
    if (colour == this->*inMember)
        return;
    this->*inMember = colour;
    RepaintIfAmountShown();
}

void WithModulationDisplay::SetModColor(const std::string& inText)
{
    SetColourOf(&WithModulationDisplay::mModColour, inText);
}

void WithModulationDisplay::SetModHoverColor(const std::string& inText)
{
    SetColourOf(&WithModulationDisplay::mHoverColour, inText);
}

void WithModulationDisplay::SetPolarity(bool inBipolar)
{
    if (inBipolar == mBipolarAmount)
        return;
    mBipolarAmount = inBipolar;
    RepaintIfAmountShown();
}

void WithModulationDisplay::SetAmountUnipolar()
{
    SetPolarity(false);
}

void WithModulationDisplay::SetAmountBipolar()
{
    SetPolarity(true);
}

void WithModulationDisplay::SetAmountPolarity(int inValue)
{
    SetPolarity(inValue != 0);
}

void WithModulationDisplay::ShowHideModulation(int inOn)
{
    SetAssigning(inOn != 0);
}

uint32_t WithModulationDisplay::AmountId() const
{
    return GetSlider().GetParamIdFromIdx(mAmountParamIdx);
}

float WithModulationDisplay::AmountValue() const
{
    return MutableSlider(*this).GetSliderValue(AmountId());
}

bool WithModulationDisplay::IsActivated() const
{
    if (mActivatedParamIdx == -1)
        return true;
    ISlider& slider = MutableSlider(*this);
    return slider.GetSliderValue(slider.GetParamIdFromIdx(mActivatedParamIdx)) > 0.5f;
}

float WithModulationDisplay::GetModBase() const
{
    const ISlider& slider = GetSlider();
    return slider.ToSliderValue(MutableSlider(*this).GetParamController().GetValue());
}

void WithModulationDisplay::RepaintIfAmountShown()
{
    if (mAssigning && AmountValue() != 0.5f)
        GetSlider().repaint();
}

void WithModulationDisplay::Paint(juce::Graphics& ioGraphics) const
{
    if (!mAssigning)
    {
        WithFeedback::Paint(ioGraphics);
        return;
    }
    ISlider& slider = MutableSlider(*this);
    float amount = 2.0f * AmountValue() - 1.0f;
    if (mModReverse)
        amount = -amount;
    if (amount == 0.0f && !mShowEmptyAmount)
        return;
    juce::Colour colour = amount == 0.0f ? mNoAmountColour : mModColour;
    if (!IsActivated())
        colour = mInactiveColour;
    else if (mHoverColour.getAlpha() != 0 && slider.IsMouseOverView())
        colour = mHoverColour;
    slider.PaintValueSpan(ioGraphics, colour, slider.LearnOverlayColour(AmountId()), mBipolarAmount, GetModBase(),
                          MapModAmount(amount * mRangeMultiplier));
    if (mOverModulation)
        WithFeedback::Paint(ioGraphics);
}

bool WithModulationDisplay::HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId)
{
    // Drag steps and the release keep what the press chose, whatever keys or assign mode do
    // meanwhile: the writes stay inside the host gesture the press began.
    if ((inKind == ISlider::MouseEventKind::Drag || inKind == ISlider::MouseEventKind::Up) &&
        mPressParamId != IViewControlled::kNoParamId)
    {
        ioParamId = mPressParamId;
        if (inKind == ISlider::MouseEventKind::Up)
            mPressParamId = IViewControlled::kNoParamId;
        return false;
    }
    if (mAssigning)
    {
        const int mods = inEvent.mods.getRawFlags();
        const int amountMask = ISlider::HeldModifierMask(mAmountClick);
        const int baseMask = ISlider::HeldModifierMask(mBaseClick);
        const bool amount = (mods & amountMask) == amountMask;
        const bool base = (mods & baseMask) == baseMask && std::popcount(static_cast<unsigned>(mBaseClick)) >=
                                                               std::popcount(static_cast<unsigned>(mAmountClick));
        if (const uint32_t id = AmountId(); amount && !base && id != IViewControlled::kNoParamId)
            ioParamId = id;
    }
    if (inKind == ISlider::MouseEventKind::Down)
        mPressParamId = ioParamId;
    return false;
}

float WithModulationDisplay::AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float) const
{
    if (!mAssigning || inParamId != AmountId())
        return ISlider::kNoOverride;
    // A plain drag moves the amount as fast as the value; the fine modifiers slow it to 1/375 of its
    // range per pixel, in the amount's direction.
    const float sensitivity =
        (inEvent.mods.getRawFlags() & ISlider::kFineModifiers) != 0 ? 0.0026666668f : ISlider::kNoOverride;
    return mModReverse ? -sensitivity : sensitivity;
}

NewValue WithModulationDisplay::ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const
{
    if (inParamId != AmountId() || mDeadZone == 0.0f)
        return {-1.0f, false};
    float value = inStart + inDelta;
    bool reanchor = false;
    bool crossedCentre = true;
    // 0.5 is no modulation: the drag stays there for one dead zone.
    if (inStart > 0.5f && value <= 0.5f)
    {
        value = std::min(value + mDeadZone, 0.5f);
        reanchor = value < 0.49f;
    }
    else if (inStart < 0.5f && value >= 0.5f)
    {
        value = std::max(value - mDeadZone, 0.5f);
        reanchor = value > 0.51f;
    }
    else if (inStart == 0.5f)
    {
        reanchor = std::abs(inDelta) > 0.01f;
    }
    else
    {
        crossedCentre = false;
    }
    const float base = GetModBase();
    if (crossedCentre && (base < 0.02f || base > 0.98f))
        return {value, reanchor};
    // The edges of the range, reached where the modulated value base + 2 amount - 1 is 0 or 1.
    const float before = base + 2.0f * inStart - 1.0f;
    const float now = base + 2.0f * value - 1.0f;
    const auto modulated = [&] { return base + 2.0f * value - 1.0f; };
    bool outLow = false;
    bool outHigh = false;
    if (now < 0.0f && before >= 0.0f)
    {
        value = std::min(value + mDeadZone, (1.0f - base) / 2.0f);
        outLow = modulated() < -0.02f;
        outHigh = modulated() > 1.0f;
    }
    else if (now >= 0.0f && before < 0.0f)
    {
        value = std::max(value - mDeadZone, (1.0f - base) / 2.0f);
        outLow = modulated() < 0.02f;
        outHigh = modulated() > 1.0f;
    }
    else if (now > 1.0f && before <= 1.0f)
    {
        value = std::max(value - mDeadZone, 1.0f - base / 2.0f);
        outHigh = modulated() > 1.02f;
        outLow = modulated() < 0.0f;
    }
    else if (now <= 1.0f && before > 1.0f)
    {
        value = std::min(value + mDeadZone, 1.0f - base / 2.0f);
        outHigh = modulated() > 0.98f;
        outLow = modulated() < 0.0f;
    }
    else
    {
        outLow = now < 0.0f;
        outHigh = now > 1.0f;
    }
    reanchor = reanchor || outLow != (before < 0.0f) || outHigh != (before > 1.0f);
    return {value, reanchor};
}

std::string WithModulationDisplay::FlipSign(const std::string& inText)
{
    if (!inText.empty() && inText.front() == '-')
        return inText.substr(1);
    size_t length = 0;
    if (const NumberText<float> number = WholeNumber<float>::Leading(inText, length); number && number.mValue > 0.0f)
        return "-" + inText;
    return inText;
}

void WithModulationDisplay::GetTooltipEntries(std::vector<ParameterInfo>& ioEntries) const
{
    if (!mAssigning)
        return;
    ISlider& slider = MutableSlider(*this);
    const uint32_t id = AmountId();
    const std::string text = slider.GetParamValueText(id);
    ioEntries.push_back(TooltipLine(slider, id, mModReverse ? FlipSign(text) : text, mModColour.getARGB()));
}

void WithModulationDisplay::UpdateFromParam(uint32_t inParamId)
{
    WithFeedback::UpdateFromParam(inParamId);
    ISlider& slider = GetSlider();
    if (mAssignedParamIdx != -1)
    {
        if (mAssigning)
        {
            slider.mDisplayState = 2;
            if (mShowSliderWhenAssigning && !mShown && !slider.isVisible())
                slider.Show();
        }
        else
        {
            slider.mDisplayState = mShown ? 2 * static_cast<int32_t>(mHideMainParam) : 0;
        }
    }
    if (!mAssigning)
        return;
    const bool amountChanged = inParamId == AmountId();
    const bool activationChanged =
        mActivatedParamIdx != -1 && inParamId == slider.GetParamIdFromIdx(mActivatedParamIdx);
    if (!amountChanged && !activationChanged)
        return;
    const float amount = AmountValue();
    const bool activated = IsActivated();
    if ((amountChanged && amount != mLastAmount) || (activationChanged && activated != mLastActivated))
        slider.repaint();
    mLastAmount = amount;
    mLastActivated = activated;
    mHasModulationSignal(activated && amount != 0.5f ? 1 : 0);
}

void WithModulationDisplay::SetDestIndex(size_t inIndex)
{
    if (mUseDestIndexAsFeedbackOffset)
    {
        // Each destination reads its own slice of a shared feedback block.
        mDataOffset = static_cast<uint64_t>(inIndex) * mDataSize + mConfiguredDataOffset;
        ResetHistory();
        if (mShown)
            GetSlider().repaint();
    }
    mDestIndex = inIndex;
}

void WithModulationDisplay::SetAssigning(bool inOn)
{
    if ((mAssignAlwaysOn && mAssigning) || inOn == mAssigning)
        return;
    ISlider& slider = GetSlider();
    mAssigning = inOn;
    if (mShowSliderWhenAssigning)
    {
        if (inOn && !slider.isVisible())
            slider.Show();
        else if (!inOn && slider.isVisible() && !mShown)
            slider.Hide();
    }
    const float amount = AmountValue();
    const float main = slider.GetSliderValue(slider.GetParamIdFromIdx(static_cast<int32_t>(slider.mParamIdxToPaint)));
    mHasModulationSignal(amount != 0.5f && mAssigning ? 1 : 0);
    slider.mDisplayState = mAssigning || (mShown && mHideMainParam) ? 2 : 0;
    const float origin = slider.IsBipolar() ? 0.5f : 0.0f;
    if (!(main == origin && amount == 0.5f))
        slider.repaint();
}

} // namespace Velmora::DeclarativeUI
