// The main window "Узорград": the fractal menu, the angle scroll bar and the
// OpenGL surface, with the handlers that paint, pan, zoom and steer the
// drawing.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <string>

#include "gl/opengl_target.h"
#include "render/drawing_context.h"
#include "picture.h"
#include "picture_actions.h"

class AngleAnimation;
class EditorControls;
class Gallery;
struct GalleryEntry;
class GlSurface;
class LinkActions;
class LSystemControls;
class QScrollBar;
class QAction;
class QDialog;
class QMenu;
class QTimer;
class VariantSheet;
class WindowTitle;
struct FractalInfo;
struct LSystem;
struct LinkReading;
struct SharedPicture;

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and runs setUpRendering: the drawing state gets its start
    // values and the surface's OpenGL context is created and made current. `glPath`:
    // how the drawing reaches OpenGL; the tests and the benchmark compare the
    // two.
    explicit MainWindow(GlPath glPath = GlPath::Batched);
    ~MainWindow() override; // tearDownRendering: the surface's context is released

    // The dialog that "О программе" shows modally, owned by the caller. If none
    // is given, the window builds the About box the first time it is asked
    // for: the first picture does not wait for it.
    void setAboutBox(QDialog* aboutBox) { aboutBox_ = aboutBox; }

    // ---- Paint cycle ----
    void takeClientSize();
    void paintNow();
    void requestRepaint(); // asynchronous, like invalidating the client area
    void surfaceExposed(); // the window system's paint

    // ---- Pan and zoom ----
    void handleMousePress(int x, int y);
    void handleMouseRelease();
    void handleMouseMove(int x, int y);
    void handleWheel(int wheelDelta); // about the centre of the view
    // About the client position (x, y) in endless zoom; about the centre otherwise.
    void handleWheelAt(int wheelDelta, int x, int y);

    // ---- Endless zoom ("Бесконечное приближение", key Z) ----
    // On: the view is kept in double precision apart from the drawing
    // state's world window, the wheel zooms about the pointer, and the
    // depth follows the view down to the pixel; Enter and Backspace move
    // that threshold. Off: the world window as it was. Off at start.
    void setEndlessZoom(bool on);
    bool endlessZoom() const { return drawing_.Deep.On; }

    // ---- Fractal selection and controls ----
    // Enter (either key), Backspace, Escape and Space, wherever the focus is
    // in the window, and V and Shift+V for an L-system with chance in it:
    // true if `key` is one of them and was taken.
    bool handleKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void startFractal();
    void chooseFractal(const FractalInfo& item); // the 21 items of "Фрактал"
    // An L-system chosen from the menu or the command line: shown as the
    // L-system row of the fractal table is chosen, its bar at offset 0.
    void chooseLSystem(std::shared_ptr<const LSystem> system);
    // The command line's file: opened once the window system first shows the
    // window, so that its system is the first picture. Call it before show().
    void openLSystemAtStart(const QString& path, const QString& name);
    // A system the editor read as it was typed: drawn at the depth and angle
    // shown (the depth within its deepest), a running drawing cut short and
    // drawn anew; from one of the 21, it is chosen as a menu choice is.
    void showEditedLSystem(std::shared_ptr<const LSystem> system);
    // Once the window is first shown: offers the L-system text a run left
    // unsaved (editor_controls.h).
    void offerRecoveryAtStart();
    void angleBarChanged();
    void showAbout();

    // ---- Links (link_actions.h) ----
    LinkActions* links() const { return links_; }
    // The command line's link: shown, or refused with a note, once the window
    // system first shows the window. Call it before show().
    void openLinkAtStart(const LinkReading& reading);
    // A link's picture, exactly: the animation stopped, the picture put into
    // the drawing state, the bar, endless zoom and smoothing set as it says
    // without their handlers, and painted. Not during a drawing.
    void showPicture(const SharedPicture& picture);
    // ---- Variants of an L-system with chance in its rules ----
    // Draws the variant of the code (core/variation.h), for a system with
    // chance in it; false, nothing changed, elsewhere or for no code. V and
    // Shift+V step to the next and the previous code; a newly chosen system
    // starts at "A", a redraw of the same one after an edit keeps its code.
    bool showVariant(const std::string& code);
    // Whether the picture on screen is an L-system with chance in it.
    bool showsChance() const;
    // "Варианты…": the sheet of twelve variants from the code on screen.
    void showVariantSheet();
    VariantSheet* variantSheet() const { return variantSheet_; }
    QAction* variantsItem() const { return variantsItem_; }

    // ---- The picture: save and copy (picture_actions.h) ----
    PictureActions* pictures() const { return pictures_.get(); }
    // Whether the panel shows `shown`, the picture of the drawing state, whole:
    // not if the fractal, depth, angle, view or size changed while it was drawn.
    bool showsWhole(const ShownPicture& shown) const
    {
        return shownWhole_ && shown == drawnPicture_;
    }

    // ---- Smoothing ("Сглаживание", key A) ----
    // On: the panel is drawn multisampled where OpenGL offers it, and saved
    // and copied PNGs are smooth as well. The choice is remembered.
    void setSmoothing(bool on);
    bool smoothing() const { return smoothing_; }
    // Samples a pixel of the smooth panel; 0 while it is not drawn smooth.
    int smoothSamples() const;

    // ---- The bend played by itself ----
    // "Анимировать угол" and Space: on and off, for the kinds the bar bends.
    void toggleAnimation();
    AngleAnimation* animation() const { return animation_; }

    // The angle bar's own keys, wherever they were typed: true if it took the key.
    bool angleBarKey(int qtKey);

    // The deepest Depth that Enter may reach now: the selected fractal, and
    // the one being drawn if a drawing is running, must fit the matrix stack.
    int depthLimit() const;

    // ---- The gallery ("Галерея" in "Вид", Ctrl+G) ----
    // Opens the gallery of the 21 and of gallerySources(), its search field
    // focused; what is chosen there is opened as its menu item opens it.
    void openGallery();
    // The files whose systems the gallery shows after the 21: the collection
    // that comes with the program, then the files opened.
    QStringList gallerySources() const;
    // The gallery window; nullptr until it is first opened.
    Gallery* gallery() const { return gallery_; }

    // The bar that turns the fractal's angle.
    QScrollBar* angleBar() const { return angleBar_; }
    // The L-system items of "Фрактал", the file behind them, its errors.
    LSystemControls* lsystems() const { return lsystems_; }
    // The L-system editor's dock and its items.
    EditorControls* editorControls() const { return editor_; }
    // The surface the window draws on, with its OpenGL context.
    GlSurface* surface() const { return surface_; }
    // What the window draws: its drawing state, its OpenGL target and pump,
    // the selected L-system, the running drawing's kind and progress.
    DrawingContext& drawing() { return drawing_; }
    const DrawingContext& drawing() const { return drawing_; }

    // A drawing shows its progress in the title and the busy cursor over the
    // drawing area once it has lasted this long (the benchmark stretches it
    // when it runs the window under a slower clock, as under valgrind).
    static constexpr int LongDrawingMs = 500;
    void setLongDrawingMs(int ms) { longDrawingMs_ = ms; }

signals:
    // A paint has drawn its picture (and any it had to draw again) and
    // shown it; no drawing runs. Whatever waits for the end of a drawing is
    // connected to it, queued.
    void drawingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window's close command. During a drawing it cuts the drawing short,
    // as Escape does, so that the program ends at once. While pictures are
    // still being saved it first asks whether to wait for them or to
    // abandon them.
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpRendering();
    void tearDownRendering();
    void buildMenu();
    void buildGalleryItem(QMenu& view);
    void openFromGallery(const GalleryEntry& entry);
    void buildLinkItems(QMenu& file); // "Копировать ссылку", "Вставить"
    void buildVariationItems(QMenu& lsystems);
    void showVariation(); // the title, the sheet's item and the sheet follow the picture
    void connectSurface();
    void openLSystemWhenIdle(const QString& path, const QString& name);
    bool ownsKeyReceiver(const QObject* receiver) const;
    void updateAnimationItem(); // enabled where the bar bends the fractal
    void showProgress();        // the title and the cursor of a long drawing
    void endLongDrawing();      // the title and the cursor as they were

    QScrollBar* angleBar_ = nullptr; // a child of the client area
    GlSurface* surface_ = nullptr;   // owned by its window container
    QWidget* surfaceContainer_ = nullptr;
    LSystemControls* lsystems_ = nullptr; // a child of the window
    EditorControls* editor_ = nullptr;    // a child of the window
    // A drawing cut short to draw an edited system anew, at this depth, once
    // it has stopped; 0 for none.
    int restartDepth_ = 0;
    LinkActions* links_ = nullptr; // a child of the window
    DrawingContext drawing_;
    QDialog* aboutBox_ = nullptr;
    std::unique_ptr<QDialog> ownAboutBox_; // the one built on first use
    bool clientSizeTaken_ = false;
    QTimer* progressTimer_ = nullptr; // runs while a drawing does
    WindowTitle* title_ = nullptr;    // a child of the window
    int longDrawingMs_ = LongDrawingMs;

    AngleAnimation* animation_ = nullptr; // a child of the window
    QAction* animateItem_ = nullptr;

    std::unique_ptr<PictureActions> pictures_;
    // The picture the last paint set out to draw, and whether the panel shows
    // it whole: not if the fractal, depth, angle, view or size changed while
    // it was being drawn.
    ShownPicture drawnPicture_;
    bool shownWhole_ = true;
    bool drawingCutShort_ = false; // by Escape or a close: not drawn again

    QAction* endlessZoomItem_ = nullptr;

    bool smoothing_ = false;
    QAction* smoothingItem_ = nullptr;

    Gallery* gallery_ = nullptr; // a window of its own, a child of this one
    QAction* variantsItem_ = nullptr;
    VariantSheet* variantSheet_ = nullptr; // a child of the window, made on first use
};
