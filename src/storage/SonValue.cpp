#include "storage/SonValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace mozaro {

namespace {

/// Copies S into Out when every character is ASCII; digits of other scripts are not numbers here.
bool ToAscii(QStringView S, std::string& Out) {
  Out.clear();
  Out.reserve(size_t(S.size()));
  for (QChar C : S) {
    if (C.unicode() > 0x7F) return false;
    Out.push_back(char(C.unicode()));
  }
  return true;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

[[noreturn]] void ThrowConvert(QStringView S, const char* Kind) {
  // Long values are cut so that a 100 MB value cannot turn into a 100 MB message.
  constexpr qsizetype MaxShown = 40;
  QString Shown = S.left(MaxShown).toString();
  if (S.size() > MaxShown) Shown += QStringLiteral("...");
  throw EConvertError("'" + Shown.toStdString() + "' is not a valid " + Kind + " value");
}

std::optional<int64_t> ParseInt64(const std::string& A) {
  // from_chars takes an optional "-" and digits only: no blanks, no "+", no base prefix.
  int64_t V = 0;
  const char* End = A.data() + A.size();
  auto [Ptr, Ec] = std::from_chars(A.data(), End, V, 10);
  if (Ec != std::errc{} || Ptr != End) return std::nullopt;
  return V;
}

/// Decides the direction of a decimal that std::from_chars reported out of range: true when its
/// magnitude is huge, false when it is tiny. A is known to match the float grammar.
bool IsHugeMagnitude(const std::string& A) {
  size_t I = (A[0] == '-') ? 1 : 0;
  int64_t Magnitude = 0;  // decimal position of the first significant digit, roughly
  bool SeenSignificant = false;
  bool AfterPoint = false;
  for (; I < A.size() && A[I] != 'e' && A[I] != 'E'; ++I) {
    if (A[I] == '.') {
      AfterPoint = true;
      continue;
    }
    if (!SeenSignificant && A[I] == '0') {
      if (AfterPoint) --Magnitude;
      continue;
    }
    SeenSignificant = true;
    if (!AfterPoint) ++Magnitude;
  }
  int64_t Exponent = 0;
  if (I < A.size()) {
    ++I;
    bool Negative = false;
    if (A[I] == '+' || A[I] == '-') Negative = A[I++] == '-';
    for (; I < A.size(); ++I) {
      Exponent = std::min<int64_t>(Exponent * 10 + (A[I] - '0'), int64_t(1) << 40);  // saturates
    }
    if (Negative) Exponent = -Exponent;
  }
  return Magnitude + Exponent > 0;
}

}  // namespace

// ---- integers ----

QString IntToSon(int64_t V) { return QString::number(V); }

std::optional<int64_t> TrySonToInt64(QStringView S) {
  std::string A;
  if (!ToAscii(S, A)) return std::nullopt;
  return ParseInt64(A);
}

std::optional<int32_t> TrySonToInt(QStringView S) {
  std::optional<int64_t> V = TrySonToInt64(S);
  if (!V || *V < std::numeric_limits<int32_t>::min() || *V > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return int32_t(*V);
}

int32_t SonToInt(QStringView S) {
  if (std::optional<int32_t> V = TrySonToInt(S)) return *V;
  ThrowConvert(S, "integer");
}

int64_t SonToInt64(QStringView S) {
  if (std::optional<int64_t> V = TrySonToInt64(S)) return *V;
  ThrowConvert(S, "integer");
}

// ---- Booleans ----

QString BoolToSon(bool V) { return V ? QStringLiteral("1") : QStringLiteral("0"); }

std::optional<bool> TrySonToBool(QStringView S) {
  std::optional<int64_t> V = TrySonToInt64(S);
  if (!V) return std::nullopt;
  return *V != 0;
}

bool SonToBool(QStringView S) {
  if (std::optional<bool> V = TrySonToBool(S)) return *V;
  ThrowConvert(S, "Boolean");
}

// ---- floats ----

QString FloatToSon(float V) {
  if (std::isnan(V)) return QStringLiteral("0");
  if (std::isinf(V)) V = std::copysign(std::numeric_limits<float>::max(), V);
  char Buf[64];
  // The value is widened first, so 0.1f shows the 15 digits of its double, "0,100000001490116".
  auto [End, Ec] = std::to_chars(Buf, Buf + sizeof(Buf), double(V), std::chars_format::general, 15);
  (void)Ec;  // 64 characters always suffice for 15 digits and a 3-digit exponent
  QString Out;
  Out.reserve(End - Buf);
  const char* P = Buf;
  for (; P < End && *P != 'e'; ++P) Out += QLatin1Char(*P == '.' ? ',' : *P);
  if (P < End) {
    // "e+20" -> "E20", "e-06" -> "E-6": the exponent without "+" and leading zeros.
    Out += QLatin1Char('E');
    ++P;
    if (*P == '-') Out += QLatin1Char('-');
    if (*P == '+' || *P == '-') ++P;
    while (P + 1 < End && *P == '0') ++P;
    for (; P < End; ++P) Out += QLatin1Char(*P);
  }
  return Out;
}

std::optional<float> TrySonToFloat(QStringView S) {
  std::string A;
  if (!ToAscii(S, A)) return std::nullopt;
  // Grammar check first: from_chars alone would take "inf", "nan", "1." and hexadecimal forms.
  size_t I = 0;
  const size_t N = A.size();
  if (I < N && A[I] == '-') ++I;
  const size_t IntStart = I;
  while (I < N && IsDigit(A[I])) ++I;
  if (I == IntStart) return std::nullopt;
  if (I < N && (A[I] == ',' || A[I] == '.')) {
    A[I++] = '.';
    const size_t FracStart = I;
    while (I < N && IsDigit(A[I])) ++I;
    if (I == FracStart) return std::nullopt;
  }
  if (I < N && (A[I] == 'e' || A[I] == 'E')) {
    ++I;
    if (I < N && (A[I] == '+' || A[I] == '-')) ++I;
    const size_t ExpStart = I;
    while (I < N && IsDigit(A[I])) ++I;
    if (I == ExpStart) return std::nullopt;
  }
  if (I != N) return std::nullopt;

  double D = 0;
  auto [Ptr, Ec] = std::from_chars(A.data(), A.data() + N, D, std::chars_format::general);
  if (Ec == std::errc::result_out_of_range) {
    if (IsHugeMagnitude(A)) return std::nullopt;
    return A[0] == '-' ? -0.0f : 0.0f;  // below the smallest double: a signed zero
  }
  if (Ec != std::errc{} || Ptr != A.data() + N) return std::nullopt;
  // Halfway between the largest float and 2^128 and beyond rounds to infinity.
  constexpr double FloatOverflow = 0x1.ffffffp127;
  if (!(std::fabs(D) < FloatOverflow)) return std::nullopt;
  return float(D);
}

float SonToFloat(QStringView S) {
  if (std::optional<float> V = TrySonToFloat(S)) return *V;
  ThrowConvert(S, "floating point");
}

// ---- colours ----

QString ColorToSon(TColor32 V) {
  return QLatin1Char('$') + QString::number(V, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

std::optional<TColor32> TrySonToColor(QStringView S) {
  std::string A;
  if (!ToAscii(S, A)) return std::nullopt;
  size_t I = 0;
  const bool Negative = !A.empty() && A[0] == '-';
  if (Negative) ++I;
  if (I < A.size() && A[I] == '$') {
    ++I;
    if (I == A.size()) return std::nullopt;
    uint64_t V = 0;
    for (; I < A.size(); ++I) {
      const int Digit = HexDigit(A[I]);
      if (Digit < 0 || (V >> 60) != 0) return std::nullopt;  // garbage, or more than 64 bits
      V = (V << 4) | uint64_t(Digit);
    }
    if (Negative) V = ~V + 1;  // two's complement, as for any signed 64-bit value
    return TColor32(V);
  }
  std::optional<int64_t> V = ParseInt64(A);
  if (!V) return std::nullopt;
  return TColor32(uint64_t(*V));
}

TColor32 SonToColor(QStringView S) {
  if (std::optional<TColor32> V = TrySonToColor(S)) return *V;
  ThrowConvert(S, "colour");
}

}  // namespace mozaro
