// The combobox out of the GUI description: its creator, the attribute reader with the item-list
// grammars, the sub-menus and the attribute map.

#include "jucevelmoralib/src/widgets/combobox/Combobox.h"

#include "basictools/expression/ArithmeticExpression.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

// The decimal integer at the start of a text, as std::stoi reads it (leading blanks and a sign);
// std::stoi's own exception when no digit starts it or it does not fit.
int32_t LeadingInteger(std::string_view inText)
{
    return CNumber<int32_t>::Sto(inText);
}

} // namespace

class ComboboxAttributes
{
public:
    // The flags read before the item lists, read as they stand; the others are read in
    // SetComboboxAttributes and only declared here for the map.
    static const AttributeTable<Combobox>& Rows()
    {
        using C = Combobox;
        constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
        constexpr AttributeRowFlags kMap = AttributeRowFlags::MapOnly;
        const juce::Colour none(ComboboxView::kNoColour);
        static const AttributeTable<C> table{
            {"header", &C::mHeader, AttributeParse::Flag, true, kKeep},
            {"uses-icon", &C::mUsesIcon, AttributeParse::Flag, false, kKeep},
            // Read after the item lists.
            {"show-popup", &C::mShowPopup, AttributeParse::Flag, true, kMap},
            // Read only with an icon.
            {"bg-active-color", &C::mBgActiveColour, AttributeParse::Colour, none, kMap},
            // An empty name keeps the one before.
            {"header-name", &C::mHeaderName, AttributeParse::Text, "", kMap},
            // Read by the view.
            {"default-text", static_cast<std::string C::*>(&C::mDefaultText), AttributeParse::Text, "", kMap},
            // An expression over the double constants, cut to an integer.
            {"item-height", &C::mItemHeight, AttributeParse::Number, -1, kMap},
        };
        return table;
    }

    // The flags read after the item lists and sub-menus: until then the lists' own model updates
    // refresh the face whatever "update-selected-text" says.
    static const AttributeTable<Combobox>& LateRows()
    {
        using C = Combobox;
        constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
        constexpr AttributeRowFlags kXml = AttributeRowFlags::XmlOnly;
        static const AttributeTable<C> table{
            {"show-popup", &C::mShowPopup, AttributeParse::Flag, true, kKeep | kXml},
            {"update-selected-text", &C::mUpdateSelectedText, AttributeParse::Flag, true, kKeep | kXml},
            {"force-notify-param", &C::mForceNotifyParam, AttributeParse::Flag, false, kKeep | kXml},
            {"align-popup-right", &C::mAlignPopupRight, AttributeParse::Flag, false, kKeep | kXml},
        };
        return table;
    }

    static AttributesMap Build(const AttributesMap& inParent)
    {
        AttributesMap map("combobox", inParent);
        Rows().EnterInto(map);
        return map;
    }
};

std::vector<std::string> Combobox::ExpandDisplayOrder(const std::string& inValue, const char* inOrigin)
{
    const std::string prefix = "display-order " + inValue + " attribute on component " + getName().toStdString();
    const auto malformed = [&](const std::string& inTail) { throw CException(prefix + inTail, inOrigin, __LINE__); };
    const std::vector<std::string> pieces = SplitString(inValue, "_", SplitMode::AnyCharacter);
    const auto limit = static_cast<size_t>(std::max(ItemCount(), 0));
    const auto tooMany = [&] { malformed(" not well formed (idxVstX_idxVstY_...)"); };
    // Every range is read and checked before any is spelt out, so a malformed range is reported
    // as such even where an earlier one is too wide.
    std::vector<std::optional<std::pair<int32_t, int32_t>>> ranges;
    for (const std::string& piece : pieces)
    {
        const size_t dash = piece.find('-');
        if (dash == std::string::npos)
        {
            ranges.emplace_back();
            continue;
        }
        // A piece that is not a number throws std::stoi's exception, which goes on unchanged.
        const int32_t first = LeadingInteger(std::string_view(piece).substr(0, dash));
        const int32_t last = LeadingInteger(std::string_view(piece).substr(dash + 1));
        const std::string readBack = std::to_string(first) + "-" + std::to_string(last);
        if (std::find(pieces.begin(), pieces.end(), readBack) == pieces.end())
            malformed(" not well formed");
        ranges.emplace_back(std::in_place, first, last);
    }
    std::vector<std::string> expanded;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (!ranges[i])
        {
            expanded.push_back(pieces[i]);
            continue;
        }
        // A wide range fails once it passes the count, before it is spelt out in memory.
        for (int64_t index = ranges[i]->first; index <= ranges[i]->second; ++index)
        {
            if (expanded.size() >= limit)
                tooMany();
            expanded.push_back(std::to_string(index));
        }
    }
    if (expanded.size() > limit)
        tooMany();
    return expanded;
}

std::vector<int32_t> Combobox::ParseDisplayOrder(const std::string& inValue, const char* inOrigin)
{
    std::vector<int32_t> order;
    for (const std::string& piece : ExpandDisplayOrder(inValue, inOrigin))
    {
        order.push_back(LeadingInteger(piece));
    }
    return order;
}

void Combobox::AddSubMenu(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const int32_t count = ItemCount();
    for (const XmlNode* child = inNode.first_node("submenu"); child != nullptr; child = child->next_sibling("submenu"))
    {
        // A sub-menu reads its own attributes only.
        const AttributeReader reader(child, ioShared, false);
        if (!reader.Has("title") || !reader.Has("display-order"))
            continue;
        const std::string title = reader.Text("title");
        const std::string order = reader.Text("display-order");
        if (title.empty() || order.empty())
            continue;
        const std::string prefix = "display-order " + order + " attribute on component " + getName().toStdString() +
                                   " out of order for indexParam ";
        SubMenu menu{title, {}, true};
        // Each piece is read as its turn comes: a full display fails at the first one, whatever follows.
        for (const std::string& piece : ExpandDisplayOrder(order, "AddSubMenu"))
        {
            const int32_t value = LeadingInteger(piece);
            if (mNbDisplayedItems >= static_cast<uint32_t>(std::max(count, 0)))
                throw CException(prefix + std::to_string(mNbDisplayedItems), "AddSubMenu", __LINE__);
            if (value < 0 || value >= count)
                throw CException(prefix + std::to_string(value), "AddSubMenu", __LINE__);
            const auto display = static_cast<int32_t>(mNbDisplayedItems);
            menu.mDisplayIndices.push_back(display);
            mParamToDisplay[static_cast<size_t>(value)] = display;
            mDisplayToParam[static_cast<size_t>(display)] = value;
            ++mNbDisplayedItems;
        }
        mSubMenus.push_back(std::move(menu));
    }
}

std::unique_ptr<Combobox> Combobox::Create(const XmlNode& inNode, const std::string& inName,
                                           IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const auto titled = [&](std::string_view inTitle) -> std::optional<uint32_t>
    {
        for (size_t i = 0; i < params.mParamNames.size() && i < params.mParamIds.size(); ++i)
            if (params.mParamNames[i] == inTitle)
                return params.mParamIds[i];
        return std::nullopt;
    };
    auto* generator = ioShared.GetParameterControllerGenerator();
    if (const auto main = titled("main-param"))
    {
        const auto additional = titled("additional-param");
        std::vector<uint32_t> ids{*main};
        if (additional)
            ids.push_back(*additional);
        auto box = std::make_unique<Combobox>(inName, generator, ids);
        box->SetComboboxAttributes(inNode, inMidiManager, ioShared, params, ParamListForm::Keep);
        if (additional)
        {
            box->CheckParamDiscreteValueCount(*additional, 2);
            box->mHasAdditionalParam = true;
        }
        return box;
    }
    auto box = std::make_unique<Combobox>(inName, generator, params.mParamId);
    box->SetComboboxAttributes(inNode, inMidiManager, ioShared, params, ParamListForm::Rebuild);
    return box;
}

void Combobox::SetComboboxAttributes(const XmlNode& inNode, IMidiAssignmentManager* inMidiManager,
                                     DeclarativeUI::SShared& ioShared,
                                     const DeclarativeUI::SParameterAttribute& inParams, ParamListForm inForm)
{
    IViewControlled::InitFromXML(inNode, getName().toStdString(), ioShared, inParams, inForm == ParamListForm::Rebuild);
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string name = getName().toStdString();
    ComboboxView::SetAttributes(inNode, ioShared);
    // Cut to an integer; beyond the int range it is held at its end rather than turned into another number.
    if (reader.Has("item-height"))
        mItemHeight = XMLUtils::TruncateToInt32(
            ArithmeticExpression::Evaluate(reader.Text("item-height"), ioShared.GetDoubleConstants()));
    ComboboxAttributes::Rows().Read(reader, *this);
    if (mUsesIcon)
        mBgActiveColour = reader.Colour("bg-active-color").value_or(mBgActiveColour);
    if (const std::string header = reader.Text("header-name"); !header.empty())
        mHeaderName = header;

    const std::vector<std::string> items = GetParamController().GetItems();
    const auto requireItems = [&](const std::vector<std::string>& inTexts, const char* inAttribute)
    {
        for (const std::string& text : inTexts)
            if (std::find(items.begin(), items.end(), text) == items.end())
                throw CException(name + ": " + inAttribute + ": '" + text + "' not found in text array.",
                                 "ComboboxAttributes.cpp", __LINE__);
    };
    const bool hasOrder = reader.Has("display-order");
    const bool hasExclude = reader.Has("exclude-elements");
    if (hasOrder && hasExclude)
        throw CException(name + ": display-order and exclude-elements are not compatible", "SetComboboxAttributes",
                         __LINE__);
    if (hasOrder)
        SetDisplayOrder(ParseDisplayOrder(reader.Text("display-order"), "SetDisplayOrder"));
    else if (hasExclude)
    {
        const std::vector<std::string> excluded =
            SplitString(reader.Text("exclude-elements"), ",", SplitMode::AnyCharacter);
        requireItems(excluded, "exclude-elements");
        std::vector<int32_t> order;
        for (size_t i = 0; i < items.size(); ++i)
            if (std::find(excluded.begin(), excluded.end(), items[i]) == excluded.end())
                order.push_back(static_cast<int32_t>(i));
        SetDisplayOrder(order);
    }
    if (reader.Has("disable-elements"))
    {
        const std::vector<std::string> disabled =
            SplitString(reader.Text("disable-elements"), ",", SplitMode::AnyCharacter);
        requireItems(disabled, "disable-elements");
        for (size_t i = 0; i < items.size() && i < mDisabledItems.size(); ++i)
            if (std::find(disabled.begin(), disabled.end(), items[i]) != disabled.end())
                mDisabledItems[i] = true;
    }
    if (reader.Has("renamed-elements"))
    {
        std::map<std::string, std::string> renamed;
        for (const std::string& entry : SplitString(reader.Text("renamed-elements"), ";", SplitMode::AnyCharacter))
        {
            const std::vector<std::string> parts = SplitString(entry, ",", SplitMode::AnyCharacter);
            if (parts.size() != 2)
                throw CException(name + ": renamed-elements badly formatted", "SetComboboxAttributes", __LINE__);
            renamed[parts[0]] = parts[1];
        }
        std::vector<std::string> texts;
        for (const auto& [item, text] : renamed)
            texts.push_back(item);
        requireItems(texts, "renamed-elements");
        mMainViewReplacementTexts = {renamed.begin(), renamed.end()};
    }
    AddSubMenu(inNode, ioShared);
    ComboboxAttributes::LateRows().Read(reader, *this);
    // The constructor showed the item before the face's own attributes were known; a face that does
    // not follow the parameter ("update-selected-text" off) would otherwise keep that text, uncut,
    // without its default text or renaming, until a slot sets it.
    UpdateTextValue();
    DeclarativeUI::AttachParameterSlots(*this, *this, inMidiManager, ioShared, inParams);
}

const AttributesMap& Combobox::GetAttributesMap() const
{
    static const AttributesMap sMap = ComboboxAttributes::Build(SmartComponent::GetAttributesMap());
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
