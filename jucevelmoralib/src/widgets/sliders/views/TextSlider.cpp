#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/views/TextSlider.cpp"

namespace Velmora::DeclarativeUI {

namespace {

constexpr juce::uint32 kNoColour = 0x00FFFFFFu;
// The private-use arrow glyph of the default arrows font.
constexpr const char* kDefaultArrowIcon = "\xEE\xA9\x8A";
constexpr const char* kDefaultArrowsFont = "Velmora.ttf";

std::string FixedText(float inValue, int32_t inDecimals)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(std::max(inDecimals, 0)) << inValue;
    return stream.str();
}

} // namespace

TextSlider::TextSlider(const std::string& inName, const ISliderAttribute& inAttribute,
                       IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds)
    : ISlider(inName, inAttribute, inGenerator, inParamIds)
{
    // A text slider shows its value itself; no value popup by default.
    SetTooltipPopup(false);
    mValueEditor.addListener(this);
    addChildComponent(mValueEditor);
}

TextSlider::~TextSlider()
{
    StopListeningGlobally();
    mValueEditor.removeListener(this);
}

float TextSlider::LeadingNumber(const std::string& inText)
{
    const juce::String text = ToJuceText(inText);
    auto pointer = text.getCharPointer();
    return static_cast<float>(juce::CharacterFunctions::readDoubleValue(pointer));
}

std::string TextSlider::NumberCharactersOf(const std::string& inText)
{
    std::string kept;
    for (const char c : inText)
        if (std::string_view(kNumberCharacters).find(c) != std::string_view::npos)
            kept += c;
    return kept;
}

// ---- attributes ----

void TextSlider::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    const std::string name = getName().toStdString();

    if (read.Has("display-mapping"))
        mDisplayMapping = read.StrictFlag("display-mapping", mDisplayMapping);
    if (mDisplayMapping)
    {
        if (read.Has("display-unit"))
        {
            mDisplayUnit = read.StrictFlag("display-unit", mDisplayUnit);
            mUnit = read.Text("unit", mUnit);
        }
        mAdaptPrecision = read.StrictFlag("adapt-precision", mAdaptPrecision);
    }
    mDisplayParamText = read.Flag("display-param-text", mDisplayParamText);
    mDisplayTooltip = read.Flag("display-tooltip", false);
    mPrecisionDisplayed = read.Integer("precision-displayed", 3);

    // Every "text-for-value" of the element's attribute list (or, without any, of its style's).
    const rapidxml::xml_node<>* source =
        inNode.first_attribute("text-for-value") != nullptr ? &inNode : read.GetStyle();
    if (source != nullptr)
        for (auto* attribute = source->first_attribute("text-for-value"); attribute != nullptr;
             attribute = attribute->next_attribute("text-for-value"))
        {
            const std::string text(xml_tools::ValueOf(*attribute));
            const auto semicolon = text.find(';');
            // Where this error has always been reported.
            constexpr std::string_view kMalformedSource = "widgets/sliders/views/TextSlider";
            constexpr int kMalformedLine = 279;
            if (text.empty() || semicolon == std::string::npos)
                throw CException("text-for-value attribute malformed in " + name + ". Should be 'value_in_float;text'.",
                                 kMalformedSource, kMalformedLine);
            const auto key = static_cast<float>(
                ArithmeticExpression::Evaluate(text.substr(0, semicolon), ioShared.GetDoubleConstants()));
            mTextForValue[key] = text.substr(semicolon + 1);
        }

    mSpanHeight = read.Number("span-height", mSpanHeight);
    mRoundedSpan = read.Flag("rounded-span", false);
    mBipolarSpanEqualThickness = read.Flag("bipolar-span-equal-thickness", false);
    mValueMarker = read.Flag("value-marker", false);
    mFuzzyMarkerSpan = read.Flag("fuzzy-marker-span", mFuzzyMarkerSpan);
    mKbdEditable = read.Flag("kbd-editable", mKbdEditable);
    // The press's focus grab takes hold only on a component that wants the focus: without it the
    // focus frame showed while the typed keys went elsewhere.
    setWantsKeyboardFocus(mKbdEditable);
    if (read.Flag("display-arrows", false))
    {
        mDisplayArrows = true;
        read.Required("arrows-color", name, VELMORA_FILE, __LINE__);
        mArrowsColour = read.Colour("arrows-color").value_or(juce::Colour(kNoColour));
        mArrowsHoverColour = read.Colour("arrows-hover-color").value_or(juce::Colour(kNoColour));
        if (mArrowsHoverColour != juce::Colour(kNoColour))
            SetRepaintsOnMouseActivity(true);
        mArrowIcon = read.Text("arrow-icon", kDefaultArrowIcon);
        mArrowsSize = read.Number("arrows-size", -1.0f);
        mArrowsFont =
            CSingleton<JuceVelmoraLib::AFont>::GetInstance().GetFont(read.Text("arrows-font", kDefaultArrowsFont));
        NarrowTextForArrows();
    }
    mTextPrefix = read.Text("text-prefix", mTextPrefix);
    mShowTextEditorOnClick = read.Flag("show-text-editor-on-click", false);
}

void TextSlider::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared)
{
    ISlider::SetWidgetAttributes(inNode, inStyle, ioShared);
    if (inNode == nullptr)
        return;
    // The hover text colour, unless the drawables' attributes (read before this) gave the hover
    // look a text colour of its own.
    const JuceVelmoraLib::WidgetAttributeReader read(*inNode, ioShared);
    if (GetHoverDrawable().GetTextColour() == GetNormalDrawable().GetTextColour())
        if (const auto hover = read.Colour("text-color-hover"); hover && *hover != juce::Colour(kNoColour))
        {
            GetHoverDrawable().SetTextColour(*hover);
            SetRepaintsOnMouseActivity(true);
        }
}

const TextSlider::AttributesMap& TextSlider::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        using T = TextSlider;
        AttributesMap map("textslider", this->ISlider::GetAttributesMap());
        map.DefReadWrite<T, bool>("display-mapping", &T::mDisplayMapping, true)
            .DefReadWrite<T, bool>("display-unit", &T::mDisplayUnit, false)
            .DefReadWrite<T, std::string>("unit", &T::mUnit, std::string())
            .DefReadWrite<T, int32_t>("precision-displayed", &T::mPrecisionDisplayed, 3)
            .DefReadWrite<T, bool>("adapt-precision", &T::mAdaptPrecision, false)
            .DefReadWrite<T, float>("span-height", &T::mSpanHeight, 0.2f)
            .DefReadWrite<T, bool>("rounded-span", &T::mRoundedSpan, false)
            .DefReadWrite<T, bool>("value-marker", &T::mValueMarker, false);
        return map;
    }();
    return sMap;
}

float TextSlider::ArrowPixelSize() const
{
    return mArrowsSize < 0.0f ? static_cast<float>(getHeight()) : mArrowsSize * GetScale();
}

void TextSlider::NarrowTextForArrows()
{
    const float s = ArrowPixelSize();
    GetNormalDrawable().SetTextWidth(static_cast<float>(getWidth()) - std::trunc(s * 0.5f) -
                                     GetNormalDrawable().GetTextX());
}

void TextSlider::UpdateAfterChildrenLoading()
{
    RegisterSlot("DisplayMapping", e_void_int,
                 std::function<void(int)>(
                     [this](int inOn)
                     {
                         mDisplayMapping = inOn > 0;
                         UpdateValueText(PaintedParamId(), true);
                     }));
    RegisterSlot("SetArrowsColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& inText)
                     {
                         mArrowsColour = ColourFromSlotText(inText);
                         repaint();
                     }));
    enablementChanged();
    ShowTextEditor(false);

    const ADrawable& drawable = GetNormalDrawable();
    const juce::Colour text = drawable.GetTextColour();
    mValueEditor.setInputRestrictions(kMaxTypedCharacters, kNumberCharacters);
    mValueEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colour(kNoColour));
    mValueEditor.setColour(juce::TextEditor::textColourId, text);
    mValueEditor.setColour(juce::TextEditor::highlightedTextColourId, drawable.GetBackground().GetColour());
    mValueEditor.setColour(juce::TextEditor::highlightColourId, text);
    mValueEditor.setColour(juce::TextEditor::outlineColourId, text);
    mValueEditor.setColour(juce::CaretComponent::caretColourId, text);
    mValueEditor.setColour(juce::TextEditor::shadowColourId, juce::Colour(kNoColour));
    const juce::Justification justification(drawable.GetTextPart().GetJustification());
    if (mValueEditor.getJustificationType() != justification)
        mValueEditor.setJustification(justification);
    mValueEditor.applyFontToAllText(drawable.GetTextPart().GetScaledFont());

    ScanItemNames();
    if (mValueMarker)
        GetNormalDrawable().SetTextHeight(static_cast<float>(getHeight()) * 0.5f + 0.5f);
    if (mDisplayArrows)
        NarrowTextForArrows();
    mBuildHeight = getHeight();
    // The element's attributes replaced the text the construction made: the value shows from the
    // start, not only once it first changes.
    UpdateValueText(PaintedParamId(), true);
}

void TextSlider::enablementChanged()
{
    bool enabled = true;
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        enabled = enabled && c->isEnabled();
    setMouseCursor(enabled || IsReactingToMouseWhenDisabled() ? juce::MouseCursor::UpDownResizeCursor
                                                              : juce::MouseCursor::NormalCursor);
    ISlider::enablementChanged();
}

// ---- the value text ----

void TextSlider::ScanItemNames()
{
    mItemNamesOrder = ItemOrder::Unordered;
    mItemNamesNumeric = false;
    auto& controller = GetParamController(PaintedParamId());
    if (!controller.IsDiscrete())
        return;
    const std::vector<std::string> names = controller.GetItems();
    if (names.empty())
        return;
    // The first name counts as a number as it reads (0 when it is none); the others must be ones.
    const auto isNumeric = [](const std::string& inName) { return NumberCharactersOf(inName) == inName; };
    mItemNamesNumeric = true;
    if (controller.GetItemCount() < 2 || names.size() < 2)
    {
        mItemNamesOrder = ItemOrder::Ascending;
        return;
    }
    float previous = LeadingNumber(names.front());
    bool ascending = true;
    bool descending = true;
    for (size_t i = 1; i < names.size() && mItemNamesNumeric; ++i)
    {
        mItemNamesNumeric = isNumeric(names[i]);
        if (!mItemNamesNumeric)
            break;
        const float current = LeadingNumber(names[i]);
        ascending = ascending && previous < current;
        descending = descending && previous > current;
        previous = current;
    }
    mItemNamesOrder = ascending ? ItemOrder::Ascending : descending ? ItemOrder::Descending : ItemOrder::Unordered;
}

std::string TextSlider::MakeValueText(uint32_t inParamId)
{
    auto& controller = GetParamController(inParamId);
    const float v = ToSliderValue(controller.GetValue());
    std::string text;
    if (!mDisplayMapping)
        text = FixedText(v, mPrecisionDisplayed);
    else
    {
        const auto withUnit = [&](std::string inText)
        {
            if (!mDisplayUnit)
                return inText;
            const std::string& unit = mUnit.empty() ? controller.GetUnit() : mUnit;
            return unit.empty() ? inText : inText + " " + unit;
        };
        if (const auto found = mTextForValue.find(v); found != mTextForValue.end())
            text = found->second;
        else if (mDisplayParamText)
            text = controller.GetValueText();
        else if (controller.IsDiscrete())
        {
            const auto names = controller.GetItems();
            const int32_t index = controller.GetIndex();
            text = withUnit(index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)]
                                                                                    : std::string());
        }
        else
            text = withUnit(FixedText(GetMappedValue(inParamId), mPrecisionDisplayed));
    }
    return mTextPrefix.empty() ? text : mTextPrefix + text;
}

void TextSlider::UpdateValueText(uint32_t inParamId, bool inForced)
{
    const float before = mPaintedValue;
    ISlider::UpdateFromParam(inParamId);
    if (inParamId != PaintedParamId())
        return;
    const float v = ToSliderValue(GetParamController(inParamId).GetValue());
    if (!inForced && v == before && !GetNormalDrawable().GetText().empty())
        return;
    if (mDisplayTooltip)
    {
        mTooltipEntries.clear();
        GetParameterInfos(mTooltipEntries);
        const auto entry = std::find_if(mTooltipEntries.begin(), mTooltipEntries.end(),
                                        [&](const ParameterInfo& inInfo) { return inInfo.mParamId == inParamId; });
        if (entry != mTooltipEntries.end())
        {
            SetText(entry->mText);
            repaint();
        }
        return;
    }
    SetText(MakeValueText(inParamId));
    repaint();
}

void TextSlider::UpdateFromParam(uint32_t inParamId)
{
    UpdateValueText(inParamId, false);
}

void TextSlider::SetParamIdxToPaint(size_t inIndex)
{
    mParamIdxToPaint = inIndex;
    // The composed update: the features follow the newly painted parameter as well.
    UpdateFromParam(PaintedParamId());
    ScanItemNames();
    UpdateValueText(PaintedParamId(), true);
}

// Another parameter (or a new controller) at the painted slot: its names and its text, also when its
// value equals the one shown.
void TextSlider::OnParamControllerRecreated(size_t inIndex, uint32_t inParamId)
{
    ISlider::OnParamControllerRecreated(inIndex, inParamId);
    if (inIndex != mParamIdxToPaint)
        return;
    ScanItemNames();
    UpdateValueText(inParamId, true);
}

// ---- painting ----

void TextSlider::Paint(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const ADrawable& drawable = GetNormalDrawable();
    const auto w = static_cast<float>(getWidth());
    const int32_t top = MarkerTopHeight();
    const auto hm = static_cast<float>(top);

    if (mHasKeyboardFocus && !mEditing && drawable.GetRoundedCorners() == 0)
    {
        const float b = 0.15f * hm;
        juce::Path frame;
        frame.startNewSubPath(0.0f, b);
        frame.lineTo(0.0f, 0.0f);
        frame.lineTo(b, 0.0f);
        frame.startNewSubPath(w - b, 0.0f);
        frame.lineTo(w, 0.0f);
        frame.lineTo(w, b);
        frame.startNewSubPath(w, 0.85f * hm);
        frame.lineTo(w, hm);
        frame.lineTo(w - b, hm);
        frame.startNewSubPath(b, hm);
        frame.lineTo(0.0f, hm);
        frame.lineTo(0.0f, 0.85f * hm);
        ioGraphics.setColour(drawable.GetTextColour());
        ioGraphics.strokePath(frame,
                              juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (mDisplayArrows)
    {
        const juce::Colour colour =
            IsHovered() && mArrowsHoverColour != juce::Colour(kNoColour) ? mArrowsHoverColour : mArrowsColour;
        if (colour.getAlpha() > 0)
        {
            const float s = ArrowPixelSize();
            const juce::Font font = mArrowsFont.withHeight(std::clamp(s, 0.1f, 10000.0f));
            const juce::String icon = ToJuceText(mArrowIcon);
            const int m = XMLUtils::TruncateToInt32(std::max(font.getStringWidthFloat(icon), s));
            ioGraphics.setColour(colour);
            ioGraphics.setFont(font);
            ioGraphics.drawText(icon, getWidth() - m, 0, m, getHeight(), juce::Justification::left, false);
        }
    }

    if (LearnRecord() != nullptr && LearnRecord()->PaintOverlay(ioGraphics))
        ioGraphics.fillRect(0, 0, getWidth(), top);
    PaintDisabledOverlay(ioGraphics);
}

void TextSlider::PaintValueSpan(juce::Graphics& ioGraphics, juce::Colour inA, juce::Colour inB, bool inMirrored,
                                float /*inFrom*/, float inLength)
{
    const auto h = static_cast<float>(getHeight());
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const auto bar = [&](float inThickness, float inLength2)
    {
        const float r = mRoundedSpan ? inThickness / 2.0f : 0.0f;
        const float l = (cx - 1.0f - 2.0f * r) * inLength2;
        const juce::Rectangle<float> area(cx - r + std::min(l, 0.0f), h - inThickness - 1.0f, std::abs(l) + 2.0f * r,
                                          inThickness);
        if (mRoundedSpan)
            ioGraphics.fillRoundedRectangle(area, r);
        else
            ioGraphics.fillRect(area);
    };
    ioGraphics.setColour(inA.overlaidWith(inB));
    const float sh = mSpanHeight * h;
    bar(sh, inLength);
    if (inMirrored)
        bar(mBipolarSpanEqualThickness ? sh : sh / 2.0f, -inLength);
}

void TextSlider::PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inA, juce::Colour inB, uint32_t inParamId,
                                  float /*inValue*/)
{
    if (!mValueMarker)
        return;
    const auto& text = GetNormalDrawable().GetTextPart();
    ioGraphics.setFont(text.GetScaledFont());
    ioGraphics.setColour(inA.overlaidWith(inB));
    const std::string marker = GetDisplayText(inParamId, mDisplayMapping, mDisplayUnit, mPrecisionDisplayed);
    ioGraphics.drawText(ToJuceText(marker), 0, getHeight() / 2, getWidth(), getHeight() / 2,
                        juce::Justification(text.GetJustification()), true);
}

void TextSlider::PaintRange(juce::Graphics& ioGraphics, const FeedbackRange& inRange, juce::Colour inColour,
                            juce::Colour /*inSecond*/, uint32_t inParamId)
{
    if (!mFuzzyMarkerSpan)
    {
        PaintValueMarker(ioGraphics, inColour, inColour, inParamId, inRange.mAverage);
        return;
    }
    if (inRange.mMax < inRange.mMin)
        return;
    const auto h = static_cast<float>(getHeight());
    const float sh = mSpanHeight * h;
    const float r = mRoundedSpan ? sh / 2.0f : 0.0f;
    const float alpha = static_cast<float>(inColour.getAlpha());
    const auto withAlpha = [&](float inRecency)
    { return inColour.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(alpha * inRecency)))); };
    const float u = static_cast<float>(getWidth()) - 2.0f * r;
    const float x1 = std::min(inRange.mMin * u, u);
    const float rest = u - x1;
    const float width = rest - std::min((1.0f - inRange.mMax) * u, rest);
    const float x = x1 + r;
    const float y = h - sh - 1.0f;
    ioGraphics.setGradientFill(juce::ColourGradient(withAlpha(inRange.mMinRecency), x, y,
                                                    withAlpha(inRange.mMaxRecency), x + width, y, false));
    if (mRoundedSpan)
        ioGraphics.fillRoundedRectangle(x, y, width, sh, r);
    else
        ioGraphics.fillRect(x, y, width, sh);
}

} // namespace Velmora::DeclarativeUI
