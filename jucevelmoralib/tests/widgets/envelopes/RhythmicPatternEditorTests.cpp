// The rhythmic pattern editor: steps collected from the tree, the 17-byte pattern written on clicks
// and length changes, and received patterns checked against the record and the length list.

#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/envelopes/RhythmicPatternEditor.h"
#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora;
using JuceVelmoraLib::Button;
using JuceVelmoraLib::RhythmicPatternEditor;
using Testing::MakeMouseEvent;

namespace {

class RhythmicPattern : public Testing::EnvelopeFixture
{
protected:
    RhythmicPattern()
    {
        Declare("Pat");
        Param("Pat").mDataSize = 17;
        Declare("Len");
        Param("Len").mItems = {"4", "8", "16"};
    }

    static std::string Xml(const std::string& inParams)
    {
        return "<rhythmic-pattern-editor>" + inParams + "</rhythmic-pattern-editor>";
    }
    static std::string BothParams()
    {
        return "<multiple_params param=\"Pat\" title=\"pattern\"/><multiple_params param=\"Len\" title=\"length\"/>";
    }

    // An editor with inSteps step buttons, half of them one level down inside a group.
    std::unique_ptr<RhythmicPatternEditor> Editor(int inSteps = 20)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(Xml(BothParams()))));
        auto widget = DeclarativeUI::CreateEnvelopeEditorWidget(*documents.back()->GetFirstElement(),
                                                                "rhythmic-pattern-editor", "Pattern", shared);
        auto* editor = dynamic_cast<RhythmicPatternEditor*>(widget.release());
        EXPECT_NE(editor, nullptr);
        // Children as the builder adds them: shown, and kept in the element's child list.
        const auto adopt =
            [](DeclarativeUI::SmartComponent& ioParent, std::unique_ptr<DeclarativeUI::SmartComponent> inChild)
        {
            ioParent.addAndMakeVisible(*inChild);
            ioParent.AddSmartChild(std::move(inChild));
        };
        editor->setSize(400, 40);
        mButtons.clear();
        auto groupOwned = std::make_unique<DeclarativeUI::SmartComponent>("Group");
        auto* group = groupOwned.get();
        group->setSize(200, 20);
        for (int i = 0; i < inSteps; ++i)
        {
            auto buttonOwned = std::make_unique<Button>("Step" + std::to_string(i), true);
            auto* button = buttonOwned.get();
            mButtons.push_back(button);
            adopt(i < inSteps / 2 ? *editor : *group, std::move(buttonOwned));
        }
        adopt(*editor, std::move(groupOwned));
        // The stacking order is not the step order.
        if (!mButtons.empty())
            mButtons.front()->toFront(false);
        editor->InitAfterBuild();
        return std::unique_ptr<RhythmicPatternEditor>(editor);
    }

    void ChooseLength(RhythmicPatternEditor& ioEditor, int inItem)
    {
        SetIndex("Len", inItem);
        ioEditor.UpdateFromParam(Id("Len"));
    }
    void Click(RhythmicPatternEditor& ioEditor, int inStep)
    {
        Button& button = *mButtons[static_cast<size_t>(inStep)];
        button.SetToggled(!button.IsToggled());
        ioEditor.onSmartComponentClicked(&button, MakeMouseEvent(button, {2.0f, 2.0f}));
    }
    // The data writes to the pattern, each as its bytes.
    std::vector<std::vector<uint8_t>> PatternWrites() const
    {
        std::vector<std::vector<uint8_t>> writes;
        const std::string prefix = "data " + std::to_string(Id("Pat")) + " ";
        for (const std::string& write : generator.mWrites)
            if (write.rfind(prefix, 0) == 0)
            {
                std::vector<uint8_t> bytes;
                for (size_t i = prefix.size(); i + 1 < write.size(); i += 2)
                    bytes.push_back(static_cast<uint8_t>(std::stoi(write.substr(i, 2), nullptr, 16)));
                writes.push_back(bytes);
            }
        return writes;
    }

    // Owned by the editor's child lists.
    std::vector<Button*> mButtons;
};

} // namespace

TEST_F(RhythmicPattern, StepsAreEveryButtonOfTheTreeInOrder)
{
    auto editor = Editor(6);
    ASSERT_EQ(editor->GetStepButtons().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(editor->GetStepButtons()[i], mButtons[i]) << i;
    EXPECT_EQ(editor->GetAllowedLengths(), (std::vector<uint8_t>{4, 8, 16}));
}

TEST_F(RhythmicPattern, ClickInsideTheLengthWritesSeventeenBytes)
{
    auto editor = Editor();
    ChooseLength(*editor, 1);
    generator.mWrites.clear();
    Click(*editor, 3);
    const auto writes = PatternWrites();
    ASSERT_EQ(writes.size(), 1u);
    std::vector<uint8_t> expected(17, 0);
    expected[0] = 8;
    expected[4] = 1;
    EXPECT_EQ(writes[0], expected);
}

TEST_F(RhythmicPattern, ClickBeyondTheLengthWaitsForTheNextWrite)
{
    auto editor = Editor();
    ChooseLength(*editor, 1);
    generator.mWrites.clear();
    Click(*editor, 10);
    EXPECT_TRUE(PatternWrites().empty());
    ChooseLength(*editor, 2);
    ASSERT_EQ(PatternWrites().size(), 1u);
    EXPECT_EQ(PatternWrites()[0][0], 16);
    EXPECT_EQ(PatternWrites()[0][11], 1);
}

TEST_F(RhythmicPattern, LengthChoiceWritesAndEnablesTheActiveSteps)
{
    auto editor = Editor();
    ChooseLength(*editor, 2);
    ASSERT_EQ(PatternWrites().size(), 1u);
    EXPECT_EQ(PatternWrites().back()[0], 16);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(mButtons[i]->isEnabled(), i < 16) << i;
    ChooseLength(*editor, 0);
    EXPECT_EQ(PatternWrites().back()[0], 4);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(mButtons[i]->isEnabled(), i < 4) << i;
    // The same length again writes nothing.
    ChooseLength(*editor, 0);
    EXPECT_EQ(PatternWrites().size(), 2u);
    // An index the list does not have is ignored.
    ChooseLength(*editor, 7);
    EXPECT_EQ(PatternWrites().size(), 2u);
    EXPECT_EQ(editor->GetPattern().Length(), 4);
}

TEST_F(RhythmicPattern, ReceivedPatternsRefreshStepsAndTheLength)
{
    struct Case
    {
        size_t mSize;
        uint8_t mLength;
        float mLengthValue;
    };
    for (const Case& c : {Case{17, 8, 0.5f}, Case{17, 12, 1.0f}, Case{200, 16, 1.0f}})
    {
        SCOPED_TRACE(c.mSize);
        auto editor = Editor();
        std::vector<char> bytes(c.mSize, 0);
        bytes[0] = static_cast<char>(c.mLength);
        bytes[1] = 1;
        bytes[2] = 2; // not 1: off
        bytes[3] = 1;
        for (size_t i = 17; i < c.mSize; ++i)
            bytes[i] = 1;
        Param("Pat").mData = bytes;
        generator.mWrites.clear();
        editor->UpdateFromParam(Id("Pat"));
        EXPECT_TRUE(mButtons[0]->IsToggled());
        EXPECT_FALSE(mButtons[1]->IsToggled());
        EXPECT_TRUE(mButtons[2]->IsToggled());
        // A 17-byte value refreshes buttons 0 to 15 only; a longer block is read up to the record's 64 steps.
        EXPECT_EQ(mButtons[16]->IsToggled(), c.mSize > 17);
        ASSERT_FALSE(WritesTo("Len").empty());
        EXPECT_FLOAT_EQ(WritesTo("Len").back(), c.mLengthValue);
        EXPECT_EQ(editor->GetPattern().Length(), c.mLength);
    }
}

TEST_F(RhythmicPattern, ItemTextsGiveTheLowByteOfTheirLeadingNumber)
{
    for (const auto& [text, length] :
         std::vector<std::pair<std::string, std::optional<uint8_t>>>{{"4 steps", 4},
                                                                     {"300", 44},
                                                                     {"  +16", 16},
                                                                     {"99999999999999999999", 255},
                                                                     {"x4", std::nullopt},
                                                                     {"", std::nullopt}})
        EXPECT_EQ(RhythmicPatternEditor::LengthOfItemText(text), length) << text;
}

TEST_F(RhythmicPattern, ConstructionRefusesBadParameters)
{
    struct Case
    {
        std::string mParams;
        std::string mError;
    };
    const std::string length = "<multiple_params param=\"Len\" title=\"length\"/>";
    Declare("Plain");
    Declare("Words");
    Param("Words").mItems = {"four", "8"};
    for (const Case& c :
         {Case{length, "Pattern: Missing required parameter ."},
          Case{BothParams() + "<multiple_params param=\"Len\" title=\"speed\"/>",
               "Pattern : unsupported parameter speed"},
          Case{"<multiple_params param=\"Plain\" title=\"pattern\"/>" + length,
               "[RhythmicPatternEditor] Pattern: needs to have a data parameter"},
          Case{"<multiple_params param=\"Pat\" title=\"pattern\"/><multiple_params param=\"Plain\" title=\"length\"/>",
               "[RhythmicPatternEditor] Pattern: needs to have a discrete parameter for the pattern length"},
          Case{"<multiple_params param=\"Pat\" title=\"pattern\"/><multiple_params param=\"Words\" title=\"length\"/>",
               "[RhythmicPatternEditor] Pattern: the length parameter must have integer discrete values"}})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(Xml(c.mParams))));
        std::string error;
        try
        {
            DeclarativeUI::CreateEnvelopeEditorWidget(*documents.back()->GetFirstElement(), "rhythmic-pattern-editor",
                                                      "Pattern", shared);
        }
        catch (const CException& inError)
        {
            error = inError.GetText();
        }
        EXPECT_EQ(error, c.mError) << c.mParams;
    }
}
