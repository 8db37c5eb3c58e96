#pragma once

namespace Velmora::DeclarativeUI {

// Fills the builder's parts with every widget family, action and shared component of the library,
// once per process (later calls do nothing). Called before the first GUI is built.
void RegisterProductBuilderParts();

} // namespace Velmora::DeclarativeUI
