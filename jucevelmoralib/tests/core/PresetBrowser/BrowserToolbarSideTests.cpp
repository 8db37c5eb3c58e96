// The toolbar side alone: each call reaches the registered toolbar, nothing is called without one,
// and a toolbar going away is forgotten only when it is the one registered.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserToolbarSide.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

using Calls = std::vector<std::string>;

class NotingToolbar : public IPresetToolbarView
{
public:
    void RefreshFavorite() override { mCalls.push_back("refresh"); }
    void ShowLiked(bool inLiked) override { mCalls.push_back(inLiked ? "liked" : "unliked"); }
    void HidePopupContainer() override { mCalls.push_back("hide"); }
    bool IsPopupShown() const override { return mPopupShown; }
    void RequestSave(bool inSaveAs, int inSlot) override
    {
        mCalls.push_back(std::string(inSaveAs ? "save as " : "save ") + std::to_string(inSlot));
    }
    bool PressButtonIfOff(const std::string& inName) override
    {
        mCalls.push_back("press " + inName);
        return inName == "Like Button";
    }
    void OnPresetLoadStatus(int inStatus) override { mCalls.push_back("status " + std::to_string(inStatus)); }
    void OnLibraryOpened() override { mCalls.push_back("library opened"); }

    Calls mCalls;
    bool mPopupShown = true;
};

// Every call the side makes of its toolbar, in one order.
void CallEverything(BrowserToolbarSide& ioSide, std::vector<bool>& outPressed)
{
    ioSide.ShowLoadStatus(2);
    ioSide.ShowLiked(true);
    ioSide.RefreshFavorite();
    outPressed.push_back(ioSide.PressButtonIfOff("Like Button"));
    outPressed.push_back(ioSide.PressButtonIfOff("Missing Button"));
    ioSide.RequestSave(true, 1);
    ioSide.ShowLibraryOpened();
    outPressed.push_back(ioSide.IsPopupShown());
}

} // namespace

TEST(BrowserToolbarSide, CallsReachTheRegisteredToolbarAndNothingWithoutOne)
{
    BrowserToolbarSide side;
    std::vector<bool> pressed;
    CallEverything(side, pressed);
    EXPECT_EQ(pressed, (std::vector<bool>{false, false, false})) << "no toolbar presses no button, shows no popup";

    NotingToolbar toolbar;
    side.Set(&toolbar);
    pressed.clear();
    CallEverything(side, pressed);
    EXPECT_EQ(toolbar.mCalls, (Calls{"status 2", "liked", "refresh", "press Like Button", "press Missing Button",
                                     "save as 1", "library opened"}));
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, true}));
}

TEST(BrowserToolbarSide, OnlyTheRegisteredToolbarIsForgottenAndNoneIsRefused)
{
    NotingToolbar first;
    NotingToolbar other;
    BrowserToolbarSide side;
    side.Set(&first);

    EXPECT_THROW(side.Set(nullptr), std::runtime_error);
    EXPECT_EQ(side.Get(), &first) << "a refused registration keeps the toolbar before it";

    side.Forget(&other);
    EXPECT_EQ(side.Get(), &first) << "another toolbar going away changes nothing";
    side.Forget(nullptr);
    EXPECT_EQ(side.Get(), &first);

    side.Forget(&first);
    EXPECT_EQ(side.Get(), nullptr);
    side.RefreshFavorite();
    EXPECT_TRUE(first.mCalls.empty()) << "a forgotten toolbar is called no more";
}
