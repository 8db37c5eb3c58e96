#pragma once

// The undo history in the GUI: "undosystemdisplay" (Undo, Redo and history buttons with tooltips
// naming the step they would move over) and "undosystemdisplaylist" (every history position, the
// current one selected; a click moves the history there). Both follow the history's listener and
// never assume the result of their own request. Message thread only.

#include "jucevelmoralib/src/widgets/ResultList.h"

#include "Params/Undo/IUndoSystemGetter.h"

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class Button;

class UndoSystemDisplay : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IUndoSystem::Listener
{
public:
    static constexpr const char* kEllipsis = "...";

    UndoSystemDisplay(const std::string& inName, IUndoSystemGetter& inGetter);
    ~UndoSystemDisplay() override;

    // "tooltip-max-length" (default 150): the tooltip limit and the cut before the ellipsis.
    static std::unique_ptr<UndoSystemDisplay> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     IUndoSystemGetter& inGetter, DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    // Finds the three buttons; a missing one (or one that is no button) fails the build naming it.
    void UpdateAfterChildrenLoading();
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent& inEvent) override;
    void UpdateButtons();
    void OnUndoSystemChanged() override { UpdateButtons(); }

    void SetTooltipMaxLength(size_t inMaximum);
    size_t GetTooltipMaxLength() const noexcept { return mTooltipMaxLength; }
    size_t GetTooltipCutLength() const noexcept { return mTooltipCutLength; }
    // The text shortened to the cut length plus "..." when it reaches the maximum.
    std::string Shorten(const std::string& inText) const;

private:
    IUndoSystemGetter& mGetter;
    Button* mUndo = nullptr;
    Button* mRedo = nullptr;
    Button* mShowHistory = nullptr;
    bool mRegistered = false;
    size_t mTooltipMaxLength = 150;
    size_t mTooltipCutLength = 147;
};

struct SUndoSystemDisplayListRow
{
    std::string mText;
    std::string Cell(int /*inColumn*/) const { return mText; }
};

class UndoSystemDisplayList : public ResultList, public SRows<SUndoSystemDisplayListRow>, public IUndoSystem::Listener
{
public:
    UndoSystemDisplayList(const std::string& inName, IUndoSystemGetter& inGetter, const SResultListInfos& inInfos);
    ~UndoSystemDisplayList() override;

    // The list's look, then "text-gradient" (default true from the GUI).
    static std::unique_ptr<UndoSystemDisplayList> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         IUndoSystemGetter& inGetter, DeclarativeUI::SShared& ioShared);

    int GetNumRows() const override { return SRows::GetNumRows(); }
    std::string GetCellText(int inRow, int inColumn) const override { return SRows::GetCellText(inRow, inColumn); }
    void OnRowsChanged() override { Refresh(); }

    void NotifySelectionChanged(const std::vector<int>& inRows) override;
    void AdjustRowColours(juce::Colour& ioFirst, juce::Colour& ioOthers, int inRow) override;
    void Refresh();
    void RebuildRows();
    void OnUndoSystemChanged() override { RebuildRows(); }

    void SetTextGradient(bool inOn) noexcept { mTextGradient = inOn; }
    bool HasTextGradient() const noexcept { return mTextGradient; }
    const std::vector<SUndoSystemDisplayListRow>& GetRows() const noexcept { return mRows; }

private:
    IUndoSystemGetter& mGetter;
    bool mTextGradient = false;
};

} // namespace Velmora::JuceVelmoraLib
