#include "jucevelmoralib/src/tools/Debug/WidgetEditor.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/basics/BasicUIBuilder.h"
#include "jucevelmoralib/src/tools/Debug/WidgetEditorCatalogPanel.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/debug/WidgetEditor.cpp"

namespace Velmora::JuceVelmoraLib::Debug {

using DeclarativeUI::SmartComponent;

bool RunGuarded(const char* inWhat, const std::function<void()>& inCallback)
{
    try
    {
        inCallback();
        return true;
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, inWhat, ": ", inError.what());
    }
    catch (...)
    {
        VLOG("gui", CLog::kError, inWhat, ": unknown exception");
    }
    return false;
}

//--- WidgetEditor

WidgetEditor::WidgetEditor(WidgetEditorWindow* inWindow, WidgetEditorHost inHost)
    : SmartComponent("Widget Editor Panel"),
      ISmartComponentListener("Widget Editor Panel Listener"),
      mWindow(inWindow),
      mHost(std::move(inHost))
{
}

WidgetEditor::~WidgetEditor()
{
    for (Button* button : {mTemplatesButton, mAdvancedButton})
        if (button != nullptr)
            button->RemoveListener(this);
    mCatalogPanel.reset();
    mAdvancedPanel.reset();
}

void WidgetEditor::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    // Where the editor's own missing components are reported.
    constexpr int kMissingComponentLine = 18;
    const auto find = [&](const char* inName)
    {
        const auto found = ioShared.GetComponents().find(inName);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            throw CException(WidgetEditorPanel::NotFoundText(inName), VELMORA_LOCATION, kMissingComponentLine);
        return found->second;
    };
    SmartComponent* templates = find("open-templates-panel-button");
    SmartComponent* advanced = find("open-advanced-editor-panel-button");
    SmartComponent* advancedPanel = find("advanced-editor-panel");
    SmartComponent* catalogPanel = find("catalog-panel");
    mTemplatesButton = dynamic_cast<Button*>(templates);
    mAdvancedButton = dynamic_cast<Button*>(advanced);
    WidgetEditorPanel::RequireComponent(mTemplatesButton, "open-templates-panel-button");
    WidgetEditorPanel::RequireComponent(mAdvancedButton, "open-advanced-editor-panel-button");

    mAdvancedPanel = std::make_unique<WidgetEditorAdvancedPanel>(*this, ioShared, advancedPanel, mHost);
    mAdvancedPanel->Init();
    mCatalogPanel = std::make_unique<WidgetEditorCatalogPanel>(*this, ioShared, catalogPanel, mHost);
    mCatalogPanel->Init();
    mTemplatesButton->AddListener(this);
    mAdvancedButton->AddListener(this);
    ShowCatalogPanel();
}

void WidgetEditor::ShowCatalogPanel()
{
    // A templates folder that cannot be read must not take the editor down.
    RunGuarded("Widget editor catalogue", [this] { mCatalogPanel->SetShown(true); });
    mAdvancedPanel->SetShown(false);
}

void WidgetEditor::ShowAdvancedPanel()
{
    mAdvancedPanel->SetShown(true);
    mCatalogPanel->SetShown(false);
}

void WidgetEditor::SelectComponent(const SmartComponent& inComponent)
{
    if (mAdvancedPanel != nullptr)
        RunGuarded("Widget editor selection", [&] { mAdvancedPanel->SelectComponent(inComponent); });
}

void WidgetEditor::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == nullptr || mAdvancedPanel == nullptr)
        return;
    if (inComponent == mTemplatesButton)
        ShowCatalogPanel();
    else if (inComponent == mAdvancedButton)
        RunGuarded("Widget editor", [this] { ShowAdvancedPanel(); });
}

//--- WidgetEditorWindow

WidgetEditorWindow::WidgetEditorWindow(WidgetEditorHost inHost)
    : juce::DocumentWindow("Widget Editor", juce::Colour(0xFF1B1B20u), juce::DocumentWindow::allButtons, false),
      mGuiFilePath(Resources::GetInstance().GetResourcesFolder() + "gui_xml" + "/" + kGuiFileName),
      mHost(std::move(inHost))
{
    setAlwaysOnTop(false);
    mEditor = std::make_unique<WidgetEditor>(this, mHost);
    mBuilder = std::make_unique<BasicUIBuilder>(mEditor.get(), 0);
}

WidgetEditorWindow::~WidgetEditorWindow()
{
    clearContentComponent();
    mEditor.reset();
    mBuilder.reset();
}

bool WidgetEditorWindow::Build()
{
    const bool isGuiXmlOK = mBuilder->BuildUIFromXML(mGuiFilePath, nullptr);
    VLOG_CONDITION(isGuiXmlOK, "gui", "Build ui failed for file ", mGuiFilePath);
    if (!isGuiXmlOK)
        return false;
    // Only a window that has content goes on the desktop.
    addToDesktop();
    setVisible(true);
    setContentNonOwned(mEditor.get(), true);
    mEditor->setBounds(0, 0, getWidth(), getHeight());
    centreWithSize(getWidth(), getHeight());
    return true;
}

void WidgetEditorWindow::closeButtonPressed()
{
    // The callback destroys this window: nothing may run after it.
    if (mCloseCallback)
        mCloseCallback();
}

} // namespace Velmora::JuceVelmoraLib::Debug
