#pragma once

// Browser widgets made from small GUI XML nodes, and the column and row templates a test browser gets.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBSeparator.h"

#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

namespace Velmora::JuceVelmoraLib::Testing {

class MCBWidgetFixture : public Velmora::Testing::ButtonFixture
{
protected:
    std::unique_ptr<DeclarativeUI::SmartComponent> CreateWidget(const rapidxml::xml_node<>& inNode) override
    {
        const auto* name = inNode.first_attribute("name");
        return CreateMultiColumnBrowserWidget(inNode, inNode.name(), name != nullptr ? name->value() : "", shared);
    }

    // Columns of 100 x 200 with rows of 100 x 20.
    void GiveTemplates(MCBBrowserCore& ioBrowser)
    {
        ioBrowser.SetTemplates(
            Make<MCBBrowserListContainer>("<MCBBrowserlistcontainer name=\"Column\"/>", 100, 200),
            Make<MCBBrowserItem>("<MCBBrowsertextitem name=\"Row\" list-names=\"Column\"/>", 100, 20));
    }
};

} // namespace Velmora::JuceVelmoraLib::Testing
