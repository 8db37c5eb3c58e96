#include "VST3/ControllerConstants.h"

#include <juce_core/juce_core.h>

namespace Velmora::WrapperLib {

// "Velm" "Qors" "Tsy2" "Proc", each word stored most significant byte first.
const Steinberg::FUID AudioModuleClassId(0x56656C6Du, 0x516F7273u, 0x54737932u, 0x50726F63u);
const Steinberg::FUID CompatibilityClassId(0x4AFD4B6Au, 0x35D7C240u, 0xA5C31414u, 0xFB7D15E6u);
const Steinberg::FUID NKSHostInterfaceId(0x66CE0222u, 0xEF124867u, 0xA29B88E1u, 0xF6565E61u);

namespace {

juce::Array<BaseController*>& Instances()
{
    static juce::Array<BaseController*> instances;
    return instances;
}

} // namespace

void RunningInstances::Add(BaseController* inController)
{
    Instances().add(inController);
}

bool RunningInstances::Remove(BaseController* inController)
{
    auto& instances = Instances();
    const int index = instances.indexOf(inController);
    if (index < 0)
        return false;
    instances.remove(index);
    return true;
}

bool RunningInstances::Contains(const BaseController* inController)
{
    return Instances().contains(const_cast<BaseController*>(inController));
}

int RunningInstances::GetCount()
{
    return Instances().size();
}

} // namespace Velmora::WrapperLib
