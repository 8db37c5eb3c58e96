#pragma once

#include "Checks.h"
#include "RoadSession.h"

#include <string>
#include <vector>

namespace VelmoraHost {

// What a VST3 host reads of the instrument besides its sound, read as a host reads it (the edit
// controller's parameter information and values, its unit tree and program lists), on a new
// instance and again after a state restore, which takes the road of a preset load:
// - "units": each MIDI channel's program-change parameter in its channel unit, whose program list
//   is that channel's; the named parameters in a unit of their group below the root; every unit a
//   parameter names exists; the restore moves no parameter to another unit.
// - "programs": 16 program lists of 128 programs "ProgramChange 1" to "ProgramChange 128", and the
//   host's program names taken from them.
// - "values": every normalised value and default within 0..1.
// - "defaults created": every parameter a host sets plays its default on a new instance (with its
//   default preset loaded), so that a host's reset to default and the default it shows and saves
//   are the sound a new instance makes.
// - "unit texts": readable units only (no internal code such as "Hz-kHz-prec-0-2").
// - "program change": bank select 0 and 32 through the host's MIDI mapping choose the playlist and
//   its song, a program change chooses the song's preset at the program's place; it loads, and the
//   phrase sounds otherwise; a state read at once after the program change names that preset
//   ("program change saved").
// inNames are parameters that must sit in a group's unit; outTitles gets every parameter's title
// in the host's order.
std::vector<Finding> CheckHostView(const InstanceMaker& inMake, const std::vector<std::string>& inNames,
                                   double inSampleRate, int inBlockSize, double inTailSeconds,
                                   std::vector<std::string>& outTitles);

// What a VST2 host's scan reads of the bundle's binary, opened through its VST2 entry: the vendor's
// version (effGetVendorVersion) and the effect's own version field, each read as hosts read it, must
// be the VST3 class's version inClassVersion up to its third number ("vst2 scan"); and the
// parameters' names, index by index the VST3 titles inTitles: effGetParamName at most seven
// characters, effGetParameterProperties the whole title and the same short name ("vst2 names").
std::vector<Finding> CheckVst2Scan(const std::string& inBinary, const std::string& inClassVersion,
                                   const std::vector<std::string>& inTitles);

} // namespace VelmoraHost
