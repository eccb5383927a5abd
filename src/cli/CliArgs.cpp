// Command-line parsing shared by the mozaro-cli commands.
#include "cli/CliArgs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace mozaro::cli {

// Both helpers throw instead of returning, so a caller such as Number or Int reads its value past
// a check only when that check passed; the exception type decides the exit code (usage 2, job 1).
void FailUsage(const QString& Message) { throw TUsageError(Message.toStdString()); }
void FailJob(const QString& Message) { throw TJobError(Message.toStdString()); }

// ---------------------------------------------------------------- values

std::optional<double> ParseCliNumber(const QString& Text) {
  // Accepts optional blanks and sign, digits with at most one '.' or ',', or a leading separator
  // (".5", "5." and "+3" pass); exponents, hex and "inf" never match.
  static const QRegularExpression Number(QStringLiteral(R"(^\s*[+-]?(\d+([.,]\d*)?|[.,]\d+)\s*$)"));
  if (!Number.match(Text).hasMatch()) return std::nullopt;
  QString T = Text.trimmed();
  // A decimal comma becomes a point before conversion: " 1,5 " is trimmed to "1,5", then "1.5",
  // giving 1.5.
  T.replace(u',', u'.');
  bool Ok = false;
  // QString::toDouble is locale-independent (always the C locale).
  const double V = T.toDouble(&Ok);
  if (!Ok || !std::isfinite(V)) return std::nullopt;
  return V;
}

namespace {

std::optional<TGR32_PageFormatUnits> UnitsFromWord(QString Word) {
  using enum TGR32_PageFormatUnits;
  Word = Word.trimmed().toLower();
  if (Word == u"px") return pfuPx;
  if (Word == u"mm") return pfuMm;
  if (Word == u"cm") return pfuCm;
  // A trailing double quote means inches, so 8.5" reads as 8.5 in.
  if (Word == u"in" || Word == u"inch" || Word == u"\"") return pfuInch;
  return std::nullopt;
}

/// Splits "12,5mm" into the number and the unit word (empty when none).
bool SplitUnit(const QString& Text, QString& Number, QString& Unit) {
  // The number part is matched loosely ("1.2.3" passes here); ParseCliNumber decides whether it is
  // really a number.
  static const QRegularExpression Re(QStringLiteral(R"(^\s*([+-]?[0-9.,]+)\s*([A-Za-z"]*)\s*$)"));
  const QRegularExpressionMatch M = Re.match(Text);
  if (!M.hasMatch()) return false;
  Number = M.captured(1);
  Unit = M.captured(2);
  return true;
}

}  // namespace

// "21 cm" splits into "21" and "cm", giving {21, pfuCm}; "1200" keeps DefaultUnits; "12ft" fails
// because UnitsFromWord knows no "ft".
std::optional<TCliLength> ParseCliLength(const QString& Text, TGR32_PageFormatUnits DefaultUnits) {
  QString Number, Unit;
  if (!SplitUnit(Text, Number, Unit)) return std::nullopt;
  const auto V = ParseCliNumber(Number);
  if (!V) return std::nullopt;
  TCliLength L{float(*V), DefaultUnits};
  if (!Unit.isEmpty()) {
    const auto U = UnitsFromWord(Unit);
    if (!U) return std::nullopt;
    L.Units = *U;
  }
  return L;
}

std::optional<TCliSize> ParseCliSize(const QString& Text, TGR32_PageFormatUnits DefaultUnits) {
  // The separator is an "x" (or "×", "*") right after a number or its unit, so "px" stays a unit.
  static const QRegularExpression Re(
      QStringLiteral(R"(^\s*([0-9.,]+)\s*([A-Za-z"]*?)\s*[xX\x{00D7}*]\s*([0-9.,]+)\s*([A-Za-z"]*)\s*$)"));
  // Unlike ParseCliLength, no sign is allowed here. The first unit is captured lazily, so in
  // "210x297mm" the x is taken as the separator and "297mm" carries the unit.
  const QRegularExpressionMatch M = Re.match(Text);
  if (!M.hasMatch()) return std::nullopt;
  const auto W = ParseCliNumber(M.captured(1)), H = ParseCliNumber(M.captured(3));
  if (!W || !H) return std::nullopt;
  TCliSize S{float(*W), float(*H), DefaultUnits};
  std::optional<TGR32_PageFormatUnits> A, B;
  // The assignment inside the condition stores the unit; a word that is not a unit refuses the
  // whole size.
  if (!M.captured(2).isEmpty() && !(A = UnitsFromWord(M.captured(2)))) return std::nullopt;
  if (!M.captured(4).isEmpty() && !(B = UnitsFromWord(M.captured(4)))) return std::nullopt;
  // Units on both sides must agree: "10cmx15cm" gives cm, "10cmx15mm" is refused, and "210x297mm"
  // takes mm from the end alone.
  if (A && B && *A != *B) return std::nullopt;
  if (A) S.Units = *A;
  if (B) S.Units = *B;
  return S;
}

std::optional<TColor32> ParseCliColor(const QString& Text) {
  static const QRegularExpression Re(QStringLiteral("^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
  const QString T = Text.trimmed();
  if (!Re.match(T).hasMatch()) return std::nullopt;
  bool Ok = false;
  // Six or eight hex digits always fit in 32 bits, so Ok fails only in theory.
  uint32_t V = T.mid(1).toUInt(&Ok, 16);
  if (!Ok) return std::nullopt;
  // A six-digit colour gets a full alpha byte: "#336699" becomes 0xFF336699; "#80336699" keeps its
  // given alpha.
  if (T.size() == 7) V |= 0xFF000000u;
  return TColor32(V);
}

// ---------------------------------------------------------------- options

TCliArgs::TCliArgs(const QStringList& Args, const QStringList& Flags, const QStringList& Options) {
  bool OptionsDone = false;
  for (qsizetype I = 0; I < Args.size(); ++I) {
    const QString& A = Args[I];
    // After "--" every argument is positional, as is a lone "-" or anything not starting with '-'.
    if (OptionsDone || !A.startsWith(u'-') || A == u"-") {
      FPositional.append(A);
      continue;
    }
    if (A == u"--") {
      OptionsDone = true;
      continue;
    }
    if (A == u"--help" || A == u"-h") {
      FHelp = true;
      continue;
    }
    QString Name, Inline;
    bool HasInline = false;
    // "-o" is the only short option taking a value; any other single-dash argument, "-1" included,
    // falls to the unknown-option error below.
    if (A == u"-o") {
      Name = QStringLiteral("output");
    } else if (A.startsWith(u"--")) {
      Name = A.mid(2);
      // "--dpi=300" gives Name "dpi" and value "300"; "--dpi=" gives an empty value that still
      // counts as given.
      if (const qsizetype Eq = Name.indexOf(u'='); Eq >= 0) {
        Inline = Name.mid(Eq + 1);
        Name = Name.left(Eq);
        HasInline = true;
      }
    } else {
      // A negative number is a value, not an option (e.g. a photo named "-1.jpg" needs "--").
      FailUsage(QStringLiteral("unknown option '%1'").arg(A));
    }
    // Flags are checked before options, and "output" always takes a value whatever the command
    // lists.
    if (Flags.contains(Name)) {
      if (HasInline) FailUsage(QStringLiteral("option '--%1' takes no value").arg(Name));
      FFlags.append(Name);
    } else if (Options.contains(Name) || Name == u"output") {
      if (HasInline) {
        FValues[Name].append(Inline);
      } else {
        // The next argument is taken as the value even when it starts with '-': "--dpi --force"
        // sets dpi to "--force", which Number then rejects.
        if (I + 1 >= Args.size()) FailUsage(QStringLiteral("option '%1' needs a value").arg(A));
        FValues[Name].append(Args[++I]);
      }
    } else {
      FailUsage(QStringLiteral("unknown option '%1'").arg(A));
    }
  }
}

// True for a flag, or for an option given at least once, even with an empty value.
bool TCliArgs::Has(const QString& Name) const { return FFlags.contains(Name) || FValues.contains(Name); }

std::optional<QString> TCliArgs::Value(const QString& Name) const {
  const auto It = FValues.find(Name);
  if (It == FValues.end() || It->second.isEmpty()) return std::nullopt;
  // Repeats are kept in order and the last one wins: "--dpi 150 --dpi 300" reads as "300".
  return It->second.last();
}

QStringList TCliArgs::Values(const QString& Name) const {
  const auto It = FValues.find(Name);
  return It == FValues.end() ? QStringList() : It->second;
}

std::optional<double> TCliArgs::Number(const QString& Name, double Min, double Max) const {
  const auto V = Value(Name);
  if (!V) return std::nullopt;
  const auto N = ParseCliNumber(*V);
  if (!N) FailUsage(QStringLiteral("--%1: '%2' is not a number").arg(Name, *V));
  // Bounds are inclusive: with ReadRenderOptions' 1 … 2400 range for dpi, "2400" passes and "3000"
  // fails.
  if (*N < Min || *N > Max)
    FailUsage(QStringLiteral("--%1: %2 is outside %3 … %4").arg(Name, *V, CliFloat(Min), CliFloat(Max)));
  return N;
}

std::optional<int32_t> TCliArgs::Int(const QString& Name, int32_t Min, int32_t Max) const {
  const auto V = Value(Name);
  if (!V) return std::nullopt;
  bool Ok = false;
  // Parsing into 64 bits lets out-of-range values such as "5000000000" reach the range check
  // instead of wrapping; "1.5" is not a whole number.
  const qlonglong N = V->trimmed().toLongLong(&Ok);
  if (!Ok) FailUsage(QStringLiteral("--%1: '%2' is not a whole number").arg(Name, *V));
  if (N < Min || N > Max) FailUsage(QStringLiteral("--%1: %2 is outside %3 … %4").arg(Name, *V).arg(Min).arg(Max));
  return int32_t(N);
}

std::optional<TColor32> TCliArgs::Color(const QString& Name) const {
  const auto V = Value(Name);
  if (!V) return std::nullopt;
  const auto C = ParseCliColor(*V);
  if (!C) FailUsage(QStringLiteral("--%1: '%2' is not a colour (#RRGGBB or #AARRGGBB)").arg(Name, *V));
  return C;
}

QString TCliArgs::Output() const {
  const auto V = Value(QStringLiteral("output"));
  // "--output=" gives an empty value, refused like a missing option.
  if (!V || V->isEmpty()) FailUsage(QStringLiteral("an output file is required (-o OUT)"));
  return *V;
}

// ---------------------------------------------------------------- files

void CheckOutput(const QString& Path, bool Force) {
  const QFileInfo Info(Path);
  // exists() follows links, so a dangling symlink reports false; isSymLink still makes it count as
  // an existing output needing --force.
  if (Info.exists() || Info.isSymLink()) {
    if (Info.isDir()) FailJob(QStringLiteral("%1 is a folder").arg(Path));
    if (!Force) FailJob(QStringLiteral("%1 exists (use --force to overwrite it)").arg(Path));
  }
  if (!Info.absoluteDir().exists()) FailJob(QStringLiteral("cannot write %1: the folder does not exist").arg(Path));
}

QString ShownPath(const QString& Path) {
  constexpr qsizetype Max = 200, Part = 90;
  // A 250-character path is shown as its first 90 and last 90 characters around "…", 181 in all.
  return Path.size() <= Max ? Path : Path.left(Part) + QStringLiteral("…") + Path.right(Part);
}

void CheckInput(const QString& Path) {
  if (Path.isEmpty()) FailJob(QStringLiteral("no input file given"));
  const QFileInfo Info(Path);
  if (!Info.exists()) FailJob(QStringLiteral("%1: no such file").arg(ShownPath(Path)));
  // The checks run in order, so a folder is reported as not a regular file rather than as
  // unreadable.
  if (!Info.isFile()) FailJob(QStringLiteral("%1: not a regular file").arg(ShownPath(Path)));
  if (!Info.isReadable()) FailJob(QStringLiteral("%1: not readable").arg(ShownPath(Path)));
}

QString LowerSuffix(const QString& Path) { return QFileInfo(Path).suffix().toLower(); }

bool IsImageSuffix(const QString& Suffix) {
  static const QStringList Known{"jpg", "jpeg", "jpe", "jfif", "png", "bmp", "tga", "tif", "tiff", "gif"};
  // The comparison is case-sensitive, so the suffix must come lower-cased, as LowerSuffix gives
  // it.
  return Known.contains(Suffix);
}

// ---------------------------------------------------------------- progress

TCliProgress::TCliProgress(QString Label) : FLabel(std::move(Label)), FEnabled(isatty(fileno(stderr)) != 0) {}

TCliProgress::~TCliProgress() {
  // Ends the line that Step kept rewriting, only if anything was written to it.
  if (FShown) std::fputs("\n", stderr);
}

void TCliProgress::Step(int64_t Done, int64_t Total) {
  if (!FEnabled) return;
  FShown = true;
  // "\r" returns to the start of the line, so each call overwrites the last count in place.
  std::fprintf(stderr, "\r%s %lld/%lld", qPrintable(FLabel), static_cast<long long>(Done),
               static_cast<long long>(Total));
  std::fflush(stderr);
}

// Six significant digits: 2400 stays "2400", while 1234567 becomes "1.23457e+06".
QString CliFloat(double Value) { return QString::number(Value, 'g', 6); }

}  // namespace mozaro::cli
