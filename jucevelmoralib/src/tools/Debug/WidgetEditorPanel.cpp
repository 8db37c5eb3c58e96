#include "jucevelmoralib/src/tools/Debug/WidgetEditorPanel.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLNodeSearch.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/tools/Debug/WidgetStyles.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/textbox/TextBoxControlled.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_text.h"

#include <array>
#include <filesystem>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/debug/WidgetEditorPanel.cpp"

namespace Velmora::JuceVelmoraLib::Debug {

using DeclarativeUI::SmartComponent;

namespace {

// Where a panel's missing component is reported: by name, and when the caller's look-up gave nothing.
constexpr int kFindComponentLine = 27;
constexpr int kRequireComponentLine = 34;

constexpr std::string_view kHead = R"(<components title="GUI" x="0" y="0" w="PW" h="PH">)";
constexpr std::string_view kTail =
    R"(<smartcomponent title="Toolbar_bottom_BG" x="0" y="0" w="PW" h="PH" hide="1"/> </components>)";
constexpr std::string_view kMessageBody =
    R"(<smartcomponent title="message" center-x="PW/2" center-y="PH/2" w="FILL" h="20" text-color="BABABA" )"
    R"(font-size="20" text="No widget to show"/>)";
constexpr std::array<std::string_view, 5> kLayoutNames{"PW", "PH", "PXE", "PYE", "FILL"};

std::string ResourcesFolder()
{
    return Resources::GetInstance().GetResourcesFolder();
}

std::string EditorText(CodeBox* inBox)
{
    return inBox->GetEditor().getText().toStdString();
}

void ShowText(CodeBox* ioBox, const std::string& inText)
{
    ioBox->SetColouredText(inText);
}

void SetLabel(SmartComponent* ioLabel, std::string_view inText)
{
    ioLabel->SetText(inText);
    ioLabel->repaint();
}

} // namespace

//--- WidgetEditorHost

std::string WidgetEditorHost::PluginName() const
{
    if (!mPluginName.empty())
        return mPluginName;
    return std::filesystem::path(GetDyLibFullPath()).stem().string();
}

DeclarativeUI::UIBuilder* WidgetEditorHost::CurrentBuilder() const
{
    return mPresetManager != nullptr ? mPresetManager->GetCurrentUIBuilder() : nullptr;
}

std::unique_ptr<DeclarativeUI::UIBuilder> WidgetEditorHost::CreateBuilder(SmartComponent& ioRoot) const
{
    std::unique_ptr<DeclarativeUI::UIBuilder> builder;
    if (mPresetManager != nullptr)
        mPresetManager->CreateUIBuilder(0, ioRoot, builder);
    return builder;
}

//--- WidgetPreviewer

WidgetPreviewer::WidgetPreviewer(WidgetEditorHost inHost, SmartComponent* inTarget)
    : mHost(std::move(inHost)), mTarget(inTarget)
{
}

WidgetPreviewer::~WidgetPreviewer()
{
    ClearPreview();
}

void WidgetPreviewer::ClearPreview()
{
    // The components go first: they tell the builder's managers, which listen to them, that they go.
    if (mTarget != nullptr)
        mTarget->ClearChildEntries();
    mBuilder.reset();
    mDocument.reset();
}

void WidgetPreviewer::ShowMessage(std::string_view inText)
{
    if (mTarget == nullptr)
        return;
    ClearPreview();
    mTarget->SetText(inText);
    mTarget->repaint();
}

std::string WidgetPreviewer::ComposeText(std::string_view inComponent, const std::vector<std::string>& inStyles,
                                         const LoopValues& inLoopValues, const DeclarativeUI::BasicShared* inContext)
{
    std::string text(inComponent);
    const size_t close = std::min(text.find('>'), text.find("/>"));
    if (close != std::string::npos)
        text.insert(close, " check-bounds=\"0\"");
    for (const std::string& style : inStyles)
    {
        const std::string name = xml_tools::GetAttributeFromText(style, "title", true);
        if (name.empty())
            continue;
        ReplaceAll(text, "predefined-style=\"" + name + "\"", ExpandPredefinedStyle(name, inStyles));
    }
    if (inContext != nullptr)
    {
        if (inContext->UsesDollarBraceSyntax())
        {
            // Bare names replaced inside "${NAME}" would leave "${value}", which no builder reads:
            // references are substituted as references, the loop's values first. Unknown ones stay
            // for the builder, which reports them in place.
            text = SubstituteVariables(text, inLoopValues);
            text = SubstituteVariables(text, inContext->GetStringConstants());
        }
        else
            text = ResolveConstant(ReplaceConstants(text, inContext->GetStringConstants(), kLayoutNames), inLoopValues);
    }
    std::string wrapped(kHead);
    wrapped += text.empty() ? std::string(kMessageBody) : text;
    wrapped += kTail;
    return wrapped;
}

void WidgetPreviewer::CentreFirstElement(rapidxml::xml_node<>& ioWrapper)
{
    rapidxml::xml_node<>* element = ioWrapper.first_node();
    while (element != nullptr && element->type() != rapidxml::node_element)
        element = element->next_sibling();
    if (element == nullptr || element->first_attribute() == nullptr)
        return;
    bool xDone = false;
    bool yDone = false;
    for (rapidxml::xml_attribute<>* attribute = element->first_attribute()->next_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view name(attribute->name(), attribute->name_size());
        if (!xDone && name == "x")
        {
            attribute->name("center-x");
            attribute->value("PW/2");
            xDone = true;
        }
        else if (!yDone && name == "y")
        {
            attribute->name("center-y");
            attribute->value("PH/2");
            yDone = true;
        }
    }
}

void WidgetPreviewer::BuildPreview(const std::string& inComponent, const std::vector<std::string>& inStyles,
                                   const LoopValues& inLoopValues)
{
    if (inComponent.empty() || mTarget == nullptr)
        return;
    ClearPreview();
    mTarget->SetText("");
    DeclarativeUI::UIBuilder* context = mHost.CurrentBuilder();
    std::string wrapped;
    try
    {
        wrapped =
            ComposeText(inComponent, inStyles, inLoopValues, context != nullptr ? &context->GetShared() : nullptr);
        mDocument = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(wrapped));
    }
    catch (const std::exception& inError)
    {
        // A typing error is the usual case here: the parser's own message says where.
        const std::string message = inError.what();
        ShowMessage(message.empty() ? kNoWidget : std::string_view(message));
        return;
    }
    rapidxml::xml_node<>* wrapper = mDocument->GetFirstElement();
    CentreFirstElement(*wrapper);
    try
    {
        mBuilder = mHost.CreateBuilder(*mTarget);
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, "Widget editor: no builder for the preview: ", inError.what());
    }
    const std::string guiFile = ResourcesFolder() + mHost.PluginName() + "_gui.xml";
    // No builder: a plug-in without its controller has nothing that knows the widget's parameters.
    if (mBuilder == nullptr || !mBuilder->BuildUI(guiFile, "", "", true, wrapper))
    {
        ShowMessage(kNotAvailable);
        return;
    }
    mTarget->repaint();
}

//--- WidgetEditorPanel

WidgetEditorPanel::WidgetEditorPanel(WidgetEditor& inOwner, DeclarativeUI::SShared& inShared, SmartComponent* inPanel,
                                     WidgetEditorHost inHost)
    : ISmartComponentListener("Widget Editor Catalog Listener"),
      mOwner(inOwner),
      mShared(inShared),
      mPanel(inPanel),
      mHost(std::move(inHost))
{
}

WidgetEditorPanel::~WidgetEditorPanel() = default;

std::string WidgetEditorPanel::NotFoundText(std::string_view inName)
{
    return "Component \"" + std::string(inName) + "\" not found.";
}

SmartComponent* WidgetEditorPanel::FindComponent(std::string_view inName) const
{
    const auto& components = mShared.GetComponents();
    const auto found = components.find(std::string(inName));
    if (found == components.end() || found->second == nullptr)
        throw CException(NotFoundText(inName), VELMORA_LOCATION, kFindComponentLine);
    return found->second;
}

void WidgetEditorPanel::RequireComponent(const void* inComponent, std::string_view inName)
{
    if (inComponent == nullptr)
        throw CException(NotFoundText(inName), VELMORA_LOCATION, kRequireComponentLine);
}

void WidgetEditorPanel::Init()
{
    mSidePanel = FindComponent("side-panel");
}

void WidgetEditorPanel::SetShown(bool inShown)
{
    if (mSidePanel != nullptr)
        mSidePanel->setVisible(false);
    if (mPanel != nullptr)
        mPanel->setVisible(inShown);
}

//--- WidgetEditorAdvancedPanel

WidgetEditorAdvancedPanel::~WidgetEditorAdvancedPanel()
{
    for (CodeBox* box : {mComponentEditor, mStyleEditor})
        if (box != nullptr)
            box->GetEditor().removeListener(this);
    for (Button* button : {mComponentSave, mPreviousStyle, mNextStyle, mStyleSave, mEraseAll})
        if (button != nullptr)
            button->RemoveListener(this);
    mPreviewer.reset();
}

void WidgetEditorAdvancedPanel::Init()
{
    WidgetEditorPanel::Init();
    mPreviewerComponent = FindComponent("widget-previewer");
    mPreviewer = std::make_unique<WidgetPreviewer>(mHost, mPreviewerComponent);
    mComponentEditor = FindTyped<CodeBox>("component-editor");
    mComponentFileLabel = FindComponent("component-editor-filename");
    mComponentSave = FindTyped<Button>("component-editor-save");
    mStyleEditor = FindTyped<CodeBox>("style-editor");
    mStyleCountLabel = FindComponent("style-editor-button-notifications");
    mStyleFileLabel = FindComponent("style-editor-filename");
    mPreviousStyle = FindTyped<Button>("style-editor-previous");
    mNextStyle = FindTyped<Button>("style-editor-next");
    mStyleSave = FindTyped<Button>("style-editor-save");
    mEraseAll = FindTyped<Button>("erase-all-button");

    mPreviewerComponent->SetTextColour(juce::Colour(0xFFD3D3D3u));
    for (CodeBox* box : {mComponentEditor, mStyleEditor})
        box->GetEditor().addListener(this);
    for (Button* button : {mComponentSave, mPreviousStyle, mNextStyle, mStyleSave, mEraseAll})
        button->AddListener(this);
    Clear();
    mPreviewer->ShowMessage(WidgetPreviewer::kNoWidget);
}

void WidgetEditorAdvancedPanel::Clear()
{
    ShowText(mComponentEditor, "");
    ShowText(mStyleEditor, "");
    SetLabel(mComponentFileLabel, "");
    SetLabel(mStyleFileLabel, "");
    for (SmartComponent* hidden : std::initializer_list<SmartComponent*>{mStyleCountLabel, mPreviousStyle, mNextStyle,
                                                                         mComponentSave, mStyleSave, mEraseAll})
        hidden->setVisible(false);
    mStyleTexts.clear();
    mStyleRecords.clear();
    mComponentText.clear();
    mCurrentStyle = 0;
}

void WidgetEditorAdvancedPanel::SelectComponent(const SmartComponent& inComponent)
{
    Clear();
    mPreviewer->ShowMessage(WidgetPreviewer::kNoWidget);
    DeclarativeUI::UIBuilder* context = mHost.CurrentBuilder();
    if (context == nullptr)
        return;
    xml_tools::XmlDocumentHolder holder;
    try
    {
        const XMLUtils::FoundComponentNode found = XMLUtils::FindComponentNodeInXMLFiles(
            ResourcesFolder(), mHost.PluginName() + "_gui.xml", inComponent.getName().toStdString(), "components",
            holder, context->GetShared(), false, true);
        mFound = found.node != nullptr;
        mComponentFile = found.fileName;
        mLoopValues = found.loopValues;
        if (found.node != nullptr)
        {
            mComponentText = xml_tools::PrintNode(*found.node, 0);
            CollectStyles(*found.node, context->GetShared());
        }
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, "Widget editor: ", inError.what());
        mFound = false;
    }
    RefreshEditors();
    Preview();
    if (mPanel != nullptr)
        mPanel->repaint();
}

void WidgetEditorAdvancedPanel::CollectStyles(const rapidxml::xml_node<>& inNode,
                                              const DeclarativeUI::BasicShared& inContext)
{
    const rapidxml::xml_node<>* current = &inNode;
    while (current != nullptr)
    {
        std::string name = xml_tools::GetStyleName(*current);
        // A chain that comes back to a style already taken stops: the file is hand-written.
        std::vector<std::string> seen;
        while (!name.empty() && std::find(seen.begin(), seen.end(), name) == seen.end())
        {
            seen.push_back(name);
            xml_tools::XmlDocumentHolder holder;
            auto& shared = const_cast<DeclarativeUI::BasicShared&>(inContext);
            const XMLUtils::FoundComponentNode style =
                XMLUtils::FindComponentNodeInXMLFiles(ResourcesFolder(), mHost.PluginName() + "_gui.xml", name,
                                                      "predefined-styles", holder, shared, false, true);
            if (style.node == nullptr)
                break;
            mStyleTexts.push_back(xml_tools::PrintNode(*style.node, 0));
            mStyleRecords.push_back({style.fileName, style.loopValues});
            // The style a style derives from follows the colon of its title.
            const std::string title = xml_tools::GetAttributeFromText(mStyleTexts.back(), "title", false);
            name = std::string(xml_tools::SplitAtColon(title).second);
        }
        const rapidxml::xml_node<>* child = current->first_node();
        while (child != nullptr && child->type() != rapidxml::node_element)
            child = child->next_sibling();
        if (child == nullptr)
            return;
        CollectStyles(*child, inContext);
        current = child->next_sibling();
        while (current != nullptr && current->type() != rapidxml::node_element)
            current = current->next_sibling();
    }
}

void WidgetEditorAdvancedPanel::RefreshEditors()
{
    ShowText(mComponentEditor, mComponentText);
    if (mFound)
    {
        SetLabel(mComponentFileLabel, mComponentFile);
        mComponentSave->setVisible(true);
    }
    if (!mStyleTexts.empty())
    {
        ShowText(mStyleEditor, mStyleTexts.front());
        SetLabel(mStyleCountLabel, std::to_string(mStyleTexts.size()));
        mStyleCountLabel->setVisible(true);
        mPreviousStyle->setVisible(mStyleTexts.size() >= 2);
        mNextStyle->setVisible(mStyleTexts.size() >= 2);
        if (!mStyleRecords.empty())
        {
            SetLabel(mStyleFileLabel, mStyleRecords.front().mFile);
            mStyleSave->setVisible(true);
        }
    }
    mEraseAll->setVisible(true);
}

void WidgetEditorAdvancedPanel::SetXml(const std::string& inComponent, const std::vector<std::string>& inStyles)
{
    mComponentText = inComponent;
    mStyleTexts = inStyles;
    mCurrentStyle = 0;
    RefreshEditors();
    mPreviewer->BuildPreview(mComponentText, mStyleTexts, {});
}

void WidgetEditorAdvancedPanel::Preview()
{
    mPreviewer->BuildPreview(mComponentText, mStyleTexts, mLoopValues);
}

void WidgetEditorAdvancedPanel::ShowStyle(size_t inIndex)
{
    if (inIndex >= mStyleTexts.size())
        return;
    mCurrentStyle = inIndex;
    ShowText(mStyleEditor, mStyleTexts[inIndex]);
    if (inIndex < mStyleRecords.size())
        SetLabel(mStyleFileLabel, mStyleRecords[inIndex].mFile);
}

void WidgetEditorAdvancedPanel::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (mCurrentStyle < mStyleTexts.size())
    {
        mStyleTexts[mCurrentStyle] = EditorText(mStyleEditor);
        ShowText(mStyleEditor, mStyleTexts[mCurrentStyle]);
    }
    mComponentText = EditorText(mComponentEditor);
    ShowText(mComponentEditor, mComponentText);
    Preview();
}

bool WidgetEditorAdvancedPanel::Save(bool inStyle)
{
    if (inStyle && mCurrentStyle >= mStyleRecords.size())
        return false;
    const std::string file = inStyle ? mStyleRecords[mCurrentStyle].mFile : mComponentFile;
    SmartComponent* label = inStyle ? mStyleFileLabel : mComponentFileLabel;
    bool saved = false;
    std::string outcome;
    try
    {
        const xml_tools::XmlDocumentHolder parsed =
            xml_tools::ParseString(EditorText(inStyle ? mStyleEditor : mComponentEditor));
        const rapidxml::xml_node<>* node = parsed.GetFirstElement();
        saved = node != nullptr && xml_tools::ReplaceNodeInFile(ResourcesFolder() + file, *node);
        outcome = saved ? "Saved: " : "Not saved (no single node of that title): ";
    }
    catch (const std::exception& inError)
    {
        outcome = std::string("Not saved (") + inError.what() + "): ";
    }
    VLOG("gui", saved ? CLog::kNotice : CLog::kError, "Widget editor: ", outcome, file);
    SetLabel(label, outcome + file);
    return saved;
}

void WidgetEditorAdvancedPanel::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mPreviousStyle)
    {
        if (mCurrentStyle > 0)
            ShowStyle(mCurrentStyle - 1);
    }
    else if (inComponent == mNextStyle)
        ShowStyle(mCurrentStyle + 1);
    else if (inComponent == mEraseAll)
    {
        Clear();
        mPreviewer->ShowMessage(WidgetPreviewer::kNoWidget);
        if (mPanel != nullptr)
            mPanel->repaint();
    }
    else if (inComponent == mComponentSave)
        Save(false);
    else if (inComponent == mStyleSave)
        Save(true);
}

} // namespace Velmora::JuceVelmoraLib::Debug
