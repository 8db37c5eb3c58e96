#pragma once

#include "basictools/xml_tools.h"

#include <string>

namespace Velmora {

// One XML file read and parsed on construction. Never throws: a missing or malformed file is logged
// and leaves the reader not opened.
class XMLReader
{
public:
    explicit XMLReader(const std::string& inPath);

    bool IsOpened() const noexcept { return mOpened; }
    const std::string& GetPath() const noexcept { return mPath; }
    rapidxml::xml_document<>& GetDocument() noexcept { return mHolder.GetDocument(); }
    // The top-level element "rootnode", or null when the document has none.
    rapidxml::xml_node<>* GetRootNode() const noexcept { return mRootNode; }

private:
    std::string mPath;
    xml_tools::XmlDocumentHolder mHolder;
    bool mOpened = false;
    rapidxml::xml_node<>* mRootNode = nullptr;
};

} // namespace Velmora
