#include "Params/ParamDescriptor.h"
#include "Params/ParamValueText.h"

#include "basictools/mapping/MappingFactory.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace Velmora::WrapperLib;
using Velmora::MappingTools::PotardMappingVariant;

TEST(ParamDescriptor, DefaultsAreThoseOfAParameterWithoutAttributes)
{
    const ParamDescriptor d;
    EXPECT_EQ(d.mBehaviourFlags, 0x10003u);
    EXPECT_EQ(d.mHostFlags, 1);
    EXPECT_EQ(d.mDefaultValue, ParamValue(0.5f));
    EXPECT_EQ(d.mResetValue, 0.5f);
    EXPECT_FALSE(d.mResettable);
    EXPECT_EQ(d.mRpnScaleFactor, 1.0f);
    EXPECT_EQ(d.mMacroMappingFlags, 0u);
    EXPECT_EQ(d.mNbMappings, 1u);
    EXPECT_EQ(d.mMappedSlot, -1);
    EXPECT_EQ(d.mMappingIndex, -1);
    EXPECT_FALSE(d.mHasItems);
    EXPECT_EQ(d.mItemList, nullptr);
    EXPECT_TRUE(d.mVersionedEntries.empty());
    EXPECT_EQ(d.mSingleId, -1);
    EXPECT_EQ(d.mStreamIndex, -1);
    EXPECT_EQ(d.mProcessorIndex, -1);
    EXPECT_EQ(d.mTransmissionMode, TransmissionMode::kProcessor);
    EXPECT_EQ(d.mProcessorParamId, -1);
    EXPECT_FALSE(d.GetPreProcessorParamId().has_value());
    EXPECT_EQ(d.mPartnerParamId, -1);
    EXPECT_EQ(d.mDataSize, 0u);
    EXPECT_FALSE(d.mEngineListener || d.mCanLoseMessages || d.mHasStream || d.mSlot0Only);
    EXPECT_TRUE(d.mName.empty() && d.GetDisplayName().empty() && d.mUnit.empty() && d.GetEngineParamName().empty());
    EXPECT_TRUE(d.GetParentGroupName().empty() && d.GetGroupName().empty());
    EXPECT_TRUE(d.GetShortDisplayName().empty() && d.GetTextDescription().empty() && d.GetMidiPrefixName().empty() &&
                d.GetMappingParamName().empty() && d.GetMappableParamName().empty());

    EXPECT_EQ(d.mMapping.Kind(), PotardMappingVariant::kLinear);
    EXPECT_EQ(d.mMapping.GetMin(), 0.0f);
    EXPECT_EQ(d.mMapping.GetMax(), 1.0f);
    EXPECT_EQ(d.mMapping.GetPrecision(), -1);
    EXPECT_EQ(d.mMapping.GetFinePrecision(), -1);
    EXPECT_FALSE(d.mMapping.HasOwnRange() || d.mMapping.IsFlipped());

    EXPECT_TRUE(ParamDescriptor::GetDefault().mName.empty());
}

TEST(ParamDescriptor, CopyOwnsItsBytesAndSharesTheItemList)
{
    ItemList items;
    items.mTexts = {"Off", "On"};
    ParamDescriptor source;
    source.mName = "Gate";
    source.mItemList = &items;
    source.mDefaultValue.SetData(nullptr, 40);
    source.mMapping = Velmora::MappingTools::CreatePotardMapping(4, 2, 20.0f, 20000.0f, 6.0f, 0.5f);
    source.mVersionedEntries.push_back({Velmora::Version(1, 2, 0), &items, PotardMappingVariant()});
    source.mProcessorParamId = 12;
    source.SetPreProcessorParamId(-7);
    source.SetTextDescription("Opens the gate");
    source.SetMappableParamName("Cutoff");

    ParamDescriptor copy = source;
    ParamDescriptor assigned;
    assigned.SetShortDisplayName("Old");
    assigned = source;
    source.mDefaultValue.SetData(nullptr, 3);
    source.mMapping = PotardMappingVariant();
    source.mProcessorParamId = 99;
    source.SetPreProcessorParamId(std::nullopt);
    source.SetTextDescription("Changed");
    source.SetMappableParamName({});
    source.mVersionedEntries.clear();
    source.mVersionedEntries.push_back({Velmora::Version(2, 0, 0), nullptr, PotardMappingVariant()});

    EXPECT_EQ(copy.mName, "Gate");
    EXPECT_EQ(copy.mItemList, &items);
    EXPECT_EQ(copy.mDefaultValue, ParamValue(std::vector<std::byte>(40).data(), 40));
    EXPECT_EQ(copy.mMapping.Kind(), PotardMappingVariant::kExponential);
    EXPECT_EQ(copy.mMapping.GetMax(), 20000.0f);
    for (const ParamDescriptor* d : {&copy, &assigned})
    {
        ASSERT_EQ(d->mVersionedEntries.size(), 1u);
        EXPECT_EQ(d->mVersionedEntries[0].mVersion, Velmora::Version(1, 2, 0));
        EXPECT_EQ(d->mVersionedEntries[0].mItemList, &items);
    }
    EXPECT_EQ(copy.mProcessorParamId, 12);
    EXPECT_EQ(copy.GetPreProcessorParamId(), -7);
    // The rare texts live apart from the descriptor: each copy has its own.
    for (const ParamDescriptor* d : {&copy, &assigned})
    {
        EXPECT_EQ(d->GetTextDescription(), "Opens the gate");
        EXPECT_EQ(d->GetMappableParamName(), "Cutoff");
        EXPECT_EQ(d->GetShortDisplayName(), "");
    }
}

TEST(ParamDescriptor, MoveLeavesTheFloatZeroAndTheLinearMapping)
{
    ParamDescriptor source;
    source.mName = "Cutoff";
    source.mDefaultValue = ParamValue(0.8f);
    source.mMapping = Velmora::MappingTools::CreatePotardMapping(4, 2, 20.0f, 20000.0f, 6.0f, 0.5f);

    const ParamDescriptor moved(std::move(source));
    EXPECT_EQ(moved.mName, "Cutoff");
    EXPECT_EQ(moved.mDefaultValue, ParamValue(0.8f));
    EXPECT_EQ(moved.mMapping.Kind(), PotardMappingVariant::kExponential);

    // NOLINTBEGIN: the moved-from state is specified
    EXPECT_EQ(source.mDefaultValue, ParamValue(0.0f));
    EXPECT_EQ(source.mMapping.Kind(), PotardMappingVariant::kLinear);
    EXPECT_EQ(source.mMapping.GetMax(), 1.0f);
    // NOLINTEND
}

TEST(ParamValueText, ItemsMappedValuesAndUnits)
{
    ItemList items;
    items.mTexts = {"Saw", "Square", "Sine", "Noise"};
    ParamDescriptor discrete;
    discrete.mItemList = &items;
    discrete.mUnit = "wave";

    ParamDescriptor continuous;
    continuous.mMapping = Velmora::MappingTools::CreatePotardMapping(1, 1, 0.0f, 200.0f, 1.0f, 0.5f);
    continuous.mUnit = "Hz";

    ParamDescriptor flipped;
    flipped.mMapping = Velmora::MappingTools::CreatePotardMapping(1, -1, 0.0f, 10.0f, 1.0f, 0.5f);
    flipped.mMapping.SetFlipped(true);

    struct Case
    {
        const ParamDescriptor* descriptor;
        float value;
        bool withUnit;
        const char* text;
    };
    const Case cases[] = {
        {&discrete, 0.0f, false, "Saw"},       {&discrete, 0.49f, false, "Square"}, {&discrete, 0.5f, false, "Sine"},
        {&discrete, 1.0f, true, "Noise wave"}, {&discrete, 7.0f, false, "Noise"},   {&discrete, -3.0f, false, "Saw"},
        {&continuous, 0.25f, true, "50.0 Hz"}, {&continuous, 0.25f, false, "50.0"}, {&continuous, 2.0f, false, "200.0"},
        {&flipped, 0.25f, true, "7.50"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatParamValueText(*c.descriptor, ParamValue(c.value), c.withUnit), c.text);
    }

    Velmora::Testing::LogCapture capture;
    EXPECT_EQ(FormatParamValueText(discrete, ParamValue::FromText("x"), false), "Saw");
    EXPECT_TRUE(capture.Contains("GetFloat called on a ParamValue containing data."));
}

TEST(ParamDescriptor, GroupNamesAreSharedByEqualPairsAndKeptByCopies)
{
    struct Case
    {
        std::string_view mParent;
        std::string_view mGroup;
    };
    const Case cases[] = {{"Osc 1", "Pitch"}, {"Osc 1", ""}, {"", "Pitch"}, {"Osc 1P", "itch"}, {"", ""}};
    std::vector<ParamDescriptor> first(std::size(cases));
    std::vector<ParamDescriptor> second(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        first[i].SetGroupNames(cases[i].mParent, cases[i].mGroup);
        // From texts of their own: equal pairs are found by their texts, not by their addresses.
        second[i].SetGroupNames(std::string(cases[i].mParent), std::string(cases[i].mGroup));
    }
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        const ParamDescriptor copy = first[i];
        const ParamDescriptor* const all[] = {&first[i], &second[i], &copy};
        for (const ParamDescriptor* d : all)
        {
            EXPECT_EQ(d->GetParentGroupName(), cases[i].mParent);
            EXPECT_EQ(d->GetGroupName(), cases[i].mGroup);
        }
        EXPECT_EQ(&second[i].GetGroupName(), &first[i].GetGroupName());
        for (size_t j = 0; j + 1 < std::size(cases); ++j)
            if (j != i)
                EXPECT_NE(&first[j].GetGroupName(), &first[i].GetGroupName()) << j;
    }

    // Setting another pair, or none, replaces the pair.
    ParamDescriptor d = first[0];
    d.SetGroupNames("Filter", "Env");
    EXPECT_EQ(d.GetParentGroupName(), "Filter");
    EXPECT_EQ(first[0].GetParentGroupName(), "Osc 1");
    d.SetGroupNames("", "");
    EXPECT_EQ(d.GetParentGroupName(), "");
    EXPECT_EQ(d.GetGroupName(), "");
}

TEST(ParamDescriptor, UnitsAreSharedByEqualTextsAndReadAsTheirText)
{
    ParamDescriptor first;
    ParamDescriptor second;
    first.mUnit = "dB";
    second.mUnit = std::string("d") + "B";
    EXPECT_EQ(first.mUnit, "dB");
    EXPECT_EQ(&first.mUnit.Get(), &second.mUnit.Get()) << "one text for both";
    const std::string& read = first.mUnit;
    EXPECT_EQ(read, "dB");

    // Another text in between, on the same thread: each keeps its own.
    ParamDescriptor hertz;
    hertz.mUnit = std::string_view("Hz");
    second.mUnit = "dB";
    EXPECT_EQ(hertz.mUnit, "Hz");
    EXPECT_EQ(second.mUnit, "dB");
    EXPECT_EQ(&second.mUnit.Get(), &first.mUnit.Get());

    // Copies keep it; "" stores nothing and reads "".
    ParamDescriptor copy = first;
    first.mUnit = "";
    EXPECT_TRUE(first.mUnit.empty());
    EXPECT_EQ(first.mUnit, "");
    EXPECT_EQ(first.mUnit.size(), 0u);
    EXPECT_STREQ(first.mUnit.c_str(), "");
    EXPECT_EQ(copy.mUnit, "dB");
    EXPECT_EQ(copy.mUnit.size(), 2u);
    EXPECT_FALSE(copy.mUnit == first.mUnit);
    EXPECT_TRUE(copy.mUnit == second.mUnit);
}

TEST(ParamDescriptor, AnEngineOrDisplayNameThatIsTheNameIsTheNameAndAnotherIsKept)
{
    struct NameKind
    {
        const char* mWhich;
        const std::string& (ParamDescriptor::*mGet)() const noexcept;
        void (ParamDescriptor::*mSet)(std::string_view);
    };
    for (const NameKind kind :
         {NameKind{"engine", &ParamDescriptor::GetEngineParamName, &ParamDescriptor::SetEngineParamName},
          NameKind{"display", &ParamDescriptor::GetDisplayName, &ParamDescriptor::SetDisplayName}})
    {
        SCOPED_TRACE(kind.mWhich);
        const auto get = [&](const ParamDescriptor& inDescriptor) -> const std::string&
        { return (inDescriptor.*kind.mGet)(); };
        const auto set = [&](ParamDescriptor& ioDescriptor, std::string_view inName)
        { (ioDescriptor.*kind.mSet)(inName); };

        ParamDescriptor d;
        d.mName = "Cutoff";
        set(d, "Cutoff");
        EXPECT_EQ(get(d), "Cutoff");
        EXPECT_EQ(&get(d), &d.mName) << "not stored twice";

        ParamDescriptor copy = d;
        EXPECT_EQ(&get(copy), &copy.mName) << "a copy reads its own name";

        set(d, "cut");
        EXPECT_EQ(get(d), "cut");
        ParamDescriptor other = d;
        set(d, "");
        EXPECT_EQ(get(d), "");
        EXPECT_EQ(get(other), "cut") << "a copy keeps its own text";
        EXPECT_EQ(get(copy), "Cutoff");

        // Without a name, an empty one stays empty.
        ParamDescriptor unnamed;
        set(unnamed, unnamed.mName);
        EXPECT_EQ(get(unnamed), "");
        set(unnamed, "Engine");
        EXPECT_EQ(get(unnamed), "Engine");
    }
}
