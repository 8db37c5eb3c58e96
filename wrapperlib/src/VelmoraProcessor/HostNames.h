#pragma once

#include <array>
#include <string_view>

namespace Velmora::WrapperLib {

// The host applications by their host code (the position), as session records and the
// "PluginHostType" parameter's items name them; 0 is any host not recognised.
inline constexpr std::array<std::string_view, 48> kHostNames = {
    "Unknown Host",
    "Ableton Live 6",
    "Ableton Live 7",
    "Ableton Live 8",
    "Ableton Live",
    "Adobe Audition",
    "Adobe Premiere",
    "Apple Logic",
    "Ardour",
    "Standalone Velmora",
    "Bitwig Studio",
    "Cakewalk Sonar 8",
    "Cakewalk Sonar",
    "ProTools",
    "DigitalPerformer",
    "FruityLoops",
    "Garage Band",
    "Magix Samplitude",
    "Main Stage",
    "Pyramix",
    "Muse Receptor",
    "Reaper",
    "Steinberg Cubase 4",
    "Steinberg Cubase 5",
    "Steinberg Cubase 5 Bridged",
    "Steinberg Cubase 6",
    "Steinberg Cubase 7",
    "Steinberg Cubase",
    "Steinberg Nuendo 3",
    "Steinberg Nuendo 4",
    "Steinberg Nuendo 5",
    "Steinberg Nuendo",
    "Steinberg Wavelab 5",
    "Steinberg Wavelab 6",
    "Steinberg Wavelab 7",
    "Steinberg Wavelab 8",
    "Steinberg Wavelab",
    "Steinberg TestHost",
    "Studio One",
    "Tracktion 3",
    "Tracktion",
    "WaveBurner",
    "VBVSTScanner",
    "Mixbus",
    "Reason",
    "Komplete Kontrol",
    "Maschine",
    "Waveform",
};

} // namespace Velmora::WrapperLib
