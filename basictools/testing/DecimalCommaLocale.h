#pragma once

#include "basictools/testing/TempFolder.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace Velmora::Testing {

// While alive, the C locale's numbers use a decimal comma, as a host may set it: a locale built
// for the test with localedef in a temporary folder. IsActive() is false where none can be made
// (no localedef); the test then skips. The previous locale and LOCPATH come back on destruction.
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        {
            std::ofstream definition(mFolder / "comma.def");
            definition << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        }
        const std::string command = "localedef -c -i '" + (mFolder / "comma.def").string() + "' '" +
                                    (mFolder / "comma").string() + "' >/dev/null 2>&1";
        // localedef fails on the categories the definition leaves out, yet writes the one it has.
        [[maybe_unused]] const int status = std::system(command.c_str());
        if (const char* path = std::getenv("LOCPATH"))
            mPreviousPath = path;
        mPreviousLocale = std::setlocale(LC_NUMERIC, nullptr);
        mActive = ::setenv("LOCPATH", mFolder.Path().c_str(), 1) == 0 && std::setlocale(LC_NUMERIC, "comma") != nullptr;
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_NUMERIC, mPreviousLocale.c_str());
        if (mPreviousPath)
            ::setenv("LOCPATH", mPreviousPath->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool IsActive() const noexcept { return mActive; }

private:
    TempFolder mFolder{"locale"};
    std::optional<std::string> mPreviousPath;
    std::string mPreviousLocale;
    bool mActive = false;
};

} // namespace Velmora::Testing
