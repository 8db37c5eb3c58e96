#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoTextDisplay.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class Button;
}

namespace Velmora::Tutorials {

// The one entry the "Routing Help" group shows: the current host's, else "Unknown Host", else none.
std::optional<std::string> ChooseRoutingHelpEntry(const std::vector<std::string>& inNames, const std::string& inHost);

// One category of the list: its header and one entry per tutorial.
struct TutoListGroup
{
    std::unique_ptr<DeclarativeUI::SmartComponent> mHeader;
    std::vector<std::unique_ptr<JuceVelmoraLib::Button>> mItems;
};

// The tutorial panel's list: a title, then per category a header and one entry per tutorial. It also
// holds the step box's counter and its Next, Prev and Close buttons, which the tutorial action drives.
//
// Message thread only. The step box belongs to the built GUI; the list only refers to it.
class TutoListComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public ITutoStepBox
{
public:
    static constexpr std::string_view kTag = "tuto-list";

    explicit TutoListComponent(const std::string& inName);
    ~TutoListComponent() override;

    static std::unique_ptr<TutoListComponent> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inSender) override;

    // What the tutorial action drives.
    void AddGroup(const std::string& inCategory, const std::vector<std::string>& inNames) override;
    void RelayoutList() override { LayoutChildren(); }
    const std::string& GetSavedNextText() const override { return mNextText; }
    void SetNextText(const std::string& inText) override;
    void SetNextVisible(bool inVisible) override;
    void SetPrevVisible(bool inVisible) override;
    void SetStepBoxVisible(bool inVisible) override;
    void SetStepsText(const std::string& inText) override;

    void SetStyles(const TutoListTextStyles& inStyles) { mTextStyles = inStyles; }
    const TutoListTextStyles& GetStyles() const noexcept { return mTextStyles; }
    const std::vector<TutoListGroup>& GetGroups() const noexcept { return mGroups; }
    const DeclarativeUI::SmartComponent* GetListTitle() const noexcept { return mListTitle.get(); }
    TutorialAction* GetTutorialAction() const noexcept { return mTutorialAction; }

private:
    void StopListening();

    std::vector<TutoListGroup> mGroups;
    DeclarativeUI::SmartComponent* mStepBox = nullptr;
    DeclarativeUI::SmartComponent* mNextButton = nullptr;
    DeclarativeUI::SmartComponent* mPrevButton = nullptr;
    DeclarativeUI::SmartComponent* mCloseButton = nullptr;
    DeclarativeUI::SmartComponent* mStepsLabel = nullptr;
    std::unique_ptr<DeclarativeUI::SmartComponent> mListTitle;
    std::string mNextText;
    TutorialAction* mTutorialAction = nullptr;
    TutoListTextStyles mTextStyles;
};

} // namespace Velmora::Tutorials
