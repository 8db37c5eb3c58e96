#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBSeparator.h"

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserWidget.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBDispatcher.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib {

MCBSeparator::MCBSeparator(const std::string& inName, DeclarativeUI::SShared& ioShared)
    : SmartComponent(inName), mShared(ioShared)
{
}

std::unique_ptr<MCBSeparator> MCBSeparator::Create(const XmlNode& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared)
{
    auto separator = std::make_unique<MCBSeparator>(inName, ioShared);
    separator->mListNames = ReadListNames(inNode, inName);
    separator->mIsVertical = WidgetAttributeReader(inNode, ioShared).Flag("is-vertical", false);
    return separator;
}

void MCBSeparator::ConfigureSeparator(const MCBSeparator& inTemplate, size_t inIndex, size_t inColumns,
                                      int inItemHeight, int inItemWidth)
{
    mIsVertical = inTemplate.mIsVertical;
    SetBackgroundColour(inTemplate.GetNormalDrawable().GetBackground().GetColour());
    SetTextColour(inTemplate.GetNormalDrawable().GetTextColour());
    setName(inIndex == mNoIndex ? inTemplate.getName() : inTemplate.getName() + "_" + juce::String(inIndex));
    LayoutSeparator(inTemplate, inColumns, inItemHeight, inItemWidth);
}

void MCBSeparator::LayoutSeparator(const MCBSeparator& inTemplate, size_t inColumns, int inItemHeight, int inItemWidth)
{
    const double s = GetScale();
    const auto t = inTemplate.getBounds();
    const int h = static_cast<int>(std::floor(s * t.getHeight()));
    int x = static_cast<int>(std::floor(s * t.getX()));
    int y = static_cast<int>(std::floor(s * t.getY()));
    const int w = static_cast<int>(std::floor(s * t.getWidth()));
    const auto i = static_cast<long long>(mIndex);
    if (inColumns >= 2)
    {
        const auto columns = static_cast<long long>(inColumns);
        const auto row = static_cast<int>((i + 1) / columns);
        const auto cell = static_cast<int>((i + 1) % columns);
        // A cell separator stands at the top of its own row, as a row separator does at the next.
        if (mIsVertical)
            x = (x + inItemWidth) * cell;
        y = (y + inItemHeight) * row;
    }
    else
        y = static_cast<int>((i + 1) * inItemHeight + i * h);
    setBounds(x, y, w, h);
    repaint();
}

std::unique_ptr<DeclarativeUI::SmartComponent> TakeDeclaredTemplate(DeclarativeUI::SmartComponent& ioBrowser,
                                                                    const std::string& inName, std::string_view inKind)
{
    auto taken = ioBrowser.TakeChild(inName, true);
    if (taken == nullptr)
        throw CException("The declared " + std::string(inKind) + " template " + inName + " could not be found !",
                         kMCBBrowserSource, __LINE__);
    return taken;
}

std::unique_ptr<DeclarativeUI::SmartComponent> CreateMultiColumnBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                              std::string_view inTag,
                                                                              const std::string& inName,
                                                                              DeclarativeUI::SShared& ioShared)
{
    if (inTag == "MCBBrowsertextitem")
        return MCBBrowserItem::Create(inNode, inName, ioShared);
    if (inTag == "MCBBrowserlistcontainer")
        return MCBBrowserListContainer::Create(inNode, inName, ioShared);
    if (inTag == "MCBDispatcher")
        return MCBDispatcher::Create(inNode, inName, ioShared);
    if (inTag == "MCBFileBrowser")
        return CreateMCBFileBrowserWidget(inNode, inName, ioShared);
    if (inTag == "MCBItemseparator")
        return MCBSeparator::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
