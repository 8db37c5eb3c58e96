#include "jucevelmoralib/src/widgets/samples/SampleBrowserWidgets.h"

#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/samples/NewSampleBrowser.h"
#include "jucevelmoralib/src/widgets/samples/SampleBrowser.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolderExplorer.h"

namespace Velmora::DeclarativeUI {

std::unique_ptr<SmartComponent> CreateSampleBrowserWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                          const std::string& inName, SShared& ioShared)
{
    using namespace JuceVelmoraLib;
    // The hash picks the row; the text is compared too, so a colliding tag is not built as another.
    switch (UIBuilder::HashTag(inTag))
    {
    case UIBuilder::HashTag("samplebrowser"):
        if (inTag == "samplebrowser")
            return SampleBrowser::Create(inNode, inName, ioShared);
        break;
    case UIBuilder::HashTag("newsamplebrowser"):
        if (inTag == "newsamplebrowser")
            return NewSampleBrowser::Create(inNode, inName, ioShared);
        break;
    case UIBuilder::HashTag("samplebanklist"):
        if (inTag == "samplebanklist")
            return SampleBankList::Create(inNode, inName, ioShared);
        break;
    case UIBuilder::HashTag("newsamplebanklist"):
        if (inTag == "newsamplebanklist")
            return NewSampleBankList::Create(inNode, inName, ioShared);
        break;
    case UIBuilder::HashTag("samplelist"):
        if (inTag == "samplelist")
            return SampleList::Create(inNode, inName, ioShared);
        break;
    case UIBuilder::HashTag("newsamplelist"):
        if (inTag == "newsamplelist")
            return NewSampleList::Create(inNode, inName, ioShared);
        break;
    case UIBuilder::HashTag("samplefolderexplorer"):
        if (inTag == "samplefolderexplorer")
            return SampleFolderExplorer::Create(inNode, inName, ioShared);
        break;
    default:
        break;
    }
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
