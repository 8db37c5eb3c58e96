#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBDispatcher.h"

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserWidget.h"

#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CLog.h"

namespace Velmora::JuceVelmoraLib {

const MCBDispatcher::SignalTable::Entries MCBDispatcher::kItemSignals{{
    {"FirstColumnItemNameChanged", &MCBDispatcher::mFirstColumnItemNameChanged},
    {"ParentItemNameChanged", &MCBDispatcher::mParentItemNameChanged},
    {"ItemNameChanged", &MCBDispatcher::mItemNameChanged},
    {"ItemPathChanged", &MCBDispatcher::mItemPathChanged},
}};

MCBDispatcher::MCBDispatcher(const std::string& inName, DeclarativeUI::SShared& ioShared,
                             const DeclarativeUI::ParamAttributesWithExpectedNames& inParams)
    : SmartComponent(inName), IViewControlledWithParamList(ioShared.GetParameterControllerGenerator(), inParams, this)
{
}

MCBDispatcher::~MCBDispatcher()
{
    for (MCBBrowserCore* browser : mBrowsers)
        browser->SetListener(nullptr);
}

std::unique_ptr<MCBDispatcher> MCBDispatcher::Create(const XmlNode& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    auto dispatcher = std::make_unique<MCBDispatcher>(
        inName, ioShared,
        DeclarativeUI::ParamAttributesWithExpectedNames(
            DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param"), {"selected-item"}));
    dispatcher->mDefaultBrowser = WidgetAttributeReader(inNode, ioShared).Text("default-browser");
    return dispatcher;
}

void MCBDispatcher::SetBrowsers(std::vector<MCBBrowserCore*> inBrowsers)
{
    for (MCBBrowserCore* browser : mBrowsers)
        browser->SetListener(nullptr);
    mBrowsers = std::move(inBrowsers);
    mActiveIndex.reset();
    if (!mDefaultBrowser.empty())
        SetActiveBrowserByName(mDefaultBrowser);
    for (MCBBrowserCore* browser : mBrowsers)
        browser->SetListener(this);
}

MCBBrowserCore* MCBDispatcher::GetActiveBrowser() const
{
    if (mActiveIndex && *mActiveIndex < mBrowsers.size())
        return mBrowsers[*mActiveIndex];
    if (!mBrowsers.empty())
        VLOG("gui", CLog::kError, getName().toStdString(), " has no active browser.");
    return nullptr;
}

void MCBDispatcher::SetActiveBrowser(size_t inIndex)
{
    if (mActiveIndex == inIndex)
        return;
    mActiveIndex = inIndex;
    for (size_t index = 0; index < mBrowsers.size(); ++index)
        if (index == inIndex)
            mBrowsers[index]->OpenBrowser();
        else
            mBrowsers[index]->HideBrowser();
    if (inIndex >= mBrowsers.size())
        mActiveIndex.reset();
    if (mActiveBrowserChanged != nullptr)
        (*mActiveBrowserChanged)(static_cast<int>(inIndex));
}

void MCBDispatcher::SetActiveBrowserByName(const std::string& inName)
{
    for (size_t index = 0; index < mBrowsers.size(); ++index)
        if (mBrowsers[index]->GetName() == inName && mActiveIndex != index)
            SetActiveBrowser(index);
}

void MCBDispatcher::OnSelectedItem(const std::string& inPath)
{
    if (inPath.empty())
        return;
    for (size_t index = 0; index < mBrowsers.size(); ++index)
        if (mBrowsers[index]->HasItem(inPath))
        {
            SetActiveBrowser(index);
            return;
        }
}

void MCBDispatcher::OnBrowserSignal(MCBBrowserCore& inBrowser, const std::string& inName, const std::string& inText)
{
    if (&inBrowser != GetActiveBrowser())
        return;
    if (!SignalTable::Emit(*this, kItemSignals, inName, inText))
        VLOG("gui", CLog::kError, "Signal not found for browser ", getName().toStdString(), " : ", inName);
}

void MCBDispatcher::OnRootMouseDown(MCBBrowserCore& inBrowser)
{
    if (&inBrowser != GetActiveBrowser())
        SetActiveBrowserByName(inBrowser.GetName());
}

void MCBDispatcher::OnCloseRequested(MCBBrowserCore& inBrowser)
{
    if (&inBrowser == GetActiveBrowser() && inBrowser.IsComponentVisible())
        setVisible(false);
}

void MCBDispatcher::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    std::vector<MCBBrowserCore*> browsers;
    for (juce::Component* child : getChildren())
        if (auto* browser = dynamic_cast<MCBBrowserCore*>(child))
            browsers.push_back(browser);
    SetBrowsers(std::move(browsers));
}

void MCBDispatcher::Show()
{
    setVisible(true);
    const std::optional<size_t> active = mActiveIndex;
    for (size_t index = 0; index < mBrowsers.size(); ++index)
        if (active == index)
            mBrowsers[index]->OpenBrowser();
        else
            mBrowsers[index]->RequestClose();
}

void MCBDispatcher::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (isShowing())
        setVisible(false);
}

void MCBDispatcher::UpdateFromParam(uint32_t inParamId)
{
    if (!GetParamIdList().empty() && GetParamIdList()[0] != kNoParamId && inParamId == GetParamIdList()[0])
        OnSelectedItem(MCBParamText(*this, inParamId));
}

bool MCBDispatcher::keyPressed(const juce::KeyPress& inKey)
{
    MCBBrowserCore* active = GetActiveBrowser();
    return active != nullptr && active->OnListKeyPressed(inKey);
}

bool MCBDispatcher::RegisterSignalImpl(const std::string& inName)
{
    if (TextSignal* signal = SignalTable::Obtain(*this, kItemSignals, inName))
    {
        RegisterSignal(inName, DeclarativeUI::e_void_string, signal);
        return true;
    }
    if (inName == "ActiveBrowserChanged")
    {
        if (mActiveBrowserChanged == nullptr)
            mActiveBrowserChanged = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(inName, DeclarativeUI::e_void_int, mActiveBrowserChanged.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

bool MCBDispatcher::RegisterSlotImpl(const std::string& inName)
{
    for (const MCBCommand& command : MCBBrowserCore::Commands())
        // The dispatcher rebuilds nothing of its own accord: "RefreshData" stays the browsers' slot.
        if (inName == command.mName && inName != "RefreshData")
        {
            RegisterSlot(inName, DeclarativeUI::e_void_void,
                         std::function<void()>(
                             [this, run = command.mRun]
                             {
                                 if (MCBBrowserCore* active = GetActiveBrowser())
                                     run(*active);
                             }));
            return true;
        }
    if (inName == "ChangeActiveBrowserIndex")
    {
        RegisterSlot(inName, DeclarativeUI::e_void_int,
                     std::function<void(int)>(
                         [this](int inIndex)
                         {
                             // A negative position is no browser's: all are hidden, as beyond the last.
                             SetActiveBrowser(inIndex < 0 ? mBrowsers.size() : static_cast<size_t>(inIndex));
                         }));
        return true;
    }
    if (inName == "ChangeActiveBrowserString")
    {
        RegisterSlot(inName, DeclarativeUI::e_void_string,
                     std::function<void(const std::string&)>([this](const std::string& inText)
                                                             { SetActiveBrowserByName(inText); }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

} // namespace Velmora::JuceVelmoraLib
