// A "param" element's items, macro-mapping attributes and value mapping.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include "basictools/mapping/TablePotardMapping.h"

#include <stdexcept>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Version;
using Velmora::MappingTools::PotardMappingVariant;

namespace {

namespace MF = MacroMappingFlag;

class ParamItems : public SingleParamTest
{
};

TEST_F(ParamItems, DefaultItemGivesTheItemsPosition)
{
    struct Case
    {
        const char* mXml;
        float mDefault;
        float mReset;
    };
    for (const Case& c : {
             Case{R"(<param name="P" default_item="1"><item text="a"/><item text="b"/></param>)", 1.0f, 1.0f},
             Case{R"(<param name="P" default_item="1"><item text="a"/><item text="b"/><item text="c"/></param>)", 0.5f,
                  0.5f},
             Case{R"(<param name="P" default_item="ON*2"><item text="a"/><item text="b"/><item text="c"/></param>)",
                  1.0f, 1.0f},
             Case{R"(<param name="P" default_item="0"><item text="only"/></param>)", 0.0f, 0.0f},
             // Without "default_item" the default is the first item and the reset value stays.
             Case{R"(<param name="P"><item text="a"/><item text="b"/></param>)", 0.0f, 0.5f},
         })
    {
        const ParamDescriptor p = Read(c.mXml);
        EXPECT_TRUE(p.mHasItems) << c.mXml;
        EXPECT_FLOAT_EQ(p.mDefaultValue.GetFloat(), c.mDefault) << c.mXml;
        EXPECT_FLOAT_EQ(p.mResetValue, c.mReset) << c.mXml;
    }
}

TEST_F(ParamItems, AnItemOutsideTheListIsRefused)
{
    for (const char* index : {"3", "-1", "1e300", "4-ON"})
    {
        const std::string xml = std::string(R"(<param name="P" default_item=")") + index +
                                R"("><item text="a"/><item text="b"/><item text="c"/></param>)";
        const std::string error = ErrorOf(xml);
        EXPECT_TRUE(error.starts_with("P: default_item ")) << error;
        EXPECT_TRUE(error.ends_with(" invalid. Parameter has 3 discrete values.")) << error;
    }
    EXPECT_EQ(ErrorOf(R"(<param name="P" default_item="3"><item text="a"/><item text="b"/><item text="c"/></param>)"),
              "P: default_item 3 invalid. Parameter has 3 discrete values.");
}

TEST_F(ParamItems, VersionedListsInOrderAndTheLastIsCurrent)
{
    mInfo.mTextConstants = {{"V12", "1.2"}};
    const ItemList& first = AddList("A", {"a1", "a2"});
    const ItemList& second = AddList("B", {"b1", "b2", "b3"});
    const ParamDescriptor p = Read(R"(<param name="P">
        <item_list name="A" version="1.0.0"/>
        <item_list name="B" version="1.2"/>
        <item_list name="A" version="V12"/>
        <item_list name="B" version="1.2"/>
    </param>)");
    ASSERT_EQ(p.mVersionedEntries.size(), 4u);
    EXPECT_EQ(p.mVersionedEntries[0].mVersion, Version(1, 0, 0));
    EXPECT_EQ(p.mVersionedEntries[0].mItemList, &first);
    EXPECT_EQ(p.mVersionedEntries[2].mVersion, Version(1, 2, 0));
    EXPECT_EQ(p.mVersionedEntries[2].mItemList, &first);
    EXPECT_EQ(p.mVersionedEntries[0].mMapping.Kind(), PotardMappingVariant::kLinear);
    EXPECT_EQ(p.mItemList, &second);
    EXPECT_TRUE(p.mHasItems);
}

TEST_F(ParamItems, RefusedItemDeclarations)
{
    AddList("A", {"a"});
    struct Case
    {
        const char* mXml;
        std::string mError;
    };
    for (const Case& c : {
             Case{R"(<param name="P"><item_list name="A" version="2.0"/><item_list name="A" version="1.9.9"/></param>)",
                  "Versionned item lists must be ordered by version number"},
             Case{R"(<param name="P"><item_list name="A" version="1.0"/><item text="x"/></param>)",
                  "P: can't have versionned item_list and normal items in the same param."},
             Case{R"(<param name="P"><item_list name="A" version="1.0"/><mapping version="1.0"/></param>)",
                  "P: can't have versionned item_list and normal items in the same param."},
             Case{R"(<param name="P"><item_list name="Missing" version="1.0"/></param>)",
                  "Item List Missing not existing"},
         })
    {
        EXPECT_EQ(ErrorOf(c.mXml), c.mError) << c.mXml;
    }
}

class MacroMapping : public SingleParamTest
{
};

TEST_F(MacroMapping, MappableAndRoleAttributes)
{
    const ParamDescriptor mappable = Read(
        R"(<param name="Osc2_Cutoff" mappable="1" mapping_param="Map_IDX_Osc" nb_mapping="ON+2" mapped_slot="IDX_Osc"/>)");
    EXPECT_EQ(mappable.mMacroMappingFlags, MF::kMappable | MF::kMapAssignable);
    EXPECT_EQ(mappable.GetMappingParamName(), "Map_2");
    EXPECT_EQ(mappable.mNbMappings, 3u);
    EXPECT_EQ(mappable.mMappedSlot, 2);

    const ParamDescriptor notAssignable =
        Read(R"(<param name="P" mappable="0" mapping_param="M" map_assignable="0"/>)");
    EXPECT_EQ(notAssignable.mMacroMappingFlags, 0u);
    EXPECT_EQ(notAssignable.mNbMappings, 1u);
    EXPECT_EQ(notAssignable.mMappedSlot, -1);

    const ParamDescriptor role =
        Read(R"(<param name="Osc3_Amount" is_mapping_amount_param="1" mappable_param="Osc_IDX_Osc"
                                            mapping_index="IDX_Osc + 3"/>)");
    EXPECT_EQ(role.mMacroMappingFlags, MF::kIsMappingAmountParam);
    EXPECT_EQ(role.GetMappableParamName(), "Osc_3");
    EXPECT_EQ(role.mMappingIndex, 6);

    // A role declared false still needs its partner and index.
    const ParamDescriptor off =
        Read(R"(<param name="P" is_mapping_maxvalue_param="0" mappable_param="Q" mapping_index="1"/>)");
    EXPECT_EQ(off.mMacroMappingFlags, 0u);
    EXPECT_EQ(off.mMappingIndex, 1);
}

TEST_F(MacroMapping, AMappingParameterHoldsFourSetBytesUntilAFloatDefaultReplacesThem)
{
    const ParamDescriptor mapping =
        Read(R"(<param name="M" is_mapping_param="1" mappable_param="P" savedinstate="1" datasize="2"/>)", false);
    EXPECT_EQ(mapping.mMacroMappingFlags, MF::kIsMappingParam);
    EXPECT_EQ(mapping.GetMappableParamName(), "P");
    EXPECT_EQ(mapping.mDefaultValue.AsText(), std::string(4, '\xFF'));
    EXPECT_EQ(mapping.mDataSize, 4u);

    const ParamDescriptor replaced =
        Read(R"(<param name="M" is_mapping_param="1" mappable_param="P" defaultvalnorm="0.3"/>)", false);
    EXPECT_TRUE(replaced.mDefaultValue.IsFloat());
    EXPECT_FLOAT_EQ(replaced.mDefaultValue.GetFloat(), 0.3f);

    // The mapping role saves the parameter in state and presets even when a flag said otherwise before.
    const ParamDescriptor unsaved =
        Read(R"(<param name="M" is_mapping_param="1" mappable_param="P" midiassignable="0"/>)");
    EXPECT_TRUE(unsaved.mBehaviourFlags & BehaviourFlag::kSavedInState);
    EXPECT_TRUE(unsaved.mBehaviourFlags & BehaviourFlag::kSavedInPreset);
}

TEST_F(MacroMapping, MacroNameParameters)
{
    const ParamDescriptor name = Read(R"(<param name="N" is_macro_name_param="1" datasize="32"/>)", false);
    EXPECT_EQ(name.mMacroMappingFlags, MF::kIsMacroNameParam);
}

TEST_F(MacroMapping, RefusedCombinations)
{
    struct Case
    {
        const char* mXml;
        std::string mError;
    };
    for (const Case& c : {
             Case{R"(<param name="P" mappable="0"/>)", "Attribute (mapping_param) required not defined"},
             Case{R"(<param name="P" is_mapping_param="0"/>)", "Attribute (mappable_param) required not defined"},
             Case{R"(<param name="P" is_mapping_amount_env_param="1" mappable_param="Q"/>)",
                  "Attribute (mapping_index) required not defined"},
             Case{R"(<param name="P" is_mapping_param="1" mappable_param="Q" is_mapping_minvalue_param="1"
                         mapping_index="0"/>)",
                  "Param P can't have is_mapping_param and is_mapping_minvalue_param at the same time."},
             Case{R"(<param name="P" is_mapping_amount_param="1" mappable_param="Q" mapping_index="0"
                         is_macro_name_param="1" datasize="4"/>)",
                  "Param P can't have is_macro_name_param and is_mapping_param or is_mapping_amount_param at the "
                  "same time."},
             Case{R"(<param name="P" is_macro_name_param="0"/>)",
                  "Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)"},
             Case{R"(<param name="P" mappable="1" mapping_param="M" nb_mapping="-1"/>)",
                  "P: nb_mapping is out of range: -1"},
             Case{R"(<param name="P" is_mapping_amount_param="1" mappable_param="Q" mapping_index="1e10"/>)",
                  "P: mapping_index is out of range: 1e10"},
         })
    {
        EXPECT_EQ(ErrorOf(c.mXml, false), c.mError) << c.mXml;
    }
    EXPECT_EQ(ErrorOf(R"(<param name="P" mappable="1" mapping_param="M" mapped_slot="x"/>)"),
              R"(attribute "mapped_slot" of parameter P: "x" is not a whole number)");
}

class ValueMapping : public SingleParamTest
{
};

TEST_F(ValueMapping, AttributesOfTheParamElement)
{
    const ParamDescriptor plain = Read(R"(<param name="P"/>)");
    EXPECT_EQ(plain.mMapping.Kind(), PotardMappingVariant::kLinear);
    EXPECT_EQ(plain.mMapping.GetRange(), (Velmora::MappingTools::MappingRange{0.0f, 1.0f}));

    const ParamDescriptor exp =
        Read(R"(<param name="P" mapping="exp" mapping-min="ON*20" mapping-max="20000" mapping-flipped="1"/>)");
    EXPECT_EQ(exp.mMapping.Kind(), PotardMappingVariant::kExponential);
    EXPECT_FLOAT_EQ(exp.mMapping.GetMin(), 20.0f);
    EXPECT_FLOAT_EQ(exp.mMapping.GetMax(), 20000.0f);
    EXPECT_TRUE(exp.mMapping.IsFlipped());

    // A range attribute alone means a linear mapping.
    const ParamDescriptor linear = Read(R"(<param name="P" mapping-min="-1" mapping-max="1"/>)");
    EXPECT_EQ(linear.mMapping.Kind(), PotardMappingVariant::kLinear);
    EXPECT_FLOAT_EQ(linear.mMapping.GetMin(), -1.0f);

    // Mappings that yield plain values need no range.
    EXPECT_EQ(Read(R"(<param name="P" mapping="semitone2freq"/>)").mMapping.Kind(),
              PotardMappingVariant::kSemitoneToFrequency);
}

TEST_F(ValueMapping, Precisions)
{
    struct Case
    {
        const char* mAttributes;
        int mPrecision;
        int mFine;
    };
    for (const Case& c : {
             Case{R"(mapping-precision="2")", 2, 2},
             Case{R"(mapping-precision="2" mapping-precision-finetune="-1")", 2, 2},
             Case{R"(mapping-precision="2" mapping-precision-finetune="4")", 2, 4},
             Case{R"(mapping-precision-finetune="4")", -1, -1},
         })
    {
        const std::string xml =
            std::string(R"(<param name="P" mapping="linear" mapping-min="0" mapping-max="1" )") + c.mAttributes + "/>";
        const ParamDescriptor p = Read(xml);
        EXPECT_EQ(p.mMapping.GetPrecision(), c.mPrecision) << c.mAttributes;
        EXPECT_EQ(p.mMapping.GetFinePrecision(), c.mFine) << c.mAttributes;
    }
}

TEST_F(ValueMapping, ATableIsSharedWithItsEndsAsRange)
{
    const auto& table =
        mDescriptors.AddMappingTable("Curve", Velmora::MappingTools::TablePotardMapping({0.0f, 0.25f, 4.0f}));
    const ParamDescriptor p = Read(R"(<param name="P" mapping-table="Curve" mapping-precision="1"/>)");
    EXPECT_EQ(&p.mMapping.GetMapping(), &table);
    EXPECT_FLOAT_EQ(p.mMapping.GetMin(), 0.0f);
    EXPECT_FLOAT_EQ(p.mMapping.GetMax(), 4.0f);
    EXPECT_EQ(p.mMapping.GetPrecision(), 1);
}

TEST_F(ValueMapping, VersionedMappingChildren)
{
    const ParamDescriptor p = Read(R"x(<param name="P">
        <mapping version="1.0" mapping="linear" mapping-min="0" mapping-max="10"/>
        <mapping version="1.0" mapping="exp" mapping-min="1" mapping-max="100"/>
        <mapping version="2.1.3" mapping="poly(2)" mapping-min="0" mapping-max="5" mapping-flipped="true"/>
    </param>)x");
    ASSERT_EQ(p.mVersionedEntries.size(), 3u);
    EXPECT_EQ(p.mVersionedEntries[2].mVersion, Version(2, 1, 3));
    EXPECT_EQ(p.mVersionedEntries[1].mMapping.Kind(), PotardMappingVariant::kExponential);
    EXPECT_EQ(p.mVersionedEntries[1].mItemList, nullptr);
    EXPECT_EQ(p.mMapping.Kind(), PotardMappingVariant::kPolynomial);
    EXPECT_FLOAT_EQ(p.mMapping.GetMax(), 5.0f);
    EXPECT_TRUE(p.mMapping.IsFlipped());
    EXPECT_FALSE(p.mHasItems);
}

TEST_F(ValueMapping, RefusedMappings)
{
    mDescriptors.AddMappingTable("Curve", Velmora::MappingTools::TablePotardMapping({0.0f, 1.0f}));
    struct Case
    {
        const char* mXml;
        std::string mError;
    };
    for (const Case& c : {
             Case{R"(<param name="P" mapping="linear" mapping-max="1"/>)",
                  "P: Attribute (mapping-min) required not defined"},
             Case{R"(<param name="P" mapping="exp" mapping-min="1"/>)",
                  "P: Attribute (mapping-max) required not defined"},
             Case{R"(<param name="P" mapping="linear" mapping-min="0" mapping-max="1" mapping-table="Curve"/>)",
                  "mapping-table is not compatible with mapping, mapping-min, and mapping-max."},
             Case{R"(<param name="P" mapping-table="Nope"/>)", "mapping-table 'Nope' not found."},
             Case{R"(<param name="P" mapping="warp" mapping-min="0" mapping-max="1"/>)",
                  "Not well formed mapping tag warp"},
             Case{R"(<param name="P" mapping-table="Curve"><mapping version="1" mapping-table="Curve"/></param>)",
                  "P: can't have <mapping> child node if the param already has mapping attributes"},
             Case{R"(<param name="P"><mapping version="1" mapping-precision="2"/></param>)",
                  "P: missing mapping info in <mapping> child node."},
             Case{R"(<param name="P"><mapping mapping-table="Curve"/></param>)",
                  "P: Attribute (version) required not defined"},
             Case{R"(<param name="P"><mapping version="2" mapping-table="Curve"/><mapping version="1.5"
                         mapping-table="Curve"/></param>)",
                  "Versionned mappings must be ordered by version number"},
         })
    {
        EXPECT_EQ(ErrorOf(c.mXml), c.mError) << c.mXml;
    }
    const std::string flipped = ErrorOf(R"(<param name="P"><mapping version="1" mapping-table="Curve"
                                                 mapping-flipped="maybe"/></param>)");
    EXPECT_NE(flipped.find("mapping"), std::string::npos) << flipped;
    EXPECT_NE(flipped.find("mapping-flipped"), std::string::npos) << flipped;
}

} // namespace
