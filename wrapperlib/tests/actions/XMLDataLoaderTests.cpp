// The routing data loader: its declaration, the routing files it reads and its run-time reaction.

#include "actions/ActionControllerFixture.h"
#include "actions/XMLDataLoader.h"

#include <cstddef>
#include <optional>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr ParamId kAlgo = 3000;    // 3 items
constexpr ParamId kRouting = 3001; // 6 bytes of data
constexpr ParamId kLevel = 3002;   // float

constexpr std::string_view kOwnLocation = "wrapperlib/src/actions/XMLDataLoader";
constexpr std::string_view kReadersLocation = "jucevelmoralib/src/Utils/XMLUtils";

using Routing = std::vector<std::byte>;

Routing Bytes(std::initializer_list<int> inBytes)
{
    Routing bytes;
    for (const int byte : inBytes)
        bytes.push_back(static_cast<std::byte>(byte));
    return bytes;
}

std::string RoutingFile(std::string_view inBody)
{
    return "<?xml version=\"1.0\"?>\n<rootnode>" + std::string(inBody) + "</rootnode>\n";
}

// dest 1 with src 2 and 6: bits 7 and 11.
constexpr std::string_view kDest1Src2And6 = R"(<dest id="1"><src id="2"/><src id="6"/></dest>)";

class DataLoader : public ActionControllerFixture
{
protected:
    DataLoader()
    {
        mController.AddDiscrete(kAlgo, "Algo", 3);
        mController.AddData(kRouting, "Routing", XMLDataLoader::kRoutingSize);
        mController.AddFloat(kLevel, "Level");
        WriteTextFile(mFolder / "algo0.xml", RoutingFile(R"(<dest id="0"><src id="1"/></dest>)"));
        WriteTextFile(mFolder / "algo1.xml", RoutingFile(kDest1Src2And6));
        WriteTextFile(mFolder / "algo2.xml", RoutingFile(""));
    }

    std::string PathOf(std::string_view inName) const { return (mFolder / inName).string(); }

    // A declaration over Algo and Routing whose children name files of the temporary folder.
    std::string Element(std::initializer_list<std::string_view> inFiles) const
    {
        std::string children;
        for (const std::string_view file : inFiles)
            children += R"(<child path=")" + PathOf(file) + R"("/>)";
        return R"(<xml_data_loader src="Algo" dest="Routing">)" + children + "</xml_data_loader>";
    }

    const XMLDataLoader& Loader() const { return dynamic_cast<const XMLDataLoader&>(*mSlot.mActions.at(0)); }

    // The routing writes recorded since the last clear.
    std::vector<FakeActionController::Change> RoutingWrites() const
    {
        std::vector<FakeActionController::Change> writes;
        for (const auto& change : mController.mChanges)
            if (change.mId == kRouting)
                writes.push_back(change);
        return writes;
    }

    TempFolder mFolder{"dataloader"};
};

Routing BytesOf(const ParamValue& inValue)
{
    const std::byte* bytes = inValue.GetBytes();
    return {bytes, bytes + inValue.GetSize()};
}

} // namespace

TEST_F(DataLoader, DeclarationListsOneFilePerItemAndListensToTheSource)
{
    Build(Element({"algo0.xml", "algo1.xml", "algo2.xml"}));
    ASSERT_EQ(mSlot.mActions.size(), 1u);
    EXPECT_EQ(Loader().GetFiles(),
              (std::vector<std::string>{PathOf("algo0.xml"), PathOf("algo1.xml"), PathOf("algo2.xml")}));
    EXPECT_EQ(Loader().GetSourceId(), kAlgo);
    EXPECT_EQ(Loader().GetDestinationId(), kRouting);
    EXPECT_EQ(Loader().GetLastSourceValue(), -1.0f);
    EXPECT_EQ(mController.DumpListeners(), (std::map<ParamId, size_t>{{kAlgo, 1}}));

    mSlot.mActions.clear();
    EXPECT_TRUE(mController.DumpListeners().empty());
}

TEST_F(DataLoader, DeclarationErrors)
{
    // A path is looked up as written: a constant reference in it is not expanded.
    mShared.SetSyntaxVersion(2);
    XMLUtils::AddStringConstant(mShared, "DIR", mFolder.Path().string(), false);
    const std::string withConstant = R"(<xml_data_loader src="Algo" dest="Routing"><child path=")" +
                                     PathOf("algo0.xml") + R"("/><child path="${DIR}/algo1.xml"/><child path=")" +
                                     PathOf("algo2.xml") + R"("/></xml_data_loader>)";
    const std::string missingFile = Element({"algo0.xml", "nope.xml", "algo2.xml"});
    const std::string countMessage = "[XMLDataLoader] Number of child:  2 != Numbers of param values: 3";

    ExpectRefused({
        {missingFile, countMessage, "Create"},
        {withConstant, countMessage, "Create"},
        {Element({"algo0.xml", "algo1.xml", "algo2.xml", "algo0.xml"}),
         "[XMLDataLoader] Number of child:  4 != Numbers of param values: 3", "Create"},
        {R"(<xml_data_loader src="Algo" dest="Routing"><file path="a"/></xml_data_loader>)",
         "[XMLDataLoader] Unknown node file", "operator()"},
        {R"(<xml_data_loader src="Algo" dest="Routing"><child name="a"/></xml_data_loader>)",
         "Attribute (path) required not defined", kOwnLocation},
        {R"(<xml_data_loader src="Level" dest="Routing"/>)", "[XMLDataLoader] SrcParam must be discrete: Level",
         "Create"},
        {R"(<xml_data_loader dest="Routing"/>)", "Attribute (src) required not defined", kReadersLocation},
        {R"(<xml_data_loader src="Algo"/>)", "Attribute (dest) required not defined", kReadersLocation},
        {R"(<xml_data_loader src="Nope" dest="Routing"/>)", "[XMLDataLoader] SrcParam not found: Nope", "Create"},
        {R"(<xml_data_loader src="Algo" dest="Nope"/>)", "[XMLDataLoader] DestParam not found: Nope", "Create"},
    });
    EXPECT_EQ(Refusal(Element({"algo0.xml", "algo1.xml", "algo2.xml"}), nullptr).first,
              "[XMLDataLoader] a controller is needed to check the parameters");
}

TEST_F(DataLoader, RoutingFiles)
{
    const struct
    {
        const char* mName;
        std::string mText;
        std::optional<Routing> mRouting; // nothing: the file gives no routing
        size_t mWarnings;
    } cases[] = {
        {"dest 1 with src 2 and 6", RoutingFile(kDest1Src2And6), Bytes({0x80, 0x08, 0, 0, 0, 0}), 0},
        {"an empty root", RoutingFile(""), Bytes({0, 0, 0, 0, 0, 0}), 0},
        {"the first and the last bit",
         RoutingFile(R"(<dest id="0"><src id="1"/></dest><other/><dest id="7"><src id="6"/><x/></dest>)"),
         Bytes({0x01, 0, 0, 0, 0, 0x80}), 0},
        {"blanks and signs in ids", RoutingFile(R"(<dest id=" +1"><src id=" 3 "/></dest>)"),
         Bytes({0, 0x01, 0, 0, 0, 0}), 0},
        {"ids out of range are skipped",
         RoutingFile(R"(<dest id="8"><src id="1"/></dest><dest id="-1"><src id="6"/></dest>
                        <dest id="99999999999999999999"><src id="1"/></dest>
                        <dest id="0"><src id="0"/><src id="7"/><src id="-99999999999999999999"/></dest>
                        <dest id="2"><src id="1"/></dest>)"),
         Bytes({0, 0x10, 0, 0, 0, 0}), 6},
        // strtol's reading: leading blanks and a sign, then digits up to the first other character.
        {"ids are read as far as they are numbers", RoutingFile(R"(<dest id=" +1px"><src id="3abc"/></dest>)"),
         Bytes({0, 0x01, 0, 0, 0, 0}), 0},
        {"no rootnode", "<root><dest id=\"1\"><src id=\"1\"/></dest></root>", std::nullopt, 0},
        {"an empty file", "", std::nullopt, 0},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mName);
        WriteTextFile(mFolder / "routing.xml", testCase.mText);
        LogCapture log;
        EXPECT_EQ(XMLDataLoader::ReadRoutingFile(PathOf("routing.xml")), testCase.mRouting);
        EXPECT_EQ(log.Lines().size(), testCase.mWarnings);
        for (const std::string& line : log.Lines())
        {
            EXPECT_NE(line.find("| description"), std::string::npos) << line;
            EXPECT_NE(line.find("warning"), std::string::npos) << line;
        }
    }

    const struct
    {
        const char* mBody;
        const char* mText;
    } failures[] = {
        {R"(<dest><src id="1"/></dest>)", "dest: Attribute (id) required not defined"},
        {R"(<dest id="1"><src/></dest>)", "src: Attribute (id) required not defined"},
        {R"(<dest id="1"><src id=" x1"/></dest>)", "[XMLDataLoader] id is not a number: \" x1\""},
        {R"(<dest id=""/>)", "[XMLDataLoader] id is not a number: \"\""},

    };
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.mBody);
        WriteTextFile(mFolder / "routing.xml", RoutingFile(failure.mBody));
        EXPECT_EQ(ThrownText([&] { XMLDataLoader::ReadRoutingFile(PathOf("routing.xml")); }), failure.mText);
    }
}

TEST_F(DataLoader, SourceItemSetsTheRoutingOnce)
{
    Build(Element({"algo0.xml", "algo1.xml", "algo2.xml"}));
    const struct
    {
        const char* mName;
        float mValue;
        std::optional<Routing> mWritten; // nothing: no routing write
    } steps[] = {
        {"item 1", 0.4f, Bytes({0x80, 0x08, 0, 0, 0, 0})},
        {"the same value again reads nothing", 0.4f, std::nullopt},
        {"another value of item 1 reads it again", 0.5f, Bytes({0x80, 0x08, 0, 0, 0, 0})},
        {"item 2, an empty root", 1.0f, Bytes({0, 0, 0, 0, 0, 0})},
        {"item 0", 0.0f, Bytes({0x01, 0, 0, 0, 0, 0})},
        {"out-of-range values stay within the items", 7.0f, Bytes({0, 0, 0, 0, 0, 0})},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.mName);
        mController.mChanges.clear();
        mController.SetParamValue(ChangeSource::kHost, kAlgo, step.mValue);
        EXPECT_EQ(Loader().GetLastSourceValue(), step.mValue);
        const auto writes = RoutingWrites();
        if (!step.mWritten)
        {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].mSource, ChangeSource::kController);
        EXPECT_EQ(BytesOf(writes[0].mValue), *step.mWritten);
    }
    // Other parameters are not its business.
    mController.mChanges.clear();
    mController.SetParamValue(ChangeSource::kHost, kRouting, ParamValue(nullptr, 6));
    EXPECT_EQ(mController.mChanges.size(), 1u);
}

TEST_F(DataLoader, FilesThatFailAtRunTimeAreLoggedAndChangeNothing)
{
    Build(Element({"algo0.xml", "algo1.xml", "algo2.xml"}));
    const std::string path = PathOf("algo1.xml");
    const struct
    {
        const char* mName;
        std::optional<std::string> mText; // nothing: the file is removed
        std::string_view mCategory;
        std::string mMessage;
    } cases[] = {
        {"missing", std::nullopt, "description", "[XML] Error on parse algorithm file " + path},
        {"empty", "", "midi", " Error on opening XML file : algorithm = " + path},
        {"without rootnode", "<root/>", "midi", " Error on opening XML file : algorithm = " + path},
        {"an id without digits", RoutingFile(R"(<dest id="one"/>)"), "description",
         "[XML] Error on parse XML data file " + path +
             " : [XMLDataLoader] id is not a number: \"one\"(wrapperlib/src/actions/XMLDataLoader:"},
        {"malformed", "<rootnode><dest id=\"1\"></rootnode>", "description",
         "[XML] Error on parse XML data file " + path + " : Failed to parse file: " + path},
    };
    float value = 0.34f; // item 1; each case moves the source a little so that the file is read again
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mName);
        if (testCase.mText)
            WriteTextFile(mFolder / "algo1.xml", *testCase.mText);
        else
            std::filesystem::remove(mFolder / "algo1.xml");
        mController.mChanges.clear();
        LogCapture log;
        value += 0.01f;
        mController.SetParamValue(ChangeSource::kHost, kAlgo, value);
        EXPECT_TRUE(RoutingWrites().empty());
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("| " + std::string(testCase.mCategory)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("error"), std::string::npos) << lines[0];
        // The located form names the listener operation.
        const std::string message = LogCapture::MessageOf(lines[0]);
        EXPECT_NE(message.find("XMLDataLoader.cpp:"), std::string::npos) << message;
        const std::string prefix = "[ParamChangedNotification] ";
        const auto start = message.find(prefix);
        ASSERT_NE(start, std::string::npos) << message;
        EXPECT_EQ(message.substr(start + prefix.size(), testCase.mMessage.size()), testCase.mMessage);
    }
}
