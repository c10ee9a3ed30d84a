// Number fields as read from their text: the forms this and other writers
// leave (right-aligned, blanks before, a sign, a point), short and wide
// fields, and texts that end early, each to the exact double whatever the
// field's decimals say of where the point stands.
#include "platform/db/internal/field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace gesterr::db {
namespace {

struct NumberText {
    const char* text;
    double value;
};

TEST(NumberFields, ReadToTheExactValue) {
    const NumberText cases[] = {
        // as written, at every width around the eight-byte halves
        {"        0.25", 0.25},
        {"   999875.00", 999875.0},
        {"  -12.50", -12.5},
        {"12", 12},
        {"7", 7},
        {"1234567", 1234567},
        {"12345.67", 12345.67},
        {" 1234.567", 1234.567},
        {"-123456789012.34", -123456789012.34},
        {"1234567890123456", 1234567890123456.0},
        {"123456789012.345", 123456789012.345},
        {"    123456789.12345", 123456789.12345},
        {"       -0.000000001", -0.000000001},
        {"0000012.34", 12.34},
        {"   .5", 0.5},
        {"-.5", -0.5},
        {"12.", 12},
        {"   .", 0},
        {"", 0},
        {"            ", 0},
        // other forms, read up to what ends the number
        {"+12.5", 12.5},
        {" 12.5 ", 12.5},
        {"1.2.3", 1.2},
        {"12 34", 12},
        {"12-3", 12},
        {"*****", 0},
        {"12\xB0" "3", 12},
        {"   12x", 12},
        {"  1e5", 1},
    };
    for (const auto& c : cases)
        for (int decimals = 0; decimals <= 18; ++decimals) {
            double v = decode_number(c.text, decimals);
            EXPECT_EQ(v, c.value) << '"' << c.text << "\" with " << decimals << " decimals";
            EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << '"' << c.text << '"';
        }
}

TEST(NumberFields, ASignAloneIsMinusZero) {
    for (const char* text : {"-", "   -", "- 5", "-x"}) {
        EXPECT_EQ(decode_number(text, 0), 0) << text;
        EXPECT_TRUE(std::signbit(decode_number(text, 0))) << text;
    }
}

// Random texts of the characters that numbers and their neighbours hold,
// 1 to 20 bytes, with at most 15 digits (so that the value is exact as a
// decimal), read with 0 to 3 decimals: each reads as the C library reads the
// number they start with.
TEST(NumberFields, RandomTextsReadAsTheirLeadingNumber) {
    std::mt19937 random(1991);
    const std::string alphabet = "  --..0123456789012345678901234567890123456789+x";
    for (int round = 0; round < 200000; ++round) {
        std::string text(1 + random() % 20, ' ');
        int digit_count = 0;
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
            if (c >= '0' && c <= '9' && ++digit_count > 15) c = ' ';
        }
        // Right-aligned numbers, as written, are most of what a table holds:
        // every other text ends with one, after a blank.
        if (round % 2) {
            std::string number = " " + std::to_string(static_cast<int>(random() % 100000) - 50000) + "." +
                                 std::to_string(10 + random() % 90);
            if (number.size() <= text.size()) text.replace(text.size() - number.size(), number.size(), number);
        }
        // What the number is, by the rules of the field: blanks, a sign,
        // digits with one point, ended by anything else.
        std::size_t i = text.find_first_not_of(' ');
        std::string number;
        if (i != std::string::npos && (text[i] == '-' || text[i] == '+')) number += text[i++];
        bool point = false;
        for (; i < text.size(); ++i) {
            if (text[i] == '.' && !point) point = true;
            else if (text[i] < '0' || text[i] > '9') break;
            number += text[i];
        }
        bool negative = !number.empty() && number[0] == '-';
        double expected = number.find_first_of("0123456789") == std::string::npos
                              ? (negative ? -0.0 : 0.0)
                              : std::strtod(number.c_str(), nullptr);
        double v = decode_number(text, static_cast<int>(round % 4));
        ASSERT_EQ(v, expected) << '"' << text << '"';
        ASSERT_EQ(std::signbit(v), std::signbit(expected)) << '"' << text << '"';
    }
}

// The reader chosen at an open for a field's width and place reads every
// text as decode_number does: texts of the digits, signs, points and blanks
// of numbers, at every width it takes, behind bytes of the record that are
// no blanks, with every count of decimals.
TEST(NumberFields, TheReaderChosenAtOpenReadsAsTheGeneralOne) {
    std::mt19937 random(1994);
    const std::string alphabet = "   --..01234567890123456789x";
    for (int round = 0; round < 100000; ++round) {
        Field f;
        f.type = 'N';
        f.len = 1 + static_cast<int>(random() % 16);
        f.dec = static_cast<int>(random() % 16);
        f.offset = 16 - f.len + static_cast<int>(random() % 4);
        std::string record(static_cast<std::size_t>(f.offset + f.len + random() % 3), '9');
        for (int i = 0; i < f.len; ++i) record[static_cast<std::size_t>(f.offset + i)] = alphabet[random() % alphabet.size()];
        // Half of them as written: a right-aligned number with the field's
        // decimals.
        if (round % 2) {
            std::string number = std::to_string(static_cast<long>(random() % 10000000) - 5000000);
            if (f.dec) number = number.substr(0, number.size() / 2) + "." + std::string(static_cast<std::size_t>(f.dec), '5');
            if (static_cast<int>(number.size()) <= f.len)
                record.replace(static_cast<std::size_t>(f.offset + f.len) - number.size(), number.size(), number);
        }
        auto reader = number_reader(f);
        ASSERT_NE(reader, nullptr) << f.len << " bytes at " << f.offset;
        const std::string text = record.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
        const double expected = decode_number(text, f.dec), v = reader(f, record.data() + f.offset);
        ASSERT_EQ(v, expected) << '"' << text << "\" with " << f.dec << " decimals";
        ASSERT_EQ(std::signbit(v), std::signbit(expected)) << '"' << text << '"';
    }
    // A field too near the start of its record, or wider than 16 bytes, is
    // read the general way.
    Field near{"N", 'N', 10, 2, 5};
    Field wide{"W", 'N', 18, 2, 20};
    EXPECT_EQ(number_reader(near), nullptr);
    EXPECT_EQ(number_reader(wide), nullptr);
}

}  // namespace
}  // namespace gesterr::db
