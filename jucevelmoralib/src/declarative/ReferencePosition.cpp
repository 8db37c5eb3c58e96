#include "jucevelmoralib/src/declarative/ReferencePosition.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/ReferencePosition.cpp"

namespace Velmora::DeclarativeUI {

namespace {

[[noreturn]] void ThrowBadSyntax(std::string_view inText)
{
    VELMORA_THROW_FILE("bad alignment syntax for reference position: \"" + std::string(inText) + "\"");
}

[[noreturn]] void ThrowPlacement(const std::string& inText)
{
    throw CException(inText, "InitRefPosition", __LINE__);
}

// std::to_string's six decimals with a point, whatever locale the host has set.
std::string SixDecimals(float inValue)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, 6);
    return {buffer, written.ptr};
}

// Clamped into 0 .. inLimit; a negative limit wins, so an oversized component is refused afterwards.
float ClampInto(float inValue, float inLimit)
{
    if (std::isnan(inValue) || inValue < 0.0f)
        return 0.0f;
    return std::min(inValue, inLimit);
}

} // namespace

int32_t ReferencePosition::ParseAlignmentPair(char inLetter, char inSecond)
{
    const bool outside = inSecond == 'O';
    switch (inLetter)
    {
    case 'T':
        return outside ? 1 : 2;
    case 'B':
        return outside ? 3 : 4;
    case 'L':
        return outside ? 8 : 16;
    case 'R':
        return outside ? 32 : 24;
    default:
        ThrowBadSyntax(std::string{inLetter, inSecond});
    }
}

int32_t ReferencePosition::ParseAlignment(std::string_view inText)
{
    if (inText == "0")
        return kNoAlignment;
    if (inText.empty())
        ThrowBadSyntax(inText);
    int32_t alignment = 0;
    size_t next = 1;
    if (inText[0] != 'C')
    {
        if (inText.size() == 1)
            ThrowBadSyntax(inText);
        alignment = ParseAlignmentPair(inText[0], inText[1]);
        next = 2;
    }
    if (next == inText.size() || inText[next] == 'C')
        return alignment;
    if (next + 1 == inText.size())
        ThrowBadSyntax(inText);
    return alignment | ParseAlignmentPair(inText[next], inText[next + 1]);
}

const rapidxml::xml_attribute<>* ReferencePosition::GetAttributeOrOldName(std::string_view inName,
                                                                          std::string_view inOldName) const
{
    if (const auto* current = XMLUtils::GetAttribute(inName, mNode, mStyle))
        return current;
    const auto* old = XMLUtils::GetAttribute(inOldName, mNode, mStyle);
    if (old != nullptr)
        CLog::GetInstance().LogConcat("gui", CLog::kWarning, "Old xml parameter used for component ", mComponentName,
                                      ": replace ", inOldName, " by ", inName);
    return old;
}

void ReferencePosition::InitFromXML(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                                    const std::string& inComponentName, const BasicShared& inShared)
{
    mNode = inNode;
    mStyle = inStyle;
    mComponentName = inComponentName;
    const auto& constants = inShared.GetDoubleConstants();
    const auto evaluate = [&](const rapidxml::xml_attribute<>& inAttribute)
    { return ArithmeticExpression::Evaluate(xml_tools::ValueOf(inAttribute), constants); };
    // The relative forms are padding around a centred alignment.
    const auto relative = [&](std::string_view inName, int32_t& outPadding)
    {
        const auto* attribute = XMLUtils::GetAttribute(inName, mNode, mStyle);
        if (attribute == nullptr)
            return;
        const double value = std::round(evaluate(*attribute));
        if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()))
            VELMORA_THROW_FILE(mComponentName + " : " + std::string(inName) + " out of range");
        outPadding = static_cast<int32_t>(value);
        CLog::GetInstance().LogConcat("gui", CLog::kWarning, "Old xml parameter used for component ", mComponentName,
                                      ": replace ", inName, " by alignment and padding.");
        mAlignment = 0;
    };
    relative("custom-comp-x-rel", mPaddingX);
    if (const auto* x = GetAttributeOrOldName("rf-x", "custom-comp-x"))
        mX = static_cast<float>(evaluate(*x));
    relative("custom-comp-y-rel", mPaddingY);
    if (const auto* y = GetAttributeOrOldName("rf-y", "custom-comp-y"))
        mY = static_cast<float>(evaluate(*y));
    if (const auto* alignment = GetAttributeOrOldName("rf-alignment", "custom-comp-placement"))
    {
        mAlignment = ParseAlignment(inShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*alignment)));
        if (mAlignment != kNoAlignment && (mX != -1.0f || mY != -1.0f))
            VELMORA_THROW_FILE(mComponentName + " : rf-alignment is not compatible with rf-{x|y}[-rel]");
        int32_t padding = 0;
        if (const auto* attribute = GetAttributeOrOldName("rf-padding-alignment", "padding-around-comp"))
            padding = XMLUtils::GetIntAttribute(attribute->name(), mNode, mStyle, 0, constants,
                                                std::numeric_limits<int32_t>::max());
        mPaddingX = padding;
        mPaddingY = padding;
    }
    mChangePosition = true;
    if (const auto* change = GetAttributeOrOldName("rf-change-comp-pos", "change-comp-pos"))
        mChangePosition =
            ActionConstants::ParseBool(xml_tools::ValueOf(*change), change->name(), mComponentName, constants);
}

juce::Component* ReferencePosition::FindReference() const
{
    const auto found = mReferences.find(mReferenceName);
    return found == mReferences.end() ? nullptr : found->second;
}

void ReferencePosition::ComputeAlignedPosition(const SmartComponent& inComponent)
{
    const juce::Component* reference = FindReference();
    const juce::Component* parent = inComponent.getParentComponent();
    if (reference == nullptr || parent == nullptr)
        return;
    const float w = static_cast<float>(inComponent.getWidth());
    const float h = static_cast<float>(inComponent.getHeight());
    const float refW = static_cast<float>(reference->getWidth());
    const float refH = static_cast<float>(reference->getHeight());
    const juce::Point<float> origin =
        parent->getLocalPoint(reference->getParentComponent(), reference->getPosition().toFloat());
    const float scale = inComponent.GetScale();
    const float px = static_cast<float>(mPaddingX) * scale;
    const float py = static_cast<float>(mPaddingY) * scale;
    float y = 0.0f;
    switch (mAlignment & 7)
    {
    case 1:
        y = origin.y - h + py;
        break;
    case 2:
        y = origin.y + refH - h + py;
        break;
    case 3:
        y = origin.y + refH - py;
        break;
    case 4:
        y = origin.y - py;
        break;
    default:
        y = origin.y + (refH - h) * 0.5f;
        break;
    }
    float x = 0.0f;
    switch ((mAlignment >> 3) & 7)
    {
    case 1:
        x = origin.x - w + px;
        break;
    case 2:
        x = origin.x + refW - w + px;
        break;
    case 3:
        x = origin.x - px;
        break;
    case 4:
        x = origin.x + refW - px;
        break;
    default:
        x = origin.x + (refW - w) * 0.5f;
        break;
    }
    mY = ClampInto(y, static_cast<float>(parent->getHeight()) - h);
    mX = ClampInto(x, static_cast<float>(parent->getWidth()) - w);
}

void ReferencePosition::InitRefPosition(const SmartComponent& inComponent)
{
    const juce::Component* reference = FindReference();
    const juce::Component* parent = inComponent.getParentComponent();
    if (reference == nullptr || parent == nullptr)
        return;
    const int w = inComponent.getWidth();
    const int h = inComponent.getHeight();
    if (mAlignment != kNoAlignment)
        ComputeAlignedPosition(inComponent);
    else if (mX != -1.0f || mY != -1.0f)
        mExplicit = true;
    else
    {
        const juce::Point<float> origin =
            parent->getLocalPoint(reference->getParentComponent(), reference->getPosition().toFloat());
        mX = origin.x;
        mY = origin.y - static_cast<float>(h);
    }
    const int pw = parent->getWidth();
    const int ph = parent->getHeight();
    const std::string referenceName = reference->getName().toStdString();
    if (std::isnan(mX) || mX < 0.0f)
        ThrowPlacement("Component not well positionned - x:" + SixDecimals(mX));
    if (static_cast<float>(w) + mX > static_cast<float>(pw))
        ThrowPlacement("Component too large - x:" + SixDecimals(mX) + " w:" + std::to_string(w) +
                       " pw:" + std::to_string(pw) + " for component " + referenceName);
    if (std::isnan(mY) || mY < 0.0f)
        ThrowPlacement("Component not well positionned - y:" + SixDecimals(mY));
    if (static_cast<float>(h) + mY > static_cast<float>(ph))
        ThrowPlacement("Component too high - y:" + SixDecimals(mY) + " h:" + std::to_string(h) +
                       " ph:" + std::to_string(ph) + " for component " + referenceName);
    mX /= static_cast<float>(pw);
    mY /= static_cast<float>(ph);
}

} // namespace Velmora::DeclarativeUI
