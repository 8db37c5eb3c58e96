#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

namespace Velmora::JuceVelmoraLib {

void OpenGLRenderedSmartComponent::ResetRedrawRegion()
{
    mRedrawRegion.clear();
    if (getWidth() > 0 && getHeight() > 0)
        mRedrawRegion.add(getLocalBounds());
}

void OpenGLRenderedSmartComponent::RefreshRenderState()
{
    AttachToParentContext();
    TriggerOpenGLRepaint();
}

} // namespace Velmora::JuceVelmoraLib
