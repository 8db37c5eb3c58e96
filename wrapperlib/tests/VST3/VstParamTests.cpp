#include "Params/InternalParam.h"
#include "VST3/HostParameterList.h"
#include "VST3/Vst3Text.h"
#include "VST3/VstParam.h"

#include "../Params/ParamListenerTestSupport.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"

#include <gtest/gtest.h>

#include <optional>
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

    ParameterInfo Info() const { return mParam->GetHostInfo(); }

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
        {"s-ms", u""},
        {"s-ms-log", u""},
        {"ms-s", u""},
        {"ms", u""},
        {"s", u""},
        {"Hz", u""},
        {"", u""},
        {"dB s-ms", u"dB s-ms"},
        {"%", u"%"},
        {"st", u"st"},
        // The codes of how values are written never reach the host.
        {"s-ms-prec-2-0", u""},
        {"ms-s-prec-1", u""},
        {"Hz-kHz", u""},
        {"Hz-kHz-prec-0-2", u""},
        {"gain-dB", u"dB"},
        {"gain-dB-prec-2", u"dB"},
    };
    for (const auto& [unit, shown] : cases)
    {
        SCOPED_TRACE(unit);
        ParamHolder holder("Time", unit);
        EXPECT_EQ(std::u16string(holder.Info().units), shown);
        EXPECT_EQ(holder.mParam->GetUnit(), unit) << "the parameter keeps its own unit text";
    }
    // An item's text names no unit, so the host is shown the one its values are held in.
    ItemList items;
    items.mTexts = {"Short", "Long"};
    const std::pair<const char*, std::u16string> itemCases[] = {
        {"ms", u"ms"}, {"s-ms-prec-2-0", u"s"}, {"ms-s", u"ms"}, {"Hz-kHz-prec-0-2", u"Hz"}, {"gain-dB", u"dB"}};
    for (const auto& [unit, shown] : itemCases)
    {
        SCOPED_TRACE(std::string("items, ") + unit);
        ParamHolder holder("Time", unit, &items);
        EXPECT_EQ(std::u16string(holder.Info().units), shown);
    }
}

// A default outside the normalised range (the MIDI CC helpers' -1 for none) stays the parameter's
// own; the host is shown the nearer end.
TEST(VstParam, TheHostSeesDefaultsAndValuesWithinZeroToOne)
{
    const std::pair<float, double> cases[] = {{-1.0f, 0.0}, {0.0f, 0.0}, {0.25f, 0.25}, {1.0f, 1.0}, {1.5f, 1.0}};
    for (const auto& [fallback, shown] : cases)
    {
        SCOPED_TRACE(fallback);
        ParamHolder holder("Helper", "", nullptr, fallback);
        EXPECT_DOUBLE_EQ(holder.Info().defaultNormalizedValue, shown);
        EXPECT_EQ(holder.mParam->GetDefault(), fallback);
        EXPECT_DOUBLE_EQ(holder.mParam->GetNormalized(), shown);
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
    EXPECT_DOUBLE_EQ(holder.mParam->GetNormalized(), 0.25);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    EXPECT_EQ(info.unitId, 3);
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

// A parameter made from a descriptor points to the descriptor's name and unit instead of copying
// them; one made from any other text copies it. Either way a rename is the parameter's own: the
// text it was made with is never written, and the host sees the same.
TEST(VstParam, NamesAndUnitsGivenAsLastingAreNotCopiedAndRenamesStayTheParametersOwn)
{
    for (const bool lasting : {true, false})
    {
        SCOPED_TRACE(lasting ? "lasting" : "copied");
        // Longer than a string holds within itself.
        std::string name = "Filter Cutoff Frequency " + kEmoji;
        const SharedText unit("gain-dB");
        ParamListenerRegistry registry;
        const ParamName given = lasting ? ParamName::Lasting(name) : ParamName(name);
        auto* param = lasting ? new VstParam(kCutoff, false, given, unit, 0, 0.5f, nullptr, 0, {}, registry)
                              : new VstParam(kCutoff, false, given, "gain-dB", 0, 0.5f, nullptr, 0, {}, registry);
        const std::string original = name;
        if (lasting)
        {
            EXPECT_EQ(param->GetName().data(), name.data());
            EXPECT_EQ(&param->GetUnit(), &unit.Get());
        }
        else
        {
            name.assign("overwritten after the parameter was made");
        }
        EXPECT_EQ(param->GetName(), original);
        EXPECT_EQ(param->GetDisplayName(), original);
        EXPECT_EQ(param->GetUnit(), "gain-dB");
        EXPECT_EQ(std::u16string(param->GetHostInfo().title), u"Filter Cutoff Frequency " + kEmoji16);
        EXPECT_EQ(std::u16string(param->GetHostInfo().units), u"dB");

        param->SetName("Renamed");
        param->SetName("Renamed again, past the length held within a string");
        EXPECT_EQ(param->GetName(), "Renamed again, past the length held within a string");
        EXPECT_EQ(param->GetDisplayName(), original);
        EXPECT_EQ(std::u16string(param->GetHostInfo().title), u"Renamed again, past the length held within a string");
        param->SetUnit("%");
        EXPECT_EQ(param->GetUnit(), "%");
        EXPECT_EQ(std::u16string(param->GetHostInfo().units), u"dB") << "the host's units stay";
        if (lasting)
        {
            EXPECT_EQ(name, original) << "the descriptor's name is never written";
            EXPECT_EQ(unit.Get(), "gain-dB");
        }
        param->release();

        InternalParam internal(MakeParamId(0, 3, true), lasting ? ParamName::Lasting(name) : ParamName(name), false,
                               nullptr, unit, 0.0f, registry);
        EXPECT_EQ(internal.GetName(), name);
        EXPECT_EQ(internal.GetUnit(), "gain-dB");
        internal.SetName("Internal");
        EXPECT_EQ(internal.GetName(), "Internal");
        EXPECT_EQ(internal.GetDisplayName(), name);
    }
}

// Compared as the host sees it: a title that differs only past the field's end is no change.
TEST(VstParam, ATitleGivenApartLastsUntilTheNameChanges)
{
    ParamHolder holder("Cutoff");
    EXPECT_TRUE(holder.mParam->SetTitle("A1 Cutoff"));
    EXPECT_FALSE(holder.mParam->SetTitle("A1 Cutoff"));
    EXPECT_EQ(std::u16string(holder.Info().title), u"A1 Cutoff");
    EXPECT_EQ(std::u16string(holder.Info().shortTitle), u"A1 Cutoff");
    EXPECT_EQ(holder.mParam->GetName(), "Cutoff");

    EXPECT_TRUE(holder.mParam->SetTitle(std::string(127, 'a')));
    EXPECT_FALSE(holder.mParam->SetTitle(std::string(127, 'a') + "b"));
    EXPECT_TRUE(holder.mParam->SetTitle("Cutoff")) << "the name again";
    EXPECT_FALSE(holder.mParam->SetTitle(""));

    EXPECT_TRUE(holder.mParam->SetTitle("A1 Cutoff"));
    holder.mParam->SetName("Resonance");
    EXPECT_EQ(std::u16string(holder.Info().title), u"Resonance");
    EXPECT_FALSE(holder.mParam->SetTitle(""));
}

TEST(VstParam, StoresKeepTheHostValueInStepAndTellTheListeners)
{
    ParamHolder holder("Cutoff");
    std::vector<Call> log;
    RecordingListener listener("l", log);
    holder.mRegistry.AddListener(kCutoff, listener);

    holder.mParam->SetValue(ParamValue(0.75f), ChangeSource::kController, true);
    EXPECT_DOUBLE_EQ(holder.mParam->GetNormalized(), 0.75);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].mValue, ParamValue(0.75f));

    holder.mParam->SetValue(ParamValue(1.5f), ChangeSource::kHost, false);
    EXPECT_DOUBLE_EQ(holder.mParam->GetNormalized(), 1.0) << "the host only sees normalised values";

    // A later default is the parameter's own: the host keeps the one it was given at construction.
    holder.mParam->SetDefault(0.1f);
    EXPECT_FLOAT_EQ(holder.mParam->GetDefault(), 0.1f);
    EXPECT_DOUBLE_EQ(holder.Info().defaultNormalizedValue, 0.5);
}

TEST(VstParam, ParameterListOwnsAndReleasesIt)
{
    ParamListenerRegistry registry;
    std::vector<Call> log;
    RecordingListener listener("l", log);
    {
        HostParameterList list;
        auto* param =
            new VstParam(kCutoff, false, "Cutoff", "", ParameterInfo::kCanAutomate, 0.5f, nullptr,
                         Steinberg::Vst::kRootUnitId, Velmora::MappingTools::PotardMappingVariant(), registry);
        list.addParameter(param);
        registry.AddListener(kCutoff, listener);
        EXPECT_EQ(list.Find(kCutoff), param);
        EXPECT_EQ(list.GetByIndex(0), param);
        EXPECT_EQ(list.GetByIndex(1), nullptr);
        EXPECT_TRUE(param->isA(VstParam::getFClassID()));
    }
    // The parameter went with the list; its registry and listeners are unaffected.
    EXPECT_EQ(listener.GetRegistryOf(kCutoff), &registry);
}

// Look-ups by identifier find the last parameter added with it, whether or not the identifier is
// its index (slot 0's are; another slot's, an internal one's or a repeated one are not), and never
// one of another identifier that sits at the index asked for.
TEST(VstParam, ParameterListFindsTheLastAddedWithAnIdentifier)
{
    ParamListenerRegistry registry;
    const auto make = [&](ParamId inId)
    {
        return new VstParam(inId, false, "P", "", ParameterInfo::kCanAutomate, 0.5f, nullptr,
                            Steinberg::Vst::kRootUnitId, Velmora::MappingTools::PotardMappingVariant(), registry);
    };
    struct Case
    {
        const char* mName;
        std::vector<ParamId> mAdded;
        ParamId mAsked;
        int32_t mExpectedIndex; // -1: none
    };
    const ParamId otherSlot = MakeParamId(1, 1);
    const ParamId internal = MakeParamId(0, 1, true);
    const Case cases[] = {
        {"identifier is its index", {0, 1, 2}, 1, 1},
        {"past the end", {0, 1, 2}, 3, -1},
        {"never added", {0, 1, 2}, 70, -1},
        {"another identifier at the index", {5, 1, 2}, 0, -1},
        {"identifier away from its index", {5, 1, 2}, 5, 0},
        {"added again later", {0, 1, 1}, 1, 2},
        {"added again at its index", {2, 7, 2}, 2, 2},
        {"added at its index, then elsewhere", {0, 1, 2, 1}, 1, 3},
        {"another slot", {0, otherSlot, 2}, otherSlot, 1},
        {"another slot's index", {0, otherSlot, 2}, 1, -1},
        {"internal", {0, internal}, internal, 1},
        {"none", {}, 0, -1},
        {"the no-parameter identifier", {0, 1}, kNoParamId, -1},
    };
    for (const Case& c : cases)
    {
        HostParameterList list;
        list.Reserve(c.mAdded.size());
        for (const ParamId id : c.mAdded)
            list.addParameter(make(id));
        EXPECT_EQ(list.Find(c.mAsked), c.mExpectedIndex < 0 ? nullptr : list.GetByIndex(c.mExpectedIndex)) << c.mName;
    }

    // An exchange takes the look-ups with the parameters; a release leaves none.
    HostParameterList first;
    HostParameterList second;
    first.addParameter(make(3));
    second.addParameter(make(0));
    first.Exchange(second);
    EXPECT_EQ(first.Find(0), first.GetByIndex(0));
    EXPECT_EQ(first.Find(3), nullptr);
    EXPECT_EQ(second.Find(3), second.GetByIndex(0));
    second.ReleaseAll();
    EXPECT_EQ(second.Find(3), nullptr);
    second.addParameter(make(0));
    EXPECT_EQ(second.Find(0), second.GetByIndex(0));
    EXPECT_EQ(second.Find(3), nullptr);
}

// The host's text calls reach the host text: UTF-16 both ways, and a refused text leaves the value.
// Parameters with the default mapping share one; any other mapping is a copy of the parameter's
// own, whole (curve, range, precisions, flip), which SetMapping replaces.
TEST(VstParam, MappingsAreKeptWholeAndSetMappingReplacesThem)
{
    using Velmora::MappingTools::PotardMappingVariant;
    const auto text = [](const VstParam& inParam, double inNormalized)
    {
        Steinberg::Vst::String128 written{};
        inParam.WriteHostText(inNormalized, written);
        return std::u16string(written);
    };
    PotardMappingVariant ranged;
    ranged.SetRange(-24.0f, 24.0f);
    PotardMappingVariant flipped;
    flipped.SetFlipped(true);
    PotardMappingVariant precise;
    precise.SetPrecision(4, 4);
    const std::pair<const char*, PotardMappingVariant> cases[] = {
        {"default", PotardMappingVariant()},
        {"range", ranged},
        {"flipped", flipped},
        {"precision", precise},
        {"curve", Velmora::MappingTools::CreatePotardMappingFromTag("exp(6.9)", -1, 20.0f, 20000.0f)},
    };
    ParamHolder reference("Reference");
    const std::u16string defaultText = text(*reference.mParam, 0.25);
    for (const auto& [name, mapping] : cases)
    {
        SCOPED_TRACE(name);
        std::optional<ParamHolder> holder;
        {
            const PotardMappingVariant given = mapping; // gone before the parameter is read
            holder.emplace("Level", "", nullptr, 0.5f, ParameterInfo::kCanAutomate, given);
        }
        const VstParam& param = *holder->mParam;
        const std::u16string expected =
            Utf8ToUtf16(FormatHostValue(nullptr, mapping, "", 0.25f).Joined(), kString128Units);
        EXPECT_EQ(text(param, 0.25), expected);
        EXPECT_EQ(std::string(name) == "default", expected == defaultText);
        EXPECT_EQ(param.GetMapping().GetMax(), mapping.GetMax());
        EXPECT_EQ(std::string(name) == "default", &param.GetMapping() == &reference.mParam->GetMapping());

        holder->mParam->SetMapping(ranged);
        EXPECT_EQ(holder->mParam->GetMapping().GetMax(), 24.0f);
        EXPECT_EQ(text(param, 0.25),
                  Utf8ToUtf16(FormatHostValue(nullptr, ranged, "", 0.25f).Joined(), kString128Units));
        holder->mParam->SetMapping(PotardMappingVariant());
        EXPECT_EQ(text(param, 0.25), defaultText);
        EXPECT_EQ(&param.GetMapping(), &reference.mParam->GetMapping());
    }
}

TEST(VstParam, ValuesAsHostTexts)
{
    const auto frequency = Velmora::MappingTools::CreatePotardMappingFromTag("exp(6.9)", -1, 20.0f, 20000.0f);
    ParamHolder cutoff("Cutoff", "Hz", nullptr, 0.5f, ParameterInfo::kCanAutomate, frequency);
    Steinberg::Vst::String128 text{};
    cutoff.mParam->WriteHostText(Velmora::MappingTools::MappedToNormalized(frequency, 1200.0f), text);
    EXPECT_EQ(std::u16string(text), u"1.20 kHz");
    Steinberg::Vst::ParamValue value = 0.125;
    EXPECT_FALSE(cutoff.mParam->ReadHostText(u"fast", value));
    EXPECT_EQ(value, 0.125);
    ASSERT_TRUE(cutoff.mParam->ReadHostText(u"500 Hz", value));
    cutoff.mParam->WriteHostText(value, text);
    EXPECT_EQ(std::u16string(text), u"500 Hz");

    ItemList waves;
    waves.mTexts = {"Sinus", "S\xC3\xA4gezahn " + kEmoji};
    ParamHolder wave("Wave", "", &waves);
    wave.mParam->WriteHostText(1.0, text);
    EXPECT_EQ(std::u16string(text), u"S\u00E4gezahn " + kEmoji16);
    ASSERT_TRUE(wave.mParam->ReadHostText((u"S\u00E4gezahn " + kEmoji16).c_str(), value));
    EXPECT_EQ(value, 1.0);
}

TEST(Vst3Text, Utf16ToUtf8ReplacesUnpairedSurrogates)
{
    const std::u16string text = u"a" + kEmoji16 +
                                u"\xD800"
                                u"b"
                                u"\xDC00";
    EXPECT_EQ(Utf16ToUtf8(text.c_str()), "a" + kEmoji +
                                             "\xEF\xBF\xBD"
                                             "b"
                                             "\xEF\xBF\xBD");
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
