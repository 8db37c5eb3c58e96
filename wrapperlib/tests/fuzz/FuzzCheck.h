#pragma once

#include "basictools/testing/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace Velmora::Fuzz {

// A broken invariant aborts, so libFuzzer keeps the input that broke it.
inline void Check(bool inCondition)
{
    if (!inCondition)
        std::abort();
}

// The process's scratch folder, "velmora-<tag>-XXXXXX" under the temporary folder (TMPDIR), made on the
// first call and removed with everything in it when the process exits (libFuzzer ends a run with
// exit()). Later calls answer the same folder whatever their tag. Whatever a harness writes goes here.
inline const std::filesystem::path& ScratchFolder(std::string_view inTag)
{
    static const Testing::TempFolder folder(inTag);
    return folder.Path();
}

} // namespace Velmora::Fuzz
