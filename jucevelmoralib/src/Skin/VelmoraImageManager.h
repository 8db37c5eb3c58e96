#pragma once

namespace Velmora::JuceVelmoraLib {

// The process's image cache (CSingleton<VelmoraImageManager>), destroyed with the shared
// look-and-feel when the last running controller shuts the GUI down. Empty until the skin exists.
class VelmoraImageManager
{
};

} // namespace Velmora::JuceVelmoraLib
