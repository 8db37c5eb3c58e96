#include "actions/EngineCache.h"

#include "actions/ActionXmlHelpers.h"

#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"

#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kTag = "engine_cache";

using ActionXml::ValueOf;

int32_t TransitionKindOf(const std::string& inText)
{
    if (inText == "switch_at_first_note")
        return EngineCache::kSwitchAtFirstNote;
    if (inText == "play_both")
        return EngineCache::kPlayBoth;
    if (inText == "auto")
        return EngineCache::kAutoTransition;
    VELMORA_THROW("EngineCache: unknown preset transition kind: \"" + inText + "\"");
}

} // namespace

std::unique_ptr<EngineCache> EngineCache::Create(const rapidxml::xml_node<>& inElement,
                                                 IActionController* /*inController*/,
                                                 DeclarativeUI::BasicShared& ioShared)
{
    const DoubleConstantTable& constants = ioShared.GetDoubleConstants();
    const uint32_t maxCount = XMLUtils::GetRequiredUnsignedAttribute("max_count", &inElement, nullptr, constants,
                                                                     XMLUtils::kNoUnsignedMaximum, kTag);

    Counts counts;
    UIBuilderUtils::ForEachNode(
        inElement, ioShared, "instrument",
        [&](const rapidxml::xml_node<>& inInstrument)
        {
            const std::string name = ActionXml::ExpandedAttribute("name", inInstrument, ioShared);
            const int32_t processorId = ProcessorDescriptors::GetInstance().FindByInstanceName(name).mProcessorId;
            if (processorId == -1)
                VELMORA_THROW("Instrument name '" + name + "' not linked to an audio processor.");
            EngineCacheCount& count = counts[processorId];
            count.mMinCount = XMLUtils::GetUnsignedAttribute("min_count", &inInstrument, nullptr, count.mMinCount,
                                                             constants, XMLUtils::kNoUnsignedMaximum);
            count.mMaxCount = XMLUtils::GetUnsignedAttribute("max_count", &inInstrument, nullptr, count.mMaxCount,
                                                             constants, XMLUtils::kNoUnsignedMaximum);
        });

    auto cache = std::make_unique<EngineCache>(std::move(counts), maxCount);
    if (const auto* smooth = XMLUtils::GetAttribute("smooth_transition", &inElement, nullptr);
        smooth != nullptr && ActionConstants::ParseBool(ValueOf(*smooth), "smooth_transition", kTag, constants))
    {
        // Read raw: the kinds are fixed words, not constants.
        cache->mTransitionKind =
            TransitionKindOf(XMLUtils::GetAttributeString("transition_kind", &inElement, nullptr, "auto"));
    }
    if (const auto* wait = XMLUtils::GetAttribute("wait_for_async_load", &inElement, nullptr))
        cache->mWaitForAsyncLoad = ActionConstants::ParseBool(ValueOf(*wait), "wait_for_async_load", kTag, constants);
    return cache;
}

EngineCache::EngineCache(Counts inCounts, uint32_t inMaxCount) : mCounts(std::move(inCounts)), mMaxCount(inMaxCount) {}

void EngineCache::ParamChanged(ParamId /*inId*/, const ParamValue& /*inValue*/, ParamChangeSource /*inSource*/) {}

} // namespace Velmora::WrapperLib
