#pragma once

#include "jucevelmoralib/src/tools/Tutorials/TutoParserImport.h"

#include "basictools/xml_tools.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Velmora::Testing {

// A stand-in for the outside tutorial parser: a script under a test program-data folder that records
// its arguments one per line and then does what the test asks, with "$4" the output folder.
class FakeParser
{
public:
    static constexpr const char* kWritesOne =
        "printf '<rootnode><screen cond=\"next\" title=\"X\"/></rootnode>' > \"$4/01_X.xml\"";
    static constexpr const char* kWritesNothing = "exit 0";
    static constexpr const char* kSleeps = "sleep 30";

    explicit FakeParser(std::filesystem::path inRoot)
        : mRoot(std::move(inRoot)),
          mPaths(Tutorials::TutoParserPaths::ForFolders((mRoot / "data").string(), (mRoot / "res").string() + "/"))
    {
    }

    const Tutorials::TutoParserPaths& Paths() const noexcept { return mPaths; }
    // The output folder without its trailing separator: the tutorial action's folder.
    std::filesystem::path Tutorials() const { return mRoot / "res" / "gui_xml" / "tutorials"; }
    std::filesystem::path Record() const { return mRoot / "arguments.txt"; }

    void Install(const std::string& inBody) const
    {
        std::filesystem::create_directories(mPaths.mParserFolder);
        std::filesystem::remove(Record());
        std::ofstream(mPaths.mProgram) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                                       << Record().string() << "'; done\n"
                                       << inBody << "\n";
        std::filesystem::permissions(mPaths.mProgram, std::filesystem::perms::owner_all);
    }

    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> lines;
        std::ifstream in(Record());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path mRoot;
    Tutorials::TutoParserPaths mPaths;
};

} // namespace Velmora::Testing
