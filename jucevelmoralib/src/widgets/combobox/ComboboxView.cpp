#include "jucevelmoralib/src/widgets/combobox/ComboboxView.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

ComboboxView::ComboboxView(const std::string& inName) : SmartComponent(inName)
{
    SetPaintsOwnDisabledLook();
}

void ComboboxView::SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    static const AttributeTable<ComboboxView> table{
        {"nb-char-max", &ComboboxView::mNbCharMax, AttributeParse::Number, -1},
        {"default-text", &ComboboxView::mDefaultText, AttributeParse::Text, ""},
        {"text-displayed", &ComboboxView::mTextDisplayed, AttributeParse::Flag, true},
    };
    const WidgetAttributeReader reader(inNode, ioShared);
    table.Read(reader, *this);
    if (!reader.Has("display-drop-down"))
        return;
    SetUpDropDown(reader);
}

void ComboboxView::SetUpDropDown(const WidgetAttributeReader& inReader)
{
    using V = ComboboxView;
    const juce::Colour none(kNoColour);
    // The font is read after the glyph's size and before its placement and colours: the order in
    // which a skin's bad attributes are reported.
    static const AttributeTable<V> glyph{
        {"custom-dropdown-icon", &V::mDropDownIcon, AttributeParse::Text, kDefaultDropDownIcon},
        {"dropdown-icon-offset-x", &V::mDropDownIconOffsetX, AttributeParse::Number, 0},
        {"dropdown-icon-offset-y", &V::mDropDownIconOffsetY, AttributeParse::Number, 0},
        {"drop-down-size", &V::mDropDownSize, AttributeParse::Number, -1.0f},
    };
    static const AttributeTable<V> look{
        {"responsive-drop-down", &V::mResponsiveDropDown, AttributeParse::Flag, false},
        {"drop-down-color", &V::mDropDownColour, AttributeParse::Colour, none},
        {"drop-down-on-left", &V::mDropDownOnLeft, AttributeParse::Flag, false},
        {"drop-down-hover-color", &V::mDropDownHoverColour, AttributeParse::Colour, none},
        {"display-drop-down", &V::mDisplayDropDown, AttributeParse::Flag, false},
    };
    glyph.Read(inReader, *this);
    mDropDownFont = CSingleton<AFont>::GetInstance().GetFont(inReader.Text("drop-down-font", "Velmora.ttf"));
    look.Read(inReader, *this);
    if (IsSet(mDropDownHoverColour))
        SetRepaintsOnMouseActivity(true);
    if (mDisplayDropDown && !GetTextPart().IsEllipsized())
        GetTextPart().SetEllipsized(true);
    // The line the skins' authors know this error by.
    constexpr int kIncompatibleLine = 93;
    if (mResponsiveDropDown && mDropDownIconOffsetX != 0)
        throw CException("Incompatible attributes ('dropdown-icon-offset-x' and 'responsive-drop-down') on component " +
                             getName().toStdString(),
                         "SetUpDropDown", kIncompatibleLine);
}

void ComboboxView::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
{
    // The common attributes may have switched ellipsizing off again; the glyph needs it.
    if (mDisplayDropDown && !GetTextPart().IsEllipsized())
        GetTextPart().SetEllipsized(true);
    if (inNode == nullptr || GetHoverDrawable().GetTextColour() != GetNormalDrawable().GetTextColour())
        return;
    const auto colour = AColour::GetOptionalColourAttribute("text-color-hover", inNode, inStyle, ioShared);
    if (colour && IsSet(*colour))
    {
        GetHoverDrawable().SetTextColour(*colour);
        SetRepaintsOnMouseActivity(true);
    }
}

void ComboboxView::TruncateText(std::string& ioText)
{
    if (mNbCharMax != -1 && mNbCharMax >= 0 && static_cast<size_t>(mNbCharMax) < ioText.size())
    {
        // Cut before a character whose bytes would not all fit, never inside it.
        size_t length = static_cast<size_t>(mNbCharMax);
        while (length > 0 && (static_cast<unsigned char>(ioText[length]) & 0xC0u) == 0x80u)
            --length;
        ioText.resize(length);
    }
    // The shown text goes through the component's setter (its text signals, fit to text); the
    // signal below then carries the item text, also when a default text is shown instead.
    if (mTextDisplayed)
        SetText(mDefaultText.empty() ? ioText : mDefaultText);
    UpdateTextArea();
    if (GetStringSignal(DeclarativeUI::StandardSignal::TextChanged) != nullptr)
        Emit(DeclarativeUI::StandardSignal::TextChanged, ioText);
    RepaintPaintArea();
}

void ComboboxView::UpdateTextArea()
{
    // Before the build the drawable's rectangle is not the configured one yet.
    if (!mDisplayDropDown || !mConfiguredTextX)
        return;
    const float scale = GetScale();
    const float glyph = mDropDownSize < 0.0f
                            ? static_cast<float>(getHeight()) + scale * static_cast<float>(mDropDownIconOffsetX)
                            : scale * (mDropDownSize + static_cast<float>(mDropDownIconOffsetX));
    const float room = std::trunc(glyph);
    const float x = *mConfiguredTextX;
    SetTextWidth(std::max(0.0f, static_cast<float>(getWidth()) - room - x));
    if (mDropDownOnLeft)
        SetTextX(room + x);
}

void ComboboxView::InitAfterBuild()
{
    mConfiguredTextX = GetTextX();
    UpdateTextArea();
}

void ComboboxView::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdateTextArea();
}

float ComboboxView::GlyphFontHeight() const
{
    return mDropDownSize < 0.0f ? static_cast<float>(getHeight()) : GetScale() * mDropDownSize;
}

juce::Rectangle<int> ComboboxView::GetDropDownBox() const
{
    if (!mDisplayDropDown)
        return {};
    const float scale = GetScale();
    const juce::Font font = mDropDownFont.withHeight(GlyphFontHeight());
    const float box = std::max(font.getHeight(), font.getStringWidthFloat(ToJuceText(mDropDownIcon)));
    int x = mDropDownOnLeft ? static_cast<int>(scale * static_cast<float>(mDropDownIconOffsetX))
                            : getWidth() - static_cast<int>(scale * static_cast<float>(mDropDownIconOffsetX) + box);
    if (mResponsiveDropDown)
    {
        const TextDrawable& text = GetNormalDrawable().GetTextPart();
        const juce::Rectangle<float> bounds = text.GetTextBounds(text.GetText(), text.IsEllipsized());
        if (!bounds.isEmpty())
            x = mDropDownOnLeft ? std::max(x, static_cast<int>(bounds.getX() - 1.5f * box))
                                : std::min(x, static_cast<int>(bounds.getRight() + 0.5f * box));
    }
    return {x, static_cast<int>(scale * static_cast<float>(mDropDownIconOffsetY)), static_cast<int>(box), getHeight()};
}

juce::Colour ComboboxView::GetDropDownGlyphColour() const
{
    if (IsHovered() && IsSet(mDropDownHoverColour))
        return mDropDownHoverColour;
    if (IsSet(mDropDownColour))
        return mDropDownColour;
    return GetNormalDrawable().GetTextColour();
}

void ComboboxView::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    if (mDisplayDropDown)
    {
        const juce::Rectangle<int> box = GetDropDownBox();
        ioGraphics.setFont(mDropDownFont.withHeight(GlyphFontHeight()));
        ioGraphics.setColour(GetDropDownGlyphColour());
        ioGraphics.drawText(ToJuceText(mDropDownIcon), box, juce::Justification::left, false);
    }
    PaintOverlay(ioGraphics);
    PaintDisabledOverlay(ioGraphics);
}

void ComboboxView::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    if (IsSet(mDropDownHoverColour))
        RepaintPaintArea();
}

void ComboboxView::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    if (IsSet(mDropDownHoverColour) && IsEnabledOrReacting())
        RepaintPaintArea();
}

bool ComboboxIconItem::IsHighlightedInMenu() const
{
    const auto* entry = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    return entry != nullptr && entry->isItemHighlighted();
}

void ComboboxIconItem::PaintBackground(juce::Graphics& ioGraphics)
{
    const ADrawable& drawable = GetNormalDrawable();
    const juce::Colour fill =
        IsHighlightedInMenu() && !mSelected ? GetHoverColour() : drawable.GetBackground().GetColour();
    ioGraphics.setColour(fill);
    ioGraphics.fillRect(getLocalBounds());
    drawable.PaintText(ioGraphics);
}

ComboboxIconEntry::ComboboxIconEntry(std::unique_ptr<ComboboxIconItem> inItem, int inWidth, int inHeight)
    : juce::PopupMenu::CustomComponent(true), mItem(std::move(inItem)), mWidth(inWidth), mHeight(inHeight)
{
    addAndMakeVisible(*mItem);
    // The menu wrapper takes the clicks.
    mItem->setInterceptsMouseClicks(false, false);
}

void ComboboxIconEntry::getIdealSize(int& outWidth, int& outHeight)
{
    outWidth = mWidth;
    outHeight = mHeight;
}

void ComboboxIconEntry::resized()
{
    mItem->setBounds(getLocalBounds());
}

} // namespace Velmora::JuceVelmoraLib
