#include "basictools/DynamicLibrary.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

using Velmora::DynamicLibrary;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

using AnswerFunction = int();
using SetCounterFunction = void(int*);

// Every copy of the module is a library of its own for the loader, with its own static state,
// so each test sees its own unload.
fs::path CopyModule(const fs::path& inTarget)
{
    fs::create_directories(inTarget.parent_path());
    fs::copy_file(VELMORA_TEST_MODULE_PATH, inTarget, fs::copy_options::overwrite_existing);
    return inTarget;
}

// Loads a module copy and points its unload sentinel at the counter.
void LoadCounted(DynamicLibrary& ioLibrary, const fs::path& inPath, int& ioCounter, bool inAsBundle = false)
{
    ASSERT_TRUE(ioLibrary.Load(inPath.string(), inAsBundle)) << ioLibrary.GetLastError();
    auto* setCounter = ioLibrary.GetFunctionAs<SetCounterFunction>("VelmoraTestModuleSetUnloadCounter");
    ASSERT_NE(setCounter, nullptr) << ioLibrary.GetLastError();
    setCounter(&ioCounter);
}

} // namespace

TEST(DynamicLibrary, LoadsAModuleAndFindsItsExports)
{
    DynamicLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetHandle(), nullptr);

    ASSERT_TRUE(library.Load(VELMORA_TEST_MODULE_PATH)) << library.GetLastError();
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_FALSE(library.IsBundle());
    EXPECT_EQ(library.GetPath(), VELMORA_TEST_MODULE_PATH);
    EXPECT_EQ(library.GetLastError(), "");

    auto* answer = library.GetFunctionAs<AnswerFunction>("VelmoraTestModuleAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    EXPECT_EQ(library.GetFunction("VelmoraNoSuchFunction"), nullptr);
    EXPECT_NE(library.GetLastError().find("VelmoraNoSuchFunction"), std::string::npos) << library.GetLastError();
    EXPECT_TRUE(library.IsLoaded()) << "a failed look-up keeps the library";
}

TEST(DynamicLibrary, FailuresKeepAnErrorText)
{
    TempFolder folder("dynlib");
    std::ofstream(folder / "notalibrary.so") << "plain text";
    fs::create_directories(folder / "Empty.vst3" / "Contents");

    struct Case
    {
        const char* name;
        fs::path path;
        bool asBundle;
        std::string expectedInError;
    };
    const Case cases[] = {
        {"missing file", folder / "missing.so", false, "missing.so"},
        {"not a shared library", folder / "notalibrary.so", false, "notalibrary.so"},
        {"bundle without its binary", folder / "Empty.vst3", true,
         "Bundle binary not found: " + (folder / "Empty.vst3/Contents/x86_64-linux/Empty.so").string()},
        {"bundle that is not a folder", folder / "notalibrary.so", true,
         "Not a bundle folder: " + (folder / "notalibrary.so").string()},
        {"missing bundle", folder / "Missing.vst3", true, "Not a bundle folder: "},
    };
    for (const auto& c : cases)
    {
        DynamicLibrary library;
        EXPECT_FALSE(library.Load(c.path.string(), c.asBundle)) << c.name;
        EXPECT_FALSE(library.IsLoaded()) << c.name;
        EXPECT_NE(library.GetLastError().find(c.expectedInError), std::string::npos)
            << c.name << ": " << library.GetLastError();
    }

    DynamicLibrary empty;
    EXPECT_EQ(empty.GetFunction("VelmoraTestModuleAnswer"), nullptr);
    EXPECT_EQ(empty.GetLastError(), "No library loaded");
}

TEST(DynamicLibrary, EveryWayOfLettingGoClosesTheHandleOnce)
{
    TempFolder folder("dynlib");
    using Holder = std::optional<DynamicLibrary>;
    struct Case
    {
        const char* name;
        std::function<void(Holder&, const fs::path& other)> letGo;
    };
    const Case cases[] = {
        {"destruction", [](Holder& lib, const fs::path&) { lib.reset(); }},
        {"Unload", [](Holder& lib, const fs::path&) { lib->Unload(); }},
        {"move assignment",
         [](Holder& lib, const fs::path& other)
         {
             DynamicLibrary replacement;
             ASSERT_TRUE(replacement.Load(other.string()));
             *lib = std::move(replacement);
             EXPECT_FALSE(replacement.IsLoaded());
             EXPECT_EQ(lib->GetPath(), other.string());
         }},
        {"loading another library", [](Holder& lib, const fs::path& other) { ASSERT_TRUE(lib->Load(other.string())); }},
        {"a failed load", [](Holder& lib, const fs::path& other)
         { EXPECT_FALSE(lib->Load((other.parent_path() / "missing.so").string())); }},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        const auto tag = std::to_string(index++);
        const fs::path module = CopyModule(folder / ("module" + tag + ".so"));
        const fs::path other = CopyModule(folder / ("other" + tag + ".so"));
        int unloads = 0;
        Holder library(std::in_place);
        LoadCounted(*library, module, unloads);
        EXPECT_EQ(unloads, 0) << c.name;

        c.letGo(library, other);
        EXPECT_EQ(unloads, 1) << c.name;

        library.reset();
        EXPECT_EQ(unloads, 1) << c.name << ": closed once only";
    }
}

TEST(DynamicLibrary, MovingHandsTheHandleOver)
{
    TempFolder folder("dynlib");
    const fs::path module = CopyModule(folder / "module.so");
    int unloads = 0;
    DynamicLibrary original;
    LoadCounted(original, module, unloads);
    void* handle = original.GetHandle();
    {
        DynamicLibrary moved(std::move(original));
        EXPECT_FALSE(original.IsLoaded());
        EXPECT_EQ(moved.GetHandle(), handle);
        EXPECT_EQ(moved.GetPath(), module.string());
        original.Unload();
        EXPECT_EQ(unloads, 0) << "the moved-from object owns nothing";
    }
    EXPECT_EQ(unloads, 1);
}

TEST(DynamicLibrary, BundleModeOpensTheBinaryOfALinuxBundle)
{
    TempFolder folder("dynlib");
    const fs::path bundle = folder / "Instrument.vst3";
    const fs::path binary = CopyModule(bundle / "Contents/x86_64-linux/Instrument.so");

    for (const std::string& path : {bundle.string(), bundle.string() + "/"})
    {
        int unloads = 0;
        {
            DynamicLibrary library;
            LoadCounted(library, path, unloads, true);
            EXPECT_TRUE(library.IsBundle());
            EXPECT_EQ(library.GetPath(), path);
            auto* answer = library.GetFunctionAs<AnswerFunction>("VelmoraTestModuleAnswer", true);
            ASSERT_NE(answer, nullptr) << path;
            EXPECT_EQ(answer(), 42);

            ::testing::internal::CaptureStdout();
            EXPECT_EQ(library.GetFunction("VelmoraNoSuchFunction", true), nullptr);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Function not found VelmoraNoSuchFunction\n");
            EXPECT_NE(library.GetLastError().find("VelmoraNoSuchFunction"), std::string::npos);
        }
        EXPECT_EQ(unloads, 1) << path;
    }
}
