#include "BundleTestSupport.h"
#include "basictools/SanitizerBuild.h"

#include "Params/InstrumentParamDescArray.h"
#include "VelmoraProcessor/ContentLoader.h"

#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

#if defined(VELMORA_UNDER_ASAN)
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

RunningInstance::RunningInstance(double inRate, Steinberg::int32 inBlock, Steinberg::int32 inProcessMode)
{
    using namespace Steinberg;
    mModule.Open();
    if (mModule.mEntry == nullptr || !mModule.mEntry(mModule.mLibrary.GetHandle()))
        return;
    mFactory = owned(mModule.mGetFactory());
    void* object = nullptr;
    if (!mFactory || mFactory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object) != kResultOk)
        return;
    mComponent = owned(static_cast<Vst::IComponent*>(object));
    mProcessor = FUnknownPtr<Vst::IAudioProcessor>(mComponent);
    mController = FUnknownPtr<Vst::IEditController>(mComponent);
    if (!mProcessor || !mController || mComponent->initialize(nullptr) != kResultOk)
        return;
    Vst::ProcessSetup setup{inProcessMode, Vst::kSample32, inBlock, inRate};
    mProcessor->setupProcessing(setup);
    mReady = mComponent->setActive(true) == kResultOk;
    mProcessor->setProcessing(true);
}

RunningInstance::~RunningInstance()
{
    if (mComponent)
    {
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
        mComponent->terminate();
    }
    mController = nullptr;
    mProcessor = nullptr;
    mComponent = nullptr;
    mFactory = nullptr;
    if (mModule.mExit != nullptr)
        mModule.mExit();
}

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

template <class Record> bool ReadAt(const std::vector<char>& inFile, size_t inOffset, Record& outRecord)
{
    if (inOffset > inFile.size() || inFile.size() - inOffset < sizeof(Record))
        return false;
    std::memcpy(&outRecord, inFile.data() + inOffset, sizeof(Record));
    return true;
}

} // namespace

namespace {

// The whole file in one read: the sanitizer build's binary is hundreds of megabytes, and a
// character-wise copy of it took minutes in an unoptimised test on a busy machine. Empty, with a
// test failure, when it is no 64-bit ELF file.
std::vector<char> ReadElfFile(const std::string& inPath, Elf64_Ehdr& outHeader)
{
    std::ifstream stream(inPath, std::ios::binary | std::ios::ate);
    std::vector<char> file(stream ? static_cast<size_t>(stream.tellg()) : 0);
    stream.seekg(0);
    if (!stream.read(file.data(), static_cast<std::streamsize>(file.size())))
        file.clear();
    if (!ReadAt(file, 0, outHeader) || std::memcmp(outHeader.e_ident, ELFMAG, SELFMAG) != 0 ||
        outHeader.e_ident[EI_CLASS] != ELFCLASS64)
    {
        ADD_FAILURE() << inPath << " is no 64-bit ELF file";
        return {};
    }
    return file;
}

// A text of the string table section inStrings at inOffset; nullopt when it lies outside.
std::optional<std::string> StringAt(const std::vector<char>& inFile, const Elf64_Shdr& inStrings, uint64_t inOffset)
{
    if (inOffset >= inStrings.sh_size || inStrings.sh_offset + inStrings.sh_size > inFile.size())
        return std::nullopt;
    const char* text = inFile.data() + inStrings.sh_offset + inOffset;
    return std::string(text, strnlen(text, inStrings.sh_size - inOffset));
}

} // namespace

namespace {

// Calls inVisit with every section of the type and the string table it links to; false (with a
// test failure) when the tables cannot be read.
template <class Visit> bool ForEachSection(const std::string& inPath, uint32_t inType, Visit&& inVisit)
{
    Elf64_Ehdr header;
    const std::vector<char> file = ReadElfFile(inPath, header);
    if (file.empty())
        return false;
    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        Elf64_Shdr section;
        Elf64_Shdr strings;
        if (!ReadAt(file, header.e_shoff + i * header.e_shentsize, section))
        {
            ADD_FAILURE() << "truncated section table in " << inPath;
            return false;
        }
        if (section.sh_type != inType)
            continue;
        if (!ReadAt(file, header.e_shoff + section.sh_link * header.e_shentsize, strings) ||
            !inVisit(file, section, strings))
        {
            ADD_FAILURE() << "unreadable section of type " << inType << " in " << inPath;
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> DefinedDynamicSymbols(const std::string& inPath)
{
    std::vector<std::string> names;
    const bool read =
        ForEachSection(inPath, SHT_DYNSYM,
                       [&](const std::vector<char>& inFile, const Elf64_Shdr& inSection, const Elf64_Shdr& inStrings)
                       {
                           if (inSection.sh_entsize != sizeof(Elf64_Sym))
                               return false;
                           // Entry 0 is the null symbol.
                           for (size_t index = 1; index < inSection.sh_size / sizeof(Elf64_Sym); ++index)
                           {
                               Elf64_Sym symbol;
                               std::optional<std::string> name;
                               if (!ReadAt(inFile, inSection.sh_offset + index * sizeof(Elf64_Sym), symbol) ||
                                   !(name = StringAt(inFile, inStrings, symbol.st_name)))
                                   return false;
                               if (symbol.st_shndx != SHN_UNDEF)
                                   names.push_back(std::move(*name));
                           }
                           return true;
                       });
    return read ? names : std::vector<std::string>{};
}

std::vector<std::string> NeededLibraries(const std::string& inPath)
{
    std::vector<std::string> needed;
    const bool read =
        ForEachSection(inPath, SHT_DYNAMIC,
                       [&](const std::vector<char>& inFile, const Elf64_Shdr& inSection, const Elf64_Shdr& inStrings)
                       {
                           for (size_t index = 0; index < inSection.sh_size / sizeof(Elf64_Dyn); ++index)
                           {
                               Elf64_Dyn entry;
                               if (!ReadAt(inFile, inSection.sh_offset + index * sizeof(Elf64_Dyn), entry))
                                   return false;
                               if (entry.d_tag == DT_NULL)
                                   break;
                               if (entry.d_tag != DT_NEEDED)
                                   continue;
                               std::optional<std::string> name = StringAt(inFile, inStrings, entry.d_un.d_val);
                               if (!name)
                                   return false;
                               needed.push_back(std::move(*name));
                           }
                           return true;
                       });
    return read ? needed : std::vector<std::string>{};
}

} // namespace Velmora::Tessary::Testing
