#pragma once

#include "jucevelmoralib/src/PresetBrowser/Database.h"

#include "basictools/DynamicLibrary.h"

#include <string>

namespace Velmora::Fuzz {

// Every Database loads SQLite and unloads it when the last one goes: a harness that opens databases
// for each input would load and relocate the library every time. Held for the process, it stays.
inline void KeepSqliteLoaded()
{
    static DynamicLibrary sqlite;
    if (!sqlite.Load(std::string(JuceVelmoraLib::kSqliteLibraryName)))
        std::abort();
}

} // namespace Velmora::Fuzz
