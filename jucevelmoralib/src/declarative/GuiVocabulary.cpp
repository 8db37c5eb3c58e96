#include "jucevelmoralib/src/declarative/GuiVocabulary.h"

namespace Velmora::DeclarativeUI::Vocabulary {

const ScaleData* FindScale(std::string_view inName)
{
    for (const ScaleData& scale : kScales)
        if (scale.name == inName)
            return &scale;
    return nullptr;
}

std::string BuildPlaceholderDescription(std::optional<std::string_view> inWidgetXml)
{
    std::string text(kPlaceholderOpening);
    if (inWidgetXml)
        text += *inWidgetXml;
    else
    {
        text += kPlaceholderMessageComponent;
        text += kPlaceholderMessageText;
        text += kPlaceholderMessageEnd;
    }
    text += kPlaceholderClosing;
    return text;
}

} // namespace Velmora::DeclarativeUI::Vocabulary
