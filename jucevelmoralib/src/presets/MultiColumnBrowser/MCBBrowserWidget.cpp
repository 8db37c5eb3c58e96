#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserWidget.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBSeparator.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"

#include "Params/ISamplesManager.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

namespace Velmora::JuceVelmoraLib {

MCBBrowserAttributes MCBBrowserAttributes::Read(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                                                MCBBrowserCore& ioBrowser)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    ioBrowser.mPreSelection = reader.Flag("pre-selection", true);
    ioBrowser.mSelectOnClick = reader.Flag("select-on-click", true);
    ioBrowser.mCloseOnClick = reader.Flag("close-on-click", true);
    ioBrowser.mCloseOnReturn = reader.Flag("close-on-return", true);
    ioBrowser.mCloseOnEscape = reader.Flag("close-on-escape", true);
    ioBrowser.mUseBrowsingRotation = reader.Flag("use-browsing-rotation", false);
    ioBrowser.mNotifyParamChange = reader.Flag("notify-param-change", true);
    ioBrowser.mLeafIconText = reader.Text("leaf-icon-text");
    ioBrowser.mLeafIconTextActive = reader.Text("leaf-icon-text-active");
    ioBrowser.mNodeIconText = reader.Text("node-icon-text");
    ioBrowser.mNodeIconTextActive = reader.Text("node-icon-text-active");
    MCBBrowserAttributes names;
    names.mListTemplateName = reader.Text("list-template");
    names.mItemTemplateName = reader.Text("item-template");
    names.mSeparatorTemplateName = reader.Text("separator-template");
    names.mDefaultItem = reader.Raw("default-item");
    names.mZoomableComponentName = reader.Text("zoomable-component");
    names.mListContainerName = reader.Text("list-container");
    ioBrowser.mRandomRestrictionFile = reader.Raw("random-restriction-file");
    // Taken as unsigned: a negative length wraps, and its end time (signed nanoseconds) lies before
    // the start, so the first tick lands on the target.
    names.mAnimationDurationMs = static_cast<uint64_t>(reader.Integer("animation-duration-ms", 250));
    names.mEasing = Easing::GetEasingTypeFromString(reader.Text("easing", "InQuad"));
    ioBrowser.mCloseOnDoubleClick = reader.Flag("close-on-double-click", true);
    names.mUsesFactoryUserPath = reader.Flag("uses-factory-user-path", true);
    names.mDefaultIsFactory = reader.Flag("default-is-factory", true);
    ioBrowser.mDummyItem = reader.Raw("dummy-item");

    MCBFiles::Customisation& files = ioBrowser.mCustomisation;
    files.mMergeSimilarNodeDelimiter = reader.Raw("merge-similar-node-delimiter");
    files.mReorderFile = reader.Text("reorder-file");
    files.mRegroupAndRenameFile = reader.Raw("regroup-and-rename-file");
    files.mReorderUnlistedContent = reader.Raw("reorder-unlisted-content");
    if (!files.mReorderUnlistedContent.empty())
    {
        XMLUtils::RequireAttribute("unlisted-content-category", &inNode, reader.GetStyle(), ioBrowser.GetName());
        files.mUnlistedContentCategory = reader.Raw("unlisted-content-category");
    }
    if (!files.mReorderFile.empty() || !files.mRegroupAndRenameFile.empty() || !files.mReorderUnlistedContent.empty() ||
        !ioBrowser.mRandomRestrictionFile.empty())
        files.mResourcesFolder = Resources::GetInstance().GetResourcesFolder();
    return names;
}

MCBBrowserWidgetBase::MCBBrowserWidgetBase(const std::string& inName, DeclarativeUI::SShared& ioShared,
                                           const DeclarativeUI::ParamAttributesWithExpectedNames& inParams,
                                           MCBBrowserCore& ioBrowser)
    : SmartComponent(inName),
      IViewControlledWithParamList(ioShared.GetParameterControllerGenerator(), inParams, this),
      ISmartComponentListener(inName),
      mBrowser(ioBrowser),
      mClock(
          []
          {
              return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
          })
{
}

bool MCBBrowserWidgetBase::Adopt(std::unique_ptr<MCBBrowserListContainer>& ioColumn)
{
    if (mListContainer == nullptr)
        return false;
    MCBBrowserListContainer* column = ioColumn.get();
    mListContainer->addChildComponent(column);
    mListContainer->AddSmartChild(std::move(ioColumn));
    mListContainer->LayoutChildren();
    return true;
}

void MCBBrowserWidgetBase::ScrollToLastColumn()
{
    const auto& columns = mBrowser.GetColumns();
    const size_t used = std::min(mBrowser.GetVisibleColumnCount(), columns.size());
    DeclarativeUI::SmartComponent* content = mZoomableComponent != nullptr ? mZoomableComponent->GetContent() : nullptr;
    if (content == nullptr || used == 0 || columns[used - 1]->getParentComponent() == nullptr)
    {
        stopTimer();
        mBrowser.RemovePendingColumns();
        return;
    }
    const MCBBrowserListContainer& last = *columns[used - 1];
    const auto area = content->getLocalArea(last.getParentComponent(), last.getBounds());
    const int target = std::max(0, std::min(area.getX(), area.getRight() - mZoomableComponent->getWidth()));
    if (const auto now = mScroll.MoveTo(target, mZoomableComponent->GetViewport().getViewPositionX(), mClock()))
    {
        mZoomableComponent->GetViewport().setViewPosition(*now, 0);
        mBrowser.RemovePendingColumns();
    }
    else if (!isTimerRunning())
        startTimer(20);
}

void MCBBrowserWidgetBase::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // Without them a delete or save-as would be asked of nobody: the GUI is refused instead.
    mMessagePopup = &DeclarativeUI::GetRequiredComponentAs<IMessagePopup>(ioShared, "MessagePopup");
    if (mOffersSaveFile)
        mTextInputPopup = &DeclarativeUI::GetRequiredComponentAs<TextInputPopup>(ioShared, "TextInputPopup");
    // The listener unhooks itself from the root when either goes.
    if (SmartComponent* root = ioShared.GetRootView(); root != nullptr && root != this)
        root->AddListener(this);
}

void MCBBrowserWidgetBase::TakeKeyboardFocus()
{
    if (isShowing() && !hasKeyboardFocus(true))
        grabKeyboardFocus();
}

void MCBBrowserWidgetBase::OnComponentMouseDown(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    TakeKeyboardFocus();
    mBrowser.NotifyRootMouseDown();
}

void MCBBrowserWidgetBase::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    TakeKeyboardFocus();
}

void MCBBrowserWidgetBase::AskWithPopup(MCBBrowserCore::Question inQuestion)
{
    if (mMessagePopup == nullptr)
    {
        VLOG("gui", CLog::kError, getName().toStdString(), " : no MessagePopup to ask \"", inQuestion.mMessage, "\"");
        return;
    }
    mMessagePopup->SetPopupType(static_cast<int>(inQuestion.mKind));
    if (mMessagePopup->mTitle != nullptr && !inQuestion.mTitle.empty())
        mMessagePopup->mTitle->SetText(inQuestion.mTitle);
    mMessagePopup->SetMessage(inQuestion.mMessage);
    // The popup may outlive the browser.
    juce::Component::SafePointer<SmartComponent> self(this);
    mMessagePopup->SetButton(
        0, inQuestion.mOk,
        [self, onOk = std::move(inQuestion.mOnOk)]
        {
            if (self != nullptr && onOk)
                onOk();
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, inQuestion.mCancel, [] { return true; }, !inQuestion.mCancel.empty(), true);
    mMessagePopup->SetButton(
        2, "", [] { return true; }, false, true);
    mMessagePopup->GetComponent()->Show();
}

void MCBBrowserWidgetBase::AskNameWithPopup(const std::string& inTitle, const std::string& inDefault,
                                            std::function<bool(const std::string&)> inOnName)
{
    if (mTextInputPopup == nullptr)
    {
        VLOG("gui", CLog::kError, getName().toStdString(), " : no TextInputPopup to ask for a name");
        return;
    }
    juce::Component::SafePointer<SmartComponent> self(this);
    mTextInputPopup->Setup([self, onName = std::move(inOnName)](const std::string& inName)
                           { return self != nullptr && !inName.empty() && onName(inName); },
                           inDefault, inTitle, "", 32);
    mTextInputPopup->Show();
}

const DeclarativeUI::SlotRow<MCBFileBrowserWidget> MCBFileBrowserWidget::kSlots[] = {
    {"Save", &MCBFileBrowser::Save},
    {"SaveAs", &MCBFileBrowser::SaveAs},
    {"DeletePreSelected", &MCBFileBrowserWidget::DeletePreSelected},
    {"AddUserFolder", &MCBFileBrowserWidget::AddUserFolder},
    {"RemoveUserFolder", &MCBFileBrowserWidget::RemoveUserFolder},
};

bool MCBFileBrowserWidget::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || MCBBrowserWidgetBase::RegisterSlotImpl(inName);
}

// Accepted in place of the browsers' command: a file browser deletes nothing from a layout's command.
void MCBFileBrowserWidget::DeletePreSelected() {}

void MCBFileBrowserWidget::AddUserFolder(const std::string& inPath)
{
    AddUserPath(inPath);
}

void MCBFileBrowserWidget::RemoveUserFolder(const std::string& inPath)
{
    RemoveUserPath(inPath);
}

void MCBBrowserWidgetBase::Open()
{
    setVisible(true);
    mBrowser.RefreshData();
    setWantsKeyboardFocus(true);
    if (!hasKeyboardFocus(true) && isShowing())
        grabKeyboardFocus();
}

void MCBBrowserWidgetBase::Close(bool inHasListener)
{
    setWantsKeyboardFocus(false);
    if (!inHasListener)
        setVisible(false);
}

void MCBBrowserWidgetBase::timerCallback()
{
    if (mZoomableComponent == nullptr || !mScroll.IsRunning())
    {
        stopTimer();
        return;
    }
    const MCBScroll::Step step = mScroll.Advance(mClock());
    mZoomableComponent->GetViewport().setViewPosition(step.mPosition, 0);
    if (step.mFinished)
    {
        stopTimer();
        mBrowser.RemovePendingColumns();
    }
}

bool MCBBrowserWidgetBase::RegisterSignalImpl(const std::string& inName)
{
    if (mOffersSaveFile && inName == "SaveFile")
    {
        // Asked for again, the registry keeps the object it was given first.
        if (mSaveFileSignal == nullptr)
            mSaveFileSignal = std::make_unique<TextSignal>();
        RegisterSignal(inName, DeclarativeUI::e_void_string, mSaveFileSignal.get());
        return true;
    }
    if (TextSignal* signal = mItemSignals.Obtain(inName))
    {
        RegisterSignal(inName, DeclarativeUI::e_void_string, signal);
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

bool MCBBrowserWidgetBase::RegisterSlotImpl(const std::string& inName)
{
    for (const MCBCommand& command : MCBBrowserCore::Commands())
        if (inName == command.mName)
        {
            RegisterSlot(inName, DeclarativeUI::e_void_void,
                         std::function<void()>([this, run = command.mRun] { run(mBrowser); }));
            return true;
        }
    if (inName == "SetItemsBGActiveColor")
    {
        RegisterSlot(inName, DeclarativeUI::e_void_string,
                     std::function<void(const std::string&)>([this](const std::string& inText)
                                                             { SetItemsBGActiveColor(inText); }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

void MCBBrowserWidgetBase::Emit(const std::string& inName, const std::string& inText)
{
    if (mOffersSaveFile && inName == "SaveFile")
    {
        if (mSaveFileSignal != nullptr)
            (*mSaveFileSignal)(inText);
        return;
    }
    if (!mItemSignals.Emit(inName, inText))
        VLOG("gui", CLog::kError, "Signal not found for browser ", getName().toStdString(), " : ", inName);
}

void MCBBrowserWidgetBase::Write(const std::string& inName, const std::string& inText, bool inGesture)
{
    for (size_t role = 0; role < kMCBParamRoles.size() && role < GetParamIdList().size(); ++role)
        if (inName == kMCBParamRoles[role])
        {
            const uint32_t id = GetParamIdList()[role];
            if (id != kNoParamId)
                SetTextDataOf(id, inText, inGesture ? 1 : 0);
            return;
        }
}

std::optional<std::string> MCBBrowserWidgetBase::Read(const std::string& inName) const
{
    for (size_t role = 0; role < kMCBParamRoles.size() && role < GetParamIdList().size(); ++role)
        if (inName == kMCBParamRoles[role])
        {
            const uint32_t id = GetParamIdList()[role];
            if (id == kNoParamId)
                return std::nullopt;
            return MCBParamText(const_cast<MCBBrowserWidgetBase&>(*this), id);
        }
    return std::nullopt;
}

void MCBBrowserWidgetBase::SetItemsBGActiveColor(const std::string& inText)
{
    // The template first, so that the rows made later take the colour too.
    if (MCBBrowserListContainer* list = mBrowser.GetListTemplate())
        list->SetItemsActiveBackground(inText);
    if (IMCBBrowserItem* item = mBrowser.GetMutableItemTemplate())
        item->SetActiveBackground(DeclarativeUI::ColourFromSlotText(inText));
    for (MCBBrowserListContainer* column : mBrowser.GetColumns())
    {
        column->SetItemsActiveBackground(inText);
        column->LayoutChildren();
    }
}

void MCBBrowserWidgetBase::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    mScroll = MCBScroll(mAttributes.mEasing, mAttributes.mAnimationDurationMs);
    if (!mAttributes.mZoomableComponentName.empty())
    {
        mZoomableComponent = GetRequiredChildAs<ZoomableComponent>(mAttributes.mZoomableComponentName, true);
    }
    if (!mAttributes.mListContainerName.empty())
        mListContainer = GetChild(mAttributes.mListContainerName, true);
    // A template of another kind gives none.
    const auto take = [this]<class T>(const std::string& inName, std::string_view inKind) -> std::unique_ptr<T>
    {
        if (inName.empty())
            return nullptr;
        auto taken = TakeDeclaredTemplate(*this, inName, inKind);
        auto* typed = dynamic_cast<T*>(taken.get());
        if (typed == nullptr)
            return nullptr;
        taken.release();
        return std::unique_ptr<T>(typed);
    };
    auto item = take.template operator()<IMCBBrowserItem>(mAttributes.mItemTemplateName, "item");
    auto list = take.template operator()<MCBBrowserListContainer>(mAttributes.mListTemplateName, "list");
    auto separator = take.template operator()<MCBSeparator>(mAttributes.mSeparatorTemplateName, "separator");
    mBrowser.SetTemplates(std::move(list), std::move(item));
    mBrowser.SetSeparatorTemplate(std::move(separator));
    AddDeclaredColumns();
    mBrowser.BuildFirstTree();
}

void MCBBrowserWidgetBase::AddDeclaredColumns()
{
    std::vector<MCBBrowserListContainer*> columns;
    const std::function<void(SmartComponent&)> walk = [&](SmartComponent& ioParent)
    {
        for (const auto& entry : ioParent.GetChildEntries())
            if (entry.mChild != nullptr)
            {
                if (auto* column = dynamic_cast<MCBBrowserListContainer*>(entry.mChild.get()))
                    columns.push_back(column);
                walk(*entry.mChild);
            }
    };
    walk(*this);
    if (columns.empty())
        return;
    // Items and separators declared for named columns: a later one replaces an earlier one.
    std::vector<IMCBBrowserItem*> items;
    std::vector<MCBSeparator*> separators;
    for (const auto& entry : GetChildEntries())
    {
        if (auto* item = dynamic_cast<IMCBBrowserItem*>(entry.mChild.get()))
            items.push_back(item);
        if (auto* separator = dynamic_cast<MCBSeparator*>(entry.mChild.get()))
            separators.push_back(separator);
    }
    const auto declaredFor = [](const auto& inDeclared, const std::string& inColumn, auto inKeep)
    {
        typename std::decay_t<decltype(inDeclared)>::value_type found = nullptr;
        for (auto* declared : inDeclared)
            if (inKeep(*declared) && std::find(declared->GetListNames().begin(), declared->GetListNames().end(),
                                               inColumn) != declared->GetListNames().end())
                found = declared;
        return found;
    };
    const auto anyItem = [](const IMCBBrowserItem&) { return true; };
    // A vertical separator stands between the cells of a row, the others between rows.
    const auto betweenCells = [](const MCBSeparator& inSeparator) { return inSeparator.IsVertical(); };
    const auto betweenRows = [](const MCBSeparator& inSeparator) { return !inSeparator.IsVertical(); };
    for (MCBBrowserListContainer* column : columns)
    {
        const std::string name = column->getName().toStdString();
        const IMCBBrowserItem* item = declaredFor(items, name, anyItem);
        if (item == nullptr)
            item = mBrowser.GetItemTemplate();
        if (item == nullptr)
            throw CException("List " + name +
                                 " has no dedicated item template, and there is no default item template in browser",
                             kMCBBrowserSource, __LINE__);
        mBrowser.AddDeclaredColumn(*column, *item, declaredFor(separators, name, betweenRows),
                                   declaredFor(separators, name, betweenCells));
    }
    // The declared rows and separators are templates, never shown themselves.
    for (IMCBBrowserItem* item : items)
        item->setVisible(false);
    for (MCBSeparator* separator : separators)
        separator->setVisible(false);
}

void MCBBrowserWidgetBase::UpdateFromParam(uint32_t inParamId)
{
    constexpr size_t kLegacyRole = 4;
    if (GetParamIdList().size() > kLegacyRole && GetParamIdList()[kLegacyRole] != kNoParamId &&
        inParamId == GetParamIdList()[kLegacyRole])
    {
        if (mBrowser.GetTree() == nullptr)
            return;
        // The reorder file keeps the legacy items while the parameter is on.
        mBrowser.mCustomisation.mIsLegacyActivated = GetParamController(inParamId).GetValue() > 0.0f;
        mBrowser.RefreshData();
        return;
    }
    if (GetParamIdList().empty() || GetParamIdList()[0] == kNoParamId || inParamId != GetParamIdList()[0])
        return;
    mBrowser.OnSelectedItemParameterChanged();
}

std::unique_ptr<DeclarativeUI::SmartComponent> CreateMCBFileBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                          const std::string& inName,
                                                                          DeclarativeUI::SShared& ioShared)
{
    auto browser =
        std::make_unique<MCBFileBrowserWidget>(inName, ioShared, ReadMCBBrowserParams(inNode, inName, ioShared));
    browser->mAttributes = MCBBrowserAttributes::Read(inNode, ioShared, *browser);
    const WidgetAttributeReader reader(inNode, ioShared);
    browser->mUsesSampleFolder = reader.Flag("uses-sample-folder", false);
    const bool usesSamples = browser->mUsesSampleFolder;
    std::string base;
    if (usesSamples)
    {
        if (const auto* samples = static_cast<const WrapperLib::ISamplesManager*>(ioShared.mSamplesManager))
            base = samples->GetFactorySamplesFolder();
    }
    else
        base = Resources::GetInstance().GetResourcesFolder();
    if (base.empty())
        // The root folders would be relative: folders of whatever folder the host runs in.
        VLOG("gui", CLog::kError, inName, " : no ", usesSamples ? "samples" : "resources",
             " folder, so its folders are not shown and nothing is saved");
    else if (base.back() != '/')
        base += '/';
    XMLUtils::RequireAttribute("root-folder", &inNode, reader.GetStyle(), inName);
    const std::string root = reader.Text("root-folder");
    const auto optional = [&reader](std::string_view inAttribute) -> std::optional<std::string>
    {
        if (!reader.Has(inAttribute))
            return std::nullopt;
        return reader.Text(inAttribute);
    };
    auto filter =
        MCBFileTree::MakeFilter(MCBFileTree::ReadExtensions(optional("extensions"), optional("wildcards"), inName),
                                reader.Text("ignore-folder"));
    const bool factoryAndUser = browser->mAttributes.mUsesFactoryUserPath;
    browser->Configure(base, MCBFileTree::RootFolders(root, factoryAndUser, usesSamples), std::move(filter),
                       MCBFileTree::UserFoldersFilePath(reader.Text("user-folders-file")));
    browser->mDefaultItem = browser->mAttributes.mDefaultItem;
    if (reader.Flag("create-user-directory", false) && factoryAndUser && !base.empty())
    {
        std::string saveFolder = MCBFileTree::UserFolderPath(base, root, usesSamples);
        std::error_code error;
        if (!std::filesystem::create_directories(saveFolder, error) && !error)
            VLOG("init", CLog::kDebug, "Could not create folder. Path is : ", QuotedPath(saveFolder));
        if (error)
        {
            // Files announced into a folder that is not there would be written nowhere: save-as is
            // refused and said instead.
            VLOG("filesystem", CLog::kError, inName, " : the user folder ", QuotedPath(saveFolder),
                 " could not be created, so nothing is saved: ", error.message());
            saveFolder.clear();
        }
        browser->mUserFolderPath = std::move(saveFolder);
    }
    return browser;
}

std::unique_ptr<DeclarativeUI::SmartComponent> CreateMultiColumnPresetBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                                    std::string_view inTag,
                                                                                    const std::string& inName,
                                                                                    IPresetManager& ioPresetManager,
                                                                                    DeclarativeUI::SShared& ioShared)
{
    if (inTag != "MCBToolbarPresetBrowser")
        return nullptr;
    auto browser = std::make_unique<MCBToolbarBrowserWidget>(
        inName, ioShared, ReadMCBBrowserParams(inNode, inName, ioShared), ioPresetManager);
    browser->mAttributes = MCBBrowserAttributes::Read(inNode, ioShared, *browser);
    browser->SetShowSubtypesForTypes(WidgetAttributeReader(inNode, ioShared).Raw("show-subtypes-for-types"));
    return browser;
}

std::string MCBParamText(DeclarativeUI::IViewControlled& inView, uint32_t inParamId)
{
    const auto data = inView.GetParamController(inParamId).GetDataValue();
    const char* bytes = static_cast<const char*>(data.mData);
    return bytes != nullptr ? std::string(bytes, strnlen(bytes, data.mSize)) : std::string();
}

DeclarativeUI::ParamAttributesWithExpectedNames ReadMCBBrowserParams(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName,
                                                                     DeclarativeUI::SShared& ioShared)
{
    return {DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param"),
            std::vector<std::string>(kMCBParamRoles.begin(), kMCBParamRoles.end())};
}

} // namespace Velmora::JuceVelmoraLib
