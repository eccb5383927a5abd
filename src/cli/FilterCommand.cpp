// "mozaro-cli filter": a chain of the editor's image filters applied to one image file.
#include "cli/Commands.h"

#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliJpegDefaults.h"
#include "cli/CliMemory.h"
#include "cli/CliProject.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_CoreFilter.h"
#include "components/TGR32_FilterRegister.h"
#include "storage/TSonTag.h"

namespace mozaro::cli {
namespace {

// This is also the text returned by FilterUsageText.
constexpr const char* FilterUsage =
    "usage: mozaro-cli filter IN -o OUT --apply CLASS[:PARAM=VALUE[:PARAM=VALUE…]] [--apply …]\n"
    "                         [--quality Q] [--smooth S] [--optimize] [--force]\n"
    "       mozaro-cli filter --list\n"
    "\n"
    "Runs the filters in the order given on the image IN and writes OUT in the format of its\n"
    "extension. CLASS is a filter class (TGR32_GammaFilter, or just Gamma); parameters are named\n"
    "by their tags (TGR32_GammaFilter:Gamma=1,5); unnamed ones keep their defaults.\n"
    "Colours are $AARRGGBB (as --list prints them), #RRGGBB or #AARRGGBB; a value outside the range\n"
    "the filter dialog offers (after \"#\" in --list) is refused.\n"
    "  --list     the filter classes and their parameters with default values and ranges\n"
    "JPEG output: quality 90 (--quality), 4:2:0, standard Huffman tables (--optimize: optimal).\n";

// The exact class name is tried first, then the short form is wrapped, so "Gamma" finds
// "TGR32_GammaFilter".
const TGR32_FilterClass* FindClass(const QString& Name) {
  if (const TGR32_FilterClass* C = FindFilterClass(Name)) return C;
  return FindFilterClass(QStringLiteral("TGR32_%1Filter").arg(Name));
}

// A string_view need not end in a terminator, so its size is passed explicitly.
QString ClassText(std::string_view Name) { return QString::fromUtf8(Name.data(), qsizetype(Name.size())); }

/// A parameter's value as its tag holds it, parsed by the parameter's declared kind.
QString TagValue(const TGR32_CoreFilter& Filter, const TFilterParameter& P, const QString& Given) {
  using enum TFilterParameterKind;
  // The parameter name is used only in error messages. The trimmed text is what gets parsed and
  // returned.
  const QString Name = P.Name.toString();
  const QString Text = Given.trimmed();
  if (P.Kind == fpkColor) {
    // "$AARRGGBB" as the tags and --list write it, or the CLI's #RRGGBB / #AARRGGBB.
    static const QRegularExpression Tagged(QStringLiteral("^\\$[0-9A-Fa-f]{1,8}$"));
    // A value already in tag form, "$" followed by 1 to 8 hex digits, is kept and only uppercased;
    // for example, $ff00ff becomes $FF00FF.
    if (Tagged.match(Text).hasMatch()) return Text.toUpper();
    // A CLI colour is rewritten as "$" plus eight uppercase hex digits, zero-padded, which is the
    // form the tags hold.
    if (const auto C = ParseCliColor(Text)) return QStringLiteral("$%1").arg(uint32_t(*C), 8, 16, QLatin1Char('0')).toUpper();
    FailUsage(QStringLiteral("%1: '%2' is not a colour ($AARRGGBB, #RRGGBB or #AARRGGBB)").arg(Name, Given));
  }
  double Value = 0;
  // Integers and booleans go through toInt, so "1.5" is refused for them. Booleans then face the
  // range check like any number.
  if (P.Kind == fpkInteger || P.Kind == fpkBoolean) {
    bool Ok = false;
    Value = Text.toInt(&Ok);
    if (!Ok) FailUsage(QStringLiteral("%1: '%2' is not a whole number").arg(Name, Given));
  } else {
    // Other kinds use ParseCliNumber, which the usage text says accepts a decimal point or comma.
    const auto N = ParseCliNumber(Text);
    if (!N) FailUsage(QStringLiteral("%1: '%2' is not a number").arg(Name, Given));
    Value = *N;
  }
  // The range is the parameter's Min … Max, the same one --list prints after "#".
  if (!P.InRange(Value))
    FailUsage(QStringLiteral("%1 of %2: %3 is outside %4 … %5")
                  .arg(Name, ClassText(Filter.ClassName()), Given, QString::number(P.Min), QString::number(P.Max)));
  // The checked text is returned, not the parsed Value, with every '.' turned into ','. So
  // Gamma=1.5 becomes the tag value 1,5, the form the usage text shows.
  QString T = Text;
  T.replace(u'.', u',');
  return T;
}

std::unique_ptr<TGR32_CoreFilter> MakeFilter(const QString& Spec) {
  // The first part names the class, and every later part must be PARAM=VALUE.
  const QStringList Parts = Spec.split(u':');
  const TGR32_FilterClass* Class = FindClass(Parts.first().trimmed());
  if (!Class || !Class->Create)
    FailUsage(QStringLiteral("--apply: unknown filter '%1' (see --list)").arg(Parts.first()));
  std::unique_ptr<TGR32_CoreFilter> Filter = Class->Create();
  TSonTag Tags(QStringLiteral("Filter"));
  for (qsizetype I = 1; I < Parts.size(); ++I) {
    const qsizetype Eq = Parts[I].indexOf(u'=');
    // Eq is -1 when there is no '=' and 0 when the name before it is empty; both are refused.
    if (Eq <= 0) FailUsage(QStringLiteral("--apply %1: expected PARAM=VALUE, got '%2'").arg(Parts.first(), Parts[I]));
    const QString Name = Parts[I].left(Eq).trimmed();
    const TFilterParameter* Param = nullptr;
    QStringList Names;
    // Every parameter is scanned so the error can list all names. If names repeat, the last match
    // is kept.
    for (const TFilterParameter& P : Filter->Parameters()) {
      Names.append(P.Name.toString());
      if (P.Name == Name) Param = &P;
    }
    if (!Param)
      FailUsage(QStringLiteral("--apply: %1 has no parameter '%2' (it has: %3)")
                    .arg(ClassText(Class->Name), Name, Names.isEmpty() ? QStringLiteral("none") : Names.join(", ")));
    Tags.Add(Name, TagValue(*Filter, *Param, Parts[I].mid(Eq + 1)));
  }
  // Create supplies the defaults and the tags override only the named parameters, so unnamed ones
  // keep their defaults.
  Filter->LoadSonTags(Tags);
  return Filter;
}

/// How --list shows a parameter's range: what the filter dialog offers.
QString RangeText(const TFilterParameter& P) {
  using enum TFilterParameterKind;
  // A parameter that is not shown gets no range, and ListFilters then leaves it out of the "#"
  // part.
  if (!P.Shown) return {};
  if (P.Kind == fpkColor) return P.Name.toString() + QStringLiteral(" colour");
  if (P.Kind == fpkBoolean) return P.Name.toString() + QStringLiteral(" 0|1");
  return QStringLiteral("%1 %2..%3").arg(P.Name.toString(), QString::number(P.Min), QString::number(P.Max));
}

void ListFilters() {
  // Classes without a Create function cannot be built by --apply, so they are not listed.
  for (const TGR32_FilterClass& C : FilterClasses()) {
    if (!C.Create) continue;
    const std::unique_ptr<TGR32_CoreFilter> Filter = C.Create();
    // The values as a new filter writes them: the form --apply takes back.
    TSonTag Written(QStringLiteral("Filter"));
    Filter->SaveSonTags(Written);
    QStringList Values, Ranges;
    for (const TFilterParameter& P : Filter->Parameters()) {
      const TSonTag* Tag = Written.FindTag(P.Name.toString());
      // A parameter with no written tag is printed as "Name=" with an empty value.
      Values.append(P.Name.toString() + u'=' + (Tag ? Tag->Value() : QString()));
      if (const QString R = RangeText(P); !R.isEmpty()) Ranges.append(R);
    }
    QString Line = ClassText(C.Name);
    if (!Values.isEmpty()) Line += u':' + Values.join(u':');
    // The class and its values are padded to 40 columns so the range columns line up.
    if (!Ranges.isEmpty()) Line = Line.leftJustified(40) + QStringLiteral("  # ") + Ranges.join(QStringLiteral(", "));
    std::printf("%s\n", qPrintable(Line));
  }
}

}  // namespace

int RunFilter(const QStringList& Args) {
  // Filter reuses the render options without dpi, since nothing here reads Render.Dpi, and adds
  // the repeatable --apply.
  QStringList Options = CliRenderOptionNames;
  Options.removeAll(QStringLiteral("dpi"));
  Options << "apply";
  const TCliArgs A(Args, QStringList(CliRenderFlagNames) << "force" << "list" << "optimize", Options);
  // Help and --list return before any file checks, so neither needs an input.
  if (A.Help()) {
    std::fputs(FilterUsage, stdout);
    return ExitOk;
  }
  if (A.Has(QStringLiteral("list"))) {
    ListFilters();
    return ExitOk;
  }
  // Exactly one positional argument, the input image, is accepted.
  if (A.Positional().size() != 1) FailUsage(QStringLiteral("expected one input image"));
  const QString In = A.Positional().first(), Out = A.Output();
  // Only the output's extension is checked here; it also picks the saved format.
  if (!IsImageSuffix(LowerSuffix(Out))) FailUsage(QStringLiteral("%1: the output must have an image extension").arg(Out));
  TCliRenderOptions Render = ReadRenderOptions(A);
  ApplyCliJpegDefaults(A, Render);
  ReuseLargeBuffers();
  std::vector<std::unique_ptr<TGR32_CoreFilter>> Chain;
  // Every filter is built and its parameters checked before the input is touched, so a bad --apply
  // fails before any file is read.
  for (const QString& Spec : A.Values(QStringLiteral("apply"))) Chain.push_back(MakeFilter(Spec));
  if (Chain.empty()) FailUsage(QStringLiteral("at least one --apply is needed"));
  CheckInput(In);
  CheckOutput(Out, A.Has(QStringLiteral("force")));

  TGR32_Bitmap Image;
  if (!Image.LoadImageEn(In)) FailJob(QStringLiteral("%1: not a readable image").arg(In));
  TCliProgress Progress(QStringLiteral("filtering"));
  int64_t Done = 0;
  // Each filter paints on the same bitmap in the order given on the command line, and the progress
  // advances once per filter.
  for (const auto& Filter : Chain) {
    Filter->DoPaint(Image);
    Progress.Step(++Done, int64_t(Chain.size()));
  }
  QString Error;
  // Render.Prop carries the JPEG settings set by ApplyCliJpegDefaults.
  if (!Image.SaveImageEn(Out, &Render.Prop, &Error)) FailJob(QStringLiteral("cannot write %1: %2").arg(Out, Error));
  return ExitOk;
}

// This lets callers outside this file print the same usage text.
const char* FilterUsageText() { return FilterUsage; }

}  // namespace mozaro::cli
