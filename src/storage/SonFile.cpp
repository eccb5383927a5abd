#include "storage/SonFile.h"

#include "storage/FileUtils.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mozaro {

namespace {

const QString TagElement = QStringLiteral("t");
const QString NameAttribute = QStringLiteral("n");
const QString ValueAttribute = QStringLiteral("v");
const QString EscapedAttribute = QStringLiteral("e");

// A null Error lets callers skip the message.
void SetError(QString* Error, const QString& Text) {
  if (Error != nullptr) *Error = Text;
}

QString SystemError(int Errno) { return QString::fromLocal8Bit(std::strerror(Errno)); }

// ---- escaping ----

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

/// Length of the unit sequence at S[I] that XML can hold (1 or 2 for a surrogate pair), or 0.
qsizetype StorableLength(QStringView S, qsizetype I) {
  // Controls other than tab, LF and CR, the noncharacters FFFE and FFFF, and surrogates without a
  // partner all give 0.
  const char16_t C = S[I].unicode();
  if (C < 0x20) return (C == u'\t' || C == u'\n' || C == u'\r') ? 1 : 0;
  if (C == 0xFFFE || C == 0xFFFF || IsLowSurrogate(C)) return 0;
  if (IsHighSurrogate(C)) return (I + 1 < S.size() && IsLowSurrogate(S[I + 1].unicode())) ? 2 : 0;
  return 1;
}

// A backslash alone does not trigger escaping; such text is written plain and, without e="1", read
// back unchanged.
bool NeedsEscape(QStringView S) {
  for (qsizetype I = 0; I < S.size();) {
    const qsizetype Length = StorableLength(S, I);
    if (Length == 0) return true;
    I += Length;
  }
  return false;
}

QString Escape(QStringView S) {
  QString Out;
  // Eight spare units cover a couple of escapes without reallocating.
  Out.reserve(S.size() + 8);
  for (qsizetype I = 0; I < S.size();) {
    const qsizetype Length = StorableLength(S, I);
    if (Length == 0) {
      Out += QStringLiteral("\\u") + QString::number(S[I].unicode(), 16).toUpper().rightJustified(4, u'0');
      ++I;
    } else {
      if (S[I] == u'\\') Out += u'\\';
      Out += S.mid(I, Length);
      I += Length;
    }
  }
  return Out;
}

bool Unescape(QStringView S, QString& Out) {
  Out.clear();
  Out.reserve(S.size());
  for (qsizetype I = 0; I < S.size(); ++I) {
    if (S[I] != u'\\') {
      Out += S[I];
      continue;
    }
    if (I + 1 < S.size() && S[I + 1] == u'\\') {
      Out += u'\\';
      ++I;
      continue;
    }
    if (I + 5 < S.size() && S[I + 1] == u'u') {
      char16_t Unit = 0;
      for (qsizetype K = I + 2; K < I + 6; ++K) {
        const char16_t C = S[K].unicode();
        int Digit = -1;
        if (C >= u'0' && C <= u'9') Digit = C - u'0';
        if (C >= u'A' && C <= u'F') Digit = C - u'A' + 10;
        if (C >= u'a' && C <= u'f') Digit = C - u'a' + 10;
        if (Digit < 0) return false;
        // Four digits fill exactly 16 bits, so the unit cannot overflow.
        Unit = char16_t((Unit << 4) | Digit);
      }
      Out += QChar(Unit);
      I += 5;
      continue;
    }
    return false;
  }
  return true;
}

// ---- reading ----

bool IsForeignEncoding(const QByteArray& Bytes) {
  // UTF-16 and UTF-32, with or without a byte-order mark, start with FE FF, FF FE or a zero byte.
  if (Bytes.size() >= 2) {
    const auto B0 = uchar(Bytes[0]), B1 = uchar(Bytes[1]);
    // Fewer than two bytes pass through to the XML reader, as does a UTF-8 byte-order mark.
    if ((B0 == 0xFE && B1 == 0xFF) || (B0 == 0xFF && B1 == 0xFE) || B0 == 0 || B1 == 0) return true;
  }
  return false;
}

/// Shares the text of repeated short names and values ("Left", "0", "$FFFFFFFF"): a large tree
/// then costs one allocation per tag instead of three.
class TTextPool {
 public:
  // The returned QString shares the pooled text's data; empty text gives a null string without
  // touching the pool.
  QString Get(QStringView S) {
    if (S.isEmpty()) return {};
    // Texts over 32 units, or any new text once the pool holds 4096, are returned as unshared
    // copies.
    if (S.size() > MaxLength || FTexts.size() >= MaxEntries) return S.toString();
    auto It = FTexts.find(S);
    if (It == FTexts.end()) It = FTexts.insert(S.toString()).first;
    return *It;
  }

 private:
  static constexpr qsizetype MaxLength = 32;
  static constexpr size_t MaxEntries = 4096;  // distinct texts beyond this are simply not shared
  struct THash {
    using is_transparent = void;
    // Transparent hash and equality let find take a QStringView without building a QString; stored
    // and looked-up texts hash through the same overload.
    size_t operator()(QStringView S) const { return qHash(S); }
  };
  struct TEqual {
    using is_transparent = void;
    bool operator()(QStringView A, QStringView B) const { return A == B; }
  };
  std::unordered_set<QString, THash, TEqual> FTexts;
};

class TSonReader {
 public:
  TSonReader(const QByteArray& Bytes, const TSonLimits& Limits) : FReader(Bytes), FLimits(Limits) {
    FReader.setNamespaceProcessing(false);  // "xmlns" then counts as an unknown attribute
  }

  // Stack holds the tags open on the current path; the first element fills Root in place, later
  // ones become children of the top entry.
  bool Read(TSonTag& Root, QString& Error) {
    bool HaveRoot = false;
    std::vector<TSonTag*> Stack;
    int64_t Nodes = 0;
    while (!FReader.atEnd()) {
      switch (FReader.readNext()) {
        case QXmlStreamReader::StartDocument: {
          const QStringView Encoding = FReader.documentEncoding();
          // No declaration leaves Encoding empty and is taken as UTF-8.
          if (!Encoding.isEmpty() && Encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0) {
            return Fail(Error, QStringLiteral("encoding %1 is not UTF-8").arg(Encoding));
          }
          break;
        }
        case QXmlStreamReader::StartElement: {
          if (FReader.qualifiedName() != TagElement) {
            return Fail(Error, QStringLiteral("unknown element <%1>").arg(FReader.qualifiedName().left(40)));
          }
          // Depth counts the new tag: with MaxDepth 1 only the root is allowed.
          if (int64_t(Stack.size()) + 1 > FLimits.MaxDepth) {
            return Fail(Error, QStringLiteral("tags nested deeper than %1").arg(FLimits.MaxDepth));
          }
          // Every element counts, the root included.
          if (++Nodes > FLimits.MaxNodes) {
            return Fail(Error, QStringLiteral("more than %1 tags").arg(FLimits.MaxNodes));
          }
          QString Name, Value;
          if (!ReadAttributes(Name, Value, Error)) return false;
          if (Stack.empty()) {
            Root.SetName(std::move(Name));
            Root.SetValue(std::move(Value));
            Stack.push_back(&Root);
            HaveRoot = true;
          } else {
            Stack.push_back(&Stack.back()->CreateTag(std::move(Name), std::move(Value)));
          }
          break;
        }
        case QXmlStreamReader::EndElement:
          // The XML reader reports an unmatched end tag as an error, so each pop follows a
          // matching push.
          Stack.pop_back();
          break;
        case QXmlStreamReader::Characters:
          // Indentation between tags is allowed; values live only in attributes.
          if (!FReader.isWhitespace()) return Fail(Error, QStringLiteral("text outside a tag value"));
          break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::NoToken:
        // An error ends the stream; it is reported through hasError below.
        case QXmlStreamReader::Invalid:
          break;
        case QXmlStreamReader::DTD:
          return Fail(Error, QStringLiteral("document type declarations are not allowed"));
        case QXmlStreamReader::ProcessingInstruction:
          return Fail(Error, QStringLiteral("processing instructions are not allowed"));
        case QXmlStreamReader::EntityReference:
        default:
          return Fail(Error, QStringLiteral("unexpected XML content"));
      }
    }
    if (FReader.hasError()) return Fail(Error, FReader.errorString());
    // A document holding only comments or whitespace has no root.
    if (!HaveRoot) return Fail(Error, QStringLiteral("no root tag"));
    return true;
  }

 private:
  bool Fail(QString& Error, const QString& Text) const {
    Error = QStringLiteral("line %1, column %2: %3").arg(FReader.lineNumber()).arg(FReader.columnNumber()).arg(Text);
    return false;
  }

  bool ReadAttributes(QString& Name, QString& Value, QString& Error) {
    bool HaveName = false, Escaped = false;
    for (const QXmlStreamAttribute& A : FReader.attributes()) {
      const QStringView Key = A.qualifiedName();
      // n is required and v optional, so a missing v leaves Value empty.
      if (Key == NameAttribute) {
        Name = FPool.Get(A.value());
        HaveName = true;
      } else if (Key == ValueAttribute) {
        Value = FPool.Get(A.value());
      } else if (Key == EscapedAttribute && A.value() == u"1") {
        Escaped = true;
      } else {
        // left(40) keeps long foreign text out of the message.
        return Fail(Error, QStringLiteral("unknown attribute %1=\"%2\"").arg(Key.left(40), A.value().left(40)));
      }
    }
    if (!HaveName) return Fail(Error, QStringLiteral("tag without a name"));
    // Both texts are unescaped together, matching WriteTagStart, which escapes both whenever
    // either needs it.
    if (Escaped) {
      QString Plain;
      if (!Unescape(Name, Plain)) return Fail(Error, QStringLiteral("malformed escape in a tag name"));
      Name = std::move(Plain);
      if (!Unescape(Value, Plain)) return Fail(Error, QStringLiteral("malformed escape in a tag value"));
      Value = std::move(Plain);
    }
    return true;
  }

  QXmlStreamReader FReader;
  const TSonLimits& FLimits;
  TTextPool FPool;
};

/// Reads at most MaxBytes + 1 bytes of a regular file; FIFOs and devices are refused before
/// any read can block.
bool ReadRegularFile(const QString& Path, int64_t MaxBytes, QByteArray& Bytes, QString& Error) {
  const QByteArray Native = QFile::encodeName(Path);
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; fstat then refuses anything
  // that is not a regular file.
  const int Fd = ::open(Native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (Fd < 0) {
    Error = QStringLiteral("cannot open %1: %2").arg(Path, SystemError(errno));
    return false;
  }
  struct Closer {
    int Fd;
    ~Closer() { ::close(Fd); }
  } Close{Fd};
  struct stat St {};
  if (::fstat(Fd, &St) != 0) {
    Error = QStringLiteral("cannot read %1: %2").arg(Path, SystemError(errno));
    return false;
  }
  if (!S_ISREG(St.st_mode)) {
    Error = QStringLiteral("%1 is not a regular file").arg(Path);
    return false;
  }
  // The size fstat reports is checked first, so an oversized file is refused before anything is
  // read.
  if (St.st_size > MaxBytes) {
    Error = QStringLiteral("%1 is larger than %2 bytes").arg(Path).arg(MaxBytes);
    return false;
  }
  Bytes.resize(qsizetype(St.st_size));
  qsizetype Done = 0;
  // The file may still be growing: read what fstat promised, then check for more.
  for (;;) {
    if (Done == Bytes.size()) {
      if (Bytes.size() > MaxBytes) break;
      // Grows in 64 KiB steps capped at MaxBytes + 1: with MaxBytes 100 and 90 bytes at fstat, 90
      // are read, then the buffer grows to 101; a file that grew past 100 fills it and is refused
      // below.
      Bytes.resize(std::min<qsizetype>(qsizetype(MaxBytes) + 1, Bytes.size() + 65536));
      if (Done == Bytes.size()) break;
    }
    const ssize_t N = ::read(Fd, Bytes.data() + Done, size_t(Bytes.size() - Done));
    if (N < 0) {
      if (errno == EINTR) continue;
      Error = QStringLiteral("cannot read %1: %2").arg(Path, SystemError(errno));
      return false;
    }
    // End of file; truncate drops the unused tail of the buffer.
    if (N == 0) break;
    Done += N;
  }
  Bytes.truncate(Done);
  if (Bytes.size() > MaxBytes) {
    Error = QStringLiteral("%1 is larger than %2 bytes").arg(Path).arg(MaxBytes);
    return false;
  }
  return true;
}

// ---- writing ----

void WriteTagStart(QXmlStreamWriter& Writer, const TSonTag& Tag) {
  // A tag without children is an empty element, so SaveSonBytes writes an end element only when
  // Count is above 0.
  if (Tag.Count() == 0) {
    Writer.writeEmptyElement(TagElement);
  } else {
    Writer.writeStartElement(TagElement);
  }
  if (NeedsEscape(Tag.Name()) || NeedsEscape(Tag.Value())) {
    Writer.writeAttribute(NameAttribute, Escape(Tag.Name()));
    // An empty value omits v; the reader then yields an empty value.
    if (!Tag.Value().isEmpty()) Writer.writeAttribute(ValueAttribute, Escape(Tag.Value()));
    Writer.writeAttribute(EscapedAttribute, QStringLiteral("1"));
  } else {
    Writer.writeAttribute(NameAttribute, Tag.Name());
    if (!Tag.Value().isEmpty()) Writer.writeAttribute(ValueAttribute, Tag.Value());
  }
}

}  // namespace

// ---- public ----

bool LoadSonBytes(const QByteArray& Bytes, TSonTag& Root, QString* Error, const TSonLimits& Limits) {
  // Cheap checks come first; the caller's Root is replaced only after a full parse succeeds.
  if (Bytes.size() > Limits.MaxBytes) {
    SetError(Error, QStringLiteral("larger than %1 bytes").arg(Limits.MaxBytes));
    return false;
  }
  if (Bytes.isEmpty()) {
    SetError(Error, QStringLiteral("empty"));
    return false;
  }
  if (IsForeignEncoding(Bytes)) {
    SetError(Error, QStringLiteral("not UTF-8"));
    return false;
  }
  TSonTag NewRoot;
  QString Reason;
  TSonReader Reader(Bytes, Limits);
  if (!Reader.Read(NewRoot, Reason)) {
    SetError(Error, Reason);
    return false;
  }
  Root = std::move(NewRoot);
  return true;
}

bool LoadSonFile(const QString& Path, TSonTag& Root, QString* Error, const TSonLimits& Limits) {
  QByteArray Bytes;
  QString Reason;
  // Read failures already name the path; parse failures below are prefixed with it.
  if (!ReadRegularFile(Path, Limits.MaxBytes, Bytes, Reason)) {
    SetError(Error, Reason);
    return false;
  }
  if (!LoadSonBytes(Bytes, Root, &Reason, Limits)) {
    SetError(Error, Path + QStringLiteral(": ") + Reason);
    return false;
  }
  return true;
}

bool LoadSonFile(const QString& Path, const QString& ExpectedRootName, TSonTag& Root, QString* Error,
                 const TSonLimits& Limits) {
  TSonTag NewRoot;
  // Parsed into a separate tree so Root stays unchanged when the root name does not match.
  if (!LoadSonFile(Path, NewRoot, Error, Limits)) return false;
  if (NewRoot.Name() != ExpectedRootName) {
    SetError(Error, QStringLiteral("%1: root tag \"%2\" where \"%3\" was expected")
                        .arg(Path, NewRoot.Name().left(80), ExpectedRootName));
    return false;
  }
  Root = std::move(NewRoot);
  return true;
}

bool SaveSonBytes(const TSonTag& Root, QByteArray& Bytes, QString* Error, const TSonLimits& Limits) {
  QByteArray Out;
  QBuffer Buffer(&Out);
  Buffer.open(QIODevice::WriteOnly);
  QXmlStreamWriter Writer(&Buffer);
  Writer.setAutoFormatting(true);
  // One space per nesting level.
  Writer.setAutoFormattingIndent(1);
  Writer.writeStartDocument();

  // Depth-first without recursion; each entry is a tag and the index of its next child.
  std::vector<std::pair<const TSonTag*, int>> Stack{{&Root, 0}};
  // Starts at 1 because the root is already written.
  int64_t Nodes = 1;
  WriteTagStart(Writer, Root);
  while (!Stack.empty()) {
    // Next is advanced through this reference before emplace_back can reallocate the vector and
    // invalidate it.
    auto& [Tag, Next] = Stack.back();
    if (Next == Tag->Count()) {
      if (Tag->Count() > 0) Writer.writeEndElement();
      Stack.pop_back();
      continue;
    }
    const TSonTag& Child = Tag->Items(Next++);
    // Mirrors the reader's depth rule, so any tree saved here can be loaded again under the same
    // limits.
    if (int64_t(Stack.size()) + 1 > Limits.MaxDepth) {
      SetError(Error, QStringLiteral("tags nested deeper than %1").arg(Limits.MaxDepth));
      return false;
    }
    if (++Nodes > Limits.MaxNodes) {
      SetError(Error, QStringLiteral("more than %1 tags").arg(Limits.MaxNodes));
      return false;
    }
    WriteTagStart(Writer, Child);
    Stack.emplace_back(&Child, 0);
  }
  Writer.writeEndDocument();
  if (Writer.hasError()) {
    SetError(Error, QStringLiteral("the XML writer failed"));
    return false;
  }
  // Checked after the whole document is built; Bytes is left untouched on any failure.
  if (Out.size() > Limits.MaxBytes) {
    SetError(Error, QStringLiteral("larger than %1 bytes").arg(Limits.MaxBytes));
    return false;
  }
  Bytes = std::move(Out);
  return true;
}

bool SaveSonFile(const QString& Path, const TSonTag& Root, QString* Error, const TSonLimits& Limits) {
  QByteArray Bytes;
  if (!SaveSonBytes(Root, Bytes, Error, Limits)) return false;

  // The one atomic writer of user files: transient sibling, sync, rename, folder sync.
  QString WriteError;
  // A symbolic-link Path is written through to the file it names.
  if (!WriteFileAtomic(Path, Bytes, &WriteError)) {
    SetError(Error, QStringLiteral("cannot write %1: %2").arg(Path, WriteError));
    return false;
  }
  return true;
}

}  // namespace mozaro
