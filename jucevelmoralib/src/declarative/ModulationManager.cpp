#include "jucevelmoralib/src/declarative/ModulationManager.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/IParamButton.h"
#include "jucevelmoralib/src/declarative/ModulationManagerDest.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/ModulationManager.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kModulationSource = VELMORA_LOCATION;
} // namespace

#define MODULATION_THROW(text) throw ::Velmora::CException((text), kModulationSource, __LINE__)

namespace {

using XmlNode = rapidxml::xml_node<>;
using xml_tools::NameOf;
using xml_tools::ValueOf;

constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;
// JUCE's own popup test is the right button only on Linux; Ctrl-click counts here as well.
constexpr int kPopupFlags = 0x22;

std::vector<std::string> Split(const std::string& inText, char inSeparator)
{
    std::vector<std::string> pieces;
    size_t begin = 0;
    while (begin <= inText.size())
    {
        const size_t end = std::min(inText.find(inSeparator, begin), inText.size());
        pieces.push_back(inText.substr(begin, end - begin));
        begin = end + 1;
    }
    return pieces;
}

// Every occurrence of the attribute, expanded, cut at the separator. An empty piece is kept so that
// its look-up fails: a stray separator in a layout is reported, not silently dropped.
std::vector<std::string> NameList(const XmlNode& inNode, const char* inAttribute, const SShared& inShared,
                                  bool inSemicolonWhenPresent = false)
{
    std::vector<std::string> names;
    for (const auto* attribute = inNode.first_attribute(inAttribute); attribute != nullptr;
         attribute = attribute->next_attribute(inAttribute))
    {
        const std::string text = inShared.BasicShared::SubstituteConstants(ValueOf(*attribute));
        const char separator = inSemicolonWhenPresent && text.find(';') != std::string::npos ? ';' : ',';
        for (std::string& piece : Split(text, separator))
            names.push_back(std::move(piece));
    }
    return names;
}

std::vector<int32_t> GroupList(const std::string& inText, const SShared& inShared)
{
    std::vector<int32_t> groups;
    for (const std::string& piece : Split(inText, ','))
        if (!piece.empty())
            groups.push_back(XMLUtils::TruncateToInt32(XMLUtils::EvaluateExpression(inShared, piece)));
    return groups;
}

template <class T>
T& RequiredAs(const SShared& inShared, const std::string& inName, const std::string& inAction, const char* inTypeName)
{
    SmartComponent& component = GetRequiredComponent(inShared, inName, inAction, {});
    auto* typed = dynamic_cast<T*>(&component);
    if (typed == nullptr)
        throw CException("[" + inAction + "] Mandatory component " + inName + " has wrong type. Must be a " +
                             inTypeName + ".",
                         "GetRequiredComponentAs", __LINE__);
    return *typed;
}

bool Contains(const std::vector<int32_t>& inGroups, int32_t inGroup)
{
    return std::find(inGroups.begin(), inGroups.end(), inGroup) != inGroups.end();
}

void AddDestComponent(ModulationManagerAttributes& ioAttributes, const XmlNode& inNode, const std::string& inComponent,
                      size_t inIndex, bool inOnlyOneSrc, const std::string& inName, const SShared& inShared)
{
    SmartComponent& component = GetRequiredComponent(inShared, inComponent, inName, {});
    const auto used = [&](const auto& inEntries)
    {
        return std::any_of(inEntries.begin(), inEntries.end(),
                           [&](const auto& inEntry) { return inEntry.mComponent == &component; });
    };
    if (used(ioAttributes.mDests) || used(ioAttributes.mDestSelects))
        MODULATION_THROW(inName + ": title Component " + inComponent +
                         " already used in another select or in another title");
    ModulationManagerAttributes::DestEntry entry;
    entry.mIndex = inIndex;
    entry.mComponent = &component;
    entry.mView = dynamic_cast<IViewControlled*>(&component);
    if (entry.mView == nullptr)
        MODULATION_THROW(inName + ": Component " + inComponent + " doesn't control a parameter.");
    entry.mDest = dynamic_cast<ModulationManagerDest*>(&component);
    if (entry.mDest == nullptr)
        MODULATION_THROW(inName + ": Component " + inComponent + " doesn't have a parameter for modulation amount.");
    entry.mDest->SetDestIndex(inIndex);
    entry.mOnlyOneSrc = inOnlyOneSrc;
    if (const auto* group = inNode.first_attribute("group"))
    {
        // The text as written: atoi of each piece, no constants.
        const auto pieces = Split(std::string(ValueOf(*group)), ',');
        if (pieces.size() > 3)
            MODULATION_THROW(inName + ": dests are currently limited to " + std::to_string(3) + " groups maximum.");
        for (size_t i = 0; i < pieces.size(); ++i)
            entry.mGroups[i] = CNumber<int32_t>::Ato(pieces[i]);
    }
    ioAttributes.mDests.push_back(entry);
}

void AddDest(ModulationManagerAttributes& ioAttributes, const XmlNode& inNode, size_t inIndex,
             const std::string& inName, SShared& ioShared)
{
    const bool hasAttributes = inNode.first_attribute() != nullptr;
    if (!hasAttributes)
    {
        UIBuilderUtils::ForEachNode(inNode, ioShared, "dest",
                                    [&](const XmlNode& inChild)
                                    { AddDest(ioAttributes, inChild, inIndex, inName, ioShared); });
        return;
    }
    if (inNode.first_node() != nullptr)
        MODULATION_THROW("[ModulationManager]" + inName +
                         ": <dest/> nodes should either have attibutes or child nodes, but not both.");
    const bool onlyOne =
        XMLUtils::GetAttribute<bool>("only-one-src", &inNode, nullptr, false, ioShared.GetDoubleConstants());
    for (const std::string& title : NameList(inNode, "title", ioShared, true))
        AddDestComponent(ioAttributes, inNode, title, inIndex, onlyOne, inName, ioShared);
    for (const std::string& select : NameList(inNode, "select", ioShared))
    {
        SmartComponent& component = GetRequiredComponent(ioShared, select, inName, {});
        const auto used = [&](const auto& inEntries)
        {
            return std::any_of(inEntries.begin(), inEntries.end(),
                               [&](const auto& inEntry) { return inEntry.mComponent == &component; });
        };
        if (used(ioAttributes.mDestSelects) || used(ioAttributes.mDests))
            MODULATION_THROW(inName + ": Component " + select + " already used in another select or in a title");
        ioAttributes.mDestSelects.push_back({inIndex, &component});
    }
}

} // namespace

const std::vector<std::string>& ModulationManager::ExpectedParamNames()
{
    static const std::vector<std::string> names = {
        "first-amount",        "current-mod-src", "current-mod-dest",       "first-activated",
        "first-dest-assigned", "first-sidechain", "first-sidechain-amount", "first-sidechain-activated"};
    return names;
}

// ---- Declaration ----

void ModulationManager::AddAllSrcAndDst(const XmlNode& inNode, ModulationManagerAttributes& ioAttributes,
                                        const std::string& inName, SShared& ioShared)
{
    const auto& constants = ioShared.GetDoubleConstants();
    UIBuilderUtils::ForEachNode(
        inNode, ioShared, {},
        [&](const XmlNode& inChild)
        {
            const std::string_view tag = NameOf(inChild);
            if (tag == "dest")
            {
                AddDest(ioAttributes, inChild, ioAttributes.mNbDest, inName, ioShared);
                ++ioAttributes.mNbDest;
            }
            else if (tag == "src")
            {
                const size_t source = ioAttributes.mNbSrc;
                const int32_t slot = XMLUtils::GetAttribute<int32_t>("sc-amount-param-index", &inChild, nullptr,
                                                                     constants, 0, XMLUtils::kNoIntMaximum);
                const int32_t group =
                    XMLUtils::GetAttribute<int32_t>("group", &inChild, nullptr, constants, 0, XMLUtils::kNoIntMaximum);
                for (const auto& name : NameList(inChild, "title", ioShared))
                {
                    auto& button = RequiredAs<IParamButton>(ioShared, name, inName, "ButtonControlled");
                    ioAttributes.mSrcSelects.push_back({source, &button.GetButtonComponent(), &button, group});
                }
                for (const auto& name : NameList(inChild, "amount", ioShared))
                {
                    SmartComponent& component = GetRequiredComponent(ioShared, name, inName, {});
                    auto* view = dynamic_cast<IViewControlled*>(&component);
                    if (view == nullptr)
                        MODULATION_THROW(inName + ": Amount Component " + name + " doesn't control a parameter.");
                    ioAttributes.mSrcAmounts.push_back({source, &component, view});
                }
                for (const auto& name : NameList(inChild, "sc-amount", ioShared))
                    ioAttributes.mSrcScAmounts.push_back(
                        {source, &RequiredAs<IViewControlled>(ioShared, name, inName, "IViewControlled"), slot});
                for (const auto& name : NameList(inChild, "sidechain", ioShared))
                    ioAttributes.mSrcSidechains.push_back(
                        {source, &RequiredAs<IViewControlled>(ioShared, name, inName, "IViewControlled")});
                for (const auto& name : NameList(inChild, "activated", ioShared))
                    ioAttributes.mSrcActivated.push_back(
                        {source, &RequiredAs<IViewControlled>(ioShared, name, inName, "IViewControlled")});
                if (const auto* groups = inChild.first_attribute("only-assign-to-groups");
                    groups != nullptr && groups->value_size() != 0)
                {
                    SrcGroupsEntry entry{source, {}};
                    for (const auto& piece : Split(std::string(ValueOf(*groups)), ','))
                        entry.mGroups.push_back(xml_tools::AttributeNumber<int32_t>(*groups, piece));
                    ioAttributes.mSrcGroups.push_back(std::move(entry));
                }
                ++ioAttributes.mNbSrc;
            }
            else if (tag == "misc")
            {
                XMLUtils::RequireAttribute("title", &inChild, nullptr, inName, VELMORA_LOCATION, __LINE__);
                const int32_t group = XMLUtils::GetRequiredAttribute<int32_t>("group", &inChild, nullptr, constants,
                                                                              XMLUtils::kNoIntMaximum, inName);
                for (const auto& name : NameList(inChild, "title", ioShared))
                    ioAttributes.mMiscs.push_back({group, &GetRequiredComponent(ioShared, name, inName, {})});
            }
        });
}

std::unique_ptr<ModulationManager> ModulationManager::Create(const XmlNode& inNode, const std::string& inName,
                                                             SShared& ioShared)
{
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    const XmlNode* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));

    ModulationManagerAttributes attributes;
    const auto colour = [&](const char* inAttribute) -> uint32_t
    {
        const auto read = JuceVelmoraLib::AColour::GetOptionalColourAttribute(inAttribute, &inNode, style, ioShared);
        if (!read)
            return kTransparentWhite;
        if (read->getARGB() == kTransparentWhite)
            throw CException(std::string("Cannot use transparentwhite colour for attribute ") + inAttribute +
                                 " on component " + std::string(NameOf(inNode)) + "as it is the default value",
                             "Create", __LINE__);
        return read->getARGB();
    };
    attributes.mColourAssigned = colour("src-color-assigned");
    attributes.mColourDefault = colour("src-color-default");
    attributes.mUseColours =
        attributes.mColourAssigned != kTransparentWhite || attributes.mColourDefault != kTransparentWhite;
    if (params.mParamIds.size() < 2)
        MODULATION_THROW(inName +
                         ": ModulationManager requires at least 2 parameters: first mod amount and current mod src");
    const auto flag = [&](const char* inAttribute)
    { return XMLUtils::GetAttribute<bool>(inAttribute, &inNode, style, false, ioShared.GetDoubleConstants()); };
    attributes.mHoverOnSrc = flag("hover-on-src");
    attributes.mSignalAssignedToDst = flag("signal-assigned-to-dst");
    attributes.mAllowRmPopup = flag("allow-rm-popup");

    AddAllSrcAndDst(inNode, attributes, inName, ioShared);
    if (style != nullptr)
    {
        const size_t dests = attributes.mNbDest;
        const size_t sources = attributes.mNbSrc;
        AddAllSrcAndDst(*style, attributes, inName, ioShared);
        if (dests != 0 && attributes.mNbDest != dests)
            MODULATION_THROW(inName + ": can't have dest nodes in the predefined-style if there are dests in the "
                                      "modulationmanager node. (the order would be ambiguous)");
        if (sources != 0 && attributes.mNbSrc != sources)
            MODULATION_THROW(inName + ": can't have src nodes in the predefined-style if there are srcs in the "
                                      "modulationmanager node. (the order would be ambiguous)");
    }

    auto manager = std::make_unique<ModulationManager>(
        inName, ioShared.GetParameterControllerGenerator(),
        ParamAttributesWithExpectedNames(std::move(params), ExpectedParamNames()), std::move(attributes));

    // As written: only a transfer slot's title takes the text constants, and each group of a list is an
    // expression of its own.
    const auto text = [&](const XmlNode& inChild, const char* inAttribute)
    {
        return std::string(
            ValueOf(XMLUtils::RequireAttribute(inAttribute, &inChild, nullptr, inName, VELMORA_LOCATION, __LINE__)));
    };
    for (const XmlNode* child = inNode.first_node("slot"); child != nullptr; child = child->next_sibling("slot"))
    {
        // Every attribute is required before the type is judged.
        const std::string title = ioShared.BasicShared::SubstituteConstants(text(*child, "title"));
        const auto groups = GroupList(text(*child, "transfer-to-group"), ioShared);
        const std::string slot = text(*child, "slot");
        const std::string type = text(*child, "type");
        SlotType slotType = SlotType::kVoid;
        if (type == "int")
            slotType = SlotType::kInt;
        else if (type == "string")
            slotType = SlotType::kString;
        else if (type != "void")
            MODULATION_THROW(inName + ": slot \"type\" must be \"string\", \"int\" or \"void\".");
        manager->AddSlotToTransfer(title, groups, slot, slotType);
    }
    for (const XmlNode* child = inNode.first_node("signal"); child != nullptr; child = child->next_sibling("signal"))
    {
        const std::string title = text(*child, "title");
        const auto groups = GroupList(text(*child, "from-group"), ioShared);
        const std::string signal = text(*child, "signal");
        const std::string type = text(*child, "type");
        const std::string combine = text(*child, "combine");
        if (type != "int")
            MODULATION_THROW(inName + ": signal \"type\" only supports \"int\".");
        if (combine != "Or" && combine != "And")
            MODULATION_THROW(inName + ": signal \"combine\" method must be \"Or\" or \"And\".");
        manager->AddSignalToTransfer(title, groups, signal, combine);
    }
    return manager;
}

// ---- Construction ----

const SlotRow<ModulationManager> ModulationManager::kSlots[] = {
    {"NotifyFocusedSrc", &ModulationManager::NotifyFocusedSrc},
    {"UnselectModSrc", &ModulationManager::UnselectModSrc},
    {"SrcAmountChanged", &ModulationManager::SrcAmountChanged},
    {"SrcSCAmountChanged", &ModulationManager::SrcSCAmountChanged},
    {"SrcSCChanged", &ModulationManager::SrcSCChanged},
    {"LockSrc", &ModulationManager::LockSrc},
    {"SetCurrentSrcHovered", &ModulationManager::SetCurrentSrcHovered},
};

ModulationManager::ModulationManager(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                     ParamAttributesWithExpectedNames inParams,
                                     ModulationManagerAttributes inAttributes)
    : ModulationManagerAttributes(std::move(inAttributes)),
      ISmartComponentListener(inName),
      IViewControlledWithParamList(inGenerator, inParams, nullptr),
      mDeletionWatch(inName, *this)
{
    mDestsByIndex.assign(mNbDest, nullptr);
    for (const DestEntry& entry : mDests)
        if (entry.mIndex < mNbDest)
            mDestsByIndex[entry.mIndex] = entry.mComponent;
    mLockedSrcs.assign(mNbSrc, 0);
    mRestrictAssign = !mSrcGroups.empty();

    CheckRequiredParam(inName, kCurrentSrc);
    CheckRequiredParam(inName, kFirstAmount);
    // The matrix positions are re-pointed at run time; the ids the node gave are kept apart.
    mFirstIds.fill(kNoParamId);
    std::copy_n(GetParamIdList().begin(), std::min(GetParamIdList().size(), mFirstIds.size()), mFirstIds.begin());
    mParamFirstAmount = ParamAt(kFirstAmount);
    mParamFirstActivated = ParamAt(kFirstActivated);
    mParamFirstSidechain = ParamAt(kFirstSidechain);
    mParamFirstScAmount = ParamAt(kFirstScAmount);

    RegisterSignal<void(int)>("FocusedSrc", e_void_int, &mFocusedSrc);
    RegisterSignal<void(int)>("HoveredDest", e_void_int, &mHoveredDestSignal);
    RegisterSlots(*this, kSlots);
    if (mSignalAssignedToDst)
    {
        RegisterSignal<void(int, int)>("SrcAssignedToCurrentDst", e_void_int_int, &mSrcAssigned);
        RegisterSignal<void(int)>("AtLeastOneSrcAssignedToCurrentDst", e_void_int, &mAtLeastOneAssigned);
    }

    CheckSelectionParams(inName);
    AttachSources(inName);
    AttachDests(inName);

    UpdateFromParam(ParamAt(kCurrentSrc));
    if (ParamAt(kCurrentDest) != kNoParamId)
        UpdateFromParam(ParamAt(kCurrentDest));
}

ModulationManager::~ModulationManager()
{
    *mAlive = false;
    // The listener base detaches from every component still listened to.
}

// The selection parameters count "none" and every source or destination.
void ModulationManager::CheckSelectionParams(const std::string& inName)
{
    const uint32_t sourceParam = ParamAt(kCurrentSrc);
    if (const int32_t count = GetParamNbValues(sourceParam); count != static_cast<int32_t>(mNbSrc + 1))
        MODULATION_THROW(inName + ": modulationmanager has " + std::to_string(mNbSrc) +
                         " sources, but the param for current mod source has " + std::to_string(count) +
                         " discrete values. It should have " + std::to_string(mNbSrc + 1) +
                         " values. (counting the value 0 for no src)");
    const uint32_t destParam = ParamAt(kCurrentDest);
    if (destParam != kNoParamId)
        if (const int32_t count = GetParamNbValues(destParam); count != static_cast<int32_t>(mNbDest + 1))
            MODULATION_THROW(inName + ": modulationmanager has " + std::to_string(mNbDest) +
                             " destinations, but the param for current mod dest has " + std::to_string(count) +
                             " discrete values. It should have " + std::to_string(mNbDest + 1) +
                             " values. (counting the value 0 for no dest)");
}

void ModulationManager::SetSelectionOnValue(IParamButton& ioButton, size_t inIndex)
{
    const int32_t count = ioButton.GetButtonView().GetParamNbValues();
    ioButton.SetOnValue(count - 1 == 0 ? 0.0f : static_cast<float>(inIndex + 1) / static_cast<float>(count - 1));
}

void ModulationManager::AttachSources(const std::string& inName)
{
    const uint32_t sourceParam = ParamAt(kCurrentSrc);
    for (const auto& select : mSrcSelects)
    {
        if (select.mButton->GetButtonView().GetParamIdFromIdx(0) != sourceParam)
            MODULATION_THROW(inName + ": src " + std::to_string(select.mSource) + ": component " +
                             select.mComponent->getName().toStdString() + " should be a buttoncontrolled" +
                             " connected to the current-mod-src param.");
        SetSelectionOnValue(*select.mButton, select.mSource);
        select.mComponent->AddListener(&mDeletionWatch);
        if (mHoverOnSrc)
            select.mComponent->AddListener(this);
    }
    for (const auto& amount : mSrcAmounts)
    {
        if (!SignalConnector(*amount.mComponent, *this)
                 .CheckConnection("ParameterValueChangedWithParamId", "SrcAmountChanged"))
            MODULATION_THROW(
                "ModulationManager: Src Amount component should have a signal ParameterValueChangedWithParamId");
        amount.mComponent->AddListener(this);
    }
    const auto connectViews = [this](const auto& inEntries, const char* inSlot, const char* inWhat)
    {
        for (const auto& entry : inEntries)
            if (auto* component = dynamic_cast<SmartComponent*>(entry.mView))
                if (!SignalConnector(*component, *this).CheckConnection("ParameterValueChangedWithParamId", inSlot))
                    MODULATION_THROW(std::string("ModulationManager: ") + inWhat +
                                     " component should have a signal ParameterValueChangedWithParamId");
    };
    // Not listened to for events, only so that a deleted view is forgotten.
    for (const auto* views : {&mSrcSidechains, &mSrcActivated})
        for (const auto& entry : *views)
            if (auto* component = dynamic_cast<SmartComponent*>(entry.mView))
                component->AddListener(this);
    for (const auto& entry : mSrcScAmounts)
        if (auto* component = dynamic_cast<SmartComponent*>(entry.mView))
            component->AddListener(this);
    for (const auto& misc : mMiscs)
        misc.mComponent->AddListener(this);
    if (ParamAt(kFirstScAmount) != kNoParamId)
        connectViews(mSrcScAmounts, "SrcSCAmountChanged", "Src SC Amount");
    if (ParamAt(kFirstSidechain) != kNoParamId)
        connectViews(mSrcSidechains, "SrcSCChanged", "Src Sidechain");
    if (ParamAt(kFirstActivated) != kNoParamId)
        connectViews(mSrcActivated, "SrcSCAmountChanged", "Src Activated");
}

void ModulationManager::AttachDests(const std::string& inName)
{
    const uint32_t destParam = ParamAt(kCurrentDest);
    const uint32_t firstAssigned = ParamAt(kFirstDestAssigned);
    for (const DestEntry& entry : mDests)
    {
        entry.mComponent->AddListener(&mDeletionWatch);
        if (mHoverOnSrc || entry.mOnlyOneSrc)
            entry.mComponent->AddListener(this);
        if (firstAssigned != kNoParamId && entry.mDest->GetAssignedParamIdx() >= 0)
            entry.mView->SetParamIdAt(entry.mDest->GetAssignedParamIdx(),
                                      firstAssigned + static_cast<uint32_t>(entry.mIndex), true);
    }
    if (destParam != kNoParamId)
        for (const auto& select : mDestSelects)
        {
            if (auto* button = dynamic_cast<IParamButton*>(select.mComponent))
            {
                if (button->GetButtonView().GetParamIdFromIdx(0) != destParam)
                    MODULATION_THROW(inName + ": dest " + std::to_string(select.mIndex) + ": 'select' component " +
                                     select.mComponent->getName().toStdString() + " should be a buttoncontrolled" +
                                     " connected to the current-mod-dest param.");
                SetSelectionOnValue(*button, select.mIndex);
            }
            select.mComponent->AddListener(this);
        }
}

// ---- Slots ----

void ModulationManager::NotifyFocusedSrc()
{
    const int64_t focused = mHoveredSrc >= 0 ? mHoveredSrc : mCurrentSrc;
    mFocusedSrc(static_cast<int>(focused + 1));
}

void ModulationManager::UnselectModSrc()
{
    WriteSelection(kCurrentSrc, 0.0f);
}

void ModulationManager::ForPairOfId(uint32_t inFirst, int inId, const std::function<void(size_t, size_t)>& inAct)
{
    const auto id = static_cast<int64_t>(static_cast<uint32_t>(inId));
    const auto cells = static_cast<int64_t>(mNbSrc * mNbDest);
    if (inFirst == kNoParamId || id < inFirst || id - inFirst >= cells || mNbSrc == 0)
        return;
    const auto offset = static_cast<size_t>(id - inFirst);
    inAct(offset % mNbSrc, offset / mNbSrc);
}

void ModulationManager::SrcAmountChanged(int inId, float inValue)
{
    ForPairOfId(mParamFirstAmount, inId,
                [&](size_t inSrc, size_t inDest)
                {
                    const float neutral = GetNeutralAmount(static_cast<int64_t>(inDest));
                    if (mUseColours)
                        for (const auto& select : mSrcSelects)
                            if (select.mSource == inSrc && select.mButton != nullptr)
                                SetButtonColour(*select.mButton, inValue == neutral ? mColourDefault : mColourAssigned);
                    if (!mSignalAssignedToDst || static_cast<int64_t>(inDest) != mCurrentDest)
                        return;
                    if (ParamAt(kFirstSidechain) == kNoParamId || ParamAt(kFirstScAmount) == kNoParamId)
                        mSrcAssigned(inValue != neutral ? 1 : 0, static_cast<int>(inSrc));
                    else
                        NotifyAssignments(inDest, neutral);
                });
}

void ModulationManager::SidechainChanged(uint32_t inFirst, int inId)
{
    ForPairOfId(inFirst, inId,
                [&](size_t, size_t inDest)
                {
                    if (mSignalAssignedToDst && static_cast<int64_t>(inDest) == mCurrentDest)
                        NotifyAssignments(inDest, GetNeutralAmount(static_cast<int64_t>(inDest)));
                });
}

void ModulationManager::SrcSCAmountChanged(int inId, float /*inValue*/)
{
    SidechainChanged(mParamFirstScAmount, inId);
}

void ModulationManager::SrcSCChanged(int inId, float /*inValue*/)
{
    SidechainChanged(mParamFirstSidechain, inId);
}

void ModulationManager::LockSrc(int inSource, int inLocked)
{
    mRestrictAssign = true;
    if (inSource < 0 || static_cast<size_t>(inSource) >= mNbSrc)
        return;
    const uint8_t locked = inLocked > 0 ? 1 : 0;
    auto& cell = mLockedSrcs[static_cast<size_t>(inSource)];
    if (cell == locked)
        return;
    cell = locked;
    if (inSource == mCurrentSrc)
        UpdateAmountComponents(inSource, -1);
}

void ModulationManager::SetCurrentSrcHovered(int inSource)
{
    mExternalHoveredSrc = inSource >= 0 && static_cast<size_t>(inSource) < mNbSrc ? inSource : -1;
    startTimer(kSrcFocusTimer, kHoverDelayMs);
}

// ---- Transfer to groups ----

std::vector<std::pair<Slots*, std::string>> ModulationManager::GroupMembers(const std::vector<int32_t>& inGroups) const
{
    std::vector<std::pair<Slots*, std::string>> members;
    for (const auto& select : mSrcSelects)
        if (select.mComponent != nullptr && Contains(inGroups, select.mGroup))
            members.emplace_back(select.mComponent, select.mComponent->getName().toStdString());
    for (const auto& dest : mDests)
        if (std::any_of(dest.mGroups.begin(), dest.mGroups.end(),
                        [&](int32_t inGroup) { return Contains(inGroups, inGroup); }))
            members.emplace_back(dest.mComponent, dest.mComponent->getName().toStdString());
    for (const auto& misc : mMiscs)
        if (misc.mComponent != nullptr && Contains(inGroups, misc.mGroup))
            members.emplace_back(misc.mComponent, misc.mComponent->getName().toStdString());
    return members;
}

void ModulationManager::AddSlotToTransfer(const std::string& inTitle, const std::vector<int32_t>& inGroups,
                                          const std::string& inSlot, SlotType inType)
{
    static const char* const kKinds[] = {"SignalAllVoid", "SignalAllInt", "SignalAllString"};
    SignalDispatcher& dispatcher = mDispatchers.emplace_back(
        GetListenerName() + "_internal_dispatcher", kKinds[static_cast<int>(inType)], 0u, std::vector<std::string>{});
    for (const auto& [slots, name] : GroupMembers(inGroups))
        dispatcher.AddTarget(slots, name, inSlot);
    dispatcher.CheckAndRecordSlots();
    SignalInfo entry;
    dispatcher.GetSlot(kKinds[static_cast<int>(inType)], entry);
    switch (inType)
    {
    case SlotType::kVoid:
        RegisterSlot<void()>(inTitle, e_void_void, boost::any_cast<std::function<void()>>(entry.value));
        break;
    case SlotType::kInt:
        RegisterSlot<void(int)>(inTitle, e_void_int, boost::any_cast<std::function<void(int)>>(entry.value));
        break;
    case SlotType::kString:
        RegisterSlot<void(const std::string&)>(inTitle, e_void_string,
                                               [&dispatcher](const std::string& inText)
                                               { dispatcher.EmitStringToChildren(inText); });
        break;
    }
}

void ModulationManager::AddSignalToTransfer(const std::string& inTitle, const std::vector<int32_t>& inGroups,
                                            const std::string& inSignal, const std::string& inCombine)
{
    const auto members = GroupMembers(inGroups);
    auto& signal = mTransferredSignals[inTitle];
    if (signal == nullptr)
        signal = std::make_unique<boost::signals2::signal<void(int)>>();
    auto* emitter = signal.get();
    RegisterSignal<void(int)>(inTitle, e_void_int, emitter);
    RegisterSlot<void(int)>(inTitle, e_void_int, [emitter](int inValue) { (*emitter)(inValue); });
    // Nothing to combine: a dispatcher needs at least one input.
    if (members.empty())
        return;
    SignalDispatcher& dispatcher =
        mDispatchers.emplace_back(GetListenerName() + "_internal_dispatcher", inCombine,
                                  static_cast<uint32_t>(members.size()), std::vector<std::string>{});
    dispatcher.AddTarget(this, GetListenerName(), inTitle);
    dispatcher.CheckAndRecordSlots();
    for (size_t k = 0; k < members.size(); ++k)
        if (auto* source = dynamic_cast<Signals*>(members[k].first))
            SignalConnector(*source, dispatcher).CheckConnection(inSignal, inCombine + "_" + std::to_string(k));
}

// ---- Matrix access ----

uint32_t ModulationManager::ParamAt(Position inPosition) const
{
    return mFirstIds[static_cast<size_t>(inPosition)];
}

uint32_t ModulationManager::PairId(uint32_t inFirst, size_t inSource, size_t inDest) const
{
    if (inFirst == kNoParamId)
        return kNoParamId;
    if (inSource >= mNbSrc)
    {
        VLOG("param", CLog::kError, "ModulationManager: out of range src index.");
        return kNoParamId;
    }
    if (inDest >= mNbDest)
    {
        VLOG("param", CLog::kError, "ModulationManager: out of range dest index.");
        return kNoParamId;
    }
    return inFirst + static_cast<uint32_t>(inSource + mNbSrc * inDest);
}

ModulationManagerAttributes::DestEntry* ModulationManager::DestEntryAt(int64_t inDest)
{
    if (inDest < 0 || static_cast<size_t>(inDest) >= mDestsByIndex.size() ||
        mDestsByIndex[static_cast<size_t>(inDest)] == nullptr)
        return nullptr;
    SmartComponent* component = mDestsByIndex[static_cast<size_t>(inDest)];
    const auto found = std::find_if(mDests.begin(), mDests.end(),
                                    [&](const DestEntry& inEntry) { return inEntry.mComponent == component; });
    return found == mDests.end() ? nullptr : &*found;
}

float ModulationManager::GetNeutralAmount(int64_t inDest) const
{
    auto* entry = const_cast<ModulationManager*>(this)->DestEntryAt(inDest);
    return entry == nullptr || entry->mDest == nullptr ? 0.5f : entry->mDest->GetNeutralAmount();
}

float ModulationManager::GetAmount(size_t inSource, size_t inDest)
{
    const uint32_t id = PairId(mParamFirstAmount, inSource, inDest);
    if (id == kNoParamId)
        return GetNeutralAmount(static_cast<int64_t>(inDest));
    SetParamIdAt(kFirstAmount, id, true);
    return GetParamControllerAt(kFirstAmount).GetValue();
}

void ModulationManager::SetMatrixValue(Position inPosition, uint32_t inParamId, float inValue)
{
    if (inParamId == kNoParamId)
        return;
    SetParamIdAt(inPosition, inParamId, true);
    SetValueOf(inParamId, inValue, false);
}

int64_t ModulationManager::SelectedIndex(uint32_t inParamId)
{
    const int32_t count = GetParamNbValues(inParamId);
    if (count < 1)
        return -1;
    const int32_t item = DiscreteIndexOf(GetParamController(inParamId).GetValue(), count);
    return item >= 1 ? item - 1 : -1;
}

void ModulationManager::WriteSelection(Position inPosition, float inValue)
{
    const uint32_t id = ParamAt(inPosition);
    if (id == kNoParamId)
        return;
    const int64_t before = inPosition == kCurrentSrc ? mCurrentSrc : mCurrentDest;
    SetValueOf(id, inValue, true);
    // A host that reports the change back has already run it; otherwise it is applied here.
    if ((inPosition == kCurrentSrc ? mCurrentSrc : mCurrentDest) == before)
        UpdateFromParam(id);
}

void ModulationManager::SetButtonColour(IParamButton& ioButton, uint32_t inColour)
{
    ioButton.SetOverrideColour(juce::Colour(inColour));
    ioButton.GetButtonComponent().repaint();
}

// ---- Selection and routing ----

void ModulationManager::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNoParamId)
        return;
    if (inParamId == ParamAt(kCurrentSrc))
    {
        mCurrentSrc = SelectedIndex(inParamId);
        UpdateAmountComponents(mCurrentSrc, -1);
        if (mCurrentSrc >= 0 && mCurrentDest >= 0)
            WriteSelection(kCurrentDest, 0.0f);
        mFocusedSrc(static_cast<int>(mCurrentSrc + 1));
    }
    else if (GetParamIdList().size() >= 3 && inParamId == ParamAt(kCurrentDest))
    {
        mCurrentDest = SelectedIndex(inParamId);
        UpdateHoveredDest(mCurrentDest);
        if (mCurrentDest >= 0)
        {
            mHoveredDest = -1;
            stopTimer(kDestFocusTimer);
            if (mCurrentSrc >= 0)
                WriteSelection(kCurrentSrc, 0.0f);
        }
    }
}

void ModulationManager::UpdateAmountComponents(int64_t inSource, int64_t inDest)
{
    for (DestEntry& entry : mDests)
    {
        if (inDest >= 0 && static_cast<int64_t>(entry.mIndex) != inDest)
            continue;
        if (inSource < 0)
        {
            entry.mDest->SetAssigning(false);
            continue;
        }
        const auto source = static_cast<size_t>(inSource);
        entry.mView->SetParamIdAt(entry.mDest->GetModAmountParamIdx(), PairId(mParamFirstAmount, source, entry.mIndex),
                                  true);
        if (mParamFirstActivated != kNoParamId && entry.mDest->GetModActivatedParamIdx() != -1)
            entry.mView->SetParamIdAt(entry.mDest->GetModActivatedParamIdx(),
                                      PairId(mParamFirstActivated, source, entry.mIndex), true);
        entry.mDest->SetAssigning(IsAssignable(source, entry));
    }
}

bool ModulationManager::IsAssignable(size_t inSource, const DestEntry& inEntry)
{
    if (!mRestrictAssign)
        return true;
    if (GetAmount(inSource, inEntry.mIndex) != GetNeutralAmount(static_cast<int64_t>(inEntry.mIndex)))
        return true;
    if (inSource < mLockedSrcs.size() && mLockedSrcs[inSource] != 0)
        return false;
    const auto groups = std::find_if(mSrcGroups.begin(), mSrcGroups.end(),
                                     [&](const SrcGroupsEntry& inGroups) { return inGroups.mSource == inSource; });
    if (groups == mSrcGroups.end() || groups->mGroups.empty())
        return true;
    return std::any_of(inEntry.mGroups.begin(), inEntry.mGroups.end(),
                       [&](int32_t inGroup) { return Contains(groups->mGroups, inGroup); });
}

void ModulationManager::UpdateHoveredDest(int64_t inDest)
{
    mHoveredDestSignal(mCurrentDest < 0 && mHoveredDest >= 0 ? static_cast<int>(mHoveredDest + 1) : 0);
    if (inDest < 0)
    {
        if (mUseColours)
            for (const auto& select : mSrcSelects)
                SetButtonColour(*select.mButton, mColourDefault);
        if (mSignalAssignedToDst)
            for (size_t s = 0; s < mNbSrc; ++s)
                mSrcAssigned(0, static_cast<int>(s));
        return;
    }
    DestEntry* entry = DestEntryAt(inDest);
    if (entry == nullptr || entry->mDest == nullptr)
        return;
    const auto dest = static_cast<size_t>(inDest);
    const float neutral = GetNeutralAmount(inDest);
    std::vector<bool> assignable(mNbSrc, true);
    if (mRestrictAssign)
        for (size_t s = 0; s < mNbSrc; ++s)
            assignable[s] = IsAssignable(s, *entry);
    if (mUseColours)
        for (const auto& select : mSrcSelects)
            SetButtonColour(*select.mButton,
                            GetAmount(select.mSource, dest) == neutral ? mColourDefault : mColourAssigned);
    const auto enable = [&](IViewControlled* inView, SmartComponent* inComponent, size_t inSource)
    {
        if (inComponent == nullptr)
            inComponent = dynamic_cast<SmartComponent*>(inView);
        if (inComponent != nullptr && inSource < assignable.size())
            inComponent->setEnabled(assignable[inSource]);
    };
    for (const auto& amount : mSrcAmounts)
    {
        amount.mView->SetParamIdAt(0, PairId(mParamFirstAmount, amount.mSource, dest), true);
        enable(amount.mView, amount.mComponent, amount.mSource);
    }
    for (const auto& scAmount : mSrcScAmounts)
    {
        scAmount.mView->SetParamIdAt(scAmount.mParamSlot, PairId(mParamFirstScAmount, scAmount.mSource, dest), true);
        enable(scAmount.mView, nullptr, scAmount.mSource);
    }
    for (const auto& sidechain : mSrcSidechains)
    {
        sidechain.mView->SetParamIdAt(0, PairId(mParamFirstSidechain, sidechain.mSource, dest), true);
        enable(sidechain.mView, nullptr, sidechain.mSource);
    }
    for (const auto& activated : mSrcActivated)
    {
        activated.mView->SetParamIdAt(0, PairId(mParamFirstActivated, activated.mSource, dest), true);
        enable(activated.mView, nullptr, activated.mSource);
    }
    if (mSignalAssignedToDst)
        NotifyAssignments(dest, neutral);
}

void ModulationManager::NotifyAssignments(size_t inDest, float inNeutral)
{
    const bool sidechains =
        GetParamIdList().size() >= 7 && mParamFirstSidechain != kNoParamId && mParamFirstScAmount != kNoParamId;
    std::vector<int> assigned(mNbSrc, 0);
    for (size_t s = 0; s < mNbSrc; ++s)
    {
        if (GetAmount(s, inDest) != inNeutral)
            assigned[s] = 1;
        if (!sidechains)
            continue;
        const uint32_t selector = PairId(mParamFirstSidechain, s, inDest);
        if (selector == kNoParamId)
            continue;
        SetParamIdAt(kFirstSidechain, selector, true);
        const int32_t g = GetParamControllerAt(kFirstSidechain).GetIndex();
        if (g < 1)
            continue;
        SetParamIdAt(kFirstScAmount, PairId(mParamFirstScAmount, s, inDest), true);
        IParameterController& amount = GetParamControllerAt(kFirstScAmount);
        const float mapped = MappingTools::ToMapped(amount.GetPotardMapping(), amount.GetValue());
        if (mapped != 0.0f && static_cast<size_t>(g - 1) < mNbSrc)
            assigned[static_cast<size_t>(g - 1)] = 1;
    }
    mAtLeastOneAssigned(std::any_of(assigned.begin(), assigned.end(), [](int inOn) { return inOn != 0; }) ? 1 : 0);
    for (size_t s = 0; s < mNbSrc; ++s)
        mSrcAssigned(assigned[s], static_cast<int>(s));
}

// ---- Mouse and timers ----

void ModulationManager::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    for (const auto& select : mSrcSelects)
        if (select.mComponent == inComponent)
        {
            mHoveredSrc = static_cast<int64_t>(select.mSource);
            startTimer(kSrcFocusTimer, kHoverDelayMs);
            return;
        }
    for (const auto& amount : mSrcAmounts)
        if (amount.mComponent == inComponent)
        {
            if (mCurrentDest >= 0)
            {
                mHoveredSrc = static_cast<int64_t>(amount.mSource);
                mHoveredDest = mCurrentDest;
                startTimer(kAmountHoverTimer, kHoverDelayMs);
            }
            return;
        }
    if (mCurrentDest >= 0)
        return;
    for (const auto& dest : mDests)
        if (dest.mComponent == inComponent)
        {
            mHoveredDest = static_cast<int64_t>(dest.mIndex);
            startTimer(kDestFocusTimer, kHoverDelayMs);
            return;
        }
    for (const auto& select : mDestSelects)
        if (select.mComponent == inComponent)
        {
            mHoveredDest = static_cast<int64_t>(select.mIndex);
            startTimer(kDestFocusTimer, kHoverDelayMs);
            return;
        }
}

void ModulationManager::onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent&)
{
    for (const auto& select : mSrcSelects)
        if (select.mComponent == inComponent)
        {
            if (mHoveredSrc >= 0)
            {
                mHoveredSrc = -1;
                startTimer(kSrcFocusTimer, kHoverDelayMs);
            }
            return;
        }
    for (const auto& amount : mSrcAmounts)
        if (amount.mComponent == inComponent)
        {
            mHoveredSrc = -1;
            mHoveredDest = -1;
            startTimer(kSrcFocusTimer, kHoverDelayMs);
            startTimer(kDestFocusTimer, kHoverDelayMs);
            return;
        }
    if (mCurrentDest >= 0)
        return;
    const auto isDest = std::any_of(mDests.begin(), mDests.end(),
                                    [&](const DestEntry& inEntry) { return inEntry.mComponent == inComponent; }) ||
                        std::any_of(mDestSelects.begin(), mDestSelects.end(),
                                    [&](const DestSelectEntry& inEntry) { return inEntry.mComponent == inComponent; });
    if (isDest && mHoveredDest >= 0)
    {
        mHoveredDest = -1;
        startTimer(kDestFocusTimer, kHoverDelayMs);
    }
}

void ModulationManager::timerCallback(int inTimerId)
{
    stopTimer(inTimerId);
    switch (inTimerId)
    {
    case kSrcFocusTimer:
    {
        const int64_t hovered = mHoveredSrc >= 0 ? mHoveredSrc : mExternalHoveredSrc;
        if (hovered >= 0)
        {
            mFocusedSrc(static_cast<int>(hovered + 1));
            UpdateAmountComponents(hovered, -1);
        }
        else
        {
            mFocusedSrc(static_cast<int>(mCurrentSrc + 1));
            UpdateFromParam(ParamAt(kCurrentSrc));
        }
        break;
    }
    case kDestFocusTimer:
        UpdateHoveredDest(mCurrentDest >= 0 ? mCurrentDest : mHoveredDest);
        break;
    case kAmountHoverTimer:
        if (mHoveredSrc >= 0 && mHoveredDest >= 0)
        {
            mFocusedSrc(static_cast<int>(mHoveredSrc + 1));
            UpdateAmountComponents(mHoveredSrc, mHoveredDest);
        }
        break;
    default:
        break;
    }
}

// ---- Clicks and the removal menu ----

void ModulationManager::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    for (const DestEntry& entry : mDests)
        if (entry.mComponent == inComponent)
        {
            if (entry.mOnlyOneSrc && mCurrentSrc >= 0)
            {
                const float neutral = GetNeutralAmount(static_cast<int64_t>(entry.mIndex));
                for (size_t s = 0; s < mNbSrc; ++s)
                    if (static_cast<int64_t>(s) != mCurrentSrc)
                        SetMatrixValue(kFirstAmount, PairId(mParamFirstAmount, s, entry.mIndex), neutral);
            }
            return;
        }
    const auto select = std::find_if(mDestSelects.begin(), mDestSelects.end(),
                                     [&](const DestSelectEntry& inEntry) { return inEntry.mComponent == inComponent; });
    if (select == mDestSelects.end() || !mAllowRmPopup || (inEvent.mods.getRawFlags() & kPopupFlags) == 0)
        return;
    const size_t dest = select->mIndex;
    std::vector<size_t> assigned;
    juce::PopupMenu menu = BuildRemovalMenu(dest, assigned);
    menu.setLookAndFeel(&inComponent->getLookAndFeel());
    // The manager may be rebuilt while the menu is open: the pick then does nothing.
    std::weak_ptr<bool> alive = mAlive;
    JuceVelmoraLib::PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(inComponent),
                                 [this, alive, dest, assigned](int inPick)
                                 {
                                     if (alive.expired())
                                         return;
                                     HandleRemovalPick(dest, assigned, inPick);
                                 });
}

juce::PopupMenu ModulationManager::BuildRemovalMenu(size_t inDest, std::vector<size_t>& outAssigned)
{
    const float neutral = GetNeutralAmount(static_cast<int64_t>(inDest));
    outAssigned.clear();
    for (size_t s = 0; s < mNbSrc; ++s)
        if (GetAmount(s, inDest) != neutral)
            outAssigned.push_back(s);
    juce::PopupMenu menu;
    if (outAssigned.empty())
    {
        menu.addItem(1, "No modulation assigned", false);
        return menu;
    }
    const auto names = GetParamItems(ParamAt(kCurrentSrc));
    menu.addSectionHeader("Modulators");
    for (size_t k = 0; k < outAssigned.size(); ++k)
    {
        const size_t entry = outAssigned[k] + 1;
        menu.addItem(static_cast<int>(k + 1),
                     ToJuceText("Remove " + (entry < names.size() ? names[entry] : std::string())));
    }
    menu.addSeparator();
    const auto count = static_cast<int>(outAssigned.size());
    menu.addItem(count + 1, "Mute All");
    menu.addItem(count + 2, "Unmute All");
    if (count >= 2)
        menu.addItem(count + 3, "Remove All");
    return menu;
}

void ModulationManager::RemoveSource(size_t inSource, size_t inDest, float inNeutral)
{
    SetMatrixValue(kFirstAmount, PairId(mParamFirstAmount, inSource, inDest), inNeutral);
    SetMatrixValue(kFirstActivated, PairId(mParamFirstActivated, inSource, inDest), 1.0f);
    SetMatrixValue(kFirstSidechain, PairId(mParamFirstSidechain, inSource, inDest), 0.0f);
    SetMatrixValue(kFirstScAmount, PairId(mParamFirstScAmount, inSource, inDest), inNeutral);
    SetMatrixValue(kFirstScActivated, PairId(ParamAt(kFirstScActivated), inSource, inDest), 1.0f);
}

void ModulationManager::HandleRemovalPick(size_t inDest, const std::vector<size_t>& inAssigned, int inPick)
{
    const auto count = static_cast<int>(inAssigned.size());
    if (inPick <= 0 || count == 0 || inPick > count + 3 || (inPick == count + 3 && count < 2))
        return;
    const float neutral = GetNeutralAmount(static_cast<int64_t>(inDest));
    if (inPick <= count)
        RemoveSource(inAssigned[static_cast<size_t>(inPick - 1)], inDest, neutral);
    else if (inPick == count + 3)
        for (const size_t source : inAssigned)
            RemoveSource(source, inDest, neutral);
    else
        for (const size_t source : inAssigned)
            SetMatrixValue(kFirstActivated, PairId(mParamFirstActivated, source, inDest),
                           inPick == count + 1 ? 0.0f : 1.0f);
    UpdateHoveredDest(static_cast<int64_t>(inDest));
}

void ModulationManager::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (const auto dest = std::find_if(mDests.begin(), mDests.end(),
                                       [&](const DestEntry& inEntry) { return inEntry.mComponent == inComponent; });
        dest != mDests.end())
    {
        if (dest->mIndex < mDestsByIndex.size() && mDestsByIndex[dest->mIndex] == inComponent)
            mDestsByIndex[dest->mIndex] = nullptr;
        mDests.erase(dest);
    }
    else if (const auto select =
                 std::find_if(mDestSelects.begin(), mDestSelects.end(),
                              [&](const DestSelectEntry& inEntry) { return inEntry.mComponent == inComponent; });
             select != mDestSelects.end())
        mDestSelects.erase(select);
    // A list may name one component twice: every entry of it goes, not only the first.
    std::erase_if(mSrcSelects, [&](const SrcSelectEntry& inEntry) { return inEntry.mComponent == inComponent; });
    std::erase_if(mSrcAmounts, [&](const SrcAmountEntry& inEntry) { return inEntry.mComponent == inComponent; });
    // The other views are not listened to but may go with the same panel: never keep a dead one.
    const auto dead = [&](const auto& inEntry) { return dynamic_cast<SmartComponent*>(inEntry.mView) == inComponent; };
    std::erase_if(mSrcSidechains, dead);
    std::erase_if(mSrcScAmounts, dead);
    std::erase_if(mSrcActivated, dead);
    for (auto& misc : mMiscs)
        if (misc.mComponent == inComponent)
            misc.mComponent = nullptr;
}

} // namespace Velmora::DeclarativeUI

#undef MODULATION_THROW
