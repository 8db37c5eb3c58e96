#include "Processor.h"

// The library's one export: the processor factory. Everything else stays hidden.

extern "C" __attribute__((visibility("default"))) Velmora::Processor::IProcessorFactory* GetProcessorFactory()
{
    return Velmora::TessaryEngine::MakeFactory();
}
