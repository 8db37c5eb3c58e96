// The file browser over a generated bank of 10,000 files in 100 folders (one in ten of another
// extension, and ten empty folders): the whole RefreshData (scan, prune, sort, the columns filled)
// followed by a paint of its columns; goal under 150 ms. The baseline, x_WalkFolders, only walks the
// same folders and counts the accepted files, in the same run. Run by hand in a Release tree.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBFileBrowser.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBNeutralWidget.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr size_t kAccepted = 9000;

class GeneratedBank
{
public:
    GeneratedBank() : mBase(fs::temp_directory_path() / ("mcbbrowserbench-" + std::to_string(getpid())))
    {
        for (int folder = 0; folder < kFolders; ++folder)
        {
            const fs::path path = mBase / "Bank" / ("Folder " + std::to_string(folder));
            fs::create_directories(path);
            for (int file = 0; file < kFilesPerFolder; ++file)
                std::ofstream(path / ("Loop " + std::to_string(file) + (file % 10 == 7 ? ".txt" : ".wav"))) << "RIFF";
        }
        for (int empty = 0; empty < 10; ++empty)
            fs::create_directories(mBase / "Bank" / ("Empty " + std::to_string(empty)));
    }
    ~GeneratedBank()
    {
        std::error_code ignored;
        fs::remove_all(mBase, ignored);
    }
    std::string Base() const { return mBase.string() + "/"; }

private:
    fs::path mBase;
};

const GeneratedBank& Bank()
{
    static const GeneratedBank sBank;
    return sBank;
}

class BenchBrowser : public JuceVelmoraLib::Testing::MCBNeutralWidget<MCBFileBrowser>
{
protected:
    void EmitNamedSignal(const std::string&, const std::string&) override {}
    void WriteTextParameter(const std::string&, const std::string&, bool) override {}
    std::optional<std::string> ReadTextParameter(const std::string&) const override { return std::nullopt; }
};

// A template as the builder makes it: created, placed, its attributes applied, built.
template <class Widget>
std::unique_ptr<Widget> Build(const std::string& inXml, int inWidth, int inHeight, DeclarativeUI::SShared& ioShared,
                              std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>>& ioDocuments)
{
    ioDocuments.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
    const auto& node = *ioDocuments.back()->GetFirstElement();
    auto widget = Widget::Create(node, std::string(xml_tools::NameOf(node)), ioShared);
    widget->setBounds(0, 0, inWidth, inHeight);
    DeclarativeUI::SmartComponent::SetAttributes(&node, *widget, ioShared);
    widget->setBounds(0, 0, inWidth, inHeight);
    widget->InitAfterBuild();
    return widget;
}

void RefreshAndPaint(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CLog::GetInstance().SetConsoleOutput(false);
    DeclarativeUI::SShared shared{nullptr, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    BenchBrowser browser;
    browser.SetTemplates(
        Build<MCBBrowserListContainer>(R"(<MCBBrowserlistcontainer name="Column" x="0" y="0" w="150" h="600"/>)", 150,
                                       600, shared, documents),
        Build<MCBBrowserItem>(
            R"(<MCBBrowsertextitem name="Row" x="0" y="0" w="150" h="20" list-names="Column" text-color="FFE0E0E0" )"
            R"(bg-color="FF30343A" bg-active-color="FF2060C0"/>)",
            150, 20, shared, documents));
    browser.Configure(Bank().Base(), {"Bank"}, MCBFileTree::MakeFilter({".wav"}, ""), "");
    juce::Image view(juce::Image::ARGB, 300, 600, true);
    for (auto _ : ioState)
    {
        browser.RefreshData();
        juce::Graphics graphics(view);
        for (size_t column = 0; column < browser.GetVisibleColumnCount(); ++column)
        {
            juce::Graphics::ScopedSaveState state(graphics);
            graphics.setOrigin(static_cast<int>(column) * 150, 0);
            browser.GetOrCreateList(column)->paintEntireComponent(graphics, false);
        }
        benchmark::DoNotOptimize(view.getPixelAt(10, 10));
        std::vector<MCBTreeNode*> leaves;
        browser.GetTree()->CollectLeaves(leaves);
        if (leaves.size() != kAccepted || browser.GetTree()->GetNumChildren() != kFolders)
            ioState.SkipWithError("wrong tree");
    }
}

void x_WalkFolders(benchmark::State& ioState)
{
    const fs::path bank = fs::path(Bank().Base()) / "Bank";
    for (auto _ : ioState)
    {
        size_t accepted = 0;
        for (const auto& entry : fs::recursive_directory_iterator(bank))
            accepted += entry.is_regular_file() && entry.path().extension() == ".wav" ? 1 : 0;
        if (accepted != kAccepted)
            ioState.SkipWithError("wrong count");
    }
}

} // namespace

BENCHMARK(RefreshAndPaint)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(x_WalkFolders)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
