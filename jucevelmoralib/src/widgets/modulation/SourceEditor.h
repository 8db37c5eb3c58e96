#pragma once

// The pop-up of a modulation destination: one amount knob per source that modulates it, in the
// source's colour, an optional sidechain knob under each, placeholders, and during a drag the
// pending modulation and the sidechain drop zones. Where the modulations are stored is the
// concrete form's business (SourceEditorForms.h). Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {
class SoftKnob;
}

namespace Velmora::JuceVelmoraLib {

class ModulationDragDest;
class SourceEditorBase;

// A colour with its alpha byte replaced by 0x33.
inline juce::Colour DimmedColour(juce::Colour inColour) noexcept
{
    return juce::Colour((inColour.getARGB() & 0x00FFFFFFu) | 0x33000000u);
}

struct SourceEditorAttributes
{
    int32_t mKnobSize = 60;
    int32_t mSidechainKnobSize = 30;
    int32_t mSpaceBetweenKnobs = 0;
    uint8_t mMaxKnobPerRow = 4;
    float mBgBorderThickness = 0.0f;
    float mBgCornerSize = 0.0f;
    int32_t mBgMargin = 15;
    int32_t mMargin = 10;
    std::vector<juce::Colour> mSrcColors;
    std::vector<std::string> mSrcTooltips;
    std::vector<uint8_t> mSrcDisplayed;
    std::vector<bool> mSrcBipolar;
    juce::Colour mSidechainZoneBgColor{0xFF2B2B2Bu};
};

struct SidechainInfo
{
    uint8_t mSource = 0;
    uint32_t mAmountId = 0;
    std::optional<uint32_t> mActivationId;
};

struct ModulationRecord
{
    uint8_t mSource = 0;
    uint32_t mAmountId = 0;
    std::optional<uint32_t> mActivationId;
    std::optional<SidechainInfo> mSidechain;
    std::optional<int32_t> ExtraKey;
};

struct ModulationEntry : ModulationRecord
{
    juce::Colour mColour;
    juce::Colour mSidechainColour{0xFF0000FFu};
    bool mPending = false;
};

// The disc a second source is dropped on to become an entry's sidechain.
class SidechainDropZone : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget
{
public:
    SidechainDropZone(const std::string& inName, SourceEditorBase* inEditor, int32_t inDiameter,
                      juce::Colour inIdleColour, const std::vector<juce::Colour>& inSourceColours);

    void setVisible(bool inVisible) override;
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;

    DeclarativeUI::SmartComponent& GetDisc() noexcept { return *mDisc; }
    juce::Colour GetIdleColour() const noexcept { return mIdleColour; }

    uint8_t mEntrySourceIndex = 0;
    std::optional<int32_t> mEntryKey;

private:
    SourceEditorBase* mEditor;
    DeclarativeUI::SmartComponent* mDisc = nullptr;
    int32_t mDiameter;
    juce::Colour mIdleColour;
    const std::vector<juce::Colour>& mSourceColours;
};

class SourceEditorBase : public IModulationEditor,
                         public SourceEditorAttributes,
                         public DeclarativeUI::ISmartComponentListener,
                         public juce::DragAndDropTarget
{
public:
    static constexpr int kSrcAssignedTimer = 2;
    static constexpr int kAmountHoverEndTimer = 3;
    static constexpr int kAssignDisplayTimer = 4;
    static constexpr int kEditorDelayMs = 100;

    // Throws for a colour count other than "nb-src", a tooltip count other than the colour count, a
    // bipolar index out of range, and "max-knob-per-row" 0.
    SourceEditorBase(const rapidxml::xml_node<>& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);
    ~SourceEditorBase() override;

    // The modulations of a destination, as stored.
    virtual std::vector<ModulationRecord> GetDestModulations(uint32_t inDest) = 0;
    virtual bool IsModulationActive(uint32_t /*inSrc*/, uint32_t /*inDest*/) { return true; }
    virtual bool CanAssignSource(uint8_t inSrc);
    virtual std::string GetSourceTooltip(uint8_t inSrc);
    virtual bool IsSidechainActive(uint32_t /*inSrc*/, uint32_t /*inDest*/) { return true; }
    virtual std::optional<uint32_t> PreviewModulation(uint8_t inSrc, uint32_t inDest) = 0;
    virtual std::optional<uint32_t> PreviewSidechain(uint8_t inSrc, uint32_t inDest, uint8_t inSidechainSrc,
                                                     std::optional<int32_t> inExtraKey) = 0;
    virtual void RemovePreview(uint32_t inAmountId) = 0;
    virtual void RemoveSidechainPreview(uint32_t inId, std::optional<int32_t> inExtraKey) = 0;
    virtual void ClearUnusedSidechain(uint8_t inSrc, uint32_t inDest, std::optional<int32_t> inExtraKey) = 0;
    virtual void ShowAssignDisplay(const ModulationEntry& inEntry);
    virtual void EndDestinationAssignDisplay();

    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;

    void setVisible(bool inVisible) override;
    void Hide() override;
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    virtual void UpdateAfterChildrenLoading();
    void timerCallback(int inTimerId) override;
    void OnMouseEnterGroup(const juce::MouseEvent& inEvent) override;
    void OnMouseExitGroup(const juce::MouseEvent& inEvent) override;
    void Refresh() override;

    void RebuildEntries();
    void SetAssignMode(bool inShow);
    // Shows one modulation on the drag targets registered under a destination.
    void UpdateDestDisplays(int32_t inDest, uint8_t inSrc, uint32_t inAmountId);

    const std::vector<ModulationEntry>& GetEntries() const noexcept { return mEntries; }
    // One amount knob, one sidechain knob and one drop zone per entry.
    bool HasPerEntryWidgets() const noexcept;
    const std::vector<DeclarativeUI::SoftKnob*>& GetAmountKnobs() const noexcept { return mAmountKnobs; }
    const std::vector<DeclarativeUI::SoftKnob*>& GetSidechainKnobs() const noexcept { return mSidechainKnobs; }
    const std::vector<SidechainDropZone*>& GetDropZones() const noexcept { return mDropZones; }
    DeclarativeUI::SmartComponent* GetBackground() const noexcept { return mBackground; }

    std::optional<uint32_t> mPendingModulation;
    std::optional<uint32_t> mPendingSidechain;
    std::optional<uint8_t> mHoveredEntry;
    bool mIsDraggingOverDest = false;
    bool mAssignMode = false;
    uint8_t mHighlightedSrc = 0;
    std::optional<uint8_t> mHighlightedSidechainSrc{uint8_t(0)};
    uint8_t mDraggedSrc = 0;
    std::unordered_map<int32_t, std::vector<ModulationDragDest*>> mDestsByIndex;
    bool mFrozen = false;

protected:
    // The number of sources the counts and signals use: "nb-src", or the colour count without it.
    uint32_t SourceCount() const noexcept { return static_cast<uint32_t>(mSrcColors.size()); }

private:
    // Slots.
    void SetSrcIsBipolar(int inSource, int inValue);
    void SetSrcTooltip(const std::string& inText, int inSource);
    void SetSrcColor(const std::string& inText, int inSource);

    static const DeclarativeUI::SlotRow<SourceEditorBase> kSlots[];

    struct Layout;
    void PlaceGrid(const Layout& inLayout);
    void PlaceKeepingPositions(const Layout& inLayout);
    void PlaceItem(const Layout& inLayout, size_t inItem, int inX, int inY);
    void PlaceDropZone(const ModulationEntry& inEntry, SidechainDropZone& ioZone, int inX, int inY);
    void ColourKnobs(size_t inEntry, juce::Colour inAmount, juce::Colour inSidechain);
    void EmitAssignedSources();
    void ShowOnDisplays(ModulationDragDest& ioDest, uint32_t inAmountId, std::optional<uint32_t> inActivationId,
                        juce::Colour inColour, uint8_t inSrc);
    void ClearUnusedSidechains();
    bool IsSourceBipolar(uint8_t inSrc) const;

    std::vector<SidechainDropZone*> mDropZones;
    std::vector<DeclarativeUI::SoftKnob*> mAmountKnobs;
    std::vector<DeclarativeUI::SoftKnob*> mSidechainKnobs;
    std::vector<DeclarativeUI::SmartComponent*> mPlaceholders;
    std::vector<ModulationEntry> mEntries;
    DeclarativeUI::SmartComponent* mBackground = nullptr;
    DeclarativeUI::SShared* mShared;

    boost::signals2::signal<void(int, int)> mSrcAssignedToCurrentDst;
    boost::signals2::signal<void(int)> mOneAmountIsHovered;
    boost::signals2::signal<void(int, int)> mSrcIsEdited;
    boost::signals2::signal<void(int, int)> mEditedModAmountId;
    boost::signals2::signal<void(int, int)> mEditedModAmountDestId;
    boost::signals2::signal<void(int)> mEditedModAmountSrc;
};

} // namespace Velmora::JuceVelmoraLib
