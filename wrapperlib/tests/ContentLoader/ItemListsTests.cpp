// Item lists (plain, explicit values, aliases, nesting, conditions, generated runs) and mapping tables.

#include "ContentLoader/ContentLoaderTestSupport.h"

#include <set>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class ItemLists : public ContentLoaderTest
{
protected:
    int Load(std::string_view inBody, TestLoader& ioLoader)
    {
        mPath = Write("lists" + std::to_string(mFiles++) + ".xml", ContentsFile(inBody));
        return ioLoader.Load(mPath, "Host");
    }

    std::string mPath;
    int mFiles = 0;
};

std::vector<int32_t> Range(int32_t inFirst, int32_t inCount)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < inCount; ++i)
        values.push_back(inFirst + i);
    return values;
}

} // namespace

TEST_F(ItemLists, ProcessorValuesAreThePositionsUnlessGiven)
{
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(
        <constants><double name="ON" value="1"/><double name="OFF" value="0"/></constants>
        <item_list name="Plain"><item text="A"/><item text="B"/><comment-like/><item text="C"/></item_list>
        <item_list name="Explicit">
            <item text="Ten" processorvalue="10"/><item text="Twenty" processorvalue="20.0"/>
            <item text="Thirty" processorvalue=" 30"/><item text="Fourth"/>
        </item_list>
        <item_list name="NotANumber"><item text="X" processorvalue="abc"/></item_list>
        <item_list name="Conditions">
            <item text="Always"/>
            <if constant="OFF + 0.9"><item text="Skipped"/></if>
            <if constant="ON"><item text="Kept"/><if constant="ON"><item text="Nested"/></if></if>
        </item_list>)",
                   loader),
              MultiThreadLoader::kSucceeded);

    const ItemList& plain = loader.List("Plain");
    EXPECT_THAT(plain.mTexts, ElementsAre("A", "B", "C"));
    EXPECT_THAT(plain.mProcessorValues, ElementsAre(0, 1, 2));
    EXPECT_TRUE(plain.mAutomatic);

    const ItemList& explicitValues = loader.List("Explicit");
    EXPECT_THAT(explicitValues.mProcessorValues, ElementsAre(10, 20, 30, 3));
    EXPECT_FALSE(explicitValues.mAutomatic);
    EXPECT_TRUE(Logged("Node item in Explicit uses item without specifying the value for the processor\n"
                       "If you prefer to have automatic values use just never set the processor value for any of "
                       "the items and values will be starting at zero like an enumeration "));

    EXPECT_THAT(loader.List("NotANumber").mProcessorValues, ElementsAre(0));

    const ItemList& conditions = loader.List("Conditions");
    EXPECT_THAT(conditions.mTexts, ElementsAre("Always", "Kept", "Nested"));
    EXPECT_THAT(conditions.mProcessorValues, ElementsAre(0, 1, 2));
}

TEST_F(ItemLists, AliasesAndNestedListsShareOrAppendTheirItems)
{
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(
        <item_list name="A"><item text="Saw"/><item text="Square"/></item_list>
        <item_list name="SecondNameOfA"><item_list name="A"/></item_list>
        <item_list name="Waves"><item text="Sine"/><item_list name="A"/><item text="Noise"/></item_list>
        <item_list name="Twice"><item_list name="A"/><item_list name="A"/></item_list>)",
                   loader),
              MultiThreadLoader::kSucceeded);

    EXPECT_EQ(&loader.List("SecondNameOfA"), &loader.List("A"));
    const ItemList& waves = loader.List("Waves");
    EXPECT_THAT(waves.mTexts, ElementsAre("Sine", "Saw", "Square", "Noise"));
    EXPECT_THAT(waves.mProcessorValues, ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(loader.List("Twice").mProcessorValues, ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(loader.List("A").mTexts, ElementsAre("Saw", "Square")) << "appending leaves the source alone";
}

TEST_F(ItemLists, ListsWithTheSameItemsAreOneListOfTheSet)
{
    // Each list is read right after the one before it: a repeat's emptied storage takes the next one.
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(
        <item_list name="OffOn"><item text="Off"/><item text="On"/></item_list>
        <item_list name="Again"><item text="Off"/><item text="On"/></item_list>
        <item_list name="Longer"><item text="Off"/><item text="On"/><item text="Auto"/></item_list>
        <item_list name="Again2"><item text="Off"/><item text="On"/></item_list>
        <item_list name="Shorter"><item text="Off"/></item_list>
        <item_list name="Reversed"><item text="On"/><item text="Off"/></item_list>
        <item_list name="Given"><item text="Off" processorvalue="0"/><item text="On" processorvalue="1"/></item_list>
        <item_list name="Shifted"><item text="Off" processorvalue="1"/><item text="On" processorvalue="2"/></item_list>
        <item_list name="GivenAgain"><item text="Off" processorvalue="0"/><item text="On" processorvalue="1"/></item_list>
        <item_list name="Built"><item text="Off"/><item_list name="Shorter"/><item text="On"/></item_list>
        <item_list name="OffOnOnceMore"><item text="Off"/><item text="On"/></item_list>
        <item_list name="GivenLast"><item text="Off"/><item text="On" processorvalue="1"/></item_list>
        <item_list name="GivenInCondition">
            <if constant="1"><item text="Off" processorvalue="0"/><item text="On" processorvalue="1"/></if>
        </item_list>
        <item_list name="ThenARun"><item text="Off" processorvalue="0"/><item from="1" to="2" text="On"/></item_list>
        <item_list name="ARunAfterAMatch"><item text="Off"/><item from="1" to="2" text="On"/></item_list>)",
                   loader),
              MultiThreadLoader::kSucceeded);

    struct Case
    {
        const char* mName;
        const char* mSameAs; // null: a list of its own
        std::vector<std::string> mTexts;
        std::vector<int32_t> mValues;
        bool mAutomatic;
    };
    const Case cases[] = {
        {"OffOn", nullptr, {"Off", "On"}, {0, 1}, true},
        {"Again", "OffOn", {"Off", "On"}, {0, 1}, true},
        {"Longer", nullptr, {"Off", "On", "Auto"}, {0, 1, 2}, true},
        {"Again2", "OffOn", {"Off", "On"}, {0, 1}, true},
        {"Shorter", nullptr, {"Off"}, {0}, true},
        {"Reversed", nullptr, {"On", "Off"}, {0, 1}, true},
        {"Given", nullptr, {"Off", "On"}, {0, 1}, false}, // same values, but given
        {"Shifted", nullptr, {"Off", "On"}, {1, 2}, false},
        {"GivenAgain", "Given", {"Off", "On"}, {0, 1}, false},
        {"Built", nullptr, {"Off", "Off", "On"}, {0, 1, 2}, true},
        // Each compared with the list before it first: the same items, then not automatic.
        {"OffOnOnceMore", "OffOn", {"Off", "On"}, {0, 1}, true},
        {"GivenLast", "Given", {"Off", "On"}, {0, 1}, false},
        {"GivenInCondition", "Given", {"Off", "On"}, {0, 1}, false},
        // Its first item matches the list before it, a generated run follows.
        {"ThenARun", nullptr, {"Off", "On1", "On2"}, {0, 1, 2}, false},
        {"ARunAfterAMatch", nullptr, {"Off", "On1", "On2"}, {0, 1, 2}, true},
    };
    std::set<const ItemList*> own;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const ItemList& list = loader.List(c.mName);
        EXPECT_EQ(list.mTexts, c.mTexts);
        EXPECT_EQ(list.mProcessorValues, c.mValues);
        EXPECT_EQ(list.mAutomatic, c.mAutomatic);
        if (c.mSameAs != nullptr)
            EXPECT_EQ(&list, &loader.List(c.mSameAs));
        else
            EXPECT_TRUE(own.insert(&list).second) << "shared with a list of other items";
    }
}

TEST_F(ItemLists, ItemTextsUpTo256Characters)
{
    const std::string longest(256, 'x');
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(<item_list name="L"><item text=")" + longest + R"("/></item_list>)", loader),
              MultiThreadLoader::kSucceeded);
    EXPECT_EQ(loader.List("L").mTexts.front(), longest);

    TestLoader tooLong(NewInstrumentKey());
    ASSERT_EQ(Load(R"(<item_list name="L"><item text=")" + longest + R"(y"/></item_list>)", tooLong),
              MultiThreadLoader::kFailed);
    EXPECT_EQ(OnlyParseError(mPath), "Item too long " + longest + "y");
}

TEST_F(ItemLists, GeneratedRunsTheirKeysAndTheirTexts)
{
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(
        <constants><double name="LAST" value="3"/></constants>
        <item_list name="Steps"><item from="0" to="LAST" text="Step "/></item_list>
        <item_list name="Down"><range from="3" to="0"/></item_list>
        <item_list name="Quarters"><item from="0" nb="4" step="0.25"/></item_list>
        <item_list name="Whole"><item from="1" nb="3" text="#"/></item_list>
        <item_list name="Big"><item from="1000000" nb="2" step="1000000" first-processor-value="100"/></item_list>
        <item_list name="Halves"><item from="0.5" nb="3"/></item_list>
        <item_list name="Empty"><item from="7" nb="0"/></item_list>
        <item_list name="Mixed">
            <item text="Off"/><item from="0" to="LAST" text="Step "/><item text="End"/>
        </item_list>)",
                   loader),
              MultiThreadLoader::kSucceeded);

    const ItemList& steps = loader.List("Steps");
    EXPECT_THAT(steps.mTexts, ElementsAre("Step 0", "Step 1", "Step 2", "Step 3"));
    EXPECT_THAT(steps.mProcessorValues, ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(&loader.List("__From0_To3_Step "), &steps) << "the run is entered under its range key";

    EXPECT_THAT(loader.List("Down").mTexts, ElementsAre("3", "2", "1", "0"));
    EXPECT_EQ(&loader.List("__From3_To0"), &loader.List("Down"));

    EXPECT_THAT(loader.List("Quarters").mTexts, ElementsAre("0", "0.25", "0.5", "0.75"));
    EXPECT_EQ(&loader.List("__From0.000000_Step0.250000_Nb4"), &loader.List("Quarters"));

    EXPECT_THAT(loader.List("Whole").mTexts, ElementsAre("#1", "#2", "#3"));
    EXPECT_EQ(&loader.List("__From1_Step1_Nb3_#"), &loader.List("Whole"));

    const ItemList& big = loader.List("Big");
    EXPECT_THAT(big.mTexts, ElementsAre("1e+06", "2e+06"));
    EXPECT_THAT(big.mProcessorValues, ElementsAre(100, 101));
    EXPECT_EQ(&loader.List("__From1000000_Step1000000_Nb2"), &big);

    EXPECT_THAT(loader.List("Halves").mTexts, ElementsAre("0.5", "1.5", "2.5"));
    EXPECT_EQ(&loader.List("__From0.500000_Step1.000000_Nb3"), &loader.List("Halves"));
    EXPECT_EQ(loader.List("Empty").GetCount(), 0u);

    // The same range in another list is appended from the shared run, after the items before it.
    const ItemList& mixed = loader.List("Mixed");
    EXPECT_THAT(mixed.mTexts, ElementsAre("Off", "Step 0", "Step 1", "Step 2", "Step 3", "End"));
    EXPECT_THAT(mixed.mProcessorValues, ElementsAreArray(Range(0, 6)));
}

TEST_F(ItemLists, ARunInsideAListContinuesItsValues)
{
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(
        <item_list name="L">
            <item text="a"/>
            <item from="1" to="2" text="r"/>
            <item text="b"/>
            <item from="5" nb="2" first-processor-value="40"/>
            <item text="c"/>
        </item_list>)",
                   loader),
              MultiThreadLoader::kSucceeded);
    const ItemList& list = loader.List("L");
    EXPECT_THAT(list.mTexts, ElementsAre("a", "r1", "r2", "b", "5", "6", "c"));
    EXPECT_THAT(list.mProcessorValues, ElementsAre(0, 1, 2, 3, 40, 41, 42));
    EXPECT_FALSE(loader.mItemLists.contains("__From1_To2_r")) << "a run generated into a list has no key of its own";
}

TEST_F(ItemLists, ARunsFirstProcessorValueIsTheIntegerItsTextStartsWith)
{
    struct Case
    {
        const char* mValue;
        int32_t mFirst;
    };
    // Neither an expression nor a constant: "2*3" is 2 and FIRST is no number at all.
    const Case cases[] = {
        {"40", 40}, {" 40 steps", 40}, {"-3", -3}, {"7.9", 7}, {"1e2", 1}, {"2*3", 2}, {"FIRST", 0}, {"ten", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        TestLoader loader(NewInstrumentKey());
        ASSERT_EQ(Load(std::string(R"(<constants><double name="FIRST" value="9"/></constants>
                   <item_list name="L"><item from="1" nb="2" first-processor-value=")") +
                           c.mValue + R"("/></item_list>)",
                       loader),
                  MultiThreadLoader::kSucceeded)
            << OnlyParseError(mPath);
        EXPECT_THAT(loader.List("L").mProcessorValues, ElementsAre(c.mFirst, c.mFirst + 1));
    }
}

TEST_F(ItemLists, MappingTables)
{
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(
        <mapping-table name="Curve" values="0, 0.25f, 1"/>
        <mapping-table name="Tight" values="f1f,2	3ff"/>
        <mapping-table name="Single" values="-4e1"/>)",
                   loader),
              MultiThreadLoader::kSucceeded);
    const ParameterDescriptors& set = loader.GetDescriptors();
    ASSERT_NE(set.FindMappingTable("Curve"), nullptr);
    EXPECT_THAT(set.FindMappingTable("Curve")->GetValues(), ElementsAre(0.0f, 0.25f, 1.0f));
    EXPECT_THAT(set.FindMappingTable("Tight")->GetValues(), ElementsAre(1.0f, 2.0f, 3.0f));
    EXPECT_THAT(set.FindMappingTable("Single")->GetValues(), ElementsAre(-40.0f));
}

TEST_F(ItemLists, ProcessorValuesMustBeWholeNumbersAFloatHolds)
{
    struct Case
    {
        const char* mValue;
        bool mAccepted;
    };
    const Case cases[] = {
        {"2.0", true},       {"-7", true},    {"16777216", true}, {"2.5", false},
        {"16777217", false}, {"1e20", false}, {"nan", false},     {"-inf", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        mLog.Clear();
        TestLoader loader(NewInstrumentKey());
        const int result = Load(std::string(R"(<item_list name="L"><item text="x" processorvalue=")") + c.mValue +
                                    R"("/></item_list>)",
                                loader);
        EXPECT_EQ(result, c.mAccepted ? MultiThreadLoader::kSucceeded : MultiThreadLoader::kFailed);
        if (c.mAccepted)
            continue;
        const std::string message =
            "L uses a non int discrete value, the items should be mapped to int values for the processor";
        EXPECT_EQ(OnlyParseError(mPath), message);
        EXPECT_TRUE(Logged("Node item in " + message)) << "the reason is logged before the failure";
    }
}
