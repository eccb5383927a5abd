// Print sheets as a series of PNG or JPEG files.
#include "export/TImageSeriesSheetWriter.h"

#include <algorithm>

namespace mozaro {

QString SeriesFileName(const QString& Name, int32_t Number) {
  if (Number <= 1) return Name;
  const QString Insert = QStringLiteral("_%1").arg(Number);
  const qsizetype Slash = Name.lastIndexOf(u'/');
  const qsizetype Dot = Name.lastIndexOf(u'.');
  // A dot that starts the file's name (".png") begins no extension.
  if (Dot <= Slash + 1) return Name + Insert;
  return Name.left(Dot) + Insert + Name.mid(Dot);
}

QStringList SeriesFileNames(const QString& Name, int32_t Count) {
  QStringList Names;
  for (int32_t N = 1; N <= Count; ++N) Names.append(SeriesFileName(Name, N));
  return Names;
}

TImageSeriesSheetWriter::TImageSeriesSheetWriter(QString Path, TExportFormat Format, int32_t JpegQuality,
                                                 TOutputPolicy Policy)
    : FPath(std::move(Path)), FFormat(Format), FPolicy(std::move(Policy)) {
  FProp.JPEG.Compress = std::clamp(JpegQuality, 1, 100);
}

TImageSeriesSheetWriter::~TImageSeriesSheetWriter() = default;

bool TImageSeriesSheetWriter::Begin(const TPrintSheetLayout&, int32_t Count, float Dpi) {
  FFiles.clear();
  if (FFormat != TExportFormat::efPng && FFormat != TExportFormat::efJpeg)
    return Fail(QStringLiteral("%1: a sheet series is PNG or JPEG").arg(FPath));
  FDpi = Dpi;
  FNames = SeriesFileNames(FPath, Count);
  // Every member is put to the policy before anything is written: replacing name_2 … name_N needs the same
  // consent as replacing the first.
  for (const QString& Name : FNames) {
    QString Why;
    if (!CheckOutputPath(Name, FPolicy, &Why)) return Fail(Why);
  }
  return true;
}

bool TImageSeriesSheetWriter::AddSheet(const TBitmap32& Sheet, int32_t Index) {
  if (Index < 0 || Index >= FNames.size()) return Fail(QStringLiteral("%1: more sheets than announced").arg(FPath));
  const QString& Name = FNames[Index];
  const QByteArray Bytes = EncodeExportImage(ToRgb24(Sheet, FDpi), FFormat, FProp, FDpi);
  if (Bytes.isEmpty()) {
    FFiles.clear();
    return Fail(QStringLiteral("%1: encoding failed").arg(Name));
  }
  auto File = std::make_unique<TAtomicFile>(Name);
  if (!File->Open() || !File->Write(Bytes)) {
    const QString Text = File->ErrorText();
    FFiles.clear();
    return Fail(Text);
  }
  FFiles.push_back(std::move(File));
  return true;
}

bool TImageSeriesSheetWriter::End() {
  // The files replace their targets only now, when every sheet was written out.
  for (auto& File : FFiles) {
    if (!File->Commit()) {
      const QString Text = File->ErrorText();
      FFiles.clear();
      return Fail(Text);
    }
  }
  FFiles.clear();
  return true;
}

}  // namespace mozaro
