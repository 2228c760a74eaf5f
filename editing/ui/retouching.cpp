// The retouching and cloning tools in the program: what choosing each tool prepares, what the
// mouse does with it on the image window and the result window, and `finishretouch`, which
// saves or leaves the changed picture. The pixel work is the stroke steps of editing/retouch.h.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "app/io/imagefiles.h"
#include "app/background_panel.h"
#include "app/colour_stack_panel.h"
#include "app/result_view.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "depth3d/ui/form3d.h"
#include "editing/retouch.h"
#include "editing/ui/image_window.h"
#include "editing/ui/retouch_dialogs.h"
#include "toolkit/messages.h"

namespace veltran {

namespace {

class Retouching {
public:
    Retouching(Workspace& ws, Windows& w)
        : ws_(ws), form1_(w.form1), form3_(w.form3), form4_(w.form4), form9_(w.form9), form19_(w.form19),
          form3d_(w.form3d)
    {
    }

    void connect();

private:
    ImageWindowState& state() { return form3_->state(); }
    // The brush width comes from the image window's state, so every tool shares one width and a
    // change made in either dialog applies to all of them.
    int brush() const { return state_().brush_size; }
    const ImageWindowState& state_() const { return form3_->state(); }
    void takeBrush(BrushWidthGroup* group)
    {
        // value() gives 0 while the box holds no whole number from 1 to 999, and then the state
        // keeps its previous width instead of taking the bad one.
        if (const int v = group->value()) state().brush_size = std::uint16_t(v);
    }

    // The common start of a stroke step of tools 1, 6, 7 and 9, and the repaint after it.
    void stepped(const StepArea& area)
    {
        // Result commands are enabled and the picture is marked modified on every step, even an
        // empty one; only a non-empty area is repainted.
        form1_->setResultCommandsEnabled(true);
        state().image_modified = true;
        if (!area.empty()) form3_->pictureChanged(area.x0, area.y0, area.x1, area.y1);
    }

    // Brush width and Save New are always shown here; only the Overwrite button depends on the
    // tool, and clone-to-result passes false.
    void showForm9(TForm9::Front front, bool overwrite)
    {
        form9_->bringToFront(front);
        form9_->showParts(true, overwrite, true);
        form9_->setFileName(QString::fromStdString(ws_.loaded_file_name));
        form9_->show();
        form9_->raise();
    }

    void cloneLabels()
    {
        // All four coordinate labels read "0" afterwards, so both offsets work out to 0 - 0 = 0;
        // the right-button handler of tool 2 takes "0" to mean no source set yet.
        for (QLabel* l : {form9_->LbSrcX, form9_->LbSrcy, form9_->Lbtargx, form9_->LbTargy}) l->setText("0");
        state().clone_dx = form9_->Lbtargx->text().toInt() - form9_->LbSrcX->text().toInt();
        state().clone_dy = form9_->LbTargy->text().toInt() - form9_->LbSrcy->text().toInt();
        form9_->Lbdeltax->setText(QString::number(state().clone_dx));
        form9_->LbDeltay->setText(QString::number(state().clone_dy));
    }

    void withinLabels()
    {
        const ImageWindowState& s = state();
        // Lxsrc and Lysrc receive the target point and Lxtarg and Lytarg the source point,
        // matching the column captions noted in the dialog header.
        form9_->Lxsrc->setText(QString::number(s.within_target_x));
        form9_->Lysrc->setText(QString::number(s.within_target_y));
        form9_->Lxtarg->setText(QString::number(s.within_source_x));
        form9_->Lytarg->setText(QString::number(s.within_source_y));
    }

    void cloneTarget(int x, int y, bool down);
    void finishretouch(int mode);
    void insertIfNew(const std::string& saved, bool markedToo);
    void giveColour(std::uint32_t colour);

    Workspace& ws_;
    TForm1* form1_;
    TForm3* form3_;
    TForm4* form4_;
    TForm9* form9_;
    TForm19* form19_;
    TForm3d* form3d_;
    RetouchRandom random_;
    Image sharpened_;     // what the Sharpen tool paints from
    CleanColours clean_;  // what Clean background takes for background and paints over it
    bool form3dBackground_ = false;  // the colour part was opened from the 3D dialog's background
};

void Retouching::connect()
{
    TForm3* f3 = form3_;
    // Shared by every tool that opens TForm9, so choosing a tool first takes whatever valid width
    // the dialog's box shows.
    const auto brushFrom9 = [this] { takeBrush(form9_->GBSetWidth); };

    // Paintbrush.
    MouseToolHandlers paint;
    paint.choose = [this, brushFrom9] {
        brushFrom9();
        showForm9(TForm9::Front::Colour, true);
        // bmp_scratch is assigned the picture as it stands when the tool is chosen, before any
        // stroke.
        ws_.bmp_scratch = form3_->picture();
    };
    paint.move = [this](int x, int y) {
        // The paint colour is read and turned from the toolkit layout into a pixel colour on every
        // step, so a colour chosen mid-stroke applies to the next step.
        stepped(paintstep(form3_->picture(), x, y, brush(), pixelColour(form9_->paintColour())));
    };
    f3->setTool(1, paint);

    // Blur and Sharpen.
    MouseToolHandlers blur;
    blur.choose = [this, brushFrom9] {
        brushFrom9();
        form9_->PnBlur->setText("Blur");
        showForm9(TForm9::Front::Blur, true);
        form3d_->hide();
        ws_.bmp_scratch = form3_->picture();
    };
    // random_ is a member, so its state carries over from one blur step to the next and between
    // strokes.
    blur.move = [this](int x, int y) { stepped(blurstep(form3_->picture(), x, y, brush(), random_)); };
    f3->setTool(6, blur);
    MouseToolHandlers sharpen;
    sharpen.choose = [this, brushFrom9] {
        brushFrom9();
        form9_->PnBlur->setText("Sharpen");
        showForm9(TForm9::Front::Blur, true);
        form3d_->hide();
        // Kept apart from the stacked result, which stays what it is.
        sharpencopy(form3_->picture(), sharpened_);
    };
    // sharpened_ is filled only when tool 7 is chosen, so strokes paint from the picture as it was
    // at that moment, not from what earlier strokes made.
    sharpen.move = [this](int x, int y) { stepped(sharpenstep(form3_->picture(), sharpened_, x, y, brush())); };
    f3->setTool(7, sharpen);

    // Clean background.
    MouseToolHandlers clean;
    // Recomputes clean_ from the selected colour, the target colour and both tolerances; it runs
    // on choosing the tool, on a right-click, on either panel click and on the dialog's
    // coloursChanged.
    const auto calculate = [this] {
        clean_ = calculatecolours(pixelColour(form19_->Selectedcolour->colour()), pixelColour(form19_->PaTColour->colour()),
                                  form19_->toleranceBrightness(), form19_->toleranceColour());
    };
    clean.choose = [this, calculate] {
        // Places the dialog just right of the files group, 38 pixels down.
        form19_->move(form1_->GBFiles->width() + 12, 38);
        form19_->Label13->setText(QString::fromStdString(ws_.loaded_file_name));
        // Both panels start at the current paint colour, so selected and target colour are equal
        // until the user picks a pixel.
        form19_->PaTColour->setColour(form9_->paintColour());
        form19_->Selectedcolour->setColour(form9_->paintColour());
        calculate();
        takeBrush(form19_->GBSetWidth);
        form19_->show();
        form19_->raise();
    };
    // cleanstep is given bmp_undo besides the picture and the computed colours.
    clean.move = [this](int x, int y) { stepped(cleanstep(form3_->picture(), ws_.bmp_undo, x, y, brush(), clean_)); };
    clean.rightDown = [this, calculate](int x, int y) {
        const Image& pic = form3_->picture();
        // Clicks outside the picture are ignored before any pixel is read.
        if (x < 0 || y < 0 || x >= pic.width() || y >= pic.height()) return;
        form19_->Selectedcolour->setColour(toolkitColour(pic.pixel(x, y)));
        calculate();
    };
    f3->setTool(9, clean);
    form19_->coloursChanged = calculate;
    // Clicking makes the target equal the selected colour and writes it into TForm9's boxes, whose
    // change handler sets the paint colour and passes it on through giveColour.
    form19_->PaTColour->clicked = [this, calculate] {
        form19_->PaTColour->setColour(form19_->Selectedcolour->colour());
        const Image::Bgr c = pixelColour(form19_->PaTColour->colour());
        form9_->setColourBoxes(c.r, c.g, c.b);
        calculate();
    };
    // Both panels share one handler, so clicking either one copies the selected colour into the
    // target.
    form19_->Selectedcolour->clicked = form19_->PaTColour->clicked;
    // The old outline is erased and its radius set to -1 before the width changes, so no ring of
    // the old size stays on the image.
    form19_->GBSetWidth->changed = [this](int v) {
        form3_->kreisweg();
        state().outline_radius = -1;
        state().brush_size = std::uint16_t(v);
    };

    // Clone to result image.
    MouseToolHandlers toResult;
    toResult.choose = [this, brushFrom9] {
        brushFrom9();
        showForm9(TForm9::Front::External, false);
        cloneLabels();
    };
    // Before a stroke the result picture and the depth map are stored in the undo images, then the
    // brush outline is drawn at the press point.
    toResult.leftDown = [this](int x, int y) {
        form3_->kreisweg();
        ws_.bmp_undo = form4_->picture();
        ws_.bmp_undo_depth = ws_.bmp_depthmap;
        form3_->drawoutline(x, y, brush());
    };
    toResult.rightDown = [this](int x, int y) {
        // Counts as unset while any label still reads "0", as after cloneLabels; once all four
        // hold other values, right-clicks are ignored.
        const bool unset = form9_->LbSrcX->text() == "0" || form9_->LbSrcy->text() == "0" ||
                           form9_->Lbtargx->text() == "0" || form9_->LbTargy->text() == "0";
        if (!unset) return;
        form3_->kreisweg();
        form9_->LbSrcX->setText(QString::number(x));
        form9_->LbSrcy->setText(QString::number(y));
        // "?" marks the target as pending until cloneTarget writes the point clicked in the result
        // window.
        form9_->Lbtargx->setText("?");
        form9_->LbTargy->setText("?");
    };
    toResult.move = [this](int x, int y) {
        // clonedepthcode needs the marked count, so strokes do nothing while no entry is marked.
        if (ws_.marked_count == 0) return;  // no depth code without marked entries
        CloneToResult c;
        c.dx = state().clone_dx;
        c.dy = state().clone_dy;
        c.stacked = ws_.stacked_count > 0;
        // The depth code picks the entry of depth_colours that the cloned pixels get in the depth
        // map.
        c.depth_colour = ws_.depth_colours[std::size_t(clonedepthcode(ws_.shown_marked_number, ws_.marked_count))];
        const CloneAreas areas = clonetoresult(form3_->picture(), form4_->picture(), ws_.bmp_depthmap, x, y, brush(), c);
        form1_->setResultCommandsEnabled(true);
        state().image_modified = true;
        // Only the result window is repainted; the source picture is not changed by this tool.
        if (!areas.result.empty())
            form4_->pictureChanged(areas.result.x0, areas.result.y0, areas.result.x1, areas.result.y1);
    };
    f3->setTool(2, toResult);
    form4_->mouse_routes.erase_outline = [this] { form3_->kreisweg(); };
    form4_->mouse_routes.clone_target = [this](int x, int y, bool down) { cloneTarget(x, y, down); };
    // Mirrors the image window's brush outline as a ring on the result image, or removes the ring
    // when no figure is given.
    form3_->resultOutline = [this](std::optional<outline::Figure> f) {
        if (!f)
            form4_->Image0->setRing(std::nullopt);
        else
            form4_->Image0->setRing(QRect(QPoint(f->x0, f->y0), QPoint(f->x1, f->y1)));
    };

    // Clone within image.
    MouseToolHandlers within;
    within.choose = [this, brushFrom9] {
        brushFrom9();
        showForm9(TForm9::Front::Internal, true);
        withinLabels();
    };
    // Setting source equal to target is the state in which the next left press is taken as the
    // source point instead of as a stroke start.
    within.rightDown = [this](int x, int y) {
        ImageWindowState& s = state();
        form3_->kreisweg();
        ws_.bmp_undo = form3_->picture();
        s.within_target_x = s.within_source_x = x;
        s.within_target_y = s.within_source_y = y;
        s.guide_x = x;
        s.guide_y = y;
        withinLabels();
        form9_->Lxtarg->setText("?");
        form9_->Lytarg->setText("?");
    };
    within.leftDown = [this](int x, int y) {
        ImageWindowState& s = state();
        form3_->kreisweg();
        // Example: target (100,50) and a left press at (130,70) give within_dx 30 and within_dy
        // 20; the guide mark is then cleared with -1.
        if (s.within_source_x == s.within_target_x && s.within_source_y == s.within_target_y) {
            s.within_source_x = x;
            s.within_source_y = y;
            s.within_dx = s.within_source_x - s.within_target_x;
            s.within_dy = s.within_source_y - s.within_target_y;
            s.guide_x = s.guide_y = -1;
            withinLabels();
        } else {
            // Once the offset is set, each new press stores the picture in bmp_undo, so
            // clonewithin reads from the picture as it was before this stroke.
            ws_.bmp_undo = form3_->picture();
        }
        form3_->drawoutline(x, y, brush());
    };
    within.move = [this](int x, int y) {
        // The size check stops strokes while bmp_undo holds a picture of another size, such as one
        // from another tool or file.
        if (ws_.bmp_undo.width() != form3_->picture().width() || ws_.bmp_undo.height() != form3_->picture().height())
            return;  // no stroke snapshot of this picture yet
        form1_->setResultCommandsEnabled(true);
        state().image_modified = true;
        const StepArea a = clonewithin(form3_->picture(), ws_.bmp_undo, x, y, brush(), state().within_dx, state().within_dy);
        if (!a.empty()) form3_->pictureChanged(a.x0, a.y0, a.x1, a.y1);
    };
    f3->setTool(3, within);

    // The dialogs' buttons and the brush width.
    form9_->GBSetWidth->changed = [this](int v) {
        form3_->kreisweg();
        state().outline_radius = -1;
        state().brush_size = std::uint16_t(v);
    };
    // Runs as a command and then raises the dialog again, so it stays in front after saving.
    QObject::connect(form9_->BnOverwrite, &QPushButton::clicked, form9_, [this] {
        toolkit::runCommand([this] { finishretouch(2); });
        form9_->raise();
    });
    const auto saveNew = [this] {
        // While the 3D dialog is open, the paint colour goes to its target or its background as
        // its RBcolor button says, before any saving.
        if (form3d_->isVisible()) {
            if (form3d_->RBcolor->isChecked())
                form3d_->setTargetColour(form9_->paintColour());
            else
                form3d_->setBackgroundColour(form9_->paintColour());
        }
        // Without a change made, Save New writes no file.
        if (state().image_modified) toolkit::runCommand([this] { finishretouch(1); });
        form9_->raise();
    };
    QObject::connect(form9_->BnSaveNew, &QPushButton::clicked, form9_, saveNew);
    QObject::connect(form9_->BnCancel, &QPushButton::clicked, form9_, [this] {
        // Cancel sets the 3D dialog's target back to its background colour before leaving without
        // saving.
        form3d_->setTargetColour(form3d_->backgroundColour());
        toolkit::runCommand([this] { finishretouch(0); });
    });
    // Closing either dialog's window leaves without saving; this call runs directly, not through
    // runCommand.
    form9_->closed = [this] { finishretouch(0); };
    QObject::connect(form19_->BnOverwrite, &QPushButton::clicked, form19_, [this] {
        toolkit::runCommand([this] { finishretouch(2); });
        form19_->raise();
    });
    QObject::connect(form19_->BnSaveNew, &QPushButton::clicked, form19_, saveNew);
    QObject::connect(form19_->BnCancel, &QPushButton::clicked, form19_, [this] {
        toolkit::runCommand([this] { finishretouch(0); });
        form19_->hide();
    });
    form19_->closed = [this] { finishretouch(0); };
    form3_->finishRetouch = [this] { finishretouch(0); };
    form3_->finishRetouchSaving = [this] { finishretouch(1); };

    // The paint colour and the colours picked with the right button.
    form9_->colourChanged = [this](std::uint32_t c) { giveColour(c); };
    // A colour picked in the image window becomes the 3D background, and through the boxes the
    // paint colour as well.
    QObject::connect(form3_, &TForm3::colourPicked, form9_, [this](const QColor& c) {
        form3d_->setBackgroundColour(toolkitColour({std::uint8_t(c.blue()), std::uint8_t(c.green()), std::uint8_t(c.red())}));
        form9_->setColourBoxes(c.red(), c.green(), c.blue());
    });
    form4_->mouse_routes.pick_colour = [this](int r, int g, int b) { form9_->setColourBoxes(r, g, b); };

    // The colour panel of colour-based stacking and the background panel choose their targets
    // here: the dialog opens with its colour part only.
    const auto chooseInDialog = [this](std::uint32_t) -> std::optional<std::uint32_t> {
        form9_->bringToFront(TForm9::Front::Colour);
        form9_->showParts(false, false, false);
        form9_->show();
        form9_->raise();
        return form9_->paintColour();
    };
    if (ColourStackPanel* panel = form1_->colourPanel) panel->chooseColour = chooseInDialog;
    // The background panel's target is the dialog's current colour.
    if (BackgroundPanel* panel = form1_->backgroundPanel) {
        panel->chooseColour = chooseInDialog;
        panel->dialogColour = [this] { return form9_->paintColour(); };
        // Splits a toolkit colour with the low byte as red: 0x336699 gives red 0x99, green 0x66
        // and blue 0x33.
        panel->proposeColour = [this](std::uint32_t c) { form9_->setColourBoxes(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); };
    }

    // The 3D dialog chooses its colours here.
    form3d_->chooseColour = [this](bool target) {
        // Remembered so that giveColour also passes later colour changes to the 3D background.
        form3dBackground_ = !target;
        form9_->bringToFront(TForm9::Front::Colour);
        // Save New is shown only when the target colour is being chosen.
        form9_->showParts(false, false, target);
        form9_->show();
        form9_->raise();
        if (target)
            form3d_->setTargetColour(form9_->paintColour());
        else
            form3d_->setBackgroundColour(form9_->paintColour());
    };
}

void Retouching::giveColour(std::uint32_t colour)
{
    // The paint colour is every colour panel's: the 3D dialog's target (and its background
    // while the colour part was opened from there).
    form3d_->setTargetColour(colour);
    // Each change reaches the 3D target, the workspace target and both panels of the main window,
    // whichever of them exist.
    ws_.target_colour = colour;
    if (ColourStackPanel* panel = form1_->colourPanel) panel->showTarget();
    if (BackgroundPanel* panel = form1_->backgroundPanel) panel->setColour(colour);
    // The background follows only while the dialog is open without its brush width group, the
    // colour-only layout that showParts(false, …) gives.
    if (form3dBackground_ && form9_->isVisible() && !form9_->GBSetWidth->isVisible()) form3d_->setBackgroundColour(colour);
}

void Retouching::cloneTarget(int x, int y, bool down)
{
    // Result-window clicks take part in cloning only while tool 2 is the mouse tool.
    if (ws_.mouse_tool != 2) return;
    ImageWindowState& s = state();
    form9_->Lbtargx->setText(QString::number(x));
    form9_->LbTargy->setText(QString::number(y));
    // Offset is target minus source; the state updates on every call, but the delta labels only
    // when down is true.
    s.clone_dx = x - form9_->LbSrcX->text().toInt();
    s.clone_dy = y - form9_->LbSrcy->text().toInt();
    if (down) {
        form9_->Lbdeltax->setText(QString::number(s.clone_dx));
        form9_->LbDeltay->setText(QString::number(s.clone_dy));
    }
}

void Retouching::insertIfNew(const std::string& saved, bool markedToo)
{
    ImageList& list = form1_->imageList();
    const QString name = QString::fromStdString(saved);
    // The unmarked entry goes to the top of the list only when istneu holds for it and, with
    // markedToo, for the marked entry as well; otherwise the list is left as it is.
    if (!list.istneu(listrules::unmarkedEntry(name))) return;
    if (markedToo && !list.istneu(listrules::markedEntry(name))) return;
    list.insertAt(0, listrules::unmarkedEntry(name));
    list.refreshCaption();
}

// Mode 0 leaves without saving, 1 saves under a new numbered name, and 2 writes back to the loaded
// file name; any mode erases a visible outline and hides the clean dialog.
void Retouching::finishretouch(int mode)
{
    ImageWindowState& s = state();
    if (s.outline_radius > 0) {
        form3_->kreisweg();
        s.outline_radius = -1;
    }
    form19_->hide();
    const int tool = ws_.mouse_tool;
    // Nothing is saved unless the picture was changed since the last finish.
    if (mode > 0 && s.image_modified) {
        std::string name;
        bool cancelled = false;
        if (mode == 1) {
            // A new numbered name never replaces a file; without a chosen format the picture
            // becomes a JPEG, as saving it would make it.
            const std::string extension = ws_.output_format == "asis" ? ".jpg" : ws_.output_format;
            // The predicate returns true for names that already exist in the current folder; the
            // error_code form reports a failed check as false instead of throwing.
            name = newnumberedname(ws_.file_prefix, extension, [this](const std::string& n) {
                std::error_code ec;
                return std::filesystem::exists(ws_.current_folder + n, ec);
            });
            ws_.loaded_file_name = name;
            form9_->setFileName(QString::fromStdString(name));
            form19_->Label13->setText(QString::fromStdString(name));
        } else {
            name = ws_.loaded_file_name;
            std::string lower = name;
            for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            const auto ends = [&lower](const char* e) {
                const std::string t(e);
                return lower.size() >= t.size() && lower.compare(lower.size() - t.size(), t.size(), t) == 0;
            };
            // The format follows the name's ending in any letter case: "Photo.JPG" gives ".jpg",
            // and an ending other than jpg, png or gif gives ".bmp".
            ws_.output_format = ends(".jpg") ? ".jpg" : ends(".png") ? ".png" : ends(".gif") ? ".gif" : ".bmp";
            // Tool 2 never asks, because it writes to prefixed names of its own; for the others a
            // name veltranname accepts is overwritten without a question.
            if (!veltranname(name, ws_.file_prefix) && tool != 2)
                cancelled = toolkit::askYesCancel(QString::fromStdString("Overwrite " + name + "?")) != toolkit::Answer::Yes;
            // When the overwritten name has no new marked entry, the prepared stack and background
            // are dropped, since the file may feed them.
            if (!cancelled && !form1_->imageList().istneu(listrules::markedEntry(QString::fromStdString(name)))) {
                ws_.stack_prepared = false;
                ws_.background_prepared = false;
            }
        }
        // Clone-to-result saves the result window and, if enabled, the depth map under prefixed
        // names, not under name.
        if (tool == 2) {
            if (ws_.auto_save_depthmap) {
                savejpg(ws_, ws_.bmp_depthmap, ws_.file_prefix + "mapclone");
                insertIfNew(ws_.last_saved_name, false);
            }
            ws_.bmp_result = form4_->picture();
            savejpg(ws_, form4_->picture(), ws_.file_prefix + "sharpclone.bmp");
            insertIfNew(ws_.last_saved_name, false);
            form4_->setWindowTitle(QString::fromStdString("VELTRAN Image: " + ws_.last_saved_name));
        } else if (!cancelled) {
            // Saving is skipped if the overwrite question was not answered Yes.
            savejpg(ws_, form3_->picture(), name);
            insertIfNew(ws_.last_saved_name, true);
            form3_->setWindowTitle(QString::fromStdString("VELTRAN Image: " + ws_.last_saved_name));
        }
    } else {
        form9_->hide();
    }
    // Cleared on every path, so after a cancel the changes no longer count as unsaved.
    s.image_modified = false;
    // The image window returns to its rectangle tool unless that action's text contains
    // "Rectangle".
    if (!form3_->action("MouseRectangle1")->text().contains("Rectangle")) form3_->chooseRectangle();
    // A colour picked meanwhile takes effect in the panel of the operation that last filled
    // the result window.
    const char* again = ws_.last_operation == 10 ? "Setwhitebalance1"
                        : ws_.last_operation == 5 ? "Setbackground1"
                        : ws_.last_operation == 2 ? "Selecttargetcolours1"
                                                  : nullptr;
    // Triggers again the action that last_operation maps to, so its panel takes the colour chosen
    // meanwhile; other values trigger nothing.
    if (again) form1_->action(again)->trigger();
}

}  // namespace

void connectRetouching(Workspace& ws, Windows& windows)
{
    // Lives as long as the windows: the handlers it installs point to it.
    auto* r = new Retouching(ws, windows);
    QObject::connect(windows.form9, &QObject::destroyed, [r] { delete r; });
    r->connect();
}

}  // namespace veltran
