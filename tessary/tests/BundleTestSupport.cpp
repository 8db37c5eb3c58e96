#include "BundleTestSupport.h"

#include "Params/InstrumentParamDescArray.h"
#include "VelmoraProcessor/ContentLoader.h"

#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
// These tests load and unload the bundle at run time. Since the bundle needs the OpenGL libraries, the leak
// checker's record of dynamic thread-local blocks goes stale after the unload, and its tracer crashed at exit
// in a process that ran one instance test alone (the whole program passed). Its own tracking of those blocks is
// switched off here; the bundle's thread-locals are flags and numbers that own no memory.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace Velmora::Tessary::Testing {

const std::filesystem::path& BundleResources()
{
    static const std::filesystem::path resources = std::filesystem::path(kBundlePath) / "Contents" / "Resources";
    return resources;
}

const WrapperLib::ParameterDescriptors& ProductDescriptors()
{
    static const WrapperLib::ParameterDescriptors& descriptors = []() -> const WrapperLib::ParameterDescriptors&
    {
        Resources::GetInstance().AddNewResourcesPath(BundleResources().string());
        WrapperLib::ContentLoader loader(kProductKey, true, {});
        if (loader.Load((BundleResources() / "Tessary.xml").string(), "Host") != MultiThreadLoader::kSucceeded)
            throw std::runtime_error("the bundle's Tessary.xml does not load");
        return WrapperLib::InstrumentParamDescArray::GetInstance().Get(kProductKey);
    }();
    return descriptors;
}

namespace {

template <class Record>
bool ReadAt(const std::vector<char>& inFile, size_t inOffset, Record& outRecord)
{
    if (inOffset > inFile.size() || inFile.size() - inOffset < sizeof(Record))
        return false;
    std::memcpy(&outRecord, inFile.data() + inOffset, sizeof(Record));
    return true;
}

} // namespace

std::vector<std::string> DefinedDynamicSymbols(const std::string& inPath)
{
    // One read: the sanitizer build's binary is hundreds of megabytes, and a character-wise copy of it
    // took minutes in an unoptimised test on a busy machine.
    std::ifstream stream(inPath, std::ios::binary | std::ios::ate);
    std::vector<char> file(stream ? static_cast<size_t>(stream.tellg()) : 0);
    stream.seekg(0);
    if (!stream.read(file.data(), static_cast<std::streamsize>(file.size())))
        file.clear();
    Elf64_Ehdr header;
    if (!ReadAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
    {
        ADD_FAILURE() << inPath << " is no 64-bit ELF file";
        return {};
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        Elf64_Shdr section;
        Elf64_Shdr strings;
        if (!ReadAt(file, header.e_shoff + i * header.e_shentsize, section))
        {
            ADD_FAILURE() << "truncated section table in " << inPath;
            return {};
        }
        if (section.sh_type != SHT_DYNSYM)
            continue;
        if (section.sh_entsize != sizeof(Elf64_Sym) ||
            !ReadAt(file, header.e_shoff + section.sh_link * header.e_shentsize, strings))
        {
            ADD_FAILURE() << "unreadable dynamic symbol table in " << inPath;
            return {};
        }
        // Entry 0 is the null symbol.
        for (size_t index = 1; index < section.sh_size / sizeof(Elf64_Sym); ++index)
        {
            Elf64_Sym symbol;
            if (!ReadAt(file, section.sh_offset + index * sizeof(Elf64_Sym), symbol) ||
                symbol.st_name >= strings.sh_size || strings.sh_offset + strings.sh_size > file.size())
            {
                ADD_FAILURE() << "symbol " << index << " out of the file " << inPath;
                return {};
            }
            if (symbol.st_shndx == SHN_UNDEF)
                continue;
            const char* name = file.data() + strings.sh_offset + symbol.st_name;
            names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
        }
    }
    return names;
}

} // namespace Velmora::Tessary::Testing
