// The browser panel's result list over 10,000 query results: `RefreshResultList` (the rows made from
// the results, handed to the list, the current preset searched and selected) followed by the first
// paint of the list's 600-pixel view. Goal under 50 ms. The baseline, x_PlainListRefreshAndPaint,
// refreshes and paints the plain result list with as many numbered rows in the same view.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetsResultList.h"

#include "jucevelmoralib/bench/BrowserBenchSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/lists/ListTestSupport.h"

#include "basictools/xml_tools.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace {

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

constexpr int kResults = 10000;
constexpr int kBanks = 40;
constexpr int kWidth = 600;
constexpr int kListHeight = 600;

// The share of the view's pixels the last paint covered: a paint that drew nothing shows as 0.
double PaintedShare(const juce::Image& inView)
{
    int painted = 0;
    for (int y = 0; y < inView.getHeight(); ++y)
        for (int x = 0; x < inView.getWidth(); ++x)
            painted += inView.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    return static_cast<double>(painted) / (inView.getWidth() * inView.getHeight());
}

std::string PanelXml()
{
    const std::string look = Testing::ListLookAttributes();
    return R"(<components><presetbrowser title="Browser" x="0" y="0" w="600" h="640">
                <smartfilledcomponent title="List Packs Filter" x="0" y="620" w="10" h="10" item-h="20"/>
                <smartfilledcomponent title="List Types Filter" x="10" y="620" w="10" h="10" item-h="20"/>
                <presetbrowserresultlistheader title="PRL Header" x="0" y="0" w="600" h="20" )" +
           look + R"(>
                  <button title="PRL Header Favorites Button" x="0" y="0" w="20" h="20"/>
                  <button title="PRL Header Featured Button" x="20" y="0" w="20" h="20"/>
                </presetbrowserresultlistheader>
                <presetbrowserresultlist title="PRL Body" x="0" y="20" w="600" h="600" )" +
           look + R"(/></presetbrowser></components>)";
}

struct Panel : Testing::BenchBrowser
{
    Panel() : BenchBrowser("browserlistbench")
    {
        mRoot.setSize(kWidth, 640);
        mDocument = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(PanelXml()));
        mBuilder.BuildComponentsNode(*mDocument->GetFirstElement(), mRoot, 0);
        mPanel = dynamic_cast<PresetBrowser*>(mBuilder.GetComponent("Browser"));

        // The current preset sits in the middle of the results, so the search walks half of them.
        PresetBrowserModel& model = *mController->GetModel();
        for (int index = 0; index < kResults; ++index)
        {
            ResultRow row;
            row.mId = PresetDataId("Preset " + std::to_string(index), "Bank " + std::to_string(index % kBanks), 0);
            row.mId.mInstrumentKey = 13;
            row.mId.mType = "Pad";
            row.mId.mSoundDesigner = "Designer";
            row.mPresetKey = index + 1;
            row.mFilePath = "/presets/" + row.mId.mBank + "/" + row.mId.mName + ".tpreset";
            model.mResultRows.push_back(row);
        }
        const ResultRow& current = model.mResultRows[kResults / 2];
        mManager.mCurrentPresetId = current.mId;
        model.mCurrentPresetPath = current.mFilePath;
    }
    // The members, and with them the GUI, go before the controller the base holds.
    ~Panel() { mDocument.reset(); }

    Testing::FakeMidiAssignmentManager mMidi;
    DeclarativeUI::SmartComponent mRoot{"root"};
    Testing::WithFakeParameters<DeclarativeUI::UIBuilder> mBuilder{mManager, mMidi, &mRoot, 0};
    std::unique_ptr<xml_tools::XmlDocumentHolder> mDocument;
    PresetBrowser* mPanel = nullptr;
};

void RefreshAndFirstPaint(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Panel panel;
    if (panel.mPanel == nullptr || panel.mPanel->GetResultList() == nullptr)
    {
        ioState.SkipWithError("the panel was not built");
        return;
    }
    PresetBrowserResultList& list = *panel.mPanel->GetResultList();
    juce::Image view(juce::Image::ARGB, kWidth, kListHeight, true, juce::SoftwareImageType());
    for (auto _ : ioState)
    {
        panel.mPanel->RefreshResultList(true);
        juce::Graphics graphics(view);
        list.paintEntireComponent(graphics, false);
        benchmark::DoNotOptimize(view.getPixelAt(10, 10));
    }
    ioState.counters["rows"] = static_cast<double>(list.GetNumRows());
    ioState.counters["painted"] = PaintedShare(view);
    ioState.counters["selected"] = list.GetSelection().empty() ? -1.0 : list.GetSelection().front();
}

void x_PlainListRefreshAndPaint(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Testing::TestList list(Testing::MakeListInfos());
    list.setBounds(0, 0, kWidth, kListHeight);
    list.SetTextColour(juce::Colour(0xFFFFFFFFu));
    list.InitAfterBuild();
    juce::Image view(juce::Image::ARGB, kWidth, kListHeight, true, juce::SoftwareImageType());
    for (auto _ : ioState)
    {
        list.SetNumberedRows(kResults);
        list.SetSelectedRows({kResults / 2}, true);
        juce::Graphics graphics(view);
        list.paintEntireComponent(graphics, false);
        benchmark::DoNotOptimize(view.getPixelAt(10, 10));
    }
    ioState.counters["painted"] = PaintedShare(view);
}

} // namespace

BENCHMARK(x_PlainListRefreshAndPaint)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(RefreshAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
