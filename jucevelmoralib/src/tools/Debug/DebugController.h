#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/tools/Debug/DebugEditors.h"
#include "jucevelmoralib/src/tools/Debug/WidgetEditorPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class BaseView;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {
class Button;
class IPresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::JuceVelmoraLib::Debug {

class WidgetEditorWindow;

// Sets a category's log threshold from two typed rows.
class LogLevelEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit LogLevelEditor(const std::string& inName);
    ~LogLevelEditor() override;

    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void LayoutChildren() override;

    ComponentAttributeEditor& GetCategoryRow() noexcept { return mCategory; }
    ComponentAttributeEditor& GetLevelRow() noexcept { return mLevel; }
    Button* GetUpdateButton() const noexcept { return mUpdateButton.get(); }

private:
    DeclarativeUI::SmartComponent mTitle;
    ComponentAttributeEditor mCategory{"Category"};
    ComponentAttributeEditor mLevel{"Level"};
    std::unique_ptr<Button> mUpdateButton;
};

// The debug window's content: picks an editor component by Alt-click and shows it in the mover and
// the parameter editor; rebuilds the editor, shows repaint zones and sets log levels.
class DebugController : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::SmartComponent,
                        public juce::Timer
{
public:
    static constexpr juce::uint32 kToggledColour = 0xFF00BCFAu;

    DebugController(IPresetManager* inPresetManager, bool inOpenWidgetEditor);
    ~DebugController() override;

    // Creates a tool button under the parent, with the listener registered; the owner receives it.
    static void AddButton(std::unique_ptr<Button>& outOwner, juce::Component& ioParent,
                          DeclarativeUI::ISmartComponentListener* inListener, const std::string& inName,
                          const std::string& inText);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void LayoutChildren() override;
    void timerCallback() override;

    void SetBaseView(DeclarativeUI::BaseView* inBaseView) noexcept { mBaseView = inBaseView; }
    DeclarativeUI::BaseView* GetBaseView() const noexcept { return mBaseView; }
    void ClearSelection();
    // Opens the widget editor window unless one is open. A window whose XML did not build is released
    // at once, so that the next request tries again.
    void OpenWidgetEditor();
    WidgetEditorWindow* GetWidgetEditorWindow() const noexcept { return mWidgetEditorWindow.get(); }
    // What the widget editor is given of the plug-in; its current builder is the root view's.
    void SetWidgetEditorHost(WidgetEditorHost inHost) { mWidgetEditorHost = std::move(inHost); }

    DeclarativeUI::SmartComponent* GetSelected() const noexcept { return mSelected; }
    SmartComponentMover& GetMover() noexcept { return *mMover; }
    SmartComponentParamEditor& GetParamEditor() noexcept { return *mParamEditor; }
    LogLevelEditor& GetLogLevelEditor() noexcept { return *mLogLevelEditor; }
    Button& GetRebuildButton() noexcept { return *mRebuildButton; }
    Button& GetRepaintButton() noexcept { return *mRepaintButton; }
    Button& GetWidgetEditorButton() noexcept { return *mWidgetEditorButton; }

private:
    void Attach(DebugComponentEditor& ioEditor, DeclarativeUI::SmartComponent* inTarget);
    void Detach(DebugComponentEditor& ioEditor);

    DeclarativeUI::SmartComponent* mSelected = nullptr;
    DeclarativeUI::BaseView* mBaseView = nullptr;
    IPresetManager* mPresetManager;
    std::unique_ptr<Button> mRebuildButton;
    std::unique_ptr<Button> mRepaintButton;
    std::unique_ptr<Button> mWidgetEditorButton;
    std::unique_ptr<SmartComponentMover> mMover;
    std::unique_ptr<SmartComponentParamEditor> mParamEditor;
    std::unique_ptr<LogLevelEditor> mLogLevelEditor;
    WidgetEditorHost mWidgetEditorHost;
    std::unique_ptr<WidgetEditorWindow> mWidgetEditorWindow;
};

} // namespace Velmora::JuceVelmoraLib::Debug
