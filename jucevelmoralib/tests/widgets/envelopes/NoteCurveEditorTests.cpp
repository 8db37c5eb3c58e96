// The note curve editor: the 384-byte shape record read defensively, the shape and per-note table
// written on edits, the note markers' fade, and its look.

#include "jucevelmoralib/src/widgets/envelopes/NoteCurveEditor.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace Velmora;
using JuceVelmoraLib::NoteCurveEditor;
using JuceVelmoraLib::NoteCurveGuiData;
using ::testing::HasSubstr;

namespace {

// A shape record as bytes: the count, then times, levels and tensions (little-endian floats).
std::vector<char> ShapeBytes(uint32_t inCount, const std::vector<std::array<float, 2>>& inPoints,
                             const std::vector<float>& inTensions = {}, size_t inSize = NoteCurveGuiData::kSize)
{
    std::vector<char> bytes(inSize, 0);
    const auto put = [&bytes](size_t inOffset, const void* inValue)
    {
        if (inOffset + 4 <= bytes.size())
            std::memcpy(bytes.data() + inOffset, inValue, 4);
    };
    put(0, &inCount);
    for (size_t i = 0; i < inPoints.size(); ++i)
    {
        put(4 + 4 * i, &inPoints[i][0]);
        put(132 + 4 * i, &inPoints[i][1]);
    }
    for (size_t i = 0; i < inTensions.size(); ++i)
        put(260 + 4 * i, &inTensions[i]);
    return bytes;
}

class NoteCurve : public Testing::EnvelopeFixture
{
protected:
    NoteCurve()
    {
        for (int n = 0; n < 128; ++n)
            Declare("N" + std::to_string(n));
        Declare("Shape");
        Param("Shape").mDataSize = NoteCurveGuiData::kSize;
        Param("Shape").mData = ShapeBytes(2, {{0.0f, 0.0f}, {1.0f, 1.0f}});
        Declare("Table");
        Param("Table").mDataSize = NoteCurveEditor::kTableSize;
    }

    static std::string Xml(const std::string& inAttributes, bool inWithTable = true)
    {
        std::string xml =
            "<notecurveeditor segment-color=\"FF40C0F0\" max-points=\"8\" widgets-scale=\"0.5\" " + inAttributes + ">";
        for (int n = 0; n < 128; ++n)
            xml += "<multiple_params param=\"N" + std::to_string(n) + "\"/>";
        xml += "<multiple_params param=\"Shape\"/>";
        if (inWithTable)
            xml += "<multiple_params param=\"Table\"/>";
        return xml + "</notecurveeditor>";
    }

    std::unique_ptr<NoteCurveEditor> Editor(const std::string& inAttributes = {}, int inWidth = 381, int inHeight = 160)
    {
        return Make<NoteCurveEditor>(Xml(inAttributes), inWidth, inHeight);
    }

    std::vector<std::string> DataWrites(const std::string& inName) const
    {
        std::vector<std::string> writes;
        const std::string prefix = "data " + std::to_string(Id(inName)) + " ";
        for (const std::string& write : generator.mWrites)
            if (write.rfind(prefix, 0) == 0)
                writes.push_back(write.substr(prefix.size()));
        return writes;
    }
    void Receive(NoteCurveEditor& ioEditor, std::vector<char> inBytes)
    {
        Param("Shape").mData = std::move(inBytes);
        ioEditor.UpdateFromParam(Id("Shape"));
    }
};

} // namespace

TEST_F(NoteCurve, ParameterCountFollowsSendToProcessor)
{
    struct Case
    {
        std::string mAttributes;
        bool mWithTable;
        std::string mError;
    };
    for (const Case& c :
         {Case{"", false, "Note curve editor - Wrong number of parameters"}, Case{"send-to-processor=\"0\"", false, ""},
          Case{"send-to-processor=\"1\"", true, ""},
          Case{"send-to-processor=\"1\"", false, "Note curve editor - Wrong number of parameters"},
          // The expression's value is truncated as a double: just below 1 is 0, and a value
          // beyond every integer still counts as above 0.
          Case{"send-to-processor=\"0.99999999\"", false, ""}, Case{"send-to-processor=\"1e30\"", true, ""}})
    {
        SCOPED_TRACE(c.mAttributes);
        EXPECT_EQ(BuildError(Xml(c.mAttributes, c.mWithTable)), c.mError);
    }
    std::string tooMany = Xml("");
    tooMany.replace(tooMany.find("max-points=\"8\""), 14, "max-points=\"40\"");
    EXPECT_THAT(BuildError(tooMany), HasSubstr("max-points"));
}

TEST_F(NoteCurve, RecordsAreRepairedOrRefused)
{
    bool repaired = false;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto bytes = ShapeBytes(500, {{nan, 3.0f}, {-1.0f, 0.5f}}, {5000.0f, nan});
    auto data = NoteCurveGuiData::Decode(bytes.data(), bytes.size(), 8, 10.0f, repaired);
    ASSERT_TRUE(data.has_value());
    EXPECT_FALSE(repaired);
    EXPECT_EQ(data->mCount, 8u);
    EXPECT_EQ(data->mTimes[0], 0.0f);
    EXPECT_EQ(data->mLevels[0], 1.0f);
    EXPECT_EQ(data->mTimes[1], 0.0f);
    EXPECT_EQ(data->mTensions[0], 10.0f);
    EXPECT_EQ(data->mTensions[1], 0.0f);

    bytes = ShapeBytes(1, {});
    data = NoteCurveGuiData::Decode(bytes.data(), bytes.size(), 8, 10.0f, repaired);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(repaired);
    EXPECT_EQ(data->mCount, 2u);

    for (size_t size : {size_t{0}, size_t{383}, size_t{385}, size_t{512}})
    {
        bytes = ShapeBytes(3, {}, {}, size);
        EXPECT_FALSE(NoteCurveGuiData::Decode(bytes.data(), bytes.size(), 8, 10.0f, repaired).has_value()) << size;
    }
    // Encoding and decoding a valid record gives it back.
    NoteCurveGuiData shape;
    shape.mCount = 3;
    shape.mTimes = {0.0f, 0.25f, 1.0f};
    shape.mLevels = {0.5f, 0.75f, 0.0f};
    shape.mTensions = {-3.0f, 2.0f};
    const auto encoded = shape.Encode();
    data = NoteCurveGuiData::Decode(encoded.data(), encoded.size(), 8, 10.0f, repaired);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->Encode(), encoded);
}

TEST_F(NoteCurve, CorruptedCountLoadsTwoPointsAndLogsOnce)
{
    auto editor = Editor();
    Testing::LogCapture log;
    Receive(*editor, ShapeBytes(1, {{0.0f, 0.2f}, {1.0f, 0.8f}}));
    EXPECT_EQ(editor->GetNumPoints(), 2);
    int corrupted = 0;
    for (const std::string& message : log.Messages())
        corrupted += message.find("Note curve editor : corrupted preset data") != std::string::npos ? 1 : 0;
    EXPECT_EQ(corrupted, 1);
    // A record of the wrong size changes nothing.
    Receive(*editor, ShapeBytes(3, {{0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.8f}}, {}, 100));
    EXPECT_EQ(editor->GetNumPoints(), 2);
}

TEST_F(NoteCurve, ReceivedShapeRebuildsThePoints)
{
    auto editor = Editor();
    Receive(*editor, ShapeBytes(4, {{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}}, {0.0f, 5.0f, -10.0f}));
    ASSERT_EQ(editor->GetNumPoints(), 4);
    EXPECT_EQ(editor->CentreOf(1).x, static_cast<int>(381 * 0.25f));
    // Level 1 is the bottom: the centre sits half a point above it.
    EXPECT_EQ(editor->CentreOf(1).y, 160 - 16);
    EXPECT_FLOAT_EQ(editor->GetCurves()[1], 0.75f);
    EXPECT_FLOAT_EQ(editor->GetCurves()[2], 0.0f);
}

TEST_F(NoteCurve, EditsWriteTheShapeAndTheTable)
{
    auto editor = Editor();
    generator.mWrites.clear();
    ASSERT_GE(editor->InsertPoint(190, 80, 0.5f, 0.5f, true), 0);
    ASSERT_FALSE(DataWrites("Shape").empty());
    const std::string shape = DataWrites("Shape").back();
    EXPECT_EQ(shape.size(), 2 * NoteCurveGuiData::kSize);
    EXPECT_EQ(shape.substr(0, 8), "03000000");
    ASSERT_FALSE(DataWrites("Table").empty());
    EXPECT_EQ(DataWrites("Table").back().size(), 2 * NoteCurveEditor::kTableSize);

    auto silent = Editor("send-to-processor=\"0\"");
    generator.mWrites.clear();
    silent->InsertPoint(190, 80, 0.5f, 0.5f, true);
    EXPECT_FALSE(DataWrites("Shape").empty());
    EXPECT_TRUE(DataWrites("Table").empty());
}

TEST_F(NoteCurve, StraightShapeGivesALinearTableEndingAtTheLastPoint)
{
    auto editor = Editor();
    const std::array<float, 128> table = editor->SampleTable();
    // Centres run from 16 to 144 pixels down: 1 - 16 / 160 to 1 - 144 / 160.
    EXPECT_NEAR(table[0], 0.9f, 1e-4f);
    EXPECT_NEAR(table[127], 0.1f, 1e-4f);
    for (size_t n = 1; n < 128; ++n)
        EXPECT_LT(table[n], table[n - 1]) << n;
    EXPECT_NEAR(table[64], 0.5f, 0.01f);
}

TEST_F(NoteCurve, NoteMarkersFlashAndFade)
{
    struct Case
    {
        float mValue;
        int mCounter;
        int mHeight;
    };
    auto editor = Editor();
    for (const auto& [note, c] :
         std::vector<std::pair<int, Case>>{{10, {0.0f, 0, 0}}, {20, {0.5f, 20, 0}}, {30, {1.0f, 20, 160}}})
    {
        SetValue("N" + std::to_string(note), c.mValue);
        editor->UpdateFromParam(Id("N" + std::to_string(note)));
        EXPECT_EQ(editor->GetFlashCounters()[static_cast<size_t>(note)], c.mCounter) << note;
        EXPECT_EQ(editor->GetFlashHeights()[static_cast<size_t>(note)], c.mHeight) << note;
    }
    EXPECT_TRUE(editor->IsFading());
    for (int tick = 0; tick < 19; ++tick)
        editor->timerCallback();
    EXPECT_TRUE(editor->IsFading());
    editor->timerCallback();
    EXPECT_FALSE(editor->IsFading());
    EXPECT_EQ(editor->GetFlashCounters()[30], 0);
}

TEST_F(NoteCurve, Picture)
{
    Testing::PinTestFonts();
    auto editor = Editor("draw-glow=\"false\" text-color=\"FFE0E0E0\"", 254, 120);
    Receive(*editor, ShapeBytes(3, {{0.0f, 0.1f}, {0.4f, 0.8f}, {1.0f, 0.3f}}, {-4.0f, 3.0f}));
    SetValue("N60", 1.0f);
    editor->UpdateFromParam(Id("N60"));
    for (int tick = 0; tick < 8; ++tick)
        editor->timerCallback();
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*editor, "note-curve-editor"));
}
