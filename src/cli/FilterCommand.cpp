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

constexpr const char* FilterUsage =
    "usage: mozaro-cli filter IN -o OUT --apply CLASS[:PARAM=VALUE[:PARAM=VALUE…]] [--apply …]\n"
    "                         [--quality Q] [--smooth S] [--optimize] [--force]\n"
    "       mozaro-cli filter --list\n"
    "\n"
    "Runs the filters in the order given on the image IN and writes OUT in the format of its\n"
    "extension. CLASS is a filter class (TGR32_GammaFilter, or just Gamma); parameters are named\n"
    "by their tags (TGR32_GammaFilter:Gamma=1,5); unnamed ones keep their defaults.\n"
    "  --list     the filter classes and their parameters with default values\n"
    "JPEG output: quality 90 (--quality), 4:2:0, standard Huffman tables (--optimize: optimal).\n";

const TGR32_FilterClass* FindClass(const QString& Name) {
  if (const TGR32_FilterClass* C = FindFilterClass(Name)) return C;
  return FindFilterClass(QStringLiteral("TGR32_%1Filter").arg(Name));
}

QString ClassText(std::string_view Name) { return QString::fromUtf8(Name.data(), qsizetype(Name.size())); }

/// The parameter tags of a filter (everything it saves but its caption and switch).
TSonTag ParameterTags(const TGR32_CoreFilter& Filter) {
  TSonTag Tags(QStringLiteral("Filter"));
  Filter.SaveSonTags(Tags);
  TSonTag Result(QStringLiteral("Filter"));
  for (const TSonTag& T : Tags)
    if (T.Name() != TGR32_CoreFilter::CaptionTag && T.Name() != TGR32_CoreFilter::EnableTag)
      Result.Add(T.Name(), T.Value());
  return Result;
}

/// A command-line value in the form the filter's tag holds, judged by the kind of its default.
QString TagValue(const QString& Param, const QString& Default, const QString& Given) {
  static const QRegularExpression Colour(QStringLiteral("^\\$[0-9A-Fa-f]+$"));
  static const QRegularExpression Integer(QStringLiteral("^[+-]?\\d+$"));
  if (Colour.match(Default).hasMatch()) {
    if (const auto C = ParseCliColor(Given)) return QStringLiteral("$%1").arg(uint32_t(*C), 8, 16, QLatin1Char('0')).toUpper();
    FailUsage(QStringLiteral("%1: '%2' is not a colour (#RRGGBB or #AARRGGBB)").arg(Param, Given));
  }
  if (Integer.match(Default).hasMatch()) {
    if (Integer.match(Given.trimmed()).hasMatch()) return Given.trimmed();
    // Integer parameters still take a float default sometimes ("0"): accept decimals too.
  }
  const auto N = ParseCliNumber(Given);
  if (!N) {
    if (ParseCliNumber(Default)) FailUsage(QStringLiteral("%1: '%2' is not a number").arg(Param, Given));
    return Given;  // a text parameter
  }
  QString T = Given.trimmed();
  T.replace(u'.', u',');
  return T;
}

std::unique_ptr<TGR32_CoreFilter> MakeFilter(const QString& Spec) {
  const QStringList Parts = Spec.split(u':');
  const TGR32_FilterClass* Class = FindClass(Parts.first().trimmed());
  if (!Class || !Class->Create)
    FailUsage(QStringLiteral("--apply: unknown filter '%1' (see --list)").arg(Parts.first()));
  std::unique_ptr<TGR32_CoreFilter> Filter = Class->Create();
  const TSonTag Known = ParameterTags(*Filter);
  TSonTag Tags(QStringLiteral("Filter"));
  for (qsizetype I = 1; I < Parts.size(); ++I) {
    const qsizetype Eq = Parts[I].indexOf(u'=');
    if (Eq <= 0) FailUsage(QStringLiteral("--apply %1: expected PARAM=VALUE, got '%2'").arg(Parts.first(), Parts[I]));
    const QString Name = Parts[I].left(Eq).trimmed();
    const TSonTag* Default = Known.FindTag(Name);
    if (!Default) {
      QStringList Names;
      for (const TSonTag& T : Known) Names.append(T.Name());
      FailUsage(QStringLiteral("--apply: %1 has no parameter '%2' (it has: %3)")
                    .arg(ClassText(Class->Name), Name, Names.isEmpty() ? QStringLiteral("none") : Names.join(", ")));
    }
    Tags.Add(Name, TagValue(Name, Default->Value(), Parts[I].mid(Eq + 1)));
  }
  Filter->LoadSonTags(Tags);
  return Filter;
}

void ListFilters() {
  for (const TGR32_FilterClass& C : FilterClasses()) {
    if (!C.Create) continue;
    const TSonTag Params = ParameterTags(*C.Create());
    QStringList P;
    for (const TSonTag& T : Params) P.append(T.Name() + '=' + T.Value());
    std::printf("%s%s%s\n", qPrintable(ClassText(C.Name)), P.isEmpty() ? "" : ":", qPrintable(P.join(':')));
  }
}

}  // namespace

int RunFilter(const QStringList& Args) {
  QStringList Options = CliRenderOptionNames;
  Options.removeAll(QStringLiteral("dpi"));
  Options << "apply";
  const TCliArgs A(Args, QStringList(CliRenderFlagNames) << "force" << "list" << "optimize", Options);
  if (A.Help()) {
    std::fputs(FilterUsage, stdout);
    return ExitOk;
  }
  if (A.Has(QStringLiteral("list"))) {
    ListFilters();
    return ExitOk;
  }
  if (A.Positional().size() != 1) FailUsage(QStringLiteral("expected one input image"));
  const QString In = A.Positional().first(), Out = A.Output();
  if (!IsImageSuffix(LowerSuffix(Out))) FailUsage(QStringLiteral("%1: the output must have an image extension").arg(Out));
  TCliRenderOptions Render = ReadRenderOptions(A);
  ApplyCliJpegDefaults(A, Render);
  ReuseLargeBuffers();
  std::vector<std::unique_ptr<TGR32_CoreFilter>> Chain;
  for (const QString& Spec : A.Values(QStringLiteral("apply"))) Chain.push_back(MakeFilter(Spec));
  if (Chain.empty()) FailUsage(QStringLiteral("at least one --apply is needed"));
  CheckInput(In);
  CheckOutput(Out, A.Has(QStringLiteral("force")));

  TGR32_Bitmap Image;
  if (!Image.LoadImageEn(In)) FailJob(QStringLiteral("%1: not a readable image").arg(In));
  TCliProgress Progress(QStringLiteral("filtering"));
  int64_t Done = 0;
  for (const auto& Filter : Chain) {
    Filter->DoPaint(Image);
    Progress.Step(++Done, int64_t(Chain.size()));
  }
  QString Error;
  if (!Image.SaveImageEn(Out, &Render.Prop, &Error)) FailJob(QStringLiteral("cannot write %1: %2").arg(Out, Error));
  return ExitOk;
}

const char* FilterUsageText() { return FilterUsage; }

}  // namespace mozaro::cli
