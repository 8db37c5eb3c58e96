// Reading sample files through libsndfile loaded at run time.

#include "jucevelmoralib/tests/widgets/SampleFileSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

TEST(SndfileWrapper, OpensReadsAndKeepsTheInformationOfTheLastFile)
{
    TempFolder temp("sndfile");
    const std::string twoSeconds = (temp / "two.wav").string();
    Testing::WriteTestWav(twoSeconds, 96000, 48000);

    SndfileWrapper wrapper;
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("audio_engine", CLog::kDebug);
    ASSERT_TRUE(wrapper.Open(twoSeconds.c_str(), Sndfile::SFM_READ));
    EXPECT_EQ(wrapper.mInfo.frames, 96000);
    EXPECT_EQ(wrapper.mInfo.samplerate, 48000);
    EXPECT_EQ(wrapper.mInfo.channels, 1);
    EXPECT_TRUE(log.Contains("libsndfile: Opened sample file " + twoSeconds));
    std::vector<float> frames(100);
    EXPECT_EQ(wrapper.ReadFloatFrames(frames.data(), 100), 100);
    EXPECT_FLOAT_EQ(frames[1], 1.0f / 64.0f);

    // Nothing opened, nothing forgotten.
    EXPECT_TRUE(wrapper.Open("", Sndfile::SFM_READ));
    EXPECT_FALSE(wrapper.IsOpen());
    EXPECT_EQ(wrapper.mInfo.frames, 96000);

    log.Clear();
    const std::string missing = (temp / "missing.wav").string();
    EXPECT_FALSE(wrapper.Open(missing.c_str(), Sndfile::SFM_READ));
    EXPECT_FALSE(wrapper.IsOpen());
    const std::string error = wrapper.GetErrorText();
    EXPECT_FALSE(error.empty());
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("sndfile_wrapper:")) << messages[0];
    EXPECT_NE(messages[0].find(" [open_impl] libsndfile error: " + error), std::string::npos) << messages[0];
}

TEST(SndfileWrapper, AMissingLibraryThrowsUntilItIsInstalled)
{
    TempFolder temp("sndfile-lib");
    const fs::path shared = temp / "Shared";
    const std::string path = (shared / "libsndfile-2.so").string();
    std::optional<SndfileLibrary> library;
    SndfileWrapper wrapper(
        [&]() -> const SndfileLibrary&
        {
            if (!library)
                library.emplace(std::vector<std::string>{path});
            return *library;
        });

    try
    {
        wrapper.Open("/x.wav", Sndfile::SFM_READ);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_TRUE(std::string(e.what()).starts_with("ERROR : unable to load libsndfile at " + path + ": "))
            << e.what();
    }

    fs::create_directories(shared);
    fs::create_symlink(SndfileLibrary::GetInstance().GetPath() == "libsndfile.so.1"
                           ? fs::path("/usr/lib/x86_64-linux-gnu/libsndfile.so.1")
                           : fs::path(SndfileLibrary::GetInstance().GetPath()),
                       path);
    const std::string file = (temp / "a.wav").string();
    Testing::WriteTestWav(file, 10, 44100);
    EXPECT_TRUE(wrapper.Open(file.c_str(), Sndfile::SFM_READ));
    EXPECT_EQ(library->GetPath(), path);
    EXPECT_TRUE(library->sf_seek != nullptr);
}

TEST(SndfileWrapper, AnEntryTheLibraryLacksStaysEmpty)
{
    // The C library has none of libsndfile's entries: every one stays empty.
    SndfileLibrary libc(std::vector<std::string>{"libc.so.6"});
    EXPECT_FALSE(libc.sf_open);
    EXPECT_THROW(libc.sf_seek(nullptr, 0, 0), std::bad_function_call);
}

} // namespace
