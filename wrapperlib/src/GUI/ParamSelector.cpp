#include "GUI/ParamSelector.h"

#include "GUI/JucedViewComp.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

std::unique_ptr<ParamSelector> ParamSelector::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     ParamMappingMgr& ioManager, DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::WidgetAttributeReader reader(inNode, ioShared);
    SAttributes attributes;
    attributes.mRootView = dynamic_cast<JucedViewComp*>(ioShared.GetRootView());
    if (attributes.mRootView == nullptr)
        throw CException("[ParamSelector] RootComponent should be a JucedViewComp",
                         "wrapperlib/src/Macros/ParamSelector", __LINE__);
    attributes.mShowPopup = reader.Flag("show-popup", attributes.mShowPopup);
    attributes.mShowPrefix = reader.Flag("show-prefix", attributes.mShowPrefix);
    attributes.mMappingIndex = reader.Integer("mapping-index", attributes.mMappingIndex);
    attributes.mIndirection = reader.Integer("indirection", attributes.mIndirection);
    attributes.mArrowColour = reader.Colour("arrow-color").value_or(attributes.mArrowColour);
    return std::make_unique<ParamSelector>(inName, ioManager, reader.Text("param"), attributes);
}

ParamSelector::ParamSelector(const std::string& inName, ParamMappingMgr& ioManager, std::string inParamName,
                             const SAttributes& inAttributes)
    : SmartComponent(inName), mManager(ioManager), mParamName(std::move(inParamName)), mAttributes(inAttributes)
{
    RegisterSignal("SetParamDefined", DeclarativeUI::e_void_int, &mSetParamDefined);
    RegisterSignal("SetAssociatedMacroDefined", DeclarativeUI::e_void_int, &mSetAssociatedMacroDefined);
    RegisterSignal("SetNbDiscretizationSteps", DeclarativeUI::e_void_int, &mSetNbDiscretizationSteps);
    RegisterSignal("SetBipolar", DeclarativeUI::e_void_int, &mSetBipolar);
    RegisterSignal("EnableClick", DeclarativeUI::e_void_int, &mEnableClick);
    RegisterSlot("Reset", DeclarativeUI::e_void_void, std::function<void()>([this] { Reset(); }));
    mManager.RecordParamSelector(mParamName, this);
}

ParamSelector::~ParamSelector()
{
    mManager.ForgetParamSelector(mParamName, this);
}

void ParamSelector::ShowText(const std::string& inText)
{
    SetText(inText);
    repaint();
}

void ParamSelector::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mAttributes.mArrowColour.getAlpha() == 0)
        return;
    const int w = getWidth();
    const int h = getHeight();
    SetTextWidth(0.9f * static_cast<float>(w));
    const int c = static_cast<int>(0.02 * w) / 2;
    const int d = static_cast<int>(0.08 * w) / 2;
    const int y0 = h / 2 - h / 12;
    mArrow.clear();
    mArrow.addTriangle(static_cast<float>(w - c - 2 * d), static_cast<float>(y0), static_cast<float>(w - c),
                       static_cast<float>(y0), static_cast<float>(w - c - d), static_cast<float>(y0 + h / 6));
}

void ParamSelector::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintSelectionOverlay(ioGraphics);
    bool self = false;
    bool children = false;
    getInterceptsMouseClicks(self, children);
    if (!self || !mDefined || mArrow.isEmpty() || ioGraphics.getClipBounds().isEmpty())
        return;
    ioGraphics.setColour(mAttributes.mArrowColour);
    ioGraphics.fillPath(mArrow);
}

void ParamSelector::RefreshState()
{
    bool children = false;
    bool self = false;
    getInterceptsMouseClicks(self, children);
    mClickable = self;
}

void ParamSelector::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!isEnabled())
        return;
    const std::string current = GetText();
    if (mAttributes.mMappingIndex < 0)
        if (const std::optional<ParamId> id = mManager.FindSlot0Param(mParamName))
        {
            size_t macro = 0;
            if (mManager.GetMacroNumber(*id, macro) && macro >= 1)
            {
                mManager.SetAssignMode(false);
                if (IMacroPanelView* panel = mManager.GetMacroPanel())
                {
                    panel->OpenEditViewPanel(static_cast<int>(mManager.GetDisplayedSlot()));
                    panel->OpenMacroPanel();
                }
                mManager.SelectEditedMacro(macro - 1);
                SmartComponent::mouseDown(inEvent);
                return;
            }
        }
    if (mManager.IsAssignMode())
    {
        const ParamId target = mManager.GetAssignTarget();
        if (target != kNoParamId && !mManager.IsMacroDescriptor(target) && !mManager.IsMappedToSharedParam(target))
        {
            mManager.SetAssignMode(false);
            return;
        }
        if (IMacroPanelView* panel = mManager.GetMacroPanel())
            panel->CloseMacroPanel();
        mManager.SetAssignMode(false);
    }
    if (!mAttributes.mShowPopup)
    {
        VLOG("gui", CLog::kNotice, "[param selector] do not show popup");
        return;
    }
    juce::PopupMenu menu = BuildMenu(current);
    // The menu window has no parent to inherit from: it takes the selector's look or JUCE's default.
    menu.setLookAndFeel(&getLookAndFeel());
    JuceVelmoraLib::PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(this),
                                 [safe = juce::Component::SafePointer<ParamSelector>(this), current](int inResult)
                                 {
                                     if (safe != nullptr)
                                         safe->ApplyMenuResult(inResult, current);
                                 });
}

juce::PopupMenu ParamSelector::BuildMenu(const std::string& inCurrentText)
{
    mChoices = mManager.GetDestinationChoices(mParamName, mAttributes.mShowPrefix);
    juce::PopupMenu groups[3];
    for (size_t i = 0; i < mChoices.size(); ++i)
    {
        const ParamMappingMgr::DestinationChoice& choice = mChoices[i];
        if (choice.mMappedSlot < 0 || choice.mMappedSlot > 2)
        {
            VLOG("gui", CLog::kError, "Slot id = ", choice.mMappedSlot, ", should never happened");
            continue;
        }
        groups[choice.mMappedSlot].addItem(static_cast<int>(i + 1), JuceVelmoraLib::ToJuceText(choice.mDisplayText),
                                           true, choice.mDisplayText == inCurrentText);
    }
    const uint32_t displayed = mManager.GetDisplayedSlot();
    juce::PopupMenu menu;
    menu.addSubMenu("Main", groups[0]);
    if (displayed == 0 || displayed == 1)
        menu.addSubMenu("Part 1", groups[1]);
    if (displayed == 0 || displayed == 2)
        menu.addSubMenu("Part 2", groups[2]);
    menu.addItem(-1, "-", true, inCurrentText == "-");
    if (!((displayed == 1 || displayed == 2) && groups[displayed].getNumItems() == 0))
        menu.addItem(-2, "Assign", true, false);
    return menu;
}

void ParamSelector::ApplyMenuResult(int inResult, const std::string& inCurrentText)
{
    const auto index = static_cast<int64_t>(mAttributes.mMappingIndex);
    const auto hops = static_cast<uint32_t>(std::max(mAttributes.mIndirection, 0));
    if (inResult == -1)
        Reset();
    else if (inResult > 0 && static_cast<size_t>(inResult) <= mChoices.size())
    {
        const ParamMappingMgr::DestinationChoice choice = mChoices[static_cast<size_t>(inResult - 1)];
        ShowText(choice.mDisplayText);
        if (!mManager.AssignByNames(mParamName, choice.mName, index, hops))
            Reset();
        VLOG("gui", CLog::kNotice, "[param selector] update text to  ", GetText());
    }
    else if (inResult == -2)
    {
        const uint32_t displayed = mManager.GetDisplayedSlot();
        if (inCurrentText.empty() && displayed == 0)
        {
            mManager.AssignByNames(mParamName, "Empty", index, hops);
            ShowText("");
        }
        if (JuceVelmoraLib::IPresetManager* presets = mManager.GetPresetManager())
            presets->SelectCurrentSlot(static_cast<int>(displayed));
        if (IMacroPanelView* panel = mManager.GetMacroPanel())
            panel->OpenEditViewPanel(static_cast<int>(displayed));
        mManager.PublishMacroAssigned(kNoParamId, 0);
        const std::optional<ParamId> id = mManager.FindSlot0Param(mParamName);
        if (!id)
            return;
        mManager.SetAssignMode(true);
        ParamId target = mManager.SelectAssignTarget(*id, true);
        ParamId mapped = kNoParamId;
        if (mManager.IsMappedToSharedParam(*id))
        {
            mManager.SetAssignTarget(kNoParamId);
            target = kNoParamId;
        }
        else if (mManager.IsMappedToEditableParam(*id) && mManager.GetMappedParamTarget(*id, mapped))
        {
            mManager.SetAssignTarget(*id);
            target = mapped;
            mManager.PublishAssignTarget(target);
        }
        if (target != kNoParamId)
            mManager.PublishMidiLearnTarget(target);
    }
}

void ParamSelector::Reset()
{
    VLOG("gui", CLog::kNotice, "[param selector] reset");
    ShowText("-");
    mManager.AssignByNames(mParamName, "-", mAttributes.mMappingIndex,
                           static_cast<uint32_t>(std::max(mAttributes.mIndirection, 0)));
}

void ParamSelector::ClearMappingText()
{
    ShowText("");
}

void ParamSelector::SetMappingText(const std::string& inText, bool /*inFlag*/)
{
    ShowText(inText);
}

void ParamSelector::SetMapped(bool inMapped)
{
    mDefined = inMapped;
    mSetParamDefined(inMapped ? 1 : 0);
    repaint();
}

void ParamSelector::EnableClick(bool inOn)
{
    setInterceptsMouseClicks(inOn, true);
    if (inOn)
        mEnableClick(1);
}

void ParamSelector::RefreshMacroPart()
{
    // Whether any of the mappings the macro declares points anywhere.
    const std::optional<ParamId> id = mManager.FindSlot0Param(mParamName);
    if (!id)
        return;
    const auto& records = mManager.GetMappingSet(0).mappableParams;
    const auto record = records.find(*id);
    const int64_t count = record != records.end() ? record->second.mNbMapping : 0;
    bool defined = false;
    ParamId target = kNoParamId;
    for (int64_t index = 0; index < count && !defined; ++index)
        defined = mManager.GetMappedParamTarget(*id, target, index) && target != kNoParamId;
    mSetAssociatedMacroDefined(defined ? 1 : 0);
}

} // namespace Velmora::WrapperLib
