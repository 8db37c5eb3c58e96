#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/IAccessibilityLayer.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

#include <algorithm>
#include <exception>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/ATopLevelComponent.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

// The fields a Hide takes back from the GUI XML (everything a position holds but its XML node).
void CopyPlacement(const DeclarativeUI::ReferencePosition& inFrom, DeclarativeUI::ReferencePosition& ioTo)
{
    ioTo.mChangePosition = inFrom.mChangePosition;
    ioTo.mReferences = inFrom.mReferences;
    ioTo.mReferenceName = inFrom.mReferenceName;
    ioTo.mAlignment = inFrom.mAlignment;
    ioTo.mPaddingX = inFrom.mPaddingX;
    ioTo.mPaddingY = inFrom.mPaddingY;
    ioTo.mX = inFrom.mX;
    ioTo.mY = inFrom.mY;
    ioTo.mReferenceNames = inFrom.mReferenceNames;
    ioTo.mExplicit = inFrom.mExplicit;
}

const juce::Colour kTransparentWhite{0x00FFFFFFu};

} // namespace

void ATopLevelComponent::TransparentPanel::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const JuceVelmoraLib::VelmoraContext* context = GetContext();
    const bool drawnByOpenGL = context != nullptr && context->mOpenGLContext != nullptr && context->mServesOpenGL;
    if (!drawnByOpenGL && GetOpenGLOverlayColour().getAlpha() != 0)
        ioGraphics.fillAll(GetOpenGLOverlayColour());
}

ATopLevelComponent::ATopLevelComponent(const std::string& inName, int inFlags)
    : OpenGLRenderedSmartComponent(inName),
      ISmartComponentListener(inName),
      mTransparentPanel(inName + std::string(kPanelSuffix)),
      mFlags(static_cast<uint8_t>(inFlags))
{
    // The panel reports its clicks on mouse down: the press outside is what closes.
    mTransparentPanel.SetClickOnMouseDown(true);
    mTransparentPanel.AddListener(this);
    setWantsKeyboardFocus(true);
}

ATopLevelComponent::~ATopLevelComponent()
{
    mTransparentPanel.RemoveListener(this);
    if (mParentComponent != nullptr)
        mParentComponent->RemoveListener(this);
}

std::unique_ptr<ATopLevelComponent> ATopLevelComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared)
{
    auto component = std::make_unique<ATopLevelComponent>(inName, kCenterOnOpening);
    component->InitFromXML(inNode, inName, ioShared);
    return component;
}

void ATopLevelComponent::InitFromXML(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    // A fixed order, whatever the document's: the darkening colour only counts once bit 3 is known.
    const auto flag = [&](std::string_view inAttribute, uint8_t inBit)
    {
        if (reader.Has(inAttribute))
            mFlags = reader.Flag(inAttribute, false) ? static_cast<uint8_t>(mFlags | inBit)
                                                     : static_cast<uint8_t>(mFlags & ~inBit);
    };
    flag("close-on-click", kCloseOnClick);
    flag("close-on-escape", kCloseOnEscape);
    flag("darkening-parent", kDarkeningParent);
    flag("center-on-opening", kCenterOnOpening);
    flag("capture-all-keys", kCaptureAllKeys);
    if (HasFlag(kDarkeningParent))
        if (const auto* colour = reader.Find("darkening-color"))
            mDarkeningColour = AColour::GetColourFromAttribute(colour, ioShared);
    const std::vector<std::string> containers =
        UIBuilderUtils::GetAttributeList(ioShared, "rf-container-ref", &inNode, reader.GetStyle(), ";");
    if (!containers.empty())
    {
        mXmlReferencePosition.mReferenceNames = containers;
        mXmlReferencePosition.InitFromXML(&inNode, reader.GetStyle(), inName, ioShared);
    }
    if (reader.Has("disable-transparent-overlay"))
        mDisableTransparentOverlay = reader.Flag("disable-transparent-overlay", false);
}

bool ATopLevelComponent::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "OpenFinished")
    {
        mOpenFinished = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal(inName, DeclarativeUI::e_void_void, mOpenFinished.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

bool ATopLevelComponent::RegisterSlotImpl(const std::string& inName)
{
    using DeclarativeUI::e_void_int;
    using DeclarativeUI::e_void_string;
    using DeclarativeUI::e_void_void;
    if (inName == "SetReferencePosition")
    {
        RegisterSlot(inName, e_void_string,
                     std::function<void(const std::string&)>([this](const std::string& inReference)
                                                             { SetReferenceComponent(inReference); }));
        return true;
    }
    // The description's open and close slots open and close the component as Show and Hide do: over
    // the transparent panel, which darkens the editor and takes the click that closes it.
    const auto openOrClose = [this](bool inOpen) { inOpen ? Show() : Hide(); };
    if (inName == "OpenComponent" || inName == "CloseComponent")
        RegisterSlot(inName, e_void_string,
                     std::function<void(const std::string&)>(
                         [openOrClose, open = inName == "OpenComponent"](const std::string&) { openOrClose(open); }));
    else if (inName == "OpenComponentVoid" || inName == "CloseComponentVoid")
        RegisterSlot(inName, e_void_void,
                     std::function<void()>([openOrClose, open = inName == "OpenComponentVoid"] { openOrClose(open); }));
    else if (inName == "OpenOrCloseVoid")
        RegisterSlot(inName, e_void_void, std::function<void()>([this, openOrClose] { openOrClose(!isVisible()); }));
    else if (inName == "OpenOrClose" || inName == "CloseOrOpen")
        RegisterSlot(inName, e_void_int,
                     std::function<void(int)>([openOrClose, open = inName == "OpenOrClose"](int inValue)
                                              { openOrClose((inValue > 0) == open); }));
    else
        return SmartComponent::RegisterSlotImpl(inName);
    return true;
}

void ATopLevelComponent::SetReferenceComponent(const std::string& inName)
{
    // A refused reference leaves the position as it was, not half computed.
    const DeclarativeUI::ReferencePosition before = mReferencePosition;
    mReferencePosition.mReferenceName = inName;
    try
    {
        mReferencePosition.InitRefPosition(*this);
    }
    catch (const std::exception& inError)
    {
        mReferencePosition = before;
        CLog::GetInstance().LogConcat("[ATopLevelComponent]", CLog::kError,
                                      "Can not set the reference position: ", inError.what());
        return;
    }
    UpdatePosition();
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    mParentComponent = dynamic_cast<SmartComponent*>(getParentComponent());
    // Where this build error has always been reported.
    constexpr int kParentTypeLine = 53;
    if (mParentComponent == nullptr)
        throw CException("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent",
                         VELMORA_LOCATION, kParentTypeLine);
    mParentComponent->AddListener(this);
    if (mDisableTransparentOverlay)
        return;
    mParentComponent->addChildComponent(mTransparentPanel, -1);
    mTransparentPanel.AttachToParentContext();
    mParentComponent->TriggerOpenGLRepaint();
}

void ATopLevelComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    if (!mXmlReferencePosition.mReferenceNames.empty())
    {
        SmartComponent* root = ioShared.GetRootView();
        for (const std::string& name : mXmlReferencePosition.mReferenceNames)
        {
            if (root == nullptr)
                VELMORA_THROW_FILE("[SmartComponent] Mandatory child " + name + " not found");
            SmartComponent* reference = root->GetRequiredChild(name, true);
            // A reference rebuilt away while this component lives must leave both positions.
            reference->AddListener(this);
            mXmlReferencePosition.mReferences[name] = reference;
            mXmlReferencePosition.mReferenceName = name;
        }
        CopyPlacement(mXmlReferencePosition, mReferencePosition);
    }
    if (!mReferencePosition.mReferences.empty() && mReferencePosition.mChangePosition)
        mReferencePosition.InitRefPosition(*this);
}

void ATopLevelComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    ResetRedrawRegion();
    if (isShowing())
        Show();
    else
        UpdatePosition();
}

void ATopLevelComponent::Show()
{
    if (mParentComponent == nullptr)
        return;
    // The focus owner to give the focus back to; the popup itself (a re-show while open) is not one.
    if (auto* focused = dynamic_cast<SmartComponent*>(juce::Component::getCurrentlyFocusedComponent());
        focused != nullptr && focused != this && !isParentOf(focused) && focused != &mTransparentPanel)
    {
        ForgetFocusToRestore();
        mFocusToRestore = focused;
        focused->AddListener(this);
    }
    mTransparentPanel.setBounds(mTransparentPanel.getX(), mTransparentPanel.getY(), mParentComponent->getWidth(),
                                mParentComponent->getHeight());
    mTransparentPanel.SetOpenGLOverlayColour(HasFlag(kDarkeningParent) ? mDarkeningColour : kTransparentWhite);
    mTransparentPanel.setVisible(true);
    setVisible(true);
    UpdatePosition();
    mTransparentPanel.toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    // Only a component on the screen can take the focus; headless builds have none.
    if (isShowing())
        grabKeyboardFocus();
    mParentComponent->TriggerOpenGLRepaint();
    if (mOpenFinished != nullptr)
        (*mOpenFinished)();
}

void ATopLevelComponent::Hide()
{
    mTransparentPanel.setVisible(false);
    setAlwaysOnTop(false);
    if (mFocusToRestore != nullptr)
    {
        SmartComponent* target = mFocusToRestore;
        ForgetFocusToRestore();
        if (target->isShowing())
            target->grabKeyboardFocus();
    }
    else if (DeclarativeUI::IAccessibilityLayer* layer = GetAccessibilityLayer())
    {
        if (SmartComponent* first = layer->FindFirstComponent(); first != nullptr && first->isShowing())
            first->grabKeyboardFocus();
    }
    setVisible(false);
    CopyPlacement(mXmlReferencePosition, mReferencePosition);
    if (mParentComponent != nullptr)
        mParentComponent->TriggerOpenGLRepaint();
}

void ATopLevelComponent::ForgetFocusToRestore()
{
    // The parent and the references are listened to for their own sake.
    if (mFocusToRestore != nullptr && mFocusToRestore != mParentComponent && !IsXmlReference(mFocusToRestore))
        mFocusToRestore->RemoveListener(this);
    mFocusToRestore = nullptr;
}

void ATopLevelComponent::UpdatePosition()
{
    if (!mReferencePosition.mReferences.empty())
    {
        const juce::Component* parent = getParentComponent();
        if (parent == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= 0)
            return;
        if (!mReferencePosition.mExplicit)
        {
            mReferencePosition.ComputeAlignedPosition(*this);
            mReferencePosition.mX /= static_cast<float>(parent->getWidth());
            mReferencePosition.mY /= static_cast<float>(parent->getHeight());
        }
        if (mReferencePosition.mChangePosition)
            setTopLeftPosition(static_cast<int>(static_cast<float>(parent->getWidth()) * mReferencePosition.mX),
                               static_cast<int>(static_cast<float>(parent->getHeight()) * mReferencePosition.mY));
        return;
    }
    if (HasFlag(kCenterOnOpening) && mParentComponent != nullptr)
    {
        setBounds(mParentComponent->getWidth() / 2 - getWidth() / 2,
                  mParentComponent->getHeight() / 2 - getHeight() / 2, getWidth(), getHeight());
        mTransparentPanel.setBounds(mTransparentPanel.getX(), mTransparentPanel.getY(), mParentComponent->getWidth(),
                                    mParentComponent->getHeight());
    }
}

bool ATopLevelComponent::keyPressed(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys mods = inKey.getModifiers();
    const bool anyModifier = mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
    if (inKey.getKeyCode() == juce::KeyPress::escapeKey && !anyModifier && HasFlag(kCloseOnEscape))
    {
        Hide();
        return true;
    }
    const bool handled = SmartComponent::keyPressed(inKey);
    return handled || HasFlag(kCaptureAllKeys);
}

void ATopLevelComponent::onSmartComponentClicked(SmartComponent* inSender, const juce::MouseEvent&)
{
    OnTopLevelClicked(inSender);
}

void ATopLevelComponent::OnTopLevelClicked(SmartComponent* inSender)
{
    if (inSender != &mTransparentPanel)
        return;
    CLog::GetInstance().LogConcat("gui", CLog::kInfo, "Click on transparent panel ",
                                  mTransparentPanel.getName().toStdString());
    if (HasFlag(kCloseOnClick))
        Hide();
}

void ATopLevelComponent::onSmartComponentResized(SmartComponent* inSender)
{
    if (inSender == mParentComponent)
        UpdatePosition();
}

void ATopLevelComponent::onSmartComponentDeleted(SmartComponent* inSender)
{
    if (inSender == mParentComponent)
        mParentComponent = nullptr;
    if (inSender == mFocusToRestore)
        mFocusToRestore = nullptr;
    const auto isSender = [inSender](const auto& inReference) { return inReference.second == inSender; };
    std::erase_if(mXmlReferencePosition.mReferences, isSender);
    std::erase_if(mReferencePosition.mReferences, isSender);
}

bool ATopLevelComponent::IsXmlReference(const SmartComponent* inComponent) const
{
    return std::any_of(mXmlReferencePosition.mReferences.begin(), mXmlReferencePosition.mReferences.end(),
                       [inComponent](const auto& inReference) { return inReference.second == inComponent; });
}

// ---- AWindow ----

AWindow::AWindowAttributes::AWindowAttributes()
{
    const AColour& colours = CSingleton<AColour>::GetInstance();
    mTitleBgColour = colours.GetColour("window-title-bg");
    mTitleTextColour = colours.GetColour("window-title-text");
    mTitleSeparatorColour = colours.GetColour("window-title-text-inactive");
}

AWindow::AWindowAttributes AWindow::AWindowAttributes::FromXML(const XmlNode& inNode, const std::string& inName,
                                                               DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    AWindowAttributes attributes;
    XMLUtils::RequireUtilitiesAttribute("window-title", &inNode, reader.GetStyle(), inName);
    attributes.mWindowTitle = reader.Text("window-title");
    attributes.mTitleHeight = reader.Integer("title-height", attributes.mTitleHeight);
    attributes.mShowCloseButton = reader.Flag("show-close-button", attributes.mShowCloseButton);
    const auto colour = [&](std::string_view inAttribute, juce::Colour& ioColour)
    {
        if (const auto value = reader.Colour(inAttribute))
            ioColour = *value;
    };
    colour("title-bg-color", attributes.mTitleBgColour);
    colour("title-text-color", attributes.mTitleTextColour);
    colour("title-separator-color", attributes.mTitleSeparatorColour);
    attributes.mTitleTextX = reader.Number("title-text-x", attributes.mTitleTextX);
    colour("close-button-hover-color", attributes.mCloseButtonHoverColour);
    attributes.mCloseButtonSize = reader.Integer("close-button-size", attributes.mCloseButtonSize);
    return attributes;
}

AWindow::AWindow(const std::string& inName, const AWindowAttributes& inAttributes)
    : ATopLevelComponent(inName, kCenterOnOpening), mAttributes(inAttributes)
{
    mPendingCloseButton = std::make_unique<Button>(inName + "_Close", false);
    mCloseButton = mPendingCloseButton.get();
    int side = mAttributes.mCloseButtonSize;
    if (side == 0)
        side = mAttributes.mTitleHeight < 51 ? 40 : mAttributes.mTitleHeight - 10;
    mCloseButton->setSize(side, side);
    mCloseButton->SetTextColour(mAttributes.mTitleTextColour);
    if (mAttributes.mTitleTextColour.getAlpha() != 0)
        mCloseButton->SetHoverTextColour(mAttributes.mCloseButtonHoverColour);
    mCloseButton->SetFont(CSingleton<ALookAndFeel>::GetInstance().GetGlyphFont(), false);
    mCloseButton->SetText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)).toStdString());
    mCloseButton->SetBackgroundColour(mAttributes.mTitleBgColour);
    mCloseButton->setVisible(mAttributes.mShowCloseButton);
    addChildComponent(*mCloseButton);
    mCloseButton->AddListener(this);
    SetBackgroundColour(CSingleton<AColour>::GetInstance().GetColour("window-bg"));
    RegisterSlotImpl("CloseOrOpenCloseButton");
}

AWindow::~AWindow()
{
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
}

std::unique_ptr<AWindow> AWindow::Create(const XmlNode& inNode, const std::string& inName,
                                         DeclarativeUI::SShared& ioShared)
{
    auto window = std::make_unique<AWindow>(inName, AWindowAttributes::FromXML(inNode, inName, ioShared));
    window->InitFromXML(inNode, inName, ioShared);
    return window;
}

bool AWindow::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "CloseOrOpenCloseButton")
    {
        RegisterSlot(inName, DeclarativeUI::e_void_int,
                     std::function<void(int)>([this](int inValue) { mCloseButton->setVisible(inValue == 0); }));
        return true;
    }
    return ATopLevelComponent::RegisterSlotImpl(inName);
}

void AWindow::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mCloseButton->SetRepaintHandler(this);
    mCloseButton->setVisible(mAttributes.mShowCloseButton);
    const auto& text = GetTextPart();
    const float height =
        (text.HasOwnFontSize() ? text.GetOwnFontSize() : 14.0f) * GetScale() / mCloseButton->GetScale();
    if (mCloseButton->GetFontSize() != height)
        mCloseButton->SetFontSize(height);
    SetAlphaHitTested(*mCloseButton, true);
    addChildComponent(*mCloseButton);
    const int margin = (mAttributes.mTitleHeight - mCloseButton->getHeight()) / 2;
    mCloseButton->setBounds(getWidth() - mCloseButton->getWidth() - margin, margin, mCloseButton->getWidth(),
                            mCloseButton->getHeight());
    if (mPendingCloseButton != nullptr)
        AddSmartChild(std::move(mPendingCloseButton));
    mTitleRatio =
        getHeight() > 0 ? static_cast<float>(mAttributes.mTitleHeight) / static_cast<float>(getHeight()) : 0.0f;
}

void AWindow::OnTopLevelClicked(SmartComponent* inSender)
{
    if (inSender == mCloseButton)
        Hide();
    else
        ATopLevelComponent::OnTopLevelClicked(inSender);
}

void AWindow::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const int titleHeight = static_cast<int>(static_cast<float>(getHeight()) * mTitleRatio);
    ioGraphics.setColour(mAttributes.mTitleBgColour);
    ioGraphics.fillRect(0, 0, getWidth(), titleHeight);
    if (mAttributes.mTitleSeparatorColour.getAlpha() != 0)
    {
        ioGraphics.setColour(mAttributes.mTitleSeparatorColour);
        ioGraphics.fillRect(juce::Rectangle<float>(16.0f, static_cast<float>(titleHeight),
                                                   static_cast<float>(getWidth()) - 32.0f, 1.0f));
    }
    ioGraphics.setColour(mAttributes.mTitleTextColour);
    ioGraphics.setFont(GetTextPart().GetScaledFont());
    if (mAttributes.mTitleTextX < 0.0f)
        ioGraphics.drawText(ToJuceText(mAttributes.mWindowTitle), 0, 0, getWidth(), titleHeight,
                            juce::Justification(36), false);
    else
    {
        const int x = static_cast<int>(GetScale() * mAttributes.mTitleTextX);
        ioGraphics.drawText(ToJuceText(mAttributes.mWindowTitle), x, 0, getWidth() - x, titleHeight,
                            juce::Justification(33), false);
    }
}

} // namespace Velmora::JuceVelmoraLib
