// The missing-sample popup over fake samples managers: rows by status, the height they give, the
// scripted chooser relocating every row of a path, and reimports kept inside the sample folders.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/SampleMissingPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

namespace fs = std::filesystem;
using WrapperLib::ISamplesManager;

// Serves a set of slots; relocations are recorded and answer a fixed status, told to the
// listeners during the request when it reports synchronously.
class FakeSamplesManager : public ISamplesManager
{
public:
    explicit FakeSamplesManager(std::vector<uint32_t> inIds) : mIds(std::move(inIds)) {}

    std::string GetFactorySamplesFolder() const override { return mFolder; }
    std::vector<std::string> GetSampleRoots() const override { return mRoots; }
    SampleStatus SetSamplePath(const std::string& inPath, uint32_t inId, bool) override
    {
        mRelocations.emplace_back(int(inId), inPath);
        if (mReportsDuringRequest)
            for (IListener* listener : std::set(mListeners))
                listener->SampleChanged(int(inId), mAnswer, inPath);
        return mAnswer;
    }
    const std::vector<uint32_t>& GetSampleParameters() const override { return mIds; }
    std::vector<std::string> GetSampleExtensions() const override { return {".wav", ".aif"}; }
    AudioSample GetAudioSample(uint32_t) const override { return EmptyAudioSample(); }
    SampleStatus ResolveSamplePath(const AudioSample&, std::string& outPath) const override
    {
        outPath.clear();
        return kInternalError;
    }

    void Tell(int inId, unsigned inStatus, const std::string& inPath)
    {
        for (IListener* listener : std::set(mListeners))
            listener->SampleChanged(inId, inStatus, inPath);
    }

    std::string mFolder;
    std::vector<std::string> mRoots;
    std::vector<uint32_t> mIds;
    SampleStatus mAnswer = kSuccess;
    bool mReportsDuringRequest = false;
    std::vector<std::pair<int, std::string>> mRelocations;
};

// Outlives the popup, which leaves their listener sets when it goes.
struct Managers
{
    FakeSamplesManager mFirst{{3, 5, 6}};
    FakeSamplesManager mSecond{{10}};
};

class SampleMissingPopups : protected Managers, public Testing::PopupFixture
{
protected:
    SampleMissingPopups()
    {
        root.setSize(200, 400);
        previousChooser = SetFileChooserRunner(
            [this](const FileChooserRequest& inRequest, FileChooserDone inDone)
            {
                requests.push_back(inRequest);
                pendingChoice = std::move(inDone);
            });
    }
    ~SampleMissingPopups() override { SetFileChooserRunner(std::move(previousChooser)); }

    SampleMissingPopup& BuildPopup(const std::string& inAttributes = "")
    {
        Build("<sample-missing-popup title=\"SampleMissingPopup\" x=\"0\" y=\"0\" w=\"100\" h=\"60\" hide=\"1\" " +
              inAttributes +
              R"(><component title="SampleMissingPopup Top" x="0" y="0" w="100" h="20"/>
                 <component title="SampleMissingPopup Bottom" x="0" y="40" w="100" h="20">
                   <button title="SampleMissingPopup Ok Button" x="0" y="0" w="20" h="10"/></component>
               </sample-missing-popup>)");
        auto& popup = Get<SampleMissingPopup>("SampleMissingPopup");
        popup.AddSamplesManager(&mFirst);
        popup.AddSamplesManager(&mSecond);
        return popup;
    }
    // A click on row i's button, then the posted locate message.
    void Locate(SampleMissingPopup& ioPopup, size_t inRow)
    {
        const size_t before = requests.size();
        Click(ioPopup.GetRowButton(inRow));
        EXPECT_EQ(requests.size(), before) << "the chooser opens from the message queue";
        Testing::RunPostedMessages();
        EXPECT_EQ(requests.size(), before + 1);
    }
    void Choose(const fs::path& inFile)
    {
        ASSERT_TRUE(pendingChoice);
        juce::Array<juce::File> files;
        files.add(juce::File(inFile.string()));
        FileChooserDone done = std::move(pendingChoice);
        done(files);
    }
    static void Write(const fs::path& inPath, const std::string& inText)
    {
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath) << inText;
    }
    static std::string Read(const fs::path& inPath)
    {
        std::ifstream in(inPath);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    FileChooserRunner previousChooser;
    std::vector<FileChooserRequest> requests;
    FileChooserDone pendingChoice;
};

TEST_F(SampleMissingPopups, FailuresAddRowsAndSuccessesRemoveThem)
{
    SampleMissingPopup& popup = BuildPopup();
    EXPECT_EQ(Shared().mSampleMissingPopup, &popup);
    EXPECT_TRUE(mFirst.GetListeners().contains(&popup));
    EXPECT_FALSE(popup.isVisible());
    mFirst.Tell(3, ISamplesManager::kFileNotFound, "/s/kick.wav");
    mFirst.Tell(5, ISamplesManager::kPathDoesNotExist, "/s/snare.wav");
    ASSERT_EQ(popup.GetRows().size(), 2u);
    EXPECT_EQ(popup.GetRows()[0].mId, 3);
    EXPECT_EQ(popup.GetRows()[1].mId, 5);
    EXPECT_TRUE(popup.isVisible());
    // Top and bottom 20 each, rows 100 units at the description's width.
    EXPECT_EQ(popup.getHeight(), 20 + 20 + 2 * 100);
    EXPECT_EQ(popup.GetRowButton(0).GetNormalDrawable().GetText(), "Locate");
    EXPECT_EQ(popup.GetRowTextBox(1).GetText(), "/s/snare.wav");
    // A row is 100 high with a 10-pixel margin; the side margin is 100 * 70 / 2400.
    EXPECT_EQ(popup.GetRowTextBox(1).getBounds(), juce::Rectangle<int>(2, 20 + 10 + 100, 80, 80));
    EXPECT_EQ(popup.GetRowButton(1).getBounds(), juce::Rectangle<int>(84, 130, 14, 80));

    mFirst.Tell(5, ISamplesManager::kFileNotFound, "/s/snare2.wav");
    EXPECT_EQ(popup.GetRows().size(), 2u) << "a second failure only changes the text";
    EXPECT_EQ(popup.GetRowTextBox(1).GetText(), "/s/snare2.wav");

    mFirst.Tell(3, ISamplesManager::kSuccess, "/s/kick.wav");
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_EQ(popup.GetRows()[0].mId, 5);
    EXPECT_EQ(popup.getHeight(), 140);
    EXPECT_EQ(popup.GetRowTextBox(0).getY(), 30);
    for (unsigned quiet : {ISamplesManager::kInvalidFileNameFormat, ISamplesManager::kEmptySample})
    {
        mFirst.Tell(6, ISamplesManager::kFileNotFound, "/s/hat.wav");
        mFirst.Tell(6, quiet, "/s/hat.wav");
        EXPECT_EQ(popup.GetRows().size(), 1u) << quiet;
    }
    mFirst.Tell(5, ISamplesManager::kSuccess, "/s/snare2.wav");
    EXPECT_TRUE(popup.GetRows().empty());
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(SampleMissingPopups, TheRowFontSizesArePointHeights)
{
    SampleMissingPopup& popup =
        BuildPopup(R"(sample-font="DejaVu Sans" sample-textbox-fontsize="20" sample-button-fontsize="12")");
    mFirst.Tell(3, ISamplesManager::kFileNotFound, "/s/kick.wav");
    ASSERT_EQ(popup.GetRows().size(), 1u);
    // At the description's width the rows get the sizes as written, in points (a button's drawable
    // keeps its size in points).
    ASSERT_EQ(popup.getWidth(), 100);
    EXPECT_NEAR(popup.GetRowTextBox(0).GetTextPart().GetScaledFont().getHeightInPoints(), 20.0f, 0.01f);
    EXPECT_NEAR(popup.GetRowButton(0).GetTextPart().GetFontSize(), 12.0f, 0.01f);
}

TEST_F(SampleMissingPopups, OkHidesAndKeepsTheRows)
{
    SampleMissingPopup& popup = BuildPopup();
    mFirst.Tell(3, ISamplesManager::kFileNotFound, "/s/kick.wav");
    Click(*popup.GetChild("SampleMissingPopup Ok Button"));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.GetRows().size(), 1u);
    mSecond.Tell(10, ISamplesManager::kFileNotFound, "/s/pad.wav");
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetRows().size(), 2u);
}

TEST_F(SampleMissingPopups, OneLocateRelocatesEveryRowOfThePath)
{
    SampleMissingPopup& popup = BuildPopup();
    mFirst.Tell(3, ISamplesManager::kFileNotFound, "/s/kick.wav");
    mFirst.Tell(5, ISamplesManager::kFileNotFound, "/s/snare.wav");
    mSecond.Tell(10, ISamplesManager::kFileNotFound, "/s/kick.wav");
    Locate(popup, 2);
    EXPECT_EQ(requests[0].mTitle, "Locate Sample kick.wav");
    EXPECT_EQ(requests[0].mPatterns, "*.wav;*.aif");
    Testing::TempFolder folder("located");
    Write(folder / "kick.wav", "RIFF");
    Choose(folder / "kick.wav");
    const std::string chosen = (folder / "kick.wav").string();
    EXPECT_EQ(mFirst.mRelocations, (std::vector<std::pair<int, std::string>>{{3, chosen}}));
    EXPECT_EQ(mSecond.mRelocations, (std::vector<std::pair<int, std::string>>{{10, chosen}}));
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_EQ(popup.GetRows()[0].mId, 5);

    // A new file that fails too stays, with its new path; a manager that reports during the request
    // is not reported twice.
    mFirst.mAnswer = ISamplesManager::kFileNotFound;
    mFirst.mReportsDuringRequest = true;
    Locate(popup, 0);
    Write(folder / "snare.wav", "RIFF");
    Choose(folder / "snare.wav");
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_EQ(popup.GetRows()[0].mPath, (folder / "snare.wav").string());
    // A cancelled chooser changes nothing.
    Locate(popup, 0);
    FileChooserDone done = std::move(pendingChoice);
    done({});
    EXPECT_EQ(mFirst.mRelocations.size(), 2u);
}

TEST_F(SampleMissingPopups, ARemovedManagersRowsGoAndALateLocateDoesNothing)
{
    SampleMissingPopup& popup = BuildPopup();
    mFirst.Tell(3, ISamplesManager::kFileNotFound, "/s/kick.wav");
    mSecond.Tell(10, ISamplesManager::kFileNotFound, "/s/pad.wav");
    Click(popup.GetRowButton(0));
    popup.RemoveSamplesManager(&mFirst);
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_EQ(popup.GetRows()[0].mId, 10);
    Testing::RunPostedMessages();
    EXPECT_TRUE(requests.empty()) << "the slot's manager is gone";

    FakeSamplesManager replacement({10});
    popup.ReplaceSamplesManager(&mSecond, &replacement);
    EXPECT_TRUE(popup.GetRows().empty());
    EXPECT_FALSE(mSecond.GetListeners().contains(&popup)) << "the old manager forgets the popup";
    EXPECT_TRUE(replacement.GetListeners().contains(&popup));
    popup.RemoveSamplesManager(&replacement);
    replacement.RemoveListener(&popup);
}

TEST_F(SampleMissingPopups, AManagerTakingTheLastRowsAwayHidesThePopup)
{
    SampleMissingPopup& popup = BuildPopup();
    mFirst.Tell(3, ISamplesManager::kFileNotFound, "/s/kick.wav");
    mSecond.Tell(10, ISamplesManager::kFileNotFound, "/s/pad.wav");
    popup.RemoveSamplesManager(&mFirst);
    EXPECT_TRUE(popup.isVisible()) << "a row of another manager is left";

    // A replaced manager leaves no row behind: no empty popup stays over the editor.
    FakeSamplesManager replacement({10});
    popup.ReplaceSamplesManager(&mSecond, &replacement);
    EXPECT_TRUE(popup.GetRows().empty());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.getHeight(), 20 + 20);
    replacement.Tell(10, ISamplesManager::kFileNotFound, "/s/pad.wav");
    EXPECT_TRUE(popup.isVisible()) << "the replacement's failures show it again";
    popup.RemoveSamplesManager(&replacement);
    EXPECT_FALSE(popup.isVisible());
}

class Reimports : public SampleMissingPopups
{
protected:
    Reimports()
    {
        mFirst.mRoots = {(samples / "Factory").string(), (samples / "User").string()};
        Write(elsewhere / "kick.wav", "new kick");
    }
    // The row of slot 3 expected at inPath, located at the file elsewhere.
    void Reimport(SampleMissingPopup& ioPopup, const fs::path& inPath)
    {
        mFirst.mRelocations.clear();
        mFirst.Tell(3, ISamplesManager::kFileNotFound, inPath.string());
        Locate(ioPopup, 0);
        Choose(elsewhere / "kick.wav");
    }
    std::string Relocated() const { return mFirst.mRelocations.empty() ? "" : mFirst.mRelocations.back().second; }

    Testing::TempFolder samples{"samples"};
    Testing::TempFolder elsewhere{"elsewhere"};
};

TEST_F(Reimports, AFileIsCopiedIntoTheExpectedFolderInsideTheSampleRoots)
{
    SampleMissingPopup& popup = BuildPopup("copy-no-relocate=\"1\"");
    EXPECT_TRUE(popup.IsReimport());
    mFirst.Tell(5, ISamplesManager::kFileNotFound, "/x.wav");
    EXPECT_EQ(popup.GetRowButton(0).GetNormalDrawable().GetText(), "Reimport");
    mFirst.Tell(5, ISamplesManager::kSuccess, "/x.wav");

    const fs::path expected = samples / "User" / "Drums" / "Old" / "kick.wav";
    Reimport(popup, expected);
    EXPECT_EQ(Read(expected), "new kick") << "the missing folders were made";
    EXPECT_EQ(Relocated(), expected.string());
}

TEST_F(Reimports, ATargetOutsideTheRootsOrADifferentFileThereIsLeftAlone)
{
    SampleMissingPopup& popup = BuildPopup("copy-no-relocate=\"1\"");
    const fs::path chosen = elsewhere / "kick.wav";
    struct Case
    {
        fs::path mMissing;
        const char* mWhy;
    };
    Write(samples / "Factory" / "Kit" / "kick.wav", "another kick");
    const Case cases[] = {
        {samples / "Other" / "kick.wav", "beside the roots"},
        {samples / "Factory" / ".." / ".." / "escape" / "kick.wav", "out through dot-dot"},
        {fs::path("relative") / "kick.wav", "a relative folder"},
        {samples / "Factory" / "Kit" / "kick.wav", "a different file at the target"},
    };
    for (const Case& c : cases)
    {
        Reimport(popup, c.mMissing);
        EXPECT_EQ(Relocated(), chosen.string()) << c.mWhy;
    }
    EXPECT_FALSE(fs::exists(samples / "Other")) << "no folder made outside";
    EXPECT_FALSE(fs::exists(samples.Path().parent_path() / "escape" / "kick.wav"));
    EXPECT_EQ(Read(samples / "Factory" / "Kit" / "kick.wav"), "another kick");

    // The same content at the target counts as copied, and so does the file itself.
    Write(samples / "Factory" / "Same" / "kick.wav", "new kick");
    Reimport(popup, samples / "Factory" / "Same" / "kick.wav");
    EXPECT_EQ(Relocated(), (samples / "Factory" / "Same" / "kick.wav").string());
}

TEST_F(SampleMissingPopups, TheTitleAndChildrenAreChecked)
{
    const std::string badTitle = R"(<sample-missing-popup title="Samples" x="0" y="0" w="100" h="60"/>)";
    EXPECT_EQ(BuildErrorAt(badTitle), "sample-missing-popup must have title=\"SampleMissingPopup\". @ "
                                      "jucevelmoralib/src/dialogs/SampleMissingPopup:367");
    const std::string noBottom = R"(<sample-missing-popup title="SampleMissingPopup" x="0" y="0" w="100" h="60">
                              <component title="SampleMissingPopup Top" x="0" y="0" w="100" h="20"/>
                            </sample-missing-popup>)";
    EXPECT_EQ(BuildErrorAt(noBottom), "Missing mandatory Top and/or Bottom part in SampleMissingPopup @ "
                                      "jucevelmoralib/src/dialogs/SampleMissingPopup:53");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
