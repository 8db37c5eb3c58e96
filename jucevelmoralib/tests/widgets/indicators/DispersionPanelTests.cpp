// The dispersion panel's construction rules, its sliders over the chosen data parameter, and the
// text export and import with their refusals.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/src/widgets/indicators/DispersionPanel.h"
#include "jucevelmoralib/src/widgets/indicators/DispersionText.h"
#include "jucevelmoralib/src/widgets/indicators/Led.h"

#include "jucevelmoralib/tests/widgets/indicators/IndicatorTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

std::vector<char> Bytes(const std::vector<float>& inValues)
{
    std::vector<char> bytes(inValues.size() * sizeof(float));
    std::memcpy(bytes.data(), inValues.data(), bytes.size());
    return bytes;
}

std::vector<float> Floats(const std::vector<char>& inBytes)
{
    std::vector<float> values(inBytes.size() / sizeof(float));
    std::memcpy(values.data(), inBytes.data(), values.size() * sizeof(float));
    return values;
}

class Dispersion : public Testing::IndicatorFixture
{
protected:
    // Selection 1 (3 items), data 2..4 (4 voices), LED feedbacks 5..8.
    Dispersion()
    {
        Params().mStoreWrites = true;
        Params().mParams[1] = {"Dispersion_ParameterSelection", {"Cutoff", "Pan", "Tune"}, 0.0f};
        for (uint32_t id : {2u, 3u, 4u})
        {
            Params().mParams[id] = {"Disp" + std::to_string(id), {}, 0.0f, 0.0f, 16};
            Params().mParams[id].mData = Bytes({0.0f, 0.0f, 0.0f, 0.0f});
        }
        for (uint32_t id = 5; id <= 9; ++id)
            Params().mParams[id] = {"Led" + std::to_string(id), {}, 0.0f};
    }
    std::string Xml(const std::string& inName, int inCount, const std::string& inVoices = R"(nb-voices="4")")
    {
        std::string params;
        for (int id = 1; id <= inCount; ++id)
        {
            const std::string name = Params().mParams[static_cast<uint32_t>(id)].mName;
            params += "<multiple_params param=\"" + name + "\" title=\"" + name + "\"/>";
        }
        return "<dispersion_panel title=\"" + inName + R"(" x="0" y="0" w="700" h="200" )" + inVoices + ">" + params +
               "</dispersion_panel>";
    }
    DispersionPanel& Make(int inCount = 4)
    {
        const std::string name = "D" + std::to_string(++made);
        Build(Xml(name, inCount));
        return Get<DispersionPanel>(name);
    }
    int made = 0;
};

TEST_F(Dispersion, ConstructionCounts)
{
    auto& plain = Make(4);
    EXPECT_TRUE(plain.GetLeds().empty());
    EXPECT_EQ(plain.GetSliders().size(), 4u);
    EXPECT_EQ(plain.GetSliders()[2]->getName(), "Dispersion_Voice_2");
    auto& lit = Make(8);
    ASSERT_EQ(lit.GetLeds().size(), 4u);
    EXPECT_EQ(lit.GetLeds()[1]->GetMainParamId(), 6u);
    EXPECT_EQ(lit.GetLeds()[1]->getBounds(), juce::Rectangle<int>(410, 120, 70, 70));
    EXPECT_EQ(
        BuildError(Xml("bad", 5)),
        "[DispersionPanel] Dispersion panel must define as many parameter as the number of discrete value of "
        "Dispersion_ParameterSelection + 1. It can also defines nb-voices extra parameters for voice led feedbacks");
    {
        // Without the selection's name its look-up misses, logged as the parameter list's own miss.
        Testing::LogCapture log;
        const std::string unnamed = R"(<dispersion_panel title="unnamed" x="0" y="0" w="700" h="200" nb-voices="4">
                <multiple_params param="Disp2" title="Disp2"/><multiple_params param="Disp3" title="Disp3"/>
            </dispersion_panel>)";
        EXPECT_EQ(
            BuildError(unnamed),
            "[DispersionPanel] Dispersion panel must define a discrete parameter named Dispersion_ParameterSelection");
        EXPECT_TRUE(log.Contains("Cannot find index -1 on the parameter controller list (size:2)"));
    }
    // The voice count is a number like the others: an expression over the constants, from the
    // element or its style.
    builder.GetShared().GetDoubleConstants()["VOICES"] = 2.0;
    const auto style = xml_tools::ParseString(R"(<s nb-voices="4"/>)");
    builder.GetShared().GetStyles()["S"] = style.GetFirstElement();
    for (const auto& [voices, name] :
         {std::pair{R"(nb-voices="VOICES*2")", "expression"}, std::pair{R"(predefined-style="S")", "styled"}})
    {
        Build(Xml(name, 8, voices));
        EXPECT_EQ(Get<DispersionPanel>(name).GetLeds().size(), 4u) << voices;
    }
    Params().mParams[1].mItems.clear();
    EXPECT_EQ(
        BuildError(Xml("free", 4)),
        "[DispersionPanel] Dispersion panel must define a discrete parameter named Dispersion_ParameterSelection");
}

TEST_F(Dispersion, SlidersFollowAndWriteTheShownItem)
{
    auto& panel = Make();
    Params().mParams[1].mIndex = 1;
    Params().mParams[1].mValue = 0.5f;
    panel.GetSelection().OnParamChanged(1);
    Params().mParams[3].mData = Bytes({0.5f, -0.25f, 1.0f, 0.0f, 0.75f});
    Params().mWrites.clear();
    panel.OnParamChanged(3);
    EXPECT_FLOAT_EQ(panel.GetSliders()[1]->GetValue(), -0.25f);
    EXPECT_EQ(panel.GetSliders()[1]->GetText(), "-0.250000");
    EXPECT_TRUE(Params().mWrites.empty()) << "the reload writes nothing back";
    panel.GetSliders()[0]->mouseDoubleClick(EventAt(*panel.GetSliders()[0], {5.0f, 5.0f}));
    EXPECT_EQ(Floats(Params().mParams[3].mData), (std::vector<float>{0.0f, -0.25f, 1.0f, 0.0f}))
        << "the one voice zeroed, a float per slider";
    panel.Reset();
    EXPECT_EQ(Floats(Params().mParams[3].mData), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(Dispersion, ExportThenImportRestores)
{
    auto& panel = Make();
    Params().mParams[2].mData = Bytes({0.5f, -1.0f, 0.125f, 0.0f});
    Params().mParams[4].mData = Bytes({-0.5f, 0.25f, 1.0f, 0.75f});
    const std::string text = panel.ExportText();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Disp2 : 0.500000, -1.000000, 0.125000, 0.000000\n");
    const auto folder = std::filesystem::temp_directory_path() / ("dispersion-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "voices.txt").string();
    std::vector<juce::Array<juce::File>> answers{{juce::File(file)}, {juce::File(file)}};
    auto previous = SetFileChooserRunner(
        [&](const FileChooserRequest& inRequest, FileChooserDone inDone)
        {
            EXPECT_EQ(inRequest.mPatterns, "*");
            inDone(answers.front());
            answers.erase(answers.begin());
        });
    panel.Export();
    const auto saved2 = Params().mParams[2].mData;
    const auto saved4 = Params().mParams[4].mData;
    Params().mParams[2].mData = Bytes({0.0f, 0.0f, 0.0f, 0.0f});
    Params().mParams[4].mData = Bytes({0.0f, 0.0f, 0.0f, 0.0f});
    panel.Import();
    SetFileChooserRunner(std::move(previous));
    EXPECT_EQ(Params().mParams[2].mData, saved2);
    EXPECT_EQ(Params().mParams[4].mData, saved4);
    std::filesystem::remove_all(folder);
}

TEST_F(Dispersion, ImportSkipsBadLinesClampsAndReadsFilesOfAnySize)
{
    auto& panel = Make();
    Testing::LogCapture log;
    Params().mWrites.clear();
    panel.ImportText(
        "Disp2 : 0.5, nan?, 1\nDisp3 : 2.5, -7, 0.25, 0.5, 0.75\nUnknown : 1, 1\nDisp4 :  \nno separator\n");
    EXPECT_EQ(Floats(Params().mParams[3].mData), (std::vector<float>{1.0f, -1.0f, 0.25f, 0.5f}))
        << "clamped, at most nb-voices values";
    EXPECT_EQ(Floats(Params().mParams[2].mData), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}))
        << "a bad number skips its line";
    EXPECT_EQ(Params().mWrites.size(), 1u);
    EXPECT_TRUE(log.Contains("import skips line 1 (Disp2)"));
    EXPECT_TRUE(log.Contains("line 4 (Disp4)"));
    const auto folder = std::filesystem::temp_directory_path() / ("dispersion-big-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string big = (folder / "big.txt").string();
    {
        std::ofstream out(big);
        out << std::string(size_t{2} << 20, ' ') << "\nDisp2 : 0.5, 0.5, 0.5, 0.5\n";
    }
    // A file of any size is read: the line after 2 MiB of blanks is imported.
    EXPECT_TRUE(panel.ImportFrom(big));
    EXPECT_EQ(Params().mWrites.size(), 2u);
    EXPECT_EQ(Floats(Params().mParams[2].mData), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    std::filesystem::remove_all(folder);
}

TEST_F(Dispersion, NumbersIgnoreTheCLocale)
{
    EXPECT_EQ(DispersionText::FormatValue(-0.5f), "-0.500000");
    // Each piece is read by std::stof: "-1e-1,1" is one piece (no blank after its comma) that starts
    // with -0.1, and a hexadecimal float is a number.
    const auto parsed = DispersionText::Parse("A : +0.5, -1e-1,1, 0x1p-2\r\n", 8);
    ASSERT_EQ(parsed.mLines.size(), 1u);
    EXPECT_EQ(parsed.mLines[0].mValues, (std::vector<float>{0.5f, -0.1f, 0.25f}));
    EXPECT_EQ(DispersionText::Parse("A : 1e39\n", 8).mLines.size(), 0u) << "beyond a float: std::stof throws";
}

} // namespace
