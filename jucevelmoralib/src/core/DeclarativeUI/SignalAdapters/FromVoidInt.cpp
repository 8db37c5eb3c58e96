// The adapters from void(int) signals to every slot signature.
#include "jucevelmoralib/src/core/DeclarativeUI/SignalAdapters.h"

namespace Velmora::DeclarativeUI {
VELMORA_ADAPTERS_FROM(e_void_int)
}
