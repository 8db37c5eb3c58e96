// The preset library's notices that wait for the editor: gathered under the first title, shown
// once in the popup, logged when there is none.

#include "VST3/LibraryNotices.h"

#include "VST3/IMessagePopup.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;

namespace {

class NoticePopup final : public IMessagePopup
{
public:
    void SetPopupType(int32_t inKind) override { mKind = inKind; }
    bool SetTitleText(const std::string& inText) override
    {
        mTitle = inText;
        return true;
    }
    std::string GetTitleText() const override { return mTitle; }
    bool SetTextComponent(const std::string& inText, bool inVisible) override
    {
        mText = inText;
        return mHasTextComponent && inVisible;
    }
    void SetMessage(const std::string& inText) override { mMessages.push_back(inText); }
    void SetButton(int32_t inIndex, const std::string& inLabel, ButtonAction inAction, bool inVisible,
                   bool inClosesPopup) override
    {
        mButtons[inIndex] = {inLabel, inAction && inAction(), inVisible, inClosesPopup};
    }
    void Show() override { ++mShown; }
    void Close() override {}

    struct Button
    {
        std::string mLabel;
        bool mLetsClose = false;
        bool mVisible = false;
        bool mCloses = false;
        bool operator==(const Button&) const = default;
    };
    bool mHasTextComponent = true;
    int32_t mKind = -1;
    std::string mTitle;
    std::string mText;
    std::vector<std::string> mMessages;
    std::map<int32_t, Button> mButtons;
    int mShown = 0;
};

} // namespace

// Only the first notice asks for the popup; the later ones join its text, under its title, and all
// are shown at once as one error with a single "Ok".
TEST(LibraryNotices, GathersWaitingNoticesIntoOnePopup)
{
    LibraryNotices notices;
    EXPECT_TRUE(notices.Add("Library", "first"));
    EXPECT_FALSE(notices.Add("Other", "second"));
    EXPECT_EQ(notices.GetWaitingText(), "first\n\nsecond");

    NoticePopup popup;
    notices.ShowIn(&popup);
    EXPECT_EQ(popup.mKind, IMessagePopup::kErrorKind);
    EXPECT_EQ(popup.mTitle, "Library");
    EXPECT_EQ(popup.mMessages, (std::vector<std::string>{"first\n\nsecond"}));
    EXPECT_EQ(popup.mButtons,
              (std::map<int32_t, NoticePopup::Button>{{0, {"Ok", true, true, true}}, {1, {"", false, false, false}}}));
    EXPECT_EQ(popup.mShown, 1);
    EXPECT_EQ(notices.GetWaitingText(), "");

    // Shown notices are gone: the next one opens a new popup under its own title.
    EXPECT_TRUE(notices.Add("Again", "third"));
    NoticePopup next;
    next.mHasTextComponent = false;
    notices.ShowIn(&next);
    EXPECT_EQ(next.mTitle, "Again");
    EXPECT_EQ(next.mText, "third");
    EXPECT_TRUE(next.mMessages.empty());
    EXPECT_EQ(next.mShown, 1);
}

// Without a popup the waiting text is logged once and dropped.
TEST(LibraryNotices, LogsWithoutPopup)
{
    LogCapture log;
    LibraryNotices notices;
    notices.Add("Library", "lost");
    notices.ShowIn(nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"No message popup to show: lost"}));
    EXPECT_EQ(notices.GetWaitingText(), "");
    EXPECT_TRUE(notices.Add("Library", "again"));
}

// Every instance of a process may meet the same damage, and one that ends without an editor leaves
// its notices to the next: the next one's popup tells each text once, its own and the left ones in
// their order, under the first title.
TEST(LibraryNotices, ANoticeLeftByAnEndedInstanceIsToldOnce)
{
    ASSERT_TRUE(LibraryNotices::TakeLeftByEndedInstance().empty());
    {
        LibraryNotices scan;
        scan.Add("Preset Library", "the folder cannot be used");
        scan.Add("Settings", "a setting was dropped");
        scan.LeaveToNextInstance();
        EXPECT_EQ(scan.GetWaitingText(), "");
    }
    {
        LibraryNotices another;
        another.Add("Preset Library", "the folder cannot be used");
        another.LeaveToNextInstance();
    }
    LibraryNotices shown;
    EXPECT_TRUE(shown.Add("Preset Library", "the folder cannot be used")) << "its own start met it too";
    for (const LibraryNotices::Notice& left : LibraryNotices::TakeLeftByEndedInstance())
        shown.Add(left.mTitle, left.mText);
    EXPECT_FALSE(shown.Add("Preset Library", "the folder cannot be used"));
    EXPECT_EQ(shown.GetWaitingText(), "the folder cannot be used\n\na setting was dropped");
    NoticePopup popup;
    shown.ShowIn(&popup);
    EXPECT_EQ(popup.mTitle, "Preset Library");
    EXPECT_EQ(popup.mMessages, (std::vector<std::string>{"the folder cannot be used\n\na setting was dropped"}));
    EXPECT_TRUE(LibraryNotices::TakeLeftByEndedInstance().empty());
    EXPECT_TRUE(shown.Add("Preset Library", "the folder cannot be used")) << "told again after it was shown";
}
