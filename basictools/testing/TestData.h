#pragma once

#include <cstdlib>
#include <filesystem>

namespace Velmora::Testing {

// The checked-in fixtures of the test executable's folder ("<library>/tests/data"): where CTest's
// environment says, else where the build put them, so a test run by hand finds them too.
inline std::filesystem::path TestDataFolder()
{
    if (const char* data = std::getenv("VELMORA_TEST_DATA"); data != nullptr && *data != '\0')
        return data;
#ifdef VELMORA_TEST_DATA_DIR
    return VELMORA_TEST_DATA_DIR;
#else
    return "tests/data";
#endif
}

} // namespace Velmora::Testing
