// The slide show: the main window's Timer1 steps through the marked entries of the image list
// and shows each in the image window, cycling from the end back to the first or running back
// and forth; the dialog "Slide show" (TForm10) holds the interval and the behaviour at the end.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace veltran {

struct Workspace;
struct Windows;

// One tick of `Timer1Timer` over the list's lines: the index of the entry to show, or nothing
// when at most one entry is marked (or none is, whatever `markedCount` says). `index` and
// `step` are `slide_index` and `slide_step`, advanced for the next tick.
std::optional<int> slidetick(const std::vector<std::string>& entries, int markedCount, bool backAndForth, int& index,
                             int& step);

// `EdIntervalChange`: a text that sorts before "1" or after "9999" (by character codes)
// becomes "100". `interval` is the whole number the text then holds, or nothing when it holds
// none (the timer keeps its interval).
struct SlideInterval {
    std::string text;
    std::optional<int> interval;
};
SlideInterval slideinterval(const std::string& typed);

class TForm10 : public QWidget {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EdInterval = nullptr;
    QLabel* Label3 = nullptr;
    QRadioButton* RBslidecycle = nullptr;
    QRadioButton* RBSlideBack = nullptr;
    QPushButton* BnCloseSlide = nullptr;

    // The interval field's rule applied; the timer's new interval, if the text holds one.
    std::function<void(int interval)> intervalChanged;
    // `formtotop` with this window.
    std::function<void()> activated;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void EdIntervalChange();
};

// Connects "Start slide show" (F12), "Slide show features", Timer1 and the dialog.
void connectSlideShow(Workspace& ws, Windows& windows);

}  // namespace veltran
