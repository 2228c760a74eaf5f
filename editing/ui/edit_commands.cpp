// The image window's Edit menu (paste, copy to the result window or the depth map, crop the
// selection or every marked image, draw into larger frames), its text, scale-bar, clipboard and
// merge tools with their dialogs, and the main window's "Mount 2 images side by side". The
// pixel work and the runs over marked files are editing/framing, editing/series_edit,
// editing/text_draw and depth3d/merge.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "app/io/imagefiles.h"
#include "engine/series_frames.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "depth3d/merge.h"
#include "depth3d/ui/form3d.h"
#include "depth3d/ui/merge_dialog.h"
#include "editing/framing.h"
#include "editing/selection.h"
#include "editing/series_edit.h"
#include "editing/text_draw.h"
#include "editing/ui/edit_dialogs.h"
#include "editing/ui/image_window.h"
#include "editing/ui/retouch_dialogs.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {

// The clipboard's picture, or an empty one.
Image clipboardPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // No image format on the clipboard gives an empty picture, which every caller treats as
    // "nothing to do".
    if (!data || !data->hasImage()) return {};
    const QImage image = QGuiApplication::clipboard()->image();
    return image.isNull() ? Image{} : toolkit::fromQImage(image);
}

class EditCommands {
public:
    EditCommands(Workspace& ws, Windows& w)
        : ws_(ws), form1_(w.form1), form3_(w.form3), form4_(w.form4), form11_(w.form11), form12_(w.form12),
          form15_(w.form15), form16_(w.form16), merge_(w.formMerge), form3d_(w.form3d), form9_(w.form9),
          list_(&w.form1->imageList())
    {
    }
    void connect();

private:
    bool exists(const std::string& name) const
    {
        std::error_code ec;
        // With an error_code, an error while checking counts as "does not exist" instead of
        // throwing.
        return std::filesystem::exists(ws_.current_folder + name, ec);
    }
    void listNew(const std::string& saved, bool markedToo)
    {
        const QString name = QString::fromStdString(saved);
        // Inserts only when istneu holds for the unmarked form of the line, and with markedToo for
        // the marked form as well. Then the new line goes on top.
        if (!list_->istneu(listrules::unmarkedEntry(name))) return;
        if (markedToo && !list_->istneu(listrules::markedEntry(name))) return;
        list_->insertAt(0, listrules::unmarkedEntry(name));
        list_->refreshCaption();
    }
    // Saves the image window's picture under the next free "vnenh-NN" name.
    void saveNumbered()
    {
        const std::string name =
            numberedname("vnenh", numberedextension(ws_.output_format), [this](const std::string& n) { return exists(n); });
        // savejpg reports the name it actually wrote in ws_.last_saved_name, which the list and
        // title use instead of `name`.
        savejpg(ws_, form3_->picture(), name);
        listNew(ws_.last_saved_name, false);
        form3_->setWindowTitle(QString::fromStdString("VELTRAN Image: " + ws_.last_saved_name));
    }
    SeriesEditOutcome runOnMarked(const SeriesEdit& edit);
    void dialogOnTop(ToolDialog* dialog)
    {
        // The callback holds the dialog pointer, so it lives only as long as the dialog is valid.
        dialog->activated = [this, dialog] { form1_->formtotop(dialog); };
    }

    void Paste1Click();
    void Copytoresultwindow1Click();
    void Copyto2Dmap1Click();
    void Cropselection1Click();
    void C1Click();
    void frameGo();
    void pasteSave();
    void annotationSave();
    void closeText();
    void mergeGo();

    Workspace& ws_;
    TForm1* form1_;
    TForm3* form3_;
    TForm4* form4_;
    TForm11* form11_;
    TForm12* form12_;
    TForm15* form15_;
    TForm16* form16_;
    TFormMerge* merge_;
    TForm3d* form3d_;
    TForm9* form9_;
    ImageList* list_;
};

SeriesEditOutcome EditCommands::runOnMarked(const SeriesEdit& edit)
{
    SeriesEditHooks hooks;
    hooks.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
    hooks.probe = [](Workspace& w, const std::string& name) { return framesizefromheader(w.current_folder + name); };
    hooks.source_metadata = [](Workspace& w, const std::string& name) { takesourcemetadata(w, w.current_folder + name); };
    hooks.show = [this](const Image& picture, const std::string& name) {
        form3_->showEntry(picture, QString::fromStdString(name));
    };
    hooks.list_replace = [this](int index, const std::string& entry) {
        list_->replaceEntry(index, QString::fromStdString(entry));
    };
    // editmarked rewrites this copy, while list_replace changes the visible list line by line
    // during the run.
    std::vector<std::string> lines = list_->lines();
    SeriesEditOutcome out = editmarked(ws_, lines, edit, hooks);
    list_->refreshCaption();
    // The first marked entry is shown, when one is left.
    for (int i = 0; i < list_->count(); ++i)
        if (listrules::isMarked(list_->entry(i))) {
            list_->select(i);
            form1_->ListBox1Click();
            break;
        }
    if (!out.left_out.empty()) toolkit::information(QString::fromStdString(out.message()));
    return out;
}

// ---------------------------------------------------------------- Edit menu

void EditCommands::Paste1Click()
{
    const Image pasted = clipboardPicture();
    if (pasted.empty()) return;
    form3_->showPicture(pasted);
    // The pasted picture becomes the loaded one, so the paste dialog's Undo (showing bmp_load)
    // returns to it.
    ws_.bmp_load = pasted;
    form1_->setResultCommandsEnabled(true);
    form3_->setWindowTitle(QString("W/H: %1/%2").arg(pasted.width()).arg(pasted.height()));
}

void EditCommands::Copytoresultwindow1Click()
{
    form3_->clearselection();
    ws_.bmp_result = form3_->picture();
    // Result and background start as the same picture.
    ws_.bmp_background = ws_.bmp_result;
    form4_->showPicture(ws_.bmp_result);
    form4_->stretch_res_image(ws_.image_zoom);
    form4_->raise();
    form1_->setResultCommandsEnabled(true);
    // The caption is switched back only when it names the map view, so the window shows the result
    // just copied.
    if (form4_->Showcomposition1->text().contains("map")) {
        form4_->Showcomposition1->setText("[&Flip view=] Result");
        form4_->setWindowTitle("VELTRAN: Result");
    }
    ws_.result_ready = true;
    form4_->update3DViewItem();
}

void EditCommands::Copyto2Dmap1Click()
{
    form3_->clearselection();
    copytodepthmap(ws_, form3_->picture());
    form4_->showPicture(ws_.bmp_depthmap);
    form4_->stretch_res_image(ws_.image_zoom);
    form4_->raise();
    ws_.depthmap_ready = true;
    form4_->update3DViewItem();
}

void EditCommands::Cropselection1Click()
{
    // No usable rectangle: the menu item does nothing.
    if (!selection::usable(form3_->state())) return;
    const std::string name =
        numberedname("clip", numberedextension(ws_.output_format), [this](const std::string& n) { return exists(n); });
    form3_->Copyselection(true);
    // Writes ws_.bmp_scratch, which Copyselection(true) is relied on to fill with the selected
    // area.
    savejpg(ws_, ws_.bmp_scratch, name);
    // The saved file is loaded again and shown at 100 %, so the window shows what was written
    // under its new name.
    loadimage(ws_, ws_.last_saved_name);
    ws_.image_zoom = 100;
    form3_->showPicture(ws_.bmp_load);
    listNew(ws_.last_saved_name, true);
}

void EditCommands::C1Click()
{
    // The same rectangle for every marked image: without one there is nothing to crop to.
    if (!selection::usable(form3_->state())) {
        toolkit::information("Drag a rectangle on the picture first: every marked image is cropped to it.");
        return;
    }
    // The area is read before clearselection runs.
    const selection::Area area = selection::area(form3_->state());
    form3_->clearselection();
    runOnMarked(cropedit(area));
}

// ---------------------------------------------------------------- Draw into larger frame(s)

void EditCommands::frameGo()
{
    const int w = form16_->newWidth(), h = form16_->newHeight();
    const Image& shown = form3_->picture();
    // The new frame must hold the shown picture; otherwise Go does nothing. Offsets come from the
    // shown picture and are used for every frame, since all frames share one size.
    if (w < shown.width() || h < shown.height()) return;
    const Image::Bgr colour = pixelColour(form16_->Pncolour->colour());
    runOnMarked(frameedit(w, h, colour, frameoffset(w, shown.width()), frameoffset(h, shown.height())));
}

// ---------------------------------------------------------------- Draw clipboard on image

void EditCommands::pasteSave()
{
    const Image clip = clipboardPicture();
    if (clip.empty()) return;
    const ImageWindowState& s = form3_->state();
    if (form15_->CBAll->isChecked()) {
        // Every marked file gets the clip at the last click point.
        runOnMarked(pasteedit(clip, s.last_click_x, s.last_click_y));
    } else {
        // Only the window's picture is saved. It then becomes the loaded picture, so a later Undo
        // returns to the saved state.
        saveNumbered();
        ws_.bmp_load = form3_->picture();
    }
    form3_->state().image_modified = false;
    form15_->hide();
    form3_->chooseRectangle();
}

// ---------------------------------------------------------------- Insert text and scale bar

void EditCommands::closeText()
{
    form11_->hide();
    if (form3_->finishRetouchSaving) form3_->finishRetouchSaving();
}

void EditCommands::annotationSave()
{
    ImageWindowState& s = form3_->state();
    // A negative click position means no click placed anything, so there is nothing to save.
    if (s.last_click_x < 0) return;
    const int tool = ws_.mouse_tool;
    // Tool 4 is text and tool 5 the scale bar; each has its own "all marked" box.
    const bool all = (tool == 4 && form11_->CBTextAll->isChecked()) || (tool == 5 && form12_->CBBarAll->isChecked());
    if (all) {
        if (tool == 4)
            runOnMarked(textedit(s.last_click_x, s.last_click_y, form11_->EdText->text().toStdString(),
                                 form11_->drawingFont(), form11_->vertical()));
        else
            runOnMarked(baredit(s.last_click_x, s.last_click_y, form12_->barWidth(), form12_->barHeight(),
                                pixelColour(form12_->PnTarget->colour())));
    } else {
        // The text or bar was already drawn into the window's picture by the mouse handler, so
        // saving it is enough.
        saveNumbered();
    }
    s.image_modified = false;
    closeText();
}

// ---------------------------------------------------------------- Merge

void EditCommands::mergeGo()
{
    const Image& first = form3_->picture();
    const Image& second = form4_->picture();
    if (first.empty() || second.empty())
        throw UserError("Merging needs a picture in the image window and one in the result window.");
    const int x1 = merge_->value(merge_->Edx1), y1 = merge_->value(merge_->Edy1);
    const int x2 = merge_->value(merge_->Edx2), y2 = merge_->value(merge_->Edy2);
    std::vector<std::string> lines = list_->lines();
    MountHooks hooks;
    hooks.list_insert = [this](int position, const std::string& entry) {
        list_->insertAt(position, QString::fromStdString(entry));
        list_->refreshCaption();
    };
    // Copies are taken because showPicture below replaces the result window's picture that
    // `second` refers to.
    const Image a = first, b = second;  // the result window's picture is replaced below
    // The merged picture carries the camera data of the file the image window shows.
    std::error_code ec;
    // Camera data is taken only when the loaded file still exists as a regular file; otherwise the
    // merge goes on without it.
    if (!ws_.loaded_file_name.empty() &&
        std::filesystem::is_regular_file(ws_.current_folder + ws_.loaded_file_name, ec))
        takesourcemetadata(ws_, ws_.current_folder + ws_.loaded_file_name);
    savemerged(ws_, lines, a, x1, y1, b, x2, y2, hooks);
    ws_.result_zoom = 100;
    form4_->showPicture(ws_.bmp_merged);
    merge_->hide();
}

// ---------------------------------------------------------------- wiring

void EditCommands::connect()
{
    TForm3* f3 = form3_;
    f3->setHandler("Paste1", [this] { Paste1Click(); });
    f3->setHandler("Copytoresultwindow1", [this] { Copytoresultwindow1Click(); });
    f3->setHandler("Copyto2Dmap1", [this] { Copyto2Dmap1Click(); });
    f3->setHandler("Copyintolargerframes1", [this] {
        form16_->show();
        form16_->raise();
    });
    f3->setHandler("Cropselection1", [this] { Cropselection1Click(); });
    f3->setHandler("C1", [this] { C1Click(); });

    // Draw into larger frame(s).
    form16_->shown = [this] {
        form16_->setFrameColour(form3d_->backgroundColour());
        form16_->LbCurrX->setText(QString::number(ws_.load_width));
        form16_->LbCurrY->setText(QString::number(ws_.load_height));
        form16_->Lbmarked->setText("Marked images: " + QString::number(ws_.marked_count));
    };
    form16_->colourChosen = [this](std::uint32_t c) {
        form3d_->setBackgroundColour(c);
        form3d_->setTargetColour(c);
    };
    QObject::connect(form16_->BnGo, &QPushButton::clicked, form16_, [this] { toolkit::runCommand([this] { frameGo(); }); });
    QObject::connect(form3_, &TForm3::colourPicked, form16_, [this](const QColor& c) {
        // The picked QColor is repacked in blue, green, red order for toolkitColour.
        form16_->setFrameColour(toolkitColour({std::uint8_t(c.blue()), std::uint8_t(c.green()), std::uint8_t(c.red())}));
    });

    // Draw clipboard on image (tool 8).
    MouseToolHandlers paste;
    paste.choose = [this] {
        form15_->show();
        form15_->raise();
    };
    // Draws straight into the shown picture on each release. Nothing is saved until Apply, and
    // Undo shows bmp_load again.
    paste.up = [this](int x, int y) {
        const Image clip = clipboardPicture();
        if (clip.empty()) return;
        drawpicture(form3_->picture(), clip, x, y);
        form3_->pictureChanged();
        form1_->setResultCommandsEnabled(true);
    };
    f3->setTool(8, paste);
    dialogOnTop(form15_);
    QObject::connect(form15_->BnUndo, &QPushButton::clicked, form15_, [this] { form3_->showPicture(ws_.bmp_load); });
    QObject::connect(form15_->BnApply, &QPushButton::clicked, form15_, [this] { toolkit::runCommand([this] { pasteSave(); }); });
    QObject::connect(form15_->BnCancel, &QPushButton::clicked, form15_, [this] {
        form15_->hide();
        form3_->chooseRectangle();
    });

    // Insert text (tool 4).
    MouseToolHandlers text;
    text.choose = [this] {
        form11_->show();
        form11_->raise();
        form11_->EdText->setFocus();
    };
    text.up = [this](int x, int y) {
        drawtext(form3_->picture(), x, y, form11_->EdText->text().toStdString(), form11_->drawingFont(),
                 form11_->vertical());
        form3_->state().image_modified = true;
        form3_->pictureChanged();
    };
    f3->setTool(4, text);
    dialogOnTop(form11_);
    // Shared by the text and bar dialogs. Without an undo picture it does nothing.
    const auto undo = [this] {
        if (ws_.bmp_undo.empty()) return;
        form3_->showPicture(ws_.bmp_undo);
        ws_.bmp_load = ws_.bmp_undo;
    };
    QObject::connect(form11_->BNTextUndo, &QPushButton::clicked, form11_, undo);
    QObject::connect(form11_->BNSaveText, &QPushButton::clicked, form11_,
                     [this] { toolkit::runCommand([this] { annotationSave(); }); });
    QObject::connect(form11_->BnCloseText, &QPushButton::clicked, form11_, [this] { toolkit::runCommand([this] { closeText(); }); });
    form11_->closed = [this] {
        if (form3_->finishRetouch) form3_->finishRetouch();
    };

    // Draw scale bar (tool 5).
    MouseToolHandlers bar;
    bar.choose = [this] {
        form9_->hide();
        form12_->show();
        form12_->raise();
        form12_->EdScaleX->setFocus();
    };
    bar.up = [this](int x, int y) {
        const int w = form12_->barWidth(), h = form12_->barHeight();
        // Throws before drawing, so a bar of zero size never touches the picture.
        checkbarsize(w, h);
        drawbar(form3_->picture(), x, y, w, h, pixelColour(form12_->PnTarget->colour()));
        form3_->state().image_modified = true;
        form3_->pictureChanged();
    };
    f3->setTool(5, bar);
    dialogOnTop(form12_);
    const auto scaleBack = [this] {
        form12_->hide();
        if (form3_->finishRetouch) form3_->finishRetouch();
    };
    QObject::connect(form12_->BnUndo, &QPushButton::clicked, form12_, undo);
    QObject::connect(form12_->BnSave, &QPushButton::clicked, form12_, [this, scaleBack] {
        // Saves only when a click placed the bar. scaleBack runs after runCommand returns, whether
        // or not anything was saved.
        toolkit::runCommand([this] {
            if (form3_->state().last_click_x >= 0) annotationSave();
        });
        scaleBack();
    });
    QObject::connect(form12_->BnScaleOK, &QPushButton::clicked, form12_, scaleBack);
    form12_->closed = [this] {
        if (form3_->finishRetouch) form3_->finishRetouch();
    };

    // Merge (tool 10): right clicks in both windows fill the points.
    MouseToolHandlers merge;
    merge.choose = [this] { merge_->show(); };
    merge.up = [this](int x, int y) {
        const Image& p = form3_->picture();
        // The max(…, 0) keeps the upper bound from falling below 0 for an empty picture, which
        // std::clamp does not allow.
        merge_->setPoint(false, std::clamp(x, 0, std::max(p.width() - 1, 0)), std::clamp(y, 0, std::max(p.height() - 1, 0)));
    };
    f3->setTool(10, merge);
    form4_->mouse_routes.merge_position = [this](int x, int y) {
        const Image& p = form4_->picture();
        merge_->setPoint(true, std::clamp(x, 0, std::max(p.width() - 1, 0)), std::clamp(y, 0, std::max(p.height() - 1, 0)));
    };
    QObject::connect(merge_->BnGo, &QPushButton::clicked, merge_, [this] { toolkit::runCommand([this] { mergeGo(); }); });
    QObject::connect(merge_->BnCancel, &QPushButton::clicked, merge_, [this] {
        form3_->chooseRectangle();
        merge_->close();
    });

    // Mount 2 images side by side.
    form1_->setHandler("Mountimagessidebyside1", [this] {
        // At least two marked images are needed; otherwise the command does nothing.
        if (ws_.marked_count <= 1) return;
        std::vector<std::string> lines = list_->lines();
        MountHooks hooks;
        hooks.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
        hooks.list_insert = [this](int position, const std::string& entry) {
            list_->insertAt(position, QString::fromStdString(entry));
        };
        // The picture of two carries the camera data of the first.
        const FramePlan marked = markedframes(lines);
        // The camera data of the first marked file is taken before mounting, so the mounted
        // picture carries it.
        if (!marked.names.empty()) takesourcemetadata(ws_, ws_.current_folder + marked.names.front());
        Mountimagessidebyside1Click(ws_, lines, hooks);
        list_->refreshCaption();
    });
}

}  // namespace

void connectEditCommands(Workspace& ws, Windows& windows)
{
    // Lives as long as the windows: the handlers it installs point to it.
    auto* c = new EditCommands(ws, windows);
    // The commands object is deleted when the image window is destroyed, since the handlers it
    // installed point to it.
    QObject::connect(windows.form3, &QObject::destroyed, [c] { delete c; });
    c->connect();
}

}  // namespace veltran
