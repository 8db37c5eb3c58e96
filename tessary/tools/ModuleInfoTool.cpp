// velmora_moduleinfo BUNDLE OUTPUT: loads a VST3 bundle's module as a host does and writes its
// module information (moduleinfo.json, as VST3 SDK 3.7.5 and later define it) from the factory's
// own answers, so that the file and the factory never disagree. Hosts read the file to learn the
// classes without loading the module. Exit code 0 only when the file was written.

#include "VST3/PluginCompatibility.h"
#include "basictools/SanitizerBuild.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <public.sdk/source/common/memorystream.h>

#include <nlohmann/json.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using namespace Steinberg;
namespace fs = std::filesystem;

namespace Steinberg {
// The tool links only the SDK: the identifier's one definition is its own.
DEF_CLASS_IID(IPluginCompatibility)
} // namespace Steinberg

#if defined(VELMORA_UNDER_ASAN)
// The module needs the OpenGL libraries, whose dynamic thread-local blocks the leak checker's
// tracker loses track of once the module is unloaded (as in the bundle's tests).
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace {

std::string Text(const char8* inField, size_t inSize)
{
    return std::string(inField, strnlen(inField, inSize));
}

std::string ClassId(const TUID inId)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < sizeof(TUID); ++i)
    {
        const auto byte = static_cast<unsigned char>(inId[i]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

nlohmann::ordered_json SubCategories(const std::string& inText)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    size_t start = 0;
    while (start <= inText.size() && !inText.empty())
    {
        const size_t end = std::min(inText.find('|', start), inText.size());
        list.push_back(inText.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

// The compatibility class writes JSON5 (trailing commas); the file is plain JSON, which JSON5
// readers take too.
std::string WithoutTrailingCommas(const std::string& inText)
{
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < inText.size(); ++i)
    {
        const char c = inText[i];
        if (inString)
        {
            out += c;
            if (c == '\\' && i + 1 < inText.size())
                out += inText[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        if (c == ',')
        {
            const size_t next = inText.find_first_not_of(" \t\r\n", i + 1);
            if (next != std::string::npos && (inText[next] == ']' || inText[next] == '}'))
                continue;
        }
        out += c;
    }
    return out;
}

bool Fail(const std::string& inWhat)
{
    std::cerr << "velmora_moduleinfo: " << inWhat << std::endl;
    return false;
}

bool Describe(IPluginFactory& ioFactory, const std::string& inModuleName, nlohmann::ordered_json& outInfo)
{
    PFactoryInfo factoryInfo{};
    if (ioFactory.getFactoryInfo(&factoryInfo) != kResultOk)
        return Fail("the factory gives no factory information");
    FUnknownPtr<IPluginFactory2> factory2(&ioFactory);
    if (!factory2)
        return Fail("the factory has no class information of the second kind");

    nlohmann::ordered_json classes = nlohmann::ordered_json::array();
    nlohmann::ordered_json compatibility = nlohmann::ordered_json::array();
    std::string version;
    for (int32 index = 0; index < ioFactory.countClasses(); ++index)
    {
        PClassInfo2 info{};
        if (factory2->getClassInfo2(index, &info) != kResultOk)
            return Fail("no information for class " + std::to_string(index));
        const std::string category = Text(info.category, sizeof(info.category));
        if (category == "Plugin Compatibility Class")
        {
            void* object = nullptr;
            if (ioFactory.createInstance(info.cid, IPluginCompatibility::iid, &object) != kResultOk ||
                object == nullptr)
                return Fail("the compatibility class cannot be made");
            IPtr<IPluginCompatibility> source = owned(static_cast<IPluginCompatibility*>(object));
            MemoryStream stream;
            if (source->getCompatibilityJSON(&stream) != kResultOk)
                return Fail("the compatibility class writes no mapping");
            const nlohmann::ordered_json mapping = nlohmann::ordered_json::parse(
                WithoutTrailingCommas(std::string(stream.getData(), static_cast<size_t>(stream.getSize()))), nullptr,
                false);
            if (!mapping.is_array())
                return Fail("the compatibility mapping is no list");
            for (const auto& entry : mapping)
                compatibility.push_back(entry);
        }
        if (version.empty())
            version = Text(info.version, sizeof(info.version));
        nlohmann::ordered_json entry;
        entry["CID"] = ClassId(info.cid);
        entry["Category"] = category;
        entry["Name"] = Text(info.name, sizeof(info.name));
        entry["Vendor"] = Text(info.vendor, sizeof(info.vendor));
        entry["Version"] = Text(info.version, sizeof(info.version));
        entry["SDKVersion"] = Text(info.sdkVersion, sizeof(info.sdkVersion));
        entry["Sub Categories"] = SubCategories(Text(info.subCategories, sizeof(info.subCategories)));
        entry["Class Flags"] = info.classFlags;
        entry["Cardinality"] = info.cardinality;
        entry["Snapshots"] = nlohmann::ordered_json::array();
        classes.push_back(std::move(entry));
    }

    outInfo["Name"] = inModuleName;
    outInfo["Version"] = version;
    nlohmann::ordered_json& factory = outInfo["Factory Info"];
    factory["Vendor"] = Text(factoryInfo.vendor, sizeof(factoryInfo.vendor));
    factory["URL"] = Text(factoryInfo.url, sizeof(factoryInfo.url));
    factory["E-Mail"] = Text(factoryInfo.email, sizeof(factoryInfo.email));
    factory["Flags"]["Unicode"] = (factoryInfo.flags & PFactoryInfo::kUnicode) != 0;
    factory["Flags"]["Classes Discardable"] = (factoryInfo.flags & PFactoryInfo::kClassesDiscardable) != 0;
    factory["Flags"]["Component Non Discardable"] = (factoryInfo.flags & PFactoryInfo::kComponentNonDiscardable) != 0;
    outInfo["Compatibility"] = std::move(compatibility);
    outInfo["Classes"] = std::move(classes);
    return true;
}

bool Run(const fs::path& inBundle, const fs::path& inOutput)
{
    const std::string name = inBundle.stem().string();
    const fs::path binary = inBundle / "Contents" / "x86_64-linux" / (name + ".so");
    void* library = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return Fail(std::string("cannot load ") + binary.string() + ": " + ::dlerror());
    using Entry = bool(void*);
    using Exit = bool();
    using GetFactory = IPluginFactory*();
    auto* entry = reinterpret_cast<Entry*>(::dlsym(library, "ModuleEntry"));
    auto* exit = reinterpret_cast<Exit*>(::dlsym(library, "ModuleExit"));
    auto* getFactory = reinterpret_cast<GetFactory*>(::dlsym(library, "GetPluginFactory"));
    bool written = false;
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        Fail("the module lacks its entry points");
    else if (entry(library))
    {
        nlohmann::ordered_json info;
        bool described = false;
        if (IPtr<IPluginFactory> factory = owned(getFactory()))
            described = Describe(*factory, name, info);
        else
            Fail("the module gives no factory");
        exit();
        if (described)
        {
            const fs::path temporary = inOutput.string() + ".tmp";
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file << info.dump(2) << '\n';
            file.close();
            std::error_code error;
            if (file && (fs::rename(temporary, inOutput, error), !error))
                written = true;
            else
                Fail("cannot write " + inOutput.string());
        }
    }
    else
        Fail("ModuleEntry failed");
    ::dlclose(library);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: velmora_moduleinfo BUNDLE.vst3 OUTPUT.json" << std::endl;
        return 2;
    }
    return Run(argv[1], argv[2]) ? 0 : 1;
}
