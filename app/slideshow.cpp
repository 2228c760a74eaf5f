// The slide show's steps, its interval rule, its dialog and its wiring into the main window.
#include "app/slideshow.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include "app/io/imagefiles.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "engine/errors.h"
#include "toolkit/messages.h"

namespace veltran {

// Advances from `index` until it stands on a marked entry, returns that entry, then advances once
// more so that the next tick starts past it.
std::optional<int> slidetick(const std::vector<std::string>& entries, int markedCount, bool backAndForth, int& index,
                             int& step)
{
    const int n = int(entries.size());
    // Nothing to show: index and step are left unchanged.
    if (markedCount <= 1 || n == 0) return std::nullopt;
    auto marked = [&](int i) {
        if (i < 0 || i >= n) return false;
        const std::string& e = entries[std::size_t(i)];
        // In back-and-forth mode "[X]" anywhere in the line counts as a mark; when cycling, only a
        // line that begins with it counts.
        return backAndForth ? e.find("[X]") != std::string::npos : e.rfind("[X]", 0) == 0;
    };
    auto advance = [&] {
        if (backAndForth) {
            index += step;
            // Bouncing skips the end just shown. With n = 5, index 4 and step 1 give 5, which
            // becomes 3 with step −1; index 0 with step −1 gives −1, which becomes 1 with step 1.
            if (index < 0) {
                index = 1;
                step = 1;
            } else if (index >= n) {
                index = n - 2;
                step = -1;
            }
        } else {
            index = index + 1 >= n ? 0 : index + 1;
        }
    };
    // A count out of step with the list must not spin for ever: two passes find any mark.
    for (int tries = 0; !marked(index); ++tries) {
        if (tries > 2 * n + 2) return std::nullopt;
        advance();
    }
    const int shown = index;
    advance();
    return shown;
}

SlideInterval slideinterval(const std::string& typed)
{
    SlideInterval out{typed, std::nullopt};
    // This is a string comparison, not a numeric one. "50" sorts between "1" and "9999" and stays,
    // while "0", an empty text, " 5" and "99999" do not and become "100".
    if (typed < "1" || typed > "9999") out.text = "100";
    try {
        std::size_t used = 0;
        const int v = std::stoi(out.text, &used);
        // The whole text must be digits to give a value. "12x" keeps its text but gives none, and
        // "1999999999999", too large for int, makes stoi throw and also gives none.
        if (used == out.text.size()) out.interval = v;
    } catch (const std::exception&) {
    }
    return out;
}

TForm10::TForm10(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("TForm10");
    setWindowTitle("Slide show");
    // A tool window kept on top that does not take focus when shown; going backwards at the list's
    // end is the default.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(name);
        return l;
    };
    Label1 = label("Label1", "Interval");
    Label2 = label("Label2", "msec");
    EdInterval = new QLineEdit("125", this);
    EdInterval->setObjectName("EdInterval");
    Label3 = label("Label3", "From end of list ");
    RBslidecycle = new QRadioButton("Jump to 1st image", this);
    RBslidecycle->setObjectName("RBslidecycle");
    RBSlideBack = new QRadioButton("Go backwards", this);
    RBSlideBack->setObjectName("RBSlideBack");
    RBSlideBack->setChecked(true);
    BnCloseSlide = new QPushButton("OK/Back", this);
    BnCloseSlide->setObjectName("BnCloseSlide");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EdInterval, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(Label3, 1, 0, 1, 3);
    grid->addWidget(RBslidecycle, 2, 0, 1, 3);
    grid->addWidget(RBSlideBack, 3, 0, 1, 3);
    grid->addWidget(BnCloseSlide, 4, 1);

    // textEdited fires only for the user's typing, so the setText in EdIntervalChange does not
    // trigger it again.
    connect(EdInterval, &QLineEdit::textEdited, this, [this] { EdIntervalChange(); });
    connect(BnCloseSlide, &QPushButton::clicked, this, &QWidget::close);
}

void TForm10::EdIntervalChange()
{
    const SlideInterval s = slideinterval(EdInterval->text().toStdString());
    if (EdInterval->text().toStdString() != s.text) EdInterval->setText(QString::fromStdString(s.text));
    if (s.interval && intervalChanged) intervalChanged(*s.interval);
}

void TForm10::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred horizontally, 4 pixels below the top of the primary screen's available area.
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + 4);
}

void TForm10::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && activated) activated();
    QWidget::changeEvent(event);
}

void connectSlideShow(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm3* form3 = windows.form3;
    auto* form10 = static_cast<TForm10*>(windows.form10);
    ImageList* list = &form1->imageList();
    QTimer* timer = form1->Timer1;

    form10->intervalChanged = [timer](int interval) { timer->setInterval(std::max(interval, 0)); };
    form10->activated = [form1, form10] { form1->formtotop(form10); };

    form1->setHandler("Slideshow1", [timer, form10] {
        // F12 always stops a running show, whatever the field holds.
        if (timer->isActive()) {
            timer->stop();
            return;
        }
        const SlideInterval s = slideinterval(form10->EdInterval->text().toStdString());
        bool whole = false;
        const int interval = form10->EdInterval->text().toInt(&whole);
        // Both checks must pass: slideinterval on the field (which may have turned it into "100")
        // and toInt on the field as typed, whose value is the one used. "abc" fails here, while
        // "0" passes both and starts the timer at 0 ms.
        if (!whole || !s.interval)
            throw UserError("\"" + form10->EdInterval->text().toStdString() +
                            "\" is no whole number of milliseconds. Please correct the slide show's interval.");
        timer->setInterval(std::max(interval, 0));
        timer->start();
    });
    form1->setHandler("Slideshowfeatures1", [form10] {
        form10->show();
        form10->raise();
    });

    // ws is captured by reference, so it must outlive form1, which owns this connection.
    QObject::connect(timer, &QTimer::timeout, form1, [&ws, list, form3, form10, timer] {
        const std::optional<int> shown =
            slidetick(list->lines(), ws.marked_count, form10->RBSlideBack->isChecked(), ws.slide_index, ws.slide_step);
        // With no marked entry found, the timer keeps running and the next tick tries again.
        if (!shown) return;
        {
            // The list's own click would stop the show.
            const QSignalBlocker quiet(list->widget());
            list->select(*shown);
        }
        const QString name = listrules::fileName(list->entry(*shown));
        // Only a UserError stops the show; other exceptions are not caught here.
        try {
            loadimage(ws, name.toStdString());
        } catch (const UserError& e) {
            // One message, not one per tick.
            timer->stop();
            toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(e.what())});
            return;
        }
        form3->showEntry(ws.bmp_load, name);
    });
}

}  // namespace veltran
