#pragma once

// The function editor of the GUI description: the whole function (points and segment tensions)
// lives in one 868-byte data parameter, "function-data", written after every edit and read back
// whenever it changes. Message thread only.

#include "jucevelmoralib/src/widgets/functions/FunctionData.h"
#include "jucevelmoralib/src/widgets/functions/FunctionEditor.h"

#include <memory>

namespace Velmora::JuceVelmoraLib {

class ParamDataFunctionEditor : public FunctionEditor
{
public:
    static constexpr size_t kFunctionData = kRoleCount;

    // "paramdata-functioneditor".
    static std::unique_ptr<ParamDataFunctionEditor> Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, DeclarativeUI::SShared& ioShared);
    ParamDataFunctionEditor(const rapidxml::xml_node<>& inNode, const std::string& inName,
                            DeclarativeUI::SShared& ioShared);
    ~ParamDataFunctionEditor() override;

    void OnFunctionChanged() override;
    void UpdateFromParam(uint32_t inParamId) override;

    const FunctionData& GetFunctionData() const noexcept { return mFunctionData; }

private:
    FunctionData mFunctionData;
};

} // namespace Velmora::JuceVelmoraLib
