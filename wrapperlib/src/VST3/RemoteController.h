#pragma once

namespace Velmora::WrapperLib {

// The remote command console of a controller. Its command table and message server come with the
// console itself; until then no controller creates one.
class RemoteController
{
public:
    virtual ~RemoteController() = default;
};

} // namespace Velmora::WrapperLib
