#include "jucevelmoralib/src/declarative/BuilderParts.h"

#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "basictools/CException.h"

#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/BuilderParts.cpp"

namespace Velmora::DeclarativeUI {

namespace {

template <class Rows, class Creator>
auto& AddRow(Rows& ioRows, std::string_view inTag, Creator inCreate, std::string_view inTable)
{
    const uint64_t hash = UIBuilder::HashTag(inTag);
    if (const auto found = ioRows.find(hash); found != ioRows.end())
        VELMORA_THROW_FILE(std::string(inTable) + " row " + std::string(inTag) + " has the hash of " +
                           found->second.mTag);
    auto& row = ioRows[hash];
    row.mTag = std::string(inTag);
    row.mCreate = std::move(inCreate);
    return row;
}

} // namespace

BuilderParts& BuilderParts::Global()
{
    static BuilderParts parts;
    return parts;
}

void BuilderParts::AddWidgetTag(std::string_view inTag, bool inChildPass)
{
    const uint64_t hash = UIBuilder::HashTag(inTag);
    if (const auto found = mWidgetTags.find(hash); found != mWidgetTags.end() && found->second.mTag != inTag)
        VELMORA_THROW_FILE("Widget tag " + std::string(inTag) + " has the hash of " + found->second.mTag);
    WidgetTag& tag = mWidgetTags[hash];
    tag.mTag = std::string(inTag);
    tag.mChildPass = inChildPass;
}

const BuilderParts::WidgetTag* BuilderParts::FindWidgetTag(uint64_t inHash) const
{
    const auto found = mWidgetTags.find(inHash);
    return found == mWidgetTags.end() ? nullptr : &found->second;
}

void BuilderParts::AddWidgetRow(std::string_view inTag, WidgetRow inCreate, bool inSecondaryPartPlaceholder)
{
    const WidgetTag* known = FindWidgetTag(UIBuilder::HashTag(inTag));
    if (known != nullptr && known->mTag != inTag)
        VELMORA_THROW_FILE("Widget row " + std::string(inTag) + " has the hash of " + known->mTag);
    if (known == nullptr)
        AddWidgetTag(inTag);
    AddRow(mWidgetRows, inTag, std::move(inCreate), "Widget").mSecondaryPartPlaceholder = inSecondaryPartPlaceholder;
}

void BuilderParts::AddWidgetFamily(WidgetFamily inFamily)
{
    mWidgetFamilies.push_back(std::move(inFamily));
}

void BuilderParts::AddActionRow(std::string_view inTag, ActionCreator inCreate)
{
    AddRow(mActionRows, inTag, std::move(inCreate), "Action");
}

void BuilderParts::AddActionFamily(ActionCreator inFamily)
{
    mActionFamilies.push_back(std::move(inFamily));
}

const BuilderParts::Row* BuilderParts::FindWidgetRow(uint64_t inHash) const
{
    const auto found = mWidgetRows.find(inHash);
    return found == mWidgetRows.end() ? nullptr : &found->second;
}

const BuilderParts::ActionRow* BuilderParts::FindActionRow(uint64_t inHash) const
{
    const auto found = mActionRows.find(inHash);
    return found == mActionRows.end() ? nullptr : &found->second;
}

} // namespace Velmora::DeclarativeUI
