#include "VST3/Vst3Text.h"
#include "VST3/VstParam.h"

#include "../Params/ParamListenerTestSupport.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"

#include <gtest/gtest.h>

#include <public.sdk/source/vst/vstparameters.h>

#include <string>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::Vst::ParameterInfo;

namespace {

constexpr ParamId kCutoff = MakeParamId(0, 21);
const std::string kEmoji = "\xF0\x9F\x98\x80"; // U+1F600, a surrogate pair in UTF-16
const std::u16string kEmoji16 = u"\U0001F600";

// Owned the SDK's way: the last release deletes it.
struct ParamHolder
{
    ParamHolder(std::string_view inName, std::string_view inUnit = "", const ItemList* inItems = nullptr,
                float inDefault = 0.5f, int32_t inHostFlags = ParameterInfo::kCanAutomate,
                const Velmora::MappingTools::PotardMappingVariant& inMapping = {})
        : mParam(new VstParam(kCutoff, inItems != nullptr, inName, inUnit, inHostFlags, inDefault, inItems, 3,
                              inMapping, mRegistry))
    {
    }
    ~ParamHolder() { mParam->release(); }

    const ParameterInfo& Info() const { return mParam->getInfo(); }

    ParamListenerRegistry mRegistry;
    VstParam* mParam;
};

} // namespace

TEST(VstParam, TitlesAreCutToTheHostFieldWithoutSplittingACharacter)
{
    struct Case
    {
        const char* name;
        std::string title;
        std::u16string expected;
    };
    const Case cases[] = {
        {"plain", "Cutoff", u"Cutoff"},
        {"127 units fit", std::string(127, 'a'), std::u16string(127, u'a')},
        {"the 128th unit is cut", std::string(128, 'a'), std::u16string(127, u'a')},
        {"a pair that fits", std::string(125, 'a') + kEmoji, std::u16string(125, u'a') + kEmoji16},
        {"a pair that would be split", std::string(126, 'a') + kEmoji, std::u16string(126, u'a')},
        {"two bytes, one unit", std::string(126, 'a') + "\xC3\xA9", std::u16string(126, u'a') + u"\u00E9"},
        {"invalid byte", "Cut\xFFoff", u"Cut\uFFFDoff"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParamHolder holder(c.title);
        EXPECT_EQ(std::u16string(holder.Info().title), c.expected);
        EXPECT_EQ(std::u16string(holder.Info().shortTitle), c.expected);
        EXPECT_EQ(holder.mParam->GetName(), c.title);
    }
}

TEST(VstParam, UnitsShownToTheHost)
{
    const std::pair<const char*, std::u16string> cases[] = {
        {"s-ms", u"s"}, {"s-ms-log", u"s"}, {"ms-s", u"ms"}, {"ms", u"ms"},
        {"s", u"s"},    {"Hz", u"Hz"},      {"", u""},       {"dB s-ms", u"dB s-ms"},
    };
    for (const auto& [unit, shown] : cases)
    {
        SCOPED_TRACE(unit);
        ParamHolder holder("Time", unit);
        EXPECT_EQ(std::u16string(holder.Info().units), shown);
        EXPECT_EQ(holder.mParam->GetUnit(), unit) << "the parameter keeps its own unit text";
    }
}

TEST(VstParam, StepCountFollowsTheItems)
{
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {4, 3}};
    for (const auto& [items, steps] : cases)
    {
        SCOPED_TRACE(items);
        ItemList list;
        for (int i = 0; i < items; ++i)
            list.mTexts.push_back("Item" + std::to_string(i));
        ParamHolder holder("Mode", "", items < 0 ? nullptr : &list);
        EXPECT_EQ(holder.Info().stepCount, steps);
        EXPECT_EQ(holder.mParam->GetNbItems(), items < 0 ? 0 : items);
    }
}

TEST(VstParam, HostInformationAndValueStartAtTheDefault)
{
    ParamHolder holder("Cutoff", "Hz", nullptr, 0.25f, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    const ParameterInfo& info = holder.Info();

    EXPECT_EQ(info.id, kCutoff);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.25);
    EXPECT_DOUBLE_EQ(holder.mParam->getNormalized(), 0.25);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    EXPECT_EQ(info.unitId, 3);
    EXPECT_EQ(holder.mParam->getPrecision(), 4);
    EXPECT_EQ(holder.mParam->GetValue(), ParamValue(0.25f));
    EXPECT_FALSE(holder.mParam->IsValueSet());
    EXPECT_FLOAT_EQ(holder.mParam->GetDefault(), 0.25f);
}

TEST(VstParam, EmptyNameBecomesUndefined)
{
    ParamHolder holder("Cutoff");

    holder.mParam->SetName("");
    EXPECT_EQ(holder.mParam->GetName(), "Undefined");
    EXPECT_EQ(std::u16string(holder.Info().title), u"Undefined");
    EXPECT_EQ(std::u16string(holder.Info().shortTitle), u"Undefined");

    holder.mParam->SetName("Filter " + kEmoji);
    EXPECT_EQ(std::u16string(holder.Info().title), u"Filter " + kEmoji16);
    EXPECT_EQ(holder.mParam->GetDisplayName(), "Cutoff");
}

TEST(VstParam, StoresKeepTheHostValueInStepAndTellTheListeners)
{
    ParamHolder holder("Cutoff");
    std::vector<Call> log;
    RecordingListener listener("l", log);
    holder.mRegistry.AddListener(kCutoff, listener);

    holder.mParam->SetValue(ParamValue(0.75f), ChangeSource::kController, true);
    EXPECT_DOUBLE_EQ(holder.mParam->getNormalized(), 0.75);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].mValue, ParamValue(0.75f));

    holder.mParam->SetValue(ParamValue(1.5f), ChangeSource::kHost, false);
    EXPECT_DOUBLE_EQ(holder.mParam->getNormalized(), 1.0) << "the host only sees normalised values";

    holder.mParam->SetDefault(0.1f);
    EXPECT_DOUBLE_EQ(holder.Info().defaultNormalizedValue, static_cast<double>(0.1f));
}

TEST(VstParam, ParameterContainerOwnsAndReleasesIt)
{
    ParamListenerRegistry registry;
    std::vector<Call> log;
    RecordingListener listener("l", log);
    {
        Steinberg::Vst::ParameterContainer container;
        auto* param =
            new VstParam(kCutoff, false, "Cutoff", "", ParameterInfo::kCanAutomate, 0.5f, nullptr,
                         Steinberg::Vst::kRootUnitId, Velmora::MappingTools::PotardMappingVariant(), registry);
        container.addParameter(param);
        registry.AddListener(kCutoff, listener);
        EXPECT_EQ(container.getParameter(kCutoff), param);
        EXPECT_TRUE(param->isA(VstParam::getFClassID()));
    }
    // The parameter went with the container; its registry and listeners are unaffected.
    EXPECT_EQ(listener.GetRegistryOf(kCutoff), &registry);
}

// The SDK's text calls reach the host text: UTF-16 both ways, and a refused text leaves the value.
TEST(VstParam, ValuesAsHostTexts)
{
    const auto frequency = Velmora::MappingTools::CreatePotardMappingFromTag("exp(6.9)", -1, 20.0f, 20000.0f);
    ParamHolder cutoff("Cutoff", "Hz", nullptr, 0.5f, ParameterInfo::kCanAutomate, frequency);
    Steinberg::Vst::String128 text{};
    cutoff.mParam->toString(Velmora::MappingTools::MappedToNormalized(frequency, 1200.0f), text);
    EXPECT_EQ(std::u16string(text), u"1.20 kHz");
    Steinberg::Vst::ParamValue value = 0.125;
    EXPECT_FALSE(cutoff.mParam->fromString(u"fast", value));
    EXPECT_EQ(value, 0.125);
    ASSERT_TRUE(cutoff.mParam->fromString(u"500 Hz", value));
    cutoff.mParam->toString(value, text);
    EXPECT_EQ(std::u16string(text), u"500 Hz");

    ItemList waves;
    waves.mTexts = {"Sinus", "S\xC3\xA4gezahn " + kEmoji};
    ParamHolder wave("Wave", "", &waves);
    wave.mParam->toString(1.0, text);
    EXPECT_EQ(std::u16string(text), u"S\u00E4gezahn " + kEmoji16);
    ASSERT_TRUE(wave.mParam->fromString((u"S\u00E4gezahn " + kEmoji16).c_str(), value));
    EXPECT_EQ(value, 1.0);
}

TEST(Vst3Text, Utf16ToUtf8ReplacesUnpairedSurrogates)
{
    const std::u16string text = u"a" + kEmoji16 + u"\xD800" u"b" u"\xDC00";
    EXPECT_EQ(Utf16ToUtf8(text.c_str()), "a" + kEmoji + "\xEF\xBF\xBD" "b" "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(text.c_str(), 2), "a\xEF\xBF\xBD") << "a pair cut by the limit";
    EXPECT_EQ(Utf16ToUtf8(nullptr), "");
}

TEST(Vst3Text, Utf8ToUtf16CutsAtCodePoints)
{
    EXPECT_EQ(Utf8ToUtf16("a" + kEmoji + "b"), u"a" + kEmoji16 + u"b");
    EXPECT_EQ(Utf8ToUtf16("a" + kEmoji, 2), u"a");
    EXPECT_EQ(Utf8ToUtf16("a" + kEmoji, 3), u"a" + kEmoji16);
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD") << "a truncated sequence";
}
