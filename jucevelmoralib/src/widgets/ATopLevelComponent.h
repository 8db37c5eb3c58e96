#pragma once

// What opens above the editor's panels ("toplevel"): hidden until shown, it covers its parent with a
// transparent panel that may darken it and catches clicks outside, stays above its siblings, takes
// the keyboard focus and gives it back when hidden, and sits centred in its parent or against a
// reference component. `AWindow` ("window") adds a title bar with a close button. Every popup
// derives from it. Message thread only.

#include "jucevelmoralib/src/declarative/ReferencePosition.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class Button;

class ATopLevelComponent : public OpenGLRenderedSmartComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::ReferencePositionHandler
{
public:
    using XmlNode = rapidxml::xml_node<>;

    // Behaviour flags.
    static constexpr uint8_t kCloseOnClick = 1;
    static constexpr uint8_t kCloseOnEscape = 2;
    static constexpr uint8_t kDarkeningParent = 8;
    static constexpr uint8_t kCenterOnOpening = 16;
    static constexpr uint8_t kCaptureAllKeys = 32;
    static constexpr std::string_view kPanelSuffix = "_TransparentPanel";

    ATopLevelComponent(const std::string& inName, int inFlags);
    ~ATopLevelComponent() override;

    // The creator of "toplevel".
    static std::unique_ptr<ATopLevelComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                      DeclarativeUI::SShared& ioShared);
    // A component of a class built from its name, then set up from the node as every top-level
    // component is.
    template <class T>
    static std::unique_ptr<T> MakeFromXML(const XmlNode& inNode, const std::string& inName,
                                          DeclarativeUI::SShared& ioShared)
    {
        auto component = std::make_unique<T>(inName);
        component->InitFromXML(inNode, inName, ioShared);
        return component;
    }
    // The top-level set-up from the node: flags, darkening colour, the reference position.
    virtual void InitFromXML(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);

    bool keyPressed(const juce::KeyPress& inKey) override;
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    // Once the children are built: the parent found (it must be a smart component), the panel added.
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    virtual void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void Show() override;
    void Hide() override;
    // Centred in the parent, or at the reference position; otherwise left where it is.
    void UpdatePosition();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inSender, const juce::MouseEvent& inEvent) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* inSender) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inSender) override;

    uint8_t GetFlags() const noexcept { return mFlags; }
    void SetFlags(uint8_t inFlags) noexcept { mFlags = inFlags; }
    bool HasFlag(uint8_t inFlag) const noexcept { return (mFlags & inFlag) != 0; }
    juce::Colour GetDarkeningColour() const noexcept { return mDarkeningColour; }
    DeclarativeUI::SmartComponent& GetTransparentPanel() noexcept { return mTransparentPanel; }
    DeclarativeUI::SmartComponent* GetParentSmartComponent() const noexcept { return mParentComponent; }
    DeclarativeUI::SmartComponent* GetFocusToRestore() const noexcept { return mFocusToRestore; }
    bool IsTransparentOverlayDisabled() const noexcept { return mDisableTransparentOverlay; }
    const DeclarativeUI::ReferencePosition& GetXmlReferencePosition() const noexcept { return mXmlReferencePosition; }

protected:
    // The component's own click handling; subclasses that route clicks elsewhere replace it.
    virtual void OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender);
    // The slot body of "SetReferencePosition".
    void SetReferenceComponent(const std::string& inName);

private:
    // The panel over the parent: its overlay colour darkens the page under the OpenGL renderer,
    // which lays it over the children, and under the software one, where it paints it itself.
    class TransparentPanel : public DeclarativeUI::SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        void PaintBackground(juce::Graphics& ioGraphics) override;
    };

    void ForgetFocusToRestore();
    bool IsXmlReference(const DeclarativeUI::SmartComponent* inComponent) const;

    std::unique_ptr<boost::signals2::signal<void()>> mOpenFinished;
    TransparentPanel mTransparentPanel;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    DeclarativeUI::SmartComponent* mFocusToRestore = nullptr;
    uint8_t mFlags;
    juce::Colour mDarkeningColour{0x80000000u};
    bool mDisableTransparentOverlay = false;
    DeclarativeUI::ReferencePosition mXmlReferencePosition;
};

// A top-level component with a title bar: a band with the title and a close button (U+E905 of the
// skin's glyph font).
class AWindow : public ATopLevelComponent
{
public:
    struct AWindowAttributes
    {
        std::string mWindowTitle;
        int32_t mTitleHeight = 26;
        bool mShowCloseButton = true;
        juce::Colour mTitleBgColour;
        juce::Colour mTitleTextColour;
        juce::Colour mCloseButtonHoverColour{0x00FFFFFFu};
        juce::Colour mTitleSeparatorColour;
        float mTitleTextX = -1.0f;
        int32_t mCloseButtonSize = 0;

        // The defaults, the colours from the skin.
        AWindowAttributes();
        // The node's window attributes ("window-title" required) over the defaults.
        static AWindowAttributes FromXML(const XmlNode& inNode, const std::string& inName,
                                         DeclarativeUI::SShared& ioShared);
    };

    AWindow(const std::string& inName, const AWindowAttributes& inAttributes);
    ~AWindow() override;

    // The creator of "window".
    static std::unique_ptr<AWindow> Create(const XmlNode& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared);

    void UpdateAfterChildrenLoading() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    Button& GetCloseButton() noexcept { return *mCloseButton; }
    const AWindowAttributes& GetAttributes() const noexcept { return mAttributes; }
    float GetTitleRatio() const noexcept { return mTitleRatio; }

protected:
    void OnTopLevelClicked(DeclarativeUI::SmartComponent* inSender) override;

private:
    AWindowAttributes mAttributes;
    float mTitleRatio = 0.0f;
    Button* mCloseButton = nullptr;
    // Until the child list takes it over once the children are built.
    std::unique_ptr<Button> mPendingCloseButton;
};

} // namespace Velmora::JuceVelmoraLib
