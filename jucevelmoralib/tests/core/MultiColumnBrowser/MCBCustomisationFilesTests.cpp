#include "basictools/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBCustomisationFiles.h"
#include "jucevelmoralib/tests/core/MCBTreeSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using TreeSupport::Describe;
using TreeSupport::MakeTree;

namespace {

class MCBCustomisationFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
        mLog.Clear();
    }

    std::string Write(const std::string& inName, const std::string& inText)
    {
        std::ofstream(mTemp / inName, std::ios::binary) << inText;
        return inName;
    }

    MCBFiles::Customisation Settings() const
    {
        MCBFiles::Customisation settings;
        settings.mResourcesFolder = mTemp.Path().string();
        return settings;
    }

    Testing::LogCapture mLog;
    Testing::TempFolder mTemp{"mcbfiles"};
};

TEST_F(MCBCustomisationFiles, ReorderLinesCountNonEmptyFieldsAndReportIllFormedOnes)
{
    const std::string text = "Soft Pad;Pads;Pads/Soft;extra\n"
                             "Only;Two\n"
                             ";;Lead;;##ROOT;;Leads\n"
                             "Other;Pads;;Pads\n"
                             "Old Bass;Bass;##LEGACY";
    const auto rules = MCBFiles::ParseReorderLeaves(text, "order.txt", false);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].mNodePath, "Pads");
    EXPECT_EQ(rules[0].mPairs,
              (std::vector<std::pair<std::string, std::string>>{{"Soft Pad", "Pads/Soft"}, {"Other", "Pads"}}));
    EXPECT_EQ(rules[1].mNodePath, "##ROOT");
    EXPECT_EQ(rules[2].mPairs.at(0).second, "##LEGACY");
    EXPECT_EQ(mLog.Messages(), std::vector<std::string>{"File order.txt has an ill-formed line: Only;Two"});

    // While the legacy parameter is on, deleting lines are skipped.
    const auto legacy = MCBFiles::ParseReorderLeaves(text, "order.txt", true);
    EXPECT_EQ(legacy.size(), 2u);
}

TEST_F(MCBCustomisationFiles, RegroupLinesNeedExactlyThreeFields)
{
    const auto rules = MCBFiles::ParseRegroupAndRename("Synths;Synths/Pads;Pad\nSynths;A;B;C\n/;Leads;Lead\n"
                                                       "Synths;Keys;Key\n",
                                                       "regroup.txt");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].mNodePath, "Synths");
    EXPECT_EQ(rules[0].mPairs.size(), 2u);
    EXPECT_EQ(rules[1].mNodePath, "/");
    EXPECT_EQ(mLog.Messages(), std::vector<std::string>{"File regroup.txt has an ill-formed line: Synths;A;B;C"});
}

// Only a node path too deep for the tree is refused; lines and files of any length are read.
TEST_F(MCBCustomisationFiles, OnlyTooDeepAPathIsRefused)
{
    std::string deep;
    for (size_t i = 0; i <= MCBFiles::kMaxPathDepth; ++i)
        deep += "d/";
    const std::string longName(5000, 'x');
    const auto rules = MCBFiles::ParseReorderLeaves("a;##ROOT;" + deep + "\n" + longName + ";##ROOT;x\nok;##ROOT;x\n",
                                                    "order.txt", false);
    ASSERT_EQ(rules.size(), 1u);
    ASSERT_EQ(rules[0].mPairs.size(), 2u);
    EXPECT_EQ(rules[0].mPairs[0].first, longName);
    ASSERT_EQ(mLog.Messages().size(), 1u) << "the deep path";

    mLog.Clear();
    Write("big.txt", std::string(size_t{2} << 20, '\n') + "Synths");
    const auto big = MCBFiles::ReadReorderUnlistedCategoriesFile((mTemp / "big.txt").string());
    ASSERT_TRUE(big.has_value());
    EXPECT_TRUE(mLog.Messages().empty());

    mLog.Clear();
    const std::string missing = (mTemp / "missing.txt").string();
    EXPECT_TRUE(MCBFiles::ReadRegroupAndRenameFile(missing).empty());
    EXPECT_EQ(mLog.Messages(), std::vector<std::string>{"Unable to open file: " + missing});
}

TEST_F(MCBCustomisationFiles, PassesRunInOrderFromTheResourcesFolder)
{
    auto root = MakeTree("Keys - EP 1,Keys - EP 2,Synths{Pad_Soft,Pad_Wide,Lead},Drums{Old,Kick},Fx{x}");
    auto settings = Settings();
    settings.mMergeSimilarNodeDelimiter = " - ";
    settings.mReorderFile = Write("order.txt", "Old;Drums;##LEGACY\nLead;Synths;Leads\n");
    settings.mReorderUnlistedContent = Write("keep.txt", "Keys\nSynths\nDrums\nLeads\n");
    settings.mUnlistedContentCategory = "More/Other";
    settings.mRegroupAndRenameFile = Write("regroup.txt", "Synths;Synths/Pads;Pad\n");
    MCBFiles::ApplyCustomisation(*root, settings);
    EXPECT_EQ(Describe(*root), "Synths{Pads{Soft,Wide}},Drums{Kick},Keys{EP 1,EP 2},Leads{Lead},More{Other{Fx{x}}}");
    EXPECT_TRUE(mLog.Messages().empty());

    // With the legacy parameter on, the deleting line stays out.
    auto legacy = MakeTree("Drums{Old,Kick}");
    settings = Settings();
    settings.mReorderFile = "order.txt";
    settings.mIsLegacyActivated = true;
    MCBFiles::ApplyCustomisation(*legacy, settings);
    EXPECT_EQ(Describe(*legacy), "Drums{Old,Kick}");
}

TEST_F(MCBCustomisationFiles, EmptyKeepListMovesEveryCategory)
{
    auto root = MakeTree("A{a},B{b}");
    auto settings = Settings();
    settings.mReorderUnlistedContent = Write("keep.txt", "");
    settings.mUnlistedContentCategory = "Rest";
    MCBFiles::ApplyCustomisation(*root, settings);
    EXPECT_EQ(Describe(*root), "Rest{A{a},B{b}}");
}

TEST_F(MCBCustomisationFiles, UnreadableKeepListMovesNothing)
{
    // A keep list that is missing or refused lists no category, yet every category stays where it is.
    const struct
    {
        std::string mName;
        std::string mWarning;
    } cases[] = {
        {"missing.txt", "Unable to open file: " + (mTemp / "missing.txt").string()},
    };
    for (const auto& keep : cases)
    {
        SCOPED_TRACE(keep.mName);
        mLog.Clear();
        auto root = MakeTree("A{a},B{b}");
        auto settings = Settings();
        settings.mReorderUnlistedContent = keep.mName;
        settings.mUnlistedContentCategory = "Rest";
        MCBFiles::ApplyCustomisation(*root, settings);
        EXPECT_EQ(Describe(*root), "A{a},B{b}");
        ASSERT_EQ(mLog.Messages().size(), 1u);
        EXPECT_NE(mLog.Messages()[0].find(keep.mWarning), std::string::npos);
    }
}

TEST_F(MCBCustomisationFiles, RestrictionWidensTheRandomPickToTheLinesOfTheCategory)
{
    auto root = MakeTree("Bass{b1},Sub Bass{s1},Synth Bass{y1},Pads{p1},Keys{k1}");
    const auto restriction = MCBFiles::ParseRandomRestriction("Bass;Sub Bass;Synth Bass\nPads;Keys\nSub Bass;Nope\r\n");
    const auto names = [](const std::vector<MCBTreeNode*>& inNodes)
    {
        std::vector<std::string> result;
        for (auto* node : inNodes)
            result.push_back(node->mName.empty() ? "/" : node->mName);
        return result;
    };
    // "Nope\r" names no category; the line still adds Sub Bass again.
    EXPECT_EQ(names(MCBFiles::RandomCandidates(*root, root->FindByPath("Sub Bass/s1"), restriction)),
              (std::vector<std::string>{"Bass", "Sub Bass", "Synth Bass", "Sub Bass"}));
    EXPECT_EQ(names(MCBFiles::RandomCandidates(*root, root->FindByPath("Keys/k1"), restriction)),
              (std::vector<std::string>{"Pads", "Keys"}));
    EXPECT_EQ(names(MCBFiles::RandomCandidates(*root, nullptr, restriction)), std::vector<std::string>{"/"});

    std::srand(3);
    std::set<std::string> picked;
    const auto candidates = MCBFiles::RandomCandidates(*root, root->FindByPath("Bass/b1"), restriction);
    for (int i = 0; i < 100; ++i)
        picked.insert(MCBTreeNode::PickRandomLeaf(candidates)->mName);
    EXPECT_EQ(picked, (std::set<std::string>{"b1", "s1", "y1"}));
}

TEST_F(MCBCustomisationFiles, ConversionLinesNeedThreeFieldsAndTheFirstKeyWins)
{
    MCBFiles::ItemConversion conversion;
    MCBFiles::ParseItemConversion("bass synth;bass;bass icon\n"
                                  "two;fields\n"
                                  "four;img;icon;extra\n"
                                  ";noimage;noicon\n"
                                  "bass synth;other;other\n"
                                  "empty;;\n"
                                  "cr;img;icon\r\n",
                                  conversion);
    EXPECT_EQ(conversion.mImageNameByKey.at("bass synth"), "bass");
    EXPECT_EQ(conversion.mIconNameByKey.at("bass synth"), "bass icon");
    EXPECT_EQ(conversion.mImageNameByKey.at("four"), "img");
    EXPECT_EQ(conversion.mIconNameByKey.at("four"), "icon");
    EXPECT_EQ(conversion.mIconNameByKey.at("cr"), "icon\r"); // a carriage return stays
    EXPECT_EQ(conversion.mImageNameByKey.count("two"), 0u);
    EXPECT_EQ(conversion.mImageNameByKey.count(""), 0u);
    // "empty;;" loses its trailing ';' and keeps two fields only.
    EXPECT_EQ(conversion.mImageNameByKey.count("empty"), 0u);

    MCBFiles::ItemConversion missing;
    MCBFiles::ReadItemConversionFile((mTemp / "none.txt").string(), missing);
    EXPECT_TRUE(missing.mImageNameByKey.empty());
    EXPECT_TRUE(mLog.Messages().empty());
}

} // namespace
