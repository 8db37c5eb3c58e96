#pragma once

#include "basictools/stlutils/KeyedTable.h"

namespace Velmora::JuceVelmoraLib {

// The vocabulary tables with which PresetDataId::RemapTypes brings older identities up to date. The
// preset records only apply them; the preset vocabulary owns their contents. All look-ups are exact.
// Whether an identity uses the effects' characteristics follows its instrument's row.
struct PresetTypeTables
{
    // Old type -> current type.
    WordMap mTypeRenames;
    // Current type -> (old subtype -> current subtype); applied to factory presets only.
    NestedWordMap mSubtypeRenames;
    // Old tag -> current tag; an empty current tag drops the tag.
    WordMap mCharacteristicRenames;
    // Old type ("Bass", "Lead", "Pad", "SFX", "Strings") -> (old tag -> subtype).
    NestedWordMap mSubtypeByLegacyTag;
    // Characteristic type ("Characteristics", "Genres", "Styles") -> its built-in tags, for instruments
    // and for effects.
    WordListMap mCharacteristicsByType;
    WordListMap mFxCharacteristicsByType;
};

// The process-wide tables of the preset vocabulary; any thread may read them.
const PresetTypeTables& GetPresetTypeTables();

} // namespace Velmora::JuceVelmoraLib
