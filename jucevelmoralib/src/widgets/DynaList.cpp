#include "jucevelmoralib/src/widgets/DynaList.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/Wrappers.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/status/PollingStatusBars.h"
#include "jucevelmoralib/src/widgets/status/Spinner.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/DynaList.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

// A copy takes bounds that are already scaled; its record keeps them unscaled, so a scaled layout
// does not grow it again.
void RecordUnscaled(SmartComponent& ioParent, const SmartComponent& inChild)
{
    const double scale = ioParent.GetScale();
    if (scale <= 0.0)
        return;
    for (DeclarativeUI::ChildEntry& entry : ioParent.GetChildEntries())
        if (entry.mChild.get() == &inChild)
        {
            const juce::Rectangle<int> b = inChild.getBounds();
            entry.mUnscaled = {b.getX() / scale, b.getY() / scale, b.getWidth() / scale, b.getHeight() / scale};
        }
}

int ClampedInt(int64_t inValue)
{
    return static_cast<int>(
        std::clamp<int64_t>(inValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int ClampedHeight(int64_t inHeight)
{
    return std::max(1, ClampedInt(inHeight));
}

} // namespace

DynaList::~DynaList()
{
    mRows.clear();
}

DynaListAttributes DynaList::GetDynaListAttributes(const XmlNode& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(inNode, ioShared);
    const XmlNode* style = read.GetStyle();
    DynaListAttributes record;
    record.mTemplateComp = ioShared.BasicShared::SubstituteConstants(
        xml_tools::ValueOf(XMLUtils::RequireAttribute("template-comp", &inNode, style, inName)));
    record.mPadding = read.Integer("padding", 0);
    record.mInitialNbElem = read.Unsigned("initial-nb-elem", 0);
    record.mDisplay = read.Text("display", "vertical") == "grid" ? 1 : 0;
    if (const XmlNode* signals = inNode.first_node("signals"))
        UIBuilderUtils::ForEachNode(
            *signals, ioShared, "connect",
            [&](const XmlNode& inConnect)
            {
                const auto required = [&](std::string_view inAttribute)
                {
                    return ioShared.BasicShared::SubstituteConstants(
                        xml_tools::ValueOf(XMLUtils::RequireAttribute(inAttribute, &inConnect, nullptr, "connect")));
                };
                record.mConnections.push_back(
                    {required("src"), required("signal"), required("dest"), required("slot")});
            });
    return record;
}

std::unique_ptr<DynaList> DynaList::Create(const XmlNode& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared)
{
    DynaListAttributes record = GetDynaListAttributes(inNode, inName, ioShared);
    auto list = std::make_unique<DynaList>(inName);
    static_cast<DynaListAttributes&>(*list) = std::move(record);
    if (list->mDisplay == 0)
    {
        list->mFlexBox.flexDirection = juce::FlexBox::Direction::column;
        list->mFlexBox.justifyContent = juce::FlexBox::JustifyContent::spaceAround;
        list->mFlexBox.alignContent = juce::FlexBox::AlignContent::stretch;
        list->mFlexBox.alignItems = juce::FlexBox::AlignItems::stretch;
        list->mFullWidth = true;
    }
    else
        list->mFlexPlacement = false;
    return list;
}

const DeclarativeUI::SlotRow<DynaList> DynaList::kSlots[] = {
    {"Resize", &DynaList::ResizeSlot},
    {"EmplaceBack", &DynaList::EmplaceBack},
    {"DeleteBack", &DynaList::DeleteBackSlot},
};

bool DynaList::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || Flex::RegisterSlotImpl(inName);
}

// ---- Slots ----

// A row whose connections cannot be made throws to the slot's guard.
void DynaList::ResizeSlot(int inCount)
{
    Resize(static_cast<size_t>(std::max(inCount, 0)));
}

void DynaList::EmplaceBack()
{
    AddItem();
}

void DynaList::DeleteBackSlot()
{
    DeleteBack();
}

void DynaList::InitAfterBuild()
{
    const std::string name = getName().toStdString();
    mTemplate = GetChild(mTemplateComp, false);
    if (mTemplate == nullptr)
        VELMORA_THROW_FILE(name + ": can't find template_comp '" + mTemplateComp + "'. Must be a direct child of " +
                           name + ".");
    mTemplate->setVisible(false);
    Resize(static_cast<size_t>(mInitialNbElem));
}

void DynaList::RemoveLastRow()
{
    SmartComponent* row = mRows.back();
    mRows.pop_back();
    RemoveSmartChild(row->getName().toStdString());
}

void DynaList::Resize(size_t inCount)
{
    if (mRows.size() > inCount)
    {
        while (mRows.size() > inCount)
            RemoveLastRow();
        LayoutItems(mRows.empty() ? 0 : inCount - 1);
    }
    if (mRows.size() >= inCount)
        return;
    // One layout for the whole batch: laying out after each row is quadratic in the flex box.
    const size_t first = mRows.size();
    mBatching = true;
    try
    {
        while (mRows.size() < inCount)
            AddItem();
    }
    catch (...)
    {
        mBatching = false;
        throw;
    }
    mBatching = false;
    LayoutItems(first);
}

void DynaList::DeleteBack()
{
    if (!mRows.empty())
        RemoveLastRow();
    LayoutItems(mRows.empty() ? 0 : mRows.size() - 1);
}

SmartComponent* DynaList::FindInRow(SmartComponent& inRow, const std::string& inName)
{
    return inRow.getName().toStdString() == inName ? &inRow : inRow.GetChild(inName, true);
}

void DynaList::AddItem()
{
    if (mTemplate == nullptr)
        return;
    const size_t index = mRows.size();
    const std::string prefix = std::to_string(index);
    std::unique_ptr<SmartComponent> owned = CloneComponent(*mTemplate, prefix);
    SmartComponent* row = owned.get();
    row->setVisible(true);
    addAndMakeVisible(row);
    row->AddListener(this);
    AddSmartChild(std::move(owned));
    mRows.push_back(row);
    RecordUnscaled(*this, *row);
    row->InitAfterBuild();
    const std::string name = getName().toStdString();
    for (const DynaListConnection& connection : DynaListAttributes::mConnections)
    {
        SmartComponent* source = FindInRow(*row, prefix + connection.mSrc);
        if (source == nullptr)
            VELMORA_THROW_FILE(name + ": can't find signal src " + prefix + connection.mSrc);
        SmartComponent* destination = FindInRow(*row, prefix + connection.mDest);
        if (destination == nullptr)
            VELMORA_THROW_FILE(name + ": can't find signal dest " + prefix + connection.mDest);
        DeclarativeUI::SignalConnector(*source, *destination).CheckConnection(connection.mSignal, connection.mSlot);
    }
    if (!mBatching)
        LayoutItems(index);
}

std::unique_ptr<SmartComponent> DynaList::CreateCustomClone(SmartComponent& /*inTemplate*/,
                                                            const std::string& /*inName*/)
{
    return nullptr;
}

std::unique_ptr<SmartComponent> DynaList::CloneComponent(SmartComponent& inTemplate, const std::string& inPrefix)
{
    const std::string name = inPrefix + inTemplate.getName().toStdString();
    std::unique_ptr<SmartComponent> copy;
    bool plainFlex = false;
    if (auto* button = dynamic_cast<Button*>(&inTemplate))
        copy = std::make_unique<Button>(name, button->IsToggleable());
    else if (auto* shadower = dynamic_cast<Shadower*>(&inTemplate))
    {
        auto shadow = std::make_unique<Shadower>(name);
        shadow->CopyShadowFrom(*shadower);
        copy = std::move(shadow);
    }
    else if (dynamic_cast<ProgressBar*>(&inTemplate) != nullptr)
        copy = std::make_unique<ProgressBar>(name);
    else if (auto* spinner = dynamic_cast<Spinner*>(&inTemplate))
        copy = std::make_unique<Spinner>(
            name, spinner->GetSpeed() > 0.0 ? Spinner::kTurnConstant / (1000.0 * spinner->GetSpeed()) : 0.0);
    else if (dynamic_cast<DeclarativeUI::SmartComponentMouseGroup*>(&inTemplate) != nullptr)
        copy = std::make_unique<DeclarativeUI::SmartComponentMouseGroup>(name);
    else if (dynamic_cast<Flex*>(&inTemplate) != nullptr)
    {
        copy = std::make_unique<Flex>(name);
        plainFlex = true;
    }
    else
    {
        copy = CreateCustomClone(inTemplate, name);
        if (copy == nullptr)
            copy = std::make_unique<SmartComponent>(name);
    }
    copy->setBounds(inTemplate.getBounds());
    copy->CopyAttributesFrom(inTemplate);
    for (const auto& drawable : inTemplate.GetExtraDrawables())
        copy->AddExtraDrawable(CopyDrawable(drawable.get()));
    for (const DeclarativeUI::ChildEntry& entry : inTemplate.GetChildEntries())
    {
        if (entry.mChild == nullptr)
            continue;
        std::unique_ptr<SmartComponent> owned = CloneComponent(*entry.mChild, inPrefix);
        SmartComponent* child = owned.get();
        if (entry.mChild->isVisible())
            copy->addAndMakeVisible(child);
        else
            copy->addChildComponent(child);
        copy->AddSmartChild(std::move(owned));
        RecordUnscaled(*copy, *child);
        child->InitAfterBuild();
    }
    if (plainFlex)
    {
        DeclarativeUI::SShared empty(nullptr, 0);
        copy->InitAfterAllGUILoaded(empty);
    }
    return copy;
}

void DynaList::LayoutItems(size_t inFirst)
{
    // Before its children are built the list keeps its declared size, so the template fits in it.
    if (mTemplate == nullptr)
        return;
    const int pad = XMLUtils::TruncateToInt32(static_cast<float>(mPadding) * GetScale());
    if (inFirst == 0 && mRows.empty())
    {
        SetHeight(pad);
        return;
    }
    if (mLayingOutItems || inFirst >= mRows.size())
        return;
    mLayingOutItems = true;
    if (mDisplay == 1)
    {
        const int64_t tw = mTemplate != nullptr ? mTemplate->getWidth() : 0;
        int64_t x = pad;
        int64_t y = pad;
        const SmartComponent* previous = nullptr;
        if (inFirst > 0)
        {
            previous = mRows[inFirst - 1];
            y = previous->getY();
            x = previous->getX() + tw + pad;
        }
        for (size_t i = inFirst; i < mRows.size(); ++i)
        {
            SmartComponent* row = mRows[i];
            // A hidden row leaves no gap.
            if (!row->isVisible())
                continue;
            if (i != 0 && previous != nullptr && x + tw > getWidth())
            {
                x = pad;
                y = int64_t(previous->getY()) + pad + previous->getHeight();
            }
            const juce::Point<int> position(ClampedInt(x), ClampedInt(y));
            if (row->getPosition() != position)
                row->setTopLeftPosition(position);
            x = int64_t(row->getX()) + tw + pad;
            previous = row;
        }
        const SmartComponent* last = mRows.back();
        SetHeight(ClampedHeight(int64_t(pad) + last->getY() + last->getHeight()));
    }
    else
    {
        int64_t height = pad;
        for (const SmartComponent* row : mRows)
            if (row->isVisible())
                height += int64_t(pad) + row->getHeight();
        SetHeight(ClampedHeight(height));
        PerformLayout();
    }
    mLayingOutItems = false;
}

void DynaList::LayoutChildren()
{
    LayoutItems(0);
    UpdateDrawableBounds();
    if (GetIntSignal(DeclarativeUI::StandardSignal::HeightChanged) != nullptr)
        Emit(DeclarativeUI::StandardSignal::HeightChanged, getHeight());
    if (GetIntSignal(DeclarativeUI::StandardSignal::WidthChanged) != nullptr)
        Emit(DeclarativeUI::StandardSignal::WidthChanged, getWidth());
}

size_t DynaList::RowIndexOf(const SmartComponent* inComponent) const
{
    return static_cast<size_t>(std::find(mRows.begin(), mRows.end(), inComponent) - mRows.begin());
}

void DynaList::OnChildResized(SmartComponent* inChild)
{
    const size_t index = RowIndexOf(inChild);
    if (mLayingOutItems || IsLayingOut() || index == mRows.size())
        return;
    // A row resized from outside keeps that size through the flex layout.
    RecordUnscaled(*this, *inChild);
    LayoutItems(index);
}

void DynaList::onSmartComponentVisibilityChanged(SmartComponent* inChild, bool inShowing)
{
    const size_t index = RowIndexOf(inChild);
    if (index == mRows.size() || mIgnoreVisibleState)
    {
        Flex::onSmartComponentVisibilityChanged(inChild, inShowing);
        return;
    }
    StopAnimation();
    LayoutItems(index);
}

} // namespace Velmora::JuceVelmoraLib
