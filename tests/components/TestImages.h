// Small generated images and files for the component tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include "components/ImageFile.h"

namespace mozaro::test {

inline constexpr uint32_t QRed = 0xFFFF0000, QGreen = 0xFF00FF00, QBlue = 0xFF0000FF, QWhite = 0xFFFFFFFF;

/// W × H in four solid quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
inline QImage Quadrants(int W, int H) {
  QImage I(W, H, QImage::Format_ARGB32);
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) {
      const bool Right = X >= W / 2, Bottom = Y >= H / 2;
      I.setPixel(X, Y, Bottom ? (Right ? QWhite : QBlue) : (Right ? QGreen : QRed));
    }
  }
  return I;
}

/// A smooth, photo-like gradient (compresses well, scales predictably).
inline QImage Gradient(int W, int H) {
  QImage I(W, H, QImage::Format_ARGB32);
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) {
      const int R = 255 * X / std::max(1, W - 1), G = 255 * Y / std::max(1, H - 1);
      const int B = int(127.5 + 127.5 * std::sin(X * 0.02) * std::cos(Y * 0.03));
      I.setPixel(X, Y, qRgb(R, G, B));
    }
  }
  return I;
}

inline QByteArray Jpeg(const QImage& I, int Quality = 95) {
  TGR32_ImageEnSaveProp::TJPEG S;
  S.Compress = Quality;
  return EncodeJpeg(I, S);
}

/// The JPEG with an APP1 EXIF segment holding only the orientation tag, right after SOI.
inline QByteArray WithExifOrientation(const QByteArray& Jpeg, int Orientation, bool Motorola = false) {
  QByteArray Tiff;
  auto U16 = [&](int V) {
    if (Motorola) {
      Tiff.append(char(V >> 8)).append(char(V));
    } else {
      Tiff.append(char(V)).append(char(V >> 8));
    }
  };
  auto U32 = [&](uint32_t V) {
    if (Motorola) {
      U16(int(V >> 16));
      U16(int(V & 0xFFFF));
    } else {
      U16(int(V & 0xFFFF));
      U16(int(V >> 16));
    }
  };
  Tiff.append(Motorola ? "MM" : "II");
  U16(42);
  U32(8);
  U16(1);       // one entry
  U16(0x0112);  // Orientation
  U16(3);       // SHORT
  U32(1);
  U16(Orientation);
  U16(0);
  U32(0);  // no next IFD
  QByteArray App1("Exif\0\0", 6);
  App1 += Tiff;
  QByteArray Segment;
  Segment.append(char(0xFF)).append(char(0xE1));
  const int Len = int(App1.size()) + 2;
  Segment.append(char(Len >> 8)).append(char(Len & 0xFF));
  Segment += App1;
  return Jpeg.left(2) + Segment + Jpeg.mid(2);
}

inline uint32_t Crc32(const QByteArray& Data) {
  uint32_t C = 0xFFFFFFFFu;
  for (char Ch : Data) {
    C ^= uint8_t(Ch);
    for (int K = 0; K < 8; ++K) C = (C >> 1) ^ (0xEDB88320u & (0u - (C & 1u)));
  }
  return ~C;
}

/// A PNG signature and IHDR declaring W × H RGBA, with valid CRCs, then a tiny IDAT whose data
/// does not decode, and IEND.
inline QByteArray PngHeaderClaiming(uint32_t W, uint32_t H) {
  auto Be32 = [](uint32_t V) {
    QByteArray B;
    B.append(char(V >> 24)).append(char(V >> 16)).append(char(V >> 8)).append(char(V));
    return B;
  };
  QByteArray Out("\x89PNG\r\n\x1a\n", 8);
  QByteArray Ihdr = QByteArray("IHDR") + Be32(W) + Be32(H);
  Ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
  Out += Be32(13) + Ihdr + Be32(Crc32(Ihdr));
  const QByteArray Idat = QByteArray("IDAT") + QByteArray("\x78\x9c\x03\x00", 4);
  Out += Be32(4) + Idat + Be32(Crc32(Idat));
  const QByteArray Iend("IEND");
  Out += Be32(0) + Iend + Be32(Crc32(Iend));
  return Out;
}

inline bool WriteBytes(const QString& Path, const QByteArray& Bytes) {
  QFile F(Path);
  return F.open(QIODevice::WriteOnly) && F.write(Bytes) == Bytes.size();
}

inline QByteArray ReadBytes(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

/// Mean absolute difference over the colour channels of two images of the same size.
inline double MeanColourDiff(const QImage& A, const QImage& B) {
  const QImage X = A.convertToFormat(QImage::Format_ARGB32), Y = B.convertToFormat(QImage::Format_ARGB32);
  if (X.size() != Y.size() || X.isNull()) return 1e9;
  double Sum = 0;
  for (int J = 0; J < X.height(); ++J) {
    for (int I = 0; I < X.width(); ++I) {
      const QRgb P = X.pixel(I, J), Q = Y.pixel(I, J);
      Sum += std::abs(qRed(P) - qRed(Q)) + std::abs(qGreen(P) - qGreen(Q)) + std::abs(qBlue(P) - qBlue(Q));
    }
  }
  return Sum / (3.0 * X.width() * X.height());
}

/// True when the colour is within Tol of Expected on every colour channel.
inline bool Near(QRgb C, QRgb Expected, int Tol = 40) {
  return std::abs(qRed(C) - qRed(Expected)) <= Tol && std::abs(qGreen(C) - qGreen(Expected)) <= Tol &&
         std::abs(qBlue(C) - qBlue(Expected)) <= Tol;
}

}  // namespace mozaro::test
