#pragma once

// The first-generation sample browser's lists ("samplelist"): the list base with one selection,
// its rows, and the sample list that shows the audio files of one folder. Message thread only.

#include "jucevelmoralib/src/widgets/samples/SampleListCore.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class SampleBrowserItem : public SampleItemBase
{
public:
    class Container
    {
    public:
        virtual ~Container() = default;
        virtual void onItemRemoved(SampleBrowserItem* inItem) = 0;
    };

    // Kind 0: a file or folder; 1: the extra entry.
    SampleBrowserItem(const std::string& inName, bool inFactory, bool inShowLogo, const ListStyle& inStyle, int inKind);

    int GetKind() const noexcept { return mKind; }
    void SetContainer(Container* inContainer) noexcept { mContainer = inContainer; }

protected:
    void RequestRemoval() override;

private:
    int mKind;
    Container* mContainer = nullptr;
};

class SampleBrowserList : public SampleListCore, public SampleBrowserItem::Container
{
public:
    explicit SampleBrowserList(const std::string& inName);

    // "text-color-selected" and "border-color-selected" of the node or its style.
    static void ReadSelectedColours(SampleBrowserList& ioList, const rapidxml::xml_node<>& inNode,
                                    DeclarativeUI::SShared& ioShared);

    // The list's look from its drawables, once the children are built.
    void OnChildrenBuilt();
    void InitAfterBuild() override { OnChildrenBuilt(); }
    void LayoutChildren() override;
    bool RegisterSignalImpl(const std::string& inName) override;

    // Refills from the folder when it exists and differs, or when forced. A folder that cannot be
    // listed still becomes the current one and leaves the list empty; its file-system error goes to
    // the caller.
    void SetFolder(const std::string& inFolder, bool inForce, bool inFactory, bool inExtraEntry);
    // Marks the row whose shown name equals the name; an empty name clears the selection.
    void SetSelectedItem(const std::string& inName);
    void SetItemColours(SampleBrowserItem& ioItem, juce::Colour inText, juce::Colour inBorder);
    void ApplyStyleToItem(SampleBrowserItem& ioItem, const ListStyle& inStyle);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onItemRemoved(SampleBrowserItem* inItem) override;

    virtual void FillItems(bool inFactory, bool inExtraEntry) = 0;
    virtual void SelectItem(SampleBrowserItem* inItem) = 0;

    SampleBrowserItem* GetItem(size_t inIndex) const { return static_cast<SampleBrowserItem*>(GetItemBase(inIndex)); }
    int64_t GetSelectedIndex() const noexcept { return mSelectedIndex; }
    void SetSelectedIndex(int64_t inIndex) noexcept { mSelectedIndex = inIndex; }
    const std::string& GetSelectedName() const noexcept { return mSelectedName; }
    ListStyle& GetStyle() noexcept { return mStyle; }
    const ListStyle& GetStyle() const noexcept { return mStyle; }
    void SetAdditionalElementName(std::string inName) { mAdditionalElementName = std::move(inName); }
    const std::string& GetAdditionalElementName() const noexcept { return mAdditionalElementName; }

protected:
    // Up and down over the rows (no wrap upwards); the key is consumed in every case.
    void StepSelection(bool inDown);
    SampleBrowserItem& AddItem(const std::string& inName, bool inFactory, bool inShowLogo, int inKind, bool inContainer,
                               size_t inPosition = static_cast<size_t>(-1));

    std::string mSelectedName;
    int64_t mSelectedIndex = -1;
    ListStyle mStyle;
    std::string mAdditionalElementName;

private:
    std::unique_ptr<boost::signals2::signal<void(int)>> mAdditionalElementClick;
};

class SampleList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void FocusBankList() = 0;
        virtual void OnSampleSelected(const std::string& inPath, int inKind) = 0;
        virtual void DeleteSample(const std::string& inPath) = 0;
        virtual void OnSampleValidated(const std::string& inPath) = 0;

    protected:
        ~Owner() = default;
    };

    explicit SampleList(const std::string& inName) : SampleBrowserList(inName) {}

    // The creator of "samplelist".
    static std::unique_ptr<SampleList> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);

    int LayoutItems() override;
    void FillItems(bool inFactory, bool inExtraEntry) override;
    void DeleteItem(const std::string& inPath) override;
    void SelectItem(SampleBrowserItem* inItem) override;
    std::string GetDeleteMessage(const std::string& inPath) const override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* inComponent,
                                       const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    void SetOwner(Owner* inOwner) noexcept { mOwner = inOwner; }
    void SetAdditionalItemText(std::string inText) { mAdditionalItemText = std::move(inText); }
    const std::vector<std::string>& GetExtensions() const noexcept { return mExtensions; }

    float mItemHeight = 30.0f;
    std::vector<std::string> mExtensions{".wav"};

private:
    Owner* mOwner = nullptr;
    std::string mAdditionalItemText;
};

} // namespace Velmora::JuceVelmoraLib
