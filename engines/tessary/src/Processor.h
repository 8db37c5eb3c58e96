#pragma once

// The engine library's side of the boundary: its factory and processors.

#include "VelmoraProcessor/ProcessorInterface.h"

#include <cstdint>

namespace Velmora::TessaryEngine {

inline constexpr const char* kEngineName = "TessaryEngine";
inline constexpr const char* kEngineVendor = "Velmora";
inline constexpr uint32_t kEngineBlockSize = 64;
inline constexpr float kMinSampleRate = 22050.0f;
inline constexpr float kMaxSampleRate = 192000.0f;

// A new factory, null when it cannot be made. Builds the process's wavetables first.
Processor::IProcessorFactory* MakeFactory() noexcept;

} // namespace Velmora::TessaryEngine
