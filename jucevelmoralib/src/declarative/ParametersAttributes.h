#pragma once

#include "jucevelmoralib/src/declarative/IViewControlled.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {

class IParameterControllerGenerator;
class SShared;
class SmartComponent;
class IParamTooltipListener;

// The parameter attributes of one widget node, read before the widget is built.
struct SParameterAttribute
{
    std::string mParamName;
    uint32_t mParamId = IViewControlled::kNoParamId;
    bool mInternal = false;
    std::vector<uint32_t> mParamIds;
    std::vector<std::string> mParamNames;
    bool mTooltip = true;
    // 2: not given; else 0 or 1.
    int32_t mTooltipPopup = 2;
    bool mTooltipDescription = true;
    IParameterControllerGenerator* mGenerator = nullptr;
};

struct ParamReference
{
    std::string mName;
    uint32_t mId = IViewControlled::kNoParamId;
    bool mInternal = false;
};

// The context's resolver; an unknown name is an error in strict mode, else its leading decimal
// number (a raw id) or all ones.
uint32_t ResolveParamId(std::string_view inComponentName, const SShared& inShared, std::string_view inName,
                        bool& ioInternal);
// A null attribute throws "No parameter attribute for node " + component name.
ParamReference ReadParamAttribute(const rapidxml::xml_node<>& inNode, std::string_view inComponentName,
                                  const rapidxml::xml_attribute<>* inAttribute, const SShared& inShared);
// "param", "multi-param" over "param-idx-min".."param-idx-max", "multiple_params" children and the
// tooltip settings. "multi-param" leaves "PARAM_IDX", "PARAM_MIN" and "PARAM_MAX" changed.
SParameterAttribute ReadParametersAttributes(const rapidxml::xml_node<>& inNode, std::string_view inComponentName,
                                             SShared& ioShared, std::string_view inAttributeName);
// The "multiple_params" (and "params" group) children of the node's style, then of the node.
void AddMultipleParameterNodes(const rapidxml::xml_node<>& inNode, std::string_view inComponentName, SShared& ioShared,
                               std::vector<uint32_t>& ioIds, std::vector<std::string>& ioNames);

// Applies the tooltip settings to the view and registers it (once) with the manager.
void RegisterParamTooltip(SmartComponent* inComponent, IViewControlled* inView, IParamTooltipListener* inManager,
                          const SParameterAttribute& inAttribute);

// Parameter attributes with the role names a list view expects, in the order of its positions.
struct ParamAttributesWithExpectedNames : SParameterAttribute
{
    ParamAttributesWithExpectedNames() = default;
    ParamAttributesWithExpectedNames(SParameterAttribute inAttributes, std::vector<std::string> inExpectedNames)
        : SParameterAttribute(std::move(inAttributes)), mExpectedNames(std::move(inExpectedNames))
    {
    }
    std::vector<std::string> mExpectedNames;
};

// A view whose parameters are roles: one id per expected name, all ones where the node binds none.
// Each bound role has its slot (the slot index is the role's position).
class IViewControlledWithParamList : public IViewControlled
{
public:
    IViewControlledWithParamList(IParameterControllerGenerator* inGenerator,
                                 const ParamAttributesWithExpectedNames& inAttributes, SmartComponent* inComponent);

    // Throws owner + " : param count and param name incompatible" when ids and names do not pair up,
    // owner + " : unsupported parameter " + name for a name that is not expected; the owner is
    // "IViewControlledWithParamList" without a component.
    static std::vector<uint32_t> BuildParamIdList(const SmartComponent* inOwner,
                                                  const std::vector<std::string>& inExpectedNames,
                                                  const std::vector<uint32_t>& inIds,
                                                  const std::vector<std::string>& inNames);
    // The same, for a widget that checks its bindings before it is built.
    static std::vector<uint32_t> BuildParamIdList(std::string_view inOwner,
                                                  const std::vector<std::string>& inExpectedNames,
                                                  const std::vector<uint32_t>& inIds,
                                                  const std::vector<std::string>& inNames);
    // Throws inName + ": Missing required parameter ." when the role at that position is unbound.
    void CheckRequiredParam(std::string_view inName, size_t inIndex) const;
    void SetParamIdAtIndex(size_t inIndex, uint32_t inParamId);
    const std::vector<uint32_t>& GetParamIdList() const noexcept { return mParamIds; }

    // Every change of a bound role reaches the widget here.
    virtual void UpdateFromParam(uint32_t inParamId) = 0;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    void OnParamIdChanged(int32_t inIndex, uint32_t inParamId) override;

private:
    std::vector<uint32_t> mParamIds;
};

} // namespace Velmora::DeclarativeUI
