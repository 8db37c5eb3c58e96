#include "jucevelmoralib/src/widgets/buttons/IButton.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <cmath>
#include <functional>
#include <set>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/buttons/IButton.cpp"

namespace Velmora::JuceVelmoraLib {

IButton::IButton(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds)
    : ButtonBase(inName), IViewControlled(inGenerator, inParamIds, this)
{
    SetPaintsOwnDisabledLook();
    // An on look needs only what differs from the off look.
    mActive.SetParent(static_cast<ADrawable*>(this));
    mHoverActive.SetParent(&mActive);
    mDisableActive.SetParent(&mActive);
    for (ADrawable* drawable : {&mActive, &mHoverActive, &mDisableActive})
        drawable->SetRepaintHandler(this);
}

IButton::~IButton() = default;

void IButton::SetToggled(bool inOn)
{
    if (inOn == mToggled)
        return;
    mToggled = inOn;
    if (HasParameter() && !mUpdatingFromParam)
    {
        // One host gesture per write: a host records automation only inside one.
        DeclarativeUI::IParameterController& controller = GetParamController();
        const float value = GetValueForState(inOn);
        controller.BeginEdit();
        SetValue(value, true);
        controller.EndEdit();
    }
    if (mStateChanged != nullptr)
        (*mStateChanged)(inOn ? 1 : 0);
    if (auto& signal = inOn ? mToggledOn : mToggledOff; signal != nullptr)
        (*signal)();
    for (DeclarativeUI::ISmartComponentListener* listener :
         std::set<DeclarativeUI::ISmartComponentListener*>(GetListeners()))
        listener->onSmartComponentToggled(this);
    RepaintPaintArea();
}

void IButton::UpdateFromParam(uint32_t inParamId)
{
    if (!HasParameter())
        return;
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{mUpdatingFromParam};
    mUpdatingFromParam = true;
    SetToggled(GetStateFromParameter(inParamId));
}

float IButton::GetValueForState(bool inState)
{
    return inState != mInvert ? mActiveValue : mInactiveValue;
}

bool IButton::GetStateFromParameter(uint32_t inParamId)
{
    const DeclarativeUI::IParameterController& controller = GetParamController(inParamId);
    const float value = controller.GetValue();
    // Single precision does not give index × (1 / (n − 1)) back exactly: compare indices, read as
    // every view reads a discrete value.
    if (mActiveIndex >= 0 && controller.IsDiscrete() && controller.GetItemCount() > 1)
        return (DeclarativeUI::DiscreteIndexOf(value, controller.GetItemCount()) == mActiveIndex) != mInvert;
    return (value == mActiveValue) != mInvert;
}

void IButton::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
{
    if (inNode == nullptr)
        return;
    const WidgetAttributeReader reader(*inNode, ioShared);
    mMonostable = reader.Flag("monostable", mMonostable);
    SetTriggeredOnMouseDown(reader.Flag("trig-on-mouse-down", false));
    const std::string name = getName().toStdString();
    if (HasParameter())
    {
        mInvert = reader.Flag("invert", mInvert);
        if (IsParamDiscrete())
        {
            const int32_t last = GetParamNbValues() - 1;
            if (last <= 0)
            {
                mActiveValue = mInactiveValue = 0.0f;
                mActiveIndex = mInactiveIndex = 0;
            }
            else
            {
                mActiveIndex = reader.Integer("active-discrete-value", last);
                mInactiveIndex = reader.Integer("inactive-discrete-value", 0);
                const float step = 1.0f / static_cast<float>(last);
                mActiveValue = static_cast<float>(mActiveIndex) * step;
                mInactiveValue = static_cast<float>(mInactiveIndex) * step;
            }
        }
        else
        {
            mActiveIndex = mInactiveIndex = -1;
            mActiveValue = reader.Number("active-value", mActiveValue);
            mInactiveValue = reader.Number("inactive-value", mInactiveValue);
        }
        if (mActiveValue == mInactiveValue)
            VELMORA_THROW_FILE("[IButton] " + name + ": active-value and inactive-value cannot be the same.");
    }
    const std::pair<const char*, ADrawable*> looks[] = {
        {"active-", &mActive}, {"hover-active-", &mHoverActive}, {"disable-active-", &mDisableActive}};
    for (const auto& [prefix, drawable] : looks)
        if (XMLUtils::HasAttributeStartingWith(prefix, inNode, inStyle))
            drawable->InitFromXML(inNode, inStyle, ioShared, prefix, false);
    for (const char* image : {"active-bg-image", "disable-active-bg-image", "hover-active-bg-image"})
    {
        const std::string path = reader.Text(image);
        if (!path.empty() && !SetImageAttribute(image, path, true))
            VELMORA_THROW_FILE("Can't find image " + path + " for component " + name);
    }
    if (IsAlphaHitTested(*this) && GetImageAttribute("active-bg-image").empty())
        SetAlphaHitTested(*this, false);
    if (const ComponentFXStack* stack = GetFXStack())
    {
        const auto& effects = stack->GetEffects();
        mFxOff.resize(effects.size());
        mFxOn.resize(effects.size());
        for (size_t i = 0; i < effects.size(); ++i)
        {
            mFxOff[i] = effects[i]->IsOn() ? 1 : 0;
            mFxOn[i] = reader.Flag("active-fx" + std::to_string(i + 1) + "-on", mFxOff[i] != 0) ? 1 : 0;
        }
    }
}

void IButton::Emit(bool inWithState)
{
    if (inWithState && mStateChanged != nullptr)
        (*mStateChanged)(mToggled ? 1 : 0);
    if (auto& signal = mToggled ? mToggledOn : mToggledOff; signal != nullptr)
        (*signal)();
}

void IButton::InitAfterBuild()
{
    if (HasParameter())
        UpdateFromParam(GetMainParamId());
}

void IButton::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    Emit(true);
}

// ---- Mouse ----

void IButton::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (ReactsToMouse())
        SmartComponent::mouseEnter(inEvent);
}

void IButton::mouseExit(const juce::MouseEvent& inEvent)
{
    if (ReactsToMouse())
        SmartComponent::mouseExit(inEvent);
}

void IButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!ReactsToMouse())
        return;
    if (HasParameter())
    {
        const bool popup = inEvent.mods.isRightButtonDown() || inEvent.mods.isCtrlDown();
        mPressTaken = GetParamController().SelectForMidiLearn(popup, false);
        if (mPressTaken)
            return;
    }
    else if (mPressTaken)
    {
        return;
    }
    if (mMonostable)
        SetToggled(true);
    else if (mTriggerOnMouseDown)
        SetToggled(!mToggled);
    SmartComponent::mouseDown(inEvent);
}

void IButton::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!ReactsToMouse() || mPressTaken)
        return;
    if (mMonostable)
        SetToggled(false);
    else if (!mTriggerOnMouseDown)
        SetToggled(!mToggled);
    SmartComponent::mouseUp(inEvent);
}

bool IButton::hitTest(int inX, int inY)
{
    bool self = true;
    bool children = true;
    getInterceptsMouseClicks(self, children);
    if (!self && !JuceVelmoraLib::AChildTakesTheClick(*this, inX, inY))
        return false;
    if (!IsAlphaHitTested(*this))
        return true;
    const bool enabled = isEnabled();
    const auto registered = [this](const char* inName) { return !GetImageAttribute(inName).empty(); };
    std::string image = "bg-image";
    const ADrawable* drawable = this;
    if (mToggled)
    {
        drawable = enabled ? &mActive : &mDisableActive;
        const char* own = enabled ? "active-bg-image" : "disable-active-bg-image";
        if (registered(own))
            image = own;
    }
    else if (!enabled)
    {
        drawable = &GetDisableDrawable();
        if (registered("disable-bg-image"))
            image = "disable-bg-image";
    }
    if (const juce::Image picture = GetImage(image); picture.isValid())
    {
        if (getWidth() <= 0 || getHeight() <= 0)
            return false;
        const int x = static_cast<int>(static_cast<float>(inX) * picture.getWidth() / getWidth());
        const int y = static_cast<int>(static_cast<float>(inY) * picture.getHeight() / getHeight());
        return picture.getPixelAt(x, y).getFloatAlpha() >= AlphaHitTestThreshold(*this);
    }
    return drawable->GetBackground().GetColour().getAlpha() != 0;
}

// ---- Painting ----

void IButton::paint(juce::Graphics& ioGraphics)
{
    ApplyEffectSwitches();
    SmartComponent::paint(ioGraphics);
}

void IButton::ApplyEffectSwitches()
{
    ComponentFXStack* stack = GetFXStack();
    if (stack == nullptr)
        return;
    const auto& effects = stack->GetEffects();
    const std::vector<uint8_t>& switches = mToggled ? mFxOn : mFxOff;
    for (size_t i = 0; i < switches.size() && i < effects.size(); ++i)
    {
        const bool on = switches[i] != 0;
        if (on && !effects[i]->IsOn())
            effects[i]->DropCache();
        effects[i]->SetOn(on);
    }
}

void IButton::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const DeclarativeUI::MidiAssignable* record = GetLearnRecord(GetMainParamId());
    if (record == nullptr || !record->PaintOverlay(ioGraphics))
        return;
    // The button's shape: the background image's opaque pixels, else the current drawable's outline.
    const juce::Image image = GetImage(GetBackgroundImageAttributeName());
    if (HasOpaquePixel(image))
    {
        ioGraphics.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
        return;
    }
    const juce::Path outline = GetCurrentDrawable()->CreateShapePath().ToPath();
    if (!ioGraphics.isClipEmpty() && !outline.isEmpty())
        ioGraphics.fillPath(outline);
}

ADrawable* IButton::GetCurrentDrawable()
{
    if (!mToggled)
        return SmartComponent::GetCurrentDrawable();
    if (!isEnabled())
        return &mDisableActive;
    return IsHovered() ? &mHoverActive : &mActive;
}

std::string IButton::GetBackgroundImageAttributeName() const
{
    if (mToggled)
    {
        const auto registered = [this](const char* inName) { return !GetImageAttribute(inName).empty(); };
        if (!isEnabled() && registered("disable-active-bg-image"))
            return "disable-active-bg-image";
        if (IsHovered() && registered("hover-active-bg-image"))
            return "hover-active-bg-image";
        if (registered("active-bg-image"))
            return "active-bg-image";
    }
    return SmartComponent::GetBackgroundImageAttributeName();
}

// ---- Signals and slots ----

bool IButton::RegisterSignalImpl(const std::string& inName)
{
    // A signal asked for again is the same object: the registry keeps pointing at it.
    if (inName == "ToggleStateChanged")
    {
        if (mStateChanged == nullptr)
            mStateChanged = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(inName, DeclarativeUI::e_void_int, mStateChanged.get());
        return true;
    }
    if (inName == "ToggledOn" || inName == "ToggledOff")
    {
        auto& signal = inName == "ToggledOn" ? mToggledOn : mToggledOff;
        if (signal == nullptr)
            signal = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(inName, DeclarativeUI::e_void_void, signal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

bool IButton::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SwitchOn" || inName == "SwitchOff")
        RegisterSlot(inName, DeclarativeUI::e_void_void,
                     std::function<void()>([this, on = inName == "SwitchOn"] { SetToggled(on); }));
    else if (inName == "SetToggleState")
        RegisterSlot(inName, DeclarativeUI::e_void_int,
                     std::function<void(int)>([this](int inValue) { SetToggled(inValue > 0); }));
    else
        return SmartComponent::RegisterSlotImpl(inName);
    return true;
}

// ---- Attribute map ----

class IButtonAttributes
{
public:
    using Self = IButton;

    static AttributesMap Build(const AttributesMap& inParent)
    {
        const ADrawable drawable;
        AttributesMap map("ibutton", inParent);
        map.DefSubMap("active-", &Self::mActive, drawable.GetAttributesMap())
            .DefSubMap("hover-active-", &Self::mHoverActive, drawable.GetAttributesMap())
            .DefSubMap("disable-active-", &Self::mDisableActive, drawable.GetAttributesMap())
            .DefReadWrite("monostable", &Self::mMonostable, false)
            .DefImage("active-bg-image")
            .DefImage("hover-active-bg-image")
            .DefImage("disable-active-bg-image");
        map.Def(
            "trig-on-mouse-down", AttributeType::Bool, false,
            [](const AttributesHolder& inHolder)
            { return AttributeValue(AttributesMap::Cast<Self>(inHolder).IsTriggeredOnMouseDown()); },
            [](AttributesHolder& ioHolder, const AttributeValue& inValue)
            { AttributesMap::Cast<Self>(ioHolder).SetTriggeredOnMouseDown(AttributeCast<bool>(inValue)); });
        return map;
    }
};

const AttributesMap& IButton::GetAttributesMap() const
{
    static const AttributesMap sMap = IButtonAttributes::Build(SmartComponent::GetAttributesMap());
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
