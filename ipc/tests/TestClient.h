#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace Velmora::IPC::Testing {

inline constexpr auto kWaitLimit = std::chrono::seconds(2);

// Polls the condition until it holds or the limit passes.
inline bool WaitUntil(
    const std::function<bool()>& inCondition,
    std::chrono::milliseconds inLimit = std::chrono::duration_cast<std::chrono::milliseconds>(kWaitLimit))
{
    const auto deadline = std::chrono::steady_clock::now() + inLimit;
    while (!inCondition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The 4-byte little-endian length followed by the payload.
inline std::string Framed(std::string_view inPayload)
{
    std::string frame(4, '\0');
    const auto length = static_cast<uint32_t>(inPayload.size());
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    frame.append(inPayload);
    return frame;
}

// A blocking client socket whose every read gives up after kWaitLimit.
class RawClient
{
public:
    explicit RawClient(const std::string& inPath)
    {
        mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, inPath.c_str(), sizeof(address.sun_path) - 1);
        timeval limit{std::chrono::duration_cast<std::chrono::seconds>(kWaitLimit).count(), 0};
        ::setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        ::setsockopt(mSocket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        mConnected = ::connect(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { Close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool IsConnected() const { return mConnected; }
    int Descriptor() const { return mSocket; }

    void Close()
    {
        if (mSocket >= 0)
            ::close(mSocket);
        mSocket = -1;
    }

    bool SendBytes(std::string_view inBytes)
    {
        size_t written = 0;
        while (written < inBytes.size())
        {
            const ssize_t sent = ::send(mSocket, inBytes.data() + written, inBytes.size() - written, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            written += static_cast<size_t>(sent);
        }
        return true;
    }

    // Exactly n bytes, or nothing when the time runs out or the server closes first.
    std::optional<std::string> ReadBytes(size_t inCount)
    {
        std::string bytes(inCount, '\0');
        size_t got = 0;
        while (got < inCount)
        {
            const ssize_t n = ::recv(mSocket, bytes.data() + got, inCount - got, 0);
            if (n <= 0)
                return std::nullopt;
            got += static_cast<size_t>(n);
        }
        return bytes;
    }

    // One whole frame, length field included.
    std::optional<std::string> ReadFrame()
    {
        const auto length = ReadBytes(4);
        if (!length)
            return std::nullopt;
        const uint32_t size = uint32_t(uint8_t((*length)[0])) | uint32_t(uint8_t((*length)[1])) << 8 |
                              uint32_t(uint8_t((*length)[2])) << 16 | uint32_t(uint8_t((*length)[3])) << 24;
        const auto rest = ReadBytes(size);
        if (!rest)
            return std::nullopt;
        return *length + *rest;
    }

    // True when the server ends the connection (end of stream or reset) within the limit.
    bool WaitClosedByServer()
    {
        char byte = 0;
        for (;;)
        {
            const ssize_t n = ::recv(mSocket, &byte, 1, 0);
            if (n == 0)
                return true;
            if (n < 0)
                return errno == ECONNRESET;
        }
    }

private:
    int mSocket = -1;
    bool mConnected = false;
};

} // namespace Velmora::IPC::Testing
