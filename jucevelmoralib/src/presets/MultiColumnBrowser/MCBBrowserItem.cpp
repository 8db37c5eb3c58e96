#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserItem.h"

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBLayout.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace Velmora::JuceVelmoraLib {

namespace {

std::string Lower(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return inText;
}

std::string ValueOr(const std::unordered_map<std::string, std::string>& inMap, const std::string& inKey,
                    const std::string& inFallback)
{
    const auto found = inMap.find(inKey);
    return found != inMap.end() && !found->second.empty() ? found->second : inFallback;
}

} // namespace

std::vector<std::string> ReadListNames(const rapidxml::xml_node<>& inNode, const std::string& inComponent)
{
    const auto* names = inNode.first_attribute("list-names");
    auto list =
        names != nullptr ? SplitString(names->value(), ";", SplitMode::AnyCharacter) : std::vector<std::string>{};
    if (list.empty())
        VLOG("GUI", CLog::kDebug, "Mandatory attribute ", "list-names",
             " not found or is empty for component : ", inComponent);
    return list;
}

IMCBBrowserItem::IMCBBrowserItem(const std::string& inName, DeclarativeUI::SShared& ioShared, std::string inText)
    : Button(inName, true), ISmartComponentListener(inName), mText(std::move(inText)), mShared(ioShared)
{
}

std::string IMCBBrowserItem::Name() const
{
    return getName().toStdString();
}

IMCBBrowserItem::~IMCBBrowserItem()
{
    if (mDeleteIcon != nullptr)
        mDeleteIcon->RemoveListener(this);
}

void IMCBBrowserItem::ReadXml(const XmlNode* inNode)
{
    if (inNode == nullptr)
        return;
    const WidgetAttributeReader reader(*inNode, mShared);
    // The style does not stand in for the list names: a template serves the lists it names itself.
    mListNames = ReadListNames(*inNode, Name());

    mToggleAttributes = GetToggleAttribute(*inNode, mShared);
    SetToggleAttributes(mToggleAttributes);

    mPreSelectedTextColour = reader.Colour("text-color-pre-selected").value_or(NoButtonColour());
    mPreSelectedBgColour = reader.Colour("bg-color-pre-selected").value_or(NoButtonColour());
    mPreSelectedBorderColour = reader.Colour("border-color-pre-selected").value_or(NoButtonColour());
    mHasPreSelectedColours = mPreSelectedTextColour != NoButtonColour() || mPreSelectedBgColour != NoButtonColour() ||
                             mPreSelectedBorderColour != NoButtonColour();

    if (std::string_view(inNode->name()) == "icon-button" || reader.Flag("is-icon", false))
        SetIconAttributes(GetIconAttribute(*inNode, mShared));
    if (reader.Flag("switch", false))
    {
        SwitchAttributes switchLook = GetSwitch();
        GetSwitchAttribute(*inNode, mShared, switchLook);
        switchLook.mEnabled = true;
        SetSwitchAttributes(switchLook);
    }
}

bool IMCBBrowserItem::MayDelete() const
{
    return !mIsFactory || SampleFolders::IsSoundDesignMode();
}

void IMCBBrowserItem::InitAfterBuild()
{
    if (mSubMenuIconTemplate == nullptr)
        mSubMenuIconTemplate = GetChild(Name() + "_SubMenuIcon");
    if (mDeleteIconTemplate == nullptr)
        mDeleteIconTemplate = GetChild(Name() + "_DeleteIcon");
    // Rows answer the press itself, so that a drag over the column does not select on release.
    SetTriggerOnMouseDown(true);
    Button::InitAfterBuild();
}

void IMCBBrowserItem::SetSelected(bool inOn)
{
    SetToggled(inOn);
    mIsSelected = inOn;
}

void IMCBBrowserItem::LayoutInList(const IMCBBrowserItem& inTemplate, Gap inGap)
{
    const float scale = GetScale();
    const auto bounds = inTemplate.getBounds();
    const auto cell = MCBLayout::ItemCell(
        scale, mOwnerList != nullptr || mOwnerColumns > 1 ? mOwnerColumns : 1, mIndex == mNoIndex ? 0 : mIndex,
        {bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight()}, inGap.first, inGap.second);
    setBounds(cell.mX, cell.mY, cell.mWidth, cell.mHeight);
    const auto placeIcon = [scale](DeclarativeUI::SmartComponent* ioIcon, const DeclarativeUI::SmartComponent* inModel)
    {
        if (ioIcon == nullptr || inModel == nullptr)
            return;
        const auto model = inModel->getBounds();
        ioIcon->setBounds(static_cast<int>(scale * model.getX()), static_cast<int>(scale * model.getY()),
                          static_cast<int>(std::floor(scale * model.getWidth())),
                          static_cast<int>(std::floor(scale * model.getHeight())));
    };
    placeIcon(mSubMenuIcon, mSubMenuIconTemplate);
    placeIcon(mDeleteIcon, mDeleteIconTemplate);
}

void IMCBBrowserItem::CopyFromTemplate(const IMCBBrowserItem& inTemplate)
{
    mToggleAttributes = inTemplate.mToggleAttributes;
    SetToggleAttributes(mToggleAttributes);
    // The off-state looks first: the button's own hook below takes them as its off state.
    SetTextColour(inTemplate.GetTextColour(false));
    GetBackground().SetColour(inTemplate.GetBackgroundColour(false));
    if (inTemplate.HasIcon())
    {
        IconAttributes icon;
        icon.mIconText = inTemplate.GetIconText();
        icon.mFont = inTemplate.GetIconFont();
        const float ratio = inTemplate.getHeight() > 0
                                ? inTemplate.GetIconFont().getHeight() / static_cast<float>(inTemplate.getHeight())
                                : 0.0f;
        icon.mFont.setHeight(std::clamp(ratio * static_cast<float>(getHeight()), 0.1f, 10000.0f));
        icon.mBox = inTemplate.GetIconBox();
        SetIconAttributes(icon);
    }
    Button::InitAfterBuild();
    ApplyTextColours(IsToggled());
    ApplyBackground(IsToggled());
    mSubMenuIconTemplate = inTemplate.mSubMenuIconTemplate;
    mDeleteIconTemplate = inTemplate.mDeleteIconTemplate;
}

void IMCBBrowserItem::InitFromTemplate(const IMCBBrowserItem& inTemplate, size_t inIndex, Gap inGap)
{
    mIndex = inIndex;
    LayoutInList(inTemplate, inGap);
    setName(inIndex == mNoIndex ? inTemplate.getName() : inTemplate.getName() + "_" + juce::String(inIndex));
    CopyFromTemplate(inTemplate);
}

DeclarativeUI::SmartComponent* IMCBBrowserItem::CreateIconChild(const std::string& inSuffix,
                                                                const DeclarativeUI::SmartComponent& inTemplateChild)
{
    auto icon = std::make_unique<DeclarativeUI::SmartComponent>(Name() + inSuffix);
    icon->setBounds(inTemplateChild.getBounds());
    icon->CopyAttributesFrom(inTemplateChild);
    auto* raw = AddSmartChild(std::move(icon));
    addAndMakeVisible(raw);
    return raw;
}

void IMCBBrowserItem::CreateIcons(const IMCBBrowserItem& inTemplate, bool inIsLeaf, bool inDeletable)
{
    if (inTemplate.mSubMenuIconTemplate != nullptr && !inIsLeaf)
    {
        mSubMenuIcon = CreateIconChild("_SubMenuIcon", *inTemplate.mSubMenuIconTemplate);
        mSubMenuIcon->setVisible(false);
    }
    if (inTemplate.mDeleteIconTemplate != nullptr && inDeletable && MayDelete())
    {
        mDeleteIcon = CreateIconChild("_DeleteIcon", *inTemplate.mDeleteIconTemplate);
        mDeleteIcon->AddListener(this);
        mDeleteIcon->setVisible(false);
    }
}

void IMCBBrowserItem::SetState(const IMCBBrowserItem& inTemplate, int inState)
{
    if (mSubMenuIcon != nullptr)
        mSubMenuIcon->setVisible(false);
    switch (inState)
    {
    case Selected:
    case SelectedAndPreSelected:
    {
        // Only the colours: applying the whole toggle record while on would show its (empty)
        // on-state text in place of the row's name.
        SetOnStateColours(inTemplate.GetTextColour(true), inTemplate.GetBackgroundColour(true),
                          inTemplate.GetBorderColour(true));
        if (mSubMenuIcon != nullptr)
            mSubMenuIcon->setVisible(inState == SelectedAndPreSelected);
        SetSelected(true);
        // A row pre-selected before it was chosen is on already and showed its off-state glyph.
        ShowIconTextOf(true);
        break;
    }
    case Normal:
        SetSelected(false);
        break;
    case PreSelected:
    {
        if (!inTemplate.mHasPreSelectedColours)
            break;
        const auto chosen = [](juce::Colour inPreSelected, juce::Colour inOn)
        { return inPreSelected != NoButtonColour() ? inPreSelected : inOn; };
        SetOnStateColours(chosen(inTemplate.mPreSelectedTextColour, mToggleAttributes.mActiveTextColour),
                          chosen(inTemplate.mPreSelectedBgColour, mToggleAttributes.mActiveBackgroundColour),
                          chosen(inTemplate.mPreSelectedBorderColour, mToggleAttributes.mActiveBorderColour));
        if (mSubMenuIcon != nullptr)
            mSubMenuIcon->setVisible(true);
        SetToggled(true);
        // The on-state colours with the off-state glyph: only the selection shows the active one.
        if (!mIsSelected)
            ShowIconTextOf(false);
        break;
    }
    default:
        break;
    }
    repaint();
}

void IMCBBrowserItem::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (mDeleteIcon != nullptr && MayDelete())
        mDeleteIcon->setVisible(true);
    // The column (and through it the browser) takes the keyboard.
    if (mOwnerList != nullptr)
        mOwnerList->mouseEnter(inEvent.getEventRelativeTo(mOwnerList));
    Button::mouseEnter(inEvent);
}

void IMCBBrowserItem::mouseExit(const juce::MouseEvent& inEvent)
{
    // Moving onto the delete icon keeps the row hovered.
    if (mDeleteIcon != nullptr && mDeleteIcon->getBounds().contains(inEvent.getEventRelativeTo(this).getPosition()))
        return;
    if (mDeleteIcon != nullptr)
        mDeleteIcon->setVisible(false);
    Button::mouseExit(inEvent);
}

void IMCBBrowserItem::mouseDown(const juce::MouseEvent& inEvent)
{
    // The second press of a double click neither flips the row nor reports a click.
    if (inEvent.getNumberOfClicks() >= 2)
        return;
    Button::mouseDown(inEvent);
}

void IMCBBrowserItem::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (inEvent.getNumberOfClicks() != 1)
        return;
    SetToggled(true);
    if (mOwnerList != nullptr && mOwnerList->GetBrowser() != nullptr)
        mOwnerList->GetBrowser()->OnItemClicked(mOwnerList->GetColumnIndex(), mIndex);
}

void IMCBBrowserItem::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    if (mOwnerList != nullptr && mOwnerList->GetBrowser() != nullptr)
        mOwnerList->GetBrowser()->OnItemDoubleClicked();
}

void IMCBBrowserItem::OnIconClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != mDeleteIcon || mDeleteIcon == nullptr || inEvent.mouseWasDraggedSinceMouseDown())
        return;
    if (mOwnerList != nullptr && mOwnerList->GetBrowser() != nullptr)
        mOwnerList->GetBrowser()->OnItemDeleteClicked(mOwnerList->GetColumnIndex(), mIndex);
}

void IMCBBrowserItem::OnIconMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent != mDeleteIcon)
        return;
    SimulateHover(true);
    repaint();
}

void IMCBBrowserItem::OnIconMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != mDeleteIcon)
        return;
    SimulateHover(false);
    repaint();
    mouseExit(inEvent);
}

void IMCBBrowserItem::SetIconTexts(const std::string& inOff, const std::string& inOn)
{
    const auto& map = GetAttributesMap();
    map.GetAttribute("icon-text").mSetter(*this, JuceVelmoraLib::AttributeValue(inOff));
    if (!inOn.empty())
    {
        map.GetAttribute("icon-text-active").mSetter(*this, JuceVelmoraLib::AttributeValue(inOn));
        // The states apply the toggle attributes again: the glyph must be among them.
        mToggleAttributes.mActiveIconText = inOn;
    }
    UpdateIconLayout();
}

void IMCBBrowserItem::SetActiveBackground(juce::Colour inColour)
{
    mToggleAttributes.mActiveBackgroundColour = inColour;
    SetOnStateColours(GetTextColour(true), inColour, GetBorderColour(true));
    ApplyBackground(IsToggled());
}

void IMCBBrowserItem::CopyCloneState(const IMCBBrowserItem& inTemplate)
{
    mPreSelectedTextColour = inTemplate.mPreSelectedTextColour;
    mPreSelectedBgColour = inTemplate.mPreSelectedBgColour;
    mPreSelectedBorderColour = inTemplate.mPreSelectedBorderColour;
    mHasPreSelectedColours = inTemplate.mHasPreSelectedColours;
    mListNames = inTemplate.mListNames;
    mToggleAttributes = inTemplate.mToggleAttributes;
    SetToggleAttributes(mToggleAttributes);
    SetTextColour(inTemplate.GetTextColour(false));
    GetBackground().SetColour(inTemplate.GetBackgroundColour(false));
    mSubMenuIconTemplate = inTemplate.mSubMenuIconTemplate;
    mDeleteIconTemplate = inTemplate.mDeleteIconTemplate;
}

const IMCBBrowserItem::AttributesMap& IMCBBrowserItem::GetAttributesMap() const
{
    static const AttributesMap sMap("button", Button::GetAttributesMap());
    return sMap;
}

MCBBrowserItem::MCBBrowserItem(const std::string& inName, DeclarativeUI::SShared& ioShared, std::string inText)
    : IMCBBrowserItem(inName, ioShared, std::move(inText))
{
}

std::unique_ptr<MCBBrowserItem> MCBBrowserItem::Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    auto item = std::make_unique<MCBBrowserItem>(inName, ioShared, kTemplateText);
    item->ReadXml(&inNode);
    return item;
}

void MCBBrowserItem::ReadXml(const XmlNode* inNode)
{
    IMCBBrowserItem::ReadXml(inNode);
    if (inNode == nullptr)
        return;
    const WidgetAttributeReader reader(*inNode, mShared);
    mImageFolder = reader.Text("image-folder");
    mImageExtension = reader.Raw("image-extension");
    mImageIsBackground = reader.Flag("image-is-background", mImageIsBackground);
    if (reader.Has("icon-folder"))
        mIconFolder = reader.Text("icon-folder");
    if (reader.Has("item-conversion-file"))
        mItemConversionFile = reader.Text("item-conversion-file");
    mUseDefaultFactoryIcon = reader.Flag("use-default-factory-icon", mUseDefaultFactoryIcon);
}

void MCBBrowserItem::InitAfterBuild()
{
    if (mItemIconTemplate == nullptr)
        mItemIconTemplate = GetChild(Name() + "_ItemIcon");
    if (mSelectedIconTemplate == nullptr)
        mSelectedIconTemplate = GetChild(Name() + "_SelectedIcon");
    // A clone carries the maps: the file is read once, by the declared template.
    if (!mItemConversionFile.empty() && mText == kTemplateText && mConversion.mImageNameByKey.empty() &&
        mConversion.mIconNameByKey.empty())
        MCBFiles::ReadItemConversionFile(ItemConversionFilePath(mItemConversionFile), mConversion);
    IMCBBrowserItem::InitAfterBuild();
}

std::unique_ptr<IMCBBrowserItem> MCBBrowserItem::Clone(const std::string& inText) const
{
    auto item = std::make_unique<MCBBrowserItem>("tmp", mShared, inText);
    item->setBounds(0, 0, getWidth(), getHeight());
    item->CopyAttributesFrom(*this);
    item->CopyCloneState(*this);
    item->mSelectedIconTemplate = mSelectedIconTemplate;
    item->mItemIconTemplate = mItemIconTemplate;
    item->mConversion = mConversion;
    item->mImageFolder = mImageFolder;
    item->mImageExtension = mImageExtension;
    item->mImageIsBackground = mImageIsBackground;
    item->mIconFolder = mIconFolder;
    item->mUseDefaultFactoryIcon = mUseDefaultFactoryIcon;
    return item;
}

void MCBBrowserItem::SetSelected(bool inOn)
{
    IMCBBrowserItem::SetSelected(inOn);
    if (mSelectedIcon != nullptr)
        mSelectedIcon->setVisible(inOn);
    if (mSelectedIcon != nullptr && mItemIcon != nullptr)
        mItemIcon->setVisible(!mSelectedIcon->isVisible());
}

void MCBBrowserItem::SetItemText(const std::string& inName)
{
    const size_t slash = inName.rfind('/');
    std::string shown = slash == std::string::npos ? inName : inName.substr(slash + 1);
    if (shown.empty() && !inName.empty())
        shown = ".";
    SetText(shown);
    UpdateIconLayout();
}

std::string MCBBrowserItem::ItemConversionFilePath(const std::string& inName)
{
    // The shared folder's two names; without a shared folder the name stays as written.
    ConstantTable constants;
    try
    {
        const std::string shared = Resources::GetInstance().GetSharedFolder();
        constants.emplace("__SHARED__", shared);
        constants.emplace("IMG_SHARED_PATH_KR8", shared + "/" + "kr8_images" + "/");
    }
    catch (const std::exception&)
    {
    }
    std::string path = ResolveConstant(inName, constants);
    if (path != inName)
        return path;
    std::string found;
    return Resources::GetInstance().FindFile(inName, found, false, true) ? found : path;
}

void MCBBrowserItem::mouseEnter(const juce::MouseEvent& inEvent)
{
    IMCBBrowserItem::mouseEnter(inEvent);
    HoverIcon(inEvent, true);
}

void MCBBrowserItem::mouseExit(const juce::MouseEvent& inEvent)
{
    IMCBBrowserItem::mouseExit(inEvent);
    HoverIcon(inEvent, false);
}

void MCBBrowserItem::HoverIcon(const juce::MouseEvent& inEvent, bool inHovered)
{
    // The icon shows its hover look with the row.
    if (mItemIcon == nullptr)
        return;
    const juce::MouseEvent event = inEvent.getEventRelativeTo(mItemIcon);
    mItemIcon->SimulateHover(inHovered, &event);
    mItemIcon->repaint();
}

void MCBBrowserItem::SetState(const IMCBBrowserItem& inTemplate, int inState)
{
    // The icon's looks by state: the template icon's normal look when selected, its disabled look
    // when idle or pre-selected, its hover look under the mouse when idle.
    if (mItemIcon != nullptr && mItemIconTemplate != nullptr)
    {
        const juce::Colour normal = mItemIconTemplate->GetNormalDrawable().GetTextColour();
        const juce::Colour hover = mItemIconTemplate->GetHoverDrawable().GetTextColour();
        const juce::Colour idle = mItemIconTemplate->GetDisableDrawable().GetTextColour();
        const bool selected = inState == Selected || inState == SelectedAndPreSelected;
        mItemIcon->SetTextColour(selected ? normal : idle);
        mItemIcon->GetHoverDrawable().SetTextColour(selected ? normal : inState == PreSelected ? idle : hover);
    }
    IMCBBrowserItem::SetState(inTemplate, inState);
}

std::string MCBBrowserItem::IconPathFor(const std::string& inKey) const
{
    std::string name;
    if (const auto found = mConversion.mIconNameByKey.find(inKey); found != mConversion.mIconNameByKey.end())
        name = found->second;
    else if (mUseDefaultFactoryIcon && mIsFactory)
        name = "velmora";
    if (name.empty())
        name = inKey;
    return mIconFolder + "/" + name + ".svg";
}

void MCBBrowserItem::CreateIcons(const IMCBBrowserItem& inTemplate, bool inIsLeaf, bool inDeletable)
{
    IMCBBrowserItem::CreateIcons(inTemplate, inIsLeaf, inDeletable);
    const std::string key = Lower(mText);
    if (!mImageFolder.empty() && mImageIsBackground)
    {
        const std::string base = mImageFolder + "/" + ValueOr(mConversion.mImageNameByKey, key, key) + "_";
        const auto image =
            [this, &base](std::string_view inAttribute, const std::string& inSuffix, const std::string& inFallback)
        {
            if (!SetImageAttribute(inAttribute, base + inSuffix + mImageExtension, false) && !inFallback.empty())
                SetImageAttribute(inAttribute, base + inFallback + mImageExtension, false);
        };
        image("img-off", "off", {});
        image("img-hover-off", "hover_off", "off");
        image("img-on", "on", {});
        image("img-hover-on", "hover_on", "on");
        image("img-pre-selected", "pre_selected", "on");
    }
    const auto* model = dynamic_cast<const MCBBrowserItem*>(&inTemplate);
    if (model == nullptr)
        return;
    if (model->mSelectedIconTemplate != nullptr)
    {
        mSelectedIconTemplate = model->mSelectedIconTemplate;
        mSelectedIcon = CreateIconChild("_SelectedIcon", *mSelectedIconTemplate);
        mSelectedIcon->setVisible(false);
    }
    if (model->mItemIconTemplate != nullptr)
    {
        mItemIconTemplate = model->mItemIconTemplate;
        mItemIcon = CreateIconChild("_ItemIcon", *mItemIconTemplate);
        mItemIcon->SetImageAttribute("bg-image", IconPathFor(key), false);
        mItemIcon->SetTextColour(mItemIconTemplate->GetDisableDrawable().GetTextColour());
    }
}

juce::Image MCBBrowserItem::GetStateImage(bool inState) const
{
    if (inState && !mIsSelected)
        if (const auto image = GetImage("img-pre-selected"); image.isValid())
            return image;
    return Button::GetStateImage(inState);
}

const MCBBrowserItem::AttributesMap& MCBBrowserItem::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        AttributesMap map("MCBBrowsertextitem", IMCBBrowserItem::GetAttributesMap());
        map.DefReadWrite("image-folder", &MCBBrowserItem::mImageFolder, std::string())
            .DefReadWrite("image-extension", &MCBBrowserItem::mImageExtension, std::string())
            .DefReadWrite("image-is-background", &MCBBrowserItem::mImageIsBackground, false)
            .DefReadWrite("icon-folder", &MCBBrowserItem::mIconFolder, std::string())
            .DefReadWrite("item-conversion-file", &MCBBrowserItem::mItemConversionFile, std::string())
            .DefReadWrite("use-default-factory-icon", &MCBBrowserItem::mUseDefaultFactoryIcon, true);
        return map;
    }();
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
