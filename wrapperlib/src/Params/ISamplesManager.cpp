#include "Params/ISamplesManager.h"

#include "basictools/CException.h"
#include "basictools/serialization/PortableBinary.h"

namespace Velmora::WrapperLib {

std::string ISamplesManager::SerializeAudioSample(const ParamData& inData)
{
    PortableBinary::Writer writer;
    writer.WriteUInt32(inData.mLength);
    writer.WriteBytes(inData.GetText());
    writer.WriteInt32(inData.mFirst);
    writer.WriteInt32(inData.mSecond);
    return writer.TakeBytes();
}

ParamData ISamplesManager::DeserializeAudioSample(std::string_view inBytes)
{
    PortableBinary::Reader reader(inBytes);
    const uint32_t length = reader.ReadUInt32();
    if (length > ParamData::kMaxTextLength)
        VELMORA_THROW("Audio sample data: path length " + std::to_string(length) + " is above " +
                      std::to_string(ParamData::kMaxTextLength));
    const std::string_view text = reader.ReadBytes(length);
    const int32_t first = reader.ReadInt32();
    const int32_t second = reader.ReadInt32();
    if (reader.GetRemaining() != 0)
        VELMORA_THROW("Audio sample data: " + std::to_string(reader.GetRemaining()) + " bytes after the payload");
    return ParamData(text, first, second);
}

} // namespace Velmora::WrapperLib
