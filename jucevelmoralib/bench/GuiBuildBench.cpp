// Builds a generated GUI description of 500 components (styles, loops, a template, nested panels,
// shadow and glow wrappers) and paints the result once, as opening an editor does.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CLog.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

// 19 wrapped panels of 23 widgets (475 components), then glowing singles up to 500.
std::string GenerateDescription()
{
    std::ostringstream xml;
    xml << R"(<gui syntax_version="2"><constants><double name="CELL" value="20"/></constants>
<predefined-styles><predefined-style title="Cell" w="CELL-2" h="CELL-2" bg-color="#335577"/>
<predefined-style title="Hot:Cell" bg-color="#AA3322"/></predefined-styles>
<templates><template id="cell"><attribute type="string" name="N" default="c"/>
<smartcomponent title="${N}" predefined-style="Cell" x="I*CELL+2" y="J*CELL+24"/></template></templates>
<components x="0" y="0" w="1200" h="800">
)";
    int count = 0;
    for (int panel = 0; panel < 19; ++panel)
    {
        xml << "<shadower title=\"wrap" << panel << "\" x=\"" << (panel % 5) * 240 << "\" y=\"" << (panel / 5) * 200
            << "\" w=\"236\" h=\"196\"><smartcomponent title=\"panel" << panel
            << "\" x=\"4\" y=\"4\" w=\"220\" h=\"180\" bg-color=\"#202428\">\n";
        count += 2;
        xml << "<smartcomponent title=\"first" << panel << "\" predefined-style=\"Hot\" x=\"2\" y=\"2\"/>\n";
        ++count;
        xml << "<for src=\"J\" from=\"0\" to=\"1\"><for src=\"I\" from=\"0\" to=\"10\"><template:cell N=\"p" << panel
            << "r${J}c${I}\"/></for></for>\n";
        count += 22;
        xml << "</smartcomponent></shadower>\n";
    }
    for (; count < 500; count += 2)
        xml << "<glower title=\"g" << count << "\" x=\"" << (count - 475) * 20
            << "\" y=\"780\" w=\"10\" h=\"10\" glow-thickness=\"1\" "
            << "glow-color=\"#FFEE00\"><smartcomponent title=\"gc" << count
            << "\" x=\"1\" y=\"1\" w=\"4\" h=\"4\"/></glower>\n"
            << "";
    xml << "</components></gui>\n";
    return xml.str();
}

void BuildAndPaint(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CLog::GetInstance().SetConsoleOutput(false);
    const auto path = std::filesystem::temp_directory_path() / "velmora-bench-gui.xml";
    std::ofstream(path) << GenerateDescription();
    for (auto _ : ioState)
    {
        JuceVelmoraLib::IPresetManager presets;
        Testing::FakeMidiAssignmentManager midi;
        SmartComponent root("root");
        root.setSize(1200, 800);
        Testing::WithFakeParameters<UIBuilder> builder(presets, midi, &root, 0);
        if (!builder.BuildUIFromXML(path.string(), nullptr))
        {
            ioState.SkipWithError(builder.GetLastError().c_str());
            break;
        }
        juce::Image picture(juce::Image::ARGB, 1200, 800, true, juce::SoftwareImageType());
        juce::Graphics graphics(picture);
        root.paintEntireComponent(graphics, false);
        ioState.counters["components"] = static_cast<double>(builder.GetShared().GetComponents().size());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BuildAndPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
