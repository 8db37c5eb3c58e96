// Writes the engine's built-in wavetables as a C++ source (the build runs it): every value in
// hexadecimal notation, which the compiler reads back to the same bits.
//
// Usage: tessary_make_wavetables output.cpp

#include "Wavetables.h"

#include <cstdio>
#include <memory>

namespace {

using Velmora::TessaryEngine::Wavetables;

void WriteCycle(std::FILE* ioFile, const Wavetables::Cycle& inCycle)
{
    std::fputs("{{", ioFile);
    for (size_t n = 0; n < inCycle.size(); ++n)
        std::fprintf(ioFile, "%s%af", n == 0 ? "\n" : n % 8 == 0 ? ",\n" : ", ", static_cast<double>(inCycle[n]));
    std::fputs("}}", ioFile);
}

} // namespace

int main(int inCount, char** inArguments)
{
    if (inCount != 2)
    {
        std::fputs("usage: tessary_make_wavetables output.cpp\n", stderr);
        return 2;
    }
    auto data = std::make_unique<Wavetables::Data>();
    Wavetables::Build(*data);

    std::FILE* file = std::fopen(inArguments[1], "w");
    if (file == nullptr)
    {
        std::perror(inArguments[1]);
        return 1;
    }
    std::fputs("// Written by tessary_make_wavetables: the engine's wavetables.\n\n#include \"Wavetables.h\"\n\n"
               "namespace Velmora::TessaryEngine {\n\nconst Wavetables::Data kWavetableData = {\n{{",
               file);
    for (size_t level = 0; level < data->mHarmonics.size(); ++level)
        std::fprintf(file, "%s%d", level == 0 ? "" : ", ", data->mHarmonics[level]);
    std::fputs("}},\n{{", file);
    for (size_t shape = 0; shape < data->mTables.size(); ++shape)
    {
        std::fputs(shape == 0 ? "{{" : ",\n{{", file);
        for (size_t level = 0; level < data->mTables[shape].size(); ++level)
        {
            if (level > 0)
                std::fputs(",\n", file);
            WriteCycle(file, data->mTables[shape][level]);
        }
        std::fputs("}}", file);
    }
    std::fputs("}},\n", file);
    WriteCycle(file, data->mSine);
    std::fputs(",\n", file);
    WriteCycle(file, data->mSilence);
    std::fputs("};\n\n} // namespace Velmora::TessaryEngine\n", file);
    if (std::fclose(file) != 0)
    {
        std::perror(inArguments[1]);
        return 1;
    }
    return 0;
}
