#include "jucevelmoralib/src/widgets/curves/MatrixLine.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/MatrixLine.cpp"

namespace Velmora::JuceVelmoraLib {

namespace MatrixLineDetail {

// Column counts divide the spacing by count - 1 and shift bits of a 24-bit field.
int CheckedColumns(int inColumns, std::string_view inWidget, std::string_view inAttribute, const std::string& inName)
{
    if (inColumns < 2 || inColumns > 24)
        VELMORA_THROW_FILE(std::string(inWidget) + " " + inName + ": \"" + std::string(inAttribute) +
                           "\" must lie between 2 and 24");
    return inColumns;
}

} // namespace MatrixLineDetail
using namespace MatrixLineDetail;

int MatrixLine::CutMask(int inMask, int inColumns)
{
    const unsigned shift = static_cast<unsigned>(24 - inColumns) % 32u;
    return static_cast<int>(((static_cast<uint32_t>(inMask) << shift) & 0xFFFFFFu) >> shift);
}

std::unique_ptr<MatrixLine> MatrixLine::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                               IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const WidgetAttributeReader read(inNode, ioShared);
    std::string onPath;
    std::string offPath;
    if (read.Has("img-path"))
    {
        const std::string prefix = read.Text("img-path");
        onPath = prefix + "On.png";
        offPath = prefix + "Off.png";
    }
    if (read.Has("img-on"))
        onPath = read.Text("img-on");
    if (read.Has("img-off"))
        offPath = read.Text("img-off");
    // The column count is the element's own, as written, a plain decimal as atoi reads it.
    const int columns = CheckedColumns(WidgetAttributeReader(&inNode, ioShared, false).AtoNumber<int>("nb-column", 24),
                                       "MatrixLine", "nb-column", inName);
    int mask = 0;
    if (read.Has("mask"))
    {
        const std::string text = read.Raw("mask");
        // strtol in base 0 (C's prefixes, "0xFF"), the bits of a wider value kept as they were; no
        // number is no mask.
        mask = static_cast<int>(CNumber<long>::Strto(text, 0).mValue);
        if (mask == 0)
            VLOG_AT("description", CLog::kWarning, "unknown mask :", text);
        mask = CutMask(mask, columns);
    }
    const bool toParent = read.StrictFlag("mouse-to-parent", true);
    const uint32_t id = params.mParamId;
    auto line =
        std::make_unique<MatrixLine>(inName, ioShared.GetParameterControllerGenerator(), id, mask, columns, toParent);
    if (!onPath.empty() && !line->SetImageAttribute("img-on", onPath, true))
        VELMORA_THROW_FILE("Can't find image " + onPath + " for matrixline " + inName);
    if (!offPath.empty() && !line->SetImageAttribute("img-off", offPath, true))
        VELMORA_THROW_FILE("Can't find image " + offPath + " for matrixline " + inName);
    for (const auto& slot : line->GetParamSlots())
        if (slot.mController != nullptr)
            line->GetMidiAssignable(slot.mParamId).Init(inMidiManager, line.get(), slot.mController.get());
    DeclarativeUI::RegisterParamTooltip(line.get(), line.get(), ioShared.mParamTooltipListener, params);
    return line;
}

MatrixLine::MatrixLine(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       uint32_t inParamId, int inMask, int inColumns, bool inMouseToParent)
    : SmartComponent(inName),
      IViewControlled(inGenerator, {inParamId}, this),
      mParamId(inParamId),
      mMask(inMask),
      mColumns(inColumns),
      mMouseToParent(inMouseToParent)
{
    mValue = static_cast<int>(GetParamController(mParamId).GetValue());
}

void MatrixLine::LayoutChildren()
{
    mCellSize = getHeight();
    mHalfCell = getHeight() / 2;
    mSpacing = static_cast<float>(getWidth() - 2 * mHalfCell) / static_cast<float>(mColumns - 1);
    UpdateFromParam(0);
}

void MatrixLine::UpdateFromParam(int /*inParamId*/)
{
    repaint();
}

void MatrixLine::PaintBackground(juce::Graphics& ioGraphics)
{
    const int value = static_cast<int>(GetParamController(mParamId).GetValue());
    const juce::Image on = GetImage("img-on");
    const juce::Image off = GetImage("img-off");
    for (int i = 0; i < mColumns; ++i)
    {
        if ((mMask & (1 << i)) == 0)
            continue;
        const int x = static_cast<int>(static_cast<float>(i) * mSpacing);
        const juce::Image& image = (value & (1 << i)) != 0 ? on : off;
        if (!image.isValid())
            continue;
        const int width = x + mCellSize > getWidth() ? getWidth() - x : mCellSize;
        ioGraphics.drawImage(image, x, 0, width, mCellSize, 0, 0, image.getWidth(), image.getHeight());
    }
}

void MatrixLine::mouseDown(const juce::MouseEvent& inEvent)
{
    if (DirectEditing::IgnoresMouse(*this))
        return;
    if (mSpacing > 0.0f)
    {
        const int column = static_cast<int>(static_cast<float>(mCellSize / 4 + inEvent.x) / mSpacing);
        if (column >= 0 && column < mColumns && (mMask & (1 << column)) != 0)
        {
            mValue = (1 << column) ^ static_cast<int>(GetParamController(mParamId).GetValue());
            SetValue(static_cast<float>(mValue), true);
        }
    }
    SmartComponent::mouseDown(inEvent);
}

void MatrixLine::InitAfterBuild()
{
    if (!mMouseToParent)
        return;
    if (auto* parent = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(getParentComponent()))
        AddListener(parent);
}

void MatrixLine::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (mMouseToParent)
        SmartComponent::mouseEnter(inEvent);
}

void MatrixLine::mouseExit(const juce::MouseEvent& inEvent)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(inEvent);
}

// ---- MatrixHighlight ----

std::unique_ptr<MatrixHighlight> MatrixHighlight::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader read(inNode, ioShared);
    Attributes attributes;
    // Only the element's own attributes count; a colour may still name the constants.
    const WidgetAttributeReader own(&inNode, ioShared, false);
    attributes.mColumns = CheckedColumns(own.AtoNumber<int>("columns", 0), "MatrixHighlight", "columns", inName);
    const auto colour = [&](const char* inAttribute)
    { return own.Has(inAttribute) ? read.Colour(inAttribute).value_or(juce::Colour()) : juce::Colour(0x00000000u); };
    attributes.mHighlightColour = colour("hl-color");
    attributes.mLineColour = colour("color");
    return std::make_unique<MatrixHighlight>(inName, attributes);
}

MatrixHighlight::MatrixHighlight(const std::string& inName, const Attributes& inAttributes)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mColumns(inAttributes.mColumns),
      mColumnX(static_cast<size_t>(std::max(inAttributes.mColumns, 0)), 0),
      mLineColour(inAttributes.mLineColour),
      mHighlightColour(inAttributes.mHighlightColour)
{
}

void MatrixHighlight::InitAfterBuild()
{
    mRowCount = static_cast<int>(GetChildEntries().size());
    mRowY.assign(static_cast<size_t>(mRowCount), 0);
    LayoutChildren();
}

void MatrixHighlight::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const auto& entries = GetChildEntries();
    if (entries.empty())
        return;
    const SmartComponent& first = *entries.front().mChild;
    mFirstX = first.getX();
    mCellSize = first.getHeight();
    mHalfCell = mCellSize / 2;
    mSpacing = static_cast<float>(first.getWidth() - first.getHeight()) / static_cast<float>(mColumns - 1);
    for (size_t i = 0; i < mRowY.size() && i < entries.size(); ++i)
        mRowY[i] = entries[i].mChild->getY();
    for (size_t j = 0; j < mColumnX.size(); ++j)
        mColumnX[j] = mCellSize / 2 + mFirstX + static_cast<int>(static_cast<float>(j) * mSpacing);
}

void MatrixHighlight::OnRowMouseMove(DeclarativeUI::SmartComponent* inRow, const juce::MouseEvent& inEvent)
{
    int column = -1;
    const float half = std::round(mSpacing) * 0.5f;
    for (size_t j = 0; j < mColumnX.size(); ++j)
        if (std::abs(static_cast<float>(inEvent.x - mColumnX[j])) <= half)
        {
            column = static_cast<int>(j);
            break;
        }
    const int y = inRow != nullptr ? inRow->getY() : 0;
    if (column != mHoveredColumn || y != mHoveredRowY)
    {
        mHoveredColumn = column;
        mHoveredRowY = y;
        repaint();
    }
    SmartComponent::mouseMove(inEvent);
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& inEvent)
{
    SetHovered();
    repaint();
    SmartComponent::mouseEnter(inEvent);
}

void MatrixHighlight::mouseExit(const juce::MouseEvent& inEvent)
{
    ClearHovered();
    repaint();
    SmartComponent::mouseExit(inEvent);
}

void MatrixHighlight::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mColumnX.empty() || mRowY.empty())
        return;
    const auto h = static_cast<float>(getHeight());
    const auto w = static_cast<float>(getWidth());
    const auto bottom = static_cast<float>(mHalfCell + mRowY.back());
    ioGraphics.setColour(mLineColour);
    for (int x : mColumnX)
        ioGraphics.drawLine(static_cast<float>(x), 0.0f, static_cast<float>(x), bottom, 0.005f * h);
    for (int y : mRowY)
    {
        const auto row = static_cast<float>(mCellSize / 2 + y);
        ioGraphics.drawLine(0.0f, row, w, row, 0.005f * h);
    }
    ioGraphics.setColour(mHovered ? mHighlightColour : juce::Colour(0x00FFFFFFu));
    if (mHoveredColumn >= 0 && static_cast<size_t>(mHoveredColumn) < mColumnX.size())
    {
        const auto x = static_cast<float>(mColumnX[static_cast<size_t>(mHoveredColumn)]);
        ioGraphics.drawLine(x, 0.0f, x, bottom, 0.01f * h);
    }
    const auto row = static_cast<float>(mCellSize / 2 + mHoveredRowY);
    ioGraphics.drawLine(0.0f, row, w, row, 0.01f * h);
}

} // namespace Velmora::JuceVelmoraLib
