#pragma once

#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <memory>

namespace Velmora::JuceVelmoraLib {
class MultiModulationsCache;
}

namespace Velmora::Tessary {

// The product's description nodes, for any builder: the shared component "multimodulations"
// (replacing the cache the caller holds) and the widgets "modulations-dest-panel" and
// "matrix-source-editor" over that cache.
// The first answers false for any other tag; the second needs a "title" and answers null for any
// other tag. Both throw the description's errors as CException.
bool BuildModulationsSharedComponent(const DeclarativeUI::UIBuilder::XmlNode& inNode, DeclarativeUI::UIBuilder& ioBuilder,
                                     std::unique_ptr<JuceVelmoraLib::MultiModulationsCache>& ioCache);
std::unique_ptr<DeclarativeUI::SmartComponent> CreateModulationsWidget(const DeclarativeUI::UIBuilder::XmlNode& inNode,
                                                                       DeclarativeUI::UIBuilder& ioBuilder,
                                                                       JuceVelmoraLib::MultiModulationsCache* inCache);

} // namespace Velmora::Tessary
