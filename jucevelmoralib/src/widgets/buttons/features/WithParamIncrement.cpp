#include "jucevelmoralib/src/widgets/buttons/features/WithParamIncrement.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/buttons/features/WithParamIncrement.cpp"

namespace Velmora::JuceVelmoraLib {

void WithParamIncrement::SetAttributes(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                                       DeclarativeUI::SShared& ioShared)
{
    IButton& button = GetButton();
    const std::string who = "[WithParamIncrement] " + button.getName().toStdString();
    if (!button.HasParameter())
        VELMORA_THROW_FILE(who + " doesn't control any parameter.");
    // A parameter of no values is refused too: the stepping divides by the count.
    const int32_t count = button.IsParamDiscrete() ? button.GetParamNbValues() : 0;
    if (count < 1)
        VELMORA_THROW_FILE(who + " doesn't control a discrete parameter.");
    button.SetMonostable(true);
    if (inNode == nullptr)
        return;
    const WidgetAttributeReader reader(*inNode, ioShared);
    if (reader.Has("increment"))
        mIncrement = reader.Integer("increment", mIncrement) % count;
    mWrap = reader.Flag("wrap", mWrap);
    const std::vector<std::string> skipped =
        UIBuilderUtils::GetAttributeList(ioShared, "skip-values", inNode, inStyle, ",");
    if (skipped.empty())
        return;
    mAllowed.resize(static_cast<size_t>(count), 1);
    for (const std::string& entry : skipped)
    {
        // Through a signed 64-bit integer, so -1 wraps; a number beyond 64 bits names no value either.
        const double number = std::trunc(XMLUtils::EvaluateExpression(ioShared, entry));
        constexpr double kTwoPow63 = 9223372036854775808.0;
        const uint64_t index = number >= -kTwoPow63 && number < kTwoPow63
                                   ? static_cast<uint64_t>(static_cast<int64_t>(number))
                                   : std::numeric_limits<uint64_t>::max();
        if (index >= mAllowed.size())
            VELMORA_THROW_FILE(who + ": invalid skipped value " + std::to_string(static_cast<uint32_t>(index)) +
                               ". Parameter only has " + std::to_string(count) + " discrete values.");
        mAllowed[index] = 0;
    }
    if (std::none_of(mAllowed.begin(), mAllowed.end(), [](uint8_t inAllowed) { return inAllowed != 0; }))
        VELMORA_THROW_FILE(who + ": all its values are skipped, wtf bro ?");
}

std::optional<float> WithParamIncrement::GetValueForState(bool inState)
{
    IButton& button = GetButton();
    const DeclarativeUI::IParameterController& controller = button.GetParamController();
    const float current = controller.GetValue();
    if (inState != button.IsTriggeredOnMouseDown())
        return current;
    const int64_t count = controller.GetItemCount();
    if (count < 1)
        return current;
    const int64_t last = count - 1;
    const int64_t index =
        std::clamp<int64_t>(static_cast<int64_t>(std::trunc(current * static_cast<float>(count))), 0, last);
    int64_t low = 0;
    int64_t high = last;
    const bool skips = mAllowed.size() == static_cast<size_t>(count);
    const auto allowed = [&](int64_t inIndex) { return !skips || mAllowed[static_cast<size_t>(inIndex)] != 0; };
    if (skips)
    {
        while (low < last && !allowed(low))
            ++low;
        while (high > 0 && !allowed(high))
            --high;
    }
    const auto wrapped = [count](int64_t inIndex) { return ((inIndex % count) + count) % count; };
    int64_t target = index + mIncrement;
    target = mWrap ? wrapped(target) : std::clamp(target, low, high);
    if (!allowed(target))
    {
        const int64_t direction = mIncrement > 0 ? 1 : -1;
        // At most one pass over the values.
        for (int64_t step = 0; step < count && !allowed(target); ++step)
        {
            const int64_t next = mWrap ? wrapped(target + direction) : std::clamp(target + direction, low, high);
            if (next == target)
                break;
            target = next;
        }
    }
    return last > 0 ? static_cast<float>(target) / static_cast<float>(last) : 0.0f;
}

void WithParamIncrement::AddAttributesToMap(AttributesMap& ioMap)
{
    ioMap.Def(
        "increment", AttributeType::Int, 1,
        [](const AttributesHolder& inHolder)
        { return AttributeValue(AttributesMap::Cast<WithParamIncrement>(inHolder).mIncrement); },
        [](AttributesHolder& ioHolder, const AttributeValue& inValue)
        { AttributesMap::Cast<WithParamIncrement>(ioHolder).mIncrement = AttributeCast<int32_t>(inValue); });
    ioMap.Def(
        "wrap", AttributeType::Bool, true,
        [](const AttributesHolder& inHolder)
        { return AttributeValue(AttributesMap::Cast<WithParamIncrement>(inHolder).mWrap); },
        [](AttributesHolder& ioHolder, const AttributeValue& inValue)
        { AttributesMap::Cast<WithParamIncrement>(ioHolder).mWrap = AttributeCast<bool>(inValue); });
}

} // namespace Velmora::JuceVelmoraLib
