#include "jucevelmoralib/src/tools/SoundDesign/TabPresetValidator.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"
#include "jucevelmoralib/src/core/SoundDesign/ReportTables.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/SoundDesign/BottomInfoBar.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

const juce::Colour kListColour = juce::Colour::fromString("FF27272d");

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream text;
    text << std::put_time(&local, "%c");
    return text.str();
}

std::optional<int> MainDisplayWidth()
{
    if (const juce::Displays::Display* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return main->userArea.getWidth();
    return std::nullopt;
}

std::string WithoutCommas(std::string inText)
{
    std::erase(inText, ',');
    return inText;
}

} // namespace

namespace {

// The first chosen path; none when cancelled or empty.
void LaunchForOnePath(FileChooserRequest inRequest, std::function<void(std::optional<std::string>)> inDone)
{
    LaunchFileChooser(inRequest,
                      [done = std::move(inDone)](const juce::Array<juce::File>& inFiles)
                      {
                          if (inFiles.isEmpty() || inFiles.getFirst().getFullPathName().isEmpty())
                              done(std::nullopt);
                          else
                              done(inFiles.getFirst().getFullPathName().toStdString());
                      });
}

} // namespace

void SoundDesignerDialogs::ChooseFileToSave(const std::string& inTitle, const std::string& inPattern,
                                            std::function<void(std::optional<std::string>)> inDone)
{
    ChooseFileToSave(inTitle, inPattern, juce::File(), std::move(inDone));
}

void SoundDesignerDialogs::ChooseFileToSave(const std::string& inTitle, const std::string& inPattern,
                                            const juce::File& inStart,
                                            std::function<void(std::optional<std::string>)> inDone)
{
    FileChooserRequest request;
    request.mTitle = inTitle;
    request.mStart = inStart;
    request.mPatterns = inPattern;
    request.mFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                     juce::FileBrowserComponent::warnAboutOverwriting;
    LaunchForOnePath(std::move(request), std::move(inDone));
}

void SoundDesignerDialogs::ChooseFileToOpen(const std::string& inTitle, const std::string& inPattern,
                                            std::function<void(std::optional<std::string>)> inDone)
{
    FileChooserRequest request;
    request.mTitle = inTitle;
    request.mStart = juce::File::getCurrentWorkingDirectory();
    request.mPatterns = inPattern;
    request.mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    LaunchForOnePath(std::move(request), std::move(inDone));
}

void SoundDesignerDialogs::ChooseFolder(const std::string& inTitle,
                                        std::function<void(std::optional<std::string>)> inDone)
{
    FileChooserRequest request;
    request.mTitle = inTitle;
    request.mStart = juce::File::getCurrentWorkingDirectory();
    request.mPatterns = "*";
    request.mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    LaunchForOnePath(std::move(request), std::move(inDone));
}

std::string GetKindDisplayName(int inKind)
{
    std::string name = GetPresetCheckMessage(static_cast<PresetCheckError>(inKind));
    return name.empty() ? "Unknown kind " + std::to_string(inKind) : name;
}

//--- Lines.

CustomLabelListener::CustomLabelListener(GroupPresetToValidate& inGroup, int inRow, std::string inPresetPath)
    : juce::Label(juce::String(), juce::String()), mGroup(inGroup), mRow(inRow), mPresetPath(std::move(inPresetPath))
{
    setEditable(false);
}

void CustomLabelListener::mouseDown(const juce::MouseEvent& inEvent)
{
    mGroup.mList.selectRowsBasedOnModifierKeys(mRow, inEvent.mods, false);
    if (inEvent.getNumberOfClicks() != 2)
        return;
    SoundDesignerModeController& controller = mGroup.GetController();
    try
    {
        controller.GetPresetManager().GetPresetBrowserController()->LoadPresetFromPath(false, 0, mPresetPath, 3, 0);
    }
    catch (const std::exception& inError)
    {
        VLOG("common", CLog::kError, "The preset could not be loaded: ", inError.what());
        controller.SetStatus(inError.what(), kStatusError);
        controller.RefreshInfoBar();
    }
}

LinePresetToValidate::LinePresetToValidate(GroupPresetToValidate& inGroup, const PresetCheckResult& inResult, int inRow)
    : mResult(inResult), mLabel(inGroup, inRow, inResult.mKeyPath), mGroup(inGroup), mFixable(inGroup.IsFixable())
{
    mLabel.setText(ToJuceText(inResult.mMessage), juce::dontSendNotification);
    mLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFFFFFFF));
    addAndMakeVisible(mLabel);
    if (mFixable)
    {
        mFixButton.setButtonText("Fix");
        mFixButton.addListener(this);
        addAndMakeVisible(mFixButton);
    }
    mFixButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
    mFixButton.setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
    mFixButton.setLookAndFeel(&mLookAndFeel);
}

LinePresetToValidate::~LinePresetToValidate()
{
    mFixButton.setLookAndFeel(nullptr);
}

void LinePresetToValidate::resized()
{
    mLabel.setBounds(getLocalBounds());
    if (mFixable)
    {
        const int w = getWidth();
        const int h = getHeight();
        mFixButton.setBounds(w - static_cast<int>(kFixButtonWidth), h / 16, static_cast<int>(kFixButtonWidth),
                             h - h / 8);
    }
}

void LinePresetToValidate::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mFixButton)
        mGroup.GetTab().RequestLineFix(mResult);
}

//--- Groups.

GroupPresetToValidate::GroupPresetToValidate(int inKind, const std::vector<PresetCheckResult>& inResults,
                                             bool inFixCandidate, SoundDesignerModeController& inController,
                                             TabPresetValidator& inTab, float inWidth, float inMaximumHeight)
    : mList(juce::String(), this),
      mTitle(juce::String(), juce::String()),
      mTab(inTab),
      mController(inController),
      mResults(inResults),
      mKind(static_cast<PresetCheckError>(inKind))
{
    const std::string name = GetKindDisplayName(inKind);
    if (const std::string_view help = GetPresetCheckFixDescription(static_cast<PresetCheckError>(inKind));
        !help.empty())
        mHelpText = "[HELP] " + std::string(help);
    mFixable = inFixCandidate && mController.GetPresetManager().IsSoundDesignerMode();
    if (mFixable && !mResults.empty())
    {
        mFixAllButton.addListener(this);
        mFixAllButton.addMouseListener(this, false);
        mFixAllButton.setName(ToJuceText(name));
        mFixAllButton.setButtonText("Fix All");
        mFixAllButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
        mFixAllButton.setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
        mFixAllButton.setLookAndFeel(&mLookAndFeel);
        addAndMakeVisible(mFixAllButton);
    }
    mFoldToggle.setLookAndFeel(&mLookAndFeel);
    mFoldToggle.addListener(this);
    addAndMakeVisible(mFoldToggle);
    mTitle.setFont(juce::Font(20.0f));
    mTitle.setColour(juce::Label::textColourId, juce::Colour(0xFFFFFFFF));
    mTitle.setText(ToJuceText(name + " (" + std::to_string(mResults.size()) + ") "), juce::dontSendNotification);
    addAndMakeVisible(mTitle);
    addAndMakeVisible(mList);
    mList.setColour(juce::ListBox::outlineColourId, juce::Colour(0xFF808080));
    mList.setColour(juce::ListBox::backgroundColourId, kListColour);
    mList.setOutlineThickness(1);
    mList.setMultipleSelectionEnabled(false);
    mList.setRowHeight(kRowHeight);
    mList.updateContent();
    mList.getVerticalScrollBar().setLookAndFeel(&mLookAndFeel);
    mList.getViewport()->setScrollBarThickness(10);
    const int rows = getNumRows();
    const int height = rows * kRowHeight < inMaximumHeight ? rows * kRowHeight + kRowHeight
                                                           : static_cast<int>(inMaximumHeight * 0.5f) + kBottomMargin;
    setSize(static_cast<int>(inWidth) - 20, height);
}

GroupPresetToValidate::~GroupPresetToValidate()
{
    mList.getVerticalScrollBar().setLookAndFeel(nullptr);
    mFixAllButton.setLookAndFeel(nullptr);
    mFoldToggle.setLookAndFeel(nullptr);
    // The list's row components go before the model they point at.
    mList.setModel(nullptr);
}

void GroupPresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mFoldToggle.setBounds(0, 4, kFoldToggleSize, kFoldToggleSize);
    mFixAllButton.setBounds(w - kFixAllWidth, 0, kFixAllWidth, kHeaderHeight);
    mTitle.setBounds(kFoldToggleSize, 0, w - 80, kHeaderHeight);
    if (!mList.isVisible())
        return;
    const int rows = getNumRows();
    const int listHeight = rows * kRowHeight < h - kHeaderHeight ? rows * kRowHeight + 2 : h - kHeaderHeight;
    mList.setBounds(kFoldToggleSize, kHeaderHeight, w - kFoldToggleSize, listHeight);
}

void GroupPresetToValidate::paintListBoxItem(int /*inRow*/, juce::Graphics& ioGraphics, int /*inWidth*/,
                                             int /*inHeight*/, bool inSelected)
{
    if (inSelected)
        ioGraphics.fillAll(juce::Colour(0xFFFFFFFF));
}

juce::Component* GroupPresetToValidate::refreshComponentForRow(int inRow, bool inSelected, juce::Component* inExisting)
{
    if (inRow < 0 || inRow >= getNumRows())
    {
        delete inExisting;
        return nullptr;
    }
    const PresetCheckResult& result = mResults[static_cast<size_t>(inRow)];
    auto* line = dynamic_cast<LinePresetToValidate*>(inExisting);
    if (line != nullptr)
    {
        line->mResult = result;
        line->mLabel.setText(ToJuceText(result.mMessage), juce::dontSendNotification);
        line->mLabel.mRow = inRow;
        line->mLabel.mPresetPath = result.mKeyPath;
    }
    else
    {
        delete inExisting;
        line = new LinePresetToValidate(*this, result, inRow);
    }
    line->mLabel.setColour(juce::Label::textColourId, juce::Colour(inSelected ? 0xFF000000 : 0xFFFFFFFF));
    if (inSelected)
        mTab.DeselectOtherGroups(this);
    return line;
}

void GroupPresetToValidate::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mFoldToggle)
    {
        const int w = getWidth();
        if (mList.isVisible())
            mExpandedHeight = getHeight();
        mList.setVisible(!mList.isVisible());
        const int rows = getNumRows();
        if (!mList.isVisible())
        {
            mList.setBounds(kFoldToggleSize, kHeaderHeight, 0, 0);
            setSize(w, kHeaderHeight);
        }
        else if (rows * kRowHeight < getHeight() - 30)
        {
            mList.setBounds(kFoldToggleSize, kHeaderHeight, w - kFoldToggleSize, rows * kRowHeight);
            setSize(w, rows * kRowHeight + 30);
        }
        else
        {
            mList.setBounds(kFoldToggleSize, kHeaderHeight, w - kFoldToggleSize, mExpandedHeight - 30);
            setSize(w, mExpandedHeight);
        }
        if (mOnResize)
            mOnResize();
        repaint();
    }
    else if (inButton == &mFixAllButton)
        mTab.StartFixAll(mResults);
}

void GroupPresetToValidate::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == &mFixAllButton && !mHelpText.empty() && mController.GetInfoBar() != nullptr)
        mController.GetInfoBar()->ShowHelp(mHelpText);
}

void GroupPresetToValidate::mouseExit(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == &mFixAllButton && !mHelpText.empty() && mController.GetInfoBar() != nullptr)
        mController.GetInfoBar()->HideHelp();
}

void PresetValidatorContainer::Clear()
{
    while (!mGroups.empty())
        mGroups.pop_back();
}

//--- The tab.

TabPresetValidator::TabPresetValidator(SoundDesignerModeController& inController, float inWidth, float inHeight)
    : mMainDisplayWidth(MainDisplayWidth), mClock(LocalTimeText), mController(inController)
{
    for (auto [group, text] : {std::pair{&mWarningsGroup, "Warnings "}, std::pair{&mErrorsGroup, "Errors "}})
    {
        group->setText(text);
        group->setColour(juce::GroupComponent::outlineColourId, juce::Colour(0xFF808080));
        group->setColour(juce::GroupComponent::textColourId, juce::Colour(0xFFFFFFFF));
        group->setTextLabelPosition(juce::Justification::centred);
        addAndMakeVisible(*group);
    }
    mExportButton.setButtonText("Export");
    mExportButton.addListener(this);
    addAndMakeVisible(mExportButton);
    setSize(static_cast<int>(inWidth), static_cast<int>(inHeight));
    for (auto [viewport, container] :
         {std::pair{&mErrorsViewport, &mErrorsContainer}, std::pair{&mWarningsViewport, &mWarningsContainer}})
    {
        viewport->setViewedComponent(container, false);
        viewport->setLookAndFeel(&mLookAndFeel);
        viewport->setScrollBarThickness(10);
        addAndMakeVisible(*viewport);
    }
    mController.AddObserver(this);
}

TabPresetValidator::~TabPresetValidator()
{
    stopTimer();
    mController.RemoveObserver(this);
    // A help text shown by a group goes with it.
    if (BottomInfoBar* bar = mController.GetInfoBar(); bar != nullptr && bar->mHelpShown)
        bar->HideHelp();
    mErrorsContainer.Clear();
    mWarningsContainer.Clear();
    mErrorsViewport.setLookAndFeel(nullptr);
    mWarningsViewport.setLookAndFeel(nullptr);
}

void TabPresetValidator::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackground);
}

void TabPresetValidator::resized()
{
    const int width = getWidth();
    const std::optional<int> display = mMainDisplayWidth ? mMainDisplayWidth() : std::nullopt;
    const bool wide = display.has_value() && width >= *display / 2;
    const bool errors = !mErrorsContainer.mGroups.empty();
    const bool warnings = !mWarningsContainer.mGroups.empty();
    for (juce::Component* part :
         {static_cast<juce::Component*>(&mErrorsGroup), static_cast<juce::Component*>(&mErrorsViewport),
          static_cast<juce::Component*>(&mErrorsContainer)})
        part->setVisible(errors);
    for (juce::Component* part :
         {static_cast<juce::Component*>(&mWarningsGroup), static_cast<juce::Component*>(&mWarningsViewport),
          static_cast<juce::Component*>(&mWarningsContainer)})
        part->setVisible(warnings);
    if (errors)
        LayOutPanel(true, !warnings, wide);
    if (warnings)
        LayOutPanel(false, !errors, wide);
    mExportButton.setBounds(0, getHeight() - 40, width, 40);
}

void TabPresetValidator::LayOutPanel(bool inErrorsPanel, bool inAlone, bool inWide)
{
    const int W = getWidth();
    const int H = getHeight();
    juce::Rectangle<int> panel;
    if (inAlone)
        panel = {0, 0, W, H - 40};
    else if (inWide)
        panel =
            inErrorsPanel ? juce::Rectangle<int>(0, 0, W / 2, H - 40) : juce::Rectangle<int>(W / 2, 0, W / 2, H - 40);
    else
        panel = inErrorsPanel ? juce::Rectangle<int>(0, 0, W, H / 2 - 20)
                              : juce::Rectangle<int>(0, H / 2 - 20, W, H / 2 - 20);
    PresetValidatorContainer& container = inErrorsPanel ? mErrorsContainer : mWarningsContainer;
    int s = 0;
    for (auto& group : container.mGroups)
    {
        group->setBounds(0, s, panel.getWidth() - 30, group->getHeight());
        s += group->getHeight();
    }
    (inErrorsPanel ? mErrorsGroup : mWarningsGroup).setBounds(panel);
    (inErrorsPanel ? mErrorsViewport : mWarningsViewport)
        .setBounds(panel.getX() + 15, panel.getY() + 15, panel.getWidth() - 15, panel.getHeight() - 30);
    container.setBounds(15, 15, panel.getWidth() - 30, s);
}

void TabPresetValidator::FillContainerComponent(PresetValidatorContainer& ioContainer,
                                                const PresetCheckResultContainer& inResults)
{
    const int W = getWidth();
    const int H = getHeight();
    int y = 0;
    for (const auto& [kind, list] : inResults.GetEntries())
    {
        auto group = std::make_unique<GroupPresetToValidate>(kind, list, kind <= 16, mController, *this,
                                                             static_cast<float>(W - 30), static_cast<float>(H) * 0.5f);
        group->setBounds(0, y, W - 30, group->getHeight());
        juce::Component::SafePointer<TabPresetValidator> self(this);
        group->mOnResize = [self]
        {
            if (self != nullptr)
                self->resized();
        };
        ioContainer.addAndMakeVisible(*group);
        y += group->getHeight();
        ioContainer.mGroups.push_back(std::move(group));
    }
    ioContainer.setBounds(ioContainer.getX(), ioContainer.getY(), W, y);
}

void TabPresetValidator::DeselectOtherGroups(GroupPresetToValidate* inGroup)
{
    for (PresetValidatorContainer* container : {&mErrorsContainer, &mWarningsContainer})
        for (auto& group : container->mGroups)
            if (group.get() != inGroup)
                group->mList.deselectAllRows();
}

void TabPresetValidator::OnTaskEnded(int& ioCurrentTab)
{
    if (ioCurrentTab != 0)
        return;
    // A running Fix All keeps its groups; the rebuild waits for its end.
    if (mFixAll.has_value())
    {
        mRebuildPending = true;
        return;
    }
    Rebuild();
}

void TabPresetValidator::Rebuild()
{
    mRebuildPending = false;
    if (BottomInfoBar* bar = mController.GetInfoBar(); bar != nullptr && bar->mHelpShown)
        bar->HideHelp();
    mErrorsContainer.Clear();
    mWarningsContainer.Clear();
    const bool warnings = !mController.GetWarnings().IsEmpty();
    const bool errors = !mController.GetIssues().IsEmpty();
    if (warnings)
        FillContainerComponent(mWarningsContainer, mController.GetWarnings());
    if (errors)
        FillContainerComponent(mErrorsContainer, mController.GetIssues());
    if (warnings || errors)
        resized();
}

void TabPresetValidator::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mExportButton)
        ExportValidationResults();
}

void TabPresetValidator::RequestLineFix(const PresetCheckResult& inResult)
{
    if (mController.mTaskState.load() == Running || mFixAll.has_value())
        return;
    juce::Component::SafePointer<TabPresetValidator> self(this);
    juce::MessageManager::callAsync(
        [self, inResult]
        {
            if (self != nullptr)
                self->FixLine(inResult);
        });
}

void TabPresetValidator::FixLine(PresetCheckResult inResult)
{
    if (mController.mTaskState.load() == Running || mFixAll.has_value())
        return;
    try
    {
        mController.FixFinding(inResult);
        mController.SaveFixedPreset(inResult, true);
    }
    catch (const std::exception& inError)
    {
        VLOG("common", CLog::kError, "The fix failed: ", inError.what());
        mController.SetStatus(inError.what(), kStatusError);
        mController.RefreshInfoBar();
    }
}

void TabPresetValidator::StartFixAll(const std::vector<PresetCheckResult>& inResults)
{
    int idle = Idle;
    if (mFixAll.has_value() || mController.IsWorkerBusy() ||
        !mController.mTaskState.compare_exchange_strong(idle, Running))
    {
        mController.SetStatus(kTaskRunningText, kStatusNotice);
        mController.RefreshInfoBar();
        return;
    }
    mController.SetStatus("Fixing...", kStatusSuccess);
    mController.mProgress.store(0.0);
    mController.RefreshInfoBar();
    mFixAll = FixAllRun{inResults, 0, true};
    startTimer(kFixAllTickMs);
}

void TabPresetValidator::timerCallback()
{
    if (!mFixAll.has_value())
    {
        stopTimer();
        return;
    }
    FixAllRun& run = *mFixAll;
    if (mController.mTaskState.load() == Stopped)
    {
        mController.mProgress.store(1.0);
        EndFixAll("Fixing cancelled", kStatusNotice);
        return;
    }
    if (run.mNext >= run.mResults.size())
    {
        if (run.mOk)
            EndFixAll("Fixed " + std::to_string(run.mResults.size()) + " Presets", kStatusSuccess);
        else
            EndFixAll("Some Fixes failed", kStatusNotice);
        return;
    }
    PresetCheckResult& result = run.mResults[run.mNext++];
    try
    {
        if (!mController.FixFinding(result) || !mController.SaveFixedPreset(result, false))
            run.mOk = false;
    }
    catch (const std::exception& inError)
    {
        VLOG("common", CLog::kError, "A fix failed: ", inError.what());
        run.mOk = false;
    }
    mController.AddProgress(1.0 / static_cast<double>(run.mResults.size()));
}

void TabPresetValidator::EndFixAll(std::string inMessage, int inLevel)
{
    stopTimer();
    mFixAll.reset();
    mController.SetStatus(std::move(inMessage), inLevel);
    mController.NotifyTaskEnded();
    if (mRebuildPending)
        Rebuild();
    mController.mTaskState.store(Finished);
}

void TabPresetValidator::ExportValidationResults()
{
    if (mController.IsWorkerBusy())
    {
        mController.SetStatus(kTaskRunningText, kStatusNotice);
        mController.RefreshInfoBar();
        return;
    }
    juce::Component::SafePointer<TabPresetValidator> self(this);
    SoundDesignerDialogs::ChooseFileToSave("Export validation results", "*.csv",
                                           [self](std::optional<std::string> inPath)
                                           {
                                               if (self != nullptr && inPath)
                                                   self->WriteValidationReport(*inPath);
                                           });
}

bool TabPresetValidator::WriteValidationReport(const std::string& inPath)
{
    const auto field = [](const std::string& inText) { return QuoteCsvFieldIfNeeded(inText); };
    std::ostringstream text;
    text << "Validation of bank " << mController.GetPackName() << " on " << (mClock ? mClock() : std::string())
         << "\n\n";
    text << "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles\n";
    const auto rows = [&](const PresetCheckResultContainer& inResults)
    {
        for (const auto& [kind, list] : inResults.GetEntries())
            for (const PresetCheckResult& result : list)
            {
                const PresetDataId& id = result.mPreset.mId;
                const int32_t key = id.mInstrumentKey;
                const std::string instrument = key >= 0 && static_cast<uint32_t>(key) < kInstrumentCount
                                                   ? std::string(GetInstrumentInfo(static_cast<uint32_t>(key)).mName)
                                                   : std::string();
                text << field(id.mName) << ',' << field(id.mSoundDesigner) << ',' << field(id.mBank) << ','
                     << field(instrument) << ',' << field(id.mType) << ',' << field(WithoutCommas(id.mComment)) << ','
                     << field(WithoutCommas(GetKindDisplayName(kind))) << ',' << field(WithoutCommas(result.mMessage));
                for (const auto& [category, styles] : id.mCharacteristics)
                {
                    text << ", ";
                    for (size_t i = 0; i < styles.size(); ++i)
                        text << (i == 0 ? "" : ", ") << field(styles[i]);
                }
                text << '\n';
            }
    };
    rows(mController.GetIssues());
    text << '\n';
    rows(mController.GetWarnings());
    text << '\n';

    // Written beside the target and renamed over it: a failure leaves an older report whole.
    const std::string temporary = inPath + ".tmp";
    bool written = false;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file)
        {
            file << text.str();
            file.close();
            written = !file.fail();
        }
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, inPath, error);
    if (!written || error)
    {
        std::filesystem::remove(temporary, error);
        mController.SetStatus("Error when trying to open file", kStatusError);
        mController.RefreshInfoBar();
        return false;
    }
    return true;
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
