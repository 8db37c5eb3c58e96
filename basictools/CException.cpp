#include "basictools/CException.h"

#include <utility>

namespace Velmora {

CException::CException(std::string inText, std::string_view inLocation, int inLine)
    : mText(std::move(inText)), mLocation(inLocation), mLine(inLine)
{
    mWhat.reserve(mText.size() + mLocation.size() + 16);
    mWhat.append(mText).append("(").append(mLocation).append(":").append(std::to_string(mLine)).append(")");
}

} // namespace Velmora
