#include "jucevelmoralib/src/declarative/DispatchActions.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velmora::DeclarativeUI {

namespace {

using XmlNode = rapidxml::xml_node<>;
using xml_tools::NameOf;
using xml_tools::ValueOf;

// Three actions share this file; each one's errors name that action's own source.
constexpr std::string_view kDataDispatcherFile = "jucevelmoralib/src/actions/DataDispatcher.cpp";
constexpr std::string_view kDataDispatcherSource = "jucevelmoralib/src/actions/DataDispatcher";
constexpr std::string_view kMouseDispatcherSource = "jucevelmoralib/src/actions/MouseDispatcher";
constexpr std::string_view kMultiListenerSource = "jucevelmoralib/src/actions/MultiComponentListener";

constexpr int32_t kNoIntMaximum = std::numeric_limits<int32_t>::max();

SmartComponent* FindComponent(const SShared& inShared, const std::string& inName)
{
    const auto found = inShared.GetComponents().find(inName);
    return found == inShared.GetComponents().end() ? nullptr : found->second;
}

// The node's own attribute, required (the missing-attribute error located at inSource), constants resolved.
std::string RequiredName(const SShared& inShared, const XmlNode& inNode, std::string_view inAttribute,
                         std::string_view inSource, int inLine)
{
    const auto* attribute = inNode.first_attribute(inAttribute.data(), inAttribute.size());
    xml_tools::CheckRequiredAttribute(attribute, inSource, inLine, inAttribute, {});
    return inShared.BasicShared::SubstituteConstants(ValueOf(*attribute));
}

void LogMoreBlocksThanData(std::string_view inOperation)
{
    // Named after the step that walks the blocks, not this helper.
    CLog::GetInstance().LogWithLocation("parameters", CLog::kError, kDataDispatcherFile, __LINE__, inOperation,
                                        "Data Dispatcher : there is more target blocks than available data !");
}

} // namespace

// ---- Data dispatcher ----

std::unique_ptr<DataDispatcher> DataDispatcher::Create(const XmlNode& inNode, const std::string& inName,
                                                       SShared& ioShared)
{
    const std::string tag(NameOf(inNode));
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    const uint32_t source = !params.mParamIds.empty() ? params.mParamIds.front() : params.mParamId;
    if (source == kNoParamId)
        throw CException("No parameter attribute for node " + tag, kDataDispatcherSource, __LINE__);

    std::vector<Block> blocks;
    std::vector<uint8_t> checks;
    const bool blockMode = inNode.first_node() != nullptr;
    if (blockMode)
        GetDispatchDataBlocks(inNode, ioShared, blocks, checks);
    else
        blocks.push_back({ReadParamAttribute(inNode, tag, inNode.first_attribute("forward_to"), ioShared).mId, 4});

    auto dispatcher = std::make_unique<DataDispatcher>(ioShared.GetParameterControllerGenerator(), inName, source,
                                                       blockMode, std::move(blocks), std::move(checks));
    // Plain decimals as written: a text that is no number fails the creation rather than reading 0.
    const auto plain = [&](const char* inName, float inDefault)
    { return xml_tools::AttributeNumberOr<float>(inNode.first_attribute(inName), inDefault); };
    dispatcher->SetForwardCondition(plain("if_dest_equals", -1.0f), plain("dest_offset", 0.0f));
    if (const auto* rebuild = inNode.first_attribute("build_data_when_children_changed"))
    {
        if (rebuild->value_size() == 0)
            throw CException("Attribute empty for node " + tag, kDataDispatcherSource, __LINE__);
        dispatcher->SetRebuildOnTargetChange(XMLUtils::GetAttribute<bool>(
            "build_data_when_children_changed", &inNode, nullptr, false, ioShared.GetDoubleConstants()));
    }
    return dispatcher;
}

void DataDispatcher::GetDispatchDataBlocks(const XmlNode& inNode, SShared& ioShared, std::vector<Block>& ioBlocks,
                                           std::vector<uint8_t>& ioCheckFlags)
{
    const auto& constants = ioShared.GetDoubleConstants();
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = NameOf(*child);
        if (tag != "data_block")
            throw CException("[DATA DISPATCHER] Unknown node " + std::string(tag), kDataDispatcherSource, __LINE__);
        const int32_t skip = XMLUtils::GetAttribute<int32_t>("skip", child, nullptr, constants, 0, kNoIntMaximum);
        // Sizes below one byte would walk the source backwards.
        if (skip < 0)
            throw CException("[DATA DISPATCHER] skip must not be negative: " + std::to_string(skip),
                             kDataDispatcherSource, __LINE__);
        if (skip != 0)
        {
            ioBlocks.push_back({kGap, skip});
            ioCheckFlags.push_back(1);
            continue;
        }
        const uint32_t target =
            ReadParamAttribute(*child, "data_block", child->first_attribute("forward_to"), ioShared).mId;
        const int32_t size = XMLUtils::GetAttribute<int32_t>("block_size", child, nullptr, constants, 4, kNoIntMaximum);
        if (size <= 0)
            throw CException("[DATA DISPATCHER] block_size must be positive: " + std::to_string(size),
                             kDataDispatcherSource, __LINE__);
        const int32_t check = XMLUtils::GetAttribute<int32_t>("check_value", child, nullptr, constants, 1, 255);
        ioBlocks.push_back({target, size});
        ioCheckFlags.push_back(static_cast<uint8_t>(check));
    }
}

namespace {

std::vector<uint32_t> BoundIds(uint32_t inSource, const std::vector<DataDispatcher::Block>& inBlocks)
{
    std::vector<uint32_t> ids{inSource};
    for (const auto& block : inBlocks)
        if (block.mTarget != DataDispatcher::kGap)
            ids.push_back(block.mTarget);
    return ids;
}

} // namespace

DataDispatcher::DataDispatcher(IParameterControllerGenerator* inGenerator, const std::string& inName, uint32_t inSource,
                               bool inBlockMode, std::vector<Block> inBlocks, std::vector<uint8_t> inCheckFlags)
    : IViewControlled(inGenerator, BoundIds(inSource, inBlocks), nullptr),
      ISmartComponentListener(inName),
      mSource(inSource),
      mBlockMode(inBlockMode),
      mBlocks(std::move(inBlocks)),
      mCheckFlags(std::move(inCheckFlags))
{
}

void DataDispatcher::OnParamChanged(uint32_t inParamId)
{
    if (mUpdating)
        return;
    mUpdating = true;
    struct Clear
    {
        bool& mFlag;
        ~Clear() { mFlag = false; }
    } clear{mUpdating};
    if (inParamId == mSource)
    {
        if (mBlockMode)
            ForwardBlocks();
        else
            ForwardValue();
    }
    else if (mBlockMode && mRebuild)
        UpdateViewWhenChildrenChange();
}

void DataDispatcher::ForwardBlocks()
{
    const auto view = GetParamController(mSource).GetDataValue();
    // A copy: writing a target may change what the source's view points at.
    const auto* begin = static_cast<const unsigned char*>(view.mData);
    const std::vector<unsigned char> data(begin, begin == nullptr ? begin : begin + view.mSize);
    size_t offset = 0;
    for (size_t i = 0; i < mBlocks.size(); ++i)
    {
        const Block& block = mBlocks[i];
        const auto size = static_cast<size_t>(block.mSize);
        if (offset + size > data.size())
        {
            LogMoreBlocksThanData("UpdateViewFromModel");
            return;
        }
        if (block.mTarget != kGap)
        {
            if (size == 4)
            {
                float value = 0.0f;
                std::memcpy(&value, data.data() + offset, sizeof(value));
                if (!(mCheckFlags[i] != 0 && GetParamController(block.mTarget).GetValue() == value))
                    SetValueOf(block.mTarget, value, false);
            }
            else if (size == 1)
                SetValueOf(block.mTarget, static_cast<float>(data[offset]) / 255.0f, true);
            else
                SetDataOf(block.mTarget, data.data() + offset, size, 0);
        }
        offset += size;
    }
}

void DataDispatcher::ForwardValue()
{
    const uint32_t targetId = mBlocks.front().mTarget;
    IParameterController& source = GetParamController(mSource);
    IParameterController& target = GetParamController(targetId);
    if (target.IsDiscrete())
    {
        const int32_t current = target.GetIndex();
        if (mIfDestEquals != -1.0f && mIfDestEquals != static_cast<float>(current))
            return;
        const int32_t count = target.GetItemCount();
        // Held to the target's steps: an offset past the last item would ask for a value above 1.
        const int32_t wanted =
            std::clamp(source.GetIndex() + static_cast<int32_t>(std::trunc(mDestOffset)), 0, std::max(count - 1, 0));
        if (wanted != current)
            SetValueOf(targetId, count <= 1 ? 0.0f : static_cast<float>(wanted) / static_cast<float>(count - 1), false);
        return;
    }
    const float value = source.GetValue();
    if ((mIfDestEquals == -1.0f || mIfDestEquals == target.GetValue()) && value != target.GetValue())
        SetValueOf(targetId, value, false);
}

void DataDispatcher::UpdateViewWhenChildrenChange()
{
    const auto view = GetParamController(mSource).GetDataValue();
    const auto* begin = static_cast<const unsigned char*>(view.mData);
    // Bytes no block writes keep what the source held.
    std::vector<unsigned char> buffer(begin, begin == nullptr ? begin : begin + view.mSize);
    size_t offset = 0;
    for (const Block& block : mBlocks)
    {
        const auto size = static_cast<size_t>(block.mSize);
        // Byte-exact: a block must fit whole, not only its 4-byte words.
        if (offset + size > buffer.size())
        {
            LogMoreBlocksThanData("UpdateViewWhenChildrenChange");
            break;
        }
        if (block.mTarget != kGap)
        {
            IParameterController& target = GetParamController(block.mTarget);
            if (size == 4)
            {
                const float value = target.GetValue();
                std::memcpy(buffer.data() + offset, &value, sizeof(value));
            }
            else if (size == 1)
            {
                // The byte the forward direction reads as byte / 255, not a byte of the value's storage.
                const float value = std::clamp(target.GetValue(), 0.0f, 1.0f);
                buffer[offset] = static_cast<unsigned char>(std::lround(value * 255.0f));
            }
            else
            {
                const auto data = target.GetDataValue();
                if (data.mData != nullptr)
                    std::memcpy(buffer.data() + offset, data.mData, std::min(size, data.mSize));
            }
        }
        offset += size;
    }
    SetDataOf(mSource, buffer.data(), buffer.size(), 0);
}

// ---- Mouse dispatcher ----

std::unique_ptr<MouseDispatcher> MouseDispatcher::Create(const XmlNode& inNode, const std::string& inName,
                                                         SShared& ioShared)
{
    const std::string maskName = RequiredName(ioShared, inNode, "mask-name", kMouseDispatcherSource, __LINE__);
    SmartComponent* mask = FindComponent(ioShared, maskName);
    if (mask == nullptr)
        throw CException("Maskcomponent " + maskName + " not found for MouseDispatcher " + inName, "Create", __LINE__);
    auto dispatcher = std::make_unique<MouseDispatcher>(inName, *mask);
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (NameOf(*child) != "smartcomponent")
            throw CException("[MOUSE DISPATCHER] Unknown node " + std::string(NameOf(*child)), "GetDispatcherTargets",
                             __LINE__);
        const std::string title = RequiredName(ioShared, *child, "title", kMouseDispatcherSource, __LINE__);
        const auto* typeAttribute = child->first_attribute("event_type");
        xml_tools::CheckRequiredAttribute(typeAttribute, kMouseDispatcherSource, __LINE__, "event_type", {});
        const std::string_view type = ValueOf(*typeAttribute);
        SmartComponent* target = FindComponent(ioShared, title);
        if (target == nullptr)
            throw CException("The MouseDispatcher target component " + title + " has not been found.",
                             kMouseDispatcherSource, __LINE__);
        dispatcher->AddTarget(*target, type == "right_click" ? kRightClick : kLeftButton);
    }
    return dispatcher;
}

MouseDispatcher::MouseDispatcher(const std::string& inName, SmartComponent& ioMask)
    : ISmartComponentListener(inName), mMask(&ioMask)
{
    ioMask.AddListener(this);
}

void MouseDispatcher::AddTarget(juce::Component& ioTarget, EventType inType)
{
    mTargets.push_back({&ioTarget, inType});
}

void MouseDispatcher::onSmartComponentClicked(SmartComponent*, const juce::MouseEvent& inEvent)
{
    Dispatch(inEvent, Forward::kDown);
}

void MouseDispatcher::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent& inEvent)
{
    Dispatch(inEvent, Forward::kUp);
}

void MouseDispatcher::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent& inEvent)
{
    Dispatch(inEvent, Forward::kDrag);
}

void MouseDispatcher::onSmartComponentDeleted(SmartComponent*)
{
    mMask = nullptr;
    mTargets.clear();
}

void MouseDispatcher::Dispatch(const juce::MouseEvent& inEvent, Forward inForward)
{
    // The literal flags: on Linux JUCE's own popup test is the right button only, Ctrl is added here.
    constexpr int kPopupFlags = 0x22;
    constexpr int kLeftFlag = 0x10;
    const int flags = inEvent.mods.getRawFlags();
    const auto send = [&](EventType inType)
    {
        for (size_t i = 0; i < mTargets.size(); ++i)
        {
            if (mTargets[i].mType != inType)
                continue;
            juce::Component* target = mTargets[i].mComponent.getComponent();
            if (target == nullptr)
                continue;
            switch (inForward)
            {
            case Forward::kDown:
                target->mouseDown(inEvent);
                break;
            case Forward::kUp:
                target->mouseUp(inEvent);
                break;
            case Forward::kDrag:
                target->toFront(true);
                target->mouseDrag(inEvent);
                if (mMask != nullptr)
                    mMask->toFront(true);
                break;
            }
            // A target may delete the mask (and with it this dispatcher's lists) from its handler.
            if (mMask == nullptr)
                return;
        }
    };
    if ((flags & kPopupFlags) != 0)
        send(kRightClick);
    if ((flags & kLeftFlag) != 0 && mMask != nullptr)
        send(kLeftButton);
}

// ---- First-visible listener ----

std::unique_ptr<MultiComponentListener> MultiComponentListener::Create(const XmlNode& inNode, const std::string& inName,
                                                                       SShared& ioShared)
{
    auto listener = std::make_unique<MultiComponentListener>(inName);
    // The copies of the node resolve their names with their own aliases: the description's string
    // constants are the same afterwards as before.
    struct RestoreConstants
    {
        SShared& mShared;
        const ConstantTable mSaved;
        ~RestoreConstants() { mShared.GetStringConstants() = mSaved; }
    } restore{ioShared, ioShared.GetStringConstants()};
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, {},
        [&](const XmlNode& inChild)
        {
            if (NameOf(inChild) != "smartcomponent")
                throw CException("[MultiComponentListener] Unknown node " + std::string(NameOf(inChild)), "Create",
                                 __LINE__);
            const std::string title = RequiredName(ioShared, inChild, "title", kMultiListenerSource, __LINE__);
            SmartComponent* component = FindComponent(ioShared, title);
            if (component == nullptr)
                throw CException("The component " + title + " has not been found.", kMultiListenerSource, __LINE__);
            listener->AddComponent(*component);
        });
    return listener;
}

MultiComponentListener::MultiComponentListener(const std::string& inName) : ISmartComponentListener(inName)
{
    RegisterSignal<void(int)>("sendfirstvisible", e_void_int, &mFirstVisible);
}

void MultiComponentListener::AddComponent(SmartComponent& ioComponent)
{
    mWatched.push_back(&ioComponent);
    ioComponent.AddListener(this);
}

void MultiComponentListener::onSmartComponentVisibilityChanged(SmartComponent*, bool)
{
    for (size_t i = 0; i < mWatched.size(); ++i)
        if (mWatched[i]->isVisible())
        {
            mFirstVisible(static_cast<int>(i));
            return;
        }
}

void MultiComponentListener::onSmartComponentDeleted(SmartComponent* inComponent)
{
    // Inert from now on; the others are left alone by the listener base when this goes.
    for (SmartComponent* component : mWatched)
        if (component != inComponent)
            component->RemoveListener(this);
    mWatched.clear();
}

} // namespace Velmora::DeclarativeUI
