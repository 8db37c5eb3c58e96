#pragma once

// The instrument table lives in the GUI-free core beside the preset records and their vocabulary;
// the wrapper library reads it under its own namespace.
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

namespace Velmora::WrapperLib {

using JuceVelmoraLib::GetInstrumentInfo;
using JuceVelmoraLib::GetInstrumentKeyFromName;
using JuceVelmoraLib::GetInstrumentNameFromKey;
using JuceVelmoraLib::GetSlotNamesForInstrument;
using JuceVelmoraLib::InstrumentInfo;
using JuceVelmoraLib::IsVersionlessInstrument;
using JuceVelmoraLib::kEffectCategory;
using JuceVelmoraLib::kInstrumentCount;
using JuceVelmoraLib::kPresetPlayerInstrumentKey;
using JuceVelmoraLib::kProductInstrumentKey;
using JuceVelmoraLib::MakeSlotParameterName;
using JuceVelmoraLib::SlotNames;

} // namespace Velmora::WrapperLib
