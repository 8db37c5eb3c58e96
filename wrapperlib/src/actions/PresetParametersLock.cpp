#include "actions/PresetParametersLock.h"

#include "Params/IActionController.h"
#include "actions/ActionXmlHelpers.h"

#include "Params/ParamDescriptor.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Velmora::WrapperLib {

namespace {

using ActionXml::ValueOf;

} // namespace

std::unique_ptr<PresetParametersLock> PresetParametersLock::Create(const rapidxml::xml_node<>& inElement,
                                                                   std::string_view /*inTag*/,
                                                                   const ParamNameResolver& inResolveName,
                                                                   IActionController* inController,
                                                                   DeclarativeUI::BasicShared& ioShared)
{
    const auto& lockAttribute = XMLUtils::RequireUtilitiesAttribute("lock", &inElement, nullptr);
    // Expanded twice: a constant may itself name another constant.
    const std::string lockName =
        ioShared.BasicShared::SubstituteConstants(ioShared.BasicShared::SubstituteConstants(ValueOf(lockAttribute)));
    const ParamId lock = inResolveName(lockName);
    if (lock == kNoParamId)
        throw CException("[PresetParametersLock] Lock parameter not found", "Create", __LINE__);

    Numbers numbers;
    Blocks blocks;
    UIBuilderUtils::ForEachNode(
        inElement, ioShared, "param",
        [&](const rapidxml::xml_node<>& inParam)
        {
            const std::string name = ActionXml::ExpandedAttribute("name", inParam, ioShared);
            const ParamId id = inResolveName(name);
            if (id == kNoParamId)
                throw CException("[PresetParametersLock] Lockable parameter not found: " + name, "operator()",
                                 __LINE__);
            if (inController == nullptr)
                throw CException("[PresetParametersLock] Lockable parameter needs a controller: " + name, "operator()",
                                 __LINE__);
            if (numbers.contains(id) || blocks.contains(id))
                return;
            const ParamDescriptor& descriptor = inController->GetParamDescriptor(id);
            if (!descriptor.IsDataParameter())
                numbers.emplace(id, inController->GetParamValue(id));
            else
                blocks.emplace(id, std::vector<std::byte>(descriptor.mDefaultValue.GetSize()));
        },
        UIBuilderUtils::SetNumericConstants);

    auto action = std::make_unique<PresetParametersLock>(lock, std::move(numbers), std::move(blocks), inController);
    if (inController != nullptr)
    {
        // A failure here destroys the action, whose listener base leaves what it joined.
        for (const auto& entry : action->mNumbers)
            inController->AddParamListener(entry.first, *action);
        for (const auto& entry : action->mBlocks)
            inController->AddParamListener(entry.first, *action);
        inController->AddParamListener(lock, *action);
    }
    return action;
}

PresetParametersLock::PresetParametersLock(ParamId inLock, Numbers inNumbers, Blocks inBlocks,
                                           IActionController* inController)
    : mLock(inLock), mNumbers(std::move(inNumbers)), mBlocks(std::move(inBlocks)), mController(inController)
{
}

void PresetParametersLock::TakeSnapshot()
{
    for (auto& [id, number] : mNumbers)
        number = mController->GetParamValue(id);
    for (auto& [id, block] : mBlocks)
    {
        const auto [bytes, size] = mController->GetParamData(id);
        if (bytes != nullptr)
            std::memcpy(block.data(), bytes, std::min(size, block.size()));
    }
}

void PresetParametersLock::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    if (mController == nullptr || IsLoadingChange(*mController, inSource))
        return;

    if (inId == mLock)
    {
        TakeSnapshot();
        return;
    }
    if (const auto number = mNumbers.find(inId); number != mNumbers.end())
    {
        if (const auto value = inValue.TryGetFloat())
            number->second = *value;
        return;
    }
    if (const auto block = mBlocks.find(inId); block != mBlocks.end() && inValue.IsData())
        std::memcpy(block->second.data(), inValue.GetBytes(), std::min(inValue.GetSize(), block->second.size()));
}

} // namespace Velmora::WrapperLib
