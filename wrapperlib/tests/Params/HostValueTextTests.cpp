// What a host shows of a parameter's value and reads back: items, mapped values with their units,
// refused texts, clamping, and the round trip text -> value -> text.

#include "Params/HostValueText.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

using namespace Velmora::WrapperLib;
using Velmora::MappingTools::CreatePotardMappingFromTag;
using Velmora::MappingTools::MappedToNormalized;
using Velmora::MappingTools::PotardMappingVariant;

namespace {

// One parameter as the host text sees it.
struct Param
{
    const char* mName;
    PotardMappingVariant mMapping;
    std::string mUnit;
    const ItemList* mItems = nullptr;

    std::string Text(float inNormalized) const
    {
        return FormatHostValue(mItems, mMapping, mUnit, inNormalized).Joined();
    }
    std::string TextOfMapped(float inMapped) const { return Text(MappedToNormalized(mMapping, inMapped)); }
    std::optional<float> Parse(std::string_view inText) const
    {
        return ParseHostValue(mItems, mMapping, mUnit, inText);
    }
};

PotardMappingVariant Mapping(std::string_view inTag, float inMin, float inMax, int inPrecision = -1)
{
    return CreatePotardMappingFromTag(inTag, inPrecision, inMin, inMax);
}

PotardMappingVariant Flipped(PotardMappingVariant inMapping)
{
    inMapping.SetFlipped(true);
    return inMapping;
}

const ItemList& Waves()
{
    static const ItemList sWaves{{"Sine", "Saw", "Square", "Noise"}, {0, 1, 2, 3}, true};
    return sWaves;
}

// The mapping kinds the product's parameters use, and the test engine's own.
const Param kFrequency{"frequency", Mapping("exp(6.9)", 20.0f, 20000.0f), "Hz"};
const Param kSeconds{"envelope time in s", Mapping("envtime", 0.0f, 10.0f), "s"};
const Param kMilliseconds{"envelope time in ms", Mapping("envtime", 0.0f, 10000.0f), "ms"};
const Param kCompoundTime{"compound time", Mapping("envtime", 0.0f, 10.0f), "s-ms"};
const Param kCompoundFrequency{"compound frequency", Mapping("exp(6.9)", 20.0f, 20000.0f), "Hz-kHz"};
const Param kGain{"gain", Mapping("poly(2)", 0.0f, 2.0f), "gain-dB"};
const Param kDecibels{"level in dB", Mapping("linear", -60.0f, 6.0f, 1), "dB"};
const Param kTestCutoff{"test engine cutoff", Mapping("linear", 20.0f, 20000.0f), ""};
const Param kVolume{"volume", Mapping("linear", 0.0f, 1.0f), ""};
const Param kPercent{"flipped percent", Flipped(Mapping("linear", 0.0f, 100.0f, 1)), "%"};
const Param kNote{"note frequency", Mapping("semitone2freq", 0.0f, 1.0f), "Hz"};
const Param kWave{"wave", PotardMappingVariant(), "", &Waves()};

TEST(HostValueText, MappedValuesWithTheirUnits)
{
    struct Case
    {
        const Param& mParam;
        float mMapped;
        const char* mText;
    };
    const Case cases[] = {
        {kFrequency, 1200.0f, "1.20 kHz"},
        {kFrequency, 500.0f, "500 Hz"},
        {kFrequency, 50.0f, "50.0 Hz"},
        {kFrequency, 20000.0f, "20.0 kHz"},
        // Rounded to 1000 Hz, the number is written in kilohertz, and with the decimals of "1.00".
        {kFrequency, 999.7f, "1.00 kHz"},
        {kFrequency, 9996.0f, "10.0 kHz"},
        {kSeconds, 0.35f, "350 ms"},
        {kSeconds, 1.5f, "1.50 s"},
        {kSeconds, 0.0052f, "5.20 ms"},
        {kSeconds, 0.9996f, "1.00 s"},
        {kMilliseconds, 350.0f, "350 ms"},
        {kMilliseconds, 1500.0f, "1.50 s"},
        {kCompoundTime, 0.25f, "250 ms"},
        {kCompoundTime, 2.5f, "2.50 s"},
        {kCompoundFrequency, 440.0f, "440.0 Hz"},
        {kCompoundFrequency, 2500.0f, "2.50 kHz"},
        {kGain, 0.501187f, "-6.0 dB"},
        {kGain, 1.0f, "0.0 dB"},
        {kGain, 2.0f, "6.0 dB"},
        {kGain, 0.0f, "-inf dB"},
        {kGain, 0.99999f, "0.0 dB"},
        {kDecibels, -6.0f, "-6.0 dB"},
        {kDecibels, -60.0f, "-60.0 dB"},
        {kTestCutoff, 20000.0f, "20000"},
        {kTestCutoff, 10010.0f, "10010"},
        {kVolume, 0.8f, "0.800"},
        {kVolume, 0.0f, "0.00"},
        {kPercent, 25.0f, "25.0 %"},
        {kNote, 440.0f, "440 Hz"},
        {kNote, 12543.854f, "12.5 kHz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mParam.mName) + " " + std::to_string(c.mMapped));
        EXPECT_EQ(c.mParam.TextOfMapped(c.mMapped), c.mText);
    }
    // A flipped mapping reads the position as 1 - v.
    EXPECT_EQ(kPercent.Text(0.25f), "75.0 %");
    EXPECT_EQ(FormatHostValue(nullptr, kFrequency.mMapping, "Hz", 0.6f).mUnit, "kHz");
    EXPECT_EQ(FormatHostValue(nullptr, kGain.mMapping, "gain-dB-prec-2", MappedToNormalized(kGain.mMapping, 0.501187f))
                  .Joined(),
              "-6.00 dB");
}

TEST(HostValueText, ItemsShowTheirTextAtEveryValue)
{
    struct Case
    {
        float mValue;
        const char* mText;
    };
    const Case cases[] = {
        {0.0f, "Sine"},  {1.0f / 3.0f, "Saw"}, {0.49f, "Saw"},  {0.5f, "Square"},
        {1.0f, "Noise"}, {-2.0f, "Sine"},      {7.0f, "Noise"}, {std::numeric_limits<float>::quiet_NaN(), "Sine"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        const HostValueText text = FormatHostValue(&Waves(), PotardMappingVariant(), "", c.mValue);
        EXPECT_EQ(text.mValue, c.mText);
        EXPECT_EQ(text.mUnit, "");
    }
    // An empty list is no list: the value shows through the mapping.
    const ItemList none;
    EXPECT_EQ(FormatHostValue(&none, kVolume.mMapping, "", 0.5f).Joined(), "0.500");
}

// A text read back and shown again: what a host shows after the user typed it.
TEST(HostValueText, TextsReadBackAsTheValuesTheyName)
{
    struct Case
    {
        const Param& mParam;
        const char* mTyped;
        const char* mShown;
    };
    const Case cases[] = {
        {kFrequency, "500 Hz", "500 Hz"},     {kFrequency, "500", "500 Hz"},
        {kFrequency, "1.2 kHz", "1.20 kHz"},  {kFrequency, "1.2k", "1.20 kHz"},
        {kFrequency, "1200hz", "1.20 kHz"},   {kFrequency, "  +1.2 KHZ ", "1.20 kHz"},
        {kFrequency, "99999 Hz", "20.0 kHz"}, {kFrequency, "-5 Hz", "20.0 Hz"},
        {kFrequency, "inf", "20.0 kHz"},      {kFrequency, "1e60", "20.0 kHz"},
        {kSeconds, "350 ms", "350 ms"},       {kSeconds, "0.35", "350 ms"},
        {kSeconds, "1.5 s", "1.50 s"},        {kSeconds, "1.5s", "1.50 s"},
        {kMilliseconds, "350", "350 ms"},     {kMilliseconds, "1.5 s", "1.50 s"},
        {kCompoundTime, "250ms", "250 ms"},   {kCompoundFrequency, "2.5 kHz", "2.50 kHz"},
        {kGain, "-6 dB", "-6.0 dB"},          {kGain, "-6", "-6.0 dB"},
        {kGain, "-inf dB", "-inf dB"},        {kGain, "-200 db", "-200.0 dB"},
        {kGain, "+12 dB", "6.0 dB"},          {kDecibels, "-6", "-6.0 dB"},
        {kDecibels, "-100 dB", "-60.0 dB"},   {kTestCutoff, "500", "500"},
        {kTestCutoff, ".5e3", "500"},         {kPercent, "25 %", "25.0 %"},
        {kPercent, "25%", "25.0 %"},          {kNote, "440 Hz", "440 Hz"},
        {kNote, "1 Hz", "8.18 Hz"},           {kWave, "Square", "Square"},
        {kWave, " square ", "Square"},        {kWave, "NOISE", "Noise"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mParam.mName) + " \"" + c.mTyped + "\"");
        const std::optional<float> value = c.mParam.Parse(c.mTyped);
        ASSERT_TRUE(value.has_value());
        EXPECT_GE(*value, 0.0f);
        EXPECT_LE(*value, 1.0f);
        EXPECT_EQ(c.mParam.Text(*value), c.mShown);
    }
}

TEST(HostValueText, TextsThatNameNoValueAreRefused)
{
    struct Case
    {
        const Param& mParam;
        const char* mTyped;
    };
    const Case cases[] = {
        {kFrequency, ""},
        {kFrequency, "   "},
        {kFrequency, "abc"},
        {kFrequency, "Hz"},
        {kFrequency, "nan"},
        {kFrequency, "500 ms"},
        {kFrequency, "500 Hzz"},
        {kFrequency, "1.2.3"},
        {kFrequency, "0x1F"},
        {kFrequency, "1e999"},
        {kFrequency, "++5"},
        {kSeconds, "12 dB"},
        {kSeconds, "1 Hz"},
        {kGain, "0.5 gain"},
        {kGain, "nan dB"},
        {kTestCutoff, "5 Hz"},
        {kVolume, "1,5"},
        {kWave, "Sq"},
        {kWave, "2"},
        {kWave, ""},
        {kWave, "Square wave"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mParam.mName) + " \"" + c.mTyped + "\"");
        EXPECT_FALSE(c.mParam.Parse(c.mTyped).has_value());
    }
}

// Every text the host is shown reads back as a value that shows the same text.
TEST(HostValueText, ShownTextsAreStableThroughTheRoundTrip)
{
    const ItemList single{{"Only"}, {0}, true};
    const Param kSingle{"single item", PotardMappingVariant(), "", &single};
    for (const Param* param : {&kFrequency, &kSeconds, &kMilliseconds, &kCompoundTime, &kCompoundFrequency, &kGain,
                               &kDecibels, &kTestCutoff, &kVolume, &kPercent, &kNote, &kWave, &kSingle})
    {
        SCOPED_TRACE(param->mName);
        int failures = 0;
        for (int step = 0; step <= 2000 && failures < 3; ++step)
        {
            const std::string shown = param->Text(static_cast<float>(step) / 2000.0f);
            const std::optional<float> value = param->Parse(shown);
            if (!value || param->Text(*value) != shown)
            {
                ++failures;
                ADD_FAILURE() << "\"" << shown << "\" reads back as "
                              << (value ? "\"" + param->Text(*value) + "\"" : std::string("nothing"));
            }
        }
    }
}

} // namespace
