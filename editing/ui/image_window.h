// The image window: shows the picture of the image list entry last clicked, or one an editing
// tool produced, zooms and scrolls it, reads pixel values out, holds the selection rectangle
// and the mouse tools, and is the canvas of the editing tools.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>

#include "editing/image_window_state.h"
#include "editing/outline.h"
#include "engine/image.h"

class QAction;
class QMenu;
class QScrollArea;

namespace veltran {

struct Workspace;
class PictureView;

// What the result window takes over from this window while synopsis is on.
struct SynopsisView {
    double zoom = 100;    // also stored in result_zoom
    QSize displayed;      // displayed size of this window's picture
    QPoint scroll;        // horizontal and vertical scroll positions
};

// The image list as this window needs it for "<- prev.", "next->" and dropped entries.
struct ListAccess {
    std::function<int()> count;          // entries; 0 while the list shows its placeholder
    std::function<int()> selected;       // selected index, −1 for none
    std::function<void(int index)> show; // select the entry and run the list's click behaviour
};

// The parts of a mouse tool that its own module supplies. Positions are picture pixels.
struct MouseToolHandlers {
    std::function<void()> choose;  // the tool's own steps when its menu item is chosen
    std::function<void(int x, int y)> leftDown;
    std::function<void(int x, int y)> move;  // left button or Ctrl held
    std::function<void(int x, int y)> rightDown;
    std::function<void(int x, int y)> up;
};

class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    TForm3(Workspace& ws, QWidget* mainWindow);
    ~TForm3() override;

    QScrollArea* scrollArea() const { return scroll_; }
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint position);
    // Redraws the picture at `image_zoom` (and hands the view to the result window with synopsis).
    void redrawAtZoom();

    // --- Showing pictures.
    // The list's click: the view centre is kept, the picture becomes a copy of `picture`, the
    // caption "VELTRAN: I m a g e  " + file name, and the picture is redrawn at `image_zoom`.
    void showEntry(const Image& picture, const QString& fileName);
    // Any other picture an operation puts here (caption unchanged).
    void showPicture(const Image& picture);
    // The zoom a newly added series starts with (after adding images, and at start): fits
    // large pictures into the window, leaves small ones at 100 %.
    void applyLoadZoom();
    // Start with file names: loads the first entry (through `loadimage`), fits the zoom and
    // shows it.
    void showStartEntry(const QString& fileName);

    // The picture's pixels, for the tools that change them; call pictureChanged afterwards.
    Image& picture() { return picture_; }
    const Image& picture() const { return picture_; }
    void pictureChanged();
    void pictureChanged(int x0, int y0, int x1, int y1);
    QSize displayedSize() const;
    PictureView* view() const { return Image1; }

    ImageWindowState& state() { return state_; }

    // --- The window's routines.
    void keepmidpoint();
    void malgrossklein(double zoom);
    void malpos(double step);
    void kreisweg();
    void drawoutline(int x, int y, int r);
    void clearselection();
    void Copyselection(bool toKeep);
    // Refreshes the Edit menu (also after each selection change) and resets the clone offset.
    void FormShow();
    void undo();
    void setUndoVisible(bool visible);
    void applyStandardGeometry();

    // --- Menu items, by name ("Fitscreen1", "Paste1", "Paintbrush1", ...).
    QAction* action(const QString& name) const;
    // Connects an Edit menu item to its operation; the item becomes available.
    void setHandler(const QString& name, std::function<void()> handler);
    // Makes a mouse tool (codes 1 … 10) available with its module's handlers.
    void setTool(int code, MouseToolHandlers handlers);
    // `Rectangle1`: back to the selection rectangle, the resting tool.
    void chooseRectangle();

    // --- Hooks into other windows, wired by whoever owns them; each may stay empty.
    ListAccess list;
    std::function<void()> startSlideShow;  // Space
    std::function<void()> stopSlideShow;   // a click on the picture
    std::function<void(const SynopsisView&)> followInResult;
    // The brush ring over the result picture (result pixels), or none to remove it.
    std::function<void(std::optional<outline::Figure>)> resultOutline;
    // Undo of Clone to result image shows the restored result here.
    std::function<void(const Image&)> setResultPicture;
    // `finishretouch` (0): leaves a retouching tool without saving.
    std::function<void()> finishRetouch;
    // `finishretouch` (1): saves a changed picture under a new numbered name, then leaves the tool.
    std::function<void()> finishRetouchSaving;
    // Reads current_folder + file name into `bmp_load` and sets `load_width`, `load_height`,
    // `loaded_file_name`.
    std::function<void(const QString& fileName)> loadimage;

signals:
    // A right click picked this colour (rectangle and paintbrush tools): every colour receiver
    // (3D dialog, background panel, frame dialog, colour-and-brush dialog) connects here.
    void colourPicked(const QColor& colour);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QAction* addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut = nullptr);
    void chooseTool(int code);
    void refreshEditMenu();
    void refreshClipboardState();
    void malgrossklein(double zoom, std::optional<QPoint> scrollAfter);
    void setPicture(const Image& picture);
    void showSelection();
    void showOutline(const outline::Shown& shown);
    QSize outerSize() const;

    void Fullscreen1Click();
    void Fitscreen1Click();
    void Showfullsize1Click();
    void N1Click();
    void stepList(int delta);
    void copyToClipboard();
    void pasteAtFullSize();
    void zoomAt(double step, QPoint viewportPos);

    void mouseDown(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseUp(QMouseEvent* event);
    QPoint picturePoint(QMouseEvent* event) const;
    void pickColour(int x, int y);
    void scheduleSynopsis();

    Workspace& ws_;
    QWidget* mainWindow_;
    QScrollArea* scroll_;
    PictureView* Image1;
    Image picture_;
    ImageWindowState state_;
    QHash<QString, QAction*> actions_;
    QHash<QString, bool> wired_;
    MouseToolHandlers tools_[11];
    QMenu* MouseRectangle1 = nullptr;
    bool firstActivation_ = true;
    bool clipboardHasImage_ = false;
    bool synopsisPending_ = false;
    bool choosingRectangle_ = false;
    QPoint panFrom_;
    bool panning_ = false;
};

struct Windows;
// Connects the image window to the result window, the file reader and the slide-show timer.
void connectImageWindow(Workspace& ws, Windows& windows);

}  // namespace veltran
