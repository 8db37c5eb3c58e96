#include "jucevelmoralib/src/widgets/sliders/features/MagnetFeatures.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"

#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Velmora::DeclarativeUI {

namespace {

using XmlNode = rapidxml::xml_node<>;

// Readers whose expressions see no GUI constants ("normalize-drag", "dead-zone-size").
const DoubleConstantTable& NoConstants()
{
    static const DoubleConstantTable sNone;
    return sNone;
}

float PlainFloat(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle, float inDefault)
{
    return XMLUtils::GetFloatAttribute(inName, inNode, inStyle, inDefault, NoConstants(), XMLUtils::kNoFloatMaximum);
}

bool HasChild(const XmlNode* inNode, const char* inTag)
{
    return inNode != nullptr && inNode->first_node(inTag) != nullptr;
}

// The feature's errors name the feature, not this file (which holds its helpers too).
constexpr std::string_view kMagnetismPlace = "widgets/sliders/features/WithMagnetism";

[[noreturn]] void Fail(const std::string& inName, const std::string& inText)
{
    throw CException("(" + inName + ") " + inText, kMagnetismPlace, __LINE__);
}

} // namespace

uint32_t WithMagnetism::PaintedId() const
{
    const ISlider& slider = GetSlider();
    return slider.GetParamIdFromIdx(static_cast<int32_t>(slider.mParamIdxToPaint));
}

float WithMagnetism::MappedToNormalized(float inMapped) const
{
    return MappingTools::MappedToNormalized(MutableSlider(*this).GetParamController().GetPotardMapping(), inMapped);
}

void WithMagnetism::SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                                  const SParameterAttribute&)
{
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    const XmlNode* style = read.GetStyle();
    static const std::string kExclusive = "WithMagnetism: <zone> and <magnet-values> are exclusive.";
    Running running;
    if (HasChild(inNode, "magnet-values"))
    {
        if (HasChild(inNode, "zone"))
            Fail(inName, kExclusive);
        GenerateMagnetValues(inName, *inNode, ioShared);
    }
    else if (HasChild(style, "magnet-values") && !HasChild(inNode, "zone"))
    {
        if (HasChild(style, "zone"))
            Fail(inName, kExclusive);
        GenerateMagnetValues(inName, *style, ioShared);
    }
    else
    {
        // Zones written inside loops may use the loop variable.
        for (const XmlNode* source : {inNode, style})
            if (source != nullptr)
                UIBuilderUtils::ForEachNode(
                    *source, ioShared, "zone",
                    [&](const XmlNode& inZone) { ReadZone(inName, inZone, ioShared, running); },
                    UIBuilderUtils::SetNumericConstants);
    }
    std::sort(mZones.begin(), mZones.end(),
              [](const MagnetZone& inA, const MagnetZone& inB)
              { return inA.dragFrom != inB.dragFrom ? inA.dragFrom < inB.dragFrom : inA.dragTo < inB.dragTo; });
    if (mZones.empty())
        Fail(inName, "WithMagnetism: need at least one <zone>.");
    const float travel = PlainFloat("normalize-drag", inNode, style, 0.0f);
    // A table of no travel cannot be stretched.
    if (travel != 0.0f && mZones.back().dragTo != 0.0f)
    {
        const float factor = travel / mZones.back().dragTo;
        for (auto& zone : mZones)
        {
            zone.dragFrom *= factor;
            zone.dragTo *= factor;
        }
    }
    GetSlider().mSliderTooltip =
        std::none_of(mZones.begin(), mZones.end(), [](const MagnetZone& inZone) { return !inZone.tooltip.empty(); });
}

void WithMagnetism::ReadZone(const std::string& inName, const rapidxml::xml_node<>& inZone, SShared& ioShared,
                             Running& ioRunning)
{
    // A zone's own attributes: zones have no style.
    const JuceVelmoraLib::AttributeReader read(&inZone, ioShared, false);
    const auto has = [&](const char* inAttribute) { return read.Has(inAttribute); };
    const auto number = [&](const char* inAttribute) { return read.Number(inAttribute, 0.0f); };
    MagnetZone zone;
    if (has("val"))
        zone.valueFrom = zone.valueTo = number("val");
    else if (has("mapped-val"))
        zone.valueFrom = zone.valueTo = MappedToNormalized(number("mapped-val"));
    else if (has("val-to"))
    {
        zone.valueTo = number("val-to");
        zone.valueFrom = has("val-from") ? number("val-from") : ioRunning.valueTo;
    }
    else if (has("mapped-val-to"))
    {
        zone.valueTo = MappedToNormalized(number("mapped-val-to"));
        zone.valueFrom = has("mapped-val-from") ? MappedToNormalized(number("mapped-val-from")) : ioRunning.valueTo;
    }
    else
        zone.valueFrom = zone.valueTo = ioRunning.valueTo;

    if (has("size"))
    {
        zone.dragFrom = ioRunning.dragTo;
        zone.dragTo = zone.dragFrom + number("size");
    }
    else if (has("to"))
    {
        zone.dragTo = number("to");
        zone.dragFrom = has("from") ? number("from") : ioRunning.dragTo;
    }
    else if (zone.IsDead())
        Fail(inName, "WithMagnetism: zones with val or mapped-val must have a size or from/to attributes");
    else
    {
        zone.dragFrom = ioRunning.dragTo;
        zone.dragTo = zone.dragFrom + (zone.valueTo - zone.valueFrom);
    }
    zone.skipAtDragStart = read.Flag("skip-at-drag-start", false);
    if (zone.HasNoTravel() && !zone.IsDead())
        Fail(inName, "WithMagnetism: punctual zone can't have a val-from and a val-to");
    if (zone.dragFrom > zone.dragTo)
        Fail(inName, "WithMagnetism: zone attribute 'to' must be greater than attribute 'from'.");
    if (zone.skipAtDragStart && !zone.IsDead())
        Fail(inName, "WithMagnetism: skip-at-drag-start is only for zones with a single 'val'.");
    zone.tooltip = read.Text("tooltip");
    ioRunning.dragTo = zone.dragTo;
    ioRunning.valueTo = zone.valueTo;
    mZones.push_back(std::move(zone));
}

void WithMagnetism::GenerateMagnetValues(const std::string& inName, const rapidxml::xml_node<>& inNode,
                                         SShared& ioShared)
{
    std::vector<MagnetValue> magnets;
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, "magnet-values",
        [&](const XmlNode& inList)
        {
            const JuceVelmoraLib::AttributeReader list(&inList, ioShared, false);
            const bool normalized = list.Has("norm-values");
            if (normalized == list.Has("mapped-values"))
                Fail(inName, "magnet-values: needs either norm-values or mapped-values attribute.");
            MagnetValue shared;
            shared.deadZoneSize = PlainFloat("dead-zone-size", &inList, nullptr, 0.1f);
            shared.tooltip = list.Text("tooltip");
            shared.useTooltipAfter = list.StrictFlag("use-tooltip-after", shared.useTooltipAfter);
            const std::string text = list.Text(normalized ? "norm-values" : "mapped-values");
            if (text.empty())
                return;
            auto pieces = SplitString(text, ",", SplitMode::WholeSeparator);
            if (!pieces.empty() && pieces.back().empty())
                pieces.pop_back();
            for (const auto& piece : pieces)
            {
                MagnetValue magnet = shared;
                const auto value =
                    static_cast<float>(ArithmeticExpression::Evaluate(piece, ioShared.GetDoubleConstants()));
                magnet.value = normalized ? value : MappedToNormalized(value);
                magnets.push_back(std::move(magnet));
            }
        });
    std::sort(magnets.begin(), magnets.end(),
              [](const MagnetValue& inA, const MagnetValue& inB) { return inA.value < inB.value; });
    if (!magnets.empty())
        magnets.back().useTooltipAfter = true;
    float value = 0.0f;
    float drag = 0.0f;
    std::optional<std::string> remembered;
    for (const auto& magnet : magnets)
    {
        if (magnet.value == value || magnet.value == 1.0f)
            continue;
        const float end = drag + (magnet.value - value);
        mZones.push_back({drag, end, value, magnet.value, false, remembered.value_or(magnet.tooltip)});
        mZones.push_back({end, end + magnet.deadZoneSize, magnet.value, magnet.value, true, magnet.tooltip});
        drag = end + magnet.deadZoneSize;
        value = magnet.value;
        remembered = magnet.useTooltipAfter ? std::optional<std::string>(magnet.tooltip) : std::nullopt;
    }
    if (magnets.empty() || value < 1.0f)
    {
        std::string tooltip = remembered.value_or(magnets.empty() ? std::string() : magnets.back().tooltip);
        mZones.push_back({drag, drag + (1.0f - value), value, 1.0f, false, std::move(tooltip)});
    }
}

int WithMagnetism::ZoneOfValue(float inValue) const
{
    for (size_t i = 0; i < mZones.size(); ++i)
    {
        const auto& zone = mZones[i];
        if (zone.valueFrom == inValue || (zone.valueFrom < inValue && zone.valueTo > inValue))
            return static_cast<int>(i);
    }
    int previous = -1;
    for (size_t i = 0; i < mZones.size(); ++i)
    {
        const auto& zone = mZones[i];
        if (zone.valueFrom < inValue)
            previous = static_cast<int>(i);
        else if (previous == -1 || zone.valueFrom - inValue < inValue - mZones[static_cast<size_t>(previous)].valueTo)
            return static_cast<int>(i);
    }
    return previous;
}

int WithMagnetism::ZoneOfDrag(float inPosition) const
{
    for (size_t i = 0; i < mZones.size(); ++i)
    {
        const auto& zone = mZones[i];
        if (zone.dragFrom == inPosition || (zone.dragFrom < inPosition && zone.dragTo > inPosition))
            return static_cast<int>(i);
    }
    return -1;
}

bool WithMagnetism::HandleMouseEvent(int inKind, const juce::MouseEvent&, uint32_t& ioParamId)
{
    const uint32_t painted = PaintedId();
    if (ioParamId != painted)
    {
        mValueAtMouseDown = -1.0f;
        return false;
    }
    const float value = GetSlider().GetSliderValue(painted);
    if (inKind == ISlider::MouseEventKind::Down)
    {
        mValueAtMouseDown = value;
        mAtDragStart = true;
        mLeftStartValue = false;
    }
    else if (inKind == ISlider::MouseEventKind::Drag)
    {
        const bool was = mAtDragStart;
        mAtDragStart = was && value == mValueAtMouseDown;
        mLeftStartValue = was && !mAtDragStart;
    }
    return false;
}

NewValue WithMagnetism::ComputeNewValue(uint32_t inParamId, float inStart, float inDelta) const
{
    if (inParamId != PaintedId() || mZones.empty())
        return {-1.0f, false};
    const MagnetZone& from = mZones[static_cast<size_t>(ZoneOfValue(inStart))];
    float position = 0.0f;
    if (from.HasNoTravel())
        position = from.dragFrom;
    else if (!from.IsDead())
        position = from.dragFrom +
                   (from.dragTo - from.dragFrom) * (inStart - from.valueFrom) / (from.valueTo - from.valueFrom);
    else if (from.skipAtDragStart && (mAtDragStart || mLeftStartValue))
        position = inDelta > 0.0f ? from.dragTo : from.dragFrom;
    else
        position = (from.dragFrom + from.dragTo) * 0.5f;
    position += inDelta;
    const float total = mZones.back().dragTo;
    if (GetSlider().mValueWrap && total > 0.0f)
    {
        position = std::fmod(position, total);
        if (position < 0.0f)
            position += total;
    }
    float value = position;
    if (const int index = ZoneOfDrag(position); index != -1)
    {
        const MagnetZone& to = mZones[static_cast<size_t>(index)];
        value = to.HasNoTravel() || to.IsDead()
                    ? to.valueFrom
                    : to.valueFrom + (to.valueTo - to.valueFrom) * (position - to.dragFrom) / (to.dragTo - to.dragFrom);
    }
    return {value, from.skipAtDragStart && mLeftStartValue};
}

bool WithMagnetism::HandleMouseWheel(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (inWheel.isInertial || mZones.empty())
        return false;
    float delta = inEvent.mods.getRawFlags() == juce::ModifierKeys::shiftModifier ? inWheel.deltaX : inWheel.deltaY;
    if (inWheel.isReversed)
        delta = -delta;
    if (delta == 0.0f)
        return false;
    const bool up = delta > 0.0f;
    ISlider& slider = GetSlider();
    const float value = slider.GetSliderValue(slider.GetMainParamId());
    const auto current = static_cast<size_t>(ZoneOfValue(value));
    const MagnetZone& zone = mZones[current];
    if (zone.HasNoTravel())
        return false;
    if (!zone.IsDead() && !((value == zone.valueFrom && !up) || (value == zone.valueTo && up)))
        return false;
    const MagnetZone* target = nullptr;
    float bestGap = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < mZones.size(); ++i)
    {
        if (i == current)
            continue;
        const auto& other = mZones[i];
        const bool beyond = up ? other.dragFrom >= zone.dragTo : other.dragTo <= zone.dragFrom;
        const float gap = up ? other.dragFrom - zone.dragTo : zone.dragFrom - other.dragTo;
        if (beyond && gap < bestGap)
        {
            bestGap = gap;
            target = &other;
        }
    }
    // At the end of the travel the notch is spent without a change.
    if (target == nullptr)
        return true;
    const float next = up ? target->valueFrom : target->valueTo;
    if (up ? next <= value : next >= value)
        return false;
    slider.ApplyMainValue(next);
    return true;
}

bool WithMagnetism::ReplacePlaceholders(const MagnetZone& inZone, float inValue, std::string& outText) const
{
    ISlider& slider = MutableSlider(*this);
    DoubleConstantTable numbers;
    numbers["nval"] = inValue;
    numbers["zval"] = inZone.IsDead() ? 1.0 : (inValue - inZone.valueFrom) / (inZone.valueTo - inZone.valueFrom);
    numbers["mval"] = slider.GetMappedValue(IViewControlled::kNoParamId);
    outText = inZone.tooltip;
    size_t from = 0;
    for (size_t open = outText.find('{'); open != std::string::npos; open = outText.find('{', from))
    {
        const size_t close = outText.find('}', open + 1);
        if (close == std::string::npos)
            break;
        const std::string_view inner(outText.data() + open + 1, close - open - 1);
        std::string_view expression = inner;
        int decimals = -1;
        if (const size_t colon = inner.find(':'); colon != std::string_view::npos)
        {
            expression = inner.substr(0, colon);
            const std::string_view count = inner.substr(colon + 1);
            // Decimals that cannot be read fail as an expression would.
            size_t length = 0;
            const NumberText<int> read = WholeNumber<int>::Leading(count, length);
            if (!read)
                return false;
            decimals = read.mValue;
        }
        std::string formatted;
        try
        {
            formatted = MappingTools::FormatValueWithPrecision(
                static_cast<float>(ArithmeticExpression::Evaluate(expression, numbers)), decimals);
        }
        catch (const std::exception&)
        {
            return false;
        }
        outText.replace(open, close - open + 1, formatted);
        from = open + formatted.size();
    }
    return true;
}

void WithMagnetism::GetTooltipEntries(std::vector<ParameterInfo>& ioEntries) const
{
    ISlider& slider = MutableSlider(*this);
    const float value = slider.GetSliderValue(slider.GetMainParamId());
    const int index = ZoneOfValue(value);
    // Without a label the list stays as the hooks before left it: rebuilding it would drop a
    // secondary or modulation entry.
    if (index == -1 || mZones[static_cast<size_t>(index)].tooltip.empty())
        return;
    const MagnetZone& zone = mZones[static_cast<size_t>(index)];
    ParameterInfo info;
    if (!ReplacePlaceholders(zone, value, info.mText))
    {
        VLOG("gui", CLog::kError, slider.getName().toStdString(), "Failed to evaluate expression ", zone.tooltip);
        return;
    }
    info.mParamId = PaintedId();
    info.mTitle = slider.GetParamName();
    info.mColour = slider.GetTooltipColour();
    ioEntries.push_back(std::move(info));
}

} // namespace Velmora::DeclarativeUI
