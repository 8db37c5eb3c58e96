#include "GUI/JucedViewComp.h"

#include "GUI/JucedBaseView.h"
#include "VST3/BaseController.h"
#include "VST3/HostDetection.h"

#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <algorithm>

namespace Velmora::WrapperLib {

const DeclarativeUI::SlotRow<JucedViewComp> JucedViewComp::kSlots[] = {
    {"OpenAudioSettings", &JucedViewComp::OpenAudioSettings},
    {"OpenAbout", &JucedViewComp::OpenAbout},
    {"OptimizeSize", &JucedViewComp::OptimizeSize},
    {"Automap", &JucedViewComp::Automap},
    {"FocusSearchBar", &JucedViewComp::FocusSearchBar},
    {"ZoomIn", &JucedViewComp::ZoomIn},
    {"ZoomOut", &JucedViewComp::ZoomOut},
};

JucedViewComp::JucedViewComp(const std::string& inName) : ViewComp(inName)
{
    using namespace DeclarativeUI;
    RegisterSignal<void(const std::string&)>("CurrentGuiVariation", e_void_string, &mCurrentGuiVariation);
    RegisterSignal<void()>("CurrentGuiBuildInvalid", e_void_void, &mCurrentGuiBuildInvalid);
    RegisterSignal<void(int)>("CurrentSlotEdited", e_void_int, &mCurrentSlotEdited);
    RegisterSignal<void()>("SlotLoaded", e_void_void, &mSlotLoaded);
    RegisterSignal<void()>("KeyPressedEchap", e_void_void, &mKeyPressedEscape);
    RegisterSignal<void(int)>("SetAudioSettingsEnabled", e_void_int, &mSetAudioSettingsEnabled);
    RegisterSignal<void()>("GuiLoaded", e_void_void, &mGuiLoaded);
    RegisterSignal<void(int)>("CanOptimizeSize", e_void_int, &mCanOptimizeSize);
    RegisterSignal<void()>("BaseViewLoaded", e_void_void, &mBaseViewLoaded);
    RegisterSignal<void(int)>("UpOrDownArrowKeyPressed", e_void_int, &mUpOrDownArrow);
    RegisterSignal<void(int)>("LeftOrRightArrowKeyPressed", e_void_int, &mLeftOrRightArrow);

    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void JucedViewComp::OpenAudioSettings()
{
    if (JucedBaseView* view = GetJucedBaseView())
        view->SendOpenAudioSettings();
}

void JucedViewComp::OpenAbout()
{
    if (JucedBaseView* view = GetJucedBaseView())
        view->OpenAboutBox();
}

void JucedViewComp::OptimizeSize()
{
    mFitHeightPending = true;
    UpdateSize();
}

void JucedViewComp::Automap()
{
    JucedBaseView* view = GetJucedBaseView();
    if (view != nullptr && view->GetBaseController() != nullptr)
        view->GetBaseController()->GetParamMappingMgr().LoadCurrentSlot(ChangeSource::kController, true, true, false,
                                                                        0);
}

void JucedViewComp::FocusSearchBar()
{
    if (JucedBaseView* view = GetJucedBaseView())
        view->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
}

void JucedViewComp::ZoomIn()
{
    JucedBaseView* view = GetJucedBaseView();
    if (view != nullptr && view->GetBuilder() != nullptr)
        view->GetBuilder()->SelectNextResolution();
}

void JucedViewComp::ZoomOut()
{
    JucedBaseView* view = GetJucedBaseView();
    if (view != nullptr && view->GetBuilder() != nullptr)
        view->GetBuilder()->SelectPreviousResolution();
}

JucedViewComp::~JucedViewComp()
{
    mSizeUpdater.reset();
}

JucedBaseView* JucedViewComp::GetJucedBaseView() const
{
    return dynamic_cast<JucedBaseView*>(GetBaseView());
}

bool JucedViewComp::IsScreenFitted() const
{
    const JucedBaseView* view = GetJucedBaseView();
    return view != nullptr && view->GetBuilder() != nullptr && view->GetBuilder()->GetShared().mVendorCallbackHost;
}

int JucedViewComp::GetMaximumHeight() const noexcept
{
    return GetRequestedHeight() > 0 ? GetRequestedHeight() : getHeight();
}

void JucedViewComp::SetBaseView(DeclarativeUI::BaseView* inBaseView)
{
    ViewComp::SetBaseView(inBaseView);
    if (GetJucedBaseView() != nullptr)
    {
        mSizeUpdater = std::make_unique<SizeUpdaterTimer>(*this);
        mSizeUpdater->Start(IsScreenFitted());
    }
    else
        mSizeUpdater.reset();
    if (inBaseView != nullptr)
        mBaseViewLoaded();
}

void JucedViewComp::EmitGuiVariation(const std::string& inVariation)
{
    mCurrentGuiVariation(inVariation.empty() ? std::string() : "images/instrument_splash/" + inVariation + ".jpg");
}

void JucedViewComp::PushSizeToBaseView()
{
    JucedBaseView* view = GetJucedBaseView();
    if (view == nullptr)
        return;
    view->SetSizeFollowsContent(true);
    view->setBounds(0, 0, getWidth(), getHeight());
    view->SetSizeFollowsContent(false);
}

void JucedViewComp::LayoutChildren()
{
    ViewComp::LayoutChildren();
    // A burst of layouts must not fight the poll: polling waits a second after the last one.
    if (mSizeUpdater != nullptr && IsScreenFitted())
        mSizeUpdater->PausePolling();
}

void JucedViewComp::UpdateSize()
{
    JucedBaseView* view = GetJucedBaseView();
    if (view != nullptr && IsScreenFitted())
    {
        const int available = std::max(GetDistanceToDisplayEdge(), 500);
        const int target = std::min(GetMaximumHeight(), available);
        if (target != mLastAvailableHeight)
            SetHeight(target);
        if (mLastAvailableHeight != available)
        {
            mLastAvailableHeight = available;
            repaint();
        }
    }
    if (view != nullptr)
    {
        const juce::Point<int> origin = localPointToGlobal(juce::Point<int>());
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(origin))
            if (static_cast<float>(display->scale) != mLastDisplayScale)
            {
                mLastDisplayScale = static_cast<float>(display->scale);
                view->UpdateForDisplayScale();
            }
    }
    const int usable = std::min(GetMaximumHeight(), GetDistanceToDisplayEdge());
    const bool grow = usable > getHeight();
    if (grow != mCanOptimize)
    {
        mCanOptimize = grow;
        mCanOptimizeSize(grow ? 1 : 0);
    }
    if (mFitHeightPending)
    {
        mFitHeightPending = false;
        setBounds(getX(), getY(), getWidth(), usable);
    }
    if (mRepaintOnUpdate)
        repaint();
}

int JucedViewComp::GetDistanceToDisplayEdge() const
{
    int minimum = static_cast<int>(1150.0f * GetScale());
    const JucedBaseView* view = GetJucedBaseView();
    if (view != nullptr && view->isVisible())
    {
        const juce::Point<int> origin = localPointToGlobal(juce::Point<int>());
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(origin);
        if (display == nullptr)
            return std::numeric_limits<int>::max();
        // In Logic the display's whole usable height counts.
        int distance = GetHostName() == kHostLogic ? display->userArea.getHeight()
                                                   : display->userArea.getBottom() - view->getScreenY();
        if (IsScreenFitted())
        {
            minimum = 0;
            distance -= 13;
        }
        return std::max(distance, minimum);
    }
    return std::max(SmartComponent::GetDistanceToDisplayEdge() - 22, minimum);
}

bool JucedViewComp::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        mUpOrDownArrow(code == juce::KeyPress::upKey ? 1 : 0);
        return true;
    }
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::leftKey)
    {
        mLeftOrRightArrow(code == juce::KeyPress::rightKey ? 1 : 0);
        return true;
    }
    return ViewComp::keyPressed(inKey);
}

void JucedViewComp::AttachRenderContext()
{
    // The next size update reacts to the display's scale again.
    mLastDisplayScale = 0.0f;
    ViewComp::AttachRenderContext();
}

} // namespace Velmora::WrapperLib
