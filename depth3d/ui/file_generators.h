// The dialogs of the two file generators of the image list menu: "VELTRAN  Animated GIF
// generator" (TForm14) makes an animated GIF of the marked pictures, "VELTRAN MPO generator"
// (TForm18) an MPO stereo file of the first two marked JPEG files.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltran {

struct Workspace;
struct Windows;

class TForm14 : public QWidget {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EdGifname = nullptr;
    QPushButton* BnAniGo = nullptr;
    QPushButton* BnAniCancel = nullptr;

    // `makeanimatedgif` with the typed name; the dialog closes afterwards.
    std::function<void(const std::string& name)> makeGif;
    std::function<void()> activated;  // `formtotop` with this window

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

class TForm18 : public QWidget {
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* LbName1 = nullptr;
    QLabel* LbName2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EdMPOname = nullptr;
    QPushButton* BnAniGo = nullptr;
    QPushButton* BnAniCancel = nullptr;

    // The image list's lines, read when the dialog shows.
    std::function<std::vector<std::string>()> entries;
    // `fusempo` of the two names into the typed one (all in the current folder).
    std::function<bool(const std::string& name1, const std::string& name2, const std::string& output)> fuse;

    bool ready() const { return ready_; }
    void BnAniGoClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ready_ = false;
    std::string name1_, name2_;
};

// Connects "Generate animated GIF image" and "Generate MPO file" with their dialogs, the list,
// the slide show's settings and the result window.
void connectFileGenerators(Workspace& ws, Windows& windows);

}  // namespace veltran
