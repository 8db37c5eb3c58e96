#pragma once

// The widget editor's panels: the live previewer of a widget's XML, the base of both panels and the
// advanced panel, which edits one widget's XML and its styles and writes them back.

#include "jucevelmoralib/src/declarative/GuiVocabulary.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/xml_tools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
class SShared;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {
class Button;
class CodeBox;
class IPresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::JuceVelmoraLib::Debug {

class WidgetEditor;

// What the editor's panels need of the running plug-in, through its preset manager: the current
// editor builder (constants, styles, syntax of the product's GUI) and new builders of the
// controller's kind for previews. Without a current builder, previews have no context.
struct WidgetEditorHost
{
    IPresetManager* mPresetManager = nullptr;
    // The product's GUI file is <name>_gui.xml; the plug-in binary's own name when empty (a seam: the
    // tests run inside their own program).
    std::string mPluginName;

    std::string PluginName() const;
    DeclarativeUI::UIBuilder* CurrentBuilder() const;
    // The controller's new builder of the main editor's slot rooted there; null without a controller.
    std::unique_ptr<DeclarativeUI::UIBuilder> CreateBuilder(DeclarativeUI::SmartComponent& ioRoot) const;
};

using LoopValues = std::map<std::string, std::string, std::less<>>;

// Builds one widget's XML, centred, in a target component, with the product's GUI as context.
class WidgetPreviewer
{
public:
    static constexpr std::string_view kNoWidget = DeclarativeUI::Vocabulary::kNoWidgetToShow;
    static constexpr std::string_view kNotAvailable = "Preview not available";

    WidgetPreviewer(WidgetEditorHost inHost, DeclarativeUI::SmartComponent* inTarget);
    ~WidgetPreviewer();
    WidgetPreviewer(const WidgetPreviewer&) = delete;
    WidgetPreviewer& operator=(const WidgetPreviewer&) = delete;

    // The wrapped text a preview parses: the bounds check off, each style's attributes in place of
    // its reference, constants and loop values substituted (the layout names kept).
    static std::string ComposeText(std::string_view inComponent, const std::vector<std::string>& inStyles,
                                   const LoopValues& inLoopValues, const DeclarativeUI::BasicShared* inContext);
    // The wrapper's first element centred: its first "x" and "y" after its first attribute become
    // "center-x" = PW/2 and "center-y" = PH/2.
    static void CentreFirstElement(rapidxml::xml_node<>& ioWrapper);

    // An empty component text does nothing.
    void BuildPreview(const std::string& inComponent, const std::vector<std::string>& inStyles,
                      const LoopValues& inLoopValues);
    // Removes the preview and shows the text on the target instead.
    void ShowMessage(std::string_view inText);

    DeclarativeUI::UIBuilder* GetPreviewBuilder() const noexcept { return mBuilder.get(); }
    DeclarativeUI::SmartComponent* GetTarget() const noexcept { return mTarget; }

private:
    void ClearPreview();

    WidgetEditorHost mHost;
    DeclarativeUI::SmartComponent* mTarget;
    std::unique_ptr<DeclarativeUI::UIBuilder> mBuilder;
    // The builder's styles may point into the parsed preview: it lives as long as the builder.
    std::unique_ptr<xml_tools::XmlDocumentHolder> mDocument;
};

// The base of both panels: components found by name among those the widget editor's builder made.
class WidgetEditorPanel : public DeclarativeUI::ISmartComponentListener
{
public:
    WidgetEditorPanel(WidgetEditor& inOwner, DeclarativeUI::SShared& inShared, DeclarativeUI::SmartComponent* inPanel,
                      WidgetEditorHost inHost);
    ~WidgetEditorPanel() override;

    // The exception text of a missing component: Component "<name>" not found.
    static std::string NotFoundText(std::string_view inName);
    DeclarativeUI::SmartComponent* FindComponent(std::string_view inName) const;
    static void RequireComponent(const void* inComponent, std::string_view inName);
    template <class T> T* FindTyped(std::string_view inName) const
    {
        T* typed = dynamic_cast<T*>(FindComponent(inName));
        RequireComponent(typed, inName);
        return typed;
    }

    virtual void Init();
    virtual void SetShown(bool inShown);

    DeclarativeUI::SmartComponent* GetPanelComponent() const noexcept { return mPanel; }
    DeclarativeUI::SmartComponent* GetSidePanel() const noexcept { return mSidePanel; }
    const WidgetEditorHost& GetHost() const noexcept { return mHost; }
    WidgetEditor& GetOwner() const noexcept { return mOwner; }

protected:
    WidgetEditor& mOwner;
    DeclarativeUI::SShared& mShared;
    DeclarativeUI::SmartComponent* mPanel;
    DeclarativeUI::SmartComponent* mSidePanel = nullptr;
    WidgetEditorHost mHost;
};

// Edits the XML of one widget of the running editor and of the styles it uses, previews the result
// and saves either back into the GUI file it came from.
class WidgetEditorAdvancedPanel : public WidgetEditorPanel, public juce::TextEditor::Listener
{
public:
    struct StyleRecord
    {
        std::string mFile;
        LoopValues mLoopValues;
    };

    using WidgetEditorPanel::WidgetEditorPanel;
    ~WidgetEditorAdvancedPanel() override;

    void Init() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;

    void Clear();
    // Looks the component up by its name in the product's GUI file and loads it with its styles.
    void SelectComponent(const DeclarativeUI::SmartComponent& inComponent);
    // A template's text (from the catalogue): no loop values.
    void SetXml(const std::string& inComponent, const std::vector<std::string>& inStyles);
    void RefreshEditors();
    void ShowStyle(size_t inIndex);
    // Writes the component editor's (or the style editor's) node into its file. The outcome is
    // shown on the file label and returned.
    bool Save(bool inStyle);

    const std::string& GetComponentText() const noexcept { return mComponentText; }
    const std::vector<std::string>& GetStyleTexts() const noexcept { return mStyleTexts; }
    const std::vector<StyleRecord>& GetStyleRecords() const noexcept { return mStyleRecords; }
    size_t GetCurrentStyle() const noexcept { return mCurrentStyle; }
    const std::string& GetComponentFile() const noexcept { return mComponentFile; }
    WidgetPreviewer& GetPreviewer() noexcept { return *mPreviewer; }

private:
    void CollectStyles(const rapidxml::xml_node<>& inNode, const DeclarativeUI::BasicShared& inContext);
    void Preview();

    DeclarativeUI::SmartComponent* mPreviewerComponent = nullptr;
    CodeBox* mComponentEditor = nullptr;
    DeclarativeUI::SmartComponent* mComponentFileLabel = nullptr;
    Button* mComponentSave = nullptr;
    CodeBox* mStyleEditor = nullptr;
    DeclarativeUI::SmartComponent* mStyleCountLabel = nullptr;
    DeclarativeUI::SmartComponent* mStyleFileLabel = nullptr;
    Button* mPreviousStyle = nullptr;
    Button* mNextStyle = nullptr;
    Button* mStyleSave = nullptr;
    Button* mEraseAll = nullptr;

    bool mFound = false;
    std::string mComponentFile;
    LoopValues mLoopValues;
    std::vector<StyleRecord> mStyleRecords;
    std::string mComponentText;
    std::vector<std::string> mStyleTexts;
    size_t mCurrentStyle = 0;
    std::unique_ptr<WidgetPreviewer> mPreviewer;
};

} // namespace Velmora::JuceVelmoraLib::Debug
