// Builds and paints every (view, type) pair of the slider tables, 414 sliders, from the matrix's
// element; the baseline builds and paints as many plain sliders from the same element.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/Sliders.h"

#include "jucevelmoralib/tests/widgets/SliderMatrixElements.h"
#include "jucevelmoralib/tests/widgets/SliderOracle.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/xml_tools.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

// The parsed elements, built and painted once per iteration.
struct Fixture
{
    Fixture()
    {
        CLog::GetInstance().SetConsoleOutput(false);
        mRoot = std::filesystem::temp_directory_path() / "velmora-bench-sliders";
        std::filesystem::create_directories(mRoot);
        Resources::GetInstance().AddNewResourcesPath(mRoot.string());
        mElements = std::make_unique<Testing::SliderMatrixElements>(mRoot, mGenerator);
    }
    ~Fixture() { std::filesystem::remove_all(mRoot); }

    void Add(const std::string& inView, const std::string& inType)
    {
        mDocuments.push_back(
            std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(mElements->Element(inView, inType))));
    }

    void BuildAndPaintAll(benchmark::State& ioState)
    {
        juce::Image picture(juce::Image::ARGB, 60, 60, true, juce::SoftwareImageType());
        for (const auto& document : mDocuments)
        {
            auto slider = CreateSlider(*document->GetFirstElement(), "s", nullptr, mShared);
            slider->setBounds(0, 0, 60, 60);
            slider->InitAfterBuild();
            juce::Graphics graphics(picture);
            slider->paintEntireComponent(graphics, false);
            benchmark::DoNotOptimize(slider.get());
        }
        ioState.counters["sliders"] = static_cast<double>(mDocuments.size());
    }

    juce::ScopedJuceInitialiser_GUI mGui;
    std::filesystem::path mRoot;
    Testing::FakeParameterGenerator mGenerator;
    SShared mShared{nullptr, 0, &mGenerator};
    std::unique_ptr<Testing::SliderMatrixElements> mElements;
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> mDocuments;
};

void BuildAndPaintEveryPair(benchmark::State& ioState)
{
    Fixture fixture;
    for (const auto view : Testing::SliderOracle::Views())
        for (const auto& row : Testing::SliderOracle::Tags())
            fixture.Add(std::string(view), std::string(row.mType));
    for (auto _ : ioState)
        fixture.BuildAndPaintAll(ioState);
}
BENCHMARK(BuildAndPaintEveryPair)->Unit(benchmark::kMillisecond)->Iterations(10);

// Baseline: as many plain sliders, the cheapest composition.
void BuildAndPaintPlainSliders(benchmark::State& ioState)
{
    Fixture fixture;
    for (size_t i = 0; i < 414; ++i)
        fixture.Add("slider", "");
    for (auto _ : ioState)
        fixture.BuildAndPaintAll(ioState);
}
BENCHMARK(BuildAndPaintPlainSliders)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
