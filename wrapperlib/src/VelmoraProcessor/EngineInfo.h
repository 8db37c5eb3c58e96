#pragma once

#include "VelmoraProcessor/ProcessorInterface.h"

#include <cstdint>

namespace Velmora::WrapperLib {

// The information version an engine's record counts as: the reported one from 2 to 9, else 0
// (versions 0, 1 and anything above 9 offer the first record only).
uint32_t EffectiveInfoVersion(uint32_t inReportedVersion) noexcept;

// The host's copy of an engine's information: the fields of the record its version offers, the
// host defaults for the rest. With inBaseInfoOnly only the first record is read (version 0).
Processor::Info_V6 ReadEngineInfo(Processor::IProcessor& inProcessor, bool inBaseInfoOnly);

// Writes the host's copy (with the block size it chose) back into the engine's own record, for
// information versions 4 to 9. The write goes through the record the engine handed out
// (GetInfo, or GetInfo_V5 from version 6 on), never to a guessed place in the engine's object.
// Returns false when the engine offers no record to write to.
bool WriteEngineInfoBack(Processor::IProcessor& inProcessor, const Processor::Info_V6& inInfo);

} // namespace Velmora::WrapperLib
