#pragma once

// A row of a multi-column browser column: a toggle button cloned from the column's item template,
// showing one node's name and following the list's selection and pre-selection. Message thread only.

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBCustomisationFiles.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MCBBrowserListContainer;

// The ';'-separated "list-names" of a template, read from the node alone; an empty list is logged.
std::vector<std::string> ReadListNames(const rapidxml::xml_node<>& inNode, const std::string& inComponent);

class IMCBBrowserItem : public Button, public DeclarativeUI::ISmartComponentListener
{
public:
    using Gap = std::pair<int, int>;

    enum ItemState : int
    {
        Normal = 0,
        PreSelected = 1,
        Selected = 2,
        SelectedAndPreSelected = 3,
    };

    static constexpr const char* kTemplateText = "Declared_Template";

    IMCBBrowserItem(const std::string& inName, DeclarativeUI::SShared& ioShared, std::string inText);
    ~IMCBBrowserItem() override;

    virtual void SetSelected(bool inOn);
    virtual std::unique_ptr<IMCBBrowserItem> Clone(const std::string& inText) const = 0;
    virtual void SetState(const IMCBBrowserItem& inTemplate, int inState);
    virtual void SetItemText(const std::string& inName) = 0;
    virtual void CreateIcons(const IMCBBrowserItem& inTemplate, bool inIsLeaf, bool inDeletable);
    virtual void ReadXml(const XmlNode* inNode);

    // Places the item in its list's grid, at the item's scale.
    void LayoutInList(const IMCBBrowserItem& inTemplate, Gap inGap);
    void CopyFromTemplate(const IMCBBrowserItem& inTemplate);
    void InitFromTemplate(const IMCBBrowserItem& inTemplate, size_t inIndex, Gap inGap);
    DeclarativeUI::SmartComponent* CreateIconChild(const std::string& inSuffix,
                                                   const DeclarativeUI::SmartComponent& inTemplateChild);

    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared&) override {}
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    // A single click switches the row on and tells the browser.
    void mouseUp(const juce::MouseEvent& inEvent) override;
    // Confirms the browser's choice.
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    // A click on the delete icon that did not move asks the browser to delete the row's item.
    virtual void OnIconClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent);
    // Over its delete icon the row still looks hovered.
    virtual void OnIconMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent);
    virtual void OnIconMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override
    {
        OnIconClicked(inComponent, inEvent);
    }
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent,
                                    const juce::MouseEvent& inEvent) override
    {
        OnIconMouseEnter(inComponent, inEvent);
    }
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override
    {
        OnIconMouseExit(inComponent, inEvent);
    }

    const AttributesMap& GetAttributesMap() const override;

    // The list sets these when it creates the row; the column count places the row in the grid.
    void SetOwner(MCBBrowserListContainer* inList, size_t inColumns) noexcept
    {
        mOwnerList = inList;
        mOwnerColumns = inColumns;
    }
    void SetIndex(size_t inIndex) noexcept { mIndex = inIndex; }
    void SetFactory(bool inOn) noexcept { mIsFactory = inOn; }
    size_t GetIndex() const noexcept { return mIndex; }
    const std::string& GetItemText() const noexcept { return mText; }
    bool IsItemSelected() const noexcept { return mIsSelected; }
    bool IsFactory() const noexcept { return mIsFactory; }
    const std::vector<std::string>& GetListNames() const noexcept { return mListNames; }
    bool HasPreSelectedColours() const noexcept { return mHasPreSelectedColours; }
    DeclarativeUI::SmartComponent* GetDeleteIcon() const noexcept { return mDeleteIcon; }
    DeclarativeUI::SmartComponent* GetSubMenuIcon() const noexcept { return mSubMenuIcon; }
    // The browser's icon texts for leaves or folders: off-state and on-state.
    void SetIconTexts(const std::string& inOff, const std::string& inOn);
    // The on-state background; transparent white means none.
    void SetActiveBackground(juce::Colour inColour);

    // Whether the user may delete the item now: user content, or any content in sound-designer mode
    // (the marker files read at each question).
    virtual bool MayDelete() const;

protected:
    std::string Name() const;
    // Copies what a clone carries besides the attribute map.
    void CopyCloneState(const IMCBBrowserItem& inTemplate);

    size_t mNoIndex = std::numeric_limits<size_t>::max();
    size_t mIndex = std::numeric_limits<size_t>::max();
    MCBBrowserListContainer* mOwnerList = nullptr;
    size_t mOwnerColumns = 1;
    std::string mText;
    DeclarativeUI::SShared& mShared;
    bool mIsSelected = false;
    DeclarativeUI::SmartComponent* mDeleteIcon = nullptr;
    DeclarativeUI::SmartComponent* mSubMenuIcon = nullptr;
    DeclarativeUI::SmartComponent* mSubMenuIconTemplate = nullptr;
    DeclarativeUI::SmartComponent* mDeleteIconTemplate = nullptr;
    ToggleAttributes mToggleAttributes;
    bool mHasPreSelectedColours = false;
    juce::Colour mPreSelectedTextColour = NoButtonColour();
    juce::Colour mPreSelectedBgColour = NoButtonColour();
    juce::Colour mPreSelectedBorderColour = NoButtonColour();
    bool mIsFactory = true;
    std::vector<std::string> mListNames;
};

class MCBBrowserItem : public IMCBBrowserItem
{
public:
    MCBBrowserItem(const std::string& inName, DeclarativeUI::SShared& ioShared, std::string inText);

    // The creator of "MCBBrowsertextitem".
    static std::unique_ptr<MCBBrowserItem> Create(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    std::unique_ptr<IMCBBrowserItem> Clone(const std::string& inText) const override;
    void SetSelected(bool inOn) override;
    void SetItemText(const std::string& inName) override;
    void CreateIcons(const IMCBBrowserItem& inTemplate, bool inIsLeaf, bool inDeletable) override;
    void ReadXml(const XmlNode* inNode) override;
    void InitAfterBuild() override;
    juce::Image GetStateImage(bool inState) const override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void SetState(const IMCBBrowserItem& inTemplate, int inState) override;
    // The conversion file's path: the shared folder's names resolved, else the resource search list.
    static std::string ItemConversionFilePath(const std::string& inName);

    const AttributesMap& GetAttributesMap() const override;

    const std::string& GetImageFolder() const noexcept { return mImageFolder; }
    const std::string& GetIconFolder() const noexcept { return mIconFolder; }
    const MCBFiles::ItemConversion& GetConversion() const noexcept { return mConversion; }
    DeclarativeUI::SmartComponent* GetItemIcon() const noexcept { return mItemIcon; }
    DeclarativeUI::SmartComponent* GetSelectedIcon() const noexcept { return mSelectedIcon; }
    // The file an item's icon is read from, for the lower-cased key of its text.
    std::string IconPathFor(const std::string& inKey) const;

private:
    void HoverIcon(const juce::MouseEvent& inEvent, bool inHovered);
    friend class MCBBrowserItemAttributes;

    std::string mImageFolder;
    std::string mImageExtension;
    bool mImageIsBackground = false;
    DeclarativeUI::SmartComponent* mSelectedIcon = nullptr;
    DeclarativeUI::SmartComponent* mSelectedIconTemplate = nullptr;
    std::string mIconFolder;
    DeclarativeUI::SmartComponent* mItemIcon = nullptr;
    DeclarativeUI::SmartComponent* mItemIconTemplate = nullptr;
    std::string mItemConversionFile;
    MCBFiles::ItemConversion mConversion;
    bool mUseDefaultFactoryIcon = true;
};

} // namespace Velmora::JuceVelmoraLib
