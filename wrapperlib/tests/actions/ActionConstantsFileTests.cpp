// The "constants" element of an action file and the files it includes.

#include "actions/ActionTestSupport.h"

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class ActionConstantsFile : public ::testing::Test
{
protected:
    // Reads the constants of a root holding that body, with the temporary folder as base folder.
    bool Parse(std::string_view inBody)
    {
        mDocument = xml_tools::ParseString(ActionFile(inBody));
        return ActionFileParsingHelper::ParseActionConstants(*mDocument.GetFirstElement(), mShared, Base());
    }

    std::string Base() const { return mFolder.Path().string(); }
    std::string PathOf(std::string_view inName) const { return (mFolder / inName).string(); }
    std::string Canonical(std::string_view inName) const
    {
        return std::filesystem::canonical(mFolder / inName).string();
    }
    bool HasDouble(std::string_view inName) const { return mShared.GetDoubleConstants().contains(inName); }
    double Double(std::string_view inName) const { return mShared.GetDoubleConstants().find(inName)->second; }

    TempFolder mFolder{"actionconstants"};
    DeclarativeUI::BasicShared mShared;
    xml_tools::XmlDocumentHolder mDocument;
};

} // namespace

TEST_F(ActionConstantsFile, ValuesAreReadInOrderAndKeptAsWritten)
{
    EXPECT_TRUE(Parse(R"(
        <constants>
            <double name="W" value="2*3"/>
            <double name="H" value="W+1"/>
            <double name="A-B" value="${H}"/>
            <double name="W" value="100" ignore-if-exists="1"/>
            <double name="W" value="W*1000" ignore-if-exists="1"/>
            <string name="RED" value="ff0000"/>
            <string name="DARK" value="RED"/>
            <string name="REF" value="${RED}"/>
        </constants>
        <constants><double name="SECOND" value="1"/></constants>)"));
    EXPECT_EQ(Double("W"), 6.0);
    EXPECT_EQ(Double("H"), 7.0);
    EXPECT_EQ(Double("A-B"), 7.0); // no reserved-character check here
    EXPECT_FALSE(HasDouble("SECOND"));
    // A text constant is stored as written, even when it names another one.
    EXPECT_EQ(mShared.GetStringConstants().at("DARK"), "RED");
    EXPECT_EQ(mShared.GetStringConstants().at("REF"), "${RED}");

    EXPECT_TRUE(Parse("<other/>"));
}

TEST_F(ActionConstantsFile, Failures)
{
    WriteTextFile(mFolder / "empty.xml", "");
    WriteTextFile(mFolder / "broken.xml", "<rootnode><constants></rootnode>");
    WriteTextFile(mFolder / "noelement.xml", "<?xml version=\"1.0\"?>\n");
    WriteTextFile(mFolder / "twice.xml", ActionFile(R"(<constants><double name="T" value="1"/></constants>)"));
    struct Case
    {
        std::string mConstants;
        std::string mError; // the text, or its beginning when it ends with "..."
    };
    const Case cases[] = {
        {R"(<double name="2W" value="1"/>)", "Constants can't begin with a '-' or a number: 2W"},
        {R"(<string name="-W" value="1"/>)", "Constants can't begin with a '-' or a number: -W"},
        {R"(<double name="" value="1"/>)", "Constants can't begin with a '-' or a number: "},
        {R"(<float name="9" value="1"/>)", "Constants can't begin with a '-' or a number: 9"},
        {R"(<double value="1"/>)", "Attribute (name) required not defined"},
        {R"(<float value="1"/>)", "Attribute (name) required not defined"},
        {R"(<double name="W"/>)", "Attribute (value) required not defined"},
        {R"(<string name="S"/>)", "Attribute (value) required not defined"},
        {R"(<xmlfile file="c.xml"/>)", "Attribute (filename) required not defined"},
        {R"(<double name="W" value="1"/><double name="W" value="2"/>)", "Double constant Walready exists !"},
        {R"(<double name="W" value="1"/><double name="W" value="2" ignore-if-exists="true"/>)",
         "Double constant Walready exists !"},
        // The expression is evaluated even when the existing constant is kept.
        {R"(<double name="W" value="1"/><double name="W" value="W W" ignore-if-exists="1"/>)",
         "Unknown character or missing operator in expression:\nW W\n  ^\n"},
        {R"(<double name="W" value="V"/>)", "Unknown constant: V in expression:\nV\n^\n"},
        {R"(<string name="S" value="1"/><string name="S" value="2"/>)", "String constant S already exists !"},
        {R"(<string name="COLOR" value="1"/><string name="COLOR_DARK" value="2"/>)",
         "Conflict in constant names (one is a substring of the other): COLOR_DARK vs COLOR "},
        {R"(<xmlfile filename="missing.xml"/>)", "Could not find file " + PathOf("missing.xml")},
        {R"(<xmlfile filename="empty.xml"/>)", "Failed to read file " + PathOf("empty.xml")},
        {R"(<xmlfile filename="broken.xml"/>)", "Failed to parse file: " + PathOf("broken.xml") + "..."},
        {R"(<xmlfile filename="noelement.xml"/>)", "File " + PathOf("noelement.xml") + " has no root node."},
        {R"(<xmlfile filename="."/>)", "Failed to read file " + PathOf(".")},
        // The same file twice redefines its constants.
        {R"(<xmlfile filename="twice.xml"/><xmlfile filename="twice.xml"/>)", "Double constant Talready exists !"},
    };
    for (const Case& c : cases)
    {
        DeclarativeUI::BasicShared fresh;
        const auto document = xml_tools::ParseString(ActionFile("<constants>" + c.mConstants + "</constants>"));
        const std::string error = ThrownText(
            [&] { ActionFileParsingHelper::ParseActionConstants(*document.GetFirstElement(), fresh, Base()); });
        if (c.mError.ends_with("..."))
            EXPECT_EQ(error.substr(0, c.mError.size() - 3), c.mError.substr(0, c.mError.size() - 3)) << c.mConstants;
        else
            EXPECT_EQ(error, c.mError) << c.mConstants;
    }
}

TEST_F(ActionConstantsFile, AnUnsupportedElementIsLoggedAndEndsTheReading)
{
    LogCapture log;
    EXPECT_FALSE(Parse(R"(<constants>
        <double name="A" value="1"/>
        <float name="X" value="2"/>
        <double name="B" value="3"/>
    </constants>)"));
    EXPECT_TRUE(HasDouble("A"));
    EXPECT_FALSE(HasDouble("B"));
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string line = log.Lines().front();
    EXPECT_NE(line.find("| gui"), std::string::npos) << line;
    EXPECT_NE(line.find("error"), std::string::npos) << line;
    const std::string message = LogCapture::MessageOf(line);
    EXPECT_TRUE(message.starts_with("ActionFileParsingHelper.cpp:")) << message;
    EXPECT_TRUE(message.ends_with(" [ParseActionConstants] [XML] Constants Node not supported in param xml: float "
                                  "title = X"))
        << message;
}

TEST_F(ActionConstantsFile, IncludedFiles)
{
    // In an included file an unsupported element ends that file's constants only.
    WriteTextFile(mFolder / "stops.xml", ActionFile(R"(<constants>
        <double name="IN_STOPS" value="1"/><unknown name="U"/><double name="AFTER_UNKNOWN" value="1"/>
    </constants>)"));
    WriteTextFile(mFolder / "none.xml", ActionFile("<engine_cache max_count=\"1\"/>"));
    WriteTextFile(mFolder / "kept.xml",
                  ActionFile(R"(<constants><double name="K" value="1" ignore-if-exists="1"/></constants>)"));
    TempFolder elsewhere("actionconstants-abs");
    WriteTextFile(elsewhere / "abs.xml", ActionFile(R"(<constants><double name="ABS" value="5"/></constants>)"));

    LogCapture log;
    EXPECT_TRUE(Parse(R"(<constants>
        <xmlfile filename="stops.xml"/>
        <xmlfile filename="none.xml"/>
        <xmlfile filename="kept.xml"/>
        <xmlfile filename="kept.xml"/>
        <xmlfile filename=")" +
                      (elsewhere / "abs.xml").string() + R"("/>
        <double name="OUTER" value="IN_STOPS + K + ABS"/>
    </constants>)"));
    EXPECT_FALSE(HasDouble("AFTER_UNKNOWN"));
    // An absolute file name is taken as it is.
    EXPECT_EQ(Double("OUTER"), 7.0);
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(ActionConstantsFile, AFileThatIncludesItselfFailsCleanly)
{
    WriteTextFile(mFolder / "self.xml", ActionFile(R"(<constants>
        <double name="S" value="1" ignore-if-exists="1"/><xmlfile filename="self.xml"/></constants>)"));
    WriteTextFile(mFolder / "a.xml", ActionFile(R"(<constants><xmlfile filename="sub/b.xml"/></constants>)"));
    WriteTextFile(mFolder / "sub" / "b.xml", ActionFile(R"(<constants><xmlfile filename="a.xml"/></constants>)"));

    EXPECT_EQ(ThrownText([&] { Parse(R"(<constants><xmlfile filename="self.xml"/></constants>)"); }),
              "xml file '" + Canonical("self.xml") + "' includes itself.");
    EXPECT_EQ(Double("S"), 1.0);
    EXPECT_EQ(ThrownText([&] { Parse(R"(<constants><xmlfile filename="a.xml"/></constants>)"); }),
              "xml file '" + Canonical("a.xml") + "' includes itself.");

    // The file read at the top includes itself through one level.
    ActionFileReader reader;
    EXPECT_EQ(ThrownText([&] { reader.Read(mFolder / "self.xml"); }),
              "xml file '" + Canonical("self.xml") + "' includes itself.");
}
