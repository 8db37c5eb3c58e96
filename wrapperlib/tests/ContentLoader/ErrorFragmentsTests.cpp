// Every way a contents file can be refused, as (file text, message logged after
// "[XML] Error on parse file <path> : "), each read in a main load from a file of its own.

#include "ContentLoader/ContentLoaderTestSupport.h"

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class ErrorFragments : public ContentLoaderTest
{
};

struct Fragment
{
    std::string mText; // the whole file
    std::string mError;
};

std::string Body(std::string_view inBody)
{
    return ContentsFile(inBody);
}

std::string Root(std::string_view inAttributes)
{
    return "<rootnode " + std::string(inAttributes) + "/>";
}

std::string List(std::string_view inChildren)
{
    return Body(R"(<item_list name="L">)" + std::string(inChildren) + "</item_list>");
}

std::string Nested(int inDepth)
{
    std::string text = R"(<rootnode version="1.0.0">)";
    for (int i = 0; i < inDepth; ++i)
        text += "<a>";
    return text;
}

const std::string kBoolError = ": required one of 0, false, 1, true instead of : ";

} // namespace

TEST_F(ErrorFragments, EachRefusedFileLogsItsMessageAndFails)
{
    const std::vector<Fragment> fragments = {
        // The document and its root.
        {"", "Node (rootnode) required not defined "},
        {"<other version=\"1.0.0\"/>", "Node (rootnode) required not defined "},
        {"<?xml version=\"1.0\"?>", "Node (rootnode) required not defined "},
        {"<rootnode version=\"1.0.0\">", "Failed to parse file: {path}\nwith message: \"unexpected end of data\"\n"
                                         "at location: "},
        {"<rootnode version=\"1.0.0\"/><", "Failed to parse file: {path}\nwith message: \"expected element name\"\n"
                                           "at location: "},
        {std::string("<rootnode\0 version=\"1.0.0\"/>", 28), "Failed to parse file: {path}\nwith message: "
                                                             "\"expected >\"\nat location: "},
        {Nested(300), "Elements nested deeper than 256 levels in file: {path}"},
        {Root(""), "Attribute (version) required not defined"},
        {Root(R"(version="1")"), "Version without . : 1"},
        {Root(R"(version="1.2")"), "Version without 2 . : 1.2"},
        {Root(R"(version="128.0.0")"), "Version major should be inferior to 127"},
        {Root(R"(version="1.128.0")"), "Version minor should be inferior to 127"},
        {Root(R"(version="1.0.128")"), "Version bugfix should be inferior to 127"},
        {Root(R"(version="-129.0.0")"), "Version major should be superior to -128"},
        {Root(R"(version="0.-200.0")"), "Version minor should be superior to -128"},
        {Root(R"(version="x.0.0")"), R"(version "x.0.0": "x" is not a whole number)"},
        {Root(R"(version=".1.2")"), R"(version ".1.2": "" is not a whole number)"},
        {Root(R"(version="1..2")"), R"(version "1..2": "" is not a whole number)"},
        {Root(R"(version="1.0.99999999999")"),
         R"(version "1.0.99999999999": "99999999999" is out of range (-2147483648 to 2147483647))"},
        {Root(R"(version="1.0.0" midi-assignable-by-default="yes")"),
         "Invalid argument for attribute midi-assignable-by-default in node midi-assignable-by-default" + kBoolError +
             "yes"},
        {Root(R"(version="1.0.0" quill_bay_params="TRUE")"),
         "Invalid argument for attribute quill_bay_params in node quill_bay_params" + kBoolError + "TRUE"},
        {Root(R"(version="1.0.0" allow-assignable-internal-param="")"),
         "Invalid argument for attribute allow-assignable-internal-param in node allow-assignable-internal-param" +
             kBoolError},

        // Processors.
        {Body(R"(<processor libname="s" libpath="."/>)"), "Attribute (instance) required not defined"},
        {Body(R"(<processor instance="s" libpath="."/>)"), "Attribute (libname) required not defined"},
        {Body(R"(<processor instance="s" libname="s"/>)"), "Attribute (libpath) required not defined"},
        {Body(R"(<processor instance="synth" libname="s" libpath="." is_main="yes"/>)"),
         "Invalid argument for attribute is_main in node synth" + kBoolError + "yes"},
        {Body(R"(<processor instance="synth" libname="a" libpath="."/>)"
              R"(<processor instance="synth" libname="b" libpath="."/>)"),
         "Duplicate processor name synth"},

        // Constants.
        {Body(R"(<constants><double name="2W" value="1"/></constants>)"),
         "Constants can't begin with a '-' or a number: 2W"},
        {Body(R"(<constants><double name="A B" value="1"/></constants>)"),
         R"(Invalid arithmetic constant name "A B": contains reserved characters ( ()*/\%+-<>=!&|))"},
        {Body(R"(<constants><double name="A" value="1 +"/></constants>)"),
         "Unexpected end in expression:\n1 +\n   ^\n"},
        {Body(R"(<constants><string name="COLOR" value="1"/><string name="COLOR_DARK" value="2"/></constants>)"),
         "Conflict in constant names (one is a substring of the other): COLOR_DARK vs COLOR "},
        {Body(R"(<constants><double name="W" value="1"/><double name="W" value="1"/></constants>)"),
         R"(Arithmetic constant "W" already exists !)"},
        {Body(R"(<constants><float name="X" value="1"/></constants>)"), "[Param XML] Couldn't parse constants node."},
        {Body(R"(<constants><xmlfile filename="missing.xml"/></constants>)"),
         "xml file '{folder}/missing.xml' not found."},

        // Item lists.
        {Body(R"(<item_list><item text="a"/></item_list>)"), "Attribute (name) required not defined"},
        {Body(R"(<item_list name="L"/><item_list name="L"/>)"), "Duplicated Item List name L"},
        {List(R"(<item/>)"), "Attribute (text) required not defined"},
        {List(R"(<item text="x" processorvalue="2.5"/>)"),
         "L uses a non int discrete value, the items should be mapped to int values for the processor"},
        {List(R"(<if><item text="x"/></if>)"), "if: Attribute (constant) required not defined"},
        {List(R"(<if constant="2"><item text="x"/></if>)"), "<if>: constant must evaluate to 0 or 1."},
        {List(R"(<if constant="1e308 * 10"><item text="x"/></if>)"), "<if>: constant must evaluate to 0 or 1."},
        {List(R"(<if constant="UNKNOWN"/>)"), "Unknown constant: UNKNOWN in expression:\nUNKNOWN\n^\n"},
        {List(R"(<item_list name="Z"/>)"), "Item List Z not existing"},
        {Body(R"(<item_list name="L"><item_list name="Z"/></item_list>)"), "Item List Z not existing"},
        {Body(R"(<item_list name="A"><item text="a" processorvalue="5"/></item_list>
                 <item_list name="L"><item text="x"/><item_list name="A"/></item_list>)"),
         "Can't use item_list with processor_value attributes when it's not the only node."},
        {Body(R"(<item_list name="A"><item text="a"/></item_list>
                 <item_list name="L"><item text="x"/><item_list name="A" version="1.0.0"/></item_list>)"),
         "L: can't have versionned item_list inside another item_list."},
        {List(R"(<item from="0" to="3" nb="4"/>)"), "L: 'to' and 'nb' are mutually exclusive."},
        {List(R"(<item from="0" to="3" step="1"/>)"),
         "L: 'to' and 'step' can't be used together. Use 'step' and 'nb' instead."},
        {List(R"(<item from="0"/>)"), "L: 'from' requires 'to' or 'nb'."},
        {List(R"(<item from="0" to="1e10"/>)"),
         "L: 'to' must be a finite number within the 32-bit integer range: 1e10"},
        {List(R"(<item from="0" nb="-1e308 * 10"/>)"),
         "L: 'nb' must be a finite number within the 32-bit integer range: -1e308 * 10"},
        {List(R"(<item from="0" nb="-1"/>)"), "L: 'nb' can't be negative."},
        {List(R"(<item from="0" nb="2" first-processor-value="2147483647"/>)"),
         "L: processor value out of range: 2147483648"},
        {List(R"(<item from="-2000000000" to="2000000000"/>)"),
         "Items of one item list: 4000000001 is beyond the limit of 16777216"},
        {Body(R"(<item_list name="G"><item from="1" to="2" first-processor-value="2147483646"/></item_list>
                 <item_list name="L"><item text="x"/><item_list name="G"/></item_list>)"),
         "Processor value out of range: 2147483648"},

        // Mapping tables.
        {Body(R"(<mapping-table values="0, 1"/>)"), "Attribute (name) required not defined"},
        {Body(R"(<mapping-table name="T"/>)"), "Attribute (values) required not defined"},
        {Body(R"(<mapping-table name="T" values="0, x"/>)"), "mapping-table 'T': Can't convert value to float: x"},
        {Body(R"(<mapping-table name="T" values="0; 1"/>)"), "mapping-table 'T': Can't convert value to float: ; 1"},
        {Body(R"(<mapping-table name="T" values="0, 0.5, 0.5"/>)"),
         "TablePotardMapping: table is not striclty increasing."},
        {Body(R"(<mapping-table name="T" values="f, ,"/>)"), "TablePotardMapping: empty table."},
        {Body(R"(<mapping-table name="T" values="0, 1"/><mapping-table name="T" values="0, 2"/>)"),
         "Custom mapping 'T' already defined"},
    };

    int index = 0;
    for (const auto& fragment : fragments)
    {
        const std::string path = Write("fragment" + std::to_string(index++) + ".xml", fragment.mText);
        std::string expected = fragment.mError;
        ReplaceAll(expected, "{path}", path);
        ReplaceAll(expected, "{folder}", mFolder.Path().string());
        SCOPED_TRACE(fragment.mText.substr(0, 200));

        TestLoader loader(NewInstrumentKey(), true);
        EXPECT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kFailed);
        EXPECT_EQ(OnlyParseError(path), expected);
        // The process-wide tables stay usable after a failure.
        EXPECT_NO_THROW(loader.GetDescriptors());
    }

    const std::string good = Write("good.xml", Body(R"(<processor instance="after" libname="a" libpath="."/>)"));
    TestLoader loader(NewInstrumentKey(), true);
    EXPECT_EQ(loader.Load(good, "Host"), MultiThreadLoader::kSucceeded);
}

TEST_F(ErrorFragments, DeeplyNestedOrEndlessFilesFailWithoutTakingTheHostDown)
{
    // Deep enough to exhaust any thread's stack in a recursive parser.
    const std::string path = Write("deep.xml", Nested(200000));
    TestLoader loader(NewInstrumentKey());
    EXPECT_EQ(loader.Load(path, "Host"), MultiThreadLoader::kFailed);
    EXPECT_EQ(OnlyParseError(path), "Elements nested deeper than 256 levels in file: " + path);

    // Lists that double at every level stop where one list's items could no longer be told apart.
    std::string body = R"(<item_list name="L0"><item from="1" to="1000"/></item_list>)";
    for (int level = 1; level <= 20; ++level)
        body += "<item_list name=\"L" + std::to_string(level) + "\"><item_list name=\"L" + std::to_string(level - 1) +
                "\"/><item_list name=\"L" + std::to_string(level - 1) + "\"/></item_list>";
    const std::string doubling = Write("doubling.xml", Body(body));
    TestLoader doublingLoader(NewInstrumentKey());
    EXPECT_EQ(doublingLoader.Load(doubling, "Host"), MultiThreadLoader::kFailed);
    EXPECT_EQ(OnlyParseError(doubling), "Items of one item list: 32768000 is beyond the limit of 16777216");
}
