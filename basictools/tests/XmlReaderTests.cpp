#include "basictools/XMLReader.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

using namespace Velmora;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

TEST(XmlReader, OpensGoodFilesAndLogsTheOthersWithoutThrowing)
{
    TempFolder folder("xmlreader");
    struct Case
    {
        std::string mFile;
        std::optional<std::string> mContent; // none: the file does not exist
        bool mOpened;
        bool mHasRoot;
        std::string mLog; // what the "gui" error line starts with, or "" for none
    };
    const std::string missing = (folder / "missing.xml").string();
    const std::string bad = (folder / "bad.xml").string();
    const std::string empty = (folder / "empty.xml").string();
    const Case cases[] = {
        {"good.xml", "<?xml version=\"1.0\"?>\n<rootnode><a/></rootnode>", true, true, ""},
        {"other.xml", "<other/>", true, false, ""},
        {"missing.xml", std::nullopt, false, false, "File not found : " + missing},
        {"bad.xml", "<rootnode><a b=c/></rootnode>", false, false,
         "Error on opening XML file : Failed to parse file: " + bad + "\nwith message: "},
        {"empty.xml", "", false, false, "Error on opening XML file : " + empty},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFile);
        const std::string path = (folder / c.mFile).string();
        if (c.mContent)
            std::ofstream(path) << *c.mContent;
        LogCapture capture;
        const XMLReader reader(path);
        EXPECT_EQ(reader.IsOpened(), c.mOpened);
        EXPECT_EQ(reader.GetRootNode() != nullptr, c.mHasRoot);
        if (c.mHasRoot)
        {
            EXPECT_STREQ(reader.GetRootNode()->name(), "rootnode");
        }
        const auto messages = capture.Messages();
        if (c.mLog.empty())
        {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].substr(0, c.mLog.size()), c.mLog);
        EXPECT_TRUE(capture.Contains("| gui         | error   |"));
    }
}
