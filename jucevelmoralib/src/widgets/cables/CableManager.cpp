#include "jucevelmoralib/src/widgets/cables/CableManager.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UndoHistorySource.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/cables/CableJacks.h"
#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"

#include "Params/Undo/IUndoSystem.h"
#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/CableManager.cpp"

namespace Velmora::DeclarativeUI {

namespace {

// The location the manager's creation and wiring errors name.
constexpr std::string_view kCableManagerSource = VELMORA_LOCATION;

// A piece read strictly, as std::stoi reads it: the number it begins with; one that begins with no
// number (or one beyond an int) fails.
int StrictInt(const std::string& inText, std::string_view inSource)
{
    const std::optional<int> read = CNumber<int>::Strto(inText).Checked();
    if (!read)
        throw CException("not a number: " + inText, inSource, __LINE__);
    return *read;
}

// As std::stof reads it, whatever the host's locale: the single-precision number the text begins
// with; one that begins with no number (or one beyond a float) fails.
float StrictFloat(const std::string& inText, std::string_view inName)
{
    if (const auto value = CNumber<float>::Strto(inText).Checked())
        return *value;
    throw CException(std::string(inName) + " is not a number: " + inText, kCableManagerSource, __LINE__);
}

using Physics = CableManager::Physics;

// The base's members as members of the physics record.
template <class T> constexpr T Physics::*OfPhysics(T JuceVelmoraLib::CableParameters::*inMember)
{
    return inMember;
}

// The rope's numbers, each one number as written, and whether the finger pushes; an absent
// attribute keeps the physics' own value.
const JuceVelmoraLib::AttributeTable<Physics>& PhysicsTable()
{
    using JuceVelmoraLib::AttributeParse;
    constexpr auto kKeep = JuceVelmoraLib::AttributeRowFlags::KeepWhenAbsent;
    const JuceVelmoraLib::AttributeTextParser<double> number{
        [](const std::string& inText, const std::string&, std::string_view inName)
        { return static_cast<double>(StrictFloat(inText, inName)); },
        true};
    const Physics defaults;
    static const JuceVelmoraLib::AttributeTable<Physics> table{
        {"gravity", OfPhysics(&Physics::mGravity), number, defaults.mGravity, kKeep},
        {"spring_damping", &Physics::mSpringDamping, number, defaults.mSpringDamping, kKeep},
        {"air_damping", OfPhysics(&Physics::mAirDamping), number, defaults.mAirDamping, kKeep},
        {"spring_strength", OfPhysics(&Physics::mSpringStrength), number, defaults.mSpringStrength, kKeep},
        {"delta_time", OfPhysics(&Physics::mDeltaTime), number, defaults.mDeltaTime, kKeep},
        {"mass", OfPhysics(&Physics::mMass), number, defaults.mMass, kKeep},
        {"finger_strength", OfPhysics(&Physics::mFingerStrength), number, defaults.mFingerStrength, kKeep},
        {"finger_size", OfPhysics(&Physics::mFingerSize), number, defaults.mFingerSize, kKeep},
        {"cable_tension", &Physics::mCableTension, number, defaults.mCableTension, kKeep},
        {"finger_active", OfPhysics(&Physics::mFingerActive), AttributeParse::StrictFlag, defaults.mFingerActive,
         kKeep},
    };
    return table;
}

} // namespace

std::unique_ptr<CableManager> CableManager::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   SShared& ioShared)
{
    const auto ids = DeclaredParamIds(ReadParametersAttributes(inNode, inName, ioShared, "param"));
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    // The physics are the element's own, never its style's.
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    // Lenient decimal integers, as atoi reads them.
    const int inputs = own.RequiredAtoNumber<int>("nb-inputs", {}, kCableManagerSource);
    const int outputs = own.RequiredAtoNumber<int>("nb-outputs", {}, kCableManagerSource);
    const int none = own.RequiredAtoNumber<int>("none-index", {}, kCableManagerSource);
    Physics physics;
    PhysicsTable().Read(own, physics);
    if (static_cast<int>(ids.size()) != inputs)
        throw CException("Cable Manager - The number of cable inputs does not match the number of parameters",
                         kCableManagerSource, __LINE__);
    auto manager = std::make_unique<CableManager>(inName, ioShared.GetParameterControllerGenerator(), ids, inputs,
                                                  outputs, none, physics);
    manager->ReadSubMenus(reader);
    return manager;
}

CableManager::CableManager(const std::string& inName, IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds, int inNbInputs, int inNbOutputs, int inNoneIndex,
                           const Physics& inPhysics)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      IViewControlled(inGenerator, inParamIds, this),
      mParamIds(inParamIds),
      mNbInputs(std::max(inNbInputs, 0)),
      mNbOutputs(std::max(inNbOutputs, 0)),
      mNoneIndex(inNoneIndex),
      mPhysics(inPhysics),
      mGenerator(inGenerator),
      mCurrentCable("Current Cable", &mPhysics, 0.0, 0.0, 0.0, 0.0)
{
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
    for (const uint32_t id : mParamIds)
        if (!IsParamDiscrete(id))
            throw CException("Cable Manager - Parameter " + std::to_string(id) + " is not discrete",
                             kCableManagerSource, __LINE__);
    mCurrentCable.GetStyle().setInterceptsMouseClicks(false, false);
    addChildComponent(mCurrentCable.GetStyle());
    const auto menuSlot = [this](const char* inName, std::vector<CableSubMenu> CableManager::*inMenus, bool inItem)
    {
        RegisterSlot<void(int, int)>(inName, e_void_int_int,
                                     [this, inMenus, inItem](int inIndex, int inEnabled)
                                     {
                                         auto& menus = this->*inMenus;
                                         if (inIndex < 0)
                                             return;
                                         if (!inItem)
                                         {
                                             if (static_cast<size_t>(inIndex) < menus.size())
                                                 menus[static_cast<size_t>(inIndex)].mEnabled = inEnabled != 0;
                                             return;
                                         }
                                         size_t index = static_cast<size_t>(inIndex);
                                         for (auto& menu : menus)
                                         {
                                             if (index < menu.mEntries.size())
                                             {
                                                 menu.mEntries[index].mEnabled = inEnabled != 0;
                                                 return;
                                             }
                                             index -= menu.mEntries.size();
                                         }
                                     });
    };
    menuSlot("SetInputMenuItemEnabled", &CableManager::mInputSubMenus, true);
    menuSlot("SetInputSubMenuEnabled", &CableManager::mInputSubMenus, false);
    menuSlot("SetOutputMenuItemEnabled", &CableManager::mOutputSubMenus, true);
    menuSlot("SetOutputSubMenuEnabled", &CableManager::mOutputSubMenus, false);
}

CableManager::~CableManager()
{
    // A drag cut off by the editor closing still ends its undo step.
    CloseUndoTransaction();
    stopTimer();
    for (auto* jack : mInputs)
        if (jack != nullptr)
            jack->RemoveListener(this);
    for (auto* jack : mOutputs)
        if (jack != nullptr)
            jack->RemoveListener(this);
}

std::vector<std::string> CableManager::OutputItems()
{
    return mParamIds.empty() ? std::vector<std::string>{} : GetParamItems(mParamIds.front());
}

void CableManager::ReadSubMenus(const JuceVelmoraLib::AttributeReader& inManager)
{
    const rapidxml::xml_node<>& node = inManager.GetNode();
    const auto items = static_cast<int>(OutputItems().size());
    const auto params = static_cast<int>(mParamIds.size());
    for (const bool input : {true, false})
        for (auto* child = node.first_node(input ? "input-submenu" : "output-submenu"); child != nullptr;
             child = child->next_sibling(input ? "input-submenu" : "output-submenu"))
        {
            // A submenu's attributes fall back to the manager's style.
            const JuceVelmoraLib::AttributeReader submenu(*child, inManager.GetStyle(), inManager.GetShared());
            const auto* title = submenu.Find("title");
            const auto* order = submenu.Find("display-order");
            if (title == nullptr || order == nullptr)
                continue;
            const std::string text(xml_tools::ValueOf(*order));
            const std::string prefix = "display-order " + text + " attribute on component " + getName().toStdString();
            const char* source = input ? "AddInputSubMenu" : "AddOutputSubMenu";
            // Every piece between separators counts, an empty one too ("1__2", a trailing "_"), and
            // fails as a piece that begins with no number.
            std::vector<std::string> pieces;
            for (size_t start = 0;;)
            {
                const size_t end = text.find('_', start);
                pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
            if (static_cast<int>(pieces.size()) > (input ? items : params))
                throw CException(prefix + " not well formed (idxVstX_idxVstY_...)", source, __LINE__);
            CableSubMenu menu{std::string(xml_tools::ValueOf(*title)), {}, true};
            for (size_t position = 0; position < pieces.size(); ++position)
            {
                const int value = StrictInt(pieces[position], source);
                if (value < 0 || value >= (input ? params : items))
                    throw CException(prefix + " out of order for indexParam " + std::to_string(value), source,
                                     __LINE__);
                if (!input && static_cast<int>(position) >= items)
                    throw CException(prefix + " out of order for indexDisplay " + std::to_string(position), source,
                                     __LINE__);
                menu.mEntries.push_back({value, true});
            }
            (input ? mInputSubMenus : mOutputSubMenus).push_back(std::move(menu));
        }
}

void CableManager::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    startTimer(25);
    mInputs.assign(static_cast<size_t>(mNbInputs), nullptr);
    mCables.clear();
    mCables.resize(static_cast<size_t>(mNbInputs));
    mOutputs.assign(static_cast<size_t>(mNbOutputs), nullptr);
    const std::string name = getName().toStdString();
    for (int i = 1; i <= mNbInputs; ++i)
    {
        const std::string jackName = name + " In " + std::to_string(i);
        auto* jack = dynamic_cast<CableInput*>(GetChild(jackName, true));
        if (jack == nullptr)
            throw CException("Cable Manager - Cable input not found: " + jackName, kCableManagerSource, __LINE__);
        const auto found = std::find(mParamIds.begin(), mParamIds.end(), jack->mParamId);
        if (found == mParamIds.end())
            throw CException("Cable Manager - Param id for cable input: " + jackName +
                                 " not found in the cable manager param list",
                             kCableManagerSource, __LINE__);
        const auto p = static_cast<size_t>(found - mParamIds.begin());
        mInputs[p] = jack;
        jack->AddListener(this);
        const auto at = jack->getPosition().toDouble();
        mCables[p] = std::make_unique<JuceVelmoraLib::Cable>("Cable Input " + std::to_string(i), &mPhysics, at.x, at.y,
                                                             at.x, at.y);
        auto& style = mCables[p]->GetStyle();
        style.setInterceptsMouseClicks(false, false);
        addChildComponent(style);
        style.toFront(false);
    }
    mCurrentCable.GetStyle().toFront(false);
    const auto items = OutputItems();
    for (int j = 1; j <= mNbOutputs; ++j)
    {
        const std::string jackName = name + " Out " + std::to_string(j);
        auto* jack = dynamic_cast<CableOutput*>(GetChild(jackName, true));
        if (jack == nullptr)
            throw CException("Cable Manager - Cable output not found: " + jackName, kCableManagerSource, __LINE__);
        const auto item = std::find(items.begin(), items.end(), jack->mTarget);
        // A target past the jacks' table would be stored out of bounds: refuse it like an unknown one.
        if (item == items.end() || item - items.begin() >= mNbOutputs)
            throw CException("Cable Manager - Target : " + jack->mTarget + ", for cable ouput: " + jackName +
                                 " not found in the cable manager out target list",
                             kCableManagerSource, __LINE__);
        mOutputs[static_cast<size_t>(item - items.begin())] = jack;
        jack->AddListener(this);
    }
    Highlight(false, false);
    LayoutChildren();
}

void CableManager::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mInputs.empty() || mInputs.front() == nullptr)
        return;
    const int thickness = mInputs.front()->getWidth();
    for (auto& cable : mCables)
        if (cable != nullptr)
            cable->GetStyle().SetWidth(thickness);
    mCurrentCable.GetStyle().SetWidth(thickness);
    for (size_t p = 0; p < mCables.size(); ++p)
        UpdateCable(p);
}

int CableManager::ItemIndexOf(uint32_t inParamId)
{
    return DeclarativeUI::ItemIndexOf(*this, inParamId);
}

void CableManager::WriteItem(uint32_t inParamId, int inItem)
{
    const int32_t slot = GetParamIdxFromId(inParamId);
    if (slot < 0)
        return;
    auto& controller = GetParamControllerAt(static_cast<size_t>(slot));
    const int n = controller.GetItemCount();
    controller.SetValue(true, n > 1 ? static_cast<float>(inItem) / static_cast<float>(n - 1) : 0.0f);
}

juce::Point<int> CableManager::CentreOf(juce::Component& inJack) const
{
    return getLocalPoint(&inJack, juce::Point<int>(inJack.getWidth() / 2, inJack.getHeight() / 2));
}

void CableManager::RefreshIfMoved(JuceVelmoraLib::Cable& ioCable)
{
    const auto& points = ioCable.GetPoints();
    const auto& drawn = ioCable.GetStyle().GetPixelPoints();
    int moved = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const juce::Point<int> last = i < drawn.size() ? drawn[i] : juce::Point<int>();
        const auto x = static_cast<int>(points[i].mX + 0.5);
        const auto y = static_cast<int>(points[i].mY + 0.5);
        moved += static_cast<int>(std::sqrt(static_cast<double>(std::abs(x - last.x) + std::abs(y - last.y))));
        if (moved > 10 || i >= drawn.size())
        {
            ioCable.GetStyle().SetPoints(points);
            return;
        }
    }
}

void CableManager::UpdateCable(size_t inPosition)
{
    if (inPosition >= mCables.size() || mCables[inPosition] == nullptr || inPosition >= mParamIds.size())
        return;
    auto& cable = *mCables[inPosition];
    const int k = ItemIndexOf(mParamIds[inPosition]);
    CableInput* input = mInputs[inPosition];
    CableOutput* output =
        k >= 0 && static_cast<size_t>(k) < mOutputs.size() ? mOutputs[static_cast<size_t>(k)] : nullptr;
    // An item with no output jack shows no cable rather than reading past the jacks.
    if (k > mNoneIndex && input != nullptr && output != nullptr && input->isVisible() && output->isVisible())
    {
        const auto from = CentreOf(*input).toDouble();
        const auto to = CentreOf(*output).toDouble();
        cable.GetStyle().SetColour(output->mCableColour);
        auto& points = cable.GetPoints();
        if (!cable.GetStyle().isVisible())
            cable.Reset(from.x, from.y, to.x, to.y);
        else
        {
            points.front().mX = from.x;
            points.front().mY = from.y;
            points.back().mX = to.x;
            points.back().mY = to.y;
        }
        RefreshIfMoved(cable);
        cable.GetStyle().setVisible(true);
    }
    else
        cable.GetStyle().setVisible(false);
}

void CableManager::OnParamChanged(uint32_t inParamId)
{
    for (size_t p = 0; p < mParamIds.size(); ++p)
        if (mParamIds[p] == inParamId)
            UpdateCable(p);
}

void CableManager::onSmartComponentVisibilityChanged(SmartComponent* inComponent, bool inShowing)
{
    if (inShowing || !isShowing() || mParamIds.empty())
        return;
    const int32_t first = GetParamIdxFromId(mParamIds.front());
    if (first >= 0 && GetParamControllerAt(static_cast<size_t>(first)).IsControllerBusy())
        return;
    if (auto* input = dynamic_cast<CableInput*>(inComponent))
    {
        WriteItem(input->mParamId, mNoneIndex);
        return;
    }
    if (auto* output = dynamic_cast<CableOutput*>(inComponent))
    {
        const auto items = OutputItems();
        const auto item = std::find(items.begin(), items.end(), output->mTarget);
        if (item == items.end())
            return;
        const auto k = static_cast<int>(item - items.begin());
        for (const uint32_t id : mParamIds)
            if (ItemIndexOf(id) == k)
                WriteItem(id, mNoneIndex);
    }
}

void CableManager::timerCallback()
{
    const auto now = static_cast<int64_t>(juce::Time::getMillisecondCounterHiRes());
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool down = mods.isAnyMouseButtonDown();
    if (!down || (!mPhysics.mFingerActive && mDragMode != 0))
    {
        const auto pointer = getMouseXYRelative();
        mPhysics.mFingerX = pointer.x;
        mPhysics.mFingerY = pointer.y;
    }
    mMouseButtonDown = down;
    mCurrentCable.Step(now);
    RefreshIfMoved(mCurrentCable);
    for (auto& cable : mCables)
        if (cable != nullptr && cable->GetStyle().isShowing())
        {
            cable->Step(now);
            RefreshIfMoved(*cable);
        }
}

} // namespace Velmora::DeclarativeUI

namespace Velmora::DeclarativeUI {

int CableManager::InputPositionOf(const juce::Component* inComponent) const
{
    for (size_t p = 0; p < mInputs.size(); ++p)
        if (mInputs[p] != nullptr && mInputs[p] == inComponent)
            return static_cast<int>(p);
    return -1;
}

int CableManager::OutputIndexOf(const juce::Component* inComponent) const
{
    for (size_t k = 0; k < mOutputs.size(); ++k)
        if (mOutputs[k] != nullptr && mOutputs[k] == inComponent)
            return static_cast<int>(k);
    return -1;
}

juce::Component* CableManager::ComponentAt(juce::Point<int> inPoint)
{
    // The deepest component that takes the pointer there: the cables take none, so a jack below a
    // cable is found, and one covered by another widget is not.
    return getComponentAt(inPoint);
}

void CableManager::Highlight(bool inInputs, bool inOutputs)
{
    const auto mark = [](SmartComponent* ioJack, bool inOn)
    {
        if (ioJack == nullptr)
            return;
        ioJack->GetNormalDrawable().SetBorder(inOn);
        ioJack->repaint();
    };
    for (auto* jack : mInputs)
        mark(jack, inInputs);
    for (auto* jack : mOutputs)
        mark(jack, inOutputs);
}

void CableManager::StartCurrentCable(juce::Point<int> inFrom, juce::Point<int> inTo, juce::Colour inColour)
{
    mCurrentCable.GetStyle().SetColour(inColour);
    mCurrentCable.Reset(inFrom.x, inFrom.y, inTo.x, inTo.y);
    RefreshIfMoved(mCurrentCable);
}

void CableManager::CloseUndoTransaction()
{
    if (mUndoTransactionOpen && mUndo != nullptr)
        mUndo->EndTransaction(false);
    mUndoTransactionOpen = false;
    mUndo = nullptr;
}

void CableManager::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (!inEvent.mods.isRightButtonDown() && !inEvent.mods.isCtrlDown())
        return;
    if (const int p = InputPositionOf(inComponent); p >= 0)
        ShowInputMenu(*mInputs[static_cast<size_t>(p)], p);
    else if (const int k = OutputIndexOf(inComponent); k >= 0)
        ShowOutputMenu(*mOutputs[static_cast<size_t>(k)], k);
}

void CableManager::ShowInputMenu(CableInput& ioJack, int inPosition)
{
    const uint32_t id = mParamIds[static_cast<size_t>(inPosition)];
    const int current = ItemIndexOf(id);
    const auto items = GetParamItems(id);
    juce::PopupMenu menu;
    menu.addSectionHeader(ToJuceText(GetParamName(id)));
    for (const auto& sub : mOutputSubMenus)
    {
        juce::PopupMenu entries;
        bool ticked = false;
        for (const auto& entry : sub.mEntries)
        {
            const bool on = entry.mIndex == current;
            ticked = ticked || on;
            const std::string text = entry.mIndex >= 0 && static_cast<size_t>(entry.mIndex) < items.size()
                                         ? items[static_cast<size_t>(entry.mIndex)]
                                         : "";
            entries.addItem(entry.mIndex + 10, ToJuceText(text), entry.mEnabled, on);
        }
        menu.addSubMenu(ToJuceText(sub.mTitle), entries, sub.mEnabled, nullptr, ticked);
    }
    menu.addSeparator();
    if (current != ioJack.mNoneIndex)
        menu.addItem(2, "Remove Connection");
    if (ioJack.mBypassIndex != -1 && current == mNoneIndex)
        menu.addItem(1, "Bypass Default Connection");
    juce::Component::SafePointer<CableManager> self(this);
    juce::Component::SafePointer<CableInput> jack(&ioJack);
    JuceVelmoraLib::PickFromMenu(std::move(menu), juce::PopupMenu::Options().withTargetComponent(&ioJack),
                                 [self, jack, id](int inResult)
                                 {
                                     if (self == nullptr || jack == nullptr || inResult == 0)
                                         return;
                                     const int items = self->GetParamNbValues(id);
                                     int item = inResult - 10;
                                     if (inResult == 1)
                                         item = jack->mBypassIndex;
                                     else if (inResult == 2)
                                         // A jack without a none index of its own falls back to the bay's.
                                         item = jack->mNoneIndex >= 0 ? jack->mNoneIndex : self->mNoneIndex;
                                     if (item < 0 || (items > 0 && item >= items))
                                         return;
                                     self->WriteItem(id, item);
                                 });
}

void CableManager::ShowOutputMenu(CableOutput& ioJack, int inItem)
{
    const auto items = OutputItems();
    juce::PopupMenu menu;
    menu.addSectionHeader(
        ToJuceText(static_cast<size_t>(inItem) < items.size() ? items[static_cast<size_t>(inItem)] : ""));
    for (const auto& sub : mInputSubMenus)
    {
        juce::PopupMenu entries;
        for (const auto& entry : sub.mEntries)
            entries.addItem(entry.mIndex + 10,
                            ToJuceText(static_cast<size_t>(entry.mIndex) < mParamIds.size()
                                           ? GetParamName(mParamIds[static_cast<size_t>(entry.mIndex)])
                                           : std::string()),
                            entry.mEnabled, false);
        menu.addSubMenu(ToJuceText(sub.mTitle), entries, sub.mEnabled);
    }
    if (std::any_of(mParamIds.begin(), mParamIds.end(), [&](uint32_t inId) { return ItemIndexOf(inId) == inItem; }))
    {
        menu.addSeparator();
        menu.addItem(2, "Remove Connections");
    }
    juce::Component::SafePointer<CableManager> self(this);
    JuceVelmoraLib::PickFromMenu(std::move(menu), juce::PopupMenu::Options().withTargetComponent(&ioJack),
                                 [self, inItem](int inResult)
                                 {
                                     if (self == nullptr || inResult == 0)
                                         return;
                                     if (inResult == 2)
                                     {
                                         for (const uint32_t id : self->mParamIds)
                                             if (self->ItemIndexOf(id) == inItem)
                                                 self->WriteItem(id, self->mNoneIndex);
                                         return;
                                     }
                                     const int position = inResult - 10;
                                     if (position >= 0 && static_cast<size_t>(position) < self->mParamIds.size())
                                         self->WriteItem(self->mParamIds[static_cast<size_t>(position)], inItem);
                                 });
}

void CableManager::onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isRightButtonDown() || inEvent.mods.isCtrlDown())
        return;
    const juce::Point<int> at = inEvent.getEventRelativeTo(this).getPosition();
    Emit(StandardSignal::ComponentDraggedY, at.y);
    if (mDragMode != 0)
    {
        auto& points = mCurrentCable.GetPoints();
        const size_t n = points.size();
        if (n >= 2)
        {
            const double dx = at.x - points.back().mX;
            const double dy = at.y - points.back().mY;
            for (size_t i = 1; i + 1 < n; ++i)
            {
                points[i].mX += dx * static_cast<double>(i) / static_cast<double>(n - 1);
                points[i].mY += dy * static_cast<double>(i) / static_cast<double>(n - 1);
            }
            points.back().mX = at.x;
            points.back().mY = at.y;
        }
        RefreshIfMoved(mCurrentCable);
        return;
    }
    if (const int k = OutputIndexOf(inComponent); k >= 0)
    {
        mDragMode = 3;
        Highlight(true, false);
        StartCurrentCable(CentreOf(*mOutputs[static_cast<size_t>(k)]), at,
                          mOutputs[static_cast<size_t>(k)]->mCableColour);
    }
    else if (const int p = InputPositionOf(inComponent); p >= 0)
    {
        const uint32_t id = mParamIds[static_cast<size_t>(p)];
        mDragOutputIndex = ItemIndexOf(id);
        CableOutput* output = mDragOutputIndex >= 0 && static_cast<size_t>(mDragOutputIndex) < mOutputs.size()
                                  ? mOutputs[static_cast<size_t>(mDragOutputIndex)]
                                  : nullptr;
        const juce::Colour colour = output != nullptr ? output->mCableColour : juce::Colour();
        if (mNoneIndex < mDragOutputIndex && output != nullptr)
        {
            mDragMode = 2;
            StartCurrentCable(CentreOf(*output), at, colour);
            Highlight(true, false);
        }
        else
        {
            mDragMode = 1;
            StartCurrentCable(CentreOf(*mInputs[static_cast<size_t>(p)]), at, colour);
            Highlight(false, true);
        }
        if (!mUndoTransactionOpen)
        {
            auto* undo = UndoSystemOf(mGenerator);
            if (undo != nullptr && !undo->IsInTransaction())
            {
                undo->BeginTransaction("", 1);
                mUndo = undo;
                mUndoTransactionOpen = true;
            }
        }
        WriteItem(id, mNoneIndex);
    }
    else
        return;
    mCurrentCable.GetStyle().setVisible(true);
}

void CableManager::onSmartComponentMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    startTimer(25);
    if (mDragMode != 0)
    {
        const juce::Point<int> at = inEvent.getEventRelativeTo(this).getPosition();
        const juce::Component* target = ComponentAt(at);
        const int q = InputPositionOf(target);
        const int k = OutputIndexOf(target);
        if (mDragMode == 2 && q >= 0)
            WriteItem(mParamIds[static_cast<size_t>(q)], mDragOutputIndex);
        else if (mDragMode == 1 && k >= 0)
        {
            if (const int p = InputPositionOf(inComponent); p >= 0)
                WriteItem(mParamIds[static_cast<size_t>(p)], k);
        }
        else if (mDragMode == 3 && q >= 0)
        {
            if (const int pressed = OutputIndexOf(inComponent); pressed >= 0)
                WriteItem(mParamIds[static_cast<size_t>(q)], pressed);
        }
    }
    CloseUndoTransaction();
    Highlight(false, false);
    mCurrentCable.GetStyle().setVisible(false);
    mDragMode = 0;
}

} // namespace Velmora::DeclarativeUI
