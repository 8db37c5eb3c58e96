#pragma once

#include "Params/IActionController.h"

#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParamListenerRegistry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// An edit controller reduced to what the parameter actions use: parameters declared by id with their
// descriptors, a real listener registry that notifies synchronously, settable state flags and a
// name resolver over the declared names.
class FakeActionController : public IActionController
{
public:
    struct Change
    {
        ParamChangeSource mSource;
        ParamId mId;
        ParamValue mValue;
    };

    FakeActionController();
    ~FakeActionController() override;

    // Declares a parameter; its value starts at the descriptor's default.
    void AddDiscrete(ParamId inId, const std::string& inName, size_t inItemCount, float inValue = 0.0f);
    void AddFloat(ParamId inId, const std::string& inName, float inValue = 0.5f);
    void AddData(ParamId inId, const std::string& inName, size_t inSize);
    // Declares a parameter with a copy of a descriptor (of an instrument read from its contents file).
    void AddFromDescriptor(ParamId inId, const ParamDescriptor& inDescriptor);

    // The resolver handed to the builders: the declared names, all ones for any other.
    std::function<ParamId(const std::string&)> Resolver() const;

    // Every (id, listener count) the registry holds, for ids with at least one listener.
    std::map<ParamId, size_t> DumpListeners() const;

    // Changes made through SetParamValue, in order.
    std::vector<Change> mChanges;

    bool mInitialising = false;
    bool mApplyingPresetAsState = false;
    std::array<bool, 3> mBuildingGui{};
    bool mUndoingOrRedoing = false;

    ParamListenerRegistry& GetRegistry() { return mRegistry; }

    const ParamDescriptor& GetParamDescriptor(ParamId inId) const override;
    ParamInterface& AddParamListener(ParamId inId, IParamListener& ioListener) override;
    ParamInterface& GetParamInterface(ParamId inId) override;
    float GetParamValue(ParamId inId) const override;
    DataBlock GetParamData(ParamId inId) const override;
    void SetParamValue(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue) override;
    // As the controller: a value of the other sort, or the current one, is not a change.
    void SetParamValueIfChanged(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue) override;
    ParamChangeSource TakeNextChangeSource() override { return mNextSource++; }
    bool IsInitialising() const override { return mInitialising; }
    bool IsApplyingPresetAsState() const override { return mApplyingPresetAsState; }
    bool IsBuildingGui(uint32_t inSlot) const override { return inSlot < mBuildingGui.size() && mBuildingGui[inSlot]; }
    bool IsUndoingOrRedoing() const override { return mUndoingOrRedoing; }
    PresetSamplesSetup GetPresetSamplesSetup() const override { return mPresetSamples; }

    PresetSamplesSetup mPresetSamples{true, true, {}};

private:
    class Param;

    Param& Declare(ParamId inId, const std::string& inName, ParamDescriptor&& ioDescriptor);
    Param* Find(ParamId inId) const;

    ParamChangeSource mNextSource = kFirstActionSource;
    ParamListenerRegistry mRegistry;
    std::map<ParamId, std::unique_ptr<Param>> mParams;
    std::vector<std::unique_ptr<ItemList>> mItemLists;
};

} // namespace Velmora::WrapperLib::Testing
