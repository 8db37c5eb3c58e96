#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ContentLoaderXml.h"
#include "VelmoraProcessor/ContentNumbers.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/mapping/TablePotardMapping.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kCategory = "description";
constexpr size_t kMaxItemTextLength = 256;

using ContentXml::FindAttribute;
using ContentXml::NameOf;

std::string ValueOf(const rapidxml::xml_attribute<>& inAttribute)
{
    return std::string(ContentXml::ValueOf(inAttribute));
}

ParameterDescriptors& DescriptorsOf(const ContentLoader::SPredefinedInfo& inInfo)
{
    if (inInfo.mDescriptors == nullptr)
        VELMORA_THROW("No descriptor set to read into");
    return *inInfo.mDescriptors;
}

// A list that already holds inHeld items takes inMore: refused beyond what a normalised value tells
// apart.
inline void CheckListRoom(size_t inHeld, uint64_t inMore)
{
    if (inMore > InputLimits::kFloatIndexedItems - inHeld)
        VELMORA_THROW(InputLimits::LimitRefusal("Items of one item list", std::to_string(inHeld + inMore),
                                                InputLimits::kFloatIndexedItems));
}

int32_t CheckedProcessorValue(int64_t inValue, std::string_view inOwner)
{
    if (inValue < std::numeric_limits<int32_t>::min() || inValue > std::numeric_limits<int32_t>::max())
        VELMORA_THROW(std::string(inOwner) + ": processor value out of range: " + std::to_string(inValue));
    return static_cast<int32_t>(inValue);
}

// After the last value of the list, or 0 for an empty list.
int64_t NextProcessorValue(const ItemList& inList)
{
    return inList.mProcessorValues.empty() ? 0 : int64_t{inList.mProcessorValues.back()} + 1;
}

void AppendList(ItemList& ioList, const ItemList& inOther)
{
    CheckListRoom(ioList.GetCount(), inOther.GetCount());
    ItemList::Append(ioList, inOther);
}

// An expression attribute of a generated run, truncated to an integer.
int32_t ReadIntegerExpression(const rapidxml::xml_node<>& inElement, std::string_view inAttribute,
                              std::string_view inOwner, const DoubleConstantTable& inConstants)
{
    const std::string text = xml_tools::GetRequiredAttributeString(inElement, inAttribute);
    const auto value = ContentNumbers::TruncateToInt32(ArithmeticExpression::Evaluate(text, inConstants));
    if (!value)
        VELMORA_THROW(std::string(inOwner) + ": '" + std::string(inAttribute) +
                      "' must be a finite number within the 32-bit integer range: " + text);
    return *value;
}

double ReadExpression(const rapidxml::xml_node<>& inElement, std::string_view inAttribute,
                      const DoubleConstantTable& inConstants)
{
    return ArithmeticExpression::Evaluate(xml_tools::GetRequiredAttributeString(inElement, inAttribute), inConstants);
}

bool IsWhole(double inValue)
{
    return std::isfinite(inValue) && std::trunc(inValue) == inValue;
}

// The items of one list, read from the children of a node (and of its true "if" children). Lists
// repeat in runs: plain items are first compared with the list the set shared last, and a list of
// their own is only built from the first item that differs.
class ItemReader
{
public:
    ItemReader(ParameterDescriptors& ioDescriptors, std::string_view inName, ContentLoader::SPredefinedInfo& ioInfo,
               bool inProcessorValueRequired)
        : mDescriptors(ioDescriptors),
          mName(inName),
          mInfo(ioInfo),
          mProcessorValueRequired(inProcessorValueRequired),
          mCandidate(ioDescriptors.LastSharedItemList())
    {
    }

    ItemList& Read(const rapidxml::xml_node<>& inNode)
    {
        mNode = &inNode;
        ReadChildren(inNode);
        if (mList == nullptr && mCandidate != nullptr && mMatched == mCandidate->GetCount() &&
            mAutomatic == mCandidate->mAutomatic)
            return *mCandidate;
        return mDescriptors.ShareItemList(Built());
    }

private:
    void ReadChildren(const rapidxml::xml_node<>& inNode)
    {
        for (const auto* child : ContentXml::ChildElementsOf(inNode))
        {
            const std::string_view kind = NameOf(*child);
            if (kind == "item")
                ReadItem(*child);
            else if (kind == "if")
                ReadCondition(*child);
            else if (kind == "item_list")
                ReadNestedList(*child);
        }
    }

    // The list being built, made from the items matched so far when there is none yet.
    ItemList& Built()
    {
        if (mList != nullptr)
            return *mList;
        ItemList& list = mDescriptors.NewItemList();
        list.mAutomatic = mAutomatic;
        // Room for an item per child, counted only now: repeats build nothing.
        size_t childCount = 0;
        for ([[maybe_unused]] const auto* child : ContentXml::ChildElementsOf(*mNode))
            ++childCount;
        const size_t room = std::max(childCount, mMatched);
        list.mTexts.reserve(room);
        list.mProcessorValues.reserve(room);
        if (mMatched > 0)
        {
            list.mTexts.assign(mCandidate->mTexts.begin(), mCandidate->mTexts.begin() + mMatched);
            list.mProcessorValues.assign(mCandidate->mProcessorValues.begin(),
                                         mCandidate->mProcessorValues.begin() + mMatched);
        }
        mList = &list;
        return list;
    }

    void Enter(std::string_view inText, int32_t inValue)
    {
        if (mList == nullptr)
        {
            if (mCandidate != nullptr && mMatched < mCandidate->GetCount() &&
                mCandidate->mProcessorValues[mMatched] == inValue && mCandidate->mTexts[mMatched] == inText)
            {
                ++mMatched;
                return;
            }
            Built();
        }
        // Text and value go in together, so that a failed read leaves no half item behind.
        mList->mTexts.emplace_back(inText);
        mList->mProcessorValues.push_back(inValue);
    }

    void ReadItem(const rapidxml::xml_node<>& inItem)
    {
        // One walk over the attributes (the first of each name counts): lists hold thousands of items.
        const rapidxml::xml_attribute<>* from = nullptr;
        const rapidxml::xml_attribute<>* textAttribute = nullptr;
        const rapidxml::xml_attribute<>* processorValue = nullptr;
        for (const auto* attribute = inItem.first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute())
        {
            const std::string_view name = NameOf(*attribute);
            const rapidxml::xml_attribute<>** slot = name == "text"             ? &textAttribute
                                                     : name == "processorvalue" ? &processorValue
                                                     : name == "from"           ? &from
                                                                                : nullptr;
            if (slot != nullptr && *slot == nullptr)
                *slot = attribute;
        }
        if (from != nullptr)
        {
            GetPrecomputedFromToList(&Built(), inItem, mName, mInfo, mPosition);
            return;
        }
        // Without a text, the required-attribute error.
        if (textAttribute == nullptr)
            ThrowMissingText(inItem);
        const std::string_view text = ContentXml::ValueOf(*textAttribute);
        if (text.size() > kMaxItemTextLength)
            VELMORA_THROW("Item too long " + std::string(text));
        CheckListRoom(mList != nullptr ? mList->GetCount() : mMatched, 1);

        int32_t value = 0;
        if (processorValue != nullptr)
        {
            SetExplicit();
            value = ReadProcessorValue(ContentXml::ValueOf(*processorValue), inItem);
        }
        else
        {
            value = CheckedProcessorValue(mPosition, mName);
            if (!mAutomatic)
                VLOG(kCategory, CLog::kError, "Node ", NameOf(inItem), " in ", mName,
                     " uses item without specifying the value for the processor\n",
                     "If you prefer to have automatic values use just never set the processor value for any of "
                     "the items and values will be starting at zero like an enumeration ");
        }
        Enter(text, value);

        if (mProcessorValueRequired && !mAutomatic && processorValue == nullptr)
            xml_tools::CheckRequiredAttribute(nullptr, ContentXml::SourceFile(__FILE__), __LINE__, "processorvalue",
                                              {});
        ++mPosition;
    }

    [[noreturn]] static void ThrowMissingText(const rapidxml::xml_node<>& inItem)
    {
        xml_tools::GetRequiredAttributeString(inItem, "text");
        VELMORA_THROW("Attribute (text) required not defined"); // not reached: the check above throws
    }

    int32_t ReadProcessorValue(std::string_view inText, const rapidxml::xml_node<>& inItem) const
    {
        if (const auto whole = ContentNumbers::ReadShortWhole(inText))
            return *whole;
        // strtod's reading: the number the text starts with, 0 when none.
        const double converted = CNumber<double>::Ato(inText);
        // Out of range or not a number cannot be a processor value either.
        const auto truncated = ContentNumbers::TruncateToInt32(converted);
        if (!truncated || static_cast<double>(static_cast<float>(*truncated)) != converted)
        {
            const std::string message = std::string(mName) +
                                        " uses a non int discrete value, the items should be mapped to int values "
                                        "for the processor";
            VLOG(kCategory, CLog::kError, "Node ", NameOf(inItem), " in ", message);
            VELMORA_THROW(message);
        }
        return *truncated;
    }

    void SetExplicit()
    {
        mAutomatic = false;
        if (mList != nullptr)
            mList->mAutomatic = false;
    }

    void ReadCondition(const rapidxml::xml_node<>& inCondition)
    {
        if (ContentXml::IsConditionTrue(inCondition, mInfo.mTextConstants, mInfo.mNumericConstants))
            ReadChildren(inCondition);
    }

    void ReadNestedList(const rapidxml::xml_node<>& inNested)
    {
        if (FindAttribute(inNested, "version") != nullptr)
            VELMORA_THROW(std::string(mName) + ": can't have versionned item_list inside another item_list.");
        ItemList& list = Built();
        AppendList(list, FindNamedList(inNested, mInfo));
        mPosition = NextProcessorValue(list);
    }

    ParameterDescriptors& mDescriptors;
    std::string_view mName;
    ContentLoader::SPredefinedInfo& mInfo;
    bool mProcessorValueRequired;
    const rapidxml::xml_node<>* mNode = nullptr;
    // Nothing built while the items read are the first mMatched of the candidate.
    ItemList* mCandidate;
    size_t mMatched = 0;
    ItemList* mList = nullptr;
    bool mAutomatic = true;
    int64_t mPosition = 0;
};

} // namespace

ItemList& FindNamedList(const rapidxml::xml_node<>& inNode, ContentLoader::SPredefinedInfo& ioInfo)
{
    const std::string name = xml_tools::GetRequiredAttributeString(inNode, "name");
    const auto found = ioInfo.mItemLists.find(name);
    if (found == ioInfo.mItemLists.end())
        VELMORA_THROW("Item List " + name + " not existing");
    return *found->second;
}

void ContentLoader::ReadItemLists(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo, bool inEmptyFirst)
{
    if (inEmptyFirst)
        ioInfo.mItemLists.clear();
    for (const auto* node : xml_tools::ChildElements(inElement, "item_list"))
    {
        const std::string name = xml_tools::GetRequiredAttributeString(*node, "name");
        if (ioInfo.mItemLists.contains(name))
            VELMORA_THROW("Duplicated Item List name " + name);
        ItemList& list = ReadUnversionnedItemList(*node, ioInfo, name, false);
        ioInfo.mItemLists.emplace(name, &list);
    }
}

ItemList& ContentLoader::ReadUnversionnedItemList(const rapidxml::xml_node<>& inNode, SPredefinedInfo& ioInfo,
                                                  std::string_view inName, bool inProcessorValueRequired)
{
    const auto children = ContentXml::ChildElementsOf(inNode);
    auto afterFirst = children.begin();
    if (afterFirst != children.end() && ++afterFirst == children.end())
    {
        const rapidxml::xml_node<>* onlyChild = *children.begin();
        // A second name of a declared list, or a list that is one generated run: shared, not copied.
        if (NameOf(*onlyChild) == "item_list")
            return FindNamedList(*onlyChild, ioInfo);
        if (FindAttribute(*onlyChild, "from") != nullptr)
        {
            int64_t position = 0;
            return GetPrecomputedFromToList(nullptr, *onlyChild, inName, ioInfo, position);
        }
    }

    return ItemReader(DescriptorsOf(ioInfo), inName, ioInfo, inProcessorValueRequired).Read(inNode);
}

void ContentLoader::ReadMappingTables(const rapidxml::xml_node<>& inElement, SPredefinedInfo& ioInfo)
{
    for (const auto* node : xml_tools::ChildElements(inElement, "mapping-table"))
    {
        const std::string name = xml_tools::GetRequiredAttributeString(*node, "name");
        const std::string values = xml_tools::GetRequiredAttributeString(*node, "values");

        std::vector<float> numbers;
        std::string_view text = values;
        while (!text.empty())
        {
            if (text.front() == 'f' || text.front() == ',' || text.front() == ' ' || text.front() == '\t')
            {
                text.remove_prefix(1);
                continue;
            }
            // strtof from there.
            const CReading<float> number = CNumber<float>::Strto(text);
            if (!number)
                VELMORA_THROW("mapping-table '" + name + "': Can't convert value to float: " + std::string(text));
            numbers.push_back(number.mValue);
            text.remove_prefix(number.mLength);
        }
        DescriptorsOf(ioInfo).AddMappingTable(name, MappingTools::TablePotardMapping(std::move(numbers)));
    }
}

ItemList& GetPrecomputedFromToList(ItemList* ioTarget, const rapidxml::xml_node<>& inElement, std::string_view inOwner,
                                   ContentLoader::SPredefinedInfo& ioInfo, int64_t& ioRunningValue)
{
    const std::string owner(inOwner);
    const DoubleConstantTable& constants = ioInfo.mNumericConstants;
    if (FindAttribute(inElement, "from") == nullptr)
        VELMORA_THROW("Internal error in GetPrecomputedFromToList.");
    const bool hasTo = FindAttribute(inElement, "to") != nullptr;
    const bool hasNb = FindAttribute(inElement, "nb") != nullptr;
    if (!hasTo && !hasNb)
        VELMORA_THROW(owner + ": 'from' requires 'to' or 'nb'.");

    // The run: its range key, its item count and how to write its k-th item.
    std::string key;
    int64_t count = 0;
    int32_t fromInteger = 0;
    int32_t toInteger = 0;
    double from = 0.0;
    double step = 1.0;
    bool integerRun = true;
    if (hasTo)
    {
        if (hasNb)
            VELMORA_THROW(owner + ": 'to' and 'nb' are mutually exclusive.");
        if (FindAttribute(inElement, "step") != nullptr)
            VELMORA_THROW(owner + ": 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.");
        fromInteger = ReadIntegerExpression(inElement, "from", owner, constants);
        toInteger = ReadIntegerExpression(inElement, "to", owner, constants);
        key = "__From" + std::to_string(fromInteger) + "_To" + std::to_string(toInteger);
        count = std::abs(int64_t{toInteger} - fromInteger) + 1;
    }
    else
    {
        from = NarrowToFloat(ReadExpression(inElement, "from", constants));
        if (FindAttribute(inElement, "step") != nullptr)
            step = ReadExpression(inElement, "step", constants);
        const int32_t nb = ReadIntegerExpression(inElement, "nb", owner, constants);
        if (nb < 0)
            VELMORA_THROW(owner + ": 'nb' can't be negative.");
        count = nb;
        integerRun = IsWhole(step) && IsWhole(from);
        // Whole numbers are written as integers (without the sign of a zero), others with six decimals.
        const auto write = [integerRun](double inValue) {
            return integerRun ? ContentNumbers::FormatFixed(inValue + 0.0, 0) : ContentNumbers::FormatFixed(inValue, 6);
        };
        key = "__From" + write(from) + "_Step" + write(step) + "_Nb" + std::to_string(nb);
    }
    const auto* textAttribute = FindAttribute(inElement, "text");
    const std::string prefix = textAttribute != nullptr ? ValueOf(*textAttribute) : std::string();
    if (!prefix.empty())
        key += "_" + prefix;

    if (const auto found = ioInfo.mItemLists.find(key); found != ioInfo.mItemLists.end())
    {
        ItemList* result = found->second;
        if (ioTarget != nullptr)
        {
            AppendList(*ioTarget, *found->second);
            result = ioTarget;
        }
        ioRunningValue = NextProcessorValue(*result);
        return *result;
    }

    ItemList* list = ioTarget;
    if (list == nullptr)
    {
        list = &DescriptorsOf(ioInfo).NewItemList();
        ioInfo.mItemLists.emplace(key, list);
    }
    int64_t value = ioRunningValue;
    // An integer read as decimal: the number the text starts with, 0 when there is none.
    if (const auto* first = FindAttribute(inElement, "first-processor-value"))
        value = CNumber<int32_t>::Ato(ContentXml::ValueOf(*first));
    CheckListRoom(list->GetCount(), static_cast<uint64_t>(count));
    if (count > 0)
        CheckedProcessorValue(value + count - 1, owner);

    list->mTexts.reserve(list->mTexts.size() + static_cast<size_t>(count));
    list->mProcessorValues.reserve(list->mProcessorValues.size() + static_cast<size_t>(count));
    double x = from;
    for (int64_t k = 0; k < count; ++k, ++value)
    {
        if (hasTo)
            list->mTexts.push_back(prefix +
                                   std::to_string(toInteger >= fromInteger ? fromInteger + k : fromInteger - k));
        else
        {
            const double shown = integerRun ? std::trunc(x) : x;
            list->mTexts.push_back(prefix + ContentNumbers::FormatDefault(NarrowToFloat(shown)));
            x += step;
        }
        list->mProcessorValues.push_back(CheckedProcessorValue(value, owner));
    }
    ioRunningValue = value;
    return *list;
}

} // namespace Velmora::WrapperLib
