#include "jucevelmoralib/src/widgets/CopyBlockComponent.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "Params/Undo/IUndoSystem.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/CopyBlockComponent.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kSource = VELMORA_LOCATION;
}

CopyBlockComponent::CopyBlockComponent(const std::string& inName,
                                       DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId,
                                       std::string inBlockName, int32_t inIndex, int32_t inNbBlocks, bool inUseLetters,
                                       IPresetManager& inPresetManager, std::vector<std::string> inIndexNames)
    : Button(inName, false),
      IViewControlled(inGenerator, inParamId == kNoParamId ? std::vector<uint32_t>{} : std::vector<uint32_t>{inParamId},
                      this),
      mBlockName(std::move(inBlockName)),
      mIndex(inIndex),
      mNbBlocks(inNbBlocks),
      mUseLetters(inUseLetters),
      mIndexNames(std::move(inIndexNames)),
      mPresetManager(inPresetManager)
{
    RegisterSlot("SetIndex", DeclarativeUI::e_void_int,
                 std::function<void(int)>([this](int inValue) { mIndex = inValue; }));
    RegisterSignal("PerformCopyPaste", DeclarativeUI::e_void_int_int, &mCopy);
    RegisterSignal("CopyItemClickedVoid", DeclarativeUI::e_void_void, &mClicked);
}

CopyBlockComponent::~CopyBlockComponent() = default;

std::unique_ptr<CopyBlockComponent> CopyBlockComponent::Create(const rapidxml::xml_node<>& inNode,
                                                               const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared,
                                                               IPresetManager& inPresetManager)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const WidgetAttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    XMLUtils::RequireAttribute("index", &inNode, style);
    XMLUtils::RequireAttribute("nb-blocks", &inNode, style);
    XMLUtils::RequireAttribute("block-name", &inNode, style);
    const int32_t index = reader.Integer("index", 0);
    const int32_t count = reader.Integer("nb-blocks", 0);
    std::vector<std::string> indexNames;
    if (const std::string names = reader.Text("index-names"); !names.empty())
        indexNames = SplitString(names, ",", SplitMode::WholeSeparator);
    auto component = std::make_unique<CopyBlockComponent>(
        inName, ioShared.GetParameterControllerGenerator(), params.mParamId, reader.Text("block-name"), index, count,
        reader.Flag("use-letters", false), inPresetManager, indexNames);
    if (!indexNames.empty() && static_cast<int32_t>(indexNames.size()) != count)
        throw CException("CopyBlockComponent: index names must contain as many indexes as the number of blocks",
                         kSource, __LINE__);
    if (params.mParamId != kNoParamId)
    {
        auto& controller = component->GetParamController();
        if (!controller.IsDataParam())
            throw CException("CopyBlockComponent: parameter should be a data.", kSource, __LINE__);
        if (static_cast<int64_t>(controller.GetDataSize()) > count)
            throw CException("CopyBlockComponent: parameter data size > number of slot. Should be " +
                                 std::to_string(count) + " bytes.",
                             kSource, __LINE__);
        component->IViewControlled::InitFromXML(inNode, inName, ioShared, params, true);
    }
    if (const std::string names = reader.Text("menu-item-names"); !names.empty())
    {
        std::vector<std::string> items = SplitString(names, ";", SplitMode::WholeSeparator);
        if (static_cast<int32_t>(items.size()) != count)
            throw CException("The number of item names (" + std::to_string(items.size()) +
                                 ") must be the same than the number of block (" + std::to_string(count) + ")",
                             kSource, __LINE__);
        component->mMenuItemNames = std::move(items);
    }
    component->SetToggleAttributes(GetToggleAttribute(inNode, ioShared));
    return component;
}

bool CopyBlockComponent::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SetMenuItemNames")
    {
        RegisterSlot(
            "SetMenuItemNames", DeclarativeUI::e_void_string,
            std::function<void(const std::string&)>([this](const std::string& inText) { SetMenuItemNames(inText); }));
        return true;
    }
    return Button::RegisterSlotImpl(inName);
}

void CopyBlockComponent::SetMenuItemNames(const std::string& inNames)
{
    std::vector<std::string> items = SplitString(inNames, ";", SplitMode::WholeSeparator);
    // The menu reads one name per block: another count would read past the list.
    if (static_cast<int32_t>(items.size()) != mNbBlocks)
    {
        CLog::GetInstance().LogConcat("gui", CLog::kWarning, "CopyBlockComponent ", getName().toStdString(),
                                      ": SetMenuItemNames ignored, ", items.size(), " names for ", mNbBlocks,
                                      " blocks");
        return;
    }
    mMenuItemNames = std::move(items);
}

void CopyBlockComponent::InitAfterBuild()
{
    if (HasParam())
    {
        mBlockOrder.clear();
        // The order holds a byte a block.
        for (int32_t i = 0; i < std::clamp(mNbBlocks, 0, static_cast<int32_t>(InputLimits::kByteIndexed)); ++i)
            mBlockOrder.push_back(static_cast<uint8_t>(i));
    }
    Button::InitAfterBuild();
}

void CopyBlockComponent::OnParamChanged(uint32_t)
{
    if (!HasParam())
        return;
    const auto data = GetParamController().GetDataValue();
    const auto* bytes = static_cast<const uint8_t*>(data.mData);
    mBlockOrder.assign(bytes, bytes == nullptr ? bytes : bytes + data.mSize);
}

std::string CopyBlockComponent::IndexName(int32_t inBlock) const
{
    if (inBlock >= 1 && static_cast<size_t>(inBlock) <= mIndexNames.size())
        return mIndexNames[static_cast<size_t>(inBlock - 1)];
    if (mUseLetters)
        return inBlock >= 1 && inBlock <= 26 ? std::string(1, static_cast<char>('A' + inBlock - 1)) : "0";
    return std::to_string(inBlock);
}

void CopyBlockComponent::FillCopyMenu(juce::PopupMenu& ioMenu, int inFirstId, const std::string& inTitle)
{
    for (int32_t i = 0; i < mNbBlocks; ++i)
    {
        if (i + 1 == mIndex)
            continue;
        const std::string text = mMenuItemNames.empty() ? inTitle + mBlockName + " " + IndexName(i + 1)
                                                        : mMenuItemNames[static_cast<size_t>(i)];
        ioMenu.addItem(inFirstId + i, ToJuceText(text), true, false);
    }
    ioMenu.setLookAndFeel(&getLookAndFeel());
}

void CopyBlockComponent::OnCopyMenuResult(int inId, int inFirstId)
{
    if (inId < inFirstId || inId >= inFirstId + mNbBlocks)
        return;
    const int32_t target = inId - inFirstId + 1;
    const std::string description =
        "Copy " + mBlockName + " " + IndexName(mIndex) + " into " + mBlockName + " " + IndexName(target);
    IUndoSystem* undo = mPresetManager.GetUndoSystem();
    const bool opened = undo != nullptr && !undo->IsInTransaction();
    if (opened)
        undo->BeginTransaction(description, 0);
    const int32_t source = mIndex - 1;
    int32_t destination = target - 1;
    if (HasParam())
    {
        int32_t position = target - 1;
        if (mIndex > 0 && mIndex <= mNbBlocks && mIndex < target)
            --position;
        std::vector<int32_t> others;
        for (const uint8_t block : mBlockOrder)
            if (block != source)
                others.push_back(block);
        if (others.size() < static_cast<size_t>(std::max(mNbBlocks - 1, 0)))
            others.resize(static_cast<size_t>(mNbBlocks - 1), 0);
        destination = position;
        if (source >= 0 && mBlockOrder.size() > static_cast<size_t>(source) && position >= 0 &&
            position < mNbBlocks - 1 && static_cast<size_t>(position) < others.size())
        {
            destination = others[static_cast<size_t>(position)];
            if (destination == source)
                destination = mBlockOrder[static_cast<size_t>(source)];
        }
    }
    mCopy(source, destination);
    mClicked();
    if (opened)
        undo->EndTransaction(true);
}

void CopyBlockComponent::mouseDown(const juce::MouseEvent& inEvent)
{
    const bool enabled = isEnabled() || IsReactingToMouseWhenDisabled();
    if (enabled)
    {
        if (IsClickOnMouseDown() && PassesClickFilter(inEvent))
            SetToggled(!IsToggled());
        SmartComponent::mouseDown(inEvent);
    }
    if (!enabled)
        return;
    juce::PopupMenu menu;
    FillCopyMenu(menu, 1, "Copy to ");
    juce::Component::SafePointer<CopyBlockComponent> self(this);
    // The menu takes the release: the button is told it once the choice is made.
    PickFromMenu(std::move(menu), juce::PopupMenu::Options().withTargetComponent(this),
                 [self, event = inEvent](int inId)
                 {
                     if (self == nullptr)
                         return;
                     self->OnCopyMenuResult(inId, 1);
                     if (self == nullptr)
                         return;
                     self->mouseUp(event);
                     self->mouseExit(event);
                 });
}

} // namespace Velmora::JuceVelmoraLib
