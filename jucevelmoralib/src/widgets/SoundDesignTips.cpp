#include "jucevelmoralib/src/widgets/SoundDesignTips.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/Highlightable.h"
#include "jucevelmoralib/src/widgets/SharedPopups.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

const std::vector<std::string>& MenuRoles()
{
    static const std::vector<std::string> sRoles = {"highlight-on", "highlight-edit", "highlight-hover"};
    return sRoles;
}

const std::vector<std::string>& ContainerRoles()
{
    static const std::vector<std::string> sRoles = {"highlight-on", "highlight-edit", "highlight-hover",
                                                    "highlighted-region"};
    return sRoles;
}

std::string WithoutEvery(std::string inText, std::string_view inPiece)
{
    for (size_t at = inText.find(inPiece); at != std::string::npos; at = inText.find(inPiece, at))
        inText.erase(at, inPiece.size());
    return inText;
}

bool Inside(juce::Point<int> inPoint, int inX0, int inY0, int inX1, int inY1)
{
    return inPoint.x >= inX0 && inPoint.x < inX1 && inPoint.y >= inY0 && inPoint.y < inY1;
}

} // namespace

// ---- HighlightMenu ----

HighlightMenu::HighlightMenu(const std::string& inName, bool inToggleable,
                             DeclarativeUI::IParameterControllerGenerator* inGenerator,
                             const DeclarativeUI::ParamAttributesWithExpectedNames& inParams, std::string inButtonName)
    : Button(inName, inToggleable),
      IViewControlledWithParamList(inGenerator, inParams, this),
      ISmartComponentListener(inName),
      mButtonName(std::move(inButtonName))
{
}

HighlightMenu::~HighlightMenu()
{
    if (mWatched != nullptr)
        mWatched->RemoveListener(this);
}

std::unique_ptr<HighlightMenu> HighlightMenu::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    // Bindings are checked first: an unknown title is the fault reported even when "button" is missing too.
    DeclarativeUI::IViewControlledWithParamList::BuildParamIdList(inName, MenuRoles(), params.mParamIds,
                                                                  params.mParamNames);
    const auto* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const std::string button = ioShared.BasicShared::SubstituteConstants(
        xml_tools::ValueOf(XMLUtils::RequireAttribute("button", &inNode, style)));
    auto menu = std::make_unique<HighlightMenu>(
        inName, toggle.mToggleable, ioShared.GetParameterControllerGenerator(),
        DeclarativeUI::ParamAttributesWithExpectedNames(std::move(params), MenuRoles()), button);
    for (size_t i = 0; i < MenuRoles().size(); ++i)
        menu->CheckRequiredParam(inName, i);
    menu->RegisterSignal("RemoveAll", DeclarativeUI::e_void_void, &menu->mRemoveAll);
    menu->SetToggleAttributes(toggle);
    return menu;
}

void HighlightMenu::mouseDown(const juce::MouseEvent& inEvent)
{
    Button::mouseDown(inEvent);
    ShowMenu();
}

void HighlightMenu::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    Button::InitAfterAllGUILoaded(ioShared);
    if (auto* watched = FindComponentAs<SmartComponent>(ioShared, mButtonName))
    {
        mWatched = watched;
        mWatched->AddListener(this);
    }
    mPopup = &GetRequiredComponentAs<MessagePopup>(ioShared, "MessagePopup");
}

void HighlightMenu::ShowMenu()
{
    const float on = Read(kOn);
    const float edit = Read(kEdit);
    juce::PopupMenu menu;
    menu.addSectionHeader("Sound Design Tips");
    menu.addItem(kShowTips, "Show Tips", true, IsOn(on));
    menu.addItem(kEditTips, "(Advanced) Edit Tips", true, IsOn(edit));
    menu.addSeparator();
    menu.addItem(kRemoveAll, "Remove All", true, false);
    juce::Component::SafePointer<HighlightMenu> self(this);
    PickFromMenu(std::move(menu), juce::PopupMenu::Options().withTargetComponent(this),
                 [self, on, edit](int inItem)
                 {
                     if (self != nullptr)
                         self->ApplyChoice(inItem, on, edit);
                 });
}

void HighlightMenu::ApplyChoice(int inItem, float inOn, float inEdit)
{
    switch (inItem)
    {
    case kShowTips:
        Write(kOn, IsOn(inOn) ? 0.0f : 1.0f);
        break;
    case kEditTips:
        if (IsOn(inEdit))
            Write(kEdit, 0.0f);
        else
        {
            // Editing switches the tips on.
            Write(kEdit, 1.0f);
            Write(kOn, 1.0f);
        }
        break;
    case kRemoveAll:
    {
        if (mPopup == nullptr)
            break;
        juce::Component::SafePointer<HighlightMenu> self(this);
        AskOkOrCancel(*mPopup, IMessagePopup::kDeleteKind, kRemoveAllQuestion,
                      [self]
                      {
                          if (self != nullptr)
                              self->mRemoveAll();
                      });
        break;
    }
    default:
        break;
    }
}

void HighlightMenu::SetHover(float inValue, int inDiscrete)
{
    Write(kHover, inValue);
    if (auto* signal = GetDiscreteSignal())
        (*signal)(inDiscrete);
}

void HighlightMenu::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == mWatched && mWatched != nullptr)
        Write(kHover, Read(kOn));
}

void HighlightMenu::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == mWatched && mWatched != nullptr)
        SetHover(1.0f, 1);
}

void HighlightMenu::onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == mWatched && mWatched != nullptr)
        SetHover(0.0f, 0);
}

void HighlightMenu::onSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mWatched)
        mWatched = nullptr;
}

// ---- HighlightOverlay ----

HighlightOverlay::HighlightOverlay(const std::string& inName, std::vector<std::string> inLedNames)
    : OpenGLRenderedSmartComponent(inName), mLedNames(std::move(inLedNames))
{
    mContainers.reserve(300);
}

HighlightOverlay::~HighlightOverlay() = default;

std::unique_ptr<HighlightOverlay> HighlightOverlay::Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    if (inName != kName)
        throw CException(std::string("highlight_overlay: must be named ") + kName, "HighlightOverlay", __LINE__);
    const std::string leds = WidgetAttributeReader(inNode, ioShared).Text("leds");
    // No "leds", or an empty one, means no LEDs.
    std::vector<std::string> names;
    if (!leds.empty())
        names = SplitString(leds, ",", SplitMode::WholeSeparator);
    return std::make_unique<HighlightOverlay>(inName, std::move(names));
}

void HighlightOverlay::Register(HighlightContainer& inContainer)
{
    mContainers.emplace_back(&inContainer);
}

void HighlightOverlay::Unregister(const HighlightContainer& inContainer)
{
    std::erase_if(mContainers,
                  [&](const auto& inEntry) { return inEntry == nullptr || inEntry.getComponent() == &inContainer; });
}

void HighlightOverlay::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    OpenGLRenderedSmartComponent::InitAfterAllGUILoaded(ioShared);
    mLeds.clear();
    for (const std::string& name : mLedNames)
        mLeds.emplace_back(&DeclarativeUI::GetRequiredComponent(ioShared, name, "highlight_overlay", {}));
}

void HighlightOverlay::CollectHoles(juce::RectangleList<int>& ioArea)
{
    for (const auto& container : mContainers)
        if (container != nullptr && container->IsRegionSet() && container->isShowing())
            ioArea.subtract(getLocalArea(container, container->getLocalBounds()));
    for (const auto& led : mLeds)
        if (led != nullptr && led->isShowing())
            ioArea.subtract(getLocalArea(led, led->getLocalBounds()));
}

void HighlightOverlay::PaintBackground(juce::Graphics& ioGraphics)
{
    juce::RectangleList<int> area;
    if (getWidth() > 0 && getHeight() > 0)
        area.add(getLocalBounds());
    CollectHoles(area);
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRectList(area);
}

void HighlightOverlay::Show()
{
    setAlwaysOnTop(true);
    setVisible(true);
}

void HighlightOverlay::Hide()
{
    setAlwaysOnTop(false);
    setVisible(false);
}

// ---- HighlightContainer ----

HighlightContainer::HighlightContainer(const std::string& inName,
                                       DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                       const DeclarativeUI::ParamAttributesWithExpectedNames& inParams,
                                       std::string inCompName, std::string inLabelName)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inParams, this),
      ISmartComponentListener(inName),
      mCompName(std::move(inCompName)),
      mLabelName(std::move(inLabelName)),
      mPendingEditButton(std::make_unique<Button>(inName + " Edit", true))
{
    mEditButton = mPendingEditButton.get();
    mEditButton->SetText(kEditGlyph);
    // The glyph has no fill: the whole rectangle takes the click.
    SetAlphaHitTested(*mEditButton, false);
    RefreshEditButtonLook();
}

HighlightContainer::~HighlightContainer()
{
    // The overlay and the desktop must not keep this container once it is gone.
    if (mGlobalListener)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    if (mOverlay != nullptr)
        mOverlay->Unregister(*this);
    ListenToDescendants(*this, false);
}

std::unique_ptr<HighlightContainer> HighlightContainer::Create(const rapidxml::xml_node<>& inNode,
                                                               const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string comp = reader.Has("comp") ? reader.Text("comp") : WithoutEvery(inName, " bg");
    const std::string label = reader.Has("label") ? reader.Text("label") : comp + " Text";
    auto container = std::make_unique<HighlightContainer>(
        inName, ioShared.GetParameterControllerGenerator(),
        DeclarativeUI::ParamAttributesWithExpectedNames(std::move(params), ContainerRoles()), comp, label);
    for (size_t i = 0; i < ContainerRoles().size(); ++i)
        container->CheckRequiredParam(inName, i);
    container->SetSpecificAttributes(inNode, ioShared);
    return container;
}

void HighlightContainer::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string name = getName().toStdString();
    if (const auto colour = reader.Colour("highlight-color"))
        mHighlightColour = *colour;
    if (const auto colour = reader.Colour("highlighted-bg-color"))
        mHighlightedBackground = *colour;
    const std::string method = reader.Text("highlight-method");
    if (method.empty() || method == "knob")
        mMethod = Method::kKnob;
    else if (method == "border")
        mMethod = Method::kBorder;
    else if (method == "none")
        mMethod = Method::kNone;
    else
        throw CException(name + ": highlight-method unknown: " + method, "HighlightContainer", __LINE__);
    const std::string labelMethod = reader.Text("label-highlight-method");
    if (labelMethod.empty() || labelMethod == "text-colour")
        mLabelMethod = LabelMethod::kTextColour;
    else if (labelMethod == "toggle")
        mLabelMethod = LabelMethod::kToggle;
    else if (labelMethod == "open-close")
        mLabelMethod = LabelMethod::kOpenClose;
    else
        throw CException(name + ": highlight-method unknown: " + labelMethod, "HighlightContainer", __LINE__);
    mHoverOnly = reader.Flag("hover-only", false);
    mEditX = reader.Integer("enable-x", -1);
    mEditY = reader.Integer("enable-y", -1);
    mEditW = reader.Integer("enable-w", -1);
    mEditH = reader.Integer("enable-h", -1);
    RefreshEditButtonLook();
    PlaceEditButton();

    const std::string tag = "highlightcontainer";
    SmartComponent* overlay = FindComponentAs<SmartComponent>(ioShared, HighlightOverlay::kName);
    if (overlay == nullptr)
        overlay = FindComponentAs<SmartComponent>(ioShared, "SD Tips Overlay");
    if (overlay == nullptr)
        throw CException(tag + ": can't find component \"" + HighlightOverlay::kName + "\"", "HighlightContainer",
                         __LINE__);
    auto* typed = dynamic_cast<HighlightOverlay*>(overlay);
    if (typed == nullptr)
        throw CException(tag + ": component \"" + HighlightOverlay::kName + "\" doesn't have the right type.",
                         "HighlightContainer", __LINE__);
    typed->Register(*this);
    mOverlay = typed;
}

juce::Rectangle<int> HighlightContainer::GetEditRectangle() const
{
    return {mEditX == -1 ? 6 : mEditX, mEditY == -1 ? 6 : mEditY, mEditW == -1 ? 24 : mEditW,
            mEditH == -1 ? 34 : mEditH};
}

void HighlightContainer::RefreshEditButtonLook()
{
    ToggleAttributes look;
    look.mActiveTextColour = mHighlightColour;
    look.mHoverTextColour = juce::Colour(0xFFFFFFFFu);
    mEditButton->SetToggleAttributes(look);
    const int alpha = std::min(255, static_cast<int>(std::lround(mHighlightColour.getAlpha() * 0.5)));
    mEditButton->SetTextColour(mHighlightColour.withAlpha(static_cast<uint8_t>(alpha)));
}

void HighlightContainer::PlaceEditButton()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;
    const juce::Rectangle<int> box = GetEditRectangle();
    mEditButton->setBounds(box);
    auto* look = dynamic_cast<BaseLookAndFeel*>(&getLookAndFeel());
    const juce::Font glyphs = look != nullptr ? look->GetGlyphFont() : juce::Font(15.0f);
    mEditButton->SetFont(glyphs, false);
    mEditButton->SetFontSize(1.2f * static_cast<float>(box.getHeight()));
    const float w = static_cast<float>(box.getWidth());
    const float h = static_cast<float>(box.getHeight());
    mEditButton->SetTextX(-w / 2.0f);
    mEditButton->SetTextY(-h / 2.0f);
    mEditButton->SetTextWidth(2.0f * w);
    mEditButton->SetTextHeight(2.0f * h);
    const double width = getWidth();
    const double height = getHeight();
    const double scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    for (auto& entry : GetChildEntries())
        if (entry.mChild.get() == mEditButton)
        {
            entry.mRelative = {box.getX() / width, box.getY() / height, box.getWidth() / width,
                               box.getHeight() / height};
            entry.mUnscaled = {box.getX() / scale, box.getY() / scale, box.getWidth() / scale, box.getHeight() / scale};
        }
}

void HighlightContainer::resized()
{
    SmartComponent::resized();
    PlaceEditButton();
}

bool HighlightContainer::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "HasHighlight")
    {
        if (mHasHighlight == nullptr)
            mHasHighlight = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal("HasHighlight", DeclarativeUI::e_void_int, mHasHighlight.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

bool HighlightContainer::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "RemoveHighlight")
    {
        RegisterSlot("RemoveHighlight", DeclarativeUI::e_void_void,
                     std::function<void()>(
                         [this]
                         {
                             WriteRegion(kNoRegion);
                             repaint();
                         }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

void HighlightContainer::InitAfterBuild()
{
    SmartComponent::InitAfterBuild();
    mComp = GetChild(mCompName, true);
    if (mComp == nullptr)
        throw CException("HighlightContainer: can't find component '" + mCompName + "'", "HighlightContainer",
                         __LINE__);
    if (mMethod == Method::kKnob)
    {
        mHighlightable = dynamic_cast<DeclarativeUI::Highlightable*>(mComp);
        if (mHighlightable == nullptr)
            throw CException("HighlightContainer: comp '" + mCompName + "' is not highlightable.", "HighlightContainer",
                             __LINE__);
        const uint32_t region = mHighlightable->GetHighlightParamId();
        SetParamIdAt(kRegion, region, false);
        UpdateFromParam(region);
    }
    else if (mMethod == Method::kBorder)
    {
        if (mComp->HasBorder())
            mCompNormalColour = mComp->GetBorderPart().GetColour();
        else
        {
            mComp->SetBorder(true);
            if (!mComp->GetBorderPart().HasThickness() || mComp->GetBorderPart().GetThickness() == 0.0f)
                // Two pixels on screen: the setter takes pixels and keeps them in the scale of the moment.
                mComp->GetBorderPart().SetThickness(2.0f);
            mComp->GetBorderPart().SetColour(juce::Colour(0x00FFFFFFu));
            mCompNormalColour = juce::Colour(0x00FFFFFFu);
        }
    }
    PlaceEditButton();
    RefreshEditButtonLook();
    if (mPendingEditButton != nullptr)
    {
        addChildComponent(mPendingEditButton.get());
        AddSmartChild(std::move(mPendingEditButton));
        mEditButton->setVisible(false);
        PlaceEditButton();
    }
    ListenToDescendants(*this, true);
}

void HighlightContainer::ListenToDescendants(SmartComponent& ioComponent, bool inListen)
{
    for (int i = 0; i < ioComponent.getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(ioComponent.getChildComponent(i)))
        {
            if (inListen)
                child->AddListener(this);
            else
                child->RemoveListener(this);
            ListenToDescendants(*child, inListen);
        }
}

void HighlightContainer::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    if (mLabelName.empty())
        return;
    mLabel = FindComponentAs<SmartComponent>(ioShared, mLabelName);
    if (mLabel == nullptr)
        return;
    auto* button = dynamic_cast<Button*>(mLabel.getComponent());
    mLabelNormalColour = button != nullptr ? button->GetTextColour(false) : mLabel->GetTextColour();
    ColourLabel(IsHighlighted());
}

void HighlightContainer::ColourLabel(bool inHighlighted)
{
    const juce::Colour colour = inHighlighted ? mHighlightColour : mLabelNormalColour;
    // A button label has a colour per toggle state: the tip changes the normal one, and a toggled
    // label keeps showing its on colour.
    if (auto* button = dynamic_cast<Button*>(mLabel.getComponent()))
        button->SetStateTextColour(false, colour);
    else
        mLabel->SetTextColour(colour);
}

HighlightContainer::Region HighlightContainer::ReadRegion()
{
    const auto data = GetParamController(GetParamIdFromIdx(kRegion)).GetDataValue();
    if (data.mData == nullptr || data.mSize != sizeof(float) * 2)
        return kNoRegion;
    float ends[2] = {};
    std::memcpy(ends, data.mData, sizeof(ends));
    return {ends[0], ends[1]};
}

bool HighlightContainer::IsRegionSet()
{
    const Region region = ReadRegion();
    return region.first != -1.0f || region.second != -1.0f;
}

bool HighlightContainer::IsEditing()
{
    return IsOn(Read(kEdit)) && (IsOn(Read(kOn)) || IsOn(Read(kHover)));
}

bool HighlightContainer::IsHighlighted()
{
    return IsRegionSet() && (IsOn(Read(kHover)) || (IsOn(Read(kOn)) && (!mHoverOnly || IsOn(Read(kEdit)))));
}

bool HighlightContainer::HasHighlight()
{
    return IsRegionSet() && (IsEditing() || Read(kHover) != 0.0f);
}

bool HighlightContainer::IsBackgroundShown()
{
    return Read(kHover) > 0.0f && IsRegionSet();
}

bool HighlightContainer::IsEditButtonVisible()
{
    return IsEditing() && (IsRegionSet() || mHovered);
}

void HighlightContainer::WriteRegion(Region inRegion)
{
    const float ends[2] = {inRegion.first, inRegion.second};
    SetDataOf(GetParamIdFromIdx(kRegion), ends, sizeof(ends), 1);
}

void HighlightContainer::UpdateFromParam(uint32_t inParamId)
{
    const bool on = inParamId == GetParamIdFromIdx(kOn);
    const bool hover = inParamId == GetParamIdFromIdx(kHover);
    const bool edit = inParamId == GetParamIdFromIdx(kEdit);
    const bool region = inParamId == GetParamIdFromIdx(kRegion);
    if (!on && !hover && !edit && !region)
        return;
    if (on || hover || edit)
        mHovered = false;
    UpdateBackground();
    UpdateEditButtonVisibility();
    if (region)
        mEditButton->SetToggled(IsRegionSet());
    if (!edit || mHoverOnly)
        UpdateDecorations();
    EmitHasHighlightIfChanged();
}

void HighlightContainer::EmitHasHighlightIfChanged()
{
    const bool has = HasHighlight();
    if (has == mHasHighlightState)
        return;
    mHasHighlightState = has;
    if (mHasHighlight != nullptr)
        (*mHasHighlight)(has ? 1 : 0);
}

void HighlightContainer::UpdateBackground()
{
    const bool shown = IsBackgroundShown();
    const juce::Colour fill = shown ? mHighlightedBackground : juce::Colour(0x00000000u);
    const ADrawable::Sides corners = shown ? 0 : ADrawable::kAllSides;
    if (!GetBackground().HasOwnColour() || GetBackground().GetColour() != fill)
        SetBackgroundColour(fill);
    if (GetRoundedCorners() != corners)
        SetRoundedCorners(corners);
    repaint();
}

void HighlightContainer::UpdateEditButtonVisibility()
{
    mEditButton->setVisible(IsEditButtonVisible());
    repaint();
}

void HighlightContainer::UpdateDecorations()
{
    const bool highlighted = IsHighlighted();
    if (mMethod == Method::kBorder && mComp != nullptr)
    {
        mComp->GetBorderPart().SetColour(highlighted ? mHighlightColour : mCompNormalColour);
        mComp->repaint();
    }
    if (mLabel == nullptr)
        return;
    switch (mLabelMethod)
    {
    case LabelMethod::kTextColour:
        ColourLabel(highlighted);
        break;
    case LabelMethod::kToggle:
        if (auto* button = dynamic_cast<Button*>(mLabel.getComponent()))
            button->SetToggled(highlighted);
        break;
    case LabelMethod::kOpenClose:
        mLabel->ShowIfPositive(highlighted ? 1 : 0);
        break;
    }
    if (mLabel != nullptr)
        mLabel->repaint();
}

void HighlightContainer::SetHovered(bool inHovered)
{
    if (inHovered == mHovered)
        return;
    mHovered = inHovered;
    if (inHovered && !mGlobalListener)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        mGlobalListener = true;
    }
    else if (!inHovered && mGlobalListener)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        mGlobalListener = false;
    }
    UpdateEditButtonVisibility();
}

void HighlightContainer::onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&)
{
    SetHovered(true);
}

void HighlightContainer::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent& inEvent)
{
    juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (auto* other = dynamic_cast<HighlightContainer*>(under); other != nullptr && other != this)
    {
        SetHovered(false);
        return;
    }
    const juce::Point<int> at = inEvent.getEventRelativeTo(this).getPosition();
    SetHovered(at.x >= 1 && at.x <= getWidth() - 2 && at.y >= 1 && at.y <= getHeight() - 2);
}

void HighlightContainer::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent != mEditButton)
        return;
    if (mEditButton->IsToggled())
    {
        if (mMethod == Method::kKnob && mHighlightable != nullptr)
        {
            mHighlightable->AddHighlight();
            return;
        }
        WriteRegion({0.0f, 1.0f});
    }
    else
        WriteRegion(kNoRegion);
    repaint();
}

void HighlightContainer::mouseEnter(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> at = inEvent.getPosition();
    SetHovered(mHovered ? Inside(at, 0, 0, getWidth(), getHeight()) : true);
    if (inEvent.eventComponent == this)
        SmartComponent::mouseEnter(inEvent);
}

void HighlightContainer::mouseExit(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> at = inEvent.getPosition();
    SetHovered(mHovered ? Inside(at, 0, 0, getWidth(), getHeight())
                        : Inside(at, 1, 1, 1 + std::max(getWidth() - 2, 0), 1 + std::max(getHeight() - 2, 0)));
    if (inEvent.eventComponent == this)
        SmartComponent::mouseExit(inEvent);
}

void HighlightContainer::mouseMove(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseMove(inEvent);
}

void HighlightContainer::mouseDown(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseDown(inEvent);
}

void HighlightContainer::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseDrag(inEvent);
}

void HighlightContainer::mouseUp(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseUp(inEvent);
}

void HighlightContainer::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent == this)
        SmartComponent::mouseDoubleClick(inEvent);
}

void HighlightContainer::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (inEvent.eventComponent == this)
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove(inEvent.getEventRelativeTo(parent), inWheel);
}

} // namespace Velmora::JuceVelmoraLib
