// The walk over a node's children and the XML document loader.

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Velmora;

namespace {

std::vector<std::string> Walk(const std::string& inXml, std::string_view inTag)
{
    const auto document = xml_tools::ParseString(inXml);
    DeclarativeUI::BasicShared shared;
    std::vector<std::string> seen;
    UIBuilderUtils::ForEachNode(*document.GetFirstElement(), shared, inTag,
                                [&](const rapidxml::xml_node<>& inChild)
                                {
                                    seen.push_back(std::string(inChild.name(), inChild.name_size()) + ":" +
                                                   XMLUtils::GetAttributeString("id", &inChild, nullptr, ""));
                                });
    return seen;
}

void WriteFile(const std::filesystem::path& inPath, std::string_view inText)
{
    std::ofstream file(inPath, std::ios::binary);
    file.write(inText.data(), static_cast<std::streamsize>(inText.size()));
}

} // namespace

TEST(ForEachNode, VisitsChildElementsInDocumentOrderWithTheTagFilter)
{
    const std::string xml = R"(<r>text<a id="1"/><!-- note --><b id="2"><a id="inner"/></b><attribute name="x"/>)"
                            R"(<a id="3"/><template: id="4"/></r>)";
    EXPECT_EQ(Walk(xml, ""), (std::vector<std::string>{"a:1", "b:2", "a:3", "template::4"}));
    EXPECT_EQ(Walk(xml, "a"), (std::vector<std::string>{"a:1", "a:3"}));
    EXPECT_TRUE(Walk(xml, "c").empty());
    EXPECT_TRUE(Walk("<r/>", "").empty());
}

TEST(LoadXmlDocument, ReadsParsesOrGivesNothing)
{
    Testing::TempFolder folder("xmlload");
    WriteFile(folder / "good.xml", "<?xml version=\"1.0\"?>\n<rootnode a=\"1\"><child/></rootnode>\n");
    WriteFile(folder / "empty.xml", "");
    WriteFile(folder / "broken.xml", "<rootnode><child></rootnode>");

    const auto good = LoadXmlDocument((folder / "good.xml").string());
    ASSERT_NE(good, nullptr);
    ASSERT_NE(good->GetFirstElement(), nullptr);
    EXPECT_STREQ(good->GetFirstElement()->name(), "rootnode");
    EXPECT_NE(good->GetFirstElement()->first_node("child"), nullptr);

    EXPECT_EQ(LoadXmlDocument((folder / "empty.xml").string()), nullptr);
    EXPECT_EQ(LoadXmlDocument((folder / "missing.xml").string()), nullptr);
    EXPECT_EQ(LoadXmlDocument(folder.Path().string()), nullptr);
    try
    {
        LoadXmlDocument((folder / "broken.xml").string());
        ADD_FAILURE() << "a malformed file was read";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetText().rfind("Failed to parse file: " + (folder / "broken.xml").string(), 0), 0u)
            << error.GetText();
    }
}
