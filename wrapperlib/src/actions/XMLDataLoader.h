#pragma once

#include "actions/ActionFileParsingHelper.h"
#include "actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

class IActionController;

// Ties the items of a discrete source parameter to routing data files, one per item: selecting an
// item reads its file and sets the routing bits it describes as the destination parameter's data.
class XMLDataLoader : public IParamAction
{
public:
    // Eight destinations of six sources, one bit each.
    static constexpr size_t kRoutingSize = 6;
    using Routing = std::vector<std::byte>;

    // Reads "src" and "dest" (both required, expanded, and naming known parameters; the source must
    // be discrete) and one "child" per source item, whose "path" is looked up as written in the
    // resource folders; a path not found leaves the list short, which the count check refuses.
    // Needs the controller; every failure throws CException and leaves nothing registered.
    static std::unique_ptr<XMLDataLoader> Create(const rapidxml::xml_node<>& inElement, std::string_view inTag,
                                                 const ParamNameResolver& inResolveName,
                                                 IActionController* inController, DeclarativeUI::BasicShared& ioShared);

    // The routing of a data file: each "dest" child of "rootnode" with its "src" children sets bit
    // dest × 6 + src − 1. Ids outside dest 0–7 and src 1–6 are skipped with a warning. Nothing when
    // the file cannot be read or has no "rootnode"; a missing or non-numeric "id" throws.
    static std::optional<Routing> ReadRoutingFile(const std::string& inPath);

    XMLDataLoader(ParamId inSource, ParamId inDestination, std::vector<std::string> inFiles,
                  IActionController* inController);

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    ParamId GetSourceId() const noexcept { return mSource; }
    ParamId GetDestinationId() const noexcept { return mDestination; }
    const std::vector<std::string>& GetFiles() const noexcept { return mFiles; }
    float GetLastSourceValue() const noexcept { return mLastSourceValue; }

private:
    void LoadFile(const std::string& inPath);

    ParamId mSource;
    ParamId mDestination;
    std::vector<std::string> mFiles; // entry i belongs to item i
    IActionController* mController;
    Routing mRouting;
    float mLastSourceValue = -1.0f; // no value handled yet
};

} // namespace Velmora::WrapperLib
