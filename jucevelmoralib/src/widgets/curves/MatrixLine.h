#pragma once

// Grids of on/off cells: a line shows the bits of an integer parameter as images and toggles a bit
// per click; the highlight draws the grid through its rows and a cross-hair under the mouse. Message
// thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI
{
class SShared;
}

namespace Velmora::JuceVelmoraLib
{

class IMidiAssignmentManager;

class MatrixLine : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<MatrixLine> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared);

    MatrixLine(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId,
               int inMask, int inColumns, bool inMouseToParent);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    bool IsHovered() const override { return isMouseOver(false); }
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(static_cast<int>(inParamId)); }
    virtual void UpdateFromParam(int inParamId);

    // The low inColumns bits of a mask.
    static int CutMask(int inMask, int inColumns);
    int GetMask() const noexcept { return mMask; }
    int GetValue() const noexcept { return mValue; }
    float GetSpacing() const noexcept { return mSpacing; }

private:
    int mValue = 0;
    uint32_t mParamId;
    int mMask;
    int mColumns;
    float mSpacing = 0.0f;
    int mCellSize = 0;
    int mHalfCell = 0;
    bool mMouseToParent;
};

class MatrixHighlight : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Attributes
    {
        int mColumns = 0;
        juce::Colour mLineColour{0x00000000u};
        juce::Colour mHighlightColour{0x00000000u};
    };

    static std::unique_ptr<MatrixHighlight> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);

    MatrixHighlight(const std::string& inName, const Attributes& inAttributes);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    virtual void OnRowMouseMove(DeclarativeUI::SmartComponent* inRow, const juce::MouseEvent& inEvent);
    void SetHovered() { mHovered = true; }
    void ClearHovered() { mHovered = false; }
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override { SetHovered(); }
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override { ClearHovered(); }
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* inRow, const juce::MouseEvent& inEvent) override
    {
        OnRowMouseMove(inRow, inEvent);
    }

    int GetHoveredColumn() const noexcept { return mHoveredColumn; }
    int GetHoveredRowY() const noexcept { return mHoveredRowY; }
    bool IsHighlightHovered() const noexcept { return mHovered; }
    const std::vector<int>& GetColumnX() const noexcept { return mColumnX; }
    const std::vector<int>& GetRowY() const noexcept { return mRowY; }

private:
    int mColumns;
    int mRowCount = 0;
    int mHoveredColumn = 0;
    int mHoveredRowY = 0;
    bool mHovered = false;
    float mSpacing = 0.0f;
    int mCellSize = 0;
    int mFirstX = 0;
    int mHalfCell = 0;
    std::vector<int> mColumnX;
    std::vector<int> mRowY;
    juce::Colour mLineColour;
    juce::Colour mHighlightColour;
};

} // namespace Velmora::JuceVelmoraLib
