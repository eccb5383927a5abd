// The main window's commands: clipboard, layers, order, decoration, alignment, gallery and help.
#include "app/main/MozaroMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>

#include <optional>
#include <vector>

#include "app/toolkit/Global.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/Settings.h"
#include "app/view/ProjectView.h"
#include "catalogues/TQvo_Lang.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_CoreFilter.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_FrameBitmap.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_Text.h"
#include "engine/TGR32_ClipartLayer.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_ImageLayer.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/TGR32_TextLayer.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "history/TGR32_History.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

/// Gallery sections and the tabs of their frames.
constexpr int SectionEffects = 3, SectionDecor = 4;
// These are tab indexes inside a gallery section's tab widget: frames and masks sit under
// SectionEffects; text, clipart and shapes sit under SectionDecor.
constexpr int TabFrames = 0, TabMasks = 1;
constexpr int TabText = 0, TabClipart = 1, TabShapes = 2;

// The result is null when there is no active page or the page has no active layer.
TGR32_CoreLayer* ActiveLayerOf(TGR32_CoreProject& P) {
  TGR32_CorePage* Page = P.ActivePage();
  return Page ? Page->ActiveLayer() : nullptr;
}

/// The active layer when it may change its look or geometry (a locked layer keeps both).
TGR32_CoreLayer* FreeLayerOf(TGR32_CoreProject& P) {
  TGR32_CoreLayer* L = ActiveLayerOf(P);
  return L && !L->Lock() ? L : nullptr;
}

// This fires the project's refresh event with the rebuild key.
void RaiseRefresh(TGR32_CoreProject& P) { P.RefreshEvent().Rebuild(TGR32_CoreProject::KeyRebuildEvent.toString()); }

/// A drag still in progress (a key pressed with the mouse down, a dialog opened from a double
/// click) is put back first: it applies its changes live and unrecorded, and a command must start
/// from the recorded document.
void EndToolWork(TGR32_CoreProject& P) {
  // All five tool layers are checked; only those in the middle of work are cancelled.
  for (TGR32_ToolLayer* Tool : std::initializer_list<TGR32_ToolLayer*>{
           &P.TransformCreator(), &P.TransformSelect(), &P.TransformLayer(), &P.TransformGroupLayer(), &P.TransformShape()})
    if (Tool->IsWork()) Tool->CancelWork();
}

/// Copies of Source's live filters appended to Target's chain (deleted filters stay behind).
void CopyFilters(const TGR32_CoreLayer& Source, TGR32_CoreLayer& Target) {
  // Each copy is created from the source filter's own class via NewInstance and then takes its
  // values by Assign, so the filter order is kept.
  const TGR32_FilterCollection& From = Source.Filters();
  for (int I = 0; I < From.Count(); ++I) {
    const TGR32_CoreFilter& F = From.Items(I);
    if (F.Deleted()) continue;
    Target.Filters().Create(F.NewInstance()).Assign(F);
  }
}

/// A layer of Source's class that belongs to no page, holding Source's values and filters.
std::unique_ptr<TGR32_CoreLayer> DetachedCopy(const TGR32_CoreLayer& Source) {
  // A collection without an owner builds the layer by class name. Extract then takes it out, so
  // the copy outlives Scratch. A class that does not yield a core layer gives null.
  const std::string_view Class = Source.ClassName();
  TGR32_LayerCollection Scratch(nullptr);
  TCustomLayer* Made = Scratch.CreateLayer(QString::fromUtf8(Class.data(), qsizetype(Class.size())));
  if (!dynamic_cast<TGR32_CoreLayer*>(Made)) return nullptr;
  std::unique_ptr<TCustomLayer> Owned = Scratch.Extract(Made);
  std::unique_ptr<TGR32_CoreLayer> Copy(static_cast<TGR32_CoreLayer*>(Owned.release()));
  Copy->Assign(Source);
  CopyFilters(Source, *Copy);
  return Copy;
}

// Both edges move by the same amount, so the width and height are kept.
TFloatRect Shifted(TFloatRect R, float DX, float DY) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
  return R;
}

}  // namespace

// ------------------------------------------------------------------ wiring

void TWMozaroMain::ConnectCommands() {
  // Each command: nothing while busy; the document's update bracket around it; the states after.
  auto Command = [this](auto Body) {
    // The update scope closes before DoRefresh, so the states are read from the finished document.
    return [this, Body] {
      if (Busy()) return;
      EndToolWork(Project());
      {
        const TProjectUpdateScope Update(Project());
        Body(Project());
      }
      DoRefresh();
    };
  };
  // An action of that name wins; otherwise a button of that object name is used. If neither
  // exists, nothing is connected and no error is raised.
  auto On = [this](const char* Name, auto Slot) {
    if (QAction* A = Action(QString::fromLatin1(Name)))
      connect(A, &QAction::triggered, this, Slot);
    else if (auto* B = findChild<QAbstractButton*>(QString::fromLatin1(Name)))
      connect(B, &QAbstractButton::clicked, this, Slot);
  };
  auto Each = [&](std::initializer_list<const char*> Names, auto Slot) {
    for (const char* N : Names) On(N, Slot);
  };

  // The pop-up's keys belong to the view: they act only while it has the focus, so a text field
  // keeps its own Ctrl+X/C/V and Del. (The pop-up's items are the window's children, not the menu's.)
  if (auto* Popup = findChild<QMenu*>(QStringLiteral("WProjectPopup")))
    for (QAction* A : Popup->actions())
      if (!A->shortcut().isEmpty()) {
        // With WidgetShortcut and the action added to the view, the key fires only while the view
        // has the focus.
        A->setShortcutContext(Qt::WidgetShortcut);
        FView->addAction(A);
      }

  // Clipboard and deletion.
  Each({"WMenuEditCut", "WPopupLayerCut"}, [this] { DoCut(); });
  Each({"WMenuEditCopy", "WPopupLayerCopy"}, [this] { DoCopy(); });
  Each({"WMenuEditPaste", "WPopupLayerPaste"}, [this] { DoPaste(); });
  Each({"WMenuObjectDelete", "WPopupLayerDelete"}, [this] { DoDelete(false); });
  // This deletes all group members even when a single layer is active.
  On("WGroupLayerDelete", [this] { DoDelete(true); });
  // This uses ActiveLayerOf, not FreeLayerOf, so a locked layer is deleted too.
  On("WActiveLayerDelete", Command([](TGR32_CoreProject& P) {
       if (TGR32_CoreLayer* L = ActiveLayerOf(P)) L->Delete();
     }));
  On("WMenuEditSelectAll", [this] { DoSelectAll(); });

  // Photos and properties.
  On("WMenuAddPicture", [this] { DoAddPicture(); });
  Each({"WMenuObjectReplace", "WPopupLayerReplace"}, [this] { DoReplacePicture(); });
  Each({"WMenuObjectSetup", "WPopupLayerSetup", "WActiveLayerSetup"}, [this] { DoProperty(); });
  // The click position is not used; a double click acts like the Setup command.
  connect(FView, &ProjectView::DoubleClicked, this, [this](QPoint) { DoProperty(); });
  Each({"WPMenuObjectBackground", "WPopupLayerBackground"}, [this] { DoMakeBackground(); });
  On("WPopupLayerProp", [this] { DoKeepProportions(); });

  // Rotation: the engine's angle grows anticlockwise.
  auto Rotate = [&](float Delta) {
    // Since the angle grows anticlockwise, "Inc90" subtracts 90: an angle of 30 becomes -60. A
    // locked layer is left unrotated.
    return Command([Delta](TGR32_CoreProject& P) {
      if (TGR32_CoreLayer* L = FreeLayerOf(P)) L->SetAngle(L->Angle() + Delta);
    });
  };
  Each({"WMenuObjectRotateInc90", "WPopupLayerRotateInc90", "WActiveLayerInc90"}, Rotate(-90));
  Each({"WMenuObjectRotateDec90", "WPopupLayerRotateDec90", "WActiveLayerDec90"}, Rotate(90));
  Each({"WMenuObjectRotateDec180", "WPopupLayerRotateDec180"}, Rotate(180));
  Each({"WMenuObjectRotateInc180", "WPopupLayerRotateInc180"}, Rotate(-180));
  Each({"WMenuObjectRotateEmpty", "WPopupLayerRotateEmpty"}, Command([](TGR32_CoreProject& P) {
         if (TGR32_CoreLayer* L = FreeLayerOf(P)) L->SetAngle(0);
       }));

  auto Flip = [&](bool X) {
    return Command([X](TGR32_CoreProject& P) {
      // Only image layers can flip; any other active layer, or a locked one, is ignored.
      auto* L = dynamic_cast<TGR32_ImageLayer*>(FreeLayerOf(P));
      if (!L) return;
      if (X)
        L->SetFlipX(!L->FlipX());
      else
        L->SetFlipY(!L->FlipY());
    });
  };
  Each({"WMenuObjectFlipX", "WPopupLayerFlipX", "WActiveLayerFlipX"}, Flip(true));
  Each({"WMenuObjectFlipY", "WPopupLayerFlipY", "WActiveLayerFlipY"}, Flip(false));

  // Centring: the menus centre the layer and then the group; the panel's drop-downs one of them.
  using LayerMode = TGR32_CoreLayerCenteredMode;
  using GroupMode = TGR32_TransformGroupLayerCenteredMode;
  auto CentreBoth = [&](LayerMode Layer, GroupMode Group) {
    // The command stops when the active layer is locked, or when there is neither a layer nor a
    // group. Otherwise the layer and the group are centred in one history change, so one undo
    // reverts both.
    return Command([Layer, Group](TGR32_CoreProject& P) {
      if (!P.ActivePage()) return;
      TGR32_CoreLayer* L = FreeLayerOf(P);
      TGR32_TransformGroupLayer& G = P.TransformGroupLayer();
      if (!L && (ActiveLayerOf(P) || G.LayerCount() == 0)) return;
      THistoryChangeScope Change(P.History());
      if (L) L->Centered(Layer);
      if (G.LayerCount() > 0) G.Centered(Group);
      Change.Commit();
    });
  };
  Each({"WMenuObjectCenteredV", "WPopupLayerCenteredV"}, CentreBoth(LayerMode::clcmHorizontal, GroupMode::tglcmHorizontal));
  Each({"WMenuObjectCenteredH", "WPopupLayerCenteredH"}, CentreBoth(LayerMode::clcmVertical, GroupMode::tglcmVertical));
  Each({"WMenuObjectCenteredHV", "WPopupLayerCenteredHV"}, CentreBoth(LayerMode::clcmAbsolute, GroupMode::tglcmAbsolute));
  // The panel's drop-down items centre only the free active layer.
  auto CentreLayer = [&](LayerMode Mode) {
    return Command([Mode](TGR32_CoreProject& P) {
      if (TGR32_CoreLayer* L = FreeLayerOf(P)) L->Centered(Mode);
    });
  };
  On("WLayerCenteredH", CentreLayer(LayerMode::clcmHorizontal));
  On("WLayerCenteredV", CentreLayer(LayerMode::clcmVertical));
  On("WLayerCenteredHV", CentreLayer(LayerMode::clcmAbsolute));
  // The group is centred only when a page is active and the group has members.
  auto CentreGroup = [&](GroupMode Mode) {
    return Command([Mode](TGR32_CoreProject& P) {
      if (P.ActivePage() && P.TransformGroupLayer().LayerCount() > 0) P.TransformGroupLayer().Centered(Mode);
    });
  };
  On("WGroupLayerCenteredH", CentreGroup(GroupMode::tglcmHorizontal));
  On("WGroupLayerCenteredV", CentreGroup(GroupMode::tglcmVertical));
  On("WGroupLayerCenteredHV", CentreGroup(GroupMode::tglcmAbsolute));

  // Alignment and same size of the group.
  using AlignMode = TGR32_TransformGroupLayerAlignedMode;
  auto Align = [&](AlignMode Mode) {
    return Command([Mode](TGR32_CoreProject& P) {
      if (P.ActivePage() && P.TransformGroupLayer().LayerCount() > 0) P.TransformGroupLayer().Aligned(Mode);
    });
  };
  // The table is crossed with three prefixes to make 24 connections, e.g.
  // "WGroupLayerAlignedMinWidth" to tglamMinWidth.
  const struct {
    const char* Suffix;
    AlignMode Mode;
  } Aligns[] = {{"Left", AlignMode::tglamLeft},         {"Right", AlignMode::tglamRight},
                {"Top", AlignMode::tglamTop},           {"Bottom", AlignMode::tglamBottom},
                {"MinWidth", AlignMode::tglamMinWidth}, {"MaxWidth", AlignMode::tglamMaxWidth},
                {"MinHeight", AlignMode::tglamMinHeight}, {"MaxHeight", AlignMode::tglamMaxHeight}};
  for (const auto& A : Aligns)
    for (const char* Prefix : {"WMenuObjectAligned", "WPopupLayerAligned", "WGroupLayerAligned"})
      On((QByteArray(Prefix) + A.Suffix).constData(), Align(A.Mode));

  // Order.
  auto Order = [&](void (*Step)(TGR32_CoreLayer&)) {
    // Order commands use ActiveLayerOf, so a locked layer can still change its place and its lock.
    return Command([Step](TGR32_CoreProject& P) {
      if (TGR32_CoreLayer* L = ActiveLayerOf(P)) Step(*L);
    });
  };
  Each({"WMenuObjectUp", "WPopupLayerUp", "WActiveLayerUp"}, Order([](TGR32_CoreLayer& L) { L.Up(); }));
  Each({"WMenuObjectDown", "WPopupLayerDown", "WActiveLayerDown"}, Order([](TGR32_CoreLayer& L) { L.Down(); }));
  Each({"WMenuObjectBringToFront", "WPopupLayerBringToFront", "WActiveLayerBringToFront"},
       Order([](TGR32_CoreLayer& L) {
         // BringToFront and SendToBack run only when the layer reports they are enabled.
         if (L.BringToFrontEnable()) L.BringToFront();
       }));
  Each({"WMenuObjectSendToBack", "WPopupLayerSendToBack", "WActiveLayerSendToBack"}, Order([](TGR32_CoreLayer& L) {
         if (L.SendToBackEnable()) L.SendToBack();
       }));
  On("WActiveLayerLock", Order([](TGR32_CoreLayer& L) { L.SetLock(!L.Lock()); }));

  // Decoration toggles; a mask or frame not chosen yet is chosen in the gallery.
  Each({"WMenuObjectUsesConture", "WPopupLayerUsesConture"}, Command([](TGR32_CoreProject& P) {
         // Contour is toggled on picture, text and shape layers; text and shape keep the flag on
         // their Text() and Shape() parts.
         TGR32_CoreLayer* L = FreeLayerOf(P);
         if (auto* Picture = dynamic_cast<TGR32_PictureLayer*>(L))
           Picture->SetContureEnable(!Picture->ContureEnable());
         else if (auto* Text = dynamic_cast<TGR32_TextLayer*>(L))
           Text->Text().SetContureEnable(!Text->Text().ContureEnable());
         else if (auto* Shape = dynamic_cast<TGR32_ShapeLayer*>(L))
           Shape->Shape().SetContureEnable(!Shape->Shape().ContureEnable());
       }));
  Each({"WMenuObjectUsesShadow", "WPopupLayerUsesShadow"}, Command([](TGR32_CoreProject& P) {
         TGR32_CoreLayer* L = FreeLayerOf(P);
         // Only image layers toggle their shadow.
         if (dynamic_cast<TGR32_ImageLayer*>(L)) L->Shadow().SetEnable(!L->Shadow().Enable());
       }));
  Each({"WMenuObjectUsesMask", "WPopupLayerUsesMask"}, Command([this](TGR32_CoreProject& P) {
         TGR32_CoreLayer* L = FreeLayerOf(P);
         // A picture or clipart layer without a mask name opens the masks tab instead of toggling.
         if (auto* Picture = dynamic_cast<TGR32_PictureLayer*>(L)) {
           if (Picture->Mask().Name().isEmpty())
             OpenGallerySection(SectionEffects, TabMasks);
           else
             Picture->SetMaskEnable(!Picture->MaskEnable());
         } else if (auto* Clipart = dynamic_cast<TGR32_ClipartLayer*>(L)) {
           if (Clipart->Mask().Name().isEmpty())
             OpenGallerySection(SectionEffects, TabMasks);
           else
             Clipart->SetMaskEnable(!Clipart->MaskEnable());
         }
       }));
  Each({"WMenuObjectUsesFrame", "WPopupLayerUsesFrame"}, Command([this](TGR32_CoreProject& P) {
         auto* Picture = dynamic_cast<TGR32_PictureLayer*>(FreeLayerOf(P));
         if (!Picture) return;
         // A picture without a frame name opens the frames tab instead of toggling.
         if (Picture->Frame().Name().isEmpty())
           OpenGallerySection(SectionEffects, TabFrames);
         else
           Picture->Frame().SetEnable(!Picture->Frame().Enable());
       }));

  // The drop-downs of the layer panel.
  auto DropDown = [&, this](const char* ButtonName, const char* PopupName, bool Group) {
    // The button, pop-up and readiness are looked up at click time. The menu opens one pixel below
    // the button's bottom edge; a group pop-up needs at least one member.
    On(ButtonName, [this, ButtonName, PopupName, Group] {
      auto* Button = findChild<QToolButton*>(QString::fromLatin1(ButtonName));
      auto* Popup = findChild<QMenu*>(QString::fromLatin1(PopupName));
      TGR32_CoreProject& P = Project();
      const bool Ready = Group ? P.ActivePage() && P.TransformGroupLayer().LayerCount() > 0 : ActiveLayerOf(P) != nullptr;
      if (Busy() || !Ready || !Button || !Popup) return;
      Popup->popup(Button->mapToGlobal(QPoint(0, Button->height() + 1)));
    });
  };
  DropDown("WActiveLayerCentered", "WLayerCenteredPopup", false);
  DropDown("WGroupLayerCentered", "WGroupLayerCenteredPopup", true);
  DropDown("WGroupLayerAligned", "WGroupLayerAlignedPopup", true);
  DropDown("WGroupLayerAlignedSize", "WGroupLayerAlignedSizePopup", true);

  // "Добавить": the galleries do the adding.
  auto Gallery = [this](int Section, int Tab) {
    // The gallery opens only when a page is active and the window is not busy.
    return [this, Section, Tab] {
      if (!Busy() && Project().ActivePage()) OpenGallerySection(Section, Tab);
    };
  };
  On("WMenuAddFrame", Gallery(SectionEffects, TabFrames));
  On("WMenuAddMask", Gallery(SectionEffects, TabMasks));
  On("WMenuAddClipArt", Gallery(SectionDecor, TabClipart));
  On("WMenuAddShape", Gallery(SectionDecor, TabShapes));
  On("WMenuAddText", [this] {
    if (Busy() || !Project().ActivePage()) return;
    // A selected text would take the next text's settings: the next text is a new one.
    if (TGR32_CorePage* Page = Project().ActivePage(); dynamic_cast<TGR32_TextLayer*>(Page->ActiveLayer())) {
      const TProjectUpdateScope Update(Project());
      Page->SetActiveLayer(nullptr);
    }
    OpenGallerySection(SectionDecor, TabText);
    DoRefresh();
  });

  // Help and the web.
  auto Open = [this](const QUrl& Url) {
    // If the window is busy, or a program opens the URL, there is nothing more to do. Otherwise
    // the warning shows a local file in native separators and any other URL as text.
    if (Busy() || QDesktopServices::openUrl(Url)) return;
    // No program took it: the user gets the address to open some other way.
    app::ShowWarning(this, Msg(u"LANG_OPEN_NO_PROGRAM") + QLatin1Char('\n') +
                               (Url.isLocalFile() ? QDir::toNativeSeparators(Url.toLocalFile()) : Url.toString()));
  };
  On("WMenuSupportTutorial", [Open] { Open(QUrl(QString::fromLatin1(TutorialAddress))); });
  On("WMenuSupportSite", [Open] { Open(QUrl(QString::fromLatin1(SiteAddress))); });
  On("WMenuSupportExample", [Open] { Open(QUrl(QString::fromLatin1(ExampleAddress))); });
  On("WMenuSupportHelp", [this, Open] {
    if (Busy()) return;
    // An empty HelpFile result means neither help page was found.
    const QString File = HelpFile();
    if (File.isEmpty())
      app::ShowWarning(this, Msg(u"LANG_FILE_NOT_FOUND") + QStringLiteral("\nHelp/index.html"));
    else
      Open(QUrl::fromLocalFile(File));
  });
}

// ------------------------------------------------------------------ clipboard

void TWMozaroMain::DoCut() {
  // The detached copy is taken before the delete. The delete and the clearing of the active layer
  // form one history change, and DoApplyMarker runs after the scope closes.
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  TGR32_CorePage* Page = P.ActivePage();
  TGR32_CoreLayer* L = Page ? Page->ActiveLayer() : nullptr;
  if (!L) return;
  {
    const TProjectUpdateScope Update(P);
    FLayer = DetachedCopy(*L);
    THistoryChangeScope Change(P.History());
    L->Delete();
    Page->SetActiveLayer(nullptr);
    Change.Commit();
    RaiseRefresh(P);
  }
  DoApplyMarker();
  DoRefresh();
}

// Copy changes nothing in the document, so no history change is opened.
void TWMozaroMain::DoCopy() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  TGR32_CoreLayer* L = ActiveLayerOf(P);
  if (!L) return;
  FLayer = DetachedCopy(*L);
  RaiseRefresh(P);
  DoApplyMarker();
  DoRefresh();
}

// Pasting needs something copied and an active page. The new layer is made by the copy's class
// name, takes the markers, then takes the copy's values and filters.
void TWMozaroMain::DoPaste() {
  if (Busy() || !FLayer) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  TGR32_CorePage* Page = P.ActivePage();
  if (!Page) return;
  {
    const TProjectUpdateScope Update(P);
    THistoryChangeScope Change(P.History());
    const std::string_view Class = FLayer->ClassName();
    auto* L = dynamic_cast<TGR32_CoreLayer*>(
        Page->Layers().CreateLayer(QString::fromUtf8(Class.data(), qsizetype(Class.size()))));
    if (!L) return;
    FMarkers.ApplyTo(*L);
    Page->SetActiveLayer(L);
    L->Assign(*FLayer);
    CopyFilters(*FLayer, *L);
    // A copy of a locked layer moves aside too: the offset goes in before the lock.
    const bool Locked = L->Lock();
    if (Locked) L->SetLock(false);
    // The offset is a twentieth of the page: on a 2000×1000 page the copy lands 100 right and 50
    // down from the original.
    L->SetLocation(Shifted(FLayer->Location(), float(Page->Width()) / 20, float(Page->Height()) / 20));
    if (Locked) L->SetLock(true);
    // The pasted layer goes on top when it can, all within the same history change.
    if (L->BringToFrontEnable()) L->BringToFront();
    Change.Commit();
    RaiseRefresh(P);
  }
  DoApplyMarker();
  DoRefresh();
}

// ------------------------------------------------------------------ layers

void TWMozaroMain::DoDelete(bool Group) {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  TGR32_CorePage* Page = P.ActivePage();
  if (!Page) return;
  {
    const TProjectUpdateScope Update(P);
    // A single active layer is deleted unless the group command was given; otherwise the group
    // members are deleted.
    if (TGR32_CoreLayer* L = Page->ActiveLayer(); L && !Group) {
      L->Delete();
    } else {
      // Deleting takes a member out of the group: work on the members as they were.
      TGR32_TransformGroupLayer& G = P.TransformGroupLayer();
      std::vector<TGR32_CoreLayer*> Members;
      for (int I = 0; I < G.LayerCount(); ++I) Members.push_back(G.Layers(I));
      // An empty group returns before DoRefresh.
      if (Members.empty()) return;
      THistoryChangeScope Change(P.History());
      for (TGR32_CoreLayer* M : Members) M->Delete();
      Change.Commit();
      RaiseRefresh(P);
    }
  }
  DoRefresh();
}

// The active layer and the group are cleared, then every visible, undeleted core layer of the page
// joins the group.
void TWMozaroMain::DoSelectAll() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  TGR32_CorePage* Page = P.ActivePage();
  if (!Page) return;
  {
    const TProjectUpdateScope Update(P);
    Page->SetActiveLayer(nullptr);
    TGR32_TransformGroupLayer& G = P.TransformGroupLayer();
    G.ClearLayers();
    for (TCustomLayer* Item : Page->Layers())
      if (auto* L = dynamic_cast<TGR32_CoreLayer*>(Item); L && L->Visible() && !L->Deleted()) G.AddLayer(L);
    RaiseRefresh(P);
  }
  DoRefresh();
}

// ------------------------------------------------------------------ photos

QString TWMozaroMain::ImageFilter() {
  // The first entry is the one the dialog shows first.
  return QStringLiteral(
      "Common Graphic Files (*.jpg *.jpeg *.jpe *.jif *.png *.bmp *.dib *.gif *.tif *.tiff *.webp);;"
      "All Files (*);;"
      "JPEG Bitmap (*.jpg *.jpeg *.jpe *.jif);;"
      "Portable Network Graphics (*.png);;"
      "Windows Bitmap (*.bmp *.dib);;"
      "CompuServe Bitmap (*.gif);;"
      "TIFF Bitmap (*.tif *.tiff);;"
      "WebP Image (*.webp)");
}

namespace {

/// The folder photos last came from; the user's pictures folder until one was chosen.
QString PhotoFolder() {
  // A remembered folder that no longer exists is ignored. The fallback is the pictures location,
  // and the home folder when that is missing.
  const QString Folder = RegReadString(QString::fromLatin1(TWMozaroMain::PhotoFolderValue), QString());
  if (!Folder.isEmpty() && QFileInfo(Folder).isDir()) return Folder;
  const QString Pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return QFileInfo(Pictures).isDir() ? Pictures : QDir::homePath();
}

/// Asks for a photo, starting in the folder photos last came from; remembers the chosen one's folder.
QString AskPhoto(TWMozaroMain& Main) {
  const QString Folder = PhotoFolder();
  QString File;
  // When the AskOpenImage hook is set, it replaces the dialog.
  if (Main.AskOpenImage) {
    File = Main.AskOpenImage(QString(), TWMozaroMain::ImageFilter(), Folder);
  } else {
    QFileDialog::Options Options;
    if (UseWidgetDialogs()) Options |= QFileDialog::DontUseNativeDialog;
    File = QFileDialog::getOpenFileName(&Main, QString(), Folder, TWMozaroMain::ImageFilter(), nullptr, Options);
  }
  // The folder is remembered only when a file was chosen.
  if (!File.isEmpty())
    RegWriteString(QString::fromLatin1(TWMozaroMain::PhotoFolderValue), QFileInfo(File).absolutePath());
  return File;
}

/// Asks for a photo and shows it in the picture layer Find gives. The layer is looked up again after
/// the dialog, which may have run a long time (the layer may be gone, or another one chosen).
void AskPhotoFor(TWMozaroMain& Main, TGR32_CoreLayer* (*Find)(TGR32_CoreProject&)) {
  const QString File = AskPhoto(Main);
  TGR32_CoreProject& P = Main.Project();
  // The layer and the busy state are checked again after the dialog; a cancelled dialog changes
  // nothing.
  auto* L = dynamic_cast<TGR32_PictureLayer*>(Find(P));
  if (File.isEmpty() || !L || TWMozaroMain::Busy()) return;
  {
    const TProjectUpdateScope Update(P);
    L->Picture().SetName(QFileInfo(File).absoluteFilePath());
  }
  Main.DoRefresh();
}

}  // namespace

// The dialog runs before any update scope opens. The new picture layer takes the markers, the
// photo and the default location, and becomes active in one history change.
void TWMozaroMain::DoAddPicture() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  if (!P.ActivePage()) return;
  const QString File = AskPhoto(*this);
  // The dialog may have run a long time: the page may be gone.
  TGR32_CorePage* Page = P.ActivePage();
  if (File.isEmpty() || !Page || Busy()) return;
  {
    const TProjectUpdateScope Update(P);
    THistoryChangeScope Change(P.History());
    auto& L = Page->Layers().Add<TGR32_PictureLayer>();
    FMarkers.ApplyTo(L);
    L.Picture().SetName(QFileInfo(File).absoluteFilePath());
    L.LocationDefault();
    Page->SetActiveLayer(&L);
    Change.Commit();
    RaiseRefresh(P);
  }
  DoRefresh();
}

void TWMozaroMain::DoReplacePicture() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  // The dialog opens only when the active layer is a free picture layer.
  if (!dynamic_cast<TGR32_PictureLayer*>(FreeLayerOf(P))) return;
  AskPhotoFor(*this, FreeLayerOf);
}

void TWMozaroMain::DoProperty() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  // A locked frame keeps its picture, whichever way the command is reached (double click included).
  auto* L = dynamic_cast<TGR32_PictureLayer*>(FreeLayerOf(P));
  if (!L) return;
  // The photo's normalized name is compared with the blank image's path collapsed the same way;
  // any other photo returns without a dialog.
  const QString Blank =
      ManagerFolder().PathCollapse(TGR32_Bitmap::BlankImageName.toString(), TManagerFolderFlag{mffBase});
  // An empty photo frame asks for its photo; the property windows come with their own code.
  if (L->Picture().GetNormalizeName() != Blank) return;
  EndToolWork(P);
  AskPhotoFor(*this, FreeLayerOf);
}

void TWMozaroMain::DoMakeBackground() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  TGR32_CorePage* Page = P.ActivePage();
  // This uses ActiveLayerOf, so a locked picture can still become the page's background. The fill
  // picture is named before the fill type is switched.
  auto* L = dynamic_cast<TGR32_PictureLayer*>(ActiveLayerOf(P));
  if (!Page || !L) return;
  {
    const TProjectUpdateScope Update(P);
    THistoryChangeScope Change(P.History());
    Page->FillPicture().SetName(L->Picture().Name());
    Page->SetFillType(TGR32_PageFillType::pftPicture);
    Change.Commit();
    RaiseRefresh(P);
  }
  DoRefresh();
}

void TWMozaroMain::DoKeepProportions() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  EndToolWork(P);
  {
    const TProjectUpdateScope Update(P);
    TGR32_TransformLayer& T = P.TransformLayer();
    // The primary and secondary drag modes are swapped. Both are set to tldmNone first, so the two
    // never hold the same mode other than none at any step.
    const TGR32_TransformLayerDragMode Primary = T.PrimaryDragMode(), Secondary = T.SecondaryDragMode();
    T.SetPrimaryDragMode(TGR32_TransformLayerDragMode::tldmNone);
    T.SetSecondaryDragMode(TGR32_TransformLayerDragMode::tldmNone);
    T.SetPrimaryDragMode(Secondary);
    T.SetSecondaryDragMode(Primary);
  }
  DoRefresh();
}

// ------------------------------------------------------------------ gallery and help

void TWMozaroMain::OpenGallerySection(int Section, int Tab) {
  // An out-of-range section is ignored. A negative Tab selects the section alone, and a tab beyond
  // the section's count leaves its tab as it was.
  if (!FGallery || Section < 0 || Section >= FGallery->count()) return;
  FGallery->setCurrentIndex(Section);
  if (Tab < 0) return;
  if (auto* Tabs = FGallery->widget(Section)->findChild<QTabWidget*>(); Tabs && Tab < Tabs->count())
    Tabs->setCurrentIndex(Tab);
}

QString TWMozaroMain::HelpFile() const {
  // Without a language file the program speaks its built-in Russian.
  const bool Russian = Lang().FileName().isEmpty();
  // With no language file, "Help/ru/index.html" is tried before "Help/index.html". A name counts
  // only when it resolves to an absolute path of an existing file; otherwise the result is empty.
  for (const QString& Name : {Russian ? QStringLiteral("Help/ru/index.html") : QString(), QStringLiteral("Help/index.html")}) {
    if (Name.isEmpty()) continue;
    const QString Path = ManagerFolder().PathCollapse(Name, TManagerFolderFlag{mffBase});
    if (QFileInfo(Path).isAbsolute() && QFileInfo(Path).isFile()) return Path;
  }
  return QString();
}

}  // namespace mozaro::app
