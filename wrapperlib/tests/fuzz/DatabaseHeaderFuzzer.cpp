// Feeds arbitrary files to the preset database's header check, which the browser's task runs on the
// file before SQLite reads it. Whatever the bytes, the check must answer without a crash or undefined
// behaviour, and its answer must hold: empty only for no byte; whole only for SQLite's magic with a
// page size the format allows and a file at least one page long that its header does not say is
// longer; cut short or no database otherwise.

#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "FuzzCheck.h"

namespace {

using namespace Velmora::JuceVelmoraLib;
using Velmora::Fuzz::Check;

Velmora::Fuzz::ScratchFile& File()
{
    static Velmora::Fuzz::ScratchFile file(Velmora::Fuzz::ScratchFolder("dbheaderfuzz") / "db.db3");
    return file;
}

uint32_t BigEndian(const uint8_t* inBytes, size_t inCount)
{
    uint32_t value = 0;
    for (size_t i = 0; i < inCount; ++i)
        value = value << 8 | inBytes[i];
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    File().Write(inData, inSize);
    const DatabaseFileCheck check = InspectDatabaseFile(File().Path());
    constexpr std::string_view kMagic{"SQLite format 3\0", 16};
    switch (check.mState)
    {
    case DatabaseFileState::kEmpty:
        Check(inSize == 0);
        break;
    case DatabaseFileState::kWhole:
    {
        Check(inSize >= 100 && std::memcmp(inData, kMagic.data(), kMagic.size()) == 0);
        uint64_t pageSize = BigEndian(inData + 16, 2);
        pageSize = pageSize == 1 ? 65536 : pageSize;
        Check(pageSize >= 512 && (pageSize & (pageSize - 1)) == 0 && inSize >= pageSize);
        const uint64_t pages = BigEndian(inData + 28, 4);
        if (pages != 0 && BigEndian(inData + 24, 4) == BigEndian(inData + 92, 4))
            Check(inSize >= pages * pageSize);
        Check(check.Describe().empty());
        break;
    }
    case DatabaseFileState::kTruncated:
    case DatabaseFileState::kNotADatabase:
        Check(inSize != 0 && !check.Describe().empty());
        break;
    case DatabaseFileState::kMissing:
    case DatabaseFileState::kNotAFile:
    case DatabaseFileState::kUnreadable:
        Check(false);
        break;
    }
    return 0;
}
