#pragma once

// One column of a multi-column browser: a scrolled list with a slot per child of the column's node.
// A slot's row is made only when it comes near the visible rows, so a column of thousands of presets
// costs only the rows seen. It keeps the column's selection and pre-selection. Message thread only.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/IMCBBrowser.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBSeparator.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class MCBBrowserListContainer : public ZoomableComponent
{
public:
    using XmlNode = rapidxml::xml_node<>;
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    // The count that rebuilds the list with one slot fewer.
    static constexpr size_t kOneFewer = kNone - 2;

    MCBBrowserListContainer(const std::string& inName, DeclarativeUI::SShared& ioShared);
    ~MCBBrowserListContainer() override;

    // The creator of "MCBBrowserlistcontainer".
    static std::unique_ptr<MCBBrowserListContainer> Create(const XmlNode& inNode, const std::string& inName,
                                                           DeclarativeUI::SShared& ioShared);
    // A list of the same size and attributes, without templates, owner or rows.
    std::unique_ptr<MCBBrowserListContainer> Clone(const std::string& inName) const;

    // Set by the browser.
    void SetBrowser(IMCBBrowser* inBrowser, size_t inColumnIndex) noexcept
    {
        mBrowser = inBrowser;
        mColumnIndex = inColumnIndex;
    }
    void SetItemTemplate(std::unique_ptr<IMCBBrowserItem> inTemplate) { mItemTemplate = std::move(inTemplate); }
    void SetSeparatorTemplates(std::unique_ptr<MCBSeparator> inRow, std::unique_ptr<MCBSeparator> inColumn)
    {
        mRowSeparatorTemplate = std::move(inRow);
        mColumnSeparatorTemplate = std::move(inColumn);
    }
    void SetColumnCount(size_t inColumns) noexcept { mColumnCount = inColumns; }

    void SetItemCount(size_t inCount);
    void CreateVisibleItems(size_t inFirstIndex);
    void SelectItemAt(size_t inIndex, bool inAlsoPreSelect);
    void PreSelectItemAt(size_t inIndex);
    void ScrollToPreSelectedItem(bool inCentre, bool inUpwards);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void Show() override { setVisible(true); }
    void Hide() override;
    void VisibleAreaChanged(const juce::Rectangle<int>& inArea) override;
    void AutoScrollAt(int inX, int inY, int inBorderThickness, int inMaximumSpeed) override;

    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    // The on-state background of the template and every row; text that is no hexadecimal number
    // clears it.
    void SetItemsActiveBackground(const std::string& inText);

    IMCBBrowser* GetBrowser() const noexcept { return mBrowser; }
    size_t GetColumnIndex() const noexcept { return mColumnIndex; }
    size_t GetColumnCount() const noexcept { return mColumnCount; }
    size_t GetSelectedIndex() const noexcept { return mSelectedIndex; }
    size_t GetPreSelectedIndex() const noexcept { return mPreSelectedIndex; }
    const std::vector<IMCBBrowserItem*>& GetItems() const noexcept { return mItems; }
    DeclarativeUI::SmartComponent* GetContentBox() const noexcept { return mContent; }
    const IMCBBrowserItem* GetItemTemplate() const noexcept { return mItemTemplate.get(); }
    // The separators made so far, in the order made.
    std::vector<MCBSeparator*> GetSeparators() const;

private:
    struct Geometry
    {
        int mItemWidth = 0;
        int mItemHeight = 0;
        int mSeparatorHeight = 0;
        int RowHeight() const { return mItemHeight + mSeparatorHeight; }
    };
    Geometry Measure() const;
    size_t Columns() const { return mColumnCount == 0 ? 1 : mColumnCount; }
    void ClearRows();
    IMCBBrowserItem* EnsureItem(size_t inIndex);
    void AddSeparatorBefore(size_t inIndex, const Geometry& inGeometry);
    void AddRow(size_t inIndex, const Geometry& inGeometry);
    void ShowState(size_t inIndex);
    void Emit(std::unique_ptr<boost::signals2::signal<void(const std::string&)>>& ioSignal, size_t inIndex);

    DeclarativeUI::SmartComponent* mContent = nullptr;
    IMCBBrowser* mBrowser = nullptr;
    DeclarativeUI::SShared& mShared;
    std::unique_ptr<IMCBBrowserItem> mItemTemplate;
    std::unique_ptr<MCBSeparator> mRowSeparatorTemplate;
    std::unique_ptr<MCBSeparator> mColumnSeparatorTemplate;
    size_t mColumnCount = 1;
    size_t mSelectedIndex = kNone;
    size_t mPreSelectedIndex = kNone;
    size_t mColumnIndex = kNone;
    std::vector<IMCBBrowserItem*> mItems;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPreSelectedItemTextSignal;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSelectedItemTextSignal;
};

} // namespace Velmora::JuceVelmoraLib
