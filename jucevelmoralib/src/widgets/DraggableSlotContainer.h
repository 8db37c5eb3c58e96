#pragma once

// "draggable_slot_container" and "draggable_slot": a row (or column) of slots, the stages of a chain
// for instance, that the user reorders by dragging. The order lives in one data parameter, one byte
// per position naming the slot shown there, optionally mirrored by one discrete position parameter
// per slot. A dragged slot takes the place of the slot it enters at once and the parameters follow
// every move; "DraggableItemIndexChanged" tells the final position when the drag ends. Message thread
// only.

#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/Flex.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class DraggableSlotContainer;

class DraggableSlot : public juce::DragAndDropTarget,
                      public DeclarativeUI::SmartComponentMouseGroup,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    DraggableSlot(const std::string& inName, uint8_t inSlotIndex, std::vector<std::string> inDragHandleNames,
                  DeclarativeUI::SShared& ioShared);

    // "slot-index" (required on the element) and "drag-handles" (comma-separated names).
    static std::unique_ptr<DraggableSlot> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);

    // Only slots of the same container are taken.
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails&) override {}
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    // Finds the drag handles (a missing one throws) and the drag style component.
    void UpdateAfterChildrenLoading();
    void onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    uint8_t GetSlotIndex() const noexcept { return mSlotIndex; }
    DraggableSlotContainer* GetContainer() const noexcept { return mContainer; }
    void SetContainer(DraggableSlotContainer* inContainer) noexcept { mContainer = inContainer; }
    SmartComponent* GetDragStyleComponent() const noexcept { return mDragStyleComponent; }
    const std::vector<SmartComponent*>& GetDragHandles() const noexcept { return mDragHandles; }
    bool IsDragging() const noexcept { return mIsDragging; }

private:
    void StartDrag();

    SmartComponent* mDragStyleComponent = nullptr;
    bool mIsDragging = false;
    uint8_t mSlotIndex = 0;
    DraggableSlotContainer* mContainer = nullptr;
    DeclarativeUI::SShared* mShared = nullptr;
    std::vector<std::string> mDragHandleNames;
    std::vector<SmartComponent*> mDragHandles;
};

class DraggableSlotContainer : public DeclarativeUI::Flex,
                               public DeclarativeUI::IViewControlled,
                               public juce::DragAndDropContainer
{
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFFu;

    // Checks the parameters: a data parameter of exactly inNbSlots bytes, then none or exactly
    // inNbSlots discrete position parameters of inNbSlots values.
    DraggableSlotContainer(const std::string& inName, size_t inNbSlots,
                           DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds);

    // The parameters, "nb-slots" (default 4), "horizontal-container" (default true), then the flex
    // attributes.
    static std::unique_ptr<DraggableSlotContainer> Create(const rapidxml::xml_node<>& inNode,
                                                          const std::string& inName, DeclarativeUI::SShared& ioShared);

    // Collects the direct slot children in child order; the order starts as the identity.
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void OnParamChanged(uint32_t inParamId) override { UpdateViewFromModel(inParamId); }
    void UpdateViewFromModel(uint32_t inParamId);
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& inDetails) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& inDetails) override;

    // The dragged slot takes the target's place; the parameters follow.
    void MoveSlot(DraggableSlot& ioDragged, DraggableSlot& inTarget);
    // The order parameter's bytes applied; an invalid order is repaired and written back.
    void ApplyOrder();

    const std::vector<DraggableSlot*>& GetSlots() const noexcept { return mSlots; }
    const std::vector<uint8_t>& GetOrder() const noexcept { return mOrder; }
    size_t GetNbSlots() const noexcept { return mNbSlots; }
    uint32_t GetFirstPartParamId() const noexcept { return mFirstPartParamId; }

private:
    void PlaceSlots();
    void WritePositions();

    size_t mNbSlots;
    std::vector<DraggableSlot*> mSlots;
    std::vector<uint8_t> mOrder;
    uint32_t mOrderParamId = kNoId;
    uint32_t mFirstPartParamId = kNoId;
    boost::signals2::signal<void(int)> mItemIndexChanged;
};

} // namespace Velmora::JuceVelmoraLib
