// Check codes of preset validation: their messages, fix descriptions and which can be fixed.

#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

PresetCheckError Code(int32_t inCode)
{
    return static_cast<PresetCheckError>(inCode);
}

// Leaves the process-wide word as it found it.
struct ForbiddenWordScope
{
    explicit ForbiddenWordScope(std::string_view inWord) : mSaved(GetForbiddenPresetNameWord())
    {
        SetForbiddenPresetNameWord(inWord);
    }
    ~ForbiddenWordScope() { SetForbiddenPresetNameWord(mSaved); }
    std::string mSaved;
};

} // namespace

TEST(PresetCheckMessages, EveryCodeHasOneMessageWithoutComma)
{
    ASSERT_EQ(PresetCheckMessages.size(), static_cast<size_t>(kPresetCheckErrorCount));
    for (int32_t code = 0; code < kPresetCheckErrorCount; ++code)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(static_cast<int32_t>(PresetCheckMessages[static_cast<size_t>(code)].mKey), code);
        const std::string message = GetPresetCheckMessage(Code(code));
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find(','), std::string::npos) << "the report strips commas";
    }
    EXPECT_EQ(GetPresetCheckMessage(PresetCheckError::CommentCapital), "Comment shoud start with a capital letter ");
    EXPECT_EQ(GetPresetCheckMessage(Code(16)), "Preset have custom Kesh control panel assignments");
    EXPECT_EQ(GetPresetCheckMessage(Code(36)), "Invalid PresetData Version for file");
    EXPECT_EQ(GetPresetCheckMessage(Code(37)), "Invalid PresetDataVersion for file");
    EXPECT_EQ(GetPresetCheckMessage(Code(47)), "Preset contains negative parameter values");
    EXPECT_FALSE(GetPresetCheckMessage(PresetCheckError::OrganConversion).empty()) << "a message of ours";
    EXPECT_EQ(GetPresetCheckMessage(Code(48)), "");
    EXPECT_EQ(GetPresetCheckMessage(Code(-1)), "");
}

TEST(PresetCheckMessages, FixableCodesAndFixDescriptions)
{
    for (int32_t code = -1; code <= kPresetCheckErrorCount; ++code)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(IsFixablePresetCheck(Code(code)), code >= 0 && code < 17);
        const bool described = code >= 10 && code <= 14;
        EXPECT_EQ(GetPresetCheckFixDescription(Code(code)).empty(), !described);
    }
    EXPECT_TRUE(IsFixablePresetCheck(Code(16)));
    EXPECT_FALSE(IsFixablePresetCheck(Code(17)));
    EXPECT_EQ(GetPresetCheckFixDescription(PresetCheckError::Subtype), "Force the type according to the subtype.");
    EXPECT_EQ(GetPresetCheckFixDescription(PresetCheckError::PartsActive), "Set Parts to Active.");
}

TEST(PresetCheckMessages, ForbiddenWordIsASettingOffByDefault)
{
    EXPECT_EQ(GetForbiddenPresetNameWord(), "");
    EXPECT_FALSE(PresetNameHoldsForbiddenWord("Anything"));
    EXPECT_EQ(GetPresetCheckMessage(PresetCheckError::ForbiddenWord),
              "The preset name shouldn't contain the word \"\"");

    const ForbiddenWordScope word("wOrD");
    EXPECT_EQ(GetPresetCheckMessage(PresetCheckError::ForbiddenWord),
              "The preset name shouldn't contain the word \"Word\"");
    EXPECT_TRUE(PresetNameHoldsForbiddenWord("Big WORD Bass"));
    EXPECT_TRUE(PresetNameHoldsForbiddenWord("swordfish"));
    EXPECT_FALSE(PresetNameHoldsForbiddenWord("Wo rd"));
}

TEST(PresetCheckMessages, ForbiddenWordConcurrentReadersAndWriter)
{
    const ForbiddenWordScope restore("");
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back(
            [&]
            {
                while (!stop)
                {
                    const std::string message = GetPresetCheckMessage(PresetCheckError::ForbiddenWord);
                    EXPECT_TRUE(message.ends_with("\"\"") || message.ends_with("\"Alpha\"") ||
                                message.ends_with("\"Beta\""))
                        << message;
                }
            });
    for (int i = 0; i < 2000; ++i)
        SetForbiddenPresetNameWord(i % 2 == 0 ? "alpha" : "beta");
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
}
