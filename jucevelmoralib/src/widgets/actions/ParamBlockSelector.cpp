#include "jucevelmoralib/src/widgets/actions/ParamBlockSelector.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/BlockPattern.h"
#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/ParamBlockSelector.cpp"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;
using XmlNode = rapidxml::xml_node<>;

namespace {

void AddTree(ParamBlockSelector& ioSelector, juce::Component& ioComponent, const std::vector<std::string>& inExcluded)
{
    for (auto* child : ioComponent.getChildren())
    {
        const std::string name = child->getName().toStdString();
        if (std::find(inExcluded.begin(), inExcluded.end(), name) != inExcluded.end())
            continue;
        if (auto* view = dynamic_cast<IViewControlled*>(child))
            ioSelector.AddTarget(name, *view);
        AddTree(ioSelector, *child, inExcluded);
    }
}

} // namespace

std::unique_ptr<ParamBlockSelector> ParamBlockSelector::Create(const XmlNode& inNode, const std::string& inTitle,
                                                               SShared& ioShared)
{
    const auto attributes = ReadParametersAttributes(inNode, inTitle, ioShared, "param");
    const AttributeReader reader(&inNode, ioShared, false);
    const int32_t start = reader.Integer("start-value", 1);
    if (start < 0)
        VELMORA_THROW_FILE(inTitle + ": invalid start value.");
    if (start > 8)
        VELMORA_THROW_FILE(inTitle + ": can't have a start value greater than 8 (the code needs to be changed).");
    auto selector = std::make_unique<ParamBlockSelector>(inTitle, ioShared.GetParameterControllerGenerator(),
                                                         attributes.mParamId, ioShared, start);
    for (const auto* attribute = inNode.first_attribute("block-start-param"); attribute != nullptr;
         attribute = attribute->next_attribute("block-start-param"))
        for (const auto& piece : SplitString(xml_tools::ValueOf(*attribute), ",", SplitMode::AnyCharacter))
            selector->AddBlock(piece);
    UIBuilderUtils::ForEachNode(inNode, ioShared, "block",
                                [&](const XmlNode& inBlock)
                                {
                                    selector->AddBlock(xml_tools::ValueOf(XMLUtils::RequireAttribute(
                                        "block-start-param", &inBlock, nullptr, inTitle, VELMORA_LOCATION, __LINE__)));
                                });
    if (selector->mBlocks.empty())
        VELMORA_THROW_FILE(inTitle + ": param_block_selector needs at least one block-start-param attribute.");
    selector->mParamFirstItemNone = reader.Flag("param-first-item-none", false);
    selector->mIgnoreParamsOutsideBlockRange = reader.Flag("ignore-params-outside-block-range", false);
    const int64_t values = selector->GetParamSlots().empty() ? 0 : selector->GetParamNbValues(attributes.mParamId);
    for (const auto& block : selector->mBlocks)
        if (static_cast<int64_t>(block.mSize) * std::max<int64_t>(values, 1) > std::numeric_limits<int32_t>::max())
            VELMORA_THROW_FILE(inTitle +
                               ": Block size is way too big, there must be a problem in the parameters you gave.");
    if (const int32_t maxBlock = reader.Integer("max-block", 0); maxBlock > 0)
        selector->mMaxBlockIdx = maxBlock - 1;

    UIBuilderUtils::ForEachNode(
        inNode, ioShared, {},
        [&](const XmlNode& inChild)
        {
            const std::string_view tag = xml_tools::NameOf(inChild);
            if (tag != "smartcomponent" && tag != "action")
                return;
            const std::string title =
                XMLUtils::GetRequiredStringAttribute(ioShared, "title", inChild, VELMORA_LOCATION, __LINE__);
            const AttributeReader child(&inChild, ioShared, false);
            const bool include = child.Has("include-children");
            if (tag == "action")
            {
                const auto found = ioShared.GetActions().find(title);
                if (found == ioShared.GetActions().end())
                    VELMORA_THROW_FILE(inTitle + ": action " + title + " not found.");
                auto* view = dynamic_cast<IViewControlled*>(found->second);
                if (view == nullptr)
                    VELMORA_THROW_FILE(inTitle + ": action \"" + title + "\" is not a IViewControlled.");
                if (include)
                    VELMORA_THROW_FILE(inTitle + ": include-children is not accepted on actions.");
                selector->AddTarget(title, *view);
                return;
            }
            const auto found = ioShared.GetComponents().find(title);
            if (found == ioShared.GetComponents().end() || found->second == nullptr)
                VELMORA_THROW_FILE(inTitle + ": smartcomponent " + title + " not found.");
            const bool children = child.Flag("include-children", false);
            auto* view = dynamic_cast<IViewControlled*>(found->second);
            if (view != nullptr)
                selector->AddTarget(title, *view);
            else if (!children)
                VELMORA_THROW_FILE(inTitle + ": if include-children is false, smartcomponent \"" + title +
                                   "\" must be a IViewControlled.");
            std::vector<std::string> excluded;
            for (const auto* names = inChild.first_attribute("exclude"); names != nullptr;
                 names = names->next_attribute("exclude"))
                for (const auto& name :
                     SplitString(ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*names)), ",",
                                 SplitMode::AnyCharacter))
                    excluded.push_back(name);
            if (!children && !excluded.empty())
                VELMORA_THROW_FILE(inTitle + ": exclude is accepted only if include-children is true");
            if (children)
                AddTree(*selector, *found->second, excluded);
        });
    return selector;
}

ParamBlockSelector::ParamBlockSelector(const std::string& inTitle, IParameterControllerGenerator* inGenerator,
                                       uint32_t inSelectorId, SShared& ioShared, int32_t inStartValue)
    : IViewControlled(inGenerator,
                      inSelectorId == kNoParamId ? std::vector<uint32_t>{} : std::vector<uint32_t>{inSelectorId},
                      nullptr),
      ISmartComponentListener(inTitle),
      mShared(ioShared),
      mSelectorId(inSelectorId),
      mStartValue(inStartValue)
{
    RegisterSignal<void()>("BlockUpdated", e_void_void, &mBlockUpdated);
    RegisterSignal<void(int)>("BlockUpdating", e_void_int, &mBlockUpdating);
}

void ParamBlockSelector::AddBlock(std::string_view inPattern)
{
    const BlockPattern read =
        ReadBlockPattern(mShared, GetListenerName(), inPattern, static_cast<char>('0' + mStartValue),
                         static_cast<char>('0' + mStartValue + 1), true, "param_block_selector");
    mBlocks.push_back({read.mStart, read.mSize});
}

std::string ParamBlockSelector::BlockList() const
{
    std::string list;
    for (const auto& block : mBlocks)
    {
        if (!list.empty())
            list += "  or ";
        list += "between " + ParamNameOf(mShared, block.mStart) + " (id " + std::to_string(block.mStart) + ") and " +
                ParamNameOf(mShared, block.mStart + block.mSize) + " (id " +
                std::to_string(block.mStart + block.mSize) + ").\n";
    }
    return list;
}

void ParamBlockSelector::AddTarget(const std::string& inName, IViewControlled& ioView)
{
    Target target{inName, &ioView, {}};
    const auto& slots = ioView.GetParamSlots();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const uint32_t id = slots[i].mParamId;
        int32_t found = -1;
        for (size_t b = 0; b < mBlocks.size(); ++b)
            if (id != kNoParamId && id >= mBlocks[b].mStart && id - mBlocks[b].mStart < mBlocks[b].mSize)
            {
                if (found >= 0)
                    VELMORA_THROW_FILE(GetListenerName() +
                                       ": blocks managed by the same param_block_selector can't overlap !");
                found = static_cast<int32_t>(b);
            }
        if (found < 0 && id != kNoParamId && !mIgnoreParamsOutsideBlockRange)
            VELMORA_THROW_FILE("ParamBlockSelector '" + GetListenerName() + "': Bad parameter in target \"" + inName +
                               "\":\n  Got param " + ioView.GetParamName(id) + " (id " + std::to_string(id) +
                               ").\n  But expected a param " + BlockList() + "  You might want to add \"" + inName +
                               "\" to the exclude list, or check the block-start-param attributes.\n");
        target.mBlockOfParam.push_back(found);
    }
    mTargets.push_back(std::move(target));
}

void ParamBlockSelector::OnParamChanged(uint32_t inParamId)
{
    if (GetParamSlots().empty() || inParamId != mSelectorId)
        return;
    int32_t index = GetParamController(mSelectorId).GetIndex();
    if (mParamFirstItemNone)
    {
        if (index == 0)
            return;
        --index;
    }
    if (index < 0 || static_cast<uint32_t>(index) == mCurrentBlockIdx || (mMaxBlockIdx >= 0 && index > mMaxBlockIdx))
        return;
    SelectBlockIndex(static_cast<uint32_t>(index));
}

void ParamBlockSelector::onAllGUILoaded()
{
    for (const auto& target : mTargets)
    {
        auto* editor = dynamic_cast<BasicMultiPointEnvelopEditor*>(target.mView);
        if (editor == nullptr)
            continue;
        if (!SignalConnector(*this, *editor).CheckConnection("BlockUpdating", "UpdatingParamBlock"))
            VELMORA_THROW_FILE(
                "Cannot connect signal BlockUpdating from ParamBlockSelector to slot UpdatingParamBlock from "
                "BasicMultiPointEnvelopEditor");
    }
}

void ParamBlockSelector::SelectBlockIndex(uint32_t inIndex)
{
    // An index whose ids would leave the id range moves nothing.
    for (const auto& block : mBlocks)
        if (static_cast<uint64_t>(block.mStart) + static_cast<uint64_t>(inIndex) * block.mSize + block.mSize >
            std::numeric_limits<uint32_t>::max())
            return;
    mBlockUpdating(1);
    const int64_t delta = static_cast<int64_t>(inIndex) - static_cast<int64_t>(mCurrentBlockIdx);
    // One family and no parameter outside it: every bound id moves by the same offset.
    const bool oneOffset = mBlocks.size() == 1 && !mIgnoreParamsOutsideBlockRange;
    for (auto& target : mTargets)
        if (oneOffset)
            target.mView->OffsetParamIds(static_cast<int32_t>(delta * mBlocks.front().mSize));
        else
            target.mView->OffsetParamIdsBy(
                [&](size_t inSlot)
                {
                    const int32_t block = inSlot < target.mBlockOfParam.size() ? target.mBlockOfParam[inSlot] : -1;
                    return block < 0 ? 0 : static_cast<int32_t>(delta * mBlocks[static_cast<size_t>(block)].mSize);
                });
    mCurrentBlockIdx = inIndex;
    mBlockUpdating(0);
    mBlockUpdated();
}

} // namespace Velmora::JuceVelmoraLib
