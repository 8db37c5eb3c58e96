// The key colours an NKS-aware host shows on its keyboard display, from the reserved parameters of
// slot 0 that decide them: the playable range, the note colours, the split and the keyboard modes.

#include "VST3/NKSKeyColours.h"

#include "Params/ParamDescriptor.h"
#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace Velmora::WrapperLib {

namespace {

constexpr uint8_t kNoColour = 16;
constexpr uint8_t kOutsideColour = 17;
constexpr uint8_t kLowerZone = 1;
constexpr uint8_t kUpperZone = 6;
constexpr uint8_t kBassZone = 10;
constexpr int kNoteCount = 128;
constexpr int kKeyboardNoteRun = 128;
constexpr int kFirstColoursDelayMs = 500;

} // namespace

// Sends every key colour once, shortly after the editor was created.
class NKSColourTimer final : public juce::Timer
{
public:
    explicit NKSColourTimer(NKSKeyColours& ioColours) : mColours(ioColours) {}

    void timerCallback() override
    {
        stopTimer();
        GuardBoundary("NKSColourTimer::timerCallback", 0,
                      [this]
                      {
                          mColours.Update(NKSKeyColours::kAll);
                          return 0;
                      });
    }

private:
    NKSKeyColours& mColours;
};

NKSKeyColours::NKSKeyColours(BaseController& ioController) : mController(ioController) {}

NKSKeyColours::~NKSKeyColours() = default;

void NKSKeyColours::StartTimer()
{
    if (!mController.HostTakesVendorMessages())
        return;
    mTimer = std::make_unique<NKSColourTimer>(*this);
    mTimer->startTimer(kFirstColoursDelayMs);
}

bool NKSKeyColours::IsTimerRunning() const
{
    return mTimer != nullptr && mTimer->isTimerRunning();
}

void NKSKeyColours::StopTimer()
{
    mTimer.reset();
}

void NKSKeyColours::Update(ParamId inId)
{
    const bool all = inId == kAll;
    const auto reserved = [this](uint32_t inNumber) { return mController.GetReservedInstrumentParamId(inNumber, 0); };
    // A missing parameter, or one holding data, reads as 0; any other value as it is, negative ones too.
    const auto value = [this](const std::optional<ParamId>& inParam)
    { return inParam ? mController.GetParamValue(*inParam) : 0.0f; };
    const auto send = [this](int inFrom, int inTo, uint8_t inColour)
    {
        for (int note = std::max(inFrom, 0); note <= std::min(inTo, kNoteCount - 1); ++note)
            mController.GetNKSHostNotifier().SendCommand20(static_cast<uint8_t>(note), inColour);
    };

    if (const std::optional<ParamId> first = reserved(ReservedInternal::kFirstPlayableNote);
        first && (all || inId == *first))
    {
        const size_t items = mController.GetParamDescriptor(*first).GetItemCount();
        if (items > 0)
            send(0, BaseController::ItemIndex(value(first), items) - 1, kOutsideColour);
        return;
    }
    if (const std::optional<ParamId> colours = reserved(ReservedInternal::kNoteColor1);
        colours && inId >= *colours && inId - *colours < kKeyboardNoteRun)
    {
        // The value cut to a whole number and sent as its byte, -5.7 as 251; at most 255. A value too
        // far below 0 for a whole number, or not a number, gives 0.
        const float colour = std::min(std::trunc(value(std::optional<ParamId>(inId))), 255.0f);
        const auto code = colour >= -2147483648.0f ? static_cast<uint8_t>(static_cast<int32_t>(colour)) : uint8_t{0};
        mController.GetNKSHostNotifier().SendCommand20(static_cast<uint8_t>(inId - *colours), code);
        return;
    }

    const std::optional<ParamId> splitPoint = reserved(ReservedInternal::kSplitPoint);
    const std::optional<ParamId> splitMode = reserved(ReservedInternal::kSplitMode);
    const bool isPoint = splitPoint && inId == *splitPoint;
    const bool isMode = splitMode && inId == *splitMode;
    if (isPoint || all || isMode)
    {
        if (!splitPoint)
        {
            send(0, kNoteCount - 1, kNoColour);
            return;
        }
        if (value(splitMode) != 0.0f)
        {
            const float scaled = std::trunc(value(splitPoint) * 128.0f);
            const int point = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0f, 128.0f));
            send(0, point - 1, kLowerZone);
            send(point, kNoteCount - 1, kUpperZone);
        }
        else
            send(0, kNoteCount - 1, kNoColour);
        return;
    }

    const std::optional<ParamId> bass = reserved(ReservedInternal::kBassOnOff);
    const std::optional<ParamId> grey = reserved(ReservedInternal::kGreyKeys);
    if ((bass && inId == *bass) || (grey && inId == *grey))
    {
        send(0, 20, kOutsideColour);
        if (value(bass) != 0.0f)
        {
            const int split = value(grey) != 0.0f ? 60 : 48;
            send(21, split - 1, kLowerZone);
            send(split, 108, kUpperZone);
        }
        else
            send(21, 108, kNoColour);
        send(109, kNoteCount - 1, kOutsideColour);
        return;
    }

    const std::optional<ParamId> mode = reserved(ReservedInternal::kMidiMode);
    const std::optional<ParamId> lower = reserved(ReservedInternal::kLowerSplit);
    const std::optional<ParamId> upper = reserved(ReservedInternal::kUpperSplit);
    if (!mode || !lower || !upper || (inId != *mode && inId != *lower && inId != *upper))
        return;
    const bool isModeChange = inId == *mode;
    const long keyboardMode = std::lround(value(mode) * 4.0f);
    if (keyboardMode == 1)
    {
        send(0, kNoteCount - 1, kOutsideColour);
        // Computed as bytes: a split at 0 wraps to 255 and leaves only the bass zone.
        const auto lowNote = static_cast<uint8_t>(std::lround(value(lower) * 129.0f) - 1);
        const auto highNote = static_cast<uint8_t>(std::lround(value(upper) * 129.0f) - 1);
        const int from = std::max<int>(lowNote, 36);
        send(36, std::min(from, 49) - 1, kBassZone);
        const int to = std::min(std::max<int>(highNote, 36), 85);
        send(from, to - 1, kLowerZone);
        send(to, 84, kUpperZone);
        return;
    }
    if (!isModeChange)
        return;
    send(0, kNoteCount - 1, kOutsideColour);
    switch (keyboardMode)
    {
    case 2:
        send(36, 48, kBassZone);
        break;
    case 3:
        send(36, 84, kLowerZone);
        break;
    case 0:
    case 4:
        send(36, 84, kUpperZone);
        break;
    default:
        send(0, kNoteCount - 1, kNoColour);
        break;
    }
}

} // namespace Velmora::WrapperLib
