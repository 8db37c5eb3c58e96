#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// The GUI's model of one modulation matrix: S slots of P consecutive parameters from a first
// identifier F (source, destination, amount and, with quantize, a quantize switch), followed by the
// hold parameter H. Tells by slot index when a slot's source or destination changes; while H is
// above 0.5 the changes are held back and one "OneSourceChanged"(0) stands for all of them when it
// drops. Message thread only.
class ModulationsCache : public DeclarativeUI::IViewControlled, public DeclarativeUI::Signals
{
public:
    static constexpr int32_t kSource = 0;
    static constexpr int32_t kDestination = 1;
    static constexpr int32_t kAmount = 2;
    static constexpr int32_t kQuantize = 3;

    // One "modulations" node: "nb-slots" (required), "quantize" (optional) and the parameter
    // attributes "param", which name F then H. Fewer than two parameters throw.
    static std::unique_ptr<ModulationsCache> Create(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

    // inParamIds: the slots' parameters then H.
    ModulationsCache(DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
                     int32_t inParamsPerSlot);

    void OnParamChanged(uint32_t inParamId) override;

    // The identifier of a slot's parameter; beyond the list logged and all ones.
    uint32_t GetSlotParamId(int32_t inSlot, int32_t inParam) const
    {
        return GetParamIdFromIdx(inSlot * mParamsPerSlot + inParam);
    }

    // A discrete parameter's item count and the item its value selects (0 without items).
    int32_t ItemCount(uint32_t inParamId);
    int32_t ItemIndex(uint32_t inParamId);
    // The value that selects an item of a discrete parameter.
    float ItemValue(uint32_t inParamId, int32_t inIndex);
    // Neither a source nor a destination chosen.
    bool IsEmptySlot(int32_t inSlot);
    // One edit of the matrix, inside a gesture on its first parameter, as the host records it.
    void SetInGesture(uint32_t inParamId, float inValue);

    bool IsEnabled() const noexcept { return mEnabled; }
    void SetEnabled(bool inEnabled) noexcept { mEnabled = inEnabled; }
    int32_t GetParamsPerSlot() const noexcept { return mParamsPerSlot; }
    int32_t GetSlotCount() const noexcept { return mSlotCount; }
    uint32_t GetHoldParamId() const noexcept { return mHoldParamId; }
    bool IsHoldActive() const noexcept { return mHoldActive; }
    bool IsChangePending() const noexcept { return mChangePending; }

private:
    bool mEnabled = true;
    int32_t mParamsPerSlot;
    int32_t mSlotCount;
    uint32_t mHoldParamId;
    bool mHoldActive = false;
    bool mChangePending = false;
    boost::signals2::signal<void(int)> mDestinationChanged;
    boost::signals2::signal<void(int)> mSourceChanged;
};

} // namespace Velmora::JuceVelmoraLib
