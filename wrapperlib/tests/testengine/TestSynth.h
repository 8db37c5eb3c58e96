#pragma once

// Inside the test synth library: the pieces its export unit puts together per build.

#include "VelmoraProcessor/ProcessorInterface.h"
#include "testengine/TestSynthHooks.h"

#include <cstdint>

namespace Velmora::TestEngine {

// The library's one set of hooks.
Hooks& LibraryHooks() noexcept;

// A new factory for processors (or, with inPreProcessor, pre-processors) that report the given
// information version; null when it cannot be made.
Processor::IProcessorFactory* MakeFactory(uint32_t inInfoVersion, bool inPreProcessor) noexcept;

} // namespace Velmora::TestEngine
