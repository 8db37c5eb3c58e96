#include "jucevelmoralib/src/tools/Debug/DebugController.h"

#include "jucevelmoralib/src/tools/Debug/WidgetEditor.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

namespace Velmora::JuceVelmoraLib::Debug {

using DeclarativeUI::SmartComponent;

namespace {

juce::Colour ToolColour(const char* inName)
{
    return CSingleton<AColour>::GetInstance().GetColour(inName);
}

// The selection overlay is the component's own protected flag; the tool switches it from outside.
struct SelectionAccess : SmartComponent
{
    static void Set(SmartComponent& ioComponent, bool inOn) { (ioComponent.*(&SelectionAccess::SetSelected))(inOn); }
};

void ApplyToolBackground(Button& ioButton)
{
    ioButton.GetBackground().SetColour(ioButton.IsToggled() ? juce::Colour(DebugController::kToggledColour)
                                                            : ToolColour("popupmenu-bg"));
    ioButton.repaint();
}

float ScaledFont(const SmartComponent& inComponent, float inHeight)
{
    return inHeight / inComponent.GetScale();
}

} // namespace

//--- LogLevelEditor

LogLevelEditor::LogLevelEditor(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName), mTitle(inName + "_inTitle")
{
    DebugTools::AddTitleLabel(mTitle, *this, "Log Level Updater");
    addAndMakeVisible(mCategory);
    addAndMakeVisible(mLevel);
    DebugController::AddButton(mUpdateButton, *this, this, "UpdateButton", "Update log level");
}

LogLevelEditor::~LogLevelEditor()
{
    if (mUpdateButton != nullptr)
        mUpdateButton->RemoveListener(this);
}

void LogLevelEditor::LayoutChildren()
{
    const int width = getWidth();
    mTitle.setBounds(25, 0, width, 50);
    mTitle.SetTextColour(ToolColour("popupmenu-text"));
    mTitle.SetFontSize(ScaledFont(mTitle, 16.0f));
    mCategory.setBounds(50, 50, width, 40);
    mLevel.setBounds(50, 90, width, 40);
    mUpdateButton->setBounds(150, 130, 250, 40);
}

void LogLevelEditor::onSmartComponentMouseDown(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent != mUpdateButton.get())
        return;
    const std::string category = mCategory.GetTextEditor().getText().toStdString();
    const std::string level = mLevel.GetTextEditor().getText().toStdString();
    if (category.empty() || level.empty())
        return;
    CLog::GetInstance().SetCategoryLevel(category, CLog::LevelFromName(level));
}

//--- DebugController

DebugController::DebugController(IPresetManager* inPresetManager, bool inOpenWidgetEditor)
    : ISmartComponentListener("Debug Tool Listener"), SmartComponent("Debug Tool"), mPresetManager(inPresetManager)
{
    mWidgetEditorHost.mPresetManager = inPresetManager;
    AddButton(mRebuildButton, *this, this, "Rebuild_Button", "Rebuild");
    AddButton(mRepaintButton, *this, this, "Debug Repaint", "Show Repaint Zones");
    mRepaintButton->SetToggleable(true);
    AddButton(mWidgetEditorButton, *this, this, "Widget Editor", "Widget Editor");
    mMover = std::make_unique<SmartComponentMover>("Component Mover");
    addAndMakeVisible(*mMover);
    mParamEditor = std::make_unique<SmartComponentParamEditor>("Component Param Editor");
    addAndMakeVisible(*mParamEditor);
    mLogLevelEditor = std::make_unique<LogLevelEditor>("Log Level Editor");
    addAndMakeVisible(*mLogLevelEditor);
    if (inOpenWidgetEditor)
        OpenWidgetEditor();
}

DebugController::~DebugController()
{
    mWidgetEditorWindow.reset();
    ClearSelection();
    mBaseView = nullptr;
    for (Button* button : {mRebuildButton.get(), mRepaintButton.get(), mWidgetEditorButton.get()})
        button->RemoveListener(this);
    mRebuildButton.reset();
    mRepaintButton.reset();
    mWidgetEditorButton.reset();
    mLogLevelEditor.reset();
    mParamEditor.reset();
    mMover.reset();
    stopTimer();
}

void DebugController::AddButton(std::unique_ptr<Button>& outOwner, juce::Component& ioParent,
                                ISmartComponentListener* inListener, const std::string& inName,
                                const std::string& inText)
{
    auto button = std::make_unique<Button>(inName, false);
    button->SetText(inText);
    button->SetTextColour(ToolColour("popupmenu-text"));
    ApplyToolBackground(*button);
    button->AddListener(inListener);
    button->setVisible(true);
    ioParent.addAndMakeVisible(*button);
    outOwner = std::move(button);
}

void DebugController::LayoutChildren()
{
    const int width = getWidth();
    mMover->setBounds(0, 0, width, 250);
    mParamEditor->setBounds(0, 250, width, 180);
    mLogLevelEditor->setBounds(0, 430, width, 180);
    mRebuildButton->setBounds(width / 5 - 70, 630, 140, 35);
    mRepaintButton->setBounds(width / 2 - 70, 630, 140, 35);
    mWidgetEditorButton->setBounds((4 * width) / 5 - 70, 630, 140, 35);
    for (Button* button : {mRebuildButton.get(), mRepaintButton.get(), mWidgetEditorButton.get()})
        button->SetFontSize(ScaledFont(*button, 12.0f));
    mMover->LayoutChildren();
    mMover->repaint();
    mParamEditor->LayoutChildren();
    mParamEditor->repaint();
}

void DebugController::Attach(DebugComponentEditor& ioEditor, SmartComponent* inTarget)
{
    ioEditor.SetTarget(inTarget);
    inTarget->AddListener(&ioEditor);
    ioEditor.Refresh();
}

void DebugController::Detach(DebugComponentEditor& ioEditor)
{
    if (SmartComponent* target = ioEditor.GetTarget())
        target->RemoveListener(&ioEditor);
    ioEditor.SetTarget(nullptr);
    ioEditor.Refresh();
}

void DebugController::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mRebuildButton.get())
    {
        if (mBaseView != nullptr)
            mBaseView->RequestRebuild();
        return;
    }
    if (inComponent == mRepaintButton.get())
    {
        ApplyToolBackground(*mRepaintButton);
        if (mBaseView == nullptr || mBaseView->GetViewComp() == nullptr)
            return;
        DeclarativeUI::ViewComp& view = *mBaseView->GetViewComp();
        const bool wasOn = view.IsRepaintHighlight();
        view.SetRepaintHighlight(mRepaintButton->IsToggled());
        if (wasOn && !view.IsRepaintHighlight())
            view.repaint(); // the drawn zones go
        return;
    }
    if (inComponent == mWidgetEditorButton.get())
    {
        OpenWidgetEditor();
        return;
    }
    if (!inEvent.mods.isAltDown())
        return;
    if (inComponent == mSelected)
    {
        // The deselection waits for the click's own repaints.
        startTimer(20);
        return;
    }
    ClearSelection();
    mSelected = inComponent;
    SelectionAccess::Set(*inComponent, true);
    inComponent->SetPassShiftClicks(true); // Shift belongs to the mover while a widget is selected
    inComponent->repaint();
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    Attach(*mParamEditor, inComponent);
    Attach(*mMover, inComponent);
    if (mWidgetEditorWindow != nullptr && mWidgetEditorWindow->GetEditor() != nullptr)
        mWidgetEditorWindow->GetEditor()->SelectComponent(*inComponent);
}

void DebugController::OpenWidgetEditor()
{
    if (mWidgetEditorWindow != nullptr)
        return;
    auto window = std::make_unique<WidgetEditorWindow>(mWidgetEditorHost);
    if (!window->Build())
        return;
    mWidgetEditorWindow = std::move(window);
    // The callback ends the window's life from inside its own close button.
    mWidgetEditorWindow->SetCloseCallback([this] { mWidgetEditorWindow.reset(); });
    mWidgetEditorWindow->setUsingNativeTitleBar(true);
}

void DebugController::ClearSelection()
{
    if (mSelected == nullptr)
        return;
    SelectionAccess::Set(*mSelected, false);
    mSelected->SetPassShiftClicks(false);
    mSelected->repaint();
    Detach(*mParamEditor);
    Detach(*mMover);
    mSelected = nullptr;
}

void DebugController::timerCallback()
{
    stopTimer();
    ClearSelection();
}

void DebugController::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == nullptr || inComponent != mSelected)
        return;
    // The dying component keeps its flags; the editors only let it go.
    for (DebugComponentEditor* editor :
         {static_cast<DebugComponentEditor*>(mParamEditor.get()), static_cast<DebugComponentEditor*>(mMover.get())})
    {
        editor->SetTarget(nullptr);
        editor->Refresh();
    }
    mSelected = nullptr;
}

} // namespace Velmora::JuceVelmoraLib::Debug
