#include "jucevelmoralib/src/widgets/dialogs/SampleMissingPopup.h"

#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/SafeInput.h"
#include "basictools/expression/ActionConstants.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/dialogs/SampleMissingPopup.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

namespace fs = std::filesystem;

const juce::Colour kNoColour{0x00FFFFFFu};

} // namespace

SampleMissingPopup::SampleMissingPopup(const std::string& inName) : ATopLevelComponent(inName, kFlags) {}

SampleMissingPopup::~SampleMissingPopup()
{
    for (const WatchedManager& watched : mManagers)
        watched.mManager->RemoveListener(this);
    for (const auto& button : mRowButtons)
        button->RemoveListener(this);
    if (mOkButton != nullptr)
        mOkButton->RemoveListener(this);
}

std::unique_ptr<SampleMissingPopup> SampleMissingPopup::Create(const XmlNode& inNode, const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared)
{
    // The node's own title, as written.
    // The line this build error has always been reported at.
    constexpr int kTitleLine = 367;
    if (WidgetAttributeReader(&inNode, ioShared, false).Raw("title") != kTitle)
        throw CException("sample-missing-popup must have title=\"SampleMissingPopup\".", VELMORA_LOCATION, kTitleLine);
    const WidgetAttributeReader reader(inNode, ioShared);
    auto popup = std::make_unique<SampleMissingPopup>(inName);
    const juce::Colour background = reader.Colour("sample-bg-color").value_or(juce::Colour(0u));
    const juce::Colour text = reader.Colour("sample-text-color").value_or(juce::Colour(0u));
    popup->mTextBoxColours = {text, background};
    popup->mButtonColours = {text, background};
    popup->mButtonHoverColour = reader.Colour("sample-button-hover").value_or(juce::Colour(0u));
    if (reader.Has("sample-font"))
    {
        const juce::Font font = CSingleton<AFont>::GetInstance().GetFont(reader.Text("sample-font"));
        // The sizes are point heights, as the layout keeps them; without one the font keeps its own.
        popup->mTextBoxFont = font.withPointHeight(reader.Number("sample-textbox-fontsize", font.getHeightInPoints()));
        popup->mButtonFont = font.withPointHeight(reader.Number("sample-button-fontsize", font.getHeightInPoints()));
    }
    popup->mReimport =
        ActionConstants::ParseBoolAttribute(inNode, "copy-no-relocate", inName, false, ioShared.GetDoubleConstants());
    ioShared.mSampleMissingPopup = popup.get();
    return popup;
}

void SampleMissingPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mTop = GetChild("SampleMissingPopup Top");
    mBottom = GetChild("SampleMissingPopup Bottom");
    // The lines these build errors have always been reported at.
    constexpr int kPartsLine = 53;
    constexpr int kOkButtonLine = 61;
    if (mTop == nullptr || mBottom == nullptr)
        throw CException("Missing mandatory Top and/or Bottom part in SampleMissingPopup", VELMORA_LOCATION,
                         kPartsLine);
    // Heights are kept as fractions of the width: the popup grows by rows, not by the XML height.
    const float width = static_cast<float>(getWidth());
    const auto ratio = [width](float inValue) { return width > 0.0f ? inValue / width : 0.0f; };
    mTopRatio = ratio(static_cast<float>(mTop->getHeight()));
    mBottomRatio = ratio(static_cast<float>(mBottom->getHeight()));
    mOkButton = dynamic_cast<DeclarativeUI::ButtonBase*>(GetChild("SampleMissingPopup Ok Button"));
    if (mOkButton == nullptr)
        throw CException("Missing mandatory Ok Button in SampleMissingPopup", VELMORA_LOCATION, kOkButtonLine);
    mOkButton->AddListener(this);
    mRowRatio = ratio(100.0f);
    mTextBoxFontRatio = ratio(mTextBoxFont.getHeightInPoints());
    mButtonFontRatio = ratio(mButtonFont.getHeightInPoints());
    LayoutChildren();
}

int SampleMissingPopup::GetWantedHeight() const
{
    const float w = static_cast<float>(getWidth());
    return static_cast<int>(w * mTopRatio) + static_cast<int>(w * mBottomRatio) +
           static_cast<int>(w * mRowRatio * static_cast<float>(mRows.size()));
}

void SampleMissingPopup::OnSampleStatus(int inId, unsigned inStatus, const std::string& inPath)
{
    mStatusReceived = true;
    if (inStatus == ISamplesManager::kSuccess || inStatus == ISamplesManager::kInvalidFileNameFormat ||
        inStatus == ISamplesManager::kEmptySample)
    {
        RemoveRow(inId);
        if (mRows.empty() && isVisible())
            Hide();
        return;
    }
    SetRow(inId, inPath);
    if (!isVisible())
        Show();
}

void SampleMissingPopup::SetRow(int inId, const std::string& inPath)
{
    const auto found = std::find_if(mRows.begin(), mRows.end(), [inId](const Row& inRow) { return inRow.mId == inId; });
    if (found != mRows.end())
    {
        found->mPath = inPath;
        mRowTextBoxes[static_cast<size_t>(found - mRows.begin())]->SetTextBoxText(inPath);
        return;
    }
    mRows.push_back({inId, inPath});
    auto button = std::make_unique<IButton>("", nullptr, std::vector<uint32_t>{});
    button->SetMonostable(true);
    button->SetText(mReimport ? "Reimport" : "Locate");
    button->SetRepaintHandler(this);
    button->SetTextColour(mButtonColours.first);
    button->SetBackgroundColour(mButtonColours.second);
    button->GetHoverDrawable().SetBackgroundColour(mButtonHoverColour);
    button->SetRepaintsOnMouseActivity(mButtonHoverColour != kNoColour);
    button->SetFont(mButtonFont, true);
    TextBox::STextBoxAttribute attributes;
    attributes.mEditable = true;
    auto box = std::make_unique<TextBox>("", attributes);
    box->SetTextBoxText(inPath);
    box->SetEditable(true);
    box->setEnabled(true);
    box->SetTextColour(mTextBoxColours.first);
    box->SetBackgroundColour(mTextBoxColours.second);
    box->SetFont(mTextBoxFont);
    box->setInterceptsMouseClicks(true, true);
    button->AddListener(this);
    addAndMakeVisible(*box);
    addAndMakeVisible(*button);
    mRowButtons.push_back(std::move(button));
    mRowTextBoxes.push_back(std::move(box));
    SetHeight(GetWantedHeight());
}

void SampleMissingPopup::RemoveRow(int inId)
{
    const auto found = std::find_if(mRows.begin(), mRows.end(), [inId](const Row& inRow) { return inRow.mId == inId; });
    if (found == mRows.end())
        return;
    const auto index = found - mRows.begin();
    mRows.erase(found);
    mRowButtons[static_cast<size_t>(index)]->RemoveListener(this);
    mRowButtons.erase(mRowButtons.begin() + index);
    mRowTextBoxes.erase(mRowTextBoxes.begin() + index);
    SetHeight(GetWantedHeight());
}

void SampleMissingPopup::LayoutChildren()
{
    ATopLevelComponent::LayoutChildren();
    if (mInLayout || mTop == nullptr || mBottom == nullptr)
        return;
    const int w = getWidth();
    if (GetWantedHeight() != getHeight())
    {
        mInLayout = true;
        SetHeight(GetWantedHeight());
        mInLayout = false;
    }
    const float width = static_cast<float>(w);
    mTop->setBounds(mTop->getX(), 0, mTop->getWidth(), static_cast<int>(width * mTopRatio));
    const int bottomHeight = static_cast<int>(width * mBottomRatio);
    mBottom->setBounds(mBottom->getX(), getHeight() - bottomHeight, mBottom->getWidth(), bottomHeight);
    if (!mRows.empty())
    {
        const int rowHeight = static_cast<int>(mRowRatio * width);
        const int margin = rowHeight / 10;
        const int height = rowHeight - 2 * margin;
        const int side = (w * 70) / 2400;
        for (size_t i = 0; i < mRows.size(); ++i)
        {
            const int y = mTop->getBottom() + margin + static_cast<int>(i) * rowHeight;
            TextBox& box = *mRowTextBoxes[i];
            box.setBounds(side, y, (4 * w) / 5, height);
            const int x = box.getRight() + side;
            mRowButtons[i]->setBounds(x, y, w - x - side, height);
        }
    }
    mTextBoxFont = mTextBoxFont.withPointHeight(mTextBoxFontRatio * width);
    mButtonFont = mButtonFont.withPointHeight(mButtonFontRatio * width);
}

void SampleMissingPopup::OnTopLevelClicked(SmartComponent* inSender)
{
    if (inSender != nullptr && inSender == static_cast<SmartComponent*>(mOkButton))
    {
        Hide();
        return;
    }
    for (size_t i = 0; i < mRowButtons.size(); ++i)
        if (mRowButtons[i].get() == inSender)
        {
            postMessage(new LocateMessage(mRows[i].mId, mRows[i].mPath));
            return;
        }
    ATopLevelComponent::OnTopLevelClicked(inSender);
}

void SampleMissingPopup::handleMessage(const juce::Message& inMessage)
{
    if (const auto* locate = dynamic_cast<const LocateMessage*>(&inMessage))
        LocateSample(locate->mId, locate->mPath);
}

SampleMissingPopup::ISamplesManager* SampleMissingPopup::FindManagerOf(int inId) const
{
    for (const WatchedManager& watched : mManagers)
        if (std::find(watched.mIds.begin(), watched.mIds.end(), inId) != watched.mIds.end())
            return watched.mManager;
    return nullptr;
}

void SampleMissingPopup::LocateSample(int inId, const std::string& inPath)
{
    const ISamplesManager* manager = FindManagerOf(inId);
    if (manager == nullptr)
        return;
    std::string patterns;
    for (const std::string& extension : manager->GetSampleExtensions())
        patterns += (patterns.empty() ? "*" : ";*") + extension;
    const fs::path path(inPath);
    FileChooserRequest request;
    request.mTitle = "Locate Sample " + path.filename().string();
    // A path the toolkit cannot take as a file (not UTF-8, relative, empty) starts the chooser at its default.
    if (IsValidUtf8(inPath) && juce::File::isAbsolutePath(ToJuceText(inPath)))
        request.mStart = juce::File(ToJuceText(inPath));
    request.mPatterns = patterns;
    request.mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    LaunchFileChooser(request,
                      [safe = juce::Component::SafePointer<SampleMissingPopup>(this), inId,
                       inPath](const juce::Array<juce::File>& inFiles)
                      {
                          if (safe != nullptr && !inFiles.isEmpty() && inFiles[0].existsAsFile())
                              safe->ApplyLocatedFile(inId, inPath, inFiles[0]);
                      });
}

std::string SampleMissingPopup::Reimport(const ISamplesManager& inManager, const std::string& inPath,
                                         const juce::File& inChosen) const
{
    const std::string chosen = inChosen.getFullPathName().toStdString();
    const fs::path folder = fs::path(inPath).parent_path();
    // The folder comes from a preset: a copy may only land inside the sample folders.
    const std::vector<std::string> roots = inManager.GetSampleRoots();
    const bool inside =
        folder.is_absolute() &&
        std::any_of(roots.begin(), roots.end(),
                    [&](const std::string& inRoot)
                    { return !inRoot.empty() && IsResolvedPathInside(folder, inRoot, Containment::kBelowOrSame); });
    if (!inside)
    {
        VLOG("gui", CLog::kWarning, "Reimport refused: ", folder.string(), " is not inside the sample folders");
        return chosen;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
    {
        VLOG("gui", CLog::kWarning, "Reimport: cannot create ", folder.string(), ": ", error.message());
        return chosen;
    }
    const fs::path target = folder / fs::path(chosen).filename();
    // A target the toolkit cannot name is not compared by content: it counts as another file.
    const std::optional<juce::File> targetFile = ToJuceFile(target.string());
    if (fs::exists(target, error))
    {
        if (fs::equivalent(target, chosen, error) || (targetFile && targetFile->hasIdenticalContentTo(inChosen)))
            return target.string();
        VLOG("gui", CLog::kWarning, "Reimport: ", target.string(), " holds another file; it is not replaced");
        return chosen;
    }
    fs::copy_file(chosen, target, error);
    if (error)
    {
        VLOG("gui", CLog::kWarning, "Reimport: cannot copy ", chosen, " to ", target.string(), ": ", error.message());
        return chosen;
    }
    return target.string();
}

void SampleMissingPopup::ApplyLocatedFile(int inId, const std::string& inPath, const juce::File& inChosen)
{
    const ISamplesManager* manager = FindManagerOf(inId);
    if (manager == nullptr)
        return;
    const std::string newPath =
        mReimport ? Reimport(*manager, inPath, inChosen) : inChosen.getFullPathName().toStdString();
    std::vector<Row> sharing;
    std::copy_if(mRows.begin(), mRows.end(), std::back_inserter(sharing),
                 [&](const Row& inRow) { return inRow.mPath == inPath; });
    for (const Row& row : sharing)
    {
        ISamplesManager* owner = FindManagerOf(row.mId);
        if (owner == nullptr)
            continue;
        mStatusReceived = false;
        const unsigned status = owner->SetSamplePath(newPath, static_cast<uint32_t>(row.mId), true);
        if (!mStatusReceived)
            OnSampleStatus(row.mId, status, newPath);
    }
}

void SampleMissingPopup::AddSamplesManager(ISamplesManager* inManager)
{
    if (inManager == nullptr)
        return;
    if (std::any_of(mManagers.begin(), mManagers.end(),
                    [inManager](const WatchedManager& inWatched) { return inWatched.mManager == inManager; }))
        return;
    // Kept as the listener's slot numbers.
    const std::vector<uint32_t>& ids = inManager->GetSampleParameters();
    mManagers.push_back({inManager, std::vector<int>(ids.begin(), ids.end())});
    inManager->AddListener(this);
}

void SampleMissingPopup::RemoveSamplesManager(ISamplesManager* inManager)
{
    // A manager going away tells its listeners from its destructor: forgetting it there is safe.
    if (inManager != nullptr)
        inManager->RemoveListener(this);
    const auto found =
        std::find_if(mManagers.begin(), mManagers.end(),
                     [inManager](const WatchedManager& inWatched) { return inWatched.mManager == inManager; });
    if (found == mManagers.end())
        return;
    const std::vector<int> ids = found->mIds;
    mManagers.erase(found);
    for (int id : ids)
        RemoveRow(id);
    // As when a slot loads again: no popup without a row is left over the editor.
    if (mRows.empty() && isVisible())
        Hide();
}

void SampleMissingPopup::ReplaceSamplesManager(ISamplesManager* inOld, ISamplesManager* inReplacement)
{
    RemoveSamplesManager(inOld);
    if (inOld != nullptr)
        inOld->RemoveListener(this);
    AddSamplesManager(inReplacement);
}

} // namespace Velmora::JuceVelmoraLib
