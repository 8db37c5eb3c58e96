#include "jucevelmoralib/src/tools/Debug/DebugEditors.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Rounding.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Velmora::JuceVelmoraLib::Debug {

using DeclarativeUI::SmartComponent;

namespace {

juce::Colour ToolTextColour()
{
    return CSingleton<AColour>::GetInstance().GetColour("popupmenu-text");
}

// Keeps the target inside its parent: at most parent − size, then at least 0.
int Clamp(int64_t inValue, int inParentSize, int inSize)
{
    return static_cast<int>(std::max<int64_t>(std::min(inValue, int64_t(inParentSize) - inSize), 0));
}

juce::Rectangle<int> ParentArea(const juce::Component& inTarget)
{
    if (const juce::Component* parent = inTarget.getParentComponent())
        return parent->getLocalBounds();
    if (const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return {};
}

void KeepPlacement(SmartComponent& ioTarget)
{
    // The parent's next layout keeps the new place.
    if (dynamic_cast<SmartComponent*>(ioTarget.getParentComponent()) != nullptr)
        ioTarget.UpdateRelativePosition();
}

} // namespace

void DebugTools::AddTitleLabel(SmartComponent& ioLabel, juce::Component& ioParent, std::string_view inText)
{
    ioLabel.SetTextColour(ToolTextColour());
    ioLabel.SetFontSize(16.0f / ioLabel.GetScale());
    ioLabel.SetText(inText);
    ioLabel.setVisible(true);
    ioParent.addAndMakeVisible(ioLabel);
}

ComponentAttributeEditor::ComponentAttributeEditor(const std::string& inName)
    : SmartComponent(inName), mLabel(inName + "_label")
{
    mLabel.setBounds(0, 0, 100, 40);
    mLabel.SetTextColour(ToolTextColour());
    mLabel.SetText(inName);
    mTextEditor.setBounds(100, 10, 250, 20);
    addAndMakeVisible(mLabel);
    addAndMakeVisible(mTextEditor);
}

DebugComponentEditor::DebugComponentEditor(const std::string& inName)
    : ISmartComponentListener(inName), SmartComponent(inName)
{
}

DebugComponentEditor::~DebugComponentEditor()
{
    for (const auto& row : mRows)
        row->GetTextEditor().removeListener(this);
}

ComponentAttributeEditor& DebugComponentEditor::AddRow(const std::string& inName)
{
    mRows.push_back(std::make_unique<ComponentAttributeEditor>(inName));
    mRows.back()->setSize(kRowMinimumWidth, kRowHeight);
    return *mRows.back();
}

ComponentAttributeEditor* DebugComponentEditor::FindRow(std::string_view inName) const
{
    for (const auto& row : mRows)
        if (row->getName().toStdString() == inName)
            return row.get();
    return nullptr;
}

void DebugComponentEditor::SetRowText(std::string_view inName, const std::string& inText)
{
    if (ComponentAttributeEditor* row = FindRow(inName))
        row->GetTextEditor().setText(ToJuceText(inText), true);
}

int DebugComponentEditor::GetRowValue(std::string_view inName) const
{
    const ComponentAttributeEditor* row = FindRow(inName);
    if (row == nullptr)
        return 0;
    const std::string text = const_cast<ComponentAttributeEditor*>(row)->GetTextEditor().getText().toStdString();
    if (text.empty())
        return 0;
    // A number past the int range keeps its side instead of wrapping to an arbitrary place or size.
    return XMLUtils::TruncateToInt32(ArithmeticExpression::Evaluate(text, DoubleConstantTable{}));
}

void DebugComponentEditor::LayoutHeaderAndRows(SmartComponent& ioHeader)
{
    ioHeader.setBounds(25, 0, getWidth(), 50);
    int y = 50;
    for (const auto& row : mRows)
    {
        row->setBounds(50, y, std::max(row->getWidth(), kRowMinimumWidth), kRowHeight);
        y += row->getHeight();
    }
}

//--- SmartComponentMover

SmartComponentMover::SmartComponentMover(const std::string& inName)
    : DebugComponentEditor(inName), mHeader(inName + "_title")
{
    DebugTools::AddTitleLabel(mHeader, *this, "Component Mover");
    for (const char* name : {"title", "x", "y", "w", "h"})
    {
        ComponentAttributeEditor& row = AddRow(name);
        row.GetTextEditor().addListener(this);
        addAndMakeVisible(row);
    }
}

SmartComponentMover::~SmartComponentMover() = default;

void SmartComponentMover::Refresh()
{
    if (mTarget == nullptr)
    {
        for (const char* name : {"title", "x", "y", "w", "h"})
            SetRowText(name, {});
        return;
    }
    SetRowText("title", mTarget->getName().toStdString());
    SetRowText("x", std::to_string(mTarget->getX()));
    SetRowText("y", std::to_string(mTarget->getY()));
    SetRowText("w", std::to_string(mTarget->getWidth()));
    SetRowText("h", std::to_string(mTarget->getHeight()));
}

void SmartComponentMover::LayoutChildren()
{
    LayoutHeaderAndRows(mHeader);
}

void SmartComponentMover::onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent& inEvent)
{
    if (mTarget != nullptr && inEvent.mods.isShiftDown())
    {
        // The arrow keys then move the target.
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
        mDragOrigin = mTarget->getPosition();
    }
    else if (mTarget != nullptr)
    {
        setWantsKeyboardFocus(false);
        grabKeyboardFocus(); // passes the focus on to the nearest component that wants it
    }
    Refresh();
}

void SmartComponentMover::onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (!inEvent.mods.isShiftDown())
        return;
    if (inComponent != nullptr)
        if (auto* parent = dynamic_cast<SmartComponent*>(inComponent->getParentComponent()))
        {
            const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
            const int x = Clamp(static_cast<int64_t>(RoundHalfEven(offset.x)) + mDragOrigin.x, parent->getWidth(),
                                inComponent->getWidth());
            const int y = Clamp(static_cast<int64_t>(RoundHalfEven(offset.y)) + mDragOrigin.y, parent->getHeight(),
                                inComponent->getHeight());
            inComponent->setBounds(x, y, inComponent->getWidth(), inComponent->getHeight());
            inComponent->UpdateRelativePosition();
        }
    Refresh();
}

bool SmartComponentMover::keyPressed(const juce::KeyPress& inKey)
{
    if (mTarget == nullptr)
        return false;
    const juce::Rectangle<int> area = ParentArea(*mTarget);
    // Wide enough for a step from a place typed at the end of the int range; the result lies in [0, limit].
    const int64_t limitX = int64_t(area.getWidth()) - mTarget->getWidth();
    const int64_t limitY = int64_t(area.getHeight()) - mTarget->getHeight();
    int64_t x = mTarget->getX();
    int64_t y = mTarget->getY();
    const int key = inKey.getKeyCode();
    // Stepping back from beyond the limit lands on the limit first.
    if (key == juce::KeyPress::upKey)
        y = std::max<int64_t>(y > limitY ? limitY : y - 1, 0);
    else if (key == juce::KeyPress::downKey)
        y = std::max<int64_t>(std::min(y + 1, limitY), 0);
    else if (key == juce::KeyPress::leftKey)
        x = std::max<int64_t>(x > limitX ? limitX : x - 1, 0);
    else if (key == juce::KeyPress::rightKey)
        x = std::max<int64_t>(std::min(x + 1, limitX), 0);
    else
        return false;
    mTarget->setBounds(static_cast<int>(x), static_cast<int>(y), mTarget->getWidth(), mTarget->getHeight());
    KeepPlacement(*mTarget);
    return true;
}

void SmartComponentMover::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    if (mTarget == nullptr)
        return;
    bool ours = false;
    for (const auto& row : mRows)
        ours |= &row->GetTextEditor() == &ioEditor;
    if (!ours)
        return;
    try
    {
        const juce::Rectangle<int> bounds(GetRowValue("x"), GetRowValue("y"), GetRowValue("w"), GetRowValue("h"));
        // The component's geometry adds position and size: an edge past the int range would wrap.
        const auto edgeFits = [](int inPosition, int inSize)
        { return int64_t(inPosition) + std::max(inSize, 0) <= std::numeric_limits<int>::max(); };
        if (!edgeFits(bounds.getX(), bounds.getWidth()) || !edgeFits(bounds.getY(), bounds.getHeight()))
        {
            VLOG("gui", CLog::kError, "Component Mover: the bounds reach past the largest coordinate");
            return;
        }
        mTarget->setBounds(bounds);
    }
    catch (const CException& inError)
    {
        // A typing slip must not reach the host: the bounds stay.
        VLOG("gui", CLog::kError, "Component Mover: ", inError.what());
    }
}

//--- SmartComponentParamEditor

SmartComponentParamEditor::SmartComponentParamEditor(const std::string& inName)
    : DebugComponentEditor(inName), mHeader(inName + "_title")
{
    DebugTools::AddTitleLabel(mHeader, *this, "Param Editor");
    for (const char* name : {"param", "val", "display_name"})
        AddRow(name);
    FindRow("display_name")->GetTextEditor().addListener(this);
}

SmartComponentParamEditor::~SmartComponentParamEditor() = default;

void SmartComponentParamEditor::Refresh()
{
    auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(mTarget);
    if (view == nullptr || !view->HasControllers())
    {
        for (const char* name : {"param", "val", "display_name"})
            SetRowText(name, {});
        return;
    }
    const std::string name = view->GetParamName();
    const auto stored = mDisplayNames.find(name);
    const std::string displayName = stored != mDisplayNames.end() ? stored->second : view->GetParamDisplayName();
    char value[64];
    std::snprintf(value, sizeof(value), "%.4f", static_cast<double>(view->GetParamController().GetValue()));
    mParamName = name;
    SetRowText("param", name);
    SetRowText("val", value);
    SetRowText("display_name", displayName);
}

void SmartComponentParamEditor::LayoutChildren()
{
    LayoutHeaderAndRows(mHeader);
    for (const auto& row : mRows)
        addAndMakeVisible(*row);
}

void SmartComponentParamEditor::StoreDisplayName(const std::string& inText)
{
    if (mTarget != nullptr && !mParamName.empty())
        mDisplayNames[mParamName] = inText;
}

void SmartComponentParamEditor::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    StoreDisplayName(ioEditor.getText().toStdString());
}

void SmartComponentParamEditor::textEditorFocusLost(juce::TextEditor& ioEditor)
{
    StoreDisplayName(ioEditor.getText().toStdString());
}

} // namespace Velmora::JuceVelmoraLib::Debug
