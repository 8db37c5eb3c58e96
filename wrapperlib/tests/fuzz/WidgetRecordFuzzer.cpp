// Feeds arbitrary bytes to the readers of the records the widgets receive through parameters (the
// curve editors' curve blocks and voice histories, the tracking position). The first bytes pick the
// reader and the size the widget was built with; the rest is the record. A record of the wrong size
// must be refused, and nothing a reader gives may name a point outside the curve or be NaN.

#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"

#include "FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace Velmora::JuceVelmoraLib;
using Velmora::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 3)
        return 0;
    const uint8_t reader = inData[0] % 3;
    const size_t built = (size_t{inData[1]} | size_t{inData[2]} << 8) % 4096;
    const uint8_t* record = inData + 3;
    const size_t size = inSize - 3;
    switch (reader)
    {
    case 0:
    {
        const auto values = DecodeCurveBlock(record, size, built);
        const bool rightSize = size >= 4 && (built == 0 || size / 4 == built);
        Check(values.has_value() == rightSize);
        if (values)
        {
            Check(values->size() == size / 4);
            for (float value : *values)
                Check(!std::isnan(value));
        }
        break;
    }
    case 1:
    {
        const size_t depth = built % 64;
        const size_t points = built / 64 + 1;
        const auto entries = DecodeRemanenceBlock(record, size, depth, points);
        Check(entries.has_value() == (size / 128 == depth));
        if (entries)
        {
            Check(entries->size() == kRemanenceVoices * depth);
            for (int entry : *entries)
                Check(entry == -1 || (entry >= 0 && static_cast<size_t>(entry) < points));
        }
        break;
    }
    default:
    {
        if (size < 4)
            return 0;
        float value = 0.0f;
        std::memcpy(&value, record, sizeof(value));
        const int points = static_cast<int>(built) + 1;
        const TrackingPosition position = DecodeTracking(value);
        Check(position.mDirection >= -1 && position.mDirection <= 1);
        const int index = position.IndexOn(static_cast<float>(points - 1) * 0.5f, points);
        Check(index >= 0 && index < points);
        Check(UnitValueOrZero(value) >= 0.0f && UnitValueOrZero(value) <= 1.0f);
        break;
    }
    }
    return 0;
}
