#pragma once

// The second-generation sample browser's lists ("newsamplelist"): a list base with a loaded
// selection and run-time selected colours, rows that may be folders and show icon glyphs, and the
// sample list with a second, cued selection. Message thread only.

#include "jucevelmoralib/src/widgets/samples/SampleListCore.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct NewListStyle : ListStyle
{
    juce::Colour mBackgroundColour{0x00FFFFFFu};
    juce::Colour mSelectedBackgroundColour{0x00FFFFFFu};
    bool mDisplayIcon = true;
    float mItemHeight = 0.0f;
    float mFontSize = 14.0f;
    float mListScale = 1.0f;
    float mItemPaddingX = -1.0f;
    float mItemPaddingY = -1.0f;
    std::string mSampleIcon = SampleGlyphs::Text(SampleGlyphs::kSample);
    std::string mFolderIcon = SampleGlyphs::Text(SampleGlyphs::kFolder);
};

class NewSampleBrowserItem : public SampleItemBase
{
public:
    class Container
    {
    public:
        virtual ~Container() = default;
        virtual void onItemRemoved(NewSampleBrowserItem* inItem) = 0;
    };

    NewSampleBrowserItem(const std::string& inName, bool inFactory, bool inFolderGlyph, const NewListStyle& inStyle,
                         bool inExtraEntry, bool inFolder, bool inExplorer);
    ~NewSampleBrowserItem() override;

    bool IsExtraEntry() const noexcept { return mExtraEntry; }
    bool IsFolder() const noexcept { return mFolder; }
    int64_t GetDepth() const noexcept { return mDepth; }
    void SetDepth(int64_t inDepth) noexcept { mDepth = inDepth; }
    void SetContainer(Container* inContainer) noexcept { mContainer = inContainer; }
    DeclarativeUI::SmartComponent* GetFolderIcon() const noexcept { return mFolderIcon.get(); }
    DeclarativeUI::SmartComponent* GetExplorerIcon() const noexcept { return mExplorerIcon.get(); }
    // The glyph of the folder icon: expanded or collapsed.
    void ShowExpanded(bool inExpanded);

    void SetTextColours(juce::Colour inColour);
    void LayoutChildren() override;

    bool mCollapseRequest = false;
    bool mExpandRequest = false;
    bool mExpanded = false;

protected:
    void RequestRemoval() override;
    bool TakesFocusOnEnter() const override { return false; }

private:
    bool mExtraEntry;
    bool mFolder;
    int64_t mDepth = 0;
    std::unique_ptr<DeclarativeUI::SmartComponent> mFolderIcon;
    std::unique_ptr<DeclarativeUI::SmartComponent> mExplorerIcon;
    Container* mContainer = nullptr;
};

class NewSampleBrowserList : public SampleListCore, public NewSampleBrowserItem::Container
{
public:
    NewSampleBrowserList(const std::string& inName, DeclarativeUI::SShared& ioShared);

    // The attributes every second-generation list reads (the node's, else its style's).
    static void ReadListAttributes(NewListStyle& ioStyle, const rapidxml::xml_node<>& inNode,
                                   DeclarativeUI::SShared& ioShared);

    // The list's look from its drawables, once the children are built.
    void OnChildrenBuilt();
    void InitAfterBuild() override { OnChildrenBuilt(); }
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics&) override {}

    // Refills unless the folder is the same and nothing forces it; the rows go first, then the
    // folder, when it exists, fills the list again. A folder that cannot be listed leaves the list
    // empty; its file-system error goes to the caller.
    void SetFolder(const std::string& inFolder, bool inForce, bool inFactory, bool inExtraEntry);
    void ClearSelection();
    void ApplyStyleToItem(NewSampleBrowserItem& ioItem, const NewListStyle& inStyle);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onItemRemoved(NewSampleBrowserItem* inItem) override;

    virtual void SelectByName(const std::string& inName, bool inCue);
    virtual int64_t GetSelectedIndex(bool /*inLoaded*/) const { return mLoadedIndex; }
    virtual void SetSelectedIndex(int64_t inIndex, bool /*inLoaded*/) { mLoadedIndex = inIndex; }
    virtual void FillItems(bool inFactory, bool inExtraEntry) = 0;
    virtual void ActivateItem(NewSampleBrowserItem* inItem, bool inLoad) = 0;
    // The rows went: no index may point into the next fill.
    virtual void OnItemsCleared()
    {
        mLoadedIndex = -1;
        mLoadedName.clear();
    }

    NewSampleBrowserItem* GetItem(size_t inIndex) const
    {
        return static_cast<NewSampleBrowserItem*>(GetItemBase(inIndex));
    }
    const std::string& GetLoadedName() const noexcept { return mLoadedName; }
    NewListStyle& GetStyle() noexcept { return mStyle; }
    const NewListStyle& GetStyle() const noexcept { return mStyle; }

protected:
    // The second generation requires a MessagePopup there (its own runtime error otherwise).
    IMessagePopup& FindMessagePopup(DeclarativeUI::SShared& ioShared) override;
    // A row colouring as loaded or not: text, border (unless inKeepBorder), background and hover.
    void MarkLoaded(NewSampleBrowserItem& ioItem, bool inLoaded, bool inKeepBorder);
    NewSampleBrowserItem& AddItem(const std::string& inName, bool inFactory, bool inFolderGlyph, bool inExtraEntry,
                                  bool inFolder, bool inExplorer, bool inContainer,
                                  size_t inPosition = static_cast<size_t>(-1));
    // Up and down from an index (no wrap upwards); -1 when nothing moves.
    int64_t StepTarget(int64_t inIndex, bool inDown) const;

    std::string mLoadedName;
    int64_t mLoadedIndex = -1;
    NewListStyle mStyle;
};

class NewSampleList : public NewSampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void FocusBankList() = 0;
        virtual void OnSampleSelected(const std::string& inPath, bool inExtraEntry, int64_t inDepth) = 0;
        virtual void OnSampleCued(const std::string& inPath, int64_t inDepth) = 0;
        virtual void DeleteSample(const std::string& inPath) = 0;
        virtual void OnSampleValidated(const std::string& inPath) = 0;

    protected:
        ~Owner() = default;
    };

    NewSampleList(const std::string& inName, DeclarativeUI::SShared& ioShared) : NewSampleBrowserList(inName, ioShared)
    {
    }

    // The creator of "newsamplelist".
    static std::unique_ptr<NewSampleList> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);
    // The attributes after construction (the explorer reads them too).
    static void ReadAttributes(NewSampleList& ioList, const rapidxml::xml_node<>& inNode,
                               DeclarativeUI::SShared& ioShared);

    void SelectByName(const std::string& inName, bool inCue) override;
    int64_t GetSelectedIndex(bool inLoaded) const override { return inLoaded ? mLoadedIndex : mCuedIndex; }
    void SetSelectedIndex(int64_t inIndex, bool inLoaded) override { (inLoaded ? mLoadedIndex : mCuedIndex) = inIndex; }
    int LayoutItems() override;
    void FillItems(bool inFactory, bool inExtraEntry) override;
    void DeleteItem(const std::string& inPath) override;
    void ActivateItem(NewSampleBrowserItem* inItem, bool inLoad) override;
    std::string GetDeleteMessage(const std::string& inPath) const override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* inComponent,
                                       const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void NotifyVisibilityChanged(bool inShowing) override;

    void OnItemsCleared() override
    {
        NewSampleBrowserList::OnItemsCleared();
        mCuedIndex = -1;
        mCuedName.clear();
    }
    void SetOwner(Owner* inOwner) noexcept { mOwner = inOwner; }
    Owner* GetOwner() const noexcept { return mOwner; }
    void SetExtraItemText(std::string inText) { mExtraItemText = std::move(inText); }
    const std::string& GetCuedName() const noexcept { return mCuedName; }
    const std::vector<std::string>& GetExtensions() const noexcept { return mExtensions; }

    std::vector<std::string> mExtensions;
    bool mUseCueItem = false;
    bool mHighlightLastLine = true;
    bool mExplorerItems = false;
    bool mCloseOnItemDoubleClick = false;

protected:
    // The rows' layout; inIndent gives each row's x.
    int LayoutRows(const std::function<int(const NewSampleBrowserItem&)>& inIndent);

    Owner* mOwner = nullptr;
    std::string mExtraItemText;
    std::string mCuedName;
    int64_t mCuedIndex = -1;
};

} // namespace Velmora::JuceVelmoraLib
