// Reads one contents file as a main load and writes the dump of its descriptor set, so that two
// processes' reads can be compared byte for byte.

#include "DescriptorDump.h"

#include "VelmoraProcessor/ContentLoader.h"

#include <fstream>
#include <iostream>

int main(int inArgc, char** inArgv)
{
    if (inArgc != 3)
    {
        std::cerr << "usage: " << inArgv[0] << " <contents file> <dump file>\n";
        return 2;
    }
    using namespace Velmora::WrapperLib;
    ContentLoader loader(1, true, {"Controller A", "Controller B"});
    if (loader.Load(inArgv[1], "Host") != Velmora::MultiThreadLoader::kSucceeded)
    {
        std::cerr << "cannot read " << inArgv[1] << "\n";
        return 1;
    }
    std::ofstream out(inArgv[2], std::ios::binary);
    out << Testing::DumpDescriptors(loader.GetDescriptors());
    return out ? 0 : 1;
}
