// The image window's menu: zoom items, list stepping, the Edit menu and its enabled states,
// the mouse tools with their captions, and Undo.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>

#include "editing/selection.h"
#include "editing/ui/image_window.h"
#include "editing/ui/picture_view.h"
#include "editing/viewing.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"

namespace veltran {

namespace {
// A sub-item of "[Mouse =] …" and the steps every tool shares when it is chosen; the tool's own
// module adds its dialog through MouseToolHandlers::choose.
struct ToolItem {
    // Each code equals the item's position in kTools; setTool and chooseTool index the table with
    // the code directly.
    int code;
    const char* name;
    const char* caption;
    const char* menuCaption;    // caption of the tool menu afterwards; nullptr: unchanged
    const char* windowCaption;  // nullptr: unchanged
    bool finish;                // leave the previous retouching tool first
    // Erase the brush outline (kreisweg) and mark it gone with outline_radius −1.
    bool eraseOutline;
    bool clearSelection;
    // Show the hidden Undo item once the tool is chosen.
    bool undoVisible;
    bool snapshot;              // bmp_undo := picture, last_click_x := −1 (text and scale bar)
};

// Only item 0 starts enabled; the others are enabled one by one as their modules call setTool.
// Items 8 and 10 change only mouse_tool and run their module's choose, with no caption change.
const ToolItem kTools[] = {
    {0, "Rectangle1", "Rectangle", "[Mouse tool=] Rectangle", nullptr, true, false, false, false, false},
    {1, "Paintbrush1", "Paintbrush", "[Mouse=] Paintbrush", "VELTRAN: Image retouching", true, false, true, true, false},
    {2, "Clonetoresultimage1", "Clone to result image", "[Mouse tool=] Clone to result", "VELTRAN: Clone to result image",
     true, true, true, true, false},
    {3, "Internalclone1", "Clone within image", "[Mouse tool=] Clone within image", nullptr, true, true, true, true, false},
    {4, "Inserttext1", "Insert text", "[Mouse tool=] Insert text", nullptr, true, false, true, true, true},
    {5, "Insertscalebar1", "Draw scale bar", "[Mouse tool=] Draw scale bar", nullptr, false, false, true, true, true},
    {6, "Blur1", "Blur", "[Mouse tool=] Blur", "VELTRAN: Image retouching", true, false, true, true, false},
    {7, "Sharpen1", "Sharpen", "[Mouse tool=] Sharpen", "VELTRAN: Image retouching", true, false, true, true, false},
    {8, "Drawclipboardonimage1", "Draw clipboard on image", nullptr, nullptr, false, false, false, false, false},
    {9, "Cleanbackground1", "Clean background", "[Mouse tool=] Clean background", "VELTRAN: Clean background", true,
     true, true, true, false},
    {10, "Merge", "Merge/stitch L && R image", nullptr, nullptr, false, false, false, false, false},
};

// Edit items whose operations live in other modules; each is unavailable until connected.
const char* const kEditItems[][3] = {
    {"Copyselection1", "Copy to clipboard", "Ctrl+C"},
    {"Paste1", "Paste", "Ctrl+V"},
    {"Copytoresultwindow1", "Copy to result window", nullptr},
    {"Copyto2Dmap1", "Copy to depth map", nullptr},
    {"Copyintolargerframes1", "Draw into larger frame(s)", nullptr},
    {"Cropselection1", "Crop selection", nullptr},
    {"C1", "Crop all marked images", nullptr},
    {"Enhanceimage1", "Enhance", nullptr},
};
}  // namespace

// Without a menu, the action goes straight onto the menu bar. Every action is kept in actions_
// under its object name, and action() looks it up there.
QAction* TForm3::addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut)
{
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(name);
    if (shortcut) a->setShortcut(QKeySequence(shortcut));
    if (menu)
        menu->addAction(a);
    else
        menuBar()->addAction(a);
    actions_.insert(name, a);
    return a;
}

// nullptr when no item of that name was added.
QAction* TForm3::action(const QString& name) const { return actions_.value(name, nullptr); }

void TForm3::buildMenus()
{
    // Wraps a member handler so that the menu runs it through toolkit::runCommand.
    auto run = [this](void (TForm3::*handler)()) { return [this, handler] { toolkit::runCommand([&] { (this->*handler)(); }); }; };

    connect(addItem(nullptr, "Fullscreen1", "[Full/half screen]"), &QAction::triggered, this,
            run(&TForm3::Fullscreen1Click));
    connect(addItem(nullptr, "Fitscreen1", "[Fit to window]"), &QAction::triggered, this, run(&TForm3::Fitscreen1Click));
    connect(addItem(nullptr, "Showfullsize1", "[ - ]"), &QAction::triggered, this, run(&TForm3::Showfullsize1Click));
    addItem(nullptr, "N1001", "0%")->setToolTip("Toggle 100 % <-> fit to window");
    connect(addItem(nullptr, "N1", "[+]"), &QAction::triggered, this, run(&TForm3::N1Click));
    connect(addItem(nullptr, "Prev1", "<- prev."), &QAction::triggered, this, [this] { stepList(-1); });
    connect(addItem(nullptr, "Next1", "next->"), &QAction::triggered, this, [this] { stepList(+1); });

    QMenu* edit = menuBar()->addMenu("Edit");
    edit->setObjectName("Edit1Menu");
    edit->menuAction()->setObjectName("Edit1");
    actions_.insert("Edit1", edit->menuAction());
    // Every Edit item starts out disabled; setHandler connects and enables each one later.
    for (const auto& item : kEditItems) addItem(edit, item[0], item[1], item[2]);
    connect(action("Copyselection1"), &QAction::triggered, this, [this] { toolkit::runCommand([this] { Copyselection(false); }); });
    // Copy is connected here, but its enabled state follows the displayed size and not this mark.
    wired_["Copyselection1"] = true;
    connect(edit, &QMenu::aboutToShow, this, [this] {
        // The clipboard state comes first, so that Paste's enabled state uses the current
        // clipboard.
        refreshClipboardState();
        refreshEditMenu();
    });

    MouseRectangle1 = menuBar()->addMenu("[Mouse =] Rectangle");
    MouseRectangle1->setObjectName("MouseRectangle1Menu");
    MouseRectangle1->menuAction()->setObjectName("MouseRectangle1");
    actions_.insert("MouseRectangle1", MouseRectangle1->menuAction());
    connect(MouseRectangle1, &QMenu::aboutToShow, this, [this] {
        // Opening the tool menu takes a brush outline that is showing off the picture before the
        // user chooses.
        if (state_.outline_radius > 0) {
            kreisweg();
            state_.outline_radius = -1;
        }
    });
    for (const ToolItem& t : kTools) {
        QAction* a = addItem(MouseRectangle1, t.name, t.caption);
        a->setEnabled(t.code == 0);
        // Copied by value so each lambda keeps its own code.
        const int code = t.code;
        connect(a, &QAction::triggered, this, [this, code] { toolkit::runCommand([this, code] { chooseTool(code); }); });
    }

    QAction* undo = addItem(nullptr, "UndoCtrlZ1", "Undo", "Ctrl+Z");
    // Hidden until a tool with undoVisible is chosen; chooseRectangle hides it again.
    undo->setVisible(false);
    connect(undo, &QAction::triggered, this, run(&TForm3::undo));
    // Disables every Edit item that has not been connected yet.
    refreshEditMenu();
}

// The name must be an item that already exists (asserted). Each call adds one more connection, so
// two calls for one name run both handlers. Afterwards the menu is refreshed so that the item
// becomes enabled.
void TForm3::setHandler(const QString& name, std::function<void()> handler)
{
    QAction* a = action(name);
    Q_ASSERT(a);
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { toolkit::runCommand(handler); });
    wired_[name] = true;
    refreshEditMenu();
}

// Codes 1 to 10 only. Rectangle (0) has no handlers, because mouseDown and mouseMove handle it
// directly.
void TForm3::setTool(int code, MouseToolHandlers handlers)
{
    Q_ASSERT(code >= 1 && code <= 10);
    tools_[code] = std::move(handlers);
    action(kTools[code].name)->setEnabled(true);
}

void TForm3::refreshEditMenu()
{
    // Wiring alone decides each item's state. The three lines after it override that: Paste also
    // needs an image on the clipboard, Copy needs a picture displayed at non-zero width, and Crop
    // needs a usable selection.
    for (const auto& item : kEditItems) action(item[0])->setEnabled(wired_.value(item[0]));
    action("Paste1")->setEnabled(wired_.value("Paste1") && clipboardHasImage_);
    action("Copyselection1")->setEnabled(displayedSize().width() > 0);
    action("Cropselection1")->setEnabled(wired_.value("Cropselection1") && selection::usable(state_));
}

// Also called on every selection change from the mouse handlers, which resets the clone offsets
// each time.
void TForm3::FormShow()
{
    refreshEditMenu();
    state_.clone_dx = state_.clone_dy = 0;
}

void TForm3::setUndoVisible(bool visible) { action("UndoCtrlZ1")->setVisible(visible); }

void TForm3::chooseRectangle()
{
    // finishretouch returns here through this item; the guard keeps that from going round.
    if (choosingRectangle_) return;
    choosingRectangle_ = true;
    ws_.mouse_tool = 0;
    Image1->unsetCursor();
    setUndoVisible(false);
    // The previous retouching tool finishes before its outline is erased.
    if (finishRetouch) finishRetouch();
    kreisweg();
    state_.outline_radius = -1;
    MouseRectangle1->setTitle("[Mouse tool=] Rectangle");
    choosingRectangle_ = false;
}

void TForm3::chooseTool(int code)
{
    if (code == 0) {
        chooseRectangle();
        return;
    }
    // code must be from 0 to 10; there is no bounds check apart from the assert in setTool.
    const ToolItem& t = kTools[code];
    if (t.finish && finishRetouch) finishRetouch();
    if (t.eraseOutline) {
        kreisweg();
        state_.outline_radius = -1;
    }
    ws_.mouse_tool = code;
    if (t.clearSelection) clearselection();
    // Clone within image starts with source and target at the picture centre and no offset. For
    // example, a 800 × 600 load gives 400, 300 for both.
    if (code == 3) {
        state_.within_target_x = state_.within_source_x = ws_.load_width / 2;
        state_.within_target_y = state_.within_source_y = ws_.load_height / 2;
        state_.within_dx = state_.within_dy = 0;
    }
    if (code == 10) state_.clone_dx = state_.clone_dy = 0;
    // Text and scale bar keep a copy of the picture for Undo before their first click, and they
    // forget the last click.
    if (t.snapshot) {
        state_.last_click_x = -1;
        ws_.bmp_undo = picture_;
        Image1->unsetCursor();
    }
    // The module's own step runs after the shared steps and before Undo is shown and the captions
    // change.
    if (tools_[code].choose) tools_[code].choose();
    if (t.undoVisible) setUndoVisible(true);
    if (t.menuCaption) MouseRectangle1->setTitle(t.menuCaption);
    if (t.windowCaption) setWindowTitle(t.windowCaption);
}

void TForm3::undo()
{
    kreisweg();
    if (ws_.bmp_undo.empty()) return;  // no stroke yet: nothing to go back to
    // With Clone to result (tool 2), Undo restores the result picture and depth map, not this
    // window's picture.
    if (ws_.mouse_tool == 2) {
        ws_.bmp_result = ws_.bmp_undo;
        ws_.bmp_depthmap = ws_.bmp_undo_depth;
        if (setResultPicture) setResultPicture(ws_.bmp_undo);
        return;
    }
    // Otherwise the snapshot is shown here and also becomes the loaded picture.
    showPicture(ws_.bmp_undo);
    ws_.bmp_load = ws_.bmp_undo;
}

void TForm3::stepList(int delta)
{
    // Does nothing unless all three list callbacks are set. A negative index from neighbourEntry
    // means there is no entry in that direction.
    if (!list.count || !list.selected || !list.show) return;
    const int index = viewing::neighbourEntry(list.selected(), list.count(), delta);
    if (index < 0) return;
    toolkit::runCommand([&] { list.show(index); });
    // After the entry is shown, the window and its scroll area get focus back.
    activateWindow();
    scroll_->setFocus();
}

}  // namespace veltran
