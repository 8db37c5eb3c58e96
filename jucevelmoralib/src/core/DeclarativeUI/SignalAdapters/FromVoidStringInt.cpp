// The adapters from void(const std::string&, int) signals to every slot signature.
#include "jucevelmoralib/src/core/DeclarativeUI/SignalAdapters.h"

namespace Velmora::DeclarativeUI {
VELMORA_ADAPTERS_FROM(e_void_string_int)
}
