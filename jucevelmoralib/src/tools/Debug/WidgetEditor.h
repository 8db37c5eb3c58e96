#pragma once

// The widget editor: a developer window, described in XML itself, with the template catalogue and
// the advanced editor of one widget's XML sharing one area.

#include "jucevelmoralib/src/tools/Debug/WidgetEditorPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {
class BasicUIBuilder;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::JuceVelmoraLib::Debug {

class WidgetEditorCatalogPanel;
class WidgetEditorWindow;

// Runs a GUI callback of the developer tools: an exception stops there, logged in "gui" at error
// level, so that nothing reaches the host. False when it threw.
bool RunGuarded(const char* inWhat, const std::function<void()>& inCallback);

class WidgetEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    WidgetEditor(WidgetEditorWindow* inWindow, WidgetEditorHost inHost);
    ~WidgetEditor() override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    void ShowCatalogPanel();
    void ShowAdvancedPanel();
    // An Alt-click in the running editor while this editor is open.
    void SelectComponent(const DeclarativeUI::SmartComponent& inComponent);

    WidgetEditorAdvancedPanel* GetAdvancedPanel() const noexcept { return mAdvancedPanel.get(); }
    WidgetEditorCatalogPanel* GetCatalogPanel() const noexcept { return mCatalogPanel.get(); }
    Button* GetTemplatesButton() const noexcept { return mTemplatesButton; }
    Button* GetAdvancedButton() const noexcept { return mAdvancedButton; }
    WidgetEditorWindow* GetWindow() const noexcept { return mWindow; }

private:
    WidgetEditorWindow* mWindow;
    WidgetEditorHost mHost;
    Button* mTemplatesButton = nullptr;
    Button* mAdvancedButton = nullptr;
    std::unique_ptr<WidgetEditorAdvancedPanel> mAdvancedPanel;
    std::unique_ptr<WidgetEditorCatalogPanel> mCatalogPanel;
};

class WidgetEditorWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* kGuiFileName = "gui-widget-editor-generated.xml";

    explicit WidgetEditorWindow(WidgetEditorHost inHost);
    ~WidgetEditorWindow() override;

    // Builds the editor from its XML and shows the window; false (logged, window hidden) when the
    // XML does not build.
    bool Build();

    void SetCloseCallback(std::function<void()> inCallback) { mCloseCallback = std::move(inCallback); }
    void closeButtonPressed() override;

    const std::string& GetGuiFilePath() const noexcept { return mGuiFilePath; }
    WidgetEditor* GetEditor() const noexcept { return mEditor.get(); }
    BasicUIBuilder* GetBuilder() const noexcept { return mBuilder.get(); }

private:
    std::function<void()> mCloseCallback;
    std::string mGuiFilePath;
    WidgetEditorHost mHost;
    // Built into by the builder before it becomes the window's content.
    std::unique_ptr<WidgetEditor> mEditor;
    std::unique_ptr<BasicUIBuilder> mBuilder;
};

} // namespace Velmora::JuceVelmoraLib::Debug
