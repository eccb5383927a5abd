/*
 * Tests for three layer helpers, each built on its own and given a local history where undo
 * matters. The soft shadow's setters are checked for undo and notification, its tags for a round
 * trip, and its drawing for the enable flag. The bitmap handle is checked for its grab square, for
 * attaching to or copying another handle's images, for turned and mirrored drawing, and for cursor
 * numbers. The stripple is checked for its file round trip, for refusing wrong files, and for its
 * application to a bitmap's stipple.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_BitmapHandle.h"
#include "engine/TGR32_BitmapStripple.h"
#include "engine/TGR32_SoftShadow.h"
#include "history/TGR32_History.h"
#include "raster/TBitmap32.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro {
namespace {

// Three real changes give three notes and three rebuilds, and the repeated colour adds neither.
// Two undos restore the colour and then the angle, to the defaults black and −45, with two more
// notifications (5).
TEST(LayerSoftShadow, SettersAreUndoableAndNotifyTheOwner) {
  TGR32_History History;
  History.SetEnable(true);
  TGR32_SoftShadow Shadow(&History);
  int Notified = 0;
  Shadow.OnRebuild = [&](TGR32_SoftShadow&) { ++Notified; };
  Shadow.SetEnable(true);
  Shadow.SetAngle(30);
  Shadow.SetColor(0xFF102030);
  Shadow.SetColor(0xFF102030);  // unchanged: nothing
  EXPECT_EQ(History.Count(), 3);
  EXPECT_EQ(Notified, 3);
  History.Undo();
  History.Undo();
  EXPECT_EQ(Shadow.Angle(), -45);
  EXPECT_EQ(Shadow.Color(), 0xFF000000u);
  EXPECT_EQ(Notified, 5);
  History.Redo();
  EXPECT_EQ(Shadow.Angle(), 30);

  TGR32_SoftShadow Copy(&History);
  // An Assign on the same history adds exactly one step, however many fields it copies.
  const int Index = History.Index();
  Copy.Assign(Shadow);
  EXPECT_EQ(History.Index(), Index + 1);
  EXPECT_TRUE(Copy.Enable());
  EXPECT_EQ(Copy.Angle(), 30);
}

// The length is written with a decimal comma. Drawing while disabled leaves the 20 × 20 image as
// it was; once enabled, the image grows to make room for the shadow.
TEST(LayerSoftShadow, TagsRoundTripAndDrawOnlyWhenEnabled) {
  TGR32_SoftShadow Shadow;
  Shadow.SetLength(1.5f);
  Shadow.SetSmooth(3);
  TSonTag First("Shadow");
  Shadow.SaveSonTags(First);
  EXPECT_EQ(First.FindTag(u"Length")->Value(), "1,5");
  TGR32_SoftShadow Read;
  Read.LoadSonTags(First);
  TSonTag Second("Shadow");
  Read.SaveSonTags(Second);
  EXPECT_TRUE(First.SameTree(Second));

  TGR32_Bitmap Image;
  Image.SetSize(20, 20);
  Image.Clear(0xFFFF0000);
  Read.Draw(Image);
  EXPECT_EQ(Image.Width(), 20);
  Read.SetEnable(true);
  Read.Draw(Image);
  EXPECT_GT(Image.Width(), 20);
}

TEST(LayerBitmapHandle, GrabSquareIsTwiceTheImage) {
  TGR32_BitmapHandle H(TDrawMode::dmBlend);
  H.BitmapEnabled()->SetSize(9, 7);
  H.SetPoint(TFloatPoint{100, 100});
  struct Case {
    int X;
    bool Hit;
  };
  // The grab area is a square twice the larger image side (9) around the point: x from 91 to 108
  // hits, and 90 and 109 miss; y 91 hits although the image is only 7 high.
  for (const Case C : {Case{90, false}, Case{91, true}, Case{100, true}, Case{108, true}, Case{109, false}})
    EXPECT_EQ(H.InHandle(C.X, 100), C.Hit) << C.X;
  EXPECT_FALSE(H.InHandle(100, 109));
  EXPECT_TRUE(H.InHandle(108.5f, 91.0f));
  // With no image set, the handle still answers hits near its point.
  TGR32_BitmapHandle Bare;
  Bare.SetPoint(TFloatPoint{10.4f, 10});
  EXPECT_TRUE(Bare.InHandle(6, 13));
  EXPECT_FALSE(Bare.InHandle(14, 10));
}

// Attach makes Ref share Master's image objects by pointer. Assign then gives Ref its own copy of
// Other's image, so Master keeps its 5-pixel width.
TEST(LayerBitmapHandle, AttachSharesAndAssignNeverWritesTheMastersImages) {
  TGR32_BitmapHandle Master(TDrawMode::dmBlend);
  Master.BitmapEnabled()->SetSize(5, 5);
  Master.BitmapEnabled()->Clear(0xFF00FF00);
  TGR32_BitmapHandle Ref;
  Ref.Attach(Master);
  EXPECT_TRUE(Ref.Ref());
  EXPECT_EQ(Ref.BitmapEnabled(), Master.BitmapEnabled());

  TGR32_BitmapHandle Other(TDrawMode::dmBlend);
  Other.BitmapEnabled()->SetSize(3, 3);
  Ref.Assign(Other);
  EXPECT_FALSE(Ref.Ref());
  EXPECT_EQ(Ref.BitmapEnabled()->Width(), 3);
  EXPECT_EQ(Master.BitmapEnabled()->Width(), 5);
}

// Nearest resampling keeps the blue/red edge sharp for pixel checks. The 4 × 2 image is centred on
// (10, 10), covering x 8–11 and y 9–10.
TEST(LayerBitmapHandle, DrawsTurnedAndMirroredAboutItsPoint) {
  TGR32_BitmapHandle H(TDrawMode::dmBlend);
  TGR32_Bitmap& Image = *H.BitmapEnabled();
  Image.SetSize(4, 2);
  Image.Clear(0xFFFF0000);
  Image.FillRect(TRect{0, 0, 2, 2}, 0xFF0000FF);  // left half blue
  Image.ApplyResampler(TResamplerClass::Of<TNearestResampler>(), TPixelAccessMode::pamSafe);
  H.SetPoint(TFloatPoint{10, 10});
  TBitmap32 Plain(20, 20), Mirrored(20, 20), Turned(20, 20);
  H.Draw(Plain, 0);
  EXPECT_EQ(Plain.Pixel(8, 9), 0xFF0000FFu);
  EXPECT_EQ(Plain.Pixel(11, 10), 0xFFFF0000u);
  // With the first flag set, the halves trade sides, left for right.
  H.Draw(Mirrored, true, false, 0);
  EXPECT_EQ(Mirrored.Pixel(8, 9), 0xFFFF0000u);
  EXPECT_EQ(Mirrored.Pixel(11, 10), 0xFF0000FFu);
  H.Draw(Turned, 90);  // anticlockwise: the left half goes to the bottom
  EXPECT_EQ(Turned.Pixel(10, 11), 0xFF0000FFu);
  EXPECT_EQ(Turned.Pixel(10, 8), 0xFFFF0000u);
  // Turned, the image is 2 wide, so x 8 lies outside it and keeps the cleared value.
  EXPECT_EQ(Turned.Pixel(8, 10), 0u);
}

// The first SetCursorName on a handle takes a new number; a later name re-registers that same
// number with the new file, and the next handle takes the following number.
TEST(LayerBitmapHandle, CursorNumberIsTakenOncePerHandle) {
  TGR32_BitmapHandle A, B;
  A.SetCursorName("Cursor/Move.cur");
  const TCursor First = A.Cursor();
  EXPECT_GT(First, 0);
  A.SetCursorName("Cursor/Other.cur");
  EXPECT_EQ(A.Cursor(), First);
  EXPECT_EQ(RegisteredCursorFile(First), "Cursor/Other.cur");
  B.SetCursorName("Cursor/Size.cur");
  EXPECT_EQ(B.Cursor(), First + 1);
}

// The file's root is "Stripple", with the colours as children in "$" hex. Loading replaces a
// five-entry pattern with the saved three.
TEST(LayerBitmapStripple, FilesRoundTripAndOtherRootsAreRefused) {
  QTemporaryDir Temp;
  TGR32_BitmapStripple S;
  S.SetPatternArray({0xFF000000, 0xFFFFFFFF, 0x00000000});
  S.SetStep(0.5f);
  S.SetCounter(2);
  const QString Name = Temp.filePath("Marker.son");
  ASSERT_TRUE(S.SaveSon(Name));
  TSonTag Root;
  ASSERT_TRUE(LoadSonFile(Name, Root));
  EXPECT_EQ(Root.Name(), "Stripple");
  EXPECT_EQ(Root.Items(0).Value(), "$FF000000");

  TGR32_BitmapStripple Read;
  Read.SetPatternArray({1, 2, 3, 4, 5});
  ASSERT_TRUE(Read.LoadSon(Name));
  EXPECT_EQ(Read.Pattern(), S.Pattern());
  EXPECT_EQ(Read.Step(), 0.5f);
  EXPECT_EQ(Read.Counter(), 2);

  TSonTag Wrong("TGR32_FrameBitmap");
  Wrong.AddColor("Pattern", 0xFF00FF00);
  const QString WrongName = Temp.filePath("Wrong.son");
  ASSERT_TRUE(SaveSonFile(WrongName, Wrong));
  // A file with another root name is refused.
  EXPECT_FALSE(Read.LoadSon(WrongName));
  TSonTag Bad("Stripple");
  Bad.Add("Pattern", "zz");
  ASSERT_TRUE(SaveSonFile(WrongName, Bad));
  // A pattern value that is not a number also fails, and the pattern read before stays as it was.
  EXPECT_FALSE(Read.LoadSon(WrongName));
  EXPECT_EQ(Read.Pattern(), S.Pattern());

  TBitmap32 Buffer(4, 4);
  // A default stripple leaves the stipple empty; a loaded one copies its pattern and step into the
  // bitmap.
  TGR32_BitmapStripple().Apply(Buffer);
  EXPECT_TRUE(Buffer.Stipple().empty());
  Read.Apply(Buffer);
  EXPECT_EQ(Buffer.Stipple(), S.Pattern());
  EXPECT_EQ(Buffer.StippleStep(), 0.5f);
}

}  // namespace
}  // namespace mozaro
