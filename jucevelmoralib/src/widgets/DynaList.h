#pragma once

// "dynalist": rows made at run time as copies of one template child, each component name preceded
// by the row's index ("3Row", "3Knob"), with the connections of its <signals> made inside every new
// row. Rows stack through the flex layout (vertical) or in a wrapping grid; the list's height follows
// them. Rows are added and removed at the end only, so a row's prefix never changes. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/widgets/Flex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct DynaListConnection
{
    std::string mSrc;
    std::string mSignal;
    std::string mDest;
    std::string mSlot;
};

struct DynaListAttributes
{
    int32_t mDisplay = 0; // 0 vertical stack, 1 grid
    int32_t mPadding = 0;
    std::string mTemplateComp;
    uint64_t mInitialNbElem = 0;
    std::vector<DynaListConnection> mConnections;
};

class DynaList : public DeclarativeUI::Flex, public DynaListAttributes
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;
    explicit DynaList(const std::string& inName) : Flex(inName) {}
    ~DynaList() override;

    static std::unique_ptr<DynaList> Create(const XmlNode& inNode, const std::string& inName,
                                            DeclarativeUI::SShared& ioShared);
    static DynaListAttributes GetDynaListAttributes(const XmlNode& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);

    bool RegisterSlotImpl(const std::string& inName) override;
    // Finds and hides the template, then makes the first rows.
    void InitAfterBuild() override;
    void LayoutChildren() override;
    // A row resized from outside lays the rows out again from it; the listener callback of a resize.
    void OnChildResized(SmartComponent* inChild);
    void onSmartComponentResized(SmartComponent* inChild) override { OnChildResized(inChild); }
    // A row shown or hidden lays the rows out again in the list's own display (a grid too).
    void onSmartComponentVisibilityChanged(SmartComponent* inChild, bool inShowing) override;

    // A copy of a template kind the list does not know; null makes a plain smart component.
    virtual std::unique_ptr<SmartComponent> CreateCustomClone(SmartComponent& inTemplate, const std::string& inName);

    void AddItem();
    void Resize(size_t inCount);
    void DeleteBack();
    void LayoutItems(size_t inFirst);
    std::unique_ptr<SmartComponent> CloneComponent(SmartComponent& inTemplate, const std::string& inPrefix);

    const std::vector<SmartComponent*>& GetRows() const noexcept { return mRows; }
    SmartComponent* GetTemplate() const noexcept { return mTemplate; }

private:
    // Slots, registered when a connection first asks for them.
    void ResizeSlot(int inCount);
    void EmplaceBack();
    void DeleteBackSlot();

    static const DeclarativeUI::SlotRow<DynaList> kSlots[];

    void RemoveLastRow();
    // The row's index, or the number of rows for another component.
    size_t RowIndexOf(const SmartComponent* inComponent) const;
    SmartComponent* FindInRow(SmartComponent& inRow, const std::string& inName);

    bool mLayingOutItems = false;
    bool mBatching = false;
    std::vector<SmartComponent*> mRows;
    SmartComponent* mTemplate = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
