#include "ipc/ServiceMessage.h"

#include <msgpack.hpp>

namespace Velmora::IPC {

namespace {

uint32_t ReadLength(std::string_view inBytes)
{
    return uint32_t(uint8_t(inBytes[0])) | uint32_t(uint8_t(inBytes[1])) << 8 | uint32_t(uint8_t(inBytes[2])) << 16 |
           uint32_t(uint8_t(inBytes[3])) << 24;
}

} // namespace

const std::string* ServiceMessage::GetString(std::string_view inKey) const
{
    const auto found = mValues.find(inKey);
    return found == mValues.end() ? nullptr : std::get_if<std::string>(&found->second);
}

const ServiceData* ServiceMessage::GetData(std::string_view inKey) const
{
    const auto found = mValues.find(inKey);
    return found == mValues.end() ? nullptr : std::get_if<ServiceData>(&found->second);
}

std::string EncodeServiceMessage(const ServiceMessage& inMessage)
{
    msgpack::sbuffer buffer;
    buffer.write("\0\0\0\0", 4);
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(3);
    packer.pack(static_cast<int>(inMessage.mKind));
    packer.pack(inMessage.mNumber);
    packer.pack_map(static_cast<uint32_t>(inMessage.mValues.size()));
    for (const auto& [key, value] : inMessage.mValues)
    {
        packer.pack(key);
        if (const auto* text = std::get_if<std::string>(&value))
            packer.pack(*text);
        else if (const auto* number = std::get_if<int64_t>(&value))
            packer.pack(*number);
        else
        {
            const std::string& bytes = std::get<ServiceData>(value).mBytes;
            packer.pack_bin(static_cast<uint32_t>(bytes.size()));
            packer.pack_bin_body(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
    }
    std::string frame(buffer.data(), buffer.size());
    const uint32_t length = static_cast<uint32_t>(frame.size() - 4);
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return frame;
}

std::optional<ServiceMessage> DecodeServiceMessage(std::string_view inBytes)
{
    if (inBytes.size() > InputLimits::kMaxServiceMessageLength)
        return std::nullopt;
    try
    {
        // Limits keep a forged element count from reserving memory the bytes cannot fill.
        const msgpack::unpack_limit limits(3, 1024, InputLimits::kMaxServiceMessageLength,
                                           InputLimits::kMaxServiceMessageLength, 0, 3);
        size_t offset = 0;
        const msgpack::object_handle handle =
            msgpack::unpack(inBytes.data(), inBytes.size(), offset, nullptr, nullptr, limits);
        if (offset != inBytes.size())
            return std::nullopt;
        const msgpack::object& root = handle.get();
        if (root.type != msgpack::type::ARRAY || root.via.array.size != 3)
            return std::nullopt;
        const msgpack::object& kind = root.via.array.ptr[0];
        const msgpack::object& number = root.via.array.ptr[1];
        const msgpack::object& values = root.via.array.ptr[2];
        if (kind.type != msgpack::type::POSITIVE_INTEGER || kind.via.u64 > ServiceMessage::kReply ||
            number.type != msgpack::type::POSITIVE_INTEGER || values.type != msgpack::type::MAP)
            return std::nullopt;
        ServiceMessage message;
        message.mKind = static_cast<ServiceMessage::Kind>(kind.via.u64);
        message.mNumber = number.via.u64;
        for (uint32_t i = 0; i < values.via.map.size; ++i)
        {
            const msgpack::object_kv& entry = values.via.map.ptr[i];
            if (entry.key.type != msgpack::type::STR)
                return std::nullopt;
            std::string key(entry.key.via.str.ptr, entry.key.via.str.size);
            const msgpack::object& value = entry.val;
            ServiceValue converted;
            switch (value.type)
            {
            case msgpack::type::STR:
                converted = std::string(value.via.str.ptr, value.via.str.size);
                break;
            case msgpack::type::BIN:
                converted = ServiceData{std::string(value.via.bin.ptr, value.via.bin.size)};
                break;
            case msgpack::type::POSITIVE_INTEGER:
                if (value.via.u64 > uint64_t(INT64_MAX))
                    return std::nullopt;
                converted = static_cast<int64_t>(value.via.u64);
                break;
            case msgpack::type::NEGATIVE_INTEGER:
                converted = value.via.i64;
                break;
            default:
                return std::nullopt;
            }
            if (!message.mValues.emplace(std::move(key), std::move(converted)).second)
                return std::nullopt; // a key given twice
        }
        return message;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

bool ServiceMessageReader::Feed(std::string_view inBytes)
{
    if (mFailed)
        return false;
    mPending.append(inBytes);
    if (mPending.size() >= 4 && ReadLength(mPending) > InputLimits::kMaxServiceMessageLength)
        mFailed = true;
    return !mFailed;
}

std::optional<ServiceMessage> ServiceMessageReader::Next()
{
    if (mFailed || mPending.size() < 4)
        return std::nullopt;
    const uint32_t length = ReadLength(mPending);
    if (length > InputLimits::kMaxServiceMessageLength)
    {
        mFailed = true;
        return std::nullopt;
    }
    if (mPending.size() - 4 < length)
        return std::nullopt;
    auto message = DecodeServiceMessage(std::string_view(mPending).substr(4, length));
    mPending.erase(0, 4 + size_t(length));
    if (!message)
        mFailed = true;
    return message;
}

} // namespace Velmora::IPC
