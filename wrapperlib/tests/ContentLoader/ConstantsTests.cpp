// Numeric and text constants of the contents file, and the files it includes for them.

#include "ContentLoader/ContentLoaderTestSupport.h"

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class Constants : public ContentLoaderTest
{
protected:
    // Loads a main file with that "constants" body; the loader keeps what it saw.
    int Load(std::string_view inConstants, TestLoader& ioLoader, const std::string& inName = "main.xml")
    {
        mPath = Write(inName, ContentsFile("<constants>" + std::string(inConstants) + "</constants>"));
        return ioLoader.Load(mPath, "Host");
    }

    std::string Canonical(const std::string& inRelativePath) const
    {
        return std::filesystem::canonical(mFolder / inRelativePath).string();
    }

    std::string mPath;
};

} // namespace

TEST_F(Constants, ValuesAreDefinedInOrderAndSeeTheOnesBefore)
{
    TestLoader good(NewInstrumentKey());
    ASSERT_EQ(Load(R"(
        <double name="W" value="2*3"/>
        <double name="H" value="W+1"/>
        <double name="A_B" value="${H} * 2"/>
        <double name="W" value="100" ignore-if-exists="1"/>
        <string name="RED_MAIN" value="ff0000"/>
        <string name="DARK" value="RED_MAIN"/>
        <string name="LABEL" value="Colour RED_MAIN"/>
        <string name="W" value="shared name"/>
        <string name="DARK" value="ignored" ignore-if-exists="1"/>)",
                   good, "good.xml"),
              MultiThreadLoader::kSucceeded);
    EXPECT_EQ(good.mNumericConstants.at("W"), 6.0);
    EXPECT_EQ(good.mNumericConstants.at("H"), 7.0);
    EXPECT_EQ(good.mNumericConstants.at("A_B"), 14.0);
    EXPECT_EQ(good.mTextConstants.at("DARK"), "ff0000");
    EXPECT_EQ(good.mTextConstants.at("LABEL"), "Colour ff0000");
    EXPECT_EQ(good.mTextConstants.at("W"), "shared name");
}

TEST_F(Constants, NameRulesAndRedefinitions)
{
    struct Case
    {
        const char* mConstants;
        const char* mError; // null: loads
    };
    const Case cases[] = {
        {R"(<double name="2W" value="1"/>)", "Constants can't begin with a '-' or a number: 2W"},
        {R"(<string name="-W" value="1"/>)", "Constants can't begin with a '-' or a number: -W"},
        {R"(<double name="" value="1"/>)", "Constants can't begin with a '-' or a number: "},
        {R"(<double name="A-B" value="1"/>)",
         R"(Invalid arithmetic constant name "A-B": contains reserved characters ( ()*/\%+-<>=!&|))"},
        {R"(<double name="A{B" value="1"/>)",
         R"(Invalid arithmetic constant name "A{B": contains reserved characters ( ()*/\%+-<>=!&|))"},
        {R"(<string name="A-B" value="text names may hold anything"/>)", nullptr},
        {R"(<double name="W" value="1"/><double name="W" value="2"/>)", R"(Arithmetic constant "W" already exists !)"},
        {R"(<double name="W" value="1"/><double name="W" value="2" ignore-if-exists="0"/>)",
         R"(Arithmetic constant "W" already exists !)"},
        {R"(<double name="W" value="1"/><double name="W" value="2" ignore-if-exists="true"/>)",
         R"(Arithmetic constant "W" already exists !)"},
        {R"(<string name="C" value="1"/><string name="C" value="2"/>)",
         "Conflict in constant names (one is a substring of the other): C vs C "},
        {R"(<string name="COLOR" value="1"/><string name="COLOR_DARK" value="2"/>)",
         "Conflict in constant names (one is a substring of the other): COLOR_DARK vs COLOR "},
        {R"(<string name="COLOR_DARK" value="1"/><string name="COLOR" value="2"/>)",
         "Conflict in constant names (one is a substring of the other): COLOR vs COLOR_DARK "},
        {R"(<string name="C" value="1"/><string name="C" value="2" ignore-if-exists="1"/>)", nullptr},
        {R"(<double name="X" value="Y+1"/>)", "Unknown constant: Y in expression:\nY+1\n^\n"},
        {R"(<float name="X" value="1"/>)", "[Param XML] Couldn't parse constants node."},
        {R"(<float value="1"/>)", "Attribute (name) required not defined"},
        {R"(<double name="X"/>)", "Attribute (value) required not defined"},
        {R"(<xmlfile/>)", "Attribute (filename) required not defined"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mConstants);
        TestLoader loader(NewInstrumentKey());
        const int result = Load(c.mConstants, loader, "names" + std::to_string(index++) + ".xml");
        if (c.mError == nullptr)
        {
            EXPECT_EQ(result, MultiThreadLoader::kSucceeded);
            continue;
        }
        EXPECT_EQ(result, MultiThreadLoader::kFailed);
        EXPECT_EQ(OnlyParseError(mPath), c.mError);
    }
}

TEST_F(Constants, IncludedFilesAreFoundBesideTheFileThatIncludesThem)
{
    // main.xml -> inc/consts.xml -> (inc/)more.xml; the decoy more.xml beside main.xml is not read.
    Write("inc/consts.xml", R"(<rootnode><constants>
        <double name="FROM_INC" value="3"/>
        <xmlfile filename="more.xml"/>
        <double name="AFTER_MORE" value="FROM_MORE + 1"/>
    </constants></rootnode>)");
    Write("inc/more.xml",
          R"(<anyroot><constants><double name="FROM_MORE" value="FROM_INC * 10"/></constants></anyroot>)");
    Write("more.xml", R"(<rootnode><constants><double name="FROM_MORE" value="-1"/></constants></rootnode>)");

    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(<xmlfile filename="inc/consts.xml"/><double name="LAST" value="AFTER_MORE"/>)", loader),
              MultiThreadLoader::kSucceeded);
    EXPECT_EQ(loader.mNumericConstants.at("FROM_MORE"), 30.0);
    EXPECT_EQ(loader.mNumericConstants.at("LAST"), 31.0);
}

TEST_F(Constants, AnUnsupportedElementEndsOnlyTheIncludedFilesConstants)
{
    Write("inc.xml", R"(<rootnode><constants>
        <double name="BEFORE" value="1"/>
        <float name="X" value="2"/>
        <double name="NEVER" value="3"/>
    </constants></rootnode>)");
    TestLoader loader(NewInstrumentKey());
    ASSERT_EQ(Load(R"(<xmlfile filename="inc.xml"/><double name="MAIN" value="4"/>)", loader),
              MultiThreadLoader::kSucceeded);
    EXPECT_TRUE(loader.mNumericConstants.contains("BEFORE"));
    EXPECT_FALSE(loader.mNumericConstants.contains("NEVER"));
    EXPECT_TRUE(loader.mNumericConstants.contains("MAIN"));

    const auto messages = mLog.Messages();
    const auto unsupported =
        std::find_if(messages.begin(), messages.end(),
                     [](const std::string& inMessage)
                     { return inMessage.find("[XML] Constants Node not supported") != std::string::npos; });
    ASSERT_NE(unsupported, messages.end());
    EXPECT_TRUE(unsupported->starts_with("ContentLoaderConstants.cpp:"));
    EXPECT_TRUE(
        unsupported->ends_with(" [ParseConstants] [XML] Constants Node not supported in param xml: float title = X"))
        << *unsupported;
}

TEST_F(Constants, AFileIncludedTwiceDefinesItsConstantsTwice)
{
    Write("twice.xml", R"(<rootnode><constants><double name="T" value="1"/></constants></rootnode>)");
    TestLoader loader(NewInstrumentKey());
    EXPECT_EQ(Load(R"(<xmlfile filename="twice.xml"/><xmlfile filename="twice.xml"/>)", loader),
              MultiThreadLoader::kFailed);
    EXPECT_EQ(OnlyParseError(mPath), R"(Arithmetic constant "T" already exists !)");

    Write("tolerant.xml",
          R"(<rootnode><constants><double name="T" value="1" ignore-if-exists="1"/></constants></rootnode>)");
    TestLoader tolerant(NewInstrumentKey());
    EXPECT_EQ(Load(R"(<xmlfile filename="tolerant.xml"/><xmlfile filename="./tolerant.xml"/>)", tolerant, "b.xml"),
              MultiThreadLoader::kSucceeded);
}

TEST_F(Constants, IncludeCyclesFailCleanly)
{
    // A constants file that includes itself, two files including each other, and a main file that
    // includes itself: each would recurse until the host's stack is gone.
    Write("self.xml", R"(<rootnode><constants>
        <double name="S" value="1" ignore-if-exists="1"/>
        <xmlfile filename="self.xml"/>
    </constants></rootnode>)");
    Write("sub/a.xml", R"(<rootnode><constants><xmlfile filename="b.xml"/></constants></rootnode>)");
    Write("sub/b.xml", R"(<rootnode><constants><xmlfile filename="../sub/a.xml"/></constants></rootnode>)");

    struct Case
    {
        const char* mFile;
        const char* mConstants;
        std::string mCycle; // relative to the folder; "" for the main file itself
    };
    const Case cases[] = {
        {"c1.xml", R"(<xmlfile filename="self.xml"/>)", "self.xml"},
        {"c2.xml", R"(<xmlfile filename="sub/a.xml"/>)", "sub/a.xml"},
        {"c3.xml", R"(<xmlfile filename="c3.xml"/>)", "c3.xml"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFile);
        TestLoader loader(NewInstrumentKey());
        EXPECT_EQ(Load(c.mConstants, loader, c.mFile), MultiThreadLoader::kFailed);
        EXPECT_EQ(OnlyParseError(mPath), "xml file '" + Canonical(c.mCycle) + "' includes itself.");
    }
}

TEST_F(Constants, IncludedFilesThatCannotBeRead)
{
    Write("empty.xml", "");
    Write("comment.xml", "<!-- nothing else -->");
    Write("broken.xml", "<rootnode><constants>");
    Write("folder/placeholder.xml", "<rootnode/>");
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    Write("deep.xml", deep);

    struct Case
    {
        std::string mFileName;
        std::string mError;
    };
    const Case cases[] = {
        {"missing.xml", "xml file '" + (mFolder / "missing.xml").string() + "' not found."},
        {"empty.xml", "Failed to parse xml file '" + Canonical("empty.xml") + "'"},
        {"broken.xml", "Failed to parse xml file '" + Canonical("broken.xml") + "'"},
        {"deep.xml", "Failed to parse xml file '" + Canonical("deep.xml") + "'"},
        {"folder", "Failed to parse xml file '" + Canonical("folder") + "'"},
        {"comment.xml", "xml file '" + Canonical("comment.xml") + "' has no root node."},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFileName);
        TestLoader loader(NewInstrumentKey());
        EXPECT_EQ(
            Load(R"(<xmlfile filename=")" + c.mFileName + R"("/>)", loader, "inc" + std::to_string(index++) + ".xml"),
            MultiThreadLoader::kFailed);
        EXPECT_EQ(OnlyParseError(mPath), c.mError);
    }
}
