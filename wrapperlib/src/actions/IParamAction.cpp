#include "actions/IParamAction.h"

namespace Velmora::WrapperLib {

IParamAction::~IParamAction() = default;

} // namespace Velmora::WrapperLib
