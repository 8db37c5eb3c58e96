#pragma once

// A controller face that edits nothing and sends nothing to hardware: the test fakes override only
// what their case reads.

#include "Macros/IBaseController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::WrapperLib::Testing {

class NeutralBaseController : public IBaseController
{
public:
    void BeginEdit(uint32_t /*inSource*/, uint32_t /*inId*/) override {}
    void EndEdit(uint32_t /*inSource*/, uint32_t /*inId*/) override {}
    bool IsEditingParam() const override { return false; }
    void SetParamTitle(uint32_t /*inId*/, const std::string& /*inTitle*/) override {}
    void PrepareToSendToHardware(JuceVelmoraLib::PresetData& /*ioPreset*/, std::vector<FileToExport>& /*ioFiles*/,
                                 bool /*inConvert*/) override
    {
    }
};

} // namespace Velmora::WrapperLib::Testing
