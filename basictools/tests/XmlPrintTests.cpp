#include "basictools/xml_print.h"

#include "basictools/CException.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Velmora;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

rapidxml::xml_node<>* AddElement(rapidxml::xml_document<>& ioDocument, rapidxml::xml_node<>& ioParent,
                                 std::string_view inName)
{
    auto* element =
        xml_tools::AllocateCopiedNode(ioDocument, rapidxml::node_element, inName.data(), inName.size(), nullptr, 0);
    ioParent.append_node(element);
    return element;
}

void AddText(rapidxml::xml_document<>& ioDocument, rapidxml::xml_node<>& ioParent, std::string_view inText)
{
    ioParent.append_node(
        xml_tools::AllocateCopiedNode(ioDocument, rapidxml::node_data, nullptr, 0, inText.data(), inText.size()));
}

// Quotes, "&", line feeds and non-ASCII text in attribute values and in text.
void BuildFixture(rapidxml::xml_document<>& ioDocument)
{
    auto& root = *xml_tools::CreateDocument(&ioDocument);
    xml_tools::AddAttribute(ioDocument, root, "plain", "a&b<c>d");
    xml_tools::AddAttribute(ioDocument, root, "quoted", "say \"hi\"");
    xml_tools::AddAttribute(ioDocument, root, "both", "it's \"x\"");
    xml_tools::AddAttribute(ioDocument, root, "apos", "it's");
    xml_tools::AddAttribute(ioDocument, root, "lf", "l1\nl2");
    xml_tools::AddAttribute(ioDocument, root, "accents", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    AddText(ioDocument, *AddElement(ioDocument, root, "text"), "Tom & \"Jerry\" 's\nline \xC3\xA9");
    AddElement(ioDocument, root, "empty");
    auto& group = *AddElement(ioDocument, root, "group");
    xml_tools::AddAttribute(ioDocument, group, "id", "1");
    AddElement(ioDocument, group, "leaf");
    xml_tools::AddAttribute(ioDocument, *AddElement(ioDocument, group, "leaf"), "name", "b");
}

constexpr std::string_view kFixtureBytes =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<rootnode plain=\"a&amp;b&lt;c&gt;d\" quoted='say \"hi\"' both='it&apos;s \"x\"' apos=\"it's\" "
    "lf=\"l1&#10;l2\" accents=\"&#xe9;&#x20ac;&#x1f600;\">\n"
    "\t<text>Tom &amp; &quot;Jerry&quot; &apos;s&#10;line &#xe9;</text>\n"
    "\t<empty/>\n"
    "\t<group id=\"1\">\n"
    "\t\t<leaf/>\n"
    "\t\t<leaf name=\"b\"/>\n"
    "\t</group>\n"
    "</rootnode>\n";

// Elements, attributes and texts in order, one per line.
std::string Describe(const rapidxml::xml_node<>& inNode, int inDepth = 0)
{
    std::string text(static_cast<size_t>(inDepth), ' ');
    if (inNode.type() == rapidxml::node_data)
        return text + "data[" + std::string(inNode.value(), inNode.value_size()) + "]\n";
    text += "element " + std::string(inNode.name(), inNode.name_size());
    for (const auto* a = inNode.first_attribute(); a != nullptr; a = a->next_attribute())
        text += " " + std::string(a->name(), a->name_size()) + "=[" + std::string(a->value(), a->value_size()) + "]";
    text += "\n";
    for (const auto* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        text += Describe(*child, inDepth + 1);
    return text;
}

} // namespace

TEST(XmlPrint, FixturePrintsTheExpectedBytesAndParsesBackToTheSameTree)
{
    rapidxml::xml_document<> document;
    BuildFixture(document);
    std::string printed = "kept:";
    ASSERT_TRUE(xml_tools::PrintXml(printed, document));
    EXPECT_EQ(printed, "kept:" + std::string(kFixtureBytes));

    auto parsed = xml_tools::ParseString(kFixtureBytes);
    ASSERT_NE(parsed.GetFirstElement(), nullptr);
    EXPECT_EQ(Describe(*parsed.GetFirstElement()), Describe(*document.first_node("rootnode")));

    TempFolder folder("xmlprint-save");
    const fs::path path = folder / "fixture.xml";
    ASSERT_TRUE(xml_tools::SaveDocument(path.string(), &document));
    EXPECT_EQ(ReadFile(path), kFixtureBytes);

    EXPECT_EQ(xml_tools::PrintNode(*document.first_node("rootnode")->first_node("group"), xml_tools::kPrintNoIndenting),
              "<group id=\"1\"><leaf/><leaf name=\"b\"/></group>");
}

TEST(XmlPrint, CopiedNamesAndValuesOutliveTheirSourceAndTakeOnlyTheirLength)
{
    rapidxml::xml_document<> document;
    auto& root = *xml_tools::CreateDocument(&document);
    // Slices of one buffer, none of them terminated, and the buffer overwritten before the print.
    std::string source = "stepcondnext";
    auto* element = xml_tools::AllocateCopiedNode(document, rapidxml::node_element, source.data(), 4, nullptr, 0);
    element->append_attribute(xml_tools::AllocateCopiedAttribute(document, source.data() + 4, 4, source.data() + 8, 4));
    element->append_attribute(xml_tools::AllocateCopiedAttribute(document, source.data(), 4, nullptr, 0));
    element->append_node(
        xml_tools::AllocateCopiedNode(document, rapidxml::node_data, nullptr, 0, source.data() + 8, 4));
    root.append_node(element);
    source.assign(source.size(), '#');

    std::string text;
    ASSERT_TRUE(xml_tools::PrintXml(text, document));
    EXPECT_NE(text.find("<step cond=\"next\" step=\"\">next</step>"), std::string::npos) << text;
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
}

TEST(XmlPrint, CreatedDocumentSavesDeclarationAndRoot)
{
    EXPECT_EQ(xml_tools::CreateDocument(nullptr), nullptr);
    rapidxml::xml_document<> document;
    auto* root = xml_tools::CreateDocument(&document);
    ASSERT_NE(root, nullptr);
    {
        // Names and values are copied: the texts they come from may go away.
        std::string name = "folderpath";
        std::string value = "/a b";
        auto* folderPath = document.allocate_node(rapidxml::node_element, xml_tools::AllocateString(document, name));
        root->append_node(folderPath);
        xml_tools::AddAttribute(document, *folderPath, std::string("path"), value);
        name.assign("xxxxxxxxxx");
        value.assign("yyyyyyyyyy");
    }
    TempFolder folder("xmlprint-create");
    const fs::path path = folder / "created.xml";
    ASSERT_TRUE(xml_tools::SaveDocument(path.string(), &document));
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<rootnode>\n"
                              "\t<folderpath path=\"/a b\"/>\n"
                              "</rootnode>\n");
}

// A NUL (a "&#0;" read from a file) would cut the printed file short: it is refused as bad UTF-8 is.
TEST(XmlPrint, InvalidUtf8OrANulFailsThePrintAndKeepsThePreviousFile)
{
    TempFolder folder("xmlprint-invalid");
    const fs::path path = folder / "prefs.xml";
    std::ofstream(path) << "old";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    struct Case
    {
        std::string mWhere;
        std::string mBytes;
    };
    const Case cases[] = {
        {"attribute value", "\x80"},
        {"text", "caf\xC3"},
        {"text", "\xC0\xAF"},
        {"attribute value", "\xED\xA0\x80"},
        {"element name", "n\xFF"},
        {"attribute name", "\xE2\x82"},
        {"attribute value", std::string("/x\0y", 4)},
        {"text", std::string("a\0", 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhere);
        rapidxml::xml_document<> document;
        auto& root = *xml_tools::CreateDocument(&document);
        auto& child = *AddElement(document, root, c.mWhere == "element name" ? c.mBytes : "child");
        if (c.mWhere == "attribute value")
            xml_tools::AddAttribute(document, child, "v", c.mBytes);
        else if (c.mWhere == "attribute name")
            xml_tools::AddAttribute(document, child, c.mBytes, "v");
        else if (c.mWhere == "text")
            AddText(document, child, c.mBytes);

        std::string printed = "kept";
        EXPECT_FALSE(xml_tools::PrintXml(printed, document));
        EXPECT_EQ(printed, "kept");
        EXPECT_THROW(xml_tools::PrintNode(document), CException);
        EXPECT_FALSE(xml_tools::SaveDocument(path.string(), &document));
        EXPECT_EQ(ReadFile(path), "old");
    }

    // A good save replaces the file whole, keeps its permissions and leaves nothing beside it.
    rapidxml::xml_document<> document;
    xml_tools::CreateDocument(&document);
    ASSERT_TRUE(xml_tools::SaveDocument(path.string(), &document));
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    EXPECT_FALSE(xml_tools::SaveDocument(path.string(), nullptr));
    EXPECT_FALSE(xml_tools::SaveDocument((folder / "missing/prefs.xml").string(), &document));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}
