/*
 * These tests pin down the text, number, bit, codec, compression, random, buffer and date helpers
 * by fixed inputs and exact expected results. Many of them walk a table of cases in one loop and
 * stream the input into the failure text, so a broken row names itself. Most tests stand alone
 * with local data. The random test is different: it swaps the platform's random source and has to
 * put it back, because that source outlives the test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Platform.h"
#include "foundation/Utility.h"

// The row is passed by reference and shortened by each call: "12,ab," gives "12" and keeps "ab,",
// then gives "ab" and keeps "". An empty result alone can't tell an empty piece from the end of
// the row, so the caller has to look at what is left.
TEST(Utility, GetNextSectionWalksARowAndEndsEmpty) {
    std::string row = "12,ab,";
    EXPECT_EQ(GetNextSection(row, ','), "12");
    EXPECT_EQ(GetNextSection(row, ','), "ab");
    EXPECT_EQ(row, "");
    EXPECT_EQ(GetNextSection(row, ','), "");
    std::string single = "whole";
    EXPECT_EQ(GetNextSection(single, ','), "whole");
    EXPECT_EQ(single, "");
}

// Pieces count from 1, and 0 is taken as the first piece. The default "x" comes back only when the
// piece doesn't exist, as for the third piece of "a,b"; the empty second piece of "a,,c" exists
// and is returned as "".
TEST(Utility, GetSubSection) {
    struct Case { int n; const char* text; const char* want; } cases[] = {
        {3, "a,b", "x"}, {2, "a,,c", ""}, {1, "a,b", "a"}, {0, "a,b", "a"}, {2, "a,b", "b"}};
    for (const auto& c : cases) EXPECT_EQ(GetSubSection(c.n, ',', c.text, "x"), c.want) << c.n << " " << c.text;
}

// Each character of ",;" separates on its own. The closing ';' starts one more piece, so three
// separators give four pieces, the last of them empty.
TEST(Utility, SplitStringKeepsEmptyPieces) {
    std::vector<std::string> out;
    SplitString("a,,b;", ",;", out);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "", "b", ""}));
}

// A text passes only if it is just how an int in range would be printed. That rules out leading
// zeros, a plus sign, spaces and "-0", as well as 2147483648, which is one above the largest int.
TEST(Utility, IsNumberAcceptsOnlyCanonicalInts) {
    struct Case { const char* s; bool want; } cases[] = {
        {"0", true}, {"-7", true}, {"2147483647", true}, {"-2147483648", true}, {"007", false},
        {"", false}, {"+1", false}, {" 1", false}, {"-0", false}, {"1a", false}, {"2147483648", false},
        {"-", false}};
    for (const auto& c : cases) EXPECT_EQ(IsNumber(c.s), c.want) << '"' << c.s << '"';
}

TEST(Utility, NumberTexts) {
    EXPECT_EQ(Int2Str(-3), "-3");
    EXPECT_EQ(Str2Int("42abc"), 42);
    EXPECT_EQ(Str2Int(""), 0);
    EXPECT_EQ(Str2Int("x"), 0);
    // The argument is 2 to the power 63, which as a signed 64-bit value is the lowest one, so the
    // text carries a minus sign.
    EXPECT_EQ(Int2Str64(9223372036854775808ull), "-9223372036854775808");
    // Bytes are printed as signed values, so 0xff reads as -1, and a space follows each number,
    // the last one included.
    EXPECT_EQ(Bin2Text("\x01\xff", 2), "1 -1 ");
}

TEST(Utility, BitsOutsideTheWordChangeNothing) {
    unsigned w = 0;
    SetIntBit(w, 3, true);
    // Positions 40 and -1 lie outside a 32-bit word and must be ignored, since shifting by such a
    // count is undefined in C++. Only bit 3 remains, which gives 8.
    SetIntBit(w, 40, true);
    SetIntBit(w, -1, true);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(GetIntBit(w, 3), 1);
    EXPECT_EQ(GetIntBit(0xffffffffu, 32), 0);
    SetIntBit(w, 3, false);
    EXPECT_EQ(w, 0u);
    // The first argument becomes the high half. Both halves are read back as signed shorts, so the
    // bits 0xFFFE come out as -2 again.
    int word = MakeInt32(-2, 5);
    EXPECT_EQ(GetHighShort(word), -2);
    EXPECT_EQ(GetLowShort(word), 5);
    SetIntByte(word, 1, 0xAB);
    // Unlike the halves, a byte is read unsigned: 0xAB comes back as 171, not as a negative
    // number. Index 4 is past the four bytes of an int and reads as 0.
    EXPECT_EQ(GetIntByte(word, 1), 0xAB);
    EXPECT_EQ(GetIntByte(word, 4), 0);
}

TEST(Utility, IpHelpers) {
    // The first part of the address is the most significant byte: 10 * 16777216 + 1 = 167772161.
    EXPECT_EQ(StrIP2Int("10.0.0.1"), 167772161u);
    char buf[32];
    EXPECT_STREQ(InitIP2Str(167772161u, buf), "10.0.0.1");
    EXPECT_TRUE(IsValidIP("192.168.1.255"));
    EXPECT_FALSE(IsValidIP("192.168.1.256"));
    // This text has the right number of dots but an empty part, so counting dots isn't enough to
    // accept an address.
    EXPECT_FALSE(IsValidIP("1..2.3"));
    EXPECT_FALSE(IsValidIP("1.2.3"));
}

TEST(Utility, Base64Rfc4648Vectors) {
    struct Case { const char* plain; const char* b64; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain, std::strlen(c.plain)), c.b64);
        std::string back;
        EXPECT_TRUE(Base64Decode(c.b64, back));
        EXPECT_EQ(back, c.plain);
    }
}

TEST(Utility, Base64LineBreaksAndRoundTrip) {
    // 57 bytes make 19 groups of three, thus 76 characters, and a full line is closed by a
    // two-byte break: 78 in all. With 58 bytes the last one starts a second line, "eA==", which is
    // short and gets no break after it.
    std::string b57(57, 'x'), b58(58, 'x');
    std::string e57 = Base64Encode(b57.data(), b57.size());
    ASSERT_EQ(e57.size(), 78u);
    EXPECT_EQ(e57.substr(76), "\r\n");
    std::string e58 = Base64Encode(b58.data(), b58.size());
    EXPECT_EQ(e58.substr(76, 2), "\r\n");
    EXPECT_EQ(e58.substr(78), "eA==");
    std::string binary;
    // Counting to 300 covers all 256 byte values and also makes the text long enough to be broken
    // into lines.
    for (int i = 0; i < 300; ++i) binary += static_cast<char>(i);
    std::string back;
    ASSERT_TRUE(Base64Decode(Base64Encode(binary.data(), binary.size()), back));
    EXPECT_EQ(back, binary);  // zero bytes and line breaks survive
}

TEST(Utility, Base64DecodeReportsMalformedInput) {
    // "QUJDQQ=A": a good first group, then data after a fill character in the last one.
    const char* bad[] = {"Zm9", "Zm9v!A==", "Z===", "Zg==Zm9v", "=Zg=", "QUJDQQ=A", "QUJDQ=A="};
    for (const char* b : bad) {
        // The old content shows that a failed decode empties the output instead of leaving earlier
        // or half-decoded text.
        std::string out = "old";
        EXPECT_FALSE(Base64Decode(b, out)) << b;
        EXPECT_TRUE(out.empty()) << b << " left \"" << out << "\"";
    }
    std::string out = "old";
    // The input decodes to the six bytes of "foobar", one more than the limit of 5.
    EXPECT_FALSE(Base64Decode("Zm9vYmFy", out, 5));  // larger than allowed
    EXPECT_TRUE(out.empty());
}

TEST(Utility, Md5Rfc1321Vectors) {
    struct Case { const char* in; const char* hex; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.in), c.hex) << c.in;
    unsigned char out[16];
    // On success the function returns the caller's own buffer. A zero length or a null input gives
    // nullptr here, while Md5Hex above does produce a digest for the empty text.
    EXPECT_EQ(md5("abc", 3, out), out);
    EXPECT_EQ(out[0], 0x90);
    EXPECT_EQ(md5("abc", 0, out), nullptr);
    EXPECT_EQ(md5(nullptr, 3, out), nullptr);
}

TEST(Utility, Gb18030Samples) {
    // "中文" and the euro sign in GB18030, and a four-byte GB18030 sequence (U+00A5 yen is 81 30 84 36).
    struct Case { std::string gb, utf; } cases[] = {
        {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"\xA2\xE3", "\xE2\x82\xAC"},
        {"\x81\x30\x84\x36", "\xC2\xA5"},
        {"abc", "abc"}};
    for (const auto& c : cases) {
        std::string utf, gb;
        ASSERT_TRUE(Gb18030ToUtf8(c.gb, utf));
        EXPECT_EQ(utf, c.utf);
        ASSERT_TRUE(Utf8ToGb18030(c.utf, gb));
        EXPECT_EQ(gb, c.gb);
        char buf[16];
        // This variant writes to a fixed buffer and returns 0 on success, with the text closed by
        // a NUL so that it can be read as a C string.
        EXPECT_EQ(gb2utf(c.gb.data(), c.gb.size(), buf, sizeof buf), 0);
        EXPECT_EQ(std::string(buf), c.utf);
    }
    std::string out;
    EXPECT_FALSE(Gb18030ToUtf8("\xFF\xFF", out));
    char tiny[2];
    // The two characters need six bytes in UTF-8, so a buffer of two makes the call fail.
    EXPECT_EQ(gb2utf("\xD6\xD0\xCE\xC4", 4, tiny, sizeof tiny), -1);
}

TEST(Utility, ZlibRoundTrip) {
    std::string plain;
    for (int i = 0; i < 5000; ++i) plain += "tank" + std::to_string(i % 17);
    std::string packed = CompressString(plain);
    EXPECT_LT(packed.size(), plain.size());
    EXPECT_EQ(UnCompressString(packed, plain.size()), plain);
    // Both failing calls below print their error to stdout, so the capture has to start before
    // them.
    testing::internal::CaptureStdout();
    EXPECT_EQ(UnCompressString(packed, plain.size() - 1), "");  // longer than expected
    EXPECT_EQ(UnCompressString("not zlib", 100), "");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("uncompress failed with ret="), std::string::npos);
}

TEST(Utility, UrlCoding) {
    char out[32];
    // The returned length leaves out the NUL: "a+b%26" counts 6 but needs 7 bytes, which is why a
    // capacity of 6 fails below.
    EXPECT_EQ(UrlEncode("a b&", 4, out, sizeof out), 6);
    EXPECT_STREQ(out, "a+b%26");
    EXPECT_EQ(UrlEncode("a b&", 4, out, 6), -1);  // needs 7 with the NUL
    // "%4a" becomes 'J' and '+' a space. "zz" are no hex digits, so they stay as plain characters
    // and only their '%' is dropped.
    EXPECT_EQ(UrlDecode("%4a%zz+", 7, out, sizeof out), 4);
    EXPECT_STREQ(out, "Jzz ");
    char small[3];
    // The returned count can equal the capacity, so it isn't always a valid index into the buffer.
    EXPECT_EQ(UrlDecode("abcdef", 6, small, 3), 3);  // never past the capacity
}

TEST(Utility, TextPieces) {
    EXPECT_EQ(GetSubString("x[ab]y[cd]", "[", "]", true), "ab");
    EXPECT_EQ(GetLastSubString("x[ab]y[cd]", "[", "]", true), "cd");
    // The last argument decides what a text without the markers gives: true yields an empty
    // string, false the whole text.
    EXPECT_EQ(GetSubString("abc", "[", "]", true), "");
    EXPECT_EQ(GetSubString("abc", "[", "]", false), "abc");
    EXPECT_EQ(LeftString("a,b,c", ",", 2), "a,b");
    EXPECT_EQ(LeftString("a,b", ",", 5), "a,b");
    EXPECT_EQ(RightString("abc", 2), "bc");
    std::string s = "aXa";
    // The replacement contains the searched text, so the search must go on behind what was
    // inserted; otherwise it would find its own output again and never end.
    string_replace(s, "a", "aa");
    EXPECT_EQ(s, "aaXaa");
    std::string t = "  hi  ";
    EXPECT_EQ(TrimString(t), "hi");
    EXPECT_EQ(GetFileNameFromPath("dir/sub/file name.png"), "file");
    EXPECT_EQ(GetFileNameFromPath("plain"), "");
    EXPECT_EQ(GetPathFromFileName("a\\b\\c.txt"), "a\\b");
    EXPECT_TRUE(ExistInvalidChar("a|b"));
    EXPECT_FALSE(ExistInvalidChar("ab"));
}

TEST(Utility, RandomBoundsThroughTheSeam) {
    // A fixed number makes the draw repeatable. The range 5 to 9 has five values and 123456789 % 5
    // is 4, which agrees with the expected 5 + 4 = 9.
    eng::platform::setRandom([] { return 123456789L; });
    EXPECT_EQ(CreateRandomNum(5, 9), 9);
    int v = CreateRandomNum(3, -4);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 3);
    EXPECT_FALSE(HitProbability(0));
    EXPECT_TRUE(HitProbability(100));
    // Takes the fixed source out again, or tests that run later in this process would still draw
    // from it.
    eng::platform::setRandom(nullptr);
}

TEST(Utility, ByteBufferGrowsByEveryAppend) {
    buffer_data b;
    buffer_init1(&b);
    ASSERT_EQ(buffer_append_str_len(&b, "0123456789", 10), 0);
    EXPECT_EQ(b.size, 10);
    EXPECT_EQ(b.used, 10);
    ASSERT_EQ(buffer_append_str_len(&b, "abcde", 5), 0);
    EXPECT_EQ(b.size, 15);
    EXPECT_EQ(b.used, 15);
    // The size is fully used, yet the data still reads as a C string, so the closing NUL isn't
    // counted in either number.
    EXPECT_STREQ(b.data, "0123456789abcde");
    EXPECT_EQ(buffer_used_add(&b, 1), -1);
    // The argument is added to the size and isn't a new total: 15 + 4 = 19. Only then does the
    // reservation of 4 bytes, refused for even 1 byte before, succeed.
    ASSERT_EQ(buffer_realloc_size(&b, 4), 0);
    EXPECT_EQ(b.size, 19);
    EXPECT_EQ(buffer_used_add(&b, 4), 0);
    EXPECT_EQ(buffer_append_int(&b, 0x01020304), 0);
    // The integer starts right behind the 19 used bytes with its lowest byte first, so 0x01020304
    // puts 4 there.
    EXPECT_EQ(b.data[19], 4);
    buffer_free1(&b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(buffer_append_str_len(nullptr, "x", 1), -1);
}

TEST(Utility, Dates) {
    EXPECT_EQ(GetDateInt(0), 0);
    // 57600 seconds are 16 hours, and 8 more complete a day, so the day number changes at midnight
    // of UTC+8.
    EXPECT_EQ(GetDateInt(57600), 1);
    // Time 0 counts as no time and gives an empty text, not a date in 1970.
    EXPECT_EQ(GetDateTimeStr(0), "");
    time_t t = MakeTime(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(GetDateTimeStr(t), "2024-02-29 13:05:09");
    EXPECT_EQ(GetDateTimeStrID(t), "20240229130509");
    EXPECT_EQ(MakeTime("2024-02-29 13:05:09"), t);
    // This overload keeps the date of t and replaces only its hour, minute and second.
    EXPECT_EQ(GetDateTimeStr(MakeTime(t, 1, 2, 3)), "2024-02-29 01:02:03");
}
