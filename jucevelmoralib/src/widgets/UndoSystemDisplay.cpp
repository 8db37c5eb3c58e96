#include "jucevelmoralib/src/widgets/UndoSystemDisplay.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CException.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/UndoSystemDisplay.cpp"

namespace Velmora::JuceVelmoraLib {

//--- UndoSystemDisplay -----------------------------------------------------------------------------

UndoSystemDisplay::UndoSystemDisplay(const std::string& inName, IUndoSystemGetter& inGetter)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mGetter(inGetter)
{
}

UndoSystemDisplay::~UndoSystemDisplay()
{
    if (mRegistered)
        mGetter.RemoveUndoSystemListener(this);
    for (Button* button : {mUndo, mRedo, mShowHistory})
        if (button != nullptr)
            button->RemoveListener(this);
}

std::unique_ptr<UndoSystemDisplay> UndoSystemDisplay::Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName, IUndoSystemGetter& inGetter,
                                                             DeclarativeUI::SShared& ioShared)
{
    auto display = std::make_unique<UndoSystemDisplay>(inName, inGetter);
    const auto* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const int32_t maximum = XMLUtils::GetIntAttribute("tooltip-max-length", &inNode, style, 150,
                                                      ioShared.GetDoubleConstants(), XMLUtils::kNoIntMaximum);
    display->SetTooltipMaxLength(maximum > 0 ? static_cast<size_t>(maximum) : 0);
    return display;
}

void UndoSystemDisplay::SetTooltipMaxLength(size_t inMaximum)
{
    const size_t ellipsis = std::char_traits<char>::length(kEllipsis);
    mTooltipMaxLength = inMaximum;
    mTooltipCutLength = std::max(inMaximum > ellipsis ? inMaximum - ellipsis : 0, ellipsis);
}

std::string UndoSystemDisplay::Shorten(const std::string& inText) const
{
    // Counted and cut in characters: a name's accented letter is never split into a broken one.
    const juce::String text = ToJuceText(inText);
    if (static_cast<size_t>(text.length()) < mTooltipMaxLength)
        return inText;
    const int cut = static_cast<int>(std::min<size_t>(mTooltipCutLength, static_cast<size_t>(text.length())));
    return text.substring(0, cut).toStdString() + kEllipsis;
}

void UndoSystemDisplay::UpdateAfterChildrenLoading()
{
    const auto find = [this](const char* inName)
    {
        auto* button = dynamic_cast<Button*>(GetChild(inName, false));
        // A skin without one of the three is an error of the skin, not something to hide.
        if (button == nullptr)
            VELMORA_THROW_FILE("UndoSystemDisplay " + getName().toStdString() + ": missing button child \"" + inName +
                               "\"");
        return button;
    };
    mUndo = find("Undo");
    mRedo = find("Redo");
    mShowHistory = find("ShowHistory");
    if (!mRegistered)
    {
        mGetter.AddUndoSystemListener(this);
        mRegistered = true;
    }
    for (Button* button : {mUndo, mRedo, mShowHistory})
        button->AddListener(this);
    UpdateButtons();
}

void UndoSystemDisplay::UpdateButtons()
{
    if (mUndo == nullptr || mRedo == nullptr)
        return;
    IUndoSystem& history = mGetter.GetUndoSystem();
    const bool canUndo = history.CanUndo();
    const bool canRedo = history.CanRedo();
    mUndo->setEnabled(canUndo);
    mRedo->setEnabled(canRedo);
    const uint32_t current = history.GetCurrentIndex();
    std::string undo = "Undo";
    if (canUndo && !mUndo->GetTooltipParamNameOnly())
        undo += " \"" + history.GetTransactionName(current) + "\"";
    std::string redo = "Redo";
    if (canRedo && !mRedo->GetTooltipParamNameOnly())
        redo += " \"" + history.GetTransactionName(current + 1) + "\"";
    // Through the attribute map: the tooltip has no setter of its own.
    for (const auto& [button, text] : {std::pair{mUndo, Shorten(undo)}, std::pair{mRedo, Shorten(redo)}})
        button->GetAttributesMap().GetAttribute("tooltip").mSetter(*button, AttributeValue(text));
}

void UndoSystemDisplay::onSmartComponentClicked(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent&)
{
    if (inChild == nullptr)
        return;
    if (inChild == mUndo)
        mGetter.GetUndoSystem().Undo();
    else if (inChild == mRedo)
        mGetter.GetUndoSystem().Redo();
    else
        return;
    static_cast<Button*>(inChild)->SetToggled(false);
}

void UndoSystemDisplay::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent&)
{
    if (inChild != nullptr && (inChild == mUndo || inChild == mRedo || inChild == mShowHistory))
        UpdateButtons();
}

//--- UndoSystemDisplayList -------------------------------------------------------------------------

UndoSystemDisplayList::UndoSystemDisplayList(const std::string& inName, IUndoSystemGetter& inGetter,
                                             const SResultListInfos& inInfos)
    : ResultList(inName, inInfos, *this, ""), mGetter(inGetter)
{
    mRows.emplace_back();
    mGetter.AddUndoSystemListener(this);
    SResultListColumn column;
    column.mRelativeWidth = 1.0f;
    column.mRelativeIndent = 0.005f;
    column.mJustification = juce::Justification::centredLeft;
    mColumns = {column};
    mExtraRows = 0;
    mMarqueeEnabled = true;
    RebuildRows();
}

UndoSystemDisplayList::~UndoSystemDisplayList()
{
    mGetter.RemoveUndoSystemListener(this);
}

std::unique_ptr<UndoSystemDisplayList> UndoSystemDisplayList::Create(const rapidxml::xml_node<>& inNode,
                                                                     const std::string& inName,
                                                                     IUndoSystemGetter& inGetter,
                                                                     DeclarativeUI::SShared& ioShared)
{
    auto list =
        std::make_unique<UndoSystemDisplayList>(inName, inGetter, SResultListInfos::FromXml(inNode, inName, ioShared));
    list->SetTextGradient(WidgetAttributeReader(inNode, ioShared).Flag("text-gradient", true));
    return list;
}

void UndoSystemDisplayList::RebuildRows()
{
    mRows.clear();
    IUndoSystem& history = mGetter.GetUndoSystem();
    const uint32_t current = history.GetCurrentIndex();
    const uint32_t count = history.GetTransactionCount();
    for (uint32_t i = 0; i <= count; ++i)
        mRows.push_back({history.GetTransactionName(i)});
    mSelection = {static_cast<int>(current)};
    Refresh();
    const int first = current >= 3 ? static_cast<int>(current) - 2 : 0;
    if (ZoomableComponent* container = GetScrollContainer())
    {
        const bool enough = SRows::GetNumRows() + mExtraRows > first;
        container->GetViewport().setViewPosition(0, enough ? first * GetRowHeight() : 0);
    }
}

void UndoSystemDisplayList::Refresh()
{
    RefreshAfterRowsChanged();
}

void UndoSystemDisplayList::NotifySelectionChanged(const std::vector<int>& inRows)
{
    ResultList::NotifySelectionChanged(inRows);
    if (inRows.size() == 1 && inRows.front() >= 0)
        mGetter.GetUndoSystem().GoTo(static_cast<uint32_t>(inRows.front()));
}

void UndoSystemDisplayList::AdjustRowColours(juce::Colour& ioFirst, juce::Colour& ioOthers, int inRow)
{
    if (!mTextGradient)
        return;
    const int last = SRows::GetNumRows() - 1;
    const auto shade = [&](juce::Colour inColour)
    {
        if (last <= 0)
            return inColour.withBrightness(1.0f);
        const float factor = 0.6f + 0.4f * static_cast<float>(inRow) / static_cast<float>(last);
        return inColour.withBrightness(std::min(1.0f, inColour.getBrightness() * factor));
    };
    ioFirst = shade(ioFirst);
    ioOthers = shade(ioOthers);
}

} // namespace Velmora::JuceVelmoraLib
