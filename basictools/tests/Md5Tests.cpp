#include "basictools/stlutils/Md5.h"

#include <gtest/gtest.h>

#include <string>

using Velmora::Md5;

// The test suite of RFC 1321, each text also fed in uneven pieces across block boundaries.
TEST(Md5, DigestsTheReferenceTextsWholeAndInPieces)
{
    const struct
    {
        std::string mText;
        const char* mDigest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mText);
        Md5 whole;
        whole.Update(c.mText.data(), c.mText.size());
        EXPECT_EQ(whole.FinishHex(), c.mDigest);
        // The object starts over after a digest.
        whole.Update(c.mText.data(), c.mText.size());
        EXPECT_EQ(whole.FinishHex(), c.mDigest);

        Md5 pieces;
        for (size_t at = 0, step = 1; at < c.mText.size(); at += step, step = step * 3 % 61 + 1)
            pieces.Update(c.mText.data() + at, std::min(step, c.mText.size() - at));
        EXPECT_EQ(pieces.FinishHex(), c.mDigest);
    }
}
