#pragma once

#include "actions/ActionFileParsingHelper.h"
#include "actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

class IActionController;

// Remembers a value per lockable parameter: a change of the lock parameter takes a snapshot of all of
// them, a user change of one of them updates its own entry.
class PresetParametersLock : public IParamAction
{
public:
    using Numbers = std::unordered_map<ParamId, float>;
    using Blocks = std::unordered_map<ParamId, std::vector<std::byte>>;

    // Reads "lock" and the "param" children. Without a controller the action listens to nothing; with
    // "param" children it needs one to read their descriptors and values, and throws without it.
    static std::unique_ptr<PresetParametersLock> Create(const rapidxml::xml_node<>& inElement, std::string_view inTag,
                                                        const ParamNameResolver& inResolveName,
                                                        IActionController* inController,
                                                        DeclarativeUI::BasicShared& ioShared);

    PresetParametersLock(ParamId inLock, Numbers inNumbers, Blocks inBlocks, IActionController* inController);

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    ParamId GetLockId() const noexcept { return mLock; }
    const Numbers& GetNumbers() const noexcept { return mNumbers; }
    const Blocks& GetBlocks() const noexcept { return mBlocks; }

private:
    void TakeSnapshot();

    ParamId mLock;
    Numbers mNumbers;
    Blocks mBlocks;
    IActionController* mController;
};

} // namespace Velmora::WrapperLib
