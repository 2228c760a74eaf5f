// "Auto-align positions && resize": the engine's operation over the image list's entries, with
// the list box, the result window and the message boxes of the desktop program.
#include "app/align_command.h"

#include <string>
#include <vector>

#include "app/imagelist.h"
#include "app/io/imagefiles.h"
#include "app/result_view.h"
#include "app/result_window.h"
#include "engine/errors.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"

namespace veltran {

AlignOutcome Autoadjustxypositions1Click(Workspace& ws, ImageList& list, TForm4& resultWindow)
{
    std::vector<std::string> entries;
    for (const QString& e : list.entries()) entries.push_back(e.toStdString());

    AlignHooks hooks;
    hooks.load = [](Workspace& w, const std::string& name) {
        if (!decodesByExtension(name)) throw UnreadableFile(name, "it is not a picture file");
        loadimage(w, name);
    };
    hooks.save = [](Workspace& w, const Image& image, const std::string& name) { savejpg(w, image, name); };
    hooks.source_metadata = [](Workspace& w, const std::string& name) { takesourcemetadata(w, w.current_folder + name); };
    // Each entry names its aligned copy as soon as the copy is written, so a stop or a later
    // fault leaves the list telling what exists. An entry the user changed meanwhile is left as
    // it is rather than renamed after another file.
    const std::vector<std::string> original = entries;
    hooks.entry_changed = [&list, &original](int index, const std::string& entry) {
        if (index < list.count() && list.entry(index).toStdString() == original[std::size_t(index)])
            list.replaceEntry(index, QString::fromStdString(entry));
    };
    hooks.result_caption = [&resultWindow](const std::string& caption) {
        resultWindow.setWindowTitle(QString::fromStdString(caption));
    };
    hooks.show_result_window = [&ws, &resultWindow](const Image& reference) {
        ws.result_zoom = ws.image_zoom;
        resultWindow.show();
        resultWindow.showPicture(reference);
        resultWindow.Image0->show();
        resultWindow.Image0->raise();
    };
    hooks.show_result = [&resultWindow](const Image& picture) { resultWindow.showPicture(picture); };

    const AlignOutcome outcome = Autoadjustxypositions1Click(ws, entries, hooks);
    if (!outcome.ran) return outcome;
    list.refreshCaption();
    if (!outcome.message().empty())
        toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(outcome.message())});
    return outcome;
}

}  // namespace veltran
