/*
 * Tests the text forms of SON values: floats, integers, booleans and 32-bit colours. The writers
 * (FloatToSon, IntToSon, BoolToSon, ColorToSon) give text that does not depend on the locale. The
 * readers accept only a narrow grammar. Each Try* reader returns an empty optional where the
 * matching SonTo* reader throws EConvertError. Round trips are checked over pseudo-random bit
 * patterns, and a last test shows that changing the Qt and C locales leaves both directions
 * unchanged.
 */
#include "storage/SonValue.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace mozaro {
namespace {

constexpr float FloatMax = std::numeric_limits<float>::max();

// The switch to exponent form follows "%.15g": 1e15f widens to 15 integer digits and stays in
// fixed form, while 1e16f needs 17 digits and is written with E16.
TEST(SonValue, FloatsAreWrittenWith15DigitsOfTheWidenedValueAndADecimalComma) {
  struct Case {
    float In;
    const char* Out;
  };
  // The expected texts are "%.15g" of the widened value (computed independently), with a comma,
  // an upper-case "E" and no "+" or leading zeros in the exponent.
  for (Case C : {Case{800.0f, "800"},
                 {0.5f, "0,5"},
                 {-45.0f, "-45"},
                 {0.25f, "0,25"},
                 {0.75f, "0,75"},
                 {2.0f, "2"},
                 {0.0f, "0"},
                 {-0.0f, "-0"},
                 {0.1f, "0,100000001490116"},  // the widened value, not "0,1"
                 {0.3f, "0,300000011920929"},
                 {0.7f, "0,699999988079071"},
                 {1.0f / 3.0f, "0,333333343267441"},
                 {123456789.0f, "123456792"},
                 {1e15f, "999999986991104"},  // 15 integer digits still in fixed form
                 {1e16f, "1,00000002725642E16"},
                 {1e20f, "1,00000002004088E20"},
                 {1e-5f, "9,99999974737875E-6"},
                 {FloatMax, "3,40282346638529E38"},
                 {std::numeric_limits<float>::denorm_min(), "1,40129846432482E-45"},
                 // Non-finite values never reach a file in a form that would fail the next load.
                 {std::numeric_limits<float>::quiet_NaN(), "0"},
                 {std::numeric_limits<float>::infinity(), "3,40282346638529E38"},
                 {-std::numeric_limits<float>::infinity(), "-3,40282346638529E38"}}) {
    EXPECT_EQ(FloatToSon(C.In), QString::fromLatin1(C.Out)) << C.Out;
  }
}

TEST(SonValue, FloatsReadWithCommaOrPoint) {
  struct Case {
    const char* In;
    float Out;
  };
  // The reader accepts a comma or a point, leading zeros, a lower-case "e" and an exponent "+",
  // even though the writer never produces the last two.
  for (Case C : {Case{"0,5", 0.5f},
                 {"0.5", 0.5f},
                 {"-45", -45.0f},
                 {"800", 800.0f},
                 {"00012,50", 12.5f},
                 {"1,5e+3", 1500.0f},
                 {"1E20", 1e20f},
                 {"9,99999974737875E-6", 1e-5f},
                 {"0,100000001490116", 0.1f},
                 {"3,40282346638529E38", FloatMax},
                 {"1e-50", 0.0f},    // below the float range: zero
                 {"1e-400", 0.0f}}) {  // below the double range too
    std::optional<float> V = TrySonToFloat(QString::fromLatin1(C.In));
    ASSERT_TRUE(V.has_value()) << C.In;
    EXPECT_EQ(*V, C.Out) << C.In;
  }
  // The sign of zero is kept, even when the zero comes from underflow.
  EXPECT_TRUE(std::signbit(SonToFloat(u"-0")));
  EXPECT_TRUE(std::signbit(SonToFloat(u"-1e-400")));
}

TEST(SonValue, NV02_NV03_MalformedOrNonFiniteFloatsAreConversionErrors) {
  // NV-02, NV-03: "1,2,3" and "1," are pinned as errors; a point is accepted.
  for (const char16_t* In :
       {u"", u" 1", u"1 ", u"1,2,3", u"1,", u",5", u".5", u"+5", u"--1", u"1e", u"1e+", u"e5", u"12abc", u"1.5.",
        u"0x1p3", u"1_000", u"NAN", u"nan", u"INF", u"-INF", u"inf", u"Infinity", u"1e309", u"1e39", u"-3,5E38",
        u"3,40282357E38", u"\u0661\u0662", u"\uFF11", u"1\u00A0000"}) {
    EXPECT_FALSE(TrySonToFloat(In).has_value()) << QString::fromUtf16(In).toStdString();
    EXPECT_THROW(SonToFloat(In), EConvertError) << QString::fromUtf16(In).toStdString();
  }
}

TEST(SonValue, NV04_EverySingleRoundTripsBitExact) {
  // NV-04, over pseudo-random bit patterns and the edges of the ranges.
  std::vector<uint32_t> Bits = {0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x007FFFFF, 0x00800000,
                                0x7F7FFFFF, 0xFF7FFFFF, 0x3F800000, 0x3DCCCCCD, 0x4B7FFFFF, 0x4B800001};
  // Fixed seed, so every run checks the same patterns.
  uint64_t State = 0x9E3779B97F4A7C15u;
  for (int I = 0; I < 200000; ++I) {
    // One step of a 64-bit linear congruential generator. The high 32 bits below become a float
    // bit pattern.
    State = State * 6364136223846793005u + 1442695040888963407u;
    Bits.push_back(uint32_t(State >> 32));
  }
  int Checked = 0;
  for (uint32_t B : Bits) {
    const float V = std::bit_cast<float>(B);
    // Skips NaN and infinity patterns, which are about 1 in 256 of random words, so well over
    // 190000 of the 200012 patterns remain.
    if (!std::isfinite(V)) continue;
    const QString Text = FloatToSon(V);
    std::optional<float> Back = TrySonToFloat(Text);
    ASSERT_TRUE(Back.has_value()) << Text.toStdString();
    // Compares bits, so 0 and -0 must come back as written, which a float == would not show.
    ASSERT_EQ(std::bit_cast<uint32_t>(*Back), B) << Text.toStdString();
    ++Checked;
  }
  EXPECT_GT(Checked, 190000);
}

TEST(SonValue, NV01_IntegersAreStrictDecimal) {
  struct Case {
    const char* In;
    int32_t Out;
  };
  // "-0" reads as 0, and leading zeros are allowed, as in "007" reading as 7.
  for (Case C : {Case{"15", 15}, {"-1", -1}, {"0", 0}, {"-0", 0}, {"007", 7}, {"2147483647", 2147483647},
                 {"-2147483648", std::numeric_limits<int32_t>::min()}}) {
    EXPECT_EQ(SonToInt(QString::fromLatin1(C.In)), C.Out) << C.In;
  }
  // NV-01: malformed or out of range is an error, never a silent wrap.
  for (const char16_t* In : {u"", u" 12 ", u" 12", u"12 ", u"12abc", u"0x10", u"$10", u"+5", u"1e3", u"1,0", u"-",
                             u"--1", u"99999999999999999999", u"2147483648", u"-2147483649", u"\u0661\u0662"}) {
    EXPECT_FALSE(TrySonToInt(In).has_value()) << QString::fromUtf16(In).toStdString();
    EXPECT_THROW(SonToInt(In), EConvertError) << QString::fromUtf16(In).toStdString();
  }
  // SonToInt64 covers the full int64 range, and one past the maximum is an error.
  EXPECT_EQ(SonToInt64(u"9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(SonToInt64(u"-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_THROW(SonToInt64(u"9223372036854775808"), EConvertError);
  EXPECT_EQ(IntToSon(-1), u"-1");
  EXPECT_EQ(IntToSon(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
}

TEST(SonValue, ConversionErrorNamesTheValue) {
  try {
    (void)SonToInt(u"12abc");
    FAIL() << "no conversion error";
  } catch (const EConvertError& E) {
    // The message quotes the offending text in this exact format.
    EXPECT_STREQ(E.what(), "'12abc' is not a valid integer value");
  }
  // A huge value is cut in the message.
  try {
    (void)SonToFloat(QString(100000, u'x'));
    FAIL() << "no conversion error";
  } catch (const EConvertError& E) {
    EXPECT_LT(std::string(E.what()).size(), 100u);
  }
}

TEST(SonValue, NV06_BooleansAreNonZeroIntegers) {
  EXPECT_EQ(BoolToSon(true), u"1");
  EXPECT_EQ(BoolToSon(false), u"0");
  struct Case {
    const char16_t* In;
    bool Out;
  };
  // NV-06
  for (Case C : {Case{u"0", false}, {u"1", true}, {u"2", true}, {u"-1", true}, {u"-0", false}}) {
    EXPECT_EQ(SonToBool(C.In), C.Out) << QString::fromUtf16(C.In).toStdString();
  }
  // Words and text that is not an integer are refused, so "1,0" does not count as true.
  for (const char16_t* In : {u"true", u"", u"yes", u" 1", u"1,0"}) {
    EXPECT_THROW(SonToBool(In), EConvertError) << QString::fromUtf16(In).toStdString();
  }
}

TEST(SonValue, ColoursAreDollarHexOfAtLeastFourDigits) {
  struct Case {
    TColor32 In;
    const char* Out;
  };
  // Pads to at least four upper-case hex digits and uses more only when needed: 0xABC gives
  // "$0ABC", and 0x12345 gives "$12345".
  for (Case C : {Case{0xFFFFFFFF, "$FFFFFFFF"}, {0x00000000, "$0000"}, {0x00007F00, "$7F00"}, {0x00000ABC, "$0ABC"},
                 {0x00012345, "$12345"}, {0x00FF0000, "$FF0000"}, {0xFF000000, "$FF000000"}}) {
    EXPECT_EQ(ColorToSon(C.In), QString::fromLatin1(C.Out)) << C.Out;
  }
}

TEST(SonValue, NV05_ColoursReadAsSigned64BitKeepingTheLow32Bits) {
  struct Case {
    const char* In;
    TColor32 Out;
  };
  // NV-05
  for (Case C : {Case{"$FFFFFFFF", 0xFFFFFFFF},
                 {"$0000", 0},
                 {"$ffffffff", 0xFFFFFFFF},
                 {"$7F00", 0x7F00},
                 {"$0", 0},
                 {"-$1", 0xFFFFFFFF},
                 {"$100000000", 0},
                 {"$1FF000000", 0xFF000000},
                 {"$FFFFFFFFFFFFFFFF", 0xFFFFFFFF},
                 {"$00000000000000000000FF", 0xFF},  // leading zeros carry no value
                 {"16777215", 0x00FFFFFF},
                 {"-1", 0xFFFFFFFF},
                 {"4294967296", 0}}) {
    std::optional<TColor32> V = TrySonToColor(QString::fromLatin1(C.In));
    ASSERT_TRUE(V.has_value()) << C.In;
    EXPECT_EQ(*V, C.Out) << C.In;
  }
  // Seventeen significant hex digits overflow 64 bits and are refused, unlike the 22-digit
  // accepted case that is mostly leading zeros. A sign after "$", other prefixes and blanks are
  // refused.
  for (const char16_t* In : {u"", u"$", u"-$", u"$G1", u"$11111111111111111", u"#FFF", u"FFFFFF", u"$ FF", u" $FF",
                             u"$FF ", u"$-1", u"0x10", u"$+1", u"99999999999999999999"}) {
    EXPECT_FALSE(TrySonToColor(In).has_value()) << QString::fromUtf16(In).toStdString();
    EXPECT_THROW(SonToColor(In), EConvertError) << QString::fromUtf16(In).toStdString();
  }
}

TEST(SonValue, ColoursRoundTrip) {
  uint64_t State = 12345;
  for (int I = 0; I < 100000; ++I) {
    State = State * 6364136223846793005u + 1442695040888963407u;
    // Takes the high 32 bits of the generator state as the colour.
    const auto C = TColor32(State >> 32);
    ASSERT_EQ(SonToColor(ColorToSon(C)), C);
  }
}

TEST(SonValue, NV02_FormattingIgnoresTheLocale) {
  // NV-02: a German or Russian process locale must change nothing (their decimal separator is
  // the comma too, their group separators differ).
  const QLocale Saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Passing nullptr only queries the locale. The text is copied because the next setlocale call
  // may overwrite the buffer it points to.
  const char* SavedC = std::setlocale(LC_ALL, nullptr);
  const std::string SavedCopy = SavedC ? SavedC : "C";
  // Tries German, then Russian, as either may not be installed. The Qt default locale was already
  // changed either way.
  const bool HaveGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
  // No group separator is written, and the comma stays the decimal mark.
  EXPECT_EQ(FloatToSon(1234567.5f), u"1234567,5");
  EXPECT_EQ(SonToFloat(u"1234567.5"), 1234567.5f);
  EXPECT_EQ(IntToSon(1234567), u"1234567");
  EXPECT_EQ(SonToInt(u"1234567"), 1234567);
  // Restores the C locale and then the Qt default, so later tests run under the original settings.
  std::setlocale(LC_ALL, SavedCopy.c_str());
  QLocale::setDefault(Saved);
  if (!HaveGerman) std::cout << "note: no de_DE/ru_RU C locale installed; only the Qt default locale was changed\n";
}

}  // namespace
}  // namespace mozaro
