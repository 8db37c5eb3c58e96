#include "jucevelmoralib/src/MultiColumnBrowser/MCBBrowserWidget.h"

#include "jucevelmoralib/src/MultiColumnBrowser/MCBSeparator.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CLog.h"

#include <cstring>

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
    names.mListTemplate = reader.Text("list-template");
    names.mItemTemplate = reader.Text("item-template");
    names.mSeparatorTemplate = reader.Text("separator-template");
    names.mDefaultItem = reader.Text("default-item");
    return names;
}

MCBBrowserWidgetBase::MCBBrowserWidgetBase(const std::string& inName, DeclarativeUI::SShared& ioShared,
                                           const DeclarativeUI::ParamAttributesWithExpectedNames& inParams,
                                           MCBBrowserCore& ioBrowser)
    : SmartComponent(inName), IViewControlledWithParamList(ioShared.GetParameterControllerGenerator(), inParams, this),
      mBrowser(ioBrowser)
{
}

bool MCBBrowserWidgetBase::RegisterSignalImpl(const std::string& inName)
{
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
    return SmartComponent::RegisterSlotImpl(inName);
}

void MCBBrowserWidgetBase::Emit(const std::string& inName, const std::string& inText)
{
    if (auto* signal = ItemSignal(inName); signal != nullptr && *signal != nullptr)
        (**signal)(inText);
}

void MCBBrowserWidgetBase::Write(const std::string& inName, const std::string& inText)
{
    for (size_t role = 0; role < kMCBParamRoles.size() && role < GetParamIdList().size(); ++role)
        if (inName == kMCBParamRoles[role])
        {
            const uint32_t id = GetParamIdList()[role];
            if (id != kNoParamId)
                SetTextDataOf(id, inText, 1);
            return;
        }
}

void MCBBrowserWidgetBase::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    if (mAttributes.mListTemplate.empty() || mAttributes.mItemTemplate.empty())
        return;
    auto list = TakeDeclaredTemplate(*this, mAttributes.mListTemplate, "list");
    auto item = TakeDeclaredTemplate(*this, mAttributes.mItemTemplate, "item");
    auto* listTemplate = dynamic_cast<MCBBrowserListContainer*>(list.get());
    auto* itemTemplate = dynamic_cast<IMCBBrowserItem*>(item.get());
    if (listTemplate == nullptr || itemTemplate == nullptr)
    {
        VLOG("gui", CLog::kError, getName().toStdString(), " : its templates are not a list and an item");
        return;
    }
    list.release();
    item.release();
    mBrowser.SetTemplates(std::unique_ptr<MCBBrowserListContainer>(listTemplate),
                          std::unique_ptr<IMCBBrowserItem>(itemTemplate));
    if (!mAttributes.mSeparatorTemplate.empty())
    {
        auto separator = TakeDeclaredTemplate(*this, mAttributes.mSeparatorTemplate, "separator");
        if (auto* row = dynamic_cast<MCBSeparator*>(separator.get()))
        {
            separator.release();
            mBrowser.SetSeparatorTemplates(std::unique_ptr<MCBSeparator>(row), nullptr);
        }
    }
}

void MCBBrowserWidgetBase::UpdateFromParam(uint32_t inParamId)
{
    if (GetParamIdList().empty() || GetParamIdList()[0] == kNoParamId || inParamId != GetParamIdList()[0])
        return;
    const std::string path = MCBParamText(*this, inParamId);
    MCBTreeNode* root = mBrowser.GetTree();
    MCBTreeNode* node = root != nullptr && !path.empty() ? root->FindFirstBelow([&path](const MCBTreeNode& inNode) {
        return inNode.GetPath(false) == path;
    })
                                                         : nullptr;
    if (node != nullptr && node != mBrowser.GetSelectedNode())
        mBrowser.SelectWithAncestors(node);
}

std::unique_ptr<DeclarativeUI::SmartComponent> CreateMultiColumnPresetBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                                    std::string_view inTag,
                                                                                    const std::string& inName,
                                                                                    IPresetManager& ioPresetManager,
                                                                                    DeclarativeUI::SShared& ioShared)
{
    if (inTag != "MCBToolbarPresetBrowser")
        return nullptr;
    auto browser = std::make_unique<MCBToolbarBrowserWidget>(inName, ioShared,
                                                             ReadMCBBrowserParams(inNode, inName, ioShared),
                                                             ioPresetManager);
    browser->mAttributes = MCBBrowserAttributes::Read(inNode, ioShared, *browser);
    browser->SetShowSubtypesForTypes(WidgetAttributeReader(inNode, ioShared).Text("show-subtypes-for-types"));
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
