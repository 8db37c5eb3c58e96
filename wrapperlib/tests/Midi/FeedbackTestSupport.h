#pragma once

// What the parameter feedback tests share: a timer fired by hand and the bytes of a set_value
// message of protocol 1.

#include "Midi/HardwareItemMessages.h"
#include "Midi/OutputMidiManager.h"

#include <cstdint>
#include <vector>

namespace Velmora::WrapperLib::Testing {

class ManualTimer : public OutputMidiManager::FeedbackTimer
{
public:
    explicit ManualTimer(bool& ioRunning) : mRunning(ioRunning) {}
    void Start(int) override { mRunning = true; }
    void Stop() override { mRunning = false; }
    bool IsRunning() const override { return mRunning; }

private:
    bool& mRunning;
};

inline std::vector<uint8_t> SetValueV1(uint8_t inItem, uint8_t inValue)
{
    return {0xF0,
            kSysexManufacturerId[0],
            kSysexManufacturerId[1],
            kSysexManufacturerId[2],
            0x02,
            0x02,
            0x03,
            inItem,
            inValue,
            0xF7};
}

} // namespace Velmora::WrapperLib::Testing
