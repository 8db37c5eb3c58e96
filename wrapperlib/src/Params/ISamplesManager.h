#pragma once

#include "Params/ParamData.h"

#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

// The samples manager as the parameter layer sees it. Only the payload format lives here; the
// manager itself comes with the sample services.
class ISamplesManager
{
public:
    virtual ~ISamplesManager() = default;

    // The payload in the portable binary form stored as an audio-sample parameter's data: the text
    // length (32 bits), the text's bytes, then the two integers (32 bits each), least significant
    // byte first.
    static std::string SerializeAudioSample(const ParamData& inData);
    // The payload back; CException for bytes that are not one whole payload.
    static ParamData DeserializeAudioSample(std::string_view inBytes);
};

} // namespace Velmora::WrapperLib
