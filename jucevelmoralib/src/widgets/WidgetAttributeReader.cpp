#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/xml_tools.h"

namespace Velmora::JuceVelmoraLib {

bool IsAlphaHitTested(const DeclarativeUI::SmartComponent& inComponent)
{
    return AttributeCast<bool>(inComponent.GetAttributesMap().GetAttribute("alpha-hit-test").mGetter(inComponent));
}

void SetAlphaHitTested(DeclarativeUI::SmartComponent& ioComponent, bool inOn)
{
    ioComponent.GetAttributesMap().GetAttribute("alpha-hit-test").mSetter(ioComponent, AttributeValue(inOn));
}

float AlphaHitTestThreshold(const DeclarativeUI::SmartComponent& inComponent)
{
    return AttributeCast<float>(
        inComponent.GetAttributesMap().GetAttribute("alpha-hit-test-threshold").mGetter(inComponent));
}

bool AChildTakesTheClick(juce::Component& inComponent, int inX, int inY)
{
    bool self = true;
    bool children = true;
    inComponent.getInterceptsMouseClicks(self, children);
    if (!children)
        return false;
    for (int i = inComponent.getNumChildComponents(); --i >= 0;)
    {
        juce::Component* child = inComponent.getChildComponent(i);
        if (!child->isVisible())
            continue;
        // Through the child's transform too, as JUCE converts the point for its own hit test.
        const auto local = child->getLocalPoint(&inComponent, juce::Point<int>(inX, inY).toFloat()).roundToInt();
        if (child->getLocalBounds().contains(local) && child->hitTest(local.x, local.y))
            return true;
    }
    return false;
}

} // namespace Velmora::JuceVelmoraLib
