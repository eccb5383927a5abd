// The grid collage generator: grid settings, the common photo effect, and the operations that
// fill, restyle and shuffle the active page of a project.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "raster/Geometry.h"
#include "raster/TColor32.h"

namespace mozaro {

class TCollageRandom;
class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_PictureLayer;

/// Largest column or row count the generator accepts (the wizard offers 1 … 20). Larger counts,
/// and counts below 1, build nothing, and grid template files holding them are refused.
inline constexpr int32_t CollageGridMaxCount = 100;

/// Grid settings. Lengths are fractions of the page: horizontal ones of its pixel width W,
/// vertical ones of its pixel height H. The defaults are those the wizard opens with.
struct TGR32_CollageGridGenerate {
  struct TPage {
    /// Left and Right of W, Top and Bottom of H.
    TFloatRect Margin{0.01f, 0.01f, 0.01f, 0.01f};
    bool operator==(const TPage&) const = default;
  };
  struct TCenter {
    bool Enable = false;
    /// X of W, Y of H.
    TFloatPoint Size{0.5f, 0.5f};
    bool operator==(const TCenter&) const = default;
  };
  struct TLayer {
    TCenter Center;
    /// Columns (X) and rows (Y).
    TPoint Count{4, 4};
    /// Gap between photos, and between the outer photos and the margins; X of W, Y of H.
    TFloatPoint Offset{0.01f, 0.01f};
    bool operator==(const TLayer&) const = default;
  };
  TPage Page;
  TLayer Layer;
  bool operator==(const TGR32_CollageGridGenerate&) const = default;
};

/// The look given to every generated photo. A part whose Enable is false leaves a new photo at
/// the layer's defaults. Value-initialised it is all zero, as the wizard's placeholder preview
/// uses it; CollageEffectDefault() gives the wizard's starting values.
struct TGR32_CollageEffect {
  struct TConture {
    bool Enable = false;
    /// Widths of the left, top, right and bottom sides in percent of the photo's mean side.
    TRect Size{};
    TColor32 Color = 0;
    bool operator==(const TConture&) const = default;
  };
  struct TShadow {
    bool Enable = false;
    /// Degrees.
    float Angle = 0;
    /// In fiftieths of the photo's mean side.
    float Length = 0;
    float Smooth = 0;
    TColor32 Color = 0;
    bool operator==(const TShadow&) const = default;
  };
  TConture Conture;
  TShadow Shadow;
  bool operator==(const TGR32_CollageEffect&) const = default;
};

/// Both parts off; contour 5 on every side in opaque white; shadow at −45°, length 0.5,
/// softness 2 in opaque black.
TGR32_CollageEffect CollageEffectDefault();

/// Called after each photo created: Done of Total.
using TCollageProgress = std::function<void(int32_t Done, int32_t Total)>;

// ---------------------------------------------------------------- geometry (no project needed)

/// Whether a build places the centre photo: it is asked for and at least one count is four or
/// more (with both below four the centre is switched off for the build).
bool CollageGridCenterActive(const TGR32_CollageGridGenerate& Grid);

/// The rectangles, in page pixels, of the photos a build creates on a page of PageSize pixels, in
/// creation order: the centre first (when active), then the cells row by row, left to right,
/// leaving out every cell that meets the centre (edges that only touch count as meeting).
/// Empty when a count is outside 1 … CollageGridMaxCount, the page has no area, or margins and
/// gaps leave no room for a cell. A centre without area is left out (and skips no cell).
std::vector<TFloatRect> CollageGridLayout(TPoint PageSize, const TGR32_CollageGridGenerate& Grid);

/// Writes the default centre size for a page of PageSize pixels into Grid.Layer.Center.Size:
/// with at least four columns and four rows, the span of all but the outer ring of cells (for
/// more than four, slightly wider). Otherwise, or without page area, Grid stays as it is.
void CollageGridCenterSize(TPoint PageSize, TGR32_CollageGridGenerate& Grid);

/// True when two rectangles overlap or their edges touch.
bool CollageRectMeet(const TFloatRect& A, const TFloatRect& B);

// ---------------------------------------------------------------- operations on the active page

/// Creates the grid's picture layers on the project's active page, in the order of
/// CollageGridLayout, each with Effect applied, the file CollageFileByIndex(n, Files) and its
/// rectangle; returns how many it created. Without an active page nothing is created and the
/// result is 0. Existing layers stay (callers clear the page first). Records no change group of
/// its own: each layer's creation is its own history entry unless the caller opens one.
int32_t CollageGridBuild(TGR32_CoreProject& Project, const QStringList& Files, const TGR32_CollageGridGenerate& Grid,
                         const TGR32_CollageEffect& Effect, const TCollageProgress& Progress = {});

/// CollageGridCenterSize for the active page (nothing without one).
void CollageGridCenterSize(TGR32_CoreProject& Project, TGR32_CollageGridGenerate& Grid);

/// The file of the Index-th generated photo: the list is reused from its start when there are
/// more photos than files. Empty for an empty list or a negative Index.
QString CollageFileByIndex(int32_t Index, const QStringList& Files);

/// Gives a new photo the effect: only the parts that are enabled are set.
void CollageEffectApplyNew(TGR32_PictureLayer& Layer, const TGR32_CollageEffect& Effect);

/// Re-applies Effect to every live layer of the active page: picture layers take the contour
/// (also when it is off, which switches their contour off), every content layer the shadow.
void CollageEffectApply(TGR32_CoreProject& Project, const TGR32_CollageEffect& Effect);

/// Exchanges the places of the live layers of the active page at random: for each layer i in
/// order, a partner r is drawn from 0 … n-2 (0 when n is 1) and the two swap their location
/// rectangles. Photos keep their pictures and effects. Pairs with a locked layer are left alone
/// (a locked layer cannot move, and a one-sided swap would stack two photos).
void CollageShuffle(TGR32_CoreProject& Project, TCollageRandom& Random);
/// As above from a fixed seed: the same seed gives the same shuffle.
void CollageShuffle(TGR32_CoreProject& Project, uint32_t Seed);

// ---------------------------------------------------------------- one undoable fill

struct TCollageFillOptions {
  /// Delete the page's previous content layers first (in the same undo step).
  bool ClearPage = false;
  /// Shuffle the generated page with this seed (in the same undo step).
  std::optional<uint32_t> ShuffleSeed;
  TCollageProgress Progress;
};

/// The whole generation as one undoable change of the project's history: optionally clears the
/// active page, builds the grid, optionally shuffles, all inside one update bracket. One Undo
/// removes every generated layer (and brings the cleared ones back). Returns the number of
/// photos created; 0 without an active page. What a command-line tool calls: photos + grid
/// settings → one page filled.
int32_t CollageGridFill(TGR32_CoreProject& Project, const QStringList& Files, const TGR32_CollageGridGenerate& Grid,
                        const TGR32_CollageEffect& Effect, const TCollageFillOptions& Options = {});

struct TCollageCopyOptions {
  /// Delete the active page's previous content layers first (in the same undo step).
  bool ClearPage = false;
  /// Called after each deleted and each copied layer.
  TCollageProgress Progress;
};

/// Where a rectangle of a page SourceSize pixels large goes on a page TargetSize pixels large: scaled
/// by the two sizes' ratios, unscaled when either size has no area.
TFloatRect CollageScaleLocation(const TFloatRect& Location, TPoint SourceSize, TPoint TargetSize);

/// Appends a copy of each live layer of Source (a page of another project: a preview) to the
/// project's active page: a layer of the same class, every property assigned with the history off,
/// its location scaled by CollageScaleLocation. Optionally deletes the page's content layers first.
/// One history change: one Undo gives the page back as it was, one Redo the copies. An exception
/// rolls the whole change back and is passed on. Source is left as it is. Returns the number of
/// layers copied; 0 without an active page (nothing changes then).
int32_t CollageCopyLayers(TGR32_CoreProject& Project, TGR32_CorePage& Source, const TCollageCopyOptions& Options = {});

}  // namespace mozaro
