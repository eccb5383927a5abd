// The collage document and its headless view: pages, history, tools, rendering, input, files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <QString>
#include <QStringList>

#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_RebuildEvent.h"
#include "engine/TGR32_TransformCreator.h"
#include "engine/TGR32_TransformGrid.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "engine/TGR32_TransformSelect.h"
#include "engine/TGR32_TransformShape.h"
#include "engine/TProjectHost.h"
#include "history/TGR32_History.h"
#include "raster/Geometry.h"
#include "raster/TBitmap32.h"
#include "raster/TInput.h"
#include "raster/TLayerCollection.h"
#include "raster/TResampler.h"
#include "storage/Archive.h"

namespace mozaro {

class TCustomLayer;
class TGR32_CoreLayer;
class TGR32_CorePage;
class TGR32_ToolLayer;
class TSonTag;
class TTempFolder;

/// Why the last Load or LoadSon failed, so that a window can say the right thing; the text beside
/// it (LastError) is for the detail line and the log.
enum class TProjectLoadError : uint8_t {
  pleNone = 0,        ///< the last open succeeded
  pleTempFolder = 1,  ///< no private folder could be made for the unpacked files
  pleArchive = 2,     ///< the archive was refused; LoadArchiveError() says how
  pleTreeUnreadable = 3,  ///< "Project.son" is missing, not a tag tree, or over a limit
  pleTreeWrongRoot = 4,   ///< "Project.son" was written by another class
  pleBadValue = 5,        ///< a value of the tree does not convert (a malformed number …)
  pleBadContent = 6,      ///< the tree could not be built for another reason
};

/// The collage document and its view in one object. It owns the pages, the one undo history, its
/// own layer list with the six interactive tools (painted above the page), a private temporary
/// folder for unpacked project files, and the rendering settings. It shows the active page fitted
/// into the host's client area and renders into its own back buffer; the host (TProjectHost) gives
/// it a size, repaints on request, runs its deferred rebuild and feeds it mouse and key input.
///
/// Every change is bracketed by BeginUpdate / EndUpdate; closing the outermost bracket refreshes
/// the view, and the next render first delivers the collected rebuild keys to OnRefresh.
class TGR32_CoreProject : public TLayerCollectionOwner {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_CoreProject";
  /// Margin around the page in the control, in pixels.
  static constexpr int32_t PageMargin = 20;
  /// Delay of the full rebuild after a resize.
  static constexpr int RebuildDelay = 200;
  /// Update counter while a render runs.
  static constexpr int32_t RenderingCount = 10;
  /// Range of DesignQuality (percent of the screen a page gets in design mode).
  static constexpr int32_t MinDesignQuality = 1;
  static constexpr int32_t MaxDesignQuality = 100;

  static constexpr QStringView KeyActivePage = u"Project.ActivePage";
  static constexpr QStringView KeyLoad = u"Project.Load";
  static constexpr QStringView KeySave = u"Project.Save";
  static constexpr QStringView KeyRebuildEvent = u"Project.RebuildEvent";
  static constexpr QStringView ProjectSonName = u"Project.son";

  /// Name of a project not tied to a file ("Новый проект" until a language file replaces it).
  static QString DefaultProjectName();
  static void SetDefaultProjectName(const QString& Value);

  /// Host is not owned and may be null (no repaints, a 0 × 0 control, deferred rebuilds run at once).
  explicit TGR32_CoreProject(TProjectHost* Host = nullptr);
  virtual ~TGR32_CoreProject();
  TGR32_CoreProject(const TGR32_CoreProject&) = delete;
  TGR32_CoreProject& operator=(const TGR32_CoreProject&) = delete;

  virtual std::string_view ClassName() const { return StaticClassName; }

  // ---------------------------------------------------------------- host

  TProjectHost* Host() const { return FHost; }
  void SetHost(TProjectHost* Value) { FHost = Value; }
  /// The host's clock (TProjectHost::Now); none without a host.
  std::optional<int64_t> HostNow() const;
  /// Client size of the control (0 without a host).
  int32_t Width() const;
  int32_t Height() const;
  /// Screen size for design-mode page sizes (1920 × 1080 without a host).
  TPoint ScreenSize() const;
  /// Runs ClearTemp with CompanyName and ProgramName, once the host has set them.
  void Loaded();

  // ---------------------------------------------------------------- parts

  TGR32_RebuildEvent& RefreshEvent() { return *FRefreshEvent; }
  const TGR32_RebuildEvent& RefreshEvent() const { return *FRefreshEvent; }
  TGR32_History& History() { return *FHistory; }
  /// Undo and redo as the host offers them: a drag or rubber band in progress ends first, put back
  /// unrecorded (the step may hide or free the layer under it), then the history steps once.
  void Undo();
  void Redo();
  const TGR32_History& History() const { return *FHistory; }
  /// The same collection object for the project's whole life (opening a file refills it).
  TGR32_PageCollection& Pages() { return *FPages; }
  const TGR32_PageCollection& Pages() const { return *FPages; }
  /// The project's own layer list (the tools), painted above the page.
  TLayerCollection& Layers() { return *FLayers; }
  const TLayerCollection& Layers() const { return *FLayers; }
  TGR32_Bitmap& Background() { return *FBackground; }
  const TGR32_Bitmap& Background() const { return *FBackground; }

  TGR32_TransformCreator& TransformCreator() { return *FTransformCreator; }
  TGR32_TransformSelect& TransformSelect() { return *FTransformSelect; }
  TGR32_TransformLayer& TransformLayer() { return *FTransformLayer; }
  TGR32_TransformGroupLayer& TransformGroupLayer() { return *FTransformGroupLayer; }
  TGR32_TransformShape& TransformShape() { return *FTransformShape; }
  TGR32_TransformGrid& TransformGrid() { return *FTransformGrid; }
  const TGR32_TransformCreator& TransformCreator() const { return *FTransformCreator; }
  const TGR32_TransformSelect& TransformSelect() const { return *FTransformSelect; }
  const TGR32_TransformLayer& TransformLayer() const { return *FTransformLayer; }
  const TGR32_TransformGroupLayer& TransformGroupLayer() const { return *FTransformGroupLayer; }
  const TGR32_TransformShape& TransformShape() const { return *FTransformShape; }
  const TGR32_TransformGrid& TransformGrid() const { return *FTransformGrid; }

  // ---------------------------------------------------------------- view

  TFloatPoint Scale() const { return FScale; }
  TFloatPoint Shift() const { return FShift; }
  void SetShift(TFloatPoint Value) { FShift = Value; }

  TGR32_CorePage* ActivePage() const { return FActivePage; }
  void SetActivePage(TGR32_CorePage* Value);

  /// Place of the page at Index (-1: active page) on the control; empty without a page.
  virtual TRect GetPageRect(int Index);
  virtual TPoint GetPageSize(int Index);
  /// Fits the page at Index (-1: the active page) into the control with a 20-pixel margin,
  /// enlarging as well as shrinking, and centres it.
  virtual void AdjustPageSize(int Index);
  /// Returns when no deferred rebuild is pending (a pending one runs at once).
  void Wait();

  // ---------------------------------------------------------------- update and render

  virtual void BeginUpdate();
  /// SendMessages true: ask the host for a repaint; false: render now and flush. Neither happens
  /// while the host is not showing the control (its next paint request renders).
  virtual void EndUpdate(bool SendMessages = true);
  int32_t UpdateCount() const { return FUpdateCount; }
  /// Paint request of the host: calls RenderedProgress when set, else RenderBuffer; returns the
  /// buffer to show.
  const TBitmap32& Paint();
  TBitmap32& Buffer() { return FBuffer; }
  /// The last rendered picture, in device pixels of the host's client area.
  const TBitmap32& Buffer() const { return FBuffer; }
  /// Renders the scene into the buffer when the update counter is 0.
  virtual void RenderBuffer();
  int32_t RenderedFrame() const { return FRenderedFrame; }
  bool RenderedEnable() const { return FRenderedEnable; }
  void SetRenderedEnable(bool Value) { FRenderedEnable = Value; }
  /// Progress hook: while set, paint requests call it instead of rendering, and long page paints
  /// call it before the page and before each layer.
  std::function<void(TGR32_CoreProject& Sender)> RenderedProgress;
  /// The rebuild event's handler (keys delivered once per render).
  void SetOnRefresh(std::function<void(TGR32_RebuildEvent&)> Handler) { FRefreshEvent->Event = std::move(Handler); }

  // ---------------------------------------------------------------- input
  // Positions in device pixels of the client area; Key is a virtual-key code. Keys go to the tools
  // first, as the mouse does (the arrows move the selection); ssCtrl of Shift switches the frame's
  // drag mode. See TProjectHost.

  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseLeave();
  virtual void KeyDown(int32_t Key, TShiftState Shift);
  virtual void KeyUp(int32_t Key, TShiftState Shift);
  /// Host reports a new client size.
  virtual void Resize();
  std::function<void(TGR32_CoreProject&, TMouseButton, TShiftState, int32_t, int32_t)> OnMouseDown;
  std::function<void(TGR32_CoreProject&, TShiftState, int32_t, int32_t)> OnMouseMove;
  std::function<void(TGR32_CoreProject&, TMouseButton, TShiftState, int32_t, int32_t)> OnMouseUp;
  std::function<void(TGR32_CoreProject&, int32_t Key, TShiftState)> OnKeyDown;
  std::function<void(TGR32_CoreProject&, int32_t Key, TShiftState)> OnKeyUp;
  std::function<void(TGR32_CoreProject&)> OnResize;

  // ---------------------------------------------------------------- selection

  bool IsSelectLayer(const TGR32_CoreLayer* Layer) const;
  void SelectLayer(TGR32_CoreLayer* Layer, bool Multiply);
  void UnSelectLayer(TGR32_CoreLayer* Layer);
  void ClearSelect();
  bool SelectedLayer() const { return FSelectedLayer; }
  void SetSelectedLayer(bool Value) { FSelectedLayer = Value; }

  // ---------------------------------------------------------------- document state

  int32_t SaveCount() const { return FSaveCount; }
  bool Saved() const { return FSaved; }
  void SetSaved(bool Value) { FSaved = Value; }
  bool Modifed() const { return FModifed; }
  void SetModifed(bool Value) { FModifed = Value; }
  const QString& Path() const { return FPath; }
  void SetPath(const QString& Value) { FPath = Value; }

  // ---------------------------------------------------------------- settings

  bool Designed() const { return FDesigned; }
  void SetDesigned(bool Value);
  int32_t DesignQuality() const { return FDesignQuality; }
  /// Clamped to MinDesignQuality … MaxDesignQuality.
  void SetDesignQuality(int32_t Value);
  TColor32 FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor32 Value);

  /// The trio of the current mode (design or release).
  TResamplerClass Resampler() const { return FDesigned ? FDesignedResampler : FReleaseResampler; }
  TPixelAccessMode PixelAccess() const { return FDesigned ? FDesignedPixelAccess : FReleasePixelAccess; }
  TKernelClass Kernel() const { return FDesigned ? FDesignedKernel : FReleaseKernel; }
  void SetResampler(TResamplerClass Value);
  void SetPixelAccess(TPixelAccessMode Value);
  void SetKernel(TKernelClass Value);
  TResamplerClass DesignedResampler() const { return FDesignedResampler; }
  TPixelAccessMode DesignedResamplerPixelAccess() const { return FDesignedPixelAccess; }
  TKernelClass DesignedResamplerKernel() const { return FDesignedKernel; }
  TResamplerClass ReleaseResampler() const { return FReleaseResampler; }
  TPixelAccessMode ReleaseResamplerPixelAccess() const { return FReleasePixelAccess; }
  TKernelClass ReleaseResamplerKernel() const { return FReleaseKernel; }
  /// Names that are not registered keep the previous setting.
  void SetDesignedResampler(TResamplerClass Value);
  void SetDesignedResamplerPixelAccess(TPixelAccessMode Value);
  void SetDesignedResamplerKernel(TKernelClass Value);
  void SetReleaseResampler(TResamplerClass Value);
  void SetReleaseResamplerPixelAccess(TPixelAccessMode Value);
  void SetReleaseResamplerKernel(TKernelClass Value);
  /// Applies the current trio to Bitmap.
  void ApplyResampler(TGR32_Bitmap& Bitmap) const;

  bool LayerAlphaHit() const { return FLayerAlphaHit; }
  int32_t LayerAlphaHitSize() const { return FLayerAlphaHitSize; }
  bool LayerPictureAutoCrop() const { return FLayerPictureAutoCrop; }
  /// Stored and applied to every layer of every page (the size clamped as TGR32_CoreLayer clamps it).
  void SetLayerAlphaHit(bool Value);
  void SetLayerAlphaHitSize(int32_t Value);
  void SetLayerPictureAutoCrop(bool Value);

  // ---------------------------------------------------------------- temporary folder

  const QString& CompanyName() const { return FCompanyName; }
  void SetCompanyName(const QString& Value) { FCompanyName = Value; }
  const QString& ProgramName() const { return FProgramName; }
  void SetProgramName(const QString& Value) { FProgramName = Value; }
  /// The view's private folder, ending with "/"; empty before ClearTemp made one.
  QString TempFolder() const;
  /// With both names set: replaces the view's temporary folder by a new, empty, private one.
  /// Throws EGR32_QvoException "Не могу создать временную папку" when it cannot be made.
  void ClearTemp();

  // ---------------------------------------------------------------- document

  /// Empties the project (pages and history); with Temp, the temporary folder too.
  void Clear(bool Temp);
  /// Opens a project or template archive. The archive is checked and unpacked into a new private
  /// folder, "Project.son" is parsed, and the whole document is built into pages of its own
  /// before anything of the current document changes; only a document read whole replaces it.
  /// When any step fails the current document stays exactly as it was (pages, active page,
  /// path, Saved, Modifed, history, folder), the result is false and LoadError() / LastError()
  /// say why.
  [[nodiscard]] bool Load(const QString& Name, bool NewPath);
  /// Writes the project archive atomically; false (and nothing changed) on failure.
  [[nodiscard]] bool Save(const QString& Name, bool NewPath);
  /// What a save would pack, taken without saving: the tree is written to SonPath (listed first, as
  /// "Project.son") and every file the document uses follows under its stored name. The document's
  /// path, flags, history and missing-file list stay as they are, so the entries can be packed
  /// later on another thread (the files they name do not change while the document is open).
  /// False when the tree cannot be written.
  [[nodiscard]] bool SnapshotForArchive(const QString& SonPath, std::vector<TArchiveEntry>& Entries);
  /// Why the last Load or Save failed (for logs and the message's detail line).
  const QString& LastError() const { return FLastError; }
  /// Why the last Load or LoadSon failed; pleNone after a successful one.
  TProjectLoadError LoadError() const { return FLoadError; }
  /// The archive's refusal when LoadError() is pleArchive; aeNone otherwise.
  TArchiveError LoadArchiveError() const { return FLoadArchiveError; }
  /// Reads a project tree and appends its pages, all or nothing: a tree that cannot be read
  /// whole adds no page and changes nothing (false, LoadError() says why).
  [[nodiscard]] bool LoadSon(const QString& Name);
  [[nodiscard]] bool SaveSon(const QString& Name);
  /// Reads the tree's pages straight into Pages() (no clearing); throws EConvertError on a
  /// malformed value, leaving what was read. Load and LoadSon never leave a partial document.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent);
  /// Reads the editor's settings. False when the file is missing, malformed or of another writer (settings
  /// unchanged); a setting whose value does not convert keeps its current value and the rest loads.
  [[nodiscard]] bool LoadEnvSon(const QString& Name);
  [[nodiscard]] bool SaveEnvSon(const QString& Name);
  void LoadEnvSonTags(const TSonTag& Parent);
  void SaveEnvSonTags(TSonTag& Parent);
  /// Appends (path on disk, stored name) pairs: "Project.son" first, then every live page's files.
  virtual void GetUsesFile(QStringList& List);
  /// Appends the paths of the files that the history can bring back into the document (one path an
  /// entry, duplicates kept): every picture name recorded on either side of an entry or of the
  /// change being recorded, and the files of the pages and layers kept deleted for undo or redo.
  void GetHistoryUsesFile(QStringList& List);
  /// A copy of Source's pages (and its active page by caption), as one history change.
  virtual void Assign(const TGR32_CoreProject& Source);

 protected:
  virtual void DoToolMouseDown(TMouseButton Button, TShiftState Shift, TCustomLayer* Layer, int32_t X, int32_t Y);
  virtual void DoToolMouseMove(TShiftState Shift, int32_t X, int32_t Y, TCustomLayer* Layer);
  virtual void DoToolMouseUp(TMouseButton Button, TShiftState Shift, TCustomLayer* Layer, int32_t X, int32_t Y);
  virtual void DoPageMouseDown(TMouseButton Button, TShiftState Shift, TCustomLayer* Layer, int32_t X, int32_t Y);
  virtual void DoPageMouseMove(TShiftState Shift, int32_t X, int32_t Y, TCustomLayer* Layer);
  virtual void DoPageMouseUp(TMouseButton Button, TShiftState Shift, TCustomLayer* Layer, int32_t X, int32_t Y);
  virtual void PaintProject(TBitmap32& Buffer);
  virtual void PaintBackground(TBitmap32& Buffer);
  virtual void PaintPage(TBitmap32& Buffer, int Index);
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);
  virtual void LoadEnvSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveEnvSonTagsUnknown(TSonTag& Parent);
  virtual void ChangeActivePage(TGR32_CorePage* Page);

 private:
  /// The settings pattern: nothing when unchanged; otherwise store inside an update bracket.
  template <typename T>
  void ChangeSetting(T& Field, T Value);
  void HistoryRebuild();
  /// Reads Parent's children, the pages into Pages; returns the caption "ActivePage" names.
  QString ReadSonTags(const TSonTag& Parent, TGR32_PageCollection& Pages);
  /// Makes the first live page of that caption active; none when no page has it.
  void ActivatePageByCaption(const QString& Caption);
  /// Builds the document of Root into a page collection of its own; only when that succeeds
  /// are the current pages dropped (Replace) and the new ones taken over. False, with nothing
  /// changed and the reason set, when the tree cannot be read whole.
  bool LoadSonTree(const TSonTag& Root, bool Replace);
  /// Reads "Project.son" at Path, telling an unreadable tree from one of another class.
  bool ReadProjectSonFile(const QString& Path, TSonTag& Root);
  void SetLoadFailure(TProjectLoadError Error, const QString& Text);
  /// Ends every tool's operation in progress, put back unrecorded.
  void CancelToolWork();
  /// One Env.son setting; EConvertError when its value does not convert.
  void LoadEnvSonTag(const TSonTag& Tag);
  void DeferredRebuild();
  void ProcessEvents();
  template <typename F>
  void ForEachLayer(F&& Function);

  TProjectHost* FHost;  // not owned
  std::unique_ptr<TGR32_RebuildEvent> FRefreshEvent;
  std::unique_ptr<TGR32_History> FHistory;
  TFloatPoint FScale{1, 1};
  TFloatPoint FShift{0, 0};
  TGR32_CoreLayer* FActiveLayer = nullptr;  // not owned; last pressed content layer of the own list
  std::unique_ptr<TLayerCollection> FLayers;
  TGR32_CorePage* FActivePage = nullptr;  // not owned
  std::unique_ptr<TGR32_PageCollection> FPages;
  TGR32_TransformCreator* FTransformCreator = nullptr;  // owned by FLayers
  TGR32_TransformSelect* FTransformSelect = nullptr;
  TGR32_TransformLayer* FTransformLayer = nullptr;
  TGR32_TransformGroupLayer* FTransformGroupLayer = nullptr;
  TGR32_TransformShape* FTransformShape = nullptr;
  TGR32_TransformGrid* FTransformGrid = nullptr;
  int32_t FSaveCount = 0;
  bool FSelectedLayer = true;
  bool FSaved = true;
  bool FModifed = false;
  bool FDesigned = true;
  int32_t FDesignQuality = 60;
  std::unique_ptr<TGR32_Bitmap> FBackground;
  TColor32 FFrameColor = 0xFF000000u;
  TResamplerClass FDesignedResampler = TResamplerClass::Of<TNearestResampler>();
  TPixelAccessMode FDesignedPixelAccess = TPixelAccessMode::pamTransparentEdge;
  TKernelClass FDesignedKernel{"TBoxKernel"};
  TResamplerClass FReleaseResampler = TResamplerClass::Of<TKernelResampler>();
  TPixelAccessMode FReleasePixelAccess = TPixelAccessMode::pamTransparentEdge;
  TKernelClass FReleaseKernel{"TCubicKernel"};
  int32_t FUpdateCount = 0;
  int32_t FRenderedFrame = 0;
  bool FRenderedEnable = true;
  QString FCompanyName;
  QString FProgramName;
  std::unique_ptr<TTempFolder> FTempFolder;
  QString FPath;
  bool FLayerAlphaHit = true;
  int32_t FLayerAlphaHitSize = 10;
  bool FLayerPictureAutoCrop = true;
  bool FRebuildPending = false;  // the deferred rebuild after a resize is scheduled
  QString FLastError;
  TProjectLoadError FLoadError = TProjectLoadError::pleNone;
  TArchiveError FLoadArchiveError = TArchiveError::aeNone;
  TGR32_Bitmap FBuffer;
};

/// RAII bracket around a project's BeginUpdate / EndUpdate.
class TProjectUpdateScope {
 public:
  explicit TProjectUpdateScope(TGR32_CoreProject& Project, bool SendMessages = true)
      : FProject(Project), FSendMessages(SendMessages) {
    FProject.BeginUpdate();
  }
  ~TProjectUpdateScope() { FProject.EndUpdate(FSendMessages); }
  TProjectUpdateScope(const TProjectUpdateScope&) = delete;
  TProjectUpdateScope& operator=(const TProjectUpdateScope&) = delete;

 private:
  TGR32_CoreProject& FProject;
  bool FSendMessages;
};

/// The component the windows place: the project with its published names. Adds nothing.
class TGR32_QvoProjectView : public TGR32_CoreProject {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_QvoProjectView";
  using TGR32_CoreProject::TGR32_CoreProject;
  std::string_view ClassName() const override { return StaticClassName; }
};

}  // namespace mozaro
