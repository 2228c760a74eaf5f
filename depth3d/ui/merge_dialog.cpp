// The merge dialog's controls.
#include "depth3d/ui/merge_dialog.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/stacking.h"

namespace veltran {

namespace {
// Each coordinate edit starts with the text "0", so value() gives 0 for a point not yet clicked,
// and is capped at 70 pixels wide.
QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit("0", parent);
    e->setObjectName(name);
    e->setMaximumWidth(70);
    return e;
}
}  // namespace

// Qt::Window makes the dialog a top-level window even with a parent. The grid puts the x column
// before the y column, with the first image's row above the second's.
TFormMerge::TFormMerge(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("TFormMerge");
    setWindowTitle("Merge or stitch two images");
    Edx1 = edit(this, "Edx1");
    Edy1 = edit(this, "Edy1");
    Edx2 = edit(this, "Edx2");
    Edy2 = edit(this, "Edy2");
    BnGo = new QPushButton("Merge", this);
    BnGo->setObjectName("BnGo");
    BnCancel = new QPushButton("Back", this);
    BnCancel->setObjectName("BnCancel");

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel("This routine will merge two images so that they match", this));
    top->addWidget(new QLabel("at manually selected corresponding positions.", this));
    auto* heading = new QLabel("Selected positions", this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    top->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("x position", this), 0, 1);
    grid->addWidget(new QLabel("y position", this), 0, 2);
    grid->addWidget(new QLabel("1st image (left)", this), 1, 0);
    grid->addWidget(Edx1, 1, 1);
    grid->addWidget(Edy1, 1, 2);
    grid->addWidget(new QLabel("2nd image (right)", this), 2, 0);
    grid->addWidget(Edx2, 2, 1);
    grid->addWidget(Edy2, 2, 2);
    top->addLayout(grid);
    top->addWidget(new QLabel("RIGHT-click on corresponding positions in both images.", this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BnGo);
    buttons->addWidget(BnCancel);
    top->addLayout(buttons);
}

// The flag picks which pair of edits is written, so a later click in the same picture replaces the
// earlier point.
void TFormMerge::setPoint(bool second, int x, int y)
{
    (second ? Edx2 : Edx1)->setText(QString::number(x));
    (second ? Edy2 : Edy1)->setText(QString::number(y));
}

// fieldvalue parses the edit's text as a whole number.
int TFormMerge::value(QLineEdit* e) const { return fieldvalue(e->text().toStdString()); }

void TFormMerge::showEvent(QShowEvent* event)
{
    // The base class handles the event first. Then every showing puts the window back at screen
    // position (420, 8) and in front of the others.
    QWidget::showEvent(event);
    move(420, 8);
    raise();
}

}  // namespace veltran
