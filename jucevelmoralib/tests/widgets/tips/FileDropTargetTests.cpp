// The file drop target: which drags it takes, the wildcard's pattern, the order of its signals and
// its drag look.

#include "jucevelmoralib/src/widgets/FileDropTarget.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

#include "jucevelmoralib/tests/widgets/tips/TipsAndFilesTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

class FileDrops : public Testing::TipsFixture
{
protected:
    FileDrops()
    {
        std::filesystem::create_directories(folder.Path() / "x.aif");
        for (const char* name : {"b.WAV", "b.wav.bak", "c.txt"})
            std::ofstream(folder.Path() / name) << "x";
    }
    std::string At(const char* inName) const { return (folder.Path() / inName).string(); }
    FileDropTarget& Make(const std::string& inAttributes)
    {
        Build("<filedroptarget title=\"Drop\" x=\"0\" y=\"0\" w=\"100\" h=\"50\" " + inAttributes + "/>");
        return Get<FileDropTarget>("Drop");
    }
    static juce::StringArray Paths(std::initializer_list<std::string> inPaths)
    {
        juce::StringArray paths;
        for (const auto& path : inPaths)
            paths.add(juce::String::fromUTF8(path.c_str()));
        return paths;
    }

    Testing::TempFolder folder;
};

TEST_F(FileDrops, AcceptanceFollowsKindsCountAndPattern)
{
    struct Case
    {
        const char* mAttributes;
        std::vector<std::string> mPaths;
        bool mAccepted;
    };
    const std::string file = At("c.txt");
    const std::string dir = At("x.aif");
    const std::string missing = At("nothing.wav");
    const std::vector<Case> cases = {
        {"", {file}, true},
        {"", {dir}, false},
        {"", {file, file}, false},
        {"", {missing}, false},
        {"", {}, true},
        {R"(accept-file="0" accept-folder="1")", {dir}, true},
        {R"(accept-file="0" accept-folder="1")", {file}, false},
        {R"(accept-file="0")", {file}, false},
        {R"(accept-folder="1")", {missing}, true},
        {R"(accept-multiple="1")", {file, At("b.WAV")}, true},
        {R"(wildcard="*.wav")", {At("b.WAV")}, true},
        {R"(wildcard="*.wav")", {At("b.wav.bak")}, false},
        {R"(wildcard="*.wav" accept-folder="1")", {dir}, true},
        {R"x(regex=".*/c\.(txt|md)")x", {file}, true},
        {R"x(regex="c\.txt")x", {file}, false},
        {"", {"/dev/null"}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> docs;
        docs.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString(std::string("<filedroptarget ") + c.mAttributes + "/>")));
        auto target = FileDropTarget::Create(*docs.back()->GetFirstElement(), "t", builder.GetShared());
        juce::StringArray paths;
        for (const auto& path : c.mPaths)
            paths.add(path);
        EXPECT_EQ(target->isInterestedInFileDrag(paths), c.mAccepted)
            << c.mAttributes << " " << paths.joinIntoString(";");
    }
}

TEST_F(FileDrops, AnUnreadableKindRefusesTheDrag)
{
    const auto locked = folder.Path() / "locked";
    std::filesystem::create_directories(locked);
    std::ofstream(locked / "a.wav") << "x";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    FileDropTargetAttributes both;
    both.mAcceptFolder = true;
    // Root reads anything: then the file is simply there.
    const bool readable = std::ifstream(locked / "a.wav").good();
    EXPECT_EQ(FileDropTarget::AcceptsPaths(both, Paths({(locked / "a.wav").string()})), readable);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(FileDrops, WildcardsBecomeAnchoredPatterns)
{
    EXPECT_EQ(FileDropTarget::WildcardToRegex("a+b?.txt"), "a\\+b.\\.txt");
    EXPECT_EQ(FileDropTarget::WildcardToRegex("*.wav;*.aif"), ".*\\.wav|.*\\.aif");
    EXPECT_EQ(FileDropTarget::WildcardToRegex("[x](y)^$/\\"), "\\[x\\]\\(y\\)\\^\\$\\/\\\\");
}

TEST_F(FileDrops, BadPatternsStopTheBuild)
{
    EXPECT_EQ(BuildError(R"(<filedroptarget title="D" x="0" y="0" w="9" h="9" wildcard="*.wav" regex=".*"/>)"),
              "filedroptarget: pattern and regex are mutually exclusive.");
    EXPECT_EQ(BuildError(R"(<filedroptarget title="D" x="0" y="0" w="9" h="9" regex="(a"/>)")
                  .rfind("Bad regex in filedroptarget: \"(a\" : ", 0),
              0u);
}

TEST_F(FileDrops, ADropEmitsEachPathThenTheWhole)
{
    auto& target = Make(R"(accept-multiple="1" fg-color-drag="FF00FF00" drag-text="Drop here" text="Idle")");
    for (const char* name : {"FileDropped", "FileDroppedCoords", "FileDroppedVoid", "MultipleFilesDropped"})
        Record(target, name);
    target.fileDragEnter(Paths({"/a", "/b"}), 3, 4);
    EXPECT_EQ(target.GetForeground().GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(target.GetText(), "Drop here");
    target.filesDropped(Paths({"/a", "/b"}), 7, 8);
    // The idle look is back before the first signal.
    EXPECT_EQ(target.GetText(), "Idle");
    EXPECT_EQ(target.GetForeground().GetColour(), juce::Colour(0u));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"FileDropped /a", "FileDroppedCoords /a 7 8", "FileDropped /b",
                                        "FileDroppedCoords /b 7 8", "FileDroppedVoid", "MultipleFilesDropped /a;/b"}));
}

TEST_F(FileDrops, TheOverlayModeLeavesTheOwnLookAlone)
{
    auto& target = Make(
        R"(use-opengl-overlay="1" use-bg-color="1" bg-color="FF101010" fg-color-drag="FF00FF00" drag-text="Drop")");
    auto* overlay = target.GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getName(), "Drop_OpenGLOverlay");
    EXPECT_EQ(overlay->getBounds(), juce::Rectangle<int>(0, 0, 100, 50));
    EXPECT_EQ(overlay->GetBackground().GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(overlay->GetText(), "Drop");
    EXPECT_FALSE(overlay->isVisible());
    target.fileDragEnter(Paths({"/a"}), 0, 0);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(target.GetBackground().GetColour(), juce::Colour(0xFF101010u));
    target.filesDropped(Paths({"/a"}), 0, 0);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(target.GetBackground().GetColour(), juce::Colour(0xFF101010u));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::JuceVelmoraLib {
namespace {

TEST_F(FileDrops, HugeBackReferencesAreRefusedBeforeCompiling)
{
    EXPECT_THROW(FileDropTarget::CompileFilter("a\\33333333333333333333"), std::regex_error);
    EXPECT_EQ(BuildError(R"(<filedroptarget title="D" x="0" y="0" w="9" h="9" regex="(a)\12345"/>)")
                  .rfind("Bad regex in filedroptarget: \"(a)\\12345\" : ", 0),
              0u);
    EXPECT_THROW(FileDropTarget::CompileFilter("a{2,266666666666666666666}"), std::regex_error);
    EXPECT_NO_THROW(FileDropTarget::CompileFilter("(a)\\1"));
    EXPECT_NO_THROW(FileDropTarget::CompileFilter("take12345-[0-9]{2,3}\\.wav"));
    EXPECT_NO_THROW(FileDropTarget::CompileFilter("\\\\12345"));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
