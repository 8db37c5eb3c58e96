#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoFocusComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Velmora::Tutorials {

namespace TutoEditor {

namespace {

using XmlNode = rapidxml::xml_node<>;
using XmlAttribute = rapidxml::xml_attribute<>;

const XmlAttribute* Attribute(const XmlNode& inNode, const char* inName)
{
    return inNode.first_attribute(inName);
}

std::string Value(const XmlAttribute* inAttribute)
{
    return inAttribute != nullptr ? std::string(inAttribute->value(), inAttribute->value_size()) : std::string();
}

std::vector<std::string> SplitKeepingEmpty(const std::string& inText)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = inText.find(';', start);
        pieces.push_back(inText.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

int32_t StyleIdOf(std::string_view inName)
{
    return GetTutoTextKind(inName);
}

} // namespace

StepController::StepController(XmlNode* inScreen, size_t inIndex, float inScale)
    : mIndex(inIndex), mScreenNode(inScreen)
{
    XmlNode& screen = *inScreen;
    if (const auto* listeners = Attribute(screen, "listeners"))
        mListeners = SplitKeepingEmpty(Value(listeners));
    if (const auto* components = Attribute(screen, "components"))
        mComponents = SplitKeepingEmpty(Value(components));
    if (const auto* focus = Attribute(screen, "focus"))
    {
        const auto* cond = Attribute(screen, "cond");
        if (cond == nullptr)
            mComponents = SplitKeepingEmpty(Value(focus));
        else if (cond->value_size() > 0)
            mListeners = SplitKeepingEmpty(Value(focus));
    }
    if (const auto* text = screen.first_attribute("text"))
    {
        mBodyItems.push_back({Value(text), static_cast<int32_t>(TutoTextKind::Body)});
        // Only the first counts; a later one left on the element would be the text of the next reading.
        while (auto* taken = screen.first_attribute("text"))
            screen.remove_attribute(taken);
    }
    mTitle = Value(Attribute(screen, "title"));
    mPreset = Value(Attribute(screen, "preset"));
    for (const XmlNode* body = screen.first_node("body"); body != nullptr; body = body->next_sibling("body"))
    {
        const auto* style = Attribute(*body, "style");
        if (style == nullptr)
            continue;
        const int32_t id = StyleIdOf(Value(style));
        if (id < 0)
        {
            VLOG("gui", CLog::kWarning, "[StepController::StepController] Style not found : ", Value(style));
            continue;
        }
        const auto* text = Attribute(*body, id == static_cast<int32_t>(TutoTextKind::Image) ? "path" : "text");
        if (text != nullptr)
            mBodyItems.push_back({Value(text), id});
    }
    for (const XmlNode* zone = screen.first_node("zone"); zone != nullptr; zone = zone->next_sibling("zone"))
    {
        const auto* x = Attribute(*zone, "x");
        const auto* y = Attribute(*zone, "y");
        const auto* w = Attribute(*zone, "w");
        const auto* h = Attribute(*zone, "h");
        if (x == nullptr || y == nullptr || w == nullptr || h == nullptr)
            continue;
        TutoZone read;
        // std::stoi of each, "offset-y" too ("12px" is 12): no digits or a value beyond an int throws,
        // which fails the screen.
        const auto integer = [](const rapidxml::xml_attribute<>& inAttribute)
        { return CNumber<int>::Sto(xml_tools::ValueOf(inAttribute)); };
        read.mRect = {integer(*x), integer(*y), integer(*w), integer(*h)};
        read.mId = Value(Attribute(*zone, "id"));
        if (const auto* parent = Attribute(*zone, "parent"))
        {
            read.mParent = Value(parent);
            if (const auto* offset = Attribute(*zone, "offset-y"))
                read.mOffsetY = integer(*offset);
        }
        mZones.push_back(std::move(read));
    }
    for (auto& zone : mZones)
        zone.mScaledRect = TutoFocusComponent::ScaleRect(zone.mRect, inScale);
    for (const XmlNode* signal = screen.first_node("signal"); signal != nullptr;
         signal = signal->next_sibling("signal"))
    {
        const auto* dest = Attribute(*signal, "dest");
        const auto* slot = Attribute(*signal, "slot");
        if (dest == nullptr || slot == nullptr)
            continue;
        const std::string name = Value(slot);
        if (const std::optional<int32_t> number = DeclarativeUI::Vocabulary::SwitchNumber(name))
            mSignals[Value(dest)] = *number;
        else
            VLOG("gui", CLog::kWarning, "[StepController::StepController] slot not found : ", name);
    }
}

} // namespace TutoEditor

TutoEditorController::TutoEditorController() : ISmartComponentListener("Tuto Editor Listener") {}

TutoEditorController::~TutoEditorController()
{
    ForgetAGoneBuild();
    // The edited GUI keeps no overlay and no zone tool of the closed editor.
    for (auto* component : mCurrentComponents)
        Highlight(component, false);
    for (auto& [row, record] : mSignalRows)
        Highlight(record.mComponent, false);
    mCurrentComponents.clear();
    mSignalRows.clear();
    if (mZoneSelection != nullptr)
        mZoneSelection->setVisible(false);
}

TutoEditor::StepController* TutoEditorController::CurrentStep()
{
    return mCurrentStep && *mCurrentStep < mSteps.size() ? &mSteps[*mCurrentStep] : nullptr;
}

void TutoEditorController::Highlight(DeclarativeUI::SmartComponent* inComponent, bool inOn)
{
    if (inComponent != nullptr)
        inComponent->SetSelected(inOn);
}

DeclarativeUI::SmartComponent* TutoEditorController::FindNamed(const std::string& inName) const
{
    const DeclarativeUI::SShared* shared = LiveShared();
    if (shared == nullptr)
        return nullptr;
    const auto& components = shared->GetComponents();
    const auto found = components.find(inName);
    return found != components.end() ? found->second : nullptr;
}

void TutoEditorController::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    mShared = &ioShared;
    mSharedLifetime = ioShared.GetLifetime();
    mRootComponent = ioShared.GetRootView();
    mTopToolbar = FindNamed("Toolbar_Container");
    mMainViewport = FindNamed("Main Viewport");
    mBottomToolbar = FindNamed("Toolbar_bottom_BG");
}

void TutoEditorController::SetShared(DeclarativeUI::SShared* inShared)
{
    if (inShared != nullptr)
        return InitAfterAllGUILoaded(*inShared);
    mShared = nullptr;
    mSharedLifetime.reset();
    mRootComponent = nullptr;
    mTopToolbar = nullptr;
    mMainViewport = nullptr;
    mBottomToolbar = nullptr;
}

void TutoEditorController::SetTutorialPresetFolders(std::string inAbsolute, std::string inRelative)
{
    mTutorialsFolder = std::move(inAbsolute);
    mTutorialsSubfolder = std::move(inRelative);
}

bool TutoEditorController::SaveCurrentStateAsStepPreset()
{
    auto* step = CurrentStep();
    if (!mIsLoaded || step == nullptr || mPresetManager == nullptr || mTutorialsFolder.empty())
        return false;
    std::string saved;
    if (!mPresetManager->SaveCurrentStateToTempPreset(saved) || saved.empty())
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder(mTutorialsFolder);
    const std::string name = fs::path(mTutoPath).stem().string() + "_Step" + std::to_string(*mCurrentStep + 1);
    const fs::path target = folder / name;
    const auto fail = [&](const char* inWhat)
    {
        VLOG("gui", CLog::kError, "[SaveCurrentStateAsStepPreset] Saving the preset failed: ", inWhat, " ",
             target.string(), " : ", error.message());
        fs::remove(saved, error);
        return false;
    };
    if (!fs::is_directory(folder, error) && !fs::create_directory(folder, error))
        return fail("no folder");
    if (fs::exists(fs::symlink_status(target, error)) && !fs::remove(target, error))
        return fail("the old file stays");
    fs::rename(saved, target, error);
    if (error)
    {
        // Another file system: copy, then drop the temporary file.
        error.clear();
        if (!fs::copy_file(saved, target, error))
            return fail("not moved");
        fs::remove(saved, error);
    }
    if (step->mScreenNode == nullptr)
        return true;
    step->mPreset = mTutorialsSubfolder.empty() ? name : mTutorialsSubfolder + "/" + name;
    if (auto* attribute = step->mScreenNode->first_attribute("preset"))
        attribute->value(xml_tools::AllocateString(*mDocument, step->mPreset), step->mPreset.size());
    else
        step->mScreenNode->append_attribute(xml_tools::AllocateCopiedAttribute(
            *mDocument, "preset", std::strlen("preset"), step->mPreset.data(), step->mPreset.size()));
    return true;
}

void TutoEditorController::ForgetAGoneBuild() noexcept
{
    if (mShared == nullptr || !mSharedLifetime.expired())
        return;
    mShared = nullptr;
    mCurrentComponents.clear();
    mSignalRows.clear();
    mZoneSelection = nullptr;
}

void TutoEditorController::RefreshCurrentComponents()
{
    ForgetAGoneBuild();
    mCurrentComponents.clear();
    if (auto* step = CurrentStep())
        for (const auto* names : {&step->mComponents, &step->mListeners})
            for (const auto& name : *names)
                if (auto* component = FindNamed(name);
                    component != nullptr && std::find(mCurrentComponents.begin(), mCurrentComponents.end(),
                                                      component) == mCurrentComponents.end())
                    mCurrentComponents.push_back(component);
    RefreshSignalRows();
}

void TutoEditorController::UpdateHighlights()
{
    ForgetAGoneBuild();
    const auto rows = [&](auto&& inOn)
    {
        for (auto& [row, record] : mSignalRows)
            Highlight(record.mComponent, inOn(row));
    };
    const auto components = [&](bool inOn)
    {
        for (auto* component : mCurrentComponents)
            Highlight(component, inOn);
    };
    switch (mEditMode)
    {
    case 0:
    case 1:
    case 2:
        rows([](int) { return false; });
        components(mEditMode == 1);
        break;
    case 3:
        rows([&](int inRow) { return inRow == mSelectedSignalRow; });
        components(false);
        break;
    default:
        return;
    }
    if (mZoneSelection != nullptr)
        mZoneSelection->setVisible(mEditMode == 2);
}

void TutoEditorController::OnComponentClicked(DeclarativeUI::SmartComponent* inComponent)
{
    auto* step = CurrentStep();
    if (!mIsLoaded || inComponent == nullptr)
        return;
    const std::string name = inComponent->getName().toStdString();
    if (mEditMode == 1 && step != nullptr)
    {
        const auto known = std::find(mCurrentComponents.begin(), mCurrentComponents.end(), inComponent);
        const auto eraseFirst = [&](std::vector<std::string>& ioNames)
        {
            if (const auto found = std::find(ioNames.begin(), ioNames.end(), name); found != ioNames.end())
                ioNames.erase(found);
        };
        if (known == mCurrentComponents.end())
        {
            Highlight(inComponent, true);
            const auto& components = step->mComponents;
            const auto& listeners = step->mListeners;
            if (std::find(components.begin(), components.end(), name) == components.end() &&
                std::find(listeners.begin(), listeners.end(), name) == listeners.end())
                step->mComponents.push_back(name);
            mCurrentComponents.push_back(inComponent);
        }
        else
        {
            Highlight(inComponent, false);
            eraseFirst(step->mComponents);
            eraseFirst(step->mListeners);
            mCurrentComponents.erase(known);
        }
    }
    else if (mEditMode == 3 && step != nullptr && dynamic_cast<JuceVelmoraLib::Button*>(inComponent) != nullptr)
    {
        const int row = mSelectedSignalRow;
        const auto held = mSignalRows.find(row);
        bool removed = false;
        if (held != mSignalRows.end() && held->second.mComponent != nullptr)
        {
            Highlight(held->second.mComponent, false);
            if (held->second.mComponent == inComponent)
            {
                const std::string heldName = held->second.mName;
                mSignalRows.erase(held);
                RemoveSignal(heldName);
                removed = true;
            }
        }
        const bool inSomeRow =
            std::any_of(mSignalRows.begin(), mSignalRows.end(),
                        [&](const auto& inEntry) { return inEntry.second.mComponent == inComponent; });
        if (!removed && !inSomeRow)
        {
            mSignalRows[row] = TutoEditor::SignalRow{name, TutoEditor::kSwitchOnSlot, inComponent};
            SetSignalSlot(name, TutoEditor::kSwitchOnSlot);
        }
    }
    UpdateHighlights();
    TellObservers();
}

void TutoEditorController::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inComponent,
                                                     const juce::MouseEvent&)
{
    OnComponentClicked(inComponent);
}

void TutoEditorController::onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mZoneSelection)
        mZoneSelection = nullptr;
    for (auto row = mSignalRows.begin(); row != mSignalRows.end();)
        row = row->second.mComponent == inComponent ? mSignalRows.erase(row) : std::next(row);
    mCurrentComponents.erase(std::remove(mCurrentComponents.begin(), mCurrentComponents.end(), inComponent),
                             mCurrentComponents.end());
}

void TutoEditorController::StoreZonesOfSelection()
{
    if (auto* step = CurrentStep(); step != nullptr && mZoneSelection != nullptr)
        step->mZones = mZoneSelection->GetZones();
}

void TutoEditorController::ResolveZoneParents()
{
    if (mZoneSelection == nullptr)
        return;
    // Without a GUI to resolve against, the drawn zones are still kept.
    if (mRootComponent == nullptr)
        return StoreZonesOfSelection();
    const float scale = mRootComponent->GetScale();
    const float margin = 10.0f * scale;
    const double inverse = scale != 0.0f ? 1.0 / static_cast<double>(scale) : 1.0;
    const auto boundsOf = [](const juce::Component& inComponent)
    { return inComponent.getBounds().toFloat().transformedBy(inComponent.getTransform()); };
    const juce::Rectangle<float> root = boundsOf(*mRootComponent);
    auto zones = mZoneSelection->GetZones();
    for (auto& zone : zones)
    {
        if (zone.mParentComponent != nullptr)
            continue;
        const auto zoneY = static_cast<float>(zone.mScaledRect.getY());
        const auto zoneH = static_cast<float>(zone.mScaledRect.getHeight());
        if (!zone.mParent.empty())
        {
            zone.mParentComponent = mRootComponent->GetChild(zone.mParent, true);
            if (zone.mParentComponent == nullptr)
                continue;
        }
        else
        {
            DeclarativeUI::SmartComponent* parent = nullptr;
            if (mTopToolbar != nullptr && boundsOf(*mTopToolbar).getBottom() * 0.5f >= zoneY)
                parent = mTopToolbar;
            else if (mBottomToolbar != nullptr)
            {
                const float bottomH = boundsOf(*mBottomToolbar).getHeight();
                if (zoneH <= bottomH + margin && zoneY + zoneH >= root.getBottom() - (bottomH + margin))
                    parent = mBottomToolbar;
            }
            if (parent == nullptr)
                parent = mMainViewport;
            zone.mParentComponent = parent;
            if (parent == nullptr)
                continue;
        }
        // The parent's top in the root, as the overlay places the zone again from it.
        auto* parent = zone.mParentComponent;
        const auto py = static_cast<float>(mRootComponent->getLocalArea(parent, parent->getLocalBounds()).getY());
        zone.mOffsetY = static_cast<int32_t>((static_cast<double>(zoneY) - static_cast<double>(py)) * inverse);
    }
    mZoneSelection->SetZones(std::move(zones));
    StoreZonesOfSelection();
}

void TutoEditorController::LoadSpellChecker()
{
    const auto find = [](const char* inName)
    {
        std::string path;
        Resources::GetInstance().FindFile(inName, path, true);
        return path;
    };
    const std::string affix = find("dictionary/en_US.aff");
    const std::string words = find("dictionary/en_US.dic");
    mSpellChecker = SpellChecker::Create(affix, words, find("dictionary/en_US_velmora.dic"));
}

bool TutoEditorController::SetCurrentStepTitle(const std::string& inTitle)
{
    if (FindWrongTitleCharacter(inTitle) != std::string::npos)
        return false;
    if (!mIsLoaded || !mCurrentStep || *mCurrentStep >= mSteps.size())
        return true;
    auto& step = mSteps[*mCurrentStep];
    step.mTitle = inTitle;
    if (step.mScreenNode == nullptr)
        return true;
    if (auto* title = step.mScreenNode->first_attribute("title"))
        title->value(xml_tools::AllocateString(*mDocument, inTitle), inTitle.size());
    else if (!inTitle.empty())
        // A screen without a title: the typed one would otherwise be lost at the next save.
        step.mScreenNode->append_attribute(xml_tools::AllocateCopiedAttribute(*mDocument, "title", std::strlen("title"),
                                                                              inTitle.data(), inTitle.size()));
    return true;
}

void TutoEditorController::RemoveObserver(TutoCompObserver* inObserver)
{
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), inObserver), mObservers.end());
}

void TutoEditorController::TellObservers()
{
    const auto observers = mObservers;
    for (TutoCompObserver* observer : observers)
        observer->Refresh();
}

void TutoEditorController::ShowCurrentZones()
{
    if (mZoneSelection == nullptr)
        return;
    mZoneSelection->SetZones(mCurrentStep ? mSteps[*mCurrentStep].mZones : std::vector<TutoZone>{});
}

void TutoEditorController::LoadTutoFromPath(const std::string& inPath)
{
    mTutoPath = inPath;
    std::error_code error;
    if (!std::filesystem::exists(inPath, error) || error)
        return;
    mSteps.clear();
    mCurrentStep.reset();
    mRootNode = nullptr;
    mDocument = std::make_unique<rapidxml::xml_document<>>();
    mDocumentText.clear();
    mReadFailed = ReadWholeFile(inPath, mDocumentText) == FileReadResult::kFailed;
    if (mReadFailed)
        VLOG("gui", CLog::kError, "[LoadTutoFromPath] Could not read the tutorial ", inPath, "; it is left as it is");
    try
    {
        if (!mDocumentText.empty())
        {
            xml_tools::ParseInPlace(*mDocument, mDocumentText.data(), mDocumentText.size(), inPath);
            mRootNode = mDocument->first_node("rootnode");
        }
    }
    catch (const std::exception& exception)
    {
        // The parser leaves an empty document: a save would print it over the file.
        mReadFailed = true;
        VLOG("gui", CLog::kError, "[LoadTutoFromPath] Failed to load tutorial", inPath, " : ", exception.what());
    }
    // The action's list as it is now: it may have reread its folder since the editor last looked.
    if (mTutoAction != nullptr)
        SetTutoAction(mTutoAction);
    mTutoIndex.reset();
    for (size_t i = 0; i < mTutorialPaths.size(); ++i)
        if (mTutorialPaths[i] == inPath)
        {
            mTutoIndex = i;
            break;
        }
    // Zones are shown by the zone selection, in its pixels.
    const float scale = mZoneSelection != nullptr ? mZoneSelection->GetScale() : mScale;
    size_t counter = 0;
    for (auto* screen = mRootNode != nullptr ? mRootNode->first_node("screen") : nullptr; screen != nullptr;
         screen = screen->next_sibling("screen"), ++counter)
    {
        try
        {
            mSteps.emplace_back(screen, counter, scale);
        }
        catch (const std::exception& exception)
        {
            VLOG("gui", CLog::kError, "[LoadTutoFromPath] Failed to load tutorial", inPath, " : ", exception.what());
        }
    }
    mIsLoaded = true;
    if (!mSteps.empty())
        mCurrentStep = 0;
    ShowCurrentZones();
    RefreshCurrentComponents();
    TellObservers();
}

void TutoEditorController::SelectStep(size_t inPosition)
{
    if (inPosition >= mSteps.size())
        return;
    if (mCurrentStep && mZoneSelection != nullptr)
        mSteps[*mCurrentStep].mZones = mZoneSelection->GetZones();
    mCurrentStep = inPosition;
    ShowCurrentZones();
    RefreshCurrentComponents();
    TellObservers();
}

void TutoEditorController::RefreshSignalRows()
{
    mSignalRows.clear();
    const DeclarativeUI::SShared* shared = LiveShared();
    if (!mCurrentStep || *mCurrentStep >= mSteps.size() || shared == nullptr)
        return;
    const auto& components = shared->GetComponents();
    int row = 0;
    for (const auto& [name, slot] : mSteps[*mCurrentStep].mSignals)
    {
        if (row >= TutoEditor::kSignalRowCount)
            break;
        const auto found = components.find(name);
        if (found == components.end() || found->second == nullptr)
            continue;
        mSignalRows[row++] = TutoEditor::SignalRow{name, slot, found->second};
    }
}

DeclarativeUI::SmartComponent* TutoEditorController::GetSignalRowComponent(int inRow) const
{
    if (mShared != nullptr && mSharedLifetime.expired())
        return nullptr;
    const auto found = mSignalRows.find(inRow);
    return found != mSignalRows.end() ? found->second.mComponent : nullptr;
}

void TutoEditorController::SetSignalSlot(const std::string& inName, int32_t inSlot)
{
    for (auto& [row, record] : mSignalRows)
        if (record.mName == inName)
            record.mSlot = inSlot;
    if (mIsLoaded && mCurrentStep && *mCurrentStep < mSteps.size())
        mSteps[*mCurrentStep].mSignals[inName] = inSlot;
}

void TutoEditorController::RemoveSignal(const std::string& inName)
{
    if (mIsLoaded && mCurrentStep && *mCurrentStep < mSteps.size())
        mSteps[*mCurrentStep].mSignals.erase(inName);
}

TutoEditor::BodyItem* TutoEditorController::BodyItemAt(int32_t inIndex)
{
    if (!mIsLoaded || !mCurrentStep || *mCurrentStep >= mSteps.size())
        return nullptr;
    auto& items = mSteps[*mCurrentStep].mBodyItems;
    return inIndex >= 0 && static_cast<size_t>(inIndex) < items.size() ? &items[static_cast<size_t>(inIndex)] : nullptr;
}

void TutoEditorController::AddBodyItem()
{
    if (!mIsLoaded || !mCurrentStep || *mCurrentStep >= mSteps.size())
        return;
    // A new text starts as a header.
    mSteps[*mCurrentStep].mBodyItems.push_back({std::string(), 1});
    RefreshCurrentComponents();
    TellObservers();
}

void TutoEditorController::RemoveBodyItem(int32_t inIndex)
{
    if (!mIsLoaded || !mCurrentStep || *mCurrentStep >= mSteps.size())
        return;
    if (BodyItemAt(inIndex) != nullptr)
    {
        auto& items = mSteps[*mCurrentStep].mBodyItems;
        items.erase(items.begin() + inIndex);
    }
    RefreshCurrentComponents();
    TellObservers();
}

void TutoEditorController::SetBodyItemText(int32_t inIndex, const std::string& inText)
{
    if (auto* item = BodyItemAt(inIndex))
        item->mText = inText;
}

void TutoEditorController::SetBodyItemStyle(int32_t inIndex, int32_t inStyleId)
{
    if (auto* item = BodyItemAt(inIndex))
        item->mStyleId = inStyleId;
}

void TutoEditorController::SelectStepNumber(size_t inNumber)
{
    const auto found =
        std::find_if(mSteps.begin(), mSteps.end(),
                     [&](const TutoEditor::StepController& inStep) { return inStep.mIndex == inNumber; });
    if (found != mSteps.end())
        SelectStep(static_cast<size_t>(found - mSteps.begin()));
}

void TutoEditorController::RemoveStep(size_t inNumber)
{
    const auto found =
        std::find_if(mSteps.begin(), mSteps.end(),
                     [&](const TutoEditor::StepController& inStep) { return inStep.mIndex == inNumber; });
    if (found == mSteps.end())
        return;
    const auto position = static_cast<size_t>(found - mSteps.begin());
    // The zones drawn on the current step are its own: removing another step keeps them.
    if (mCurrentStep && *mCurrentStep != position)
        StoreZonesOfSelection();
    if (found->mScreenNode != nullptr && mRootNode != nullptr && found->mScreenNode->parent() == mRootNode)
        mRootNode->remove_node(found->mScreenNode);
    found->mScreenNode = nullptr;
    mSteps.erase(found);
    if (mCurrentStep)
    {
        if (*mCurrentStep == position)
            mCurrentStep = position == 0 ? std::optional<size_t>(0) : std::optional<size_t>(position - 1);
        else if (*mCurrentStep > position)
            mCurrentStep = *mCurrentStep - 1;
        if (mSteps.empty())
            mCurrentStep.reset();
    }
    RefreshCurrentComponents();
    TellObservers();
    ShowCurrentZones();
}

void TutoEditorController::AddStep()
{
    if (!mIsLoaded || mRootNode == nullptr)
        return;
    // As when another step is selected: the zones drawn on the current one stay with it.
    StoreZonesOfSelection();
    const size_t insertAt = mCurrentStep ? *mCurrentStep + 1 : mSteps.size();
    auto* screen =
        xml_tools::AllocateCopiedNode(*mDocument, rapidxml::node_element, "screen", std::strlen("screen"), nullptr, 0);
    xml_tools::AddAttribute(*mDocument, *screen, "cond", "next");
    xml_tools::AddAttribute(*mDocument, *screen, "components", "");
    xml_tools::AddAttribute(*mDocument, *screen, "title", "No Title");
    TutoEditor::StepController step;
    // Numbers stay unique when steps were removed: one past the largest in use.
    size_t next = 0;
    for (const auto& existing : mSteps)
        next = std::max(next, existing.mIndex + 1);
    step.mIndex = next;
    step.mTitle = "No Title";
    step.mScreenNode = screen;
    if (insertAt < mSteps.size() && mSteps[insertAt].mScreenNode != nullptr)
        mRootNode->insert_node(mSteps[insertAt].mScreenNode, screen);
    else
        mRootNode->append_node(screen);
    mSteps.insert(mSteps.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(step));
    mCurrentStep = insertAt;
    ShowCurrentZones();
    RefreshCurrentComponents();
    TellObservers();
}

void TutoEditorController::MoveStepUp()
{
    if (!mCurrentStep || *mCurrentStep == 0 || *mCurrentStep >= mSteps.size())
        return;
    const size_t current = *mCurrentStep;
    auto* moving = mSteps[current].mScreenNode;
    auto* before = mSteps[current - 1].mScreenNode;
    // Both elements must still be the root's children for the sibling list to stay whole.
    if (moving != nullptr && before != nullptr && moving->parent() == mRootNode && before->parent() == mRootNode)
    {
        mRootNode->remove_node(moving);
        mRootNode->insert_node(before, moving);
    }
    std::swap(mSteps[current], mSteps[current - 1]);
    mCurrentStep = current - 1;
    RefreshCurrentComponents();
    TellObservers();
}

void TutoEditorController::MoveStepDown()
{
    if (!mCurrentStep || *mCurrentStep + 1 >= mSteps.size())
        return;
    const size_t current = *mCurrentStep;
    auto* moving = mSteps[current].mScreenNode;
    auto* after = mSteps[current + 1].mScreenNode;
    if (moving != nullptr && after != nullptr && moving->parent() == mRootNode && after->parent() == mRootNode)
    {
        mRootNode->remove_node(after);
        mRootNode->insert_node(moving, after);
    }
    std::swap(mSteps[current], mSteps[current + 1]);
    mCurrentStep = current + 1;
    RefreshCurrentComponents();
    TellObservers();
}

} // namespace Velmora::Tutorials
