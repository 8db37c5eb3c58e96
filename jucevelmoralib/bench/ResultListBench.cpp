// A result list of 10,000 rows shown through a 600-pixel view: the rows-changed refresh (layout,
// sizing) followed by one paint of the visible area. Goal under 5 ms. Run by hand in a Release tree.

#include "jucevelmoralib/tests/widgets/lists/ListTestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

using namespace Velmora;

void RowsChangedAndPaint(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    JuceVelmoraLib::SResultListInfos infos;
    infos.mFont = "";
    infos.mFontSize = 11.0f;
    infos.mRowHeight = 20.0f;
    infos.mBgActiveColor = juce::Colour(0xFF3A5070u);
    infos.mTextColorGrey = juce::Colour(0xFF808080u);
    Testing::TestList list(infos);
    list.setBounds(0, 0, 300, 600);
    list.SetTextColour(juce::Colour(0xFFFFFFFFu));
    list.InitAfterBuild();
    list.SetNumberedRows(10000);
    list.SetSelectedRows({5, 6, 7}, false);
    juce::Image view(juce::Image::ARGB, 300, 600, true);
    for (auto _ : ioState)
    {
        list.OnRowsChanged();
        juce::Graphics graphics(view);
        list.PaintBackground(graphics);
        benchmark::DoNotOptimize(view.getPixelAt(10, 10));
    }
}

} // namespace

BENCHMARK(RowsChangedAndPaint)->Unit(benchmark::kMillisecond)->Iterations(50);
