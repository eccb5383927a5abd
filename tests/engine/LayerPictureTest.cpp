/*
 * Tests the picture-based layers (picture, clipart, crop) on the one-page project that
 * LayerFixture builds, using small images written into its temporary folder. Most tests follow one
 * path: they set the picture, mask or frame file names and the location, call Paint, then read the
 * working image (Image()) and the placed layer bitmap (Bitmap()). Setters are checked against the
 * history: one step each, with undo and redo restoring both sides and a locked layer refusing
 * changes. The last group saves layers to tag trees and checks that loading them back reproduces
 * the same tree.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <vector>

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_ClipartLayer.h"
#include "engine/TGR32_CropLayer.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "LayerFixture.h"
#include "storage/TManagerFolder.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro {
namespace {

using test::LayerFixture;
using LayerPicture = LayerFixture;

// Opaque ARGB colours, so pixels read back from a rendered bitmap can be compared exactly.
constexpr uint32_t Red = 0xFFFF0000, Blue = 0xFF0000FF, White = 0xFFFFFFFF, Black = 0xFF000000;

// The alpha is the top byte of a 32-bit ARGB pixel; masked pixels are checked by alpha alone
// because their colour channels are not asserted.
uint8_t AlphaAt(const TBitmap32& B, int X, int Y) { return uint8_t(B.Pixel(X, Y) >> 24); }

// Without a picture file the working image holds the placeholder at PlaceholderSize, while the
// bitmap is scaled to the location, 110 - 10 = 100 by 70 - 20 = 50; (60, 45) is that location's
// centre.
TEST_F(LayerPicture, WithoutFileShowsTheGreyPlaceholderScaledToTheLocation) {
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetLocation(TFloatRect{10, 20, 110, 70});
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  EXPECT_EQ(L.Image().Width(), TGR32_ImageLayer::PlaceholderSize);
  EXPECT_EQ(L.Bitmap().Width(), 100);
  EXPECT_EQ(L.Bitmap().Height(), 50);
  EXPECT_EQ(Buffer.Pixel(60, 45), 0xFF7F7F7Fu);
}

TEST(LayerPictureCrop, ClampingTable) {
  struct Case {
    TFloatRect In, Out;
  };
  // Crops outside the unit square are shifted back, never shrunk: {-0.2 .. 0.3} keeps its width
  // 0.5 and moves by +0.2 to {0 .. 0.5}; {0.525 .. 1.275} keeps 0.75 and moves by -0.275 to {0.25
  // .. 1}; the vertical cases work the same way, and a crop already inside is unchanged.
  const Case Cases[] = {
      {{-0.2f, 0.1f, 0.3f, 0.6f}, {0, 0.1f, 0.5f, 0.6f}},   {{0.525f, 0, 1.275f, 1}, {0.25f, 0, 1, 1}},
      {{0.1f, -0.5f, 0.9f, 0.25f}, {0.1f, 0, 0.9f, 0.75f}}, {{0.5f, 0.75f, 0.75f, 1.25f}, {0.5f, 0.5f, 0.75f, 1}},
      {{0.2f, 0.2f, 0.4f, 0.4f}, {0.2f, 0.2f, 0.4f, 0.4f}},
  };
  for (const Case& C : Cases) {
    // ClampCropRect is static, so the table needs neither fixture nor layer.
    const TFloatRect R = TGR32_PictureLayer::ClampCropRect(C.In);
    EXPECT_FLOAT_EQ(R.Left, C.Out.Left);
    EXPECT_FLOAT_EQ(R.Top, C.Out.Top);
    EXPECT_FLOAT_EQ(R.Right, C.Out.Right);
    EXPECT_FLOAT_EQ(R.Bottom, C.Out.Bottom);
  }
}

class LayerPictureAutoCrop : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    // A 4000 × 3000 photo (only its header is read for the crop).
    QImage I(4000, 3000, QImage::Format_RGB32);
    // A uniform grey at quality 30 keeps the written file small; only its 4000 × 3000 size matters
    // to the crop.
    I.fill(0xFF808080);
    Photo = Temp.filePath("photo.jpg");
    ASSERT_TRUE(I.save(Photo, "JPG", 30));
  }
  QString Photo;
};

// Auto-crop of a 4:3 photo into a square location: the crop keeps 3000 / 4000 = 0.75 of the width,
// centred, so it runs from 0.125 to 0.875 at full height.
TEST_F(LayerPictureAutoCrop, CentreCropOfAPhotoInASquare) {
  auto& L = AddLayer<TGR32_PictureLayer>();
  ASSERT_TRUE(L.AutoCrop());
  L.Picture().SetName(Photo);
  L.SetLocation(TFloatRect{0, 0, 100, 100});
  TBitmap32 Buffer(800, 600);
  // The crop is asserted only after Paint, which is when the picture file is read.
  L.Paint(Buffer);
  EXPECT_FLOAT_EQ(L.CropRect().Left, 0.125f);
  EXPECT_FLOAT_EQ(L.CropRect().Top, 0);
  EXPECT_FLOAT_EQ(L.CropRect().Right, 0.875f);
  EXPECT_FLOAT_EQ(L.CropRect().Bottom, 1);
  // Moving the crop's centre to x = 0.9 clamps it against the right edge.
  L.SetCropRect(TFloatRect{0.525f, 0, 1.275f, 1});
  // The width 0.75 is kept: a centre of 0.9 would put the right edge at 1.275, so the crop is
  // shifted to 0.25 .. 1.
  EXPECT_FLOAT_EQ(L.CropRect().Left, 0.25f);
  EXPECT_FLOAT_EQ(L.CropRect().Right, 1);
}

// With AutoCrop off, a change of proportions from 1:1 to 3:1 leaves the full crop in place, and
// the bitmap follows the new location width of 300, so the photo is stretched.
TEST_F(LayerPictureAutoCrop, WithoutAutoCropTheCropStaysWhenTheProportionsChange) {
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  L.Picture().SetName(Photo);
  L.SetLocation(TFloatRect{0, 0, 100, 100});
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  L.SetLocation(TFloatRect{0, 0, 300, 100});
  L.Paint(Buffer);
  EXPECT_EQ(L.CropRect(), (TFloatRect{0, 0, 1, 1}));
  EXPECT_EQ(L.Bitmap().Width(), 300);
}

TEST_F(LayerPictureAutoCrop, CropLocationGivesTheLayerTheCropsProportions) {
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  L.Picture().SetName(Photo);
  L.SetLocation(TFloatRect{100, 100, 200, 200});
  L.SetCropRect(TFloatRect{0, 0, 0.5f, 1});
  // The half photo is 2000 × 3000: fitted into 100 × 100 it is 66.67 × 100.
  L.UpdateCrop(TGR32_PictureLayerUpdateCrop::plucCropLocation);
  // 66.67 is 200 / 3; the height fills the old 100, and the centre x stays 150, the middle of the
  // old 100 .. 200.
  EXPECT_NEAR(L.Location().Width(), 200.0 / 3, 1e-3);
  EXPECT_FLOAT_EQ(L.Location().Height(), 100);
  EXPECT_FLOAT_EQ((L.Location().Left + L.Location().Right) / 2, 150);
}

TEST_F(LayerPicture, SettersRecordOneStepEach) {
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  const int Count = History().Count();
  // The request is clamped on the way in, so {-0.2, 0.1, 0.3, 0.6} is stored as {0, 0.1, 0.5,
  // 0.6}, as the later checks expect.
  L.SetCropRect(TFloatRect{-0.2f, 0.1f, 0.3f, 0.6f});
  L.SetContureSize(TRect{1, 2, 3, 4});
  L.SetOrder(TGR32_PictureLayerOrder::ploPictureFrameMask);
  L.SetContureColor(0xFF123456);
  EXPECT_EQ(History().Count(), Count + 4);
  EXPECT_EQ(L.CropRect(), (TFloatRect{0, 0.1f, 0.5f, 0.6f}));
  // Four undos return to a new layer's values: full crop, a contour of 3 on each side, mask before
  // frame, and a white contour.
  for (int I = 0; I < 4; ++I) History().Undo();
  EXPECT_EQ(L.CropRect(), (TFloatRect{0, 0, 1, 1}));
  EXPECT_EQ(L.ContureSize(), (TRect{3, 3, 3, 3}));
  EXPECT_EQ(L.Order(), TGR32_PictureLayerOrder::ploPictureMaskFrame);
  EXPECT_EQ(L.ContureColor(), 0xFFFFFFFFu);
  for (int I = 0; I < 4; ++I) History().Redo();
  EXPECT_EQ(L.ContureSize(), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(L.CropRect(), (TFloatRect{0, 0.1f, 0.5f, 0.6f}));
  // Once locked, the contour switch and the crop are refused, and the redone values stay.
  L.SetLock(true);
  L.SetContureEnable(true);
  L.SetCropRect(TFloatRect{0.1f, 0.1f, 0.2f, 0.2f});
  EXPECT_FALSE(L.ContureEnable());
  EXPECT_EQ(L.CropRect(), (TFloatRect{0, 0.1f, 0.5f, 0.6f}));
}

// The properties declared in the layer tables: each change raises the key named for it, renders
// again only where the picture depends on it, and a new layer starts at the defaults the tables
// offer (AutoCrop: the project's setting).
TEST_F(LayerPicture, TablePropertiesRaiseTheirNamedKeysAndStartAtTheirDefaults) {
  // The AutoCrop default comes from the project's setting and not from a constant in the table.
  auto& L = AddLayer<TGR32_PictureLayer>();
  EXPECT_EQ(L.AutoCrop(), Project.LayerPictureAutoCrop());
  // The checks below depend on index positions in each table: Core[1] is the angle, Image[0]
  // FlipX, Picture[0] the ordinal Order, Picture[2] MaskEnable, Picture[3] ContureEnable and
  // Picture[4] the colour ContureColor. Reordering a table breaks them.
  const auto Core = Properties::Infos(TGR32_CoreLayer::PropertyTable());
  const auto Image = Properties::Infos(TGR32_ImageLayer::PropertyTable());
  const auto Picture = Properties::Infos(TGR32_PictureLayer::PropertyTable());
  EXPECT_EQ(Core[1].Name, TGR32_CoreLayer::AngleValue);
  EXPECT_EQ(Core[1].Default, double(L.Angle()));
  EXPECT_EQ(Core[1].Range.Max, 360.0);
  EXPECT_FALSE(Core[1].Range.Clamped);
  EXPECT_EQ(Image[0].Default, double(L.FlipX()));
  EXPECT_EQ(Picture[0].Kind, TPropertyKind::pkOrdinal);
  EXPECT_EQ(Picture[0].Default, double(L.Order()));
  EXPECT_EQ(Picture[2].Default, double(L.MaskEnable()));
  EXPECT_EQ(Picture[3].Default, double(L.ContureEnable()));
  EXPECT_EQ(Picture[4].Kind, TPropertyKind::pkColor);
  EXPECT_EQ(Picture[4].Default, double(L.ContureColor()));

  // Each case pairs the refresh key a setter must raise with whether that change must render the
  // layer again.
  struct Case {
    QStringView Key;
    std::function<void()> Set;
    bool Renders;
  };
  const std::vector<Case> Cases = {
      {TGR32_CoreLayer::KeyCaption, [&] { L.SetCaption("Море"); }, false},
      {TGR32_CoreLayer::KeyAngle, [&] { L.SetAngle(30); }, true},
      {TGR32_ImageLayer::KeyFlipX, [&] { L.SetFlipX(true); }, true},
      {TGR32_ImageLayer::KeyFlipY, [&] { L.SetFlipY(true); }, true},
      {TGR32_PictureLayer::KeyOrder, [&] { L.SetOrder(TGR32_PictureLayerOrder::ploPictureFrameMask); }, true},
      {TGR32_PictureLayer::KeyAutoCrop, [&] { L.SetAutoCrop(!L.AutoCrop()); }, true},
      {TGR32_PictureLayer::KeyMaskEnable, [&] { L.SetMaskEnable(true); }, true},
      {TGR32_PictureLayer::KeyContureEnable, [&] { L.SetContureEnable(true); }, true},
      {TGR32_PictureLayer::KeyContureColor, [&] { L.SetContureColor(0xFF102030); }, true},
      {TGR32_CoreLayer::KeyLock, [&] { L.SetLock(true); }, false},
  };
  TBitmap32 Buffer(800, 600);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Key.toString().toStdString());
    // Painting and then calling DoRebuild before each setter clears the pending keys and the
    // rebuild count, so afterwards Keys() holds only this setter's key and RebuildCount reflects
    // only this change.
    L.Paint(Buffer);
    Project.RefreshEvent().DoRebuild();
    const int Count = History().Count();
    C.Set();
    EXPECT_EQ(Project.RefreshEvent().Keys(), QStringList{C.Key.toString()});
    EXPECT_EQ(L.RebuildCount() > 0, C.Renders);
    EXPECT_EQ(History().Count(), Count + 1);
  }
}

// A 40 × 40 red photo with a white contour, a mask hiding its left half, a blue edge frame and
// a shadow: the order decides whether the mask also cuts the frame.
class LayerPicturePipeline : public LayerFixture {
 protected:
  // Contour, mask, frame and order are set before the location, so the layer is first placed with
  // every setting already in force.
  TGR32_PictureLayer& MakeLayer(TGR32_PictureLayerOrder Order) {
    auto& L = AddLayer<TGR32_PictureLayer>();
    L.Picture().SetName(WriteSolid("red.png", 40, 40, Red));
    L.Mask().SetName(WriteImage("mask.png", 40, 40, [](int X, int) { return X < 20 ? Black : White; }));
    L.SetMaskEnable(true);
    L.SetContureEnable(true);
    L.SetContureSize(TRect{10, 10, 10, 10});  // 10 % of the mean side: 4 pixels
    L.Frame().SetTypes(TGR32_FrameBitmapType::fbtExt);
    L.Frame().Frame().SetName(WriteSolid("tile.png", 8, 8, Blue));
    L.Frame().SetSize(10);
    L.Frame().SetEnable(true);
    L.SetOrder(Order);
    L.SetLocation(TFloatRect{0, 0, 40, 40});
    return L;
  }
};

TEST_F(LayerPicturePipeline, MaskThenFrameDrawsTheFrameOverTheMaskedPhoto) {
  auto& L = MakeLayer(TGR32_PictureLayerOrder::ploPictureMaskFrame);
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  const TBitmap32& W = L.Image();
  ASSERT_EQ(W.Width(), 40);
  EXPECT_EQ(W.Pixel(1, 20), Blue);    // frame, drawn after the mask
  EXPECT_EQ(AlphaAt(W, 10, 20), 0);   // masked photo inside the frame
  EXPECT_EQ(W.Pixel(25, 20), Red);    // visible photo
  EXPECT_EQ(W.Pixel(38, 20), Blue);   // frame on the right
  EXPECT_EQ(W.Pixel(34, 20), White);  // the photo's own contour, inside the frame
  // Once the working image is built, the picture and mask sources are emptied, so later reads go
  // through Image().
  EXPECT_TRUE(L.Picture().Empty());   // released after use
  EXPECT_TRUE(L.Mask().Empty());
}

// With the frame drawn before the mask, the mask's black left half also makes the left frame
// transparent at x = 1, while the right frame at x = 38 lies under white mask and stays blue.
TEST_F(LayerPicturePipeline, FrameThenMaskCutsTheFrameToo) {
  auto& L = MakeLayer(TGR32_PictureLayerOrder::ploPictureFrameMask);
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  const TBitmap32& W = L.Image();
  ASSERT_EQ(W.Width(), 40);
  EXPECT_EQ(AlphaAt(W, 1, 20), 0);
  EXPECT_EQ(W.Pixel(38, 20), Blue);
  EXPECT_EQ(W.Pixel(25, 20), Red);
}

TEST_F(LayerPicturePipeline, ShadowIsPartOfWhatIsTurned) {
  auto& L = MakeLayer(TGR32_PictureLayerOrder::ploPictureMaskFrame);
  L.Shadow().SetEnable(true);
  L.SetLocation(TFloatRect{0, 0, 40, 20});
  L.SetAngle(90);
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  // The shadow is added to the working image before the turn, so that image grows past the 40
  // pixel photo and its corner pixel carries shadow alpha.
  EXPECT_GT(L.Image().Width(), 40);  // the shadow grew the working image
  EXPECT_GT(AlphaAt(L.Image(), 0, 0), 0);
  // Turned by 90 degrees: the layer bitmap is the location's size turned.
  EXPECT_EQ(L.Bitmap().Width(), 20);
  EXPECT_EQ(L.Bitmap().Height(), 40);
}

TEST_F(LayerPicture, RendersAtTheTargetResolutionInsidePaintTo) {
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  L.Picture().SetName(WriteImage("halves.png", 40, 40, [](int X, int) { return X < 20 ? Red : Blue; }));
  // AutoCrop is off, so the 40 × 40 picture is stretched to the 400 × 300 location and its red and
  // blue halves stay side by side.
  L.SetLocation(TFloatRect{200, 150, 600, 450});
  TBitmap32 Screen(800, 600);
  L.Paint(Screen);
  EXPECT_EQ(L.Bitmap().Width(), 400);
  EXPECT_EQ(L.Image().Width(), 400);

  TBitmap32 Dest(1600, 1200);
  // The 1600 × 1200 target is twice the page size, so the location maps to 400 .. 1200 by 300 ..
  // 900. The probes two or three pixels on each side of its corners find the white page outside
  // it, red in its left half and blue in its right half.
  Page->PaintTo(Dest, Dest.BoundsRect());
  EXPECT_EQ(Dest.Pixel(398, 298), White);
  EXPECT_EQ(Dest.Pixel(402, 302), Red);
  EXPECT_EQ(Dest.Pixel(1197, 897), Blue);
  EXPECT_EQ(Dest.Pixel(1202, 902), White);
  // Pixels of the big render are gone; the screen image comes back at the next paint.
  EXPECT_TRUE(L.Bitmap().Empty() || L.Bitmap().Width() == 400);
  EXPECT_GT(L.RebuildCount(), 0);
  L.Paint(Screen);
  EXPECT_EQ(L.Bitmap().Width(), 400);
}

TEST_F(LayerPicture, FlipMirrorsTheContentBeforeTheRotation) {
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  L.Picture().SetName(WriteImage("halves.png", 40, 40, [](int X, int) { return X < 20 ? Red : Blue; }));
  L.SetLocation(TFloatRect{0, 0, 40, 40});
  // The flip is set before the first paint, so the first render is already mirrored: the blue
  // right half is drawn on the left, at x = 5.
  L.SetFlipX(true);
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  EXPECT_EQ(L.Bitmap().Pixel(5, 20), Blue);
  L.SetAngle(90);  // turned anticlockwise: the mirrored left (blue) half comes to the bottom
  L.Paint(Buffer);
  EXPECT_EQ(L.Bitmap().Pixel(20, 35), Blue);
  EXPECT_EQ(L.Bitmap().Pixel(20, 5), Red);
}

TEST_F(LayerPicture, TemplatesListAndStorePhotosAsTheBlankImageWhileTheScreenKeepsThem) {
  // The data folder is made the base folder so that the blank image's name, stored relative to it,
  // can be found.
  ManagerFolder().BaseFolder() = QStringList{FolderNormalize(MOZARO_DATA_DIR)};
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  const QString Own = WriteSolid("own.png", 20, 20, Red);
  L.Picture().SetName(Own);
  L.SetLocation(TFloatRect{0, 0, 40, 40});
  QStringList Normal;
  L.GetUsesFile(Normal);
  ASSERT_EQ(Normal.size(), 2);
  EXPECT_EQ(Normal[0], Own);

  // With pptfBlankImage set on the page, the layer lists no used files and saves the blank image's
  // name in place of the photo's name.
  Page->SetPaintToFlag({TGR32_PagePaintToFlagItem::pptfBlankImage});
  QStringList Blank;
  L.GetUsesFile(Blank);
  EXPECT_TRUE(Blank.isEmpty());
  TSonTag Tree("Layer");
  L.SaveSonTags(Tree);
  ASSERT_NE(Tree.FindTag(u"Picture"), nullptr);
  QString Stored;
  Tree.FindTag(u"Picture")->ReadString(u"Name", Stored);
  EXPECT_EQ(Stored, "Image/Blank.png");
  // Drawn with the placeholder picture, then named after the photo again.
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  EXPECT_NE(L.Image().Pixel(20, 20), Red);
  // After the paint the layer is named after its own photo again and carries no bfReplacedToBlank
  // flag, so the swap lasts only for the render.
  EXPECT_EQ(L.Picture().Name(), Own);
  EXPECT_FALSE(L.Picture().Flags().Contains(TGR32_BitmapFlag::bfReplacedToBlank));
  Page->SetPaintToFlag({});
  // Clearing the page flag does not re-render by itself; Rebuild is needed before the red photo
  // comes back.
  L.Rebuild();
  L.Paint(Buffer);
  EXPECT_EQ(L.Image().Pixel(20, 20), Red);
}

TEST_F(LayerPicture, DefaultPlacementsFollowThePicture) {
  const QString Wide = WriteSolid("wide.png", 1600, 600, Red);
  auto& P = AddLayer<TGR32_PictureLayer>();
  P.Picture().SetName(Wide);
  int32_t X = 400, Y = 300;
  P.LocationDefault(X, Y);
  // 1600 × 600 fitted into 800 × 600 is 800 × 300; half of it centred on (400, 300).
  EXPECT_EQ(P.Location(), (TFloatRect{200, 225, 600, 375}));
  // LocationDefault also moves X and Y on return, here from 400, 300 to 480, 360.
  EXPECT_EQ(X, 480);
  EXPECT_EQ(Y, 360);
  auto& C = AddLayer<TGR32_ClipartLayer>();
  C.Picture().SetName(Wide);
  X = 400;
  Y = 300;
  C.LocationDefault(X, Y);
  // Clipart is placed at a third of the fitted size: 800 × 300 fitted becomes 266.67 × 100, which
  // centred on (400, 300) spans 266.67 .. 533.33, stored rounded as 267 .. 533, and 250 .. 350.
  EXPECT_EQ(C.Location(), (TFloatRect{267, 250, 533, 350}));
}

TEST_F(LayerPicture, ClipartMaskAndItsUndo) {
  auto& L = AddLayer<TGR32_ClipartLayer>();
  L.Picture().SetName(WriteSolid("art.png", 20, 20, Blue));
  L.Mask().SetName(WriteImage("artmask.png", 20, 20, [](int X, int) { return X < 10 ? Black : White; }));
  L.SetLocation(TFloatRect{0, 0, 20, 20});
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  EXPECT_EQ(AlphaAt(L.Image(), 5, 5), 0);
  EXPECT_EQ(L.Image().Pixel(15, 5), Blue);
  // The clipart's working image carries no file name.
  EXPECT_TRUE(L.Image().Name().isEmpty());
  L.SetMaskEnable(false);
  L.Paint(Buffer);
  EXPECT_EQ(L.Image().Pixel(5, 5), Blue);
  // One undo brings the mask back, so switching it off was recorded as a single step.
  History().Undo();
  EXPECT_TRUE(L.MaskEnable());
}

TEST_F(LayerPicture, CropOverlayDarkensOutsideTheLocation) {
  auto& L = AddLayer<TGR32_CropLayer>();
  L.SetLocation(TFloatRect{10, 10, 20, 20});
  TBitmap32 Buffer(40, 40);
  Buffer.Clear(White);
  L.Paint(Buffer);
  EXPECT_EQ(Buffer.Pixel(15, 15), White);
  // A crop layer leaves its location untouched and darkens everything outside it, which turns a
  // white background into 0xFF808080.
  EXPECT_EQ(Buffer.Pixel(5, 5), 0xFF808080u);
}

// The photo is read so that the crop, not the whole photo, comes out at the layer's size: a
// pattern of single-pixel columns in a cropped quarter survives 1:1.
TEST_F(LayerPicture, CroppedPhotoIsReadAtTheSizeTheCropNeeds) {
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  L.Picture().SetName(WriteImage("stripes.png", 400, 100, [](int X, int) { return X % 2 ? Blue : Red; }));
  L.SetCropRect(TFloatRect{0, 0, 0.25f, 1});
  L.SetLocation(TFloatRect{0, 0, 100, 100});
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  ASSERT_EQ(L.Image().Width(), 100);
  // Reading the whole 400-pixel-wide photo at the 100-pixel layer width would blend neighbouring
  // columns; only a read of the cropped quarter at 100 wide keeps the columns alternating red and
  // blue.
  for (int X = 0; X < 6; ++X) EXPECT_EQ(L.Image().Pixel(X, 50), X % 2 ? Blue : Red) << X;
}

TEST_F(LayerPicture, AssignCopiesThePictureSettingsAndMirroring) {
  auto& Source = AddLayer<TGR32_PictureLayer>();
  Source.SetLocation(TFloatRect{10, 10, 90, 70});
  Source.SetAutoCrop(false);
  Source.SetCropRect(TFloatRect{0.1f, 0.1f, 0.5f, 0.5f});
  Source.SetOrder(TGR32_PictureLayerOrder::ploPictureFrameMask);
  Source.SetContureEnable(true);
  Source.SetFlipX(true);
  Source.Picture().SetName(WriteSolid("src.png", 10, 10, Red));
  Source.SetLock(true);
  auto& Copy = AddLayer<TGR32_PictureLayer>();
  const int Index = History().Index();
  Copy.Assign(Source);
  // Assign advances the history index by one, so a single undo reverts all copied settings, the
  // picture name included, and the redo ends with the lock set again.
  EXPECT_EQ(History().Index(), Index + 1);
  EXPECT_EQ(Copy.CropRect(), Source.CropRect());
  EXPECT_FALSE(Copy.AutoCrop());
  EXPECT_EQ(Copy.Order(), TGR32_PictureLayerOrder::ploPictureFrameMask);
  EXPECT_TRUE(Copy.ContureEnable());
  EXPECT_TRUE(Copy.FlipX());
  EXPECT_EQ(Copy.Picture().Name(), Source.Picture().Name());
  EXPECT_TRUE(Copy.Lock());
  History().Undo();
  EXPECT_FALSE(Copy.Lock());
  EXPECT_FALSE(Copy.FlipX());
  EXPECT_TRUE(Copy.Picture().Name().isEmpty());
  History().Redo();
  EXPECT_TRUE(Copy.FlipX());
  EXPECT_EQ(Copy.Order(), TGR32_PictureLayerOrder::ploPictureFrameMask);
  EXPECT_TRUE(Copy.Lock());
}

// ---------------------------------------------------------------- tags

template <typename T>
void ExpectRoundTrip(TGR32_CorePage& Page, T& Source) {
  // The tag is named after the class, so the loaded layer sees the same root name that a saved
  // file would give it.
  TSonTag First(QString::fromLatin1(T::StaticClassName.data(), qsizetype(T::StaticClassName.size())));
  Source.SaveSonTags(First);
  // The copy is a new layer of the same class on the page, so it loads from the tree into defaults
  // rather than into the source's values.
  auto& Copy = Page.Layers().template Add<T>();
  Copy.LoadSonTags(First);
  TSonTag Second(First.Name());
  Copy.SaveSonTags(Second);
  // The byte dumps are used only in the failure message; the pass condition is SameTree on the two
  // trees.
  QByteArray A, B;
  EXPECT_TRUE(SaveSonBytes(First, A));
  EXPECT_TRUE(SaveSonBytes(Second, B));
  EXPECT_TRUE(First.SameTree(Second)) << T::StaticClassName << "\n" << A.toStdString() << "\n" << B.toStdString();
}

TEST_F(LayerPicture, TagsRoundTripForEveryClass) {
  // With the history disabled, the many layers and setters below record no steps.
  History().SetEnable(false);
  auto& Core = AddLayer<TGR32_CoreLayer>();
  Core.SetLocation(TFloatRect{200, 150, 600, 450});
  Core.SetAngle(12.5f);
  Core.SetMasterAlpha(200);
  Core.Shadow().SetEnable(true);
  Core.Shadow().SetColor(0xFF112233);
  ExpectRoundTrip(*Page, Core);

  TSonTag Tree("L");
  Core.SaveSonTags(Tree);
  const TSonTag* Loc = Tree.FindTag(u"Location");
  ASSERT_NE(Loc, nullptr);
  // The location is stored as a fraction of the 800 × 600 page, written with a comma as decimal
  // separator: 200 / 800 = 0.25 and 450 / 600 = 0.75.
  EXPECT_EQ(Loc->FindTag(u"Left")->Value(), "0,25");
  EXPECT_EQ(Loc->FindTag(u"Bottom")->Value(), "0,75");

  auto& Crop = AddLayer<TGR32_CropLayer>();
  Crop.SetLocation(TFloatRect{0, 0, 400, 300});
  ExpectRoundTrip(*Page, Crop);

  auto& Image = AddLayer<TGR32_ImageLayer>();
  Image.SetLocation(TFloatRect{500, 400, 300, 100});
  Image.SetFlipY(true);
  ExpectRoundTrip(*Page, Image);

  auto& Clip = AddLayer<TGR32_ClipartLayer>();
  Clip.SetLocation(TFloatRect{0, 0, 800, 600});
  Clip.SetMaskEnable(false);
  Clip.SetFlipX(true);
  ExpectRoundTrip(*Page, Clip);

  auto& Pic = AddLayer<TGR32_PictureLayer>();
  Pic.SetLocation(TFloatRect{80, 60, 160, 120});
  Pic.SetAutoCrop(false);
  Pic.SetCropRect(TFloatRect{0.1f, 0.2f, 0.6f, 0.7f});
  Pic.SetOrder(TGR32_PictureLayerOrder::ploPictureFrameMask);
  Pic.SetContureEnable(true);
  Pic.SetContureSize(TRect{1, 2, 3, 4});
  Pic.SetContureColor(0xFF00FF00);
  Pic.SetMaskEnable(true);
  ExpectRoundTrip(*Page, Pic);

  TSonTag Auto("L");
  Pic.SetAutoCrop(true);
  Pic.SaveSonTags(Auto);
  // With AutoCrop on, no CropRect tag is written; it is written only for a manual crop.
  EXPECT_EQ(Auto.FindTag(u"CropRect"), nullptr);
  TSonTag Manual("L");
  Pic.SetAutoCrop(false);
  Pic.SaveSonTags(Manual);
  EXPECT_NE(Manual.FindTag(u"CropRect"), nullptr);
}

}  // namespace
}  // namespace mozaro

namespace mozaro::test {
namespace {

// An unturned layer is stretched rather than sampled through the general transformation; its
// orientation must match what the transformation gives: flips and mirrored locations swap sides.
TEST_F(LayerPicture, UnturnedLayersKeepTheOrientationOfFlipsAndMirroredLocations) {
  // Quadrants of the 40 × 30 picture: red top left, white bottom left, blue top right, black
  // bottom right.
  const QString File = WriteImage("quadrants.png", 40, 30, [](int X, int Y) {
    return X < 20 ? (Y < 15 ? Red : White) : (Y < 15 ? Blue : Black);
  });
  struct Case {
    TFloatRect Location;
    bool FlipX, FlipY;
    uint32_t TopLeft, BottomRight;
  };
  // FlipX and a location with left greater than right both swap left and right; FlipY swaps top
  // and bottom; a location mirrored on both axes gives a half turn, black over red; a mirrored
  // location combined with FlipX cancels out back to the plain case.
  const Case Cases[] = {
      {{10, 20, 90, 80}, false, false, Red, Black},  {{10, 20, 90, 80}, true, false, Blue, White},
      {{10, 20, 90, 80}, false, true, White, Blue},  {{90, 20, 10, 80}, false, false, Blue, White},
      {{90, 80, 10, 20}, false, false, Black, Red},  {{90, 20, 10, 80}, true, false, Red, Black},
  };
  for (const Case& C : Cases) {
    auto& L = AddLayer<TGR32_PictureLayer>();
    L.SetLocation(C.Location);
    L.SetFlipX(C.FlipX);
    L.SetFlipY(C.FlipY);
    L.Picture().SetName(File);
    TBitmap32 Buffer(800, 600);
    L.Paint(Buffer);
    // The bitmap is 80 × 60 in every case, mirrored or not, because its size comes from the extent
    // of the location.
    ASSERT_EQ(L.Bitmap().Width(), 80);
    ASSERT_EQ(L.Bitmap().Height(), 60);
    // The probes at (10, 10) and (70, 50) each lie well inside one quadrant of the 80 × 60 bitmap.
    EXPECT_EQ(L.Bitmap().Pixel(10, 10), C.TopLeft);
    EXPECT_EQ(L.Bitmap().Pixel(70, 50), C.BottomRight);
  }
}

}  // namespace
}  // namespace mozaro::test
