#pragma once

#include "jucevelmoralib/src/core/Store/PresetPackInfo.h"

#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// Brings the instrument's catalogue tables in line with the complete list of its packs: removed packs
// and their links go, changed packs (hash differs or absent) are rewritten, new ones inserted, and
// the links of changed and new packs rebuilt. Runs in the calling thread's transaction (its own
// when the connection has none); pack rows are committed before the links are written.
void UpdateCatalogue(Database& ioDatabase, unsigned inInstrument, const std::vector<PresetPackInfo>& inPacks);

// The product ids in decimal joined by one blank.
std::string JoinProductIds(const std::vector<const PresetPackInfo*>& inPacks);
// Entries as FormatParentEntry gives them, joined by ";".
std::string FormatPackParents(const std::vector<PresetPackInfo::Parent>& inParents);

} // namespace Velmora::JuceVelmoraLib
