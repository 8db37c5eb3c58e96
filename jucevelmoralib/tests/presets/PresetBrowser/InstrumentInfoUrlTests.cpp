// An instrument's web links from the preset manager's information.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/presets/PresetBrowser/InstrumentInfoUrl.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Velmora::JuceVelmoraLib;

namespace {

class InfoManager : public IPresetManager
{
public:
    bool GetProductInformation(nlohmann::json& outInfo, int32_t inRecord) override
    {
        mAskedKey = inRecord;
        if (!mHas)
            return false;
        outInfo = mInfo;
        return true;
    }

    bool mHas = true;
    nlohmann::json mInfo;
    int32_t mAskedKey = -1;
};

} // namespace

TEST(InstrumentInfoUrl, PresentOnlyForANonEmptyTextUnderTheKey)
{
    InfoManager manager;
    manager.mInfo = {{"ResourcesUrl", "https://example.com/res?page=2"},
                     {"FAQUrl", ""},
                     {"Number", 12},
                     {"Object", {{"a", 1}}},
                     {"Broken", "\xC3\x28"}};
    const auto url = GetInstrumentInfoUrl(manager, 13, "ResourcesUrl");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(manager.mAskedKey, 13);
    EXPECT_EQ(url->toString(false), "https://example.com/res");
    EXPECT_EQ(url->getParameterValues()[0], "2");
    for (const char* key : {"FAQUrl", "Number", "Object", "Broken", "Missing"})
        EXPECT_FALSE(GetInstrumentInfoUrl(manager, 13, key).has_value()) << key;

    manager.mInfo = nlohmann::json::array({"ResourcesUrl"});
    EXPECT_FALSE(GetInstrumentInfoUrl(manager, 13, "ResourcesUrl").has_value());
    manager.mHas = false;
    EXPECT_FALSE(GetInstrumentInfoUrl(manager, 13, "ResourcesUrl").has_value());
}
