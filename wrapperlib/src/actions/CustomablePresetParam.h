#pragma once

#include "actions/ActionFileParsingHelper.h"
#include "actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

class IActionController;

// A discrete selector whose items are stored presets of a group of affected parameters, its last
// item standing for the values the user set by hand. Choosing a stored item writes its values;
// choosing the last one writes back the remembered values; editing an affected parameter moves the
// selector to the last item and remembers the edit. An optional lock parameter freezes the selector's
// effect, and while presets or states load the action only records values.
class CustomablePresetParam : public IParamAction
{
public:
    using Values = std::vector<float>;

    // Reads "no-recall", "clear-recall-values-on-preset-loading", the "preset_param", "param",
    // "lock_param" and "preset" children. Needs the controller to register with its parameters: an
    // unknown "param" makes the registration throw the controller's std::logic_error; the other
    // failures throw CException. A failure leaves nothing registered.
    static std::unique_ptr<CustomablePresetParam> Create(const rapidxml::xml_node<>& inElement, std::string_view inTag,
                                                         const ParamNameResolver& inResolveName,
                                                         IActionController* inController,
                                                         DeclarativeUI::BasicShared& ioShared);

    CustomablePresetParam(ParamId inPresetParam, std::vector<ParamId> inAffected, std::vector<Values> inPresets,
                          bool inNoRecall, ParamId inLockParam, IActionController* inController);

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    ParamId GetPresetParamId() const noexcept { return mPresetParam; }
    const std::vector<ParamId>& GetAffected() const noexcept { return mAffected; }
    const std::vector<Values>& GetPresets() const noexcept { return mPresets; }
    const Values& GetRememberedValues() const noexcept { return mRemembered; }
    ParamId GetLockParamId() const noexcept { return mLockParam; }
    size_t GetItemCount() const noexcept { return mItemCount; }
    bool IsNoRecall() const noexcept { return mNoRecall; }
    bool IsLocked() const noexcept { return mLocked; }
    bool IsClearOnLoading() const noexcept { return mClearOnLoading; }

private:
    float CurrentValue(ParamId inId) const;
    uint32_t CurrentItem() const;
    void RememberCurrentValues();
    void ApplyItem(ParamChangeSource inSource);

    ParamId mPresetParam;
    std::vector<ParamId> mAffected; // in declaration order; repeats allowed
    size_t mItemCount = 1;
    IActionController* mController;
    Values mRemembered; // the last item's values, one per affected parameter
    std::vector<Values> mPresets;
    bool mNoRecall;
    ParamId mLockParam;
    bool mLocked = false;
    bool mClearOnLoading = false;
    bool mApplying = false; // set while the action writes the affected parameters
};

} // namespace Velmora::WrapperLib
