#include "basictools/stlutils/utils.h"

#include <gtest/gtest.h>

using namespace Velmora;

TEST(PathUtils, Table)
{
    struct Case
    {
        std::string_view path, fileName, extension, withoutExtension, withoutSeparators, parent;
    };
    const Case cases[] = {
        // path             name       ext       no ext         no trailing     parent
        {"a/b/c.txt", "c.txt", ".txt", "a/b/c", "a/b/c.txt", "a/b"},
        {"a.b/c", "c", "", "a.b/c", "a.b/c", "a.b"},
        {"a/b//", "", "", "a/b//", "a/b", "a"},
        {"file", "file", "", "file", "file", ""},
        {"archive.tar.gz", "archive.tar.gz", ".gz", "archive.tar", "archive.tar.gz", ""},
        {"/abs/x.", "x.", ".", "/abs/x", "/abs/x.", "/abs"},
        {"dir\\", "dir\\", "", "dir\\", "dir", ""},
        {"", "", "", "", "", ""},
        {"/", "", "", "/", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(RemoveTrailingSeparators(c.path), c.withoutSeparators) << c.path;
        EXPECT_EQ(GetParentFolder(c.path), c.parent) << c.path;
    }
}

TEST(PathUtils, JoinWithExactlyOneSeparator)
{
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("a//", "/b"), "a/b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
}
