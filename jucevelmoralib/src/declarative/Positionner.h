#pragma once

// Named layouts of components placed as fractions of their parent's size: the slot "UseLayout"
// (or a discrete parameter's value) selects one by its index in the order list and moves, shows or
// hides every component it names. Message thread only.

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

class Positionner : public ISmartComponentListener, public Slots, public IGuiLoadedListener
{
public:
    struct SLayoutComponent
    {
        std::string mName;
        juce::Component::SafePointer<SmartComponent> mComponent;
        float mX = 0.0f;
        float mY = 0.0f;
        bool mVisible = true;
    };
    struct SLayout
    {
        std::string mName;
        std::vector<SLayoutComponent> mComponents;
    };

    // A "positionner" node with "param" gives a PositionnerControlled.
    static std::unique_ptr<Positionner> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                               SShared& ioShared);
    // Throws "[Positionner] <name> - layout <item> not found" for an order item naming no layout.
    Positionner(const std::string& inName, std::vector<SLayout> inLayouts, std::vector<std::string> inOrder,
                SmartComponent* inParent, bool inOffersSlot = true);
    ~Positionner() override;

    // An index outside the order, or one naming no layout, does nothing.
    void ApplyLayout(int32_t inIndex);

    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void onAllGUILoaded() override {}

    const std::vector<SLayout>& GetLayouts() const noexcept { return mLayouts; }
    SmartComponent* GetParent() const noexcept { return mParent; }

protected:
    size_t GetOrderSize() const noexcept { return mOrder.size(); }

private:
    std::vector<SLayout> mLayouts;
    std::vector<std::string> mOrder;
    SmartComponent* mParent;
};

// Applies the layout of its discrete parameter's value index once the GUI is built, on every
// change of the parameter and every resize of the parent.
class PositionnerControlled : public Positionner, public IViewControlled
{
public:
    PositionnerControlled(const std::string& inName, IParameterControllerGenerator* inGenerator, uint32_t inParamId,
                          std::vector<SLayout> inLayouts, std::vector<std::string> inOrder, SmartComponent* inParent);

    void onSmartComponentResized(SmartComponent* inComponent) override;
    void onAllGUILoaded() override { ApplyParameterLayout(); }
    void OnParamChanged(uint32_t /*inParamId*/) override { ApplyParameterLayout(); }

private:
    void ApplyParameterLayout();
};

} // namespace Velmora::DeclarativeUI
