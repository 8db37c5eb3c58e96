#include "jucevelmoralib/src/widgets/DraggableSlotContainer.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/InputLimits.h"
#include "basictools/xml_tools.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kContainerSource = "jucevelmoralib/src/widgets/DraggableSlotContainer";
constexpr const char* kSlotSource = "jucevelmoralib/src/widgets/DraggableSlot";

std::vector<std::string> SplitAtCommas(const std::string& inText)
{
    std::vector<std::string> names;
    if (inText.empty())
        return names;
    size_t begin = 0;
    while (begin <= inText.size())
    {
        const size_t end = std::min(inText.find(',', begin), inText.size());
        names.push_back(inText.substr(begin, end - begin));
        begin = end + 1;
    }
    return names;
}

DraggableSlot* AsSlot(juce::Component* inComponent)
{
    return dynamic_cast<DraggableSlot*>(inComponent);
}

} // namespace

//--- DraggableSlot ---------------------------------------------------------------------------------

DraggableSlot::DraggableSlot(const std::string& inName, uint8_t inSlotIndex, std::vector<std::string> inDragHandleNames,
                             DeclarativeUI::SShared& ioShared)
    : SmartComponentMouseGroup(inName),
      ISmartComponentListener(inName + "_Listener"),
      mSlotIndex(inSlotIndex),
      mShared(&ioShared),
      mDragHandleNames(std::move(inDragHandleNames))
{
}

std::unique_ptr<DraggableSlot> DraggableSlot::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    const auto& constants = ioShared.GetDoubleConstants();
    XMLUtils::RequireAttribute("slot-index", &inNode, nullptr);
    const auto* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const double index = XMLUtils::GetAttribute<double>("slot-index", &inNode, nullptr, constants, 0.0,
                                                        std::numeric_limits<double>::max());
    const std::string handles = XMLUtils::GetStringAttribute(ioShared, "drag-handles", &inNode, style, "");
    // Truncated, held within an int (a NaN or a huge value converts to no integer), then one byte.
    return std::make_unique<DraggableSlot>(inName, static_cast<uint8_t>(XMLUtils::TruncateToInt32(index)),
                                           SplitAtCommas(handles), ioShared);
}

void DraggableSlot::UpdateAfterChildrenLoading()
{
    mDragHandles.clear();
    const auto& components = mShared->GetComponents();
    for (const std::string& name : mDragHandleNames)
    {
        const auto found = components.find(name);
        if (found == components.end() || found->second == nullptr)
            throw CException("[DraggableSlot] component " + name + " not found", kSlotSource, 26);
        mDragHandles.push_back(found->second);
        found->second->AddListener(static_cast<ISmartComponentListener*>(this));
    }
    const auto style = components.find(getName().toStdString() + "_Drag_and_Drop_Style");
    mDragStyleComponent = style != components.end() ? style->second : nullptr;
}

bool DraggableSlot::isInterestedInDragSource(const SourceDetails& inDetails)
{
    // A slot of another container would corrupt this container's order.
    const DraggableSlot* source = AsSlot(inDetails.sourceComponent.get());
    return source != nullptr && mContainer != nullptr && source->GetContainer() == mContainer;
}

void DraggableSlot::itemDragEnter(const SourceDetails& inDetails)
{
    DraggableSlot* source = AsSlot(inDetails.sourceComponent.get());
    if (source == nullptr || source == this || mContainer == nullptr || source->GetContainer() != mContainer)
        return;
    mContainer->MoveSlot(*source, *this);
}

void DraggableSlot::StartDrag()
{
    if (mContainer == nullptr)
        return;
    // The picture of the drag shows the slot with its drag style component, which is shown only
    // while the picture is taken.
    if (mDragStyleComponent != nullptr)
        mDragStyleComponent->Show();
    const juce::Image picture = CreateSnapshot();
    if (mDragStyleComponent != nullptr)
        mDragStyleComponent->Hide();
    mIsDragging = true;
    mContainer->startDragging(juce::var(""), this, juce::ScaledImage(picture), false, nullptr);
}

void DraggableSlot::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent != nullptr &&
        std::find(mDragHandles.begin(), mDragHandles.end(), inComponent) != mDragHandles.end())
        inComponent->setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DraggableSlot::onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent != nullptr &&
        std::find(mDragHandles.begin(), mDragHandles.end(), inComponent) != mDragHandles.end())
        inComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
}

void DraggableSlot::onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == nullptr ||
        std::find(mDragHandles.begin(), mDragHandles.end(), inComponent) == mDragHandles.end())
        return;
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    if (!mIsDragging && mContainer != nullptr)
        StartDrag();
}

void DraggableSlot::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mIsDragging = false;
}

void DraggableSlot::mouseDrag(const juce::MouseEvent&)
{
    if (mIsDragging || mContainer == nullptr || !mDragHandleNames.empty())
        return;
    StartDrag();
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DraggableSlot::mouseUp(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mIsDragging = false;
}

//--- DraggableSlotContainer ------------------------------------------------------------------------

DraggableSlotContainer::DraggableSlotContainer(const std::string& inName, size_t inNbSlots,
                                               DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                               const std::vector<uint32_t>& inParamIds)
    : Flex(inName), IViewControlled(inGenerator, inParamIds, this), mNbSlots(inNbSlots)
{
    const std::string slots = std::to_string(mNbSlots);
    // One byte names a slot: more positions could never all be named.
    if (mNbSlots > InputLimits::kByteIndexed)
        throw CException(
            InputLimits::LimitRefusal("DraggableSlotContainer: nb-slots", mNbSlots, InputLimits::kByteIndexed),
            kContainerSource, 16);
    if (inParamIds.empty() || GetParamSlots().empty())
        throw CException("DraggableSlotContainer: missing mandatory parameter (processing order).", kContainerSource,
                         16);
    mOrderParamId = inParamIds.front();
    DeclarativeUI::IParameterController& order = GetParamControllerAt(0);
    if (!order.IsDataParam())
        throw CException("DraggableSlotContainer: the first parameter must be a data (processing order).",
                         kContainerSource, 22);
    if (order.GetDataSize() > mNbSlots)
        throw CException("DraggableSlotContainer: data size > number of slot. Should be " + slots + " bytes.",
                         kContainerSource, 24);
    if (inParamIds.size() > 1)
    {
        if (inParamIds.size() != mNbSlots + 1)
            throw CException("DraggableSlotContainer: the number of slot defined in the xml attribute (" + slots +
                                 ") is different than the number of parameters( " + std::to_string(inParamIds.size()) +
                                 ").",
                             kContainerSource, 28);
        mFirstPartParamId = inParamIds[1];
        for (size_t i = 1; i < inParamIds.size(); ++i)
        {
            DeclarativeUI::IParameterController& position = GetParamControllerAt(i);
            if (!position.IsDiscrete() || position.GetItemCount() != static_cast<int32_t>(mNbSlots))
                throw CException("DraggableSlotContainer: wrong discrete value nb for part size.", kContainerSource,
                                 36);
        }
    }
    RegisterSignal("DraggableItemIndexChanged", DeclarativeUI::e_void_int, &mItemIndexChanged);
}

std::unique_ptr<DraggableSlotContainer> DraggableSlotContainer::Create(const rapidxml::xml_node<>& inNode,
                                                                       const std::string& inName,
                                                                       DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const auto* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const auto& constants = ioShared.GetDoubleConstants();
    const double slots =
        XMLUtils::GetAttribute<double>("nb-slots", &inNode, style, constants, 4.0, std::numeric_limits<double>::max());
    const bool horizontal = XMLUtils::GetAttribute<bool>("horizontal-container", &inNode, style, true, constants);
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty() && params.mParamId != kNoId)
        ids.push_back(params.mParamId);
    auto container = std::make_unique<DraggableSlotContainer>(inName, static_cast<size_t>(std::max(0.0, slots)),
                                                              ioShared.GetParameterControllerGenerator(), ids);
    container->Flex::InitFromXML(inNode, ioShared, style, horizontal);
    return container;
}

void DraggableSlotContainer::UpdateAfterChildrenLoading()
{
    mSlots.clear();
    for (const DeclarativeUI::ChildEntry& entry : GetChildEntries())
        if (auto* slot = dynamic_cast<DraggableSlot*>(entry.mChild.get()))
        {
            slot->SetContainer(this);
            mSlots.push_back(slot);
        }
    mOrder.clear();
    for (size_t i = 0; i < mSlots.size(); ++i)
        mOrder.push_back(static_cast<uint8_t>(i));
}

void DraggableSlotContainer::PlaceSlots()
{
    for (size_t i = 0; i < mSlots.size(); ++i)
        mSlots[i]->SetFlexOrder(static_cast<int32_t>(i));
    StopAnimation();
    PerformLayout();
}

void DraggableSlotContainer::WritePositions()
{
    if (mFirstPartParamId == kNoId)
        return;
    // Positions past a short order go to the slots that follow the named ones on screen.
    for (size_t i = 0; i < mNbSlots && (i < mOrder.size() || i < mSlots.size()); ++i)
    {
        const float value = mNbSlots > 1 ? static_cast<float>(i) / static_cast<float>(mNbSlots - 1) : 0.0f;
        const uint8_t slot = i < mOrder.size() ? mOrder[i] : mSlots[i]->GetSlotIndex();
        const int32_t index = GetParamIdxFromId(mFirstPartParamId + slot);
        if (index >= 0)
            GetParamControllerAt(static_cast<size_t>(index)).SetValue(false, value);
    }
}

void DraggableSlotContainer::MoveSlot(DraggableSlot& ioDragged, DraggableSlot& inTarget)
{
    if (&ioDragged == &inTarget || ioDragged.GetContainer() != this || inTarget.GetContainer() != this)
        return;
    const auto dragged = std::find(mSlots.begin(), mSlots.end(), &ioDragged);
    if (dragged == mSlots.end() || std::find(mSlots.begin(), mSlots.end(), &inTarget) == mSlots.end())
        return;
    const bool before = dragged < std::find(mSlots.begin(), mSlots.end(), &inTarget);
    mSlots.erase(dragged);
    auto target = std::find(mSlots.begin(), mSlots.end(), &inTarget);
    mSlots.insert(before ? target + 1 : target, &ioDragged);
    PlaceSlots();
    mOrder.clear();
    for (const DraggableSlot* slot : mSlots)
        mOrder.push_back(slot->GetSlotIndex());
    SetData(mOrder.data(), mOrder.size(), 0);
    WritePositions();
}

void DraggableSlotContainer::UpdateViewFromModel(uint32_t inParamId)
{
    if (inParamId == mOrderParamId)
        ApplyOrder();
}

void DraggableSlotContainer::ApplyOrder()
{
    DeclarativeUI::IParameterController& order = GetParamControllerAt(0);
    const auto data = order.GetDataValue();
    const auto* bytes = static_cast<const uint8_t*>(data.mData);
    // The order is as long as the block: a short one names the first positions only.
    const size_t n = bytes != nullptr ? data.mSize : 0;
    mOrder.assign(bytes, bytes + n);
    bool valid = true;
    std::vector<bool> seen(n, false);
    for (const uint8_t byte : mOrder)
    {
        valid = byte < n && !seen[byte];
        if (!valid)
            break;
        seen[byte] = true;
    }
    if (!valid)
    {
        // A byte names one of 256 positions: a longer block's identity would repeat them.
        mOrder.resize(std::min(n, InputLimits::kByteIndexed));
        for (size_t i = 0; i < mOrder.size(); ++i)
            mOrder[i] = static_cast<uint8_t>(i);
        order.SetDataValue(mOrder.data(), mOrder.size(), false);
        return;
    }
    std::vector<DraggableSlot*> ordered;
    for (const uint8_t byte : mOrder)
    {
        const auto found = std::find_if(mSlots.begin(), mSlots.end(),
                                        [byte](const DraggableSlot* inSlot) { return inSlot->GetSlotIndex() == byte; });
        if (found != mSlots.end() && std::find(ordered.begin(), ordered.end(), *found) == ordered.end())
            ordered.push_back(*found);
    }
    // Slots no byte names keep their relative order after the named ones rather than vanishing.
    for (DraggableSlot* slot : mSlots)
        if (std::find(ordered.begin(), ordered.end(), slot) == ordered.end())
            ordered.push_back(slot);
    mSlots = std::move(ordered);
    PlaceSlots();
    WritePositions();
}

void DraggableSlotContainer::dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    DraggableSlot* source = AsSlot(inDetails.sourceComponent.get());
    if (source == nullptr)
        return;
    // The drag image already shows the slot; the slot itself hides while it moves.
    source->Hide();
    for (DraggableSlot* slot : mSlots)
    {
        slot->SetCachedRendering(true);
        slot->repaint();
    }
}

void DraggableSlotContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    DraggableSlot* source = AsSlot(inDetails.sourceComponent.get());
    if (source == nullptr)
        return;
    source->setMouseCursor(juce::MouseCursor::NormalCursor);
    source->Show();
    const auto found = std::find(mSlots.begin(), mSlots.end(), source);
    if (found != mSlots.end())
        mItemIndexChanged(static_cast<int>(found - mSlots.begin()));
    for (DraggableSlot* slot : mSlots)
    {
        slot->SetCachedRendering(false);
        slot->repaint();
    }
}

} // namespace Velmora::JuceVelmoraLib
