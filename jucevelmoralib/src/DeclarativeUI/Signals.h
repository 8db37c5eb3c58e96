#pragma once

namespace Velmora::DeclarativeUI {

// The registry of named signals an object publishes. The controller owns one and replaces it when
// its GUI is built; until the signals exist it is an empty object.
class Signals
{
public:
    virtual ~Signals() = default;
};

} // namespace Velmora::DeclarativeUI
