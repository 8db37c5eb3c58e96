#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::Debug {

namespace DebugTools {
// Shows the text in the tools' header style and adds the label to the parent.
void AddTitleLabel(DeclarativeUI::SmartComponent& ioLabel, juce::Component& ioParent, std::string_view inText);
} // namespace DebugTools

// One labelled text field: the row of the debug editors, keyed by its component name.
class ComponentAttributeEditor : public DeclarativeUI::SmartComponent
{
public:
    explicit ComponentAttributeEditor(const std::string& inName);
    juce::TextEditor& GetTextEditor() noexcept { return mTextEditor; }

private:
    DeclarativeUI::SmartComponent mLabel;
    juce::TextEditor mTextEditor;
};

// An inspector of one picked component (the target) in the debug window: a header and a stack of
// rows. The debug controller sets the target and registers the editor as the target's listener.
class DebugComponentEditor : public DeclarativeUI::ISmartComponentListener,
                             public DeclarativeUI::SmartComponent,
                             public juce::TextEditor::Listener
{
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kRowMinimumWidth = 350;

    explicit DebugComponentEditor(const std::string& inName);
    ~DebugComponentEditor() override;

    // Re-reads the target (or its absence) into the rows.
    virtual void Refresh() = 0;

    void SetTarget(DeclarativeUI::SmartComponent* inTarget) noexcept { mTarget = inTarget; }
    DeclarativeUI::SmartComponent* GetTarget() const noexcept { return mTarget; }

    ComponentAttributeEditor* FindRow(std::string_view inName) const;
    // Sets the row's text with the text-changed notification; nothing for an unknown row.
    void SetRowText(std::string_view inName, const std::string& inText);
    // The row's text as an arithmetic expression, truncated toward zero; 0 for a missing or empty
    // row. Throws CException on an invalid expression.
    int GetRowValue(std::string_view inName) const;
    const std::vector<std::unique_ptr<ComponentAttributeEditor>>& GetRows() const noexcept { return mRows; }

protected:
    ComponentAttributeEditor& AddRow(const std::string& inName);
    // The header across the top, then the rows stacked below it.
    void LayoutHeaderAndRows(DeclarativeUI::SmartComponent& ioHeader);

    DeclarativeUI::SmartComponent* mTarget = nullptr;
    std::vector<std::unique_ptr<ComponentAttributeEditor>> mRows;
};

// Shows the target's title and bounds; moves it by Shift-drag, arrow keys (after a Shift
// mouse-down) or by typed bounds.
class SmartComponentMover : public DebugComponentEditor
{
public:
    explicit SmartComponentMover(const std::string& inName);
    ~SmartComponentMover() override;

    void Refresh() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void LayoutChildren() override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

private:
    DeclarativeUI::SmartComponent mHeader;
    juce::Point<int> mDragOrigin;
};

// Shows the parameter a parameter-bound target controls and keeps display names typed for it
// (for the life of the editor; the parameter itself is never changed).
class SmartComponentParamEditor : public DebugComponentEditor
{
public:
    explicit SmartComponentParamEditor(const std::string& inName);
    ~SmartComponentParamEditor() override;

    void Refresh() override;
    void LayoutChildren() override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorFocusLost(juce::TextEditor& ioEditor) override;
    void StoreDisplayName(const std::string& inText);

private:
    std::string mParamName;
    std::map<std::string, std::string> mDisplayNames;
    DeclarativeUI::SmartComponent mHeader;
};

} // namespace Velmora::JuceVelmoraLib::Debug
