#pragma once

#include "basictools/InputLimits.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Messages of the dictionary transport: dictionaries with text keys and text, integer or data
// values, in an envelope that says whether an answer is wanted and which request an answer is for.
// On the wire: a 4-byte little-endian length, then the msgpack array [kind, number, map].
namespace Velmora::IPC {

// Raw bytes, kept apart from text so that both ends know which one a value is.
struct ServiceData
{
    std::string mBytes;
    bool operator==(const ServiceData&) const = default;
};

using ServiceValue = std::variant<std::string, int64_t, ServiceData>;
using ServiceDictionary = std::map<std::string, ServiceValue, std::less<>>;

struct ServiceMessage
{
    enum Kind : int
    {
        kMessage = 0, // no answer wanted
        kRequest = 1, // an answer wanted, for this number
        kReply = 2,   // the answer to the request of this number
    };

    Kind mKind = kMessage;
    uint64_t mNumber = 0;
    ServiceDictionary mValues;

    const std::string* GetString(std::string_view inKey) const;
    const ServiceData* GetData(std::string_view inKey) const;
    bool operator==(const ServiceMessage&) const = default;
};

// The whole frame, length field included.
std::string EncodeServiceMessage(const ServiceMessage& inMessage);
// One message from the bytes after the length field; nothing when they are not exactly one message.
std::optional<ServiceMessage> DecodeServiceMessage(std::string_view inBytes);

// Cuts a byte stream into messages. Fails for good on a bad or oversized message.
class ServiceMessageReader
{
public:
    // Appends the bytes; false when the stream is broken.
    bool Feed(std::string_view inBytes);
    // The next complete message, if any.
    std::optional<ServiceMessage> Next();
    bool Failed() const { return mFailed; }

private:
    std::string mPending;
    bool mFailed = false;
};

} // namespace Velmora::IPC
