#pragma once

// "windowresizerbutton" and "windowresizerbuttoncontrolled": toggle buttons that enlarge the root
// view by "width-resize" x "height-resize" GUI units while they are on and take the enlargement back
// when switched off. The height grows from the root view's wanted height, so switching on and off
// returns to it even when the display limited the real height meanwhile. Message thread only.

#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/status/IWindowResizer.h"

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

// The builder's window resizers: each is applied again after every resolution change of its builder
// (the new resolution restored the root view's base size). Resizers that went away are skipped.
void RegisterWindowResizer(const DeclarativeUI::UIBuilder& inBuilder, juce::Component& inResizer);
void ApplyWindowResizers(const DeclarativeUI::UIBuilder& inBuilder);

// Resizes the root view of a component's tree by the sign (+1 enlarge, -1 shrink back); false when
// the tree has no root view yet.
bool ResizeRootView(DeclarativeUI::SmartComponent& inComponent, const ResizerAttributes& inSizes, int inSign);

// One implementation over the plain and the parameter-bound button.
template <class ButtonType>
class WindowResizerButtonOf : public ButtonType, public DeclarativeUI::ISmartComponentListener, public IWindowResizer
{
public:
    template <class... Args>
    explicit WindowResizerButtonOf(const std::string& inName, Args&&... inArgs)
        : ButtonType(inName, std::forward<Args>(inArgs)...), ISmartComponentListener(inName)
    {
    }
    ~WindowResizerButtonOf() override
    {
        stopTimer();
        ButtonType::RemoveListener(static_cast<ISmartComponentListener*>(this));
    }

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override
    {
        ButtonType::InitAfterAllGUILoaded(ioShared);
        ButtonType::AddListener(static_cast<ISmartComponentListener*>(this));
        ApplyIfToggled();
    }
    void ApplyIfToggled() override
    {
        if (ButtonType::IsToggled())
            Resize(+1);
    }
    void timerCallback() override
    {
        if (!mPending)
        {
            stopTimer();
            return;
        }
        if (Resize(ButtonType::IsToggled() ? +1 : -1))
            stopTimer();
    }
    void onSmartComponentToggled(DeclarativeUI::SmartComponent* inComponent) override
    {
        if (inComponent == this)
            Resize(ButtonType::IsToggled() ? +1 : -1);
    }
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    // Waits for the root view when there is none yet.
    bool Resize(int inSign)
    {
        if (ResizeRootView(*this, *this, inSign))
        {
            mPending = false;
            return true;
        }
        mPending = true;
        startTimer(kRetryMs);
        return false;
    }
};

class WindowResizerButton : public WindowResizerButtonOf<Button>
{
public:
    WindowResizerButton(const std::string& inName, bool inToggleable) : WindowResizerButtonOf(inName, inToggleable) {}
    static std::unique_ptr<WindowResizerButton> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared);
};

class WindowResizerButtonControlled : public WindowResizerButtonOf<ButtonControlled>
{
public:
    WindowResizerButtonControlled(const std::string& inName, bool inToggleable,
                                  DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
        : WindowResizerButtonOf(inName, inToggleable, inGenerator, inParamId)
    {
    }
    static std::unique_ptr<WindowResizerButtonControlled> Create(const rapidxml::xml_node<>& inNode,
                                                                 const std::string& inName,
                                                                 IMidiAssignmentManager* inMidiManager,
                                                                 DeclarativeUI::SShared& ioShared);
};

} // namespace Velmora::JuceVelmoraLib
