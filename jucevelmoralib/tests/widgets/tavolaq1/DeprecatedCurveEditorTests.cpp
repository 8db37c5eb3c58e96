// The older velocity-curve widgets: corner-placed points, curve files and played-note lines.

#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedCurveEditors.h"
#include "jucevelmoralib/src/widgets/tavolaq1/VelocityCurveFiles.h"

#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::DeprecatedVelocityCurveEditor;
namespace Files = JuceVelmoraLib::VelocityCurveFiles;
using Testing::MakeMouseEvent;

namespace {

constexpr uint32_t kCount = 2000;
constexpr uint32_t kFirstPair = 3000;

class LegacyVelocityCurves : public Testing::CurveFixture
{
protected:
    std::string Xml(size_t inPairIds)
    {
        return "<velocitycurveeditor>" + ParamList(1000, 128) + ParamList(kCount, 1) +
               ParamList(kFirstPair, inPairIds) + "</velocitycurveeditor>";
    }
    std::unique_ptr<DeprecatedVelocityCurveEditor> Make200x100(size_t inPairIds = 64)
    {
        generator.mParams[kCount].mItems = {"0", "1", "2", "3", "4", "5"};
        generator.mParams[kCount].mIndex = 2;
        // The curve parameters hold the default line: bottom left to top right.
        generator.mParams[kFirstPair + 2].mValue = 1.0f;
        generator.mParams[kFirstPair + 3].mValue = 1.0f;
        return MakeWith<DeprecatedVelocityCurveEditor>(Xml(inPairIds), 200, 100);
    }
    static std::vector<Files::CurvePoint> Ramp(size_t inCount)
    {
        std::vector<Files::CurvePoint> points;
        for (size_t i = 0; i < inCount; ++i)
            points.push_back({static_cast<float>(i) / static_cast<float>(inCount - 1), 0.5f});
        return points;
    }
};

} // namespace

TEST_F(LegacyVelocityCurves, AFreshEditorHasTwoCornerPointsAndTheLineThroughTheirCentres)
{
    auto editor = Make200x100();
    ASSERT_EQ(editor->GetNumPoints(), 2u);
    EXPECT_EQ(editor->GetCorner(0), juce::Point<int>(0, 60));
    EXPECT_EQ(editor->GetCorner(1), juce::Point<int>(160, 0));
    EXPECT_EQ(editor->ScaledPointSize(), 40) << "no bg-image: 40";
    const juce::Rectangle<float> line = editor->GetStrokePath().getBounds();
    EXPECT_EQ(line, juce::Rectangle<float>(20.0f, 20.0f, 160.0f, 60.0f));
    EXPECT_EQ(editor->GetMaxPoints(), 32);
}

TEST_F(LegacyVelocityCurves, ParameterListsAreCheckedAtCreation)
{
    EXPECT_EQ(CreateError<DeprecatedVelocityCurveEditor>(Xml(63)),
              "Velocity curve editor - Wrong number of curve parameters");
    EXPECT_NE(CreateError<DeprecatedVelocityCurveEditor>("<velocitycurveeditor>" + ParamList(1000, 128) +
                                                         "</velocitycurveeditor>")
                  .find("Not enough parameters"),
              std::string::npos)
        << "a list without the count is refused, not read past its end";
    EXPECT_EQ(CreateError<DeprecatedVelocityCurveEditor>(Xml(4)), "");
}

TEST_F(LegacyVelocityCurves, SetPointsRefusesTooManyOrTooFewAndKeepsTheCurve)
{
    auto editor = Make200x100();
    const auto before = editor->GetNormalisedPoints();
    for (size_t count : {33u, 1u, 0u})
    {
        EXPECT_THROW(editor->SetPoints(std::vector<Files::CurvePoint>(count)), CException) << count;
        EXPECT_EQ(editor->GetNormalisedPoints(), before) << count;
    }
    try
    {
        editor->SetPoints(Ramp(33));
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "Velocity curve editor - Trying to load too many points");
    }
    // Values are clamped to the editor and read with y upwards.
    editor->SetPoints({{-1.0f, 2.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}});
    ASSERT_EQ(editor->GetNumPoints(), 3u);
    EXPECT_EQ(editor->GetCorner(0), juce::Point<int>(0, 0));
    EXPECT_EQ(editor->GetCorner(1), juce::Point<int>(80, 30));
    EXPECT_EQ(editor->GetCorner(2), juce::Point<int>(160, 60));
}

TEST_F(LegacyVelocityCurves, APlayedNoteDrawsAFadingLineFromTheCurve)
{
    auto editor = Make200x100();
    generator.mParams[1060].mValue = 1.5f;
    editor->UpdateFromParam(1060);
    EXPECT_FALSE(editor->IsFading()) << "1.5 is no velocity";
    generator.mParams[1060].mValue = 0.5f;
    editor->UpdateFromParam(1060);
    ASSERT_TRUE(editor->IsFading());
    auto line = editor->GetHitLine(60);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->mX, 100);
    EXPECT_FLOAT_EQ(line->mY, 50.0f);
    EXPECT_EQ(line->mAlpha, 255);
    editor->timerCallback();
    EXPECT_EQ(editor->GetHitLine(60)->mAlpha, 242);
    for (int tick = 0; tick < 19; ++tick)
        editor->timerCallback();
    EXPECT_FALSE(editor->GetHitLine(60).has_value());
    EXPECT_FALSE(editor->IsFading());
}

TEST_F(LegacyVelocityCurves, EditsWriteTheWholeCurveAndCountsAreHeldToTheParameters)
{
    auto editor = Make200x100(6);
    EXPECT_EQ(editor->GetMaxPoints(), 3);
    generator.mWrites.clear();
    generator.mValueNotifies.clear();
    editor->mouseDown(
        MakeMouseEvent(*editor, {100.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier, {100.0f, 50.0f}));
    ASSERT_EQ(editor->GetNumPoints(), 3u);
    ASSERT_FALSE(generator.mValueNotifies.empty());
    EXPECT_EQ(std::count(generator.mValueNotifies.begin(), generator.mValueNotifies.end(), true), 0)
        << "the curve is written without the notify flag";
    EXPECT_EQ(editor->GetCorner(1), juce::Point<int>(80, 30)) << "centred on the click";
    EXPECT_EQ(WritesTo(kCount), (std::vector<float>{1.0f}));
    EXPECT_EQ(WritesTo(kFirstPair + 2), (std::vector<float>{0.5f}));
    EXPECT_EQ(WritesTo(kFirstPair + 3), (std::vector<float>{0.5f}));
    EXPECT_TRUE(editor->IsModified());
    // A fourth point does not fit the three pairs; the press still sends the curve.
    generator.mWrites.clear();
    editor->mouseDown(MakeMouseEvent(*editor, {60.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier, {60.0f, 50.0f}));
    EXPECT_EQ(editor->GetNumPoints(), 3u);
    EXPECT_EQ(WritesTo(kCount), (std::vector<float>{1.0f}));
    generator.mWrites.clear();
    editor->mouseDown(MakeMouseEvent(*editor, {60.0f, 50.0f}, juce::ModifierKeys::rightButtonModifier, {60.0f, 50.0f}));
    EXPECT_TRUE(generator.mWrites.empty()) << "a right press on the background writes nothing";
    // A count parameter above the pairs builds no more points than they hold.
    generator.mParams[kCount].mIndex = 5;
    editor->UpdateFromParam(kCount);
    EXPECT_EQ(editor->GetNumPoints(), 3u);
    // A right click on an end point removes nothing, on the middle one removes it.
    auto* middle = dynamic_cast<DeclarativeUI::SmartComponent*>(editor->getChildComponent(2));
    ASSERT_NE(middle, nullptr);
    middle->mouseDown(MakeMouseEvent(*middle, {1.0f, 1.0f}, juce::ModifierKeys::rightButtonModifier, {1.0f, 1.0f}));
    EXPECT_EQ(editor->GetNumPoints(), 2u);
}

// ---- Curve files ----

TEST(VelocityCurveFiles, WriteReadRoundTripWithSixDecimals)
{
    const std::string text = Files::CurveText({{0.0f, 0.0f}, {0.25f, 1.0f}});
    EXPECT_NE(text.find("x=\"0.000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("x=\"0.250000\" y=\"1.000000\""), std::string::npos) << text;
    const auto read = Files::ReadCurveText(text, "t");
    EXPECT_EQ(read.mStatus, Files::ReadStatus::kRead);
    EXPECT_EQ(read.mPoints, (std::vector<Files::CurvePoint>{{0.0f, 0.0f}, {0.25f, 1.0f}}));
}

TEST(VelocityCurveFiles, ReaderCases)
{
    struct Case
    {
        std::string mText;
        Files::ReadStatus mStatus;
        size_t mPoints;
    };
    const std::vector<Case> cases = {
        {"<rootnode><velocity-curve-point x=\" 0.5abc\" y=\"+1\"/><other/></rootnode>", Files::ReadStatus::kRead, 1},
        {"<rootnode><velocity-curve-point x=\"0.5\"/></rootnode>", Files::ReadStatus::kIncompletePoint, 0},
        {"<other/>", Files::ReadStatus::kNoDocument, 0},
        {"", Files::ReadStatus::kNoDocument, 0},
    };
    for (const Case& c : cases)
    {
        const auto read = Files::ReadCurveText(c.mText, "t");
        EXPECT_EQ(read.mStatus, c.mStatus) << c.mText;
        EXPECT_EQ(read.mPoints.size(), c.mPoints) << c.mText;
    }
    EXPECT_FLOAT_EQ(Files::ReadCurveText(cases[0].mText, "t").mPoints[0].mX, 0.5f);
    for (const char* bad : {"a", "nan", "inf", ""})
        EXPECT_THROW(Files::ReadCurveText(
                         "<rootnode><velocity-curve-point x=\"" + std::string(bad) + "\" y=\"0\"/></rootnode>", "t"),
                     CException)
            << bad;
    // Of any length: blanks around the document change nothing.
    const std::string padded = std::string(size_t{1} << 20, ' ') + cases[0].mText;
    EXPECT_EQ(Files::ReadCurveText(padded, "t").mPoints.size(), cases[0].mPoints);
}

TEST(VelocityCurveFiles, ListingLoadingSavingAndDeletingStayInTheirFolders)
{
    Testing::TempFolder folder("vel");
    const std::string root = folder.Path().string() + "/";
    std::filesystem::create_directories(folder / "User");
    // Without "Factory" nothing is listed, even with user curves.
    std::ofstream(folder / "User" / "Mine.vel") << Files::CurveText({{0, 0}, {1, 1}});
    EXPECT_TRUE(Files::ListCurves(root).empty());
    std::filesystem::create_directories(folder / "Factory");
    std::ofstream(folder / "Factory" / "Soft.vel") << Files::CurveText({{0, 0}, {1, 0.5f}});
    std::ofstream(folder / "Factory" / "Soft.VEL") << "x";
    std::ofstream(folder / "Factory" / "notes.txt") << "x";
    std::ofstream(folder / "Factory" / "Soft.vel.bak") << "x";
    const auto entries = Files::ListCurves(root);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mName, "Soft");
    EXPECT_FALSE(entries[0].mUser);
    EXPECT_EQ(entries[1].mName, "Mine");
    EXPECT_TRUE(entries[1].mUser);
    EXPECT_EQ(Files::FindCurveFile(root, entries[0]), (folder / "Factory" / "Soft.vel").string());

    for (const char* refused : {"", "../x", "a/b", ".."})
    {
        EXPECT_FALSE(Files::SaveUserCurve(root, refused, {{0, 0}, {1, 1}})) << refused;
        EXPECT_FALSE(Files::DeleteUserCurve(root, refused)) << refused;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "x.vel"));
    EXPECT_TRUE(Files::SaveUserCurve(root, "Hard", {{0, 0}, {1, 1}}));
    EXPECT_EQ(Files::ReadCurveFile((folder / "User" / "Hard.vel").string()).mPoints.size(), 2u);
    // Deletion takes only the user curve of that name.
    EXPECT_FALSE(Files::DeleteUserCurve(root, "Soft"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Factory" / "Soft.vel"));
    EXPECT_TRUE(Files::DeleteUserCurve(root, "Mine"));
    EXPECT_FALSE(std::filesystem::exists(folder / "User" / "Mine.vel"));
}
