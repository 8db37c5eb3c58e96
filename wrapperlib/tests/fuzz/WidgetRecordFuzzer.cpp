// Feeds arbitrary bytes to the readers of the records the widgets receive through parameters (the
// curve editors' curve blocks and voice histories, the tracking position, the note curve shape, the
// rhythmic pattern and the stored function). The first bytes pick the
// reader and the size the widget was built with; the rest is the record. A record of the wrong size
// must be refused, and nothing a reader gives may name a point outside the curve or be NaN.

#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/envelopes/NoteCurveEditor.h"
#include "jucevelmoralib/src/widgets/envelopes/RhythmicPatternEditor.h"
#include "jucevelmoralib/src/widgets/functions/FunctionData.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace Velmora::JuceVelmoraLib;
using Velmora::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 3)
        return 0;
    const uint8_t reader = inData[0] % 6;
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
    case 3:
    {
        const int maxPoints = static_cast<int>(built % 40);
        const float maxTension = static_cast<float>(built / 40);
        bool repaired = false;
        const auto shape = NoteCurveGuiData::Decode(record, size, maxPoints, maxTension, repaired);
        Check(shape.has_value() == (size == NoteCurveGuiData::kSize));
        if (shape)
        {
            Check(shape->mCount >= 2 && shape->mCount <= NoteCurveGuiData::kMaxPoints);
            Check(static_cast<int>(shape->mCount) <= std::max(2, maxPoints));
            for (size_t i = 0; i < NoteCurveGuiData::kMaxPoints; ++i)
                Check(shape->mTimes[i] >= 0.0f && shape->mTimes[i] <= 1.0f && shape->mLevels[i] >= 0.0f &&
                      shape->mLevels[i] <= 1.0f);
            for (float tension : shape->mTensions)
                Check(std::abs(tension) <= maxTension);
        }
        break;
    }
    case 4:
    {
        RhythmicPatternData pattern;
        Check(pattern.Read(record, size) == std::min(size, RhythmicPatternData::kSize));
        const std::string text(reinterpret_cast<const char*>(record), size);
        const auto length = RhythmicPatternEditor::LengthOfItemText(text);
        (void)length;
        break;
    }
    case 5:
    {
        const FunctionData data = FunctionData::Decode(record, size);
        Check(data.mCount <= FunctionData::kMaxPoints);
        Check(size >= 4 || data.mCount == 0);
        Check(size < 4 || data.mCount <= (size - 4) / FunctionData::kEntrySize);
        for (size_t i = 0; i < data.mCount; ++i)
            for (float value : {data.mPoints[i].mX, data.mPoints[i].mY, data.mPoints[i].mTension})
                Check(value >= 0.0f && value <= 1.0f);
        const auto bytes = data.Encode();
        Check(FunctionData::Decode(bytes.data(), bytes.size()).Encode() == bytes);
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
