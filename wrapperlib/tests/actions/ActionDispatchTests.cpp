// The dispatch of an action file's elements to their factories, and the included action files.

#include "actions/ActionTestSupport.h"

#include "Params/ParamListenerRegistry.h"

#include "basictools/Resources.h"

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class ActionDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureProcessor("dispatch_osc");
        // Included action files are found in the resource folders.
        Resources::GetInstance().AddNewResourcesPath(mFolder.Path().string());
    }

    // Writes a file of that body in the temporary folder and reads it as a slot's action file.
    void Read(std::string_view inBody, std::string_view inRootAttributes = {}, const std::string& inName = "main.xml")
    {
        WriteTextFile(mFolder / inName, ActionFile(inBody, inRootAttributes));
        mReader.Read(mFolder / inName);
    }

    std::string Canonical(std::string_view inName) const
    {
        return std::filesystem::canonical(mFolder / inName).string();
    }

    TempFolder mFolder{"actiondispatch"};
    ActionFileReader mReader;
};

} // namespace

TEST_F(ActionDispatch, ALaterEngineCacheReplacesAndDestroysTheEarlier)
{
    const auto document = xml_tools::ParseString(
        R"(<rootnode><engine_cache max_count="1"/><engine_cache max_count="2"/><engine_cache/></rootnode>)");
    const rapidxml::xml_node<>* first = document.GetFirstElement()->first_node();
    ActionFileParsingHelper::ActionBuildContext context{
        mReader.mSlot, mReader.mShared, mFolder.Path().string(), ActionFileReader::ResolveNothing, nullptr, {}, false};

    ActionFileParsingHelper::BuildActionNode(context, *first);
    ASSERT_NE(mReader.mSlot.mEngineCache, nullptr);
    // A registration shows whether the first declaration is still alive.
    ParamListenerRegistry registry;
    ASSERT_TRUE(registry.AddListener(7, *mReader.mSlot.mEngineCache));

    ActionFileParsingHelper::BuildActionNode(context, *first->next_sibling());
    EXPECT_EQ(mReader.mSlot.mEngineCache->GetMaxCount(), 2u);
    const auto* entry = registry.FindEntry(7);
    EXPECT_TRUE(entry == nullptr || entry->Empty());

    // A declaration that fails leaves the slot's one in place.
    EXPECT_EQ(
        ThrownText([&] { ActionFileParsingHelper::BuildActionNode(context, *first->next_sibling()->next_sibling()); }),
        "engine_cache: Attribute (max_count) required not defined");
    ASSERT_NE(mReader.mSlot.mEngineCache, nullptr);
    EXPECT_EQ(mReader.mSlot.mEngineCache->GetMaxCount(), 2u);
}

TEST_F(ActionDispatch, UnknownTagsAndControlFlowFail)
{
    try
    {
        Read(R"(<engine_cache max_count="1"/><foo/>)");
        ADD_FAILURE() << "an unknown tag was accepted";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetText(), "Unknown action: foo");
        EXPECT_EQ(error.GetLocation(), "wrapperlib/src/actions/ActionFileParsingHelper");
    }
}

TEST_F(ActionDispatch, ControlFlowIsExpanded)
{
    // The loop variable is numeric in action files; a skipped block's unknown tag is never read.
    Read(R"(<for src="N" from="1" to="3"><if constant="N" positive_or_negative="1">)"
         R"(<engine_cache max_count="N*2"/></if></for><if constant="0"><foo/><engine_cache max_count="99"/></if>)");
    ASSERT_NE(mReader.mSlot.mEngineCache, nullptr);
    EXPECT_EQ(mReader.mSlot.mEngineCache->GetMaxCount(), 6u);
}

TEST_F(ActionDispatch, ProxyParamIsIgnoredWithOneWarning)
{
    LogCapture log;
    Read(R"(<proxy_param title="a"/><engine_cache max_count="3"/><proxy_param title="b"/>)");
    EXPECT_EQ(mReader.mSlot.mEngineCache->GetMaxCount(), 3u);
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front(), "[XML] proxy_param actions are not supported: ignored");
    EXPECT_NE(log.Lines().front().find("| description"), std::string::npos) << log.Lines().front();
}

TEST_F(ActionDispatch, AnIncludedFileBringsItsConstantsAndActions)
{
    WriteTextFile(mFolder / "inc_actions.xml", ActionFile(R"(
        <constants>
            <double name="M" value="N*5"/>
            <string name="PROC" value="dispatch_osc"/>
        </constants>
        <engine_cache max_count="M"><instrument name="${PROC}" max_count="N"/></engine_cache>)"));

    Read(R"(<constants><double name="N" value="2"/></constants>
            <xmlfile_actions filename="inc_actions.xml"/>)",
         R"(syntax_version="2")");
    ASSERT_NE(mReader.mSlot.mEngineCache, nullptr);
    EXPECT_EQ(mReader.mSlot.mEngineCache->GetMaxCount(), 10u);
    const int32_t osc = EnsureProcessor("dispatch_osc");
    ASSERT_TRUE(mReader.mSlot.mEngineCache->GetCounts().contains(osc));
    EXPECT_EQ(mReader.mSlot.mEngineCache->GetCounts().at(osc).mMaxCount, 2u);
    EXPECT_EQ(mReader.mShared.GetStringConstants().at("PROC"), "dispatch_osc");
}

TEST_F(ActionDispatch, AMissingIncludedFileIsLoggedAndSkipped)
{
    LogCapture log;
    Read(R"(<xmlfile_actions filename="nope_actions.xml"/><engine_cache max_count="4"/>)");
    ASSERT_NE(mReader.mSlot.mEngineCache, nullptr);
    EXPECT_EQ(mReader.mSlot.mEngineCache->GetMaxCount(), 4u);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LogCapture::MessageOf(lines.front()), "[XML] Could not get file: nope_actions.xml");
    EXPECT_NE(lines.front().find("| description"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("error"), std::string::npos) << lines.front();
}

TEST_F(ActionDispatch, IncludedFileFailures)
{
    WriteTextFile(mFolder / "loop_a.xml", ActionFile(R"(<xmlfile_actions filename="loop_b.xml"/>)"));
    WriteTextFile(mFolder / "loop_b.xml", ActionFile(R"(<xmlfile_actions filename="loop_a.xml"/>)"));
    WriteTextFile(mFolder / "noroot.xml", "<root><engine_cache max_count=\"1\"/></root>");
    WriteTextFile(mFolder / "empty.xml", "");

    EXPECT_EQ(ThrownText([&] { Read(R"(<xmlfile_actions filename="loop_a.xml"/>)"); }),
              "xml file '" + Canonical("loop_a.xml") + "' includes itself.");
    WriteTextFile(mFolder / "self.xml", "");
    const std::string self = Canonical("self.xml");
    EXPECT_EQ(ThrownText([&] { Read(R"(<xmlfile_actions filename="self.xml"/>)", {}, "self.xml"); }),
              "xml file '" + self + "' includes itself.");
    EXPECT_EQ(ThrownText([&] { Read(R"(<xmlfile_actions filename="noroot.xml"/>)"); }),
              "Node (rootnode) required not defined ");
    EXPECT_EQ(ThrownText([&] { Read(R"(<xmlfile_actions filename="empty.xml"/>)"); }),
              "Node (rootnode) required not defined ");
    EXPECT_EQ(ThrownText([&] { Read(R"(<xmlfile_actions name="x.xml"/>)"); }),
              "Attribute (filename) required not defined");
}
