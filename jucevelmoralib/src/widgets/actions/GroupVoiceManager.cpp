#include "jucevelmoralib/src/widgets/actions/GroupVoiceManager.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/xml_tools.h"

#include <exception>
#include <set>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/GroupVoiceManager.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

using DeclarativeUI::SmartComponent;
using XmlNode = rapidxml::xml_node<>;
using xml_tools::ValueOf;
constexpr std::string_view kSource = VELMORA_LOCATION;

std::string RequiredText(const XmlNode& inNode, const char* inName, int inLine)
{
    return ActionSupport::RequiredText(inNode, inName, kSource, inLine);
}

} // namespace

std::unique_ptr<GroupVoiceManager> GroupVoiceManager::Create(const XmlNode& inNode, const std::string& inName,
                                                             IPresetManager& ioPresetManager,
                                                             DeclarativeUI::SShared& ioShared)
{
    const int32_t voices = XMLUtils::TruncateToInt32(
        ArithmeticExpression::Evaluate(RequiredText(inNode, "nb-voices", __LINE__), ioShared.GetDoubleConstants()));
    const AttributeReader reader(&inNode, ioShared, false);
    const auto params = DeclarativeUI::ReadParamAttribute(inNode, inName, reader.Find("param"), ioShared);
    auto manager = std::make_unique<GroupVoiceManager>(inName, voices, ioPresetManager,
                                                       ioShared.GetParameterControllerGenerator(), params.mId);
    if (reader.Has("group-prefix"))
        manager->SetGroupPrefix(reader.Raw("group-prefix"));
    const auto component = [&](const std::string& inName_) -> SmartComponent&
    {
        const auto found = ioShared.GetComponents().find(inName_);
        if (found == ioShared.GetComponents().end() || found->second == nullptr)
            throw CException("Child component " + inName_ + " not found for GroupVoiceManager " + inName, "operator()",
                             __LINE__);
        return *found->second;
    };
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, "children",
        [&](const XmlNode& inChild)
        {
            const std::string groupName =
                ioShared.BasicShared::SubstituteConstants(RequiredText(inChild, "group_component", __LINE__));
            const std::string editName =
                ioShared.BasicShared::SubstituteConstants(RequiredText(inChild, "edit_component", __LINE__));
            auto* group = dynamic_cast<Combobox*>(&component(groupName));
            if (group == nullptr)
                throw CException("Child component " + groupName + " should be a combobox for GroupVoiceManager " +
                                     inName,
                                 "operator()", __LINE__);
            SmartComponent& edit = component(editName);
            auto* button = dynamic_cast<Button*>(&edit);
            if (button == nullptr)
                throw CException("Child component " + edit.getName().toStdString() +
                                     " should be a button for GroupVoiceManager " + inName,
                                 "operator()", __LINE__);
            manager->AddVoice(*group, *button);
            if (static_cast<int32_t>(manager->mVoices.size()) > voices)
                throw CException("Too many children [" + std::to_string(manager->mVoices.size()) + "] for component " +
                                     manager->GetListenerName() + "[Max=" + std::to_string(voices) + "]",
                                 kSource, __LINE__);
        });
    return manager;
}

GroupVoiceManager::GroupVoiceManager(const std::string& inName, int32_t inVoiceCount, IPresetManager& ioPresetManager,
                                     DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : ISmartComponentListener(inName + "_Listener"),
      IViewControlled(inGenerator, {inParamId}, nullptr),
      mPresetManager(ioPresetManager),
      mVoiceCount(inVoiceCount)
{
    using namespace DeclarativeUI;
    RegisterSignal<void(int)>("CurrentEditedGroupChanged", e_void_int, &mCurrentEditedGroupChanged);
    RegisterSlot<void()>("EditGroup1", e_void_void, [this] { onAllGUILoaded(); });
}

void GroupVoiceManager::AddVoice(Combobox& ioGroup, Button& ioEditButton)
{
    ioGroup.AddListener(this);
    ioEditButton.AddListener(this);
    mVoices.push_back({static_cast<int32_t>(mVoices.size()), &ioEditButton, &ioGroup});
}

int32_t GroupVoiceManager::GetVoiceGroupIdx(int32_t inVoice)
{
    if (inVoice < 0 || inVoice >= mVoiceCount || static_cast<size_t>(inVoice) >= mVoices.size())
    {
        VLOG_AT("parameters", CLog::kError, "GroupVoiceManager : Invalid Voice Idx : ", inVoice);
        return 0;
    }
    Combobox& group = *mVoices[static_cast<size_t>(inVoice)].mGroup;
    const int32_t shown = group.GetParamIdxDisplayed();
    if (shown >= 0 && shown < mVoiceCount)
        return shown;
    VLOG_AT("parameters", CLog::kError, "GroupVoiceManager : Invalid Value for GroupID recorded for combobox ",
            group.getName().toStdString(), " : ", shown);
    return 0;
}

void GroupVoiceManager::EditGroup(int32_t inGroup)
{
    mEditedGroup = inGroup;
    VLOG("gui", CLog::kNotice, "GroupVoiceManager : GroupChanged ");
    for (const Voice& voice : mVoices)
        if (voice.mEditButton != nullptr)
            voice.mEditButton->SetToggled(voice.mGroup->GetParamIdxDisplayed() == mEditedGroup);
    mCurrentEditedGroupChanged(mEditedGroup);
}

void GroupVoiceManager::onAllGUILoaded()
{
    if (mVoices.empty())
    {
        // Nothing to read a group from: the edited one stays, announced all the same.
        EditGroup(mEditedGroup);
        return;
    }
    EditGroup(GetVoiceGroupIdx(0));
}

void GroupVoiceManager::OnParamChanged(uint32_t inParamId)
{
    if (GetParamSlots().empty() || GetParamSlots().front().mController == nullptr)
        return;
    const auto& controller = *GetParamSlots().front().mController;
    if (inParamId != GetParamSlots().front().mParamId)
        return;
    const int32_t group = DiscreteIndexOf(controller.GetValue(), controller.GetItemCount());
    if (group != mEditedGroup)
        EditGroup(group);
}

void GroupVoiceManager::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    for (const Voice& voice : mVoices)
    {
        if (inComponent == voice.mEditButton)
        {
            EditGroup(GetVoiceGroupIdx(voice.mIndex));
            return;
        }
        if (inComponent == voice.mGroup)
        {
            OpenAssignMenu(voice.mIndex);
            return;
        }
    }
}

void GroupVoiceManager::onSmartComponentDeleted(SmartComponent*)
{
    mVoices.clear();
}

juce::PopupMenu GroupVoiceManager::BuildAssignMenu()
{
    std::set<int32_t> groups;
    for (const Voice& voice : mVoices)
        groups.insert(GetVoiceGroupIdx(voice.mIndex));
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    for (const int32_t group : groups)
        menu.addItem(group + 1, ToJuceText(mGroupPrefix + std::to_string(group + 1)), true, false);
    if (static_cast<int32_t>(groups.size()) != mVoiceCount)
    {
        menu.addSeparator();
        menu.addItem(mVoiceCount + 1, "Create New group");
    }
    return menu;
}

void GroupVoiceManager::OpenAssignMenu(int32_t inVoice)
{
    const std::weak_ptr<bool> alive = mAlive;
    auto options = juce::PopupMenu::Options().withTargetComponent(mVoices[static_cast<size_t>(inVoice)].mGroup);
    PickFromMenu(BuildAssignMenu(), options,
                 [this, alive, inVoice](int inResult)
                 {
                     if (alive.expired())
                         return;
                     try
                     {
                         AssignVoice(inVoice, inResult - 1);
                     }
                     catch (const std::exception& inError)
                     {
                         VLOG("gui", CLog::kError, GetListenerName(), ": assigning a voice failed: ", inError.what());
                     }
                 });
}

bool GroupVoiceManager::CopyEditedGroupInto(int32_t inGroup)
{
    // Checked before the loading mark goes up: a missing wrapper must not leave it up.
    IPresetParamWrapper* wrapper = mPresetManager.GetPresetParamWrapper();
    if (wrapper == nullptr || mEditedGroup < 0)
    {
        VLOG("gui", CLog::kError, "GroupVoiceManager : no parameter wrapper or no edited group, group ", mEditedGroup,
             " is not copied into group ", inGroup);
        return false;
    }
    const int slot = mPresetManager.mCurrentSlot;
    mPresetManager.SetPresetLoading(true, slot);
    struct LoadingMark
    {
        IPresetManager& mManager;
        int mSlot;
        ~LoadingMark() { mManager.SetPresetLoading(false, mSlot); }
    } mark{mPresetManager, slot};
    wrapper->SetChangeMode(kPartCopyChangeMode);
    mPresetManager.LoadPresetPartIntoSlot(*wrapper, mEditedGroup, inGroup, slot, 0);
    return true;
}

void GroupVoiceManager::AssignVoice(int32_t inVoice, int32_t inChoice)
{
    if (inVoice < 0 || static_cast<size_t>(inVoice) >= mVoices.size())
        return;
    int32_t choice = inChoice;
    if (choice != mVoiceCount)
    {
        VLOG("gui", CLog::kNotice, "Assign Voice ", inVoice, " to group ", choice);
    }
    else
    {
        std::set<int32_t> used;
        for (const Voice& voice : mVoices)
            used.insert(GetVoiceGroupIdx(voice.mIndex));
        int32_t fresh = 0;
        while (used.contains(fresh))
            ++fresh;
        VLOG("gui", CLog::kNotice, "Assign Voice ", inVoice, " to NEW group ", fresh);
        if (!CopyEditedGroupInto(fresh))
            return;
        choice = fresh;
    }
    if (choice < 0)
        return;
    Combobox& group = *mVoices[static_cast<size_t>(inVoice)].mGroup;
    const int32_t count = group.GetParamNbValues();
    const float value = count - 1 == 0 ? 0.0f : static_cast<float>(choice) / static_cast<float>(count - 1);
    group.SetValue(value, true);
    group.EmitValueWithId(group.GetMainParamId(), value);
    EditGroup(choice);
}

} // namespace Velmora::JuceVelmoraLib
