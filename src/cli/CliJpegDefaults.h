// JPEG settings of the image outputs of the batch commands.
#pragma once

#include "cli/CliArgs.h"
#include "cli/CliProject.h"

namespace mozaro::cli {

/// The batch commands write JPEG as the other image tools of a batch job do: quality 90,
/// 4:2:0, standard Huffman tables (a quarter of the encode time saved for about 5 % of the
/// bytes). --quality and --optimize choose otherwise; --no-optimize is still accepted.
inline void ApplyCliJpegDefaults(const TCliArgs& Args, TCliRenderOptions& Options) {
  if (!Args.Has(QStringLiteral("quality"))) Options.Prop.JPEG.Compress = 90;
  Options.Prop.JPEG.Optimaze = Args.Has(QStringLiteral("optimize")) && !Args.Has(QStringLiteral("no-optimize"));
}

}  // namespace mozaro::cli
