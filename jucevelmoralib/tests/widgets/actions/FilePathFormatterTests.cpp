// A file path shown as its parts, from the slot or a data parameter, in a temporary folder with a
// symbolic link.

#include "jucevelmoralib/src/widgets/actions/FilePathFormatter.h"
#include "jucevelmoralib/tests/widgets/actions/LinkActionTestSupport.h"

#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Velmora;
using JuceVelmoraLib::FilePathFormatter;
using Testing::CallSlot;
using Testing::SignalOf;
using Testing::ThrownText;

namespace {

class PathFormatter : public Testing::LinkActionFixture
{
protected:
    PathFormatter()
    {
        std::filesystem::create_directories(folder.Path() / "Samples" / "Drums");
        std::ofstream(folder.Path() / "Samples" / "Drums" / "kick.wav") << "x";
        std::ofstream(folder.Path() / "Samples" / "a.b.wav") << "x";
        std::filesystem::create_directory_symlink(folder.Path() / "Samples" / "Drums", folder.Path() / "Link");
        root = std::filesystem::canonical(folder.Path()).string();
    }

    FilePathFormatter& Make(const std::string& inAttributes)
    {
        auto& formatter = Build<FilePathFormatter>(R"(<file-path-formatter title="F" )" + inAttributes + "/>");
        for (const char* signal : {"FilePath", "FileNameWithExt", "FileName", "ParentFolderName"})
            SignalOf<void(const std::string&)>(formatter, signal)
                ->connect([this](const std::string& inText) { sent.push_back(inText); });
        return formatter;
    }

    std::vector<std::string> Format(FilePathFormatter& ioFormatter, const std::string& inPath)
    {
        sent.clear();
        CallSlot<void(const std::string&)>(ioFormatter, "FormatFilePath", inPath);
        return sent;
    }

    Testing::TempFolder folder{"pathformatter"};
    std::string root;
    std::vector<std::string> sent;
};

} // namespace

TEST_F(PathFormatter, AnExistingPathGivesItsFourParts)
{
    auto& formatter = Make(R"(empty-path-file-name="none" empty-path-parent-folder-name="nowhere")");
    const std::string kick = root + "/Samples/Drums/kick.wav";
    EXPECT_EQ(Format(formatter, kick), (std::vector<std::string>{kick, "kick.wav", "kick", "Drums"}));
    EXPECT_EQ(Format(formatter, root + "/Samples/a.b.wav")[2], "a.b");
    EXPECT_EQ(Format(formatter, root + "/Samples/./Drums/../Drums/kick.wav")[0], kick);
}

TEST_F(PathFormatter, AMissingOrEmptyPathGivesTheReplacementTexts)
{
    auto& formatter = Make(R"(empty-path-file-name="none" empty-path-parent-folder-name="nowhere")");
    EXPECT_EQ(Format(formatter, root + "/Samples/Drums/snare.wav"),
              (std::vector<std::string>{"", "none", "none", "nowhere"}));
    EXPECT_EQ(Format(formatter, ""), (std::vector<std::string>{"", "none", "none", "nowhere"}));
    auto& unchecked = Build<FilePathFormatter>(R"(<file-path-formatter title="G" check-if-path-exists="false"/>)");
    std::vector<std::string> names;
    SignalOf<void(const std::string&)>(unchecked, "FileName")
        ->connect([&](const std::string& inText) { names.push_back(inText); });
    CallSlot<void(const std::string&)>(unchecked, "FormatFilePath", root + "/Samples/Drums/snare.wav");
    EXPECT_EQ(names, std::vector<std::string>{"snare"});
}

// The names follow Boost.Filesystem's rules, not std::filesystem's: the root names itself, a
// trailing separator names ".", a name that starts with its only dot has an empty stem.
TEST_F(PathFormatter, NamesFollowTheBoostFilesystemRules)
{
    std::ofstream(folder.Path() / "Samples" / ".hidden") << "x";
    auto& checked = Make(R"(empty-path-file-name="none" empty-path-parent-folder-name="nowhere")");
    struct Case
    {
        std::string path;
        std::vector<std::string> sent;
    };
    const Case existing[] = {
        {"/", {"/", "/", "/", "nowhere"}},
        {root + "/Samples/.hidden", {root + "/Samples/.hidden", ".hidden", "", "Samples"}},
        {root + "/Samples/Drums/", {root + "/Samples/Drums", "Drums", "Drums", "Samples"}},
    };
    for (const Case& c : existing)
        EXPECT_EQ(Format(checked, c.path), c.sent) << c.path;

    sent.clear();
    auto& unchecked = Build<FilePathFormatter>(
        R"(<file-path-formatter title="U" check-if-path-exists="false" empty-path-file-name="none" empty-path-parent-folder-name="nowhere"/>)");
    for (const char* signal : {"FilePath", "FileNameWithExt", "FileName", "ParentFolderName"})
        SignalOf<void(const std::string&)>(unchecked, signal)
            ->connect([this](const std::string& inText) { sent.push_back(inText); });
    const Case missing[] = {
        {"/kick-" + std::to_string(::getpid()) + ".wav",
         {"/kick-" + std::to_string(::getpid()) + ".wav", "kick-" + std::to_string(::getpid()) + ".wav",
          "kick-" + std::to_string(::getpid()), "/"}},
        {root + "/Samples/Snares/", {root + "/Samples/Snares/.", ".", ".", "Snares"}},
        {root + "/Samples/Snares/../Toms/.x", {root + "/Samples/Toms/.x", ".x", "", "Toms"}},
    };
    for (const Case& c : missing)
        EXPECT_EQ(Format(unchecked, c.path), c.sent) << c.path;
}

TEST_F(PathFormatter, ASymbolicLinkResolvesToItsFolder)
{
    auto& formatter = Make("");
    EXPECT_EQ(Format(formatter, root + "/Link/kick.wav"),
              (std::vector<std::string>{root + "/Samples/Drums/kick.wav", "kick.wav", "kick", "Drums"}));
}

// A path the file system refuses (a name too long, a link that loops) reaches the caller as the
// file-system error and sends nothing; the slot and the parameter's notice log it and go on.
TEST_F(PathFormatter, AFileSystemErrorReachesTheCallerAndSendsNothing)
{
    std::filesystem::create_symlink(folder.Path() / "Loop", folder.Path() / "Loop");
    Params().mParams[7] = Testing::FakeParameter("SamplePath", {}, 0.0f, 0.0f, 512);
    auto& formatter = Make("");
    auto& bound = Build<FilePathFormatter>(R"(<file-path-formatter title="P" param="SamplePath"/>)");
    std::vector<std::string> boundSent;
    SignalOf<void(const std::string&)>(bound, "FilePath")
        ->connect([&](const std::string& inText) { boundSent.push_back(inText); });
    for (const std::string& refused : {"/" + std::string(5000, 'a') + "/x.wav", root + "/Loop/x.wav"})
    {
        sent.clear();
        EXPECT_THROW(formatter.FormatFilePath(refused), std::filesystem::filesystem_error) << refused.size();
        EXPECT_TRUE(sent.empty());
        log.Clear();
        EXPECT_TRUE(Format(formatter, refused).empty());
        EXPECT_TRUE(log.Contains("F: slot FormatFilePath failed: ")) << refused.size();

        Params().mParams[7].mData.assign(refused.begin(), refused.end());
        Params().mParams[7].mData.resize(std::max<size_t>(refused.size(), 512), '\0');
        log.Clear();
        boundSent.clear();
        EXPECT_NO_THROW(bound.OnParamChanged(7));
        EXPECT_TRUE(boundSent.empty());
        EXPECT_TRUE(log.Contains("P: parameter change failed: ")) << refused.size();
    }
}

TEST_F(PathFormatter, ADataParameterSuppliesThePath)
{
    const std::string kick = root + "/Samples/Drums/kick.wav";
    Params().mParams[7] = Testing::FakeParameter("SamplePath", {}, 0.0f, 0.0f, 512);
    Params().mParams[7].mData.assign(kick.begin(), kick.end());
    Params().mParams[7].mData.resize(512, '\0');
    auto& formatter = Make(R"(param="SamplePath")");
    DeclarativeUI::SignalInfo info;
    EXPECT_FALSE(formatter.GetSlot("FormatFilePath", info)) << "the parameter is the only source";
    formatter.onAllGUILoaded();
    EXPECT_EQ(sent, (std::vector<std::string>{kick, "kick.wav", "kick", "Drums"}));

    AddParam(8, "Level", 0.5f);
    EXPECT_EQ(ThrownText([&] { Build<FilePathFormatter>(R"(<file-path-formatter title="H" param="Level"/>)"); }),
              "[FilePathFormatter] Parameter Level is not a data.");
}
