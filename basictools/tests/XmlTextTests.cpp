#include "basictools/xml_text.h"

#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

using namespace Velmora;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& inPath, const std::string& inText)
{
    std::ofstream(inPath, std::ios::binary) << inText;
}

} // namespace

TEST(XmlTextHelpers, StyleNamesAndAttributesFromText)
{
    const auto styles = xml_tools::ParseString("<root><predefined-style title=\"knob-big:knob\" w=\"5\"/>"
                                               "<image title=\"i\" predefined-style=\"knob-big\"/><panel/></root>");
    const auto* root = styles.GetDocument().first_node();
    const auto* style = root->first_node();
    EXPECT_EQ(xml_tools::GetStyleName(*style), "knob-big:knob");
    EXPECT_EQ(xml_tools::GetStyleName(*style->next_sibling()), "knob-big");
    EXPECT_EQ(xml_tools::GetStyleName(*style->next_sibling()->next_sibling()), "");

    struct Case
    {
        const char* mText;
        const char* mName;
        bool mCut;
        const char* mValue;
    };
    for (const Case& c :
         {Case{"<predefined-style title=\"knob-big:knob\" w=\"5\"/>", "title", false, "knob-big:knob"},
          Case{"<predefined-style title=\"knob-big:knob\" w=\"5\"/>", "title", true, "knob-big"},
          Case{"<a subtitle=\"no\" title = 'yes'/>", "title", false, "yes"}, Case{"<a w=\"5\"/>", "title", false, ""}})
        EXPECT_EQ(xml_tools::GetAttributeFromText(c.mText, c.mName, c.mCut), c.mValue) << c.mText;

    EXPECT_EQ(xml_tools::RemoveAttributeFromText("<predefined-style title=\"a:b\" w=\"5\"/>", "title"),
              "<predefined-style w=\"5\"/>");
    EXPECT_EQ(xml_tools::RemoveAttributeFromText("<a w=\"5\"/>", "title"), "<a w=\"5\"/>");

    // A style's title names the style it derives from after its first colon.
    using Split = std::pair<std::string_view, std::string_view>;
    EXPECT_EQ(xml_tools::SplitAtColon("knob-big:knob"), Split("knob-big", "knob"));
    EXPECT_EQ(xml_tools::SplitAtColon("a:b:c"), Split("a", "b:c"));
    EXPECT_EQ(xml_tools::SplitAtColon("knob:"), Split("knob", ""));
    EXPECT_EQ(xml_tools::SplitAtColon("knob"), Split("", ""));
}

TEST(XmlTextHelpers, ReplaceNodeInFileChangesThatNodeOnly)
{
    TempFolder folder("xmltext");
    const fs::path path = folder / "gui.xml";
    const std::string before = "<root>\n  <panel title=\"p\">\n    <image title=\"p2\"/>\n  </panel>\n"
                               "  <image title=\"img\" w=\"1\"/>\n  <!-- keep -->\n</root>\n";
    WriteFile(path, before);
    const auto replacement = xml_tools::ParseString("<image title=\"img\" w=\"2\"/>");
    ASSERT_TRUE(xml_tools::ReplaceNodeInFile(path.string(), *replacement.GetDocument().first_node()));
    const std::string after = ReadFileToString(path.string());
    EXPECT_NE(after.find("<image title=\"img\" w=\"2\"/>"), std::string::npos) << after;
    EXPECT_EQ(after.substr(0, after.find("  <image title=\"img\"")),
              before.substr(0, before.find("  <image title=\"img\"")));
    EXPECT_NE(after.find("<!-- keep -->\n</root>\n"), std::string::npos);

    // A whole element with children goes, up to its own closing tag.
    const auto panel = xml_tools::ParseString("<panel title=\"p\" x=\"3\"/>");
    ASSERT_TRUE(xml_tools::ReplaceNodeInFile(path.string(), *panel.GetDocument().first_node()));
    EXPECT_EQ(ReadFileToString(path.string()).find("p2"), std::string::npos);

    // No title, an unknown one, or one found twice: the file stays as it is.
    const std::string kept = ReadFileToString(path.string());
    for (const char* text : {"<image w=\"9\"/>", "<image title=\"none\"/>"})
    {
        const auto node = xml_tools::ParseString(text);
        EXPECT_FALSE(xml_tools::ReplaceNodeInFile(path.string(), *node.GetDocument().first_node())) << text;
    }
    WriteFile(folder / "twice.xml", "<r><a title=\"t\"/><b title=\"t\"/></r>");
    const auto twice = xml_tools::ParseString("<a title=\"t\" x=\"1\"/>");
    EXPECT_FALSE(xml_tools::ReplaceNodeInFile((folder / "twice.xml").string(), *twice.GetDocument().first_node()));
    EXPECT_EQ(ReadFileToString((folder / "twice.xml").string()), "<r><a title=\"t\"/><b title=\"t\"/></r>");
    EXPECT_EQ(ReadFileToString(path.string()), kept);

    // Unclosed elements and stray brackets give nothing rather than a cut file.
    const auto node = xml_tools::ParseString("<a title=\"t\"/>");
    for (const char* text : {"<r><a title=\"t\"><b>", "<a title=\"t\"", "<<>a title=\"t\">"})
        EXPECT_FALSE(xml_tools::ReplaceNodeInText(text, *node.GetDocument().first_node()).has_value()) << text;
}
