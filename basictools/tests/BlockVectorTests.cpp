#include "basictools/stlutils/BlockVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Velmora::BlockVector;

TEST(BlockVector, ElementsKeepTheirPlaceAcrossBlocks)
{
    // Blocks of 4: ten elements fill two blocks and start a third.
    BlockVector<std::string, 4> table;
    std::vector<const std::string*> addresses;
    for (int i = 0; i < 10; ++i)
    {
        const char letter = static_cast<char>('a' + i);
        if (i % 2 == 0)
            addresses.push_back(&table.emplace_back(20, letter));
        else
        {
            table.push_back(std::string(1, letter));
            addresses.push_back(&table.back());
        }
    }

    ASSERT_EQ(table.size(), 10u);
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(&table[i], addresses[i]) << "element " << i << " moved";
        EXPECT_EQ(table[i][0], static_cast<char>('a' + i));
    }
    EXPECT_EQ(table.front(), std::string(20, 'a'));
    EXPECT_EQ(table.back(), "j");

    // Iterators walk in order, and as random-access ones.
    std::string firsts;
    for (const std::string& text : table)
        firsts += text[0];
    EXPECT_EQ(firsts, "abcdefghij");
    const BlockVector<std::string, 4>& constTable = table;
    EXPECT_EQ(constTable.end() - constTable.begin(), 10);
    const BlockVector<std::string, 4>::const_iterator fromMutable = table.begin() + 1;
    EXPECT_EQ(*fromMutable, "b");
    EXPECT_EQ(*(table.begin() + 5), "f");
    EXPECT_EQ(std::find(table.begin(), table.end(), "h") - table.begin(), 7);
}

TEST(BlockVector, RemovedElementsAreDestroyedAndTheirPlaceReused)
{
    const auto token = std::make_shared<int>(0);
    {
        BlockVector<std::shared_ptr<int>, 2> table;
        for (int i = 0; i < 5; ++i)
            table.push_back(token);
        EXPECT_EQ(token.use_count(), 6);

        table.pop_back();
        table.pop_back();
        EXPECT_EQ(token.use_count(), 4);
        EXPECT_EQ(table.size(), 3u);

        // The emptied places of the third and second blocks take the next elements.
        const std::shared_ptr<int>* third = &table[2];
        table.push_back(nullptr);
        EXPECT_EQ(&table[2], third);
        EXPECT_EQ(table[3], nullptr);
        EXPECT_EQ(token.use_count(), 4);

        table.clear();
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(token.use_count(), 1);
        for (int i = 0; i < 3; ++i)
            table.push_back(token);
    }
    EXPECT_EQ(token.use_count(), 1) << "the destructor destroys what is left";
}

TEST(BlockVector, ReservedRoomIsUsedInPlaceAndGrownPast)
{
    // Two elements, then room for nine in all: the two blocks still missing come in one allocation,
    // the elements already in stay, and the table grows past the room as before.
    BlockVector<std::string, 4> table;
    table.push_back("a");
    table.push_back("b");
    const std::string* first = &table[0];
    table.reserve(9);
    table.reserve(3); // less than there is room for: nothing changes
    std::vector<const std::string*> addresses{first, &table[1]};
    for (int i = 2; i < 14; ++i)
        addresses.push_back(&table.emplace_back(30, static_cast<char>('a' + i)));
    ASSERT_EQ(table.size(), 14u);
    EXPECT_EQ(&table[0], first);
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(&table[i], addresses[i]) << "element " << i << " moved";
        EXPECT_EQ(table[i][0], static_cast<char>('a' + i));
    }
    // Within a reserved run, a block follows the one before it.
    EXPECT_EQ(&table[8] - &table[4], 4) << "the reserved blocks are one allocation";

    table.clear();
    EXPECT_TRUE(table.empty());
    table.reserve(2);
    table.push_back("again");
    EXPECT_EQ(table.front(), "again");
}
