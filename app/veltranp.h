// The main window: menus, options, the image list and the stacking panels. Its construction
// is the program's start-up (working state, settings file, command line).
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/imagelist.h"
#include "engine/workspace.h"

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QTimer;

namespace veltran {

struct Windows;
class StackingPanel;
class ColourStackPanel;
class BackgroundPanel;

// Top-left corner of a picture printed unscaled in the middle of the page.
QPoint printPlacement(const QSize& page, const QSize& picture);

struct StartOptions {
    QString settings_path;  // "veltran.ini"; empty: the default place
    QStringList files;      // command-line parameters
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(Workspace& ws, const StartOptions& options);
    ~TForm1() override;

    Workspace& workspace() { return ws_; }
    void setWindows(Windows* windows) { windows_ = windows; }
    Windows* windows() const { return windows_; }

    // Menu items and submenus by their names (e.g. "SaveResult1", "Saveasis1").
    QAction* action(const QString& name) const;
    QStringList actionNames() const;
    ImageList& imageList() { return *list_; }
    const QString& settingsPath() const { return settingsPath_; }

    QGroupBox* GBFiles = nullptr;
    QListWidget* ListBox1 = nullptr;
    QGroupBox* GBSharp = nullptr;
    QGroupBox* GBColor = nullptr;
    QGroupBox* GBbackground = nullptr;
    StackingPanel* stackingPanel = nullptr;  // the content of GBSharp
    ColourStackPanel* colourPanel = nullptr;      // the content of GBColor
    BackgroundPanel* backgroundPanel = nullptr;   // the content of GBbackground
    QTimer* Timer1 = nullptr;  // slide show
    QTimer* Timer2 = nullptr;  // synopsis follow-up

    // Hides every tool window except `sender`, and the three stacking panels.
    void formtotop(QWidget* sender);
    void applyScreenColour(ScreenColour colour);
    // "Save result as ", "Print result window " and "Save depth map as" follow the operations
    // that produce a result.
    void setResultCommandsEnabled(bool enabled);
    // Connects a menu item to the command of another window or module; the item becomes
    // available. The command runs through the toolkit's command guard, so its errors are shown.
    void setHandler(const QString& name, std::function<void()> handler);
    // The one place where menu items get their enabled state.
    void updateMenuStates();
    // Shows one of the stacking panels at left 406 in front.
    void showPanel(QWidget* panel);
    void hidePanels();
    // `stretch_res_image`: the result window shows a picture sized like the image window's.
    void stretch_res_image(double zoom);
    // `Timer2Timer`.
    void synopsisTick();

    // --- The image list's commands and events.
    // Adds the given files (the open dialog's answer) as "Add image(s)" does after its dialog.
    void addImages(const QStringList& paths);
    void afterloading();
    void ListBox1Click();
    void ListBox1DblClick();
    void ListBox1KeyUp(int key);
    // The keep-or-delete question at closing; false refuses the close.
    bool pfilesloeschen();
    // Loads an entry's file into `bmp_load` and shows it in the image window.
    void showListEntry(int index);

    // Hooks other windows fill in: loading and showing an entry (index into the list), the
    // MPO splitter, and what a list click does around showing the entry.
    std::function<void(int index)> loadEntry;
    std::function<void(const QString& path)> splitMpo;
    std::function<void()> onImagesAdding;     // e.g. untick the 3D dialog's step option
    std::function<void()> onListClickStarts;  // e.g. remove the image window's brush outline
    std::function<void()> onListClickDone;    // e.g. bring the colour-and-brush dialog forward
    std::function<void()> afterLoadZoom;      // the image window fits the first picture
    // The picture the result window shows now ("Save result as " and printing take it).
    std::function<const Image*()> resultPicture;

    // Whether closing may go ahead (the keep-or-delete question unless a test replaces it).
    std::function<bool()> closeQuery;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using Handler = void (TForm1::*)();
    QAction* addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut = nullptr,
                     Handler handler = nullptr, bool shortcutShownOnly = false);
    QMenu* addSubmenu(QMenu* parent, const char* name, const char* caption);
    struct Choice {
        const char* name;
        const char* caption;
        const char* parentCaption;  // the parent's caption after the click
        std::function<void()> apply;
        bool checked = false;
    };
    QMenu* addChoiceGroup(QMenu* parent, const char* name, const char* caption, bool checkMarks,
                          std::vector<Choice> choices);
    void buildLayout();
    void buildMenus();
    void buildOptionsMenu(QMenu* options);
    void formCreate(const StartOptions& options);

    void Exit1Click();
    void SelectPictures1Click();
    void Clearlist1Click();
    void Reverselist1Click();
    void Markall1Click();
    void Togglemarks1Click();
    void RemoveMARKEDfilesfromlist1Click();
    void Deleteallresfiles1Click();
    void Deleteallresfiles2Click();
    void Deletemarkedoriginals1Click();
    void SaveResult1Click();
    void Save3Dmap1Click();
    void Print1Click();
    void saveUnderChosenName(const Image& picture, const QString& title);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Namefileswithtimestamp1Click();
    void Cameradata1Click();  // results with or without the frames' camera data
    void Generate3Dviews1Click();
    void Infochangeimageparameters1Click();

    Workspace& ws_;
    Windows* windows_ = nullptr;
    std::unique_ptr<ImageList> list_;
    QString settingsPath_;
    QHash<QString, QAction*> actions_;
    QHash<QAction*, bool> hasHandler_;
    bool resultCommandsEnabled_ = false;
};

}  // namespace veltran
