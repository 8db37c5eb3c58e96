#pragma once

// The missing-sample popup ("sample-missing-popup"): one row per sample slot whose file could not
// be loaded, with the path and a button that lets the user point at the file's new place. It
// listens to the samples managers, shows itself while it has rows and hides when the last one goes.
// In reimport mode ("copy-no-relocate") a located file is first copied into the folder where the
// sample was expected, which must lie inside the managers' sample folders. Message thread only.

#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"

#include "wrapperlib/src/Params/ISamplesManager.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class ButtonBase;
}

namespace Velmora::JuceVelmoraLib {

class IButton;
class TextBox;

class SampleMissingPopup : public ATopLevelComponent,
                           public WrapperLib::ISamplesManager::IListener,
                           public juce::MessageListener
{
public:
    using ISamplesManager = WrapperLib::ISamplesManager;
    static constexpr int kFlags = kDarkeningParent | kCenterOnOpening;
    static constexpr std::string_view kTitle = "SampleMissingPopup";

    // Posted by a row's button: the chooser opens from the message queue, not inside the click.
    struct LocateMessage : juce::Message
    {
        LocateMessage(int inId, std::string inPath) : mId(inId), mPath(std::move(inPath)) {}
        int mId;
        std::string mPath;
    };

    struct Row
    {
        int mId = 0;
        std::string mPath;
    };

    explicit SampleMissingPopup(const std::string& inName);
    ~SampleMissingPopup() override;

    // The creator of "sample-missing-popup" (the builder also keeps it as its missing-sample popup).
    static std::unique_ptr<SampleMissingPopup> Create(const XmlNode& inNode, const std::string& inName,
                                                      DeclarativeUI::SShared& ioShared);

    void AddSamplesManager(ISamplesManager* inManager);
    void OnSampleStatus(int inId, unsigned inStatus, const std::string& inPath);
    void RemoveSamplesManager(ISamplesManager* inManager);
    // The old manager forgets the popup too, so that it never calls a popup that stopped watching it.
    void ReplaceSamplesManager(ISamplesManager* inOld, ISamplesManager* inReplacement);
    // What the samples managers call: the three above.
    void SampleChanged(int inId, unsigned inStatus, const std::string& inPath) override
    {
        OnSampleStatus(inId, inStatus, inPath);
    }
    void SamplesManagerDeleted(ISamplesManager* inManager) override { RemoveSamplesManager(inManager); }
    void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inReplacement) override
    {
        ReplaceSamplesManager(inOld, inReplacement);
    }
    void handleMessage(const juce::Message& inMessage) override;

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;

    void SetRow(int inId, const std::string& inPath);
    void RemoveRow(int inId);
    // Opens the chooser for the row's file; the answer relocates every row of that path.
    void LocateSample(int inId, const std::string& inPath);
    // The answer of the chooser: the chosen file for the rows of inPath.
    void ApplyLocatedFile(int inId, const std::string& inPath, const juce::File& inChosen);
    // The wanted height at the current width.
    int GetWantedHeight() const;

    const std::vector<Row>& GetRows() const noexcept { return mRows; }
    IButton& GetRowButton(size_t inIndex) { return *mRowButtons.at(inIndex); }
    TextBox& GetRowTextBox(size_t inIndex) { return *mRowTextBoxes.at(inIndex); }
    bool IsReimport() const noexcept { return mReimport; }
    void SetReimport(bool inOn) noexcept { mReimport = inOn; }

protected:
    void OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender) override;

private:
    struct WatchedManager
    {
        ISamplesManager* mManager = nullptr;
        std::vector<int> mIds;
    };

    ISamplesManager* FindManagerOf(int inId) const;
    // The copy of a reimport; the path to use (the chosen file when the copy cannot be made).
    std::string Reimport(const ISamplesManager& inManager, const std::string& inPath, const juce::File& inChosen) const;

    bool mReimport = false;
    std::vector<Row> mRows;
    std::vector<std::unique_ptr<IButton>> mRowButtons;
    std::vector<std::unique_ptr<TextBox>> mRowTextBoxes;
    std::vector<WatchedManager> mManagers;
    float mTopRatio = 0.0f;
    float mBottomRatio = 0.0f;
    float mRowRatio = 0.0f;
    float mTextBoxFontRatio = 1.0f;
    float mButtonFontRatio = 1.0f;
    DeclarativeUI::SmartComponent* mTop = nullptr;
    DeclarativeUI::SmartComponent* mBottom = nullptr;
    DeclarativeUI::ButtonBase* mOkButton = nullptr;
    bool mInLayout = false;
    std::pair<juce::Colour, juce::Colour> mTextBoxColours{juce::Colour(0u), juce::Colour(0u)};
    std::pair<juce::Colour, juce::Colour> mButtonColours{juce::Colour(0u), juce::Colour(0u)};
    juce::Font mTextBoxFont{14.0f};
    juce::Font mButtonFont{14.0f};
    juce::Colour mButtonHoverColour{0u};
    bool mStatusReceived = false;
};

} // namespace Velmora::JuceVelmoraLib
