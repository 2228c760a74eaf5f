// Every window of the program, created once at start in a fixed order and afterwards only shown
// and hidden.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app/veltranp.h"

namespace veltran {

class TForm2;
class TForm3;
class TForm4;
class TForm7;
class TForm3d;
class TFormRelief;
class TForm9;
class TFormparam;
class TForm6;
class TForm19;
class TForm11;
class TForm12;
class TForm15;
class TForm16;
class TFormMerge;

struct Windows {
    TForm1* form1 = nullptr;           // main window
    TForm2* form2 = nullptr;           // help
    TForm3* form3 = nullptr;           // image window
    TForm4* form4 = nullptr;           // result window
    TFormparam* formparam = nullptr;   // image enhancement
    TForm6* form6 = nullptr;           // resize
    QWidget* form8 = nullptr;          // rename marked files
    TForm9* form9 = nullptr;           // colour and brush
    QWidget* form10 = nullptr;         // slide show
    TForm11* form11 = nullptr;         // insert text
    TForm12* form12 = nullptr;         // scale bar
    TForm7* form7 = nullptr;           // progress
    QWidget* form14 = nullptr;         // animated GIF generator
    TForm15* form15 = nullptr;         // paste clipboard
    TFormMerge* formMerge = nullptr;   // merge or stitch
    QWidget* form18 = nullptr;         // MPO generator
    QWidget* formStackFolders = nullptr;  // subfolder batch
    TFormRelief* formRelief = nullptr; // relief parameters
    TForm19* form19 = nullptr;         // clean background
    TForm16* form16 = nullptr;         // draw into larger frame
    TForm3d* form3d = nullptr;         // 3D display

    Windows() = default;
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    ~Windows();

    // All 21 in creation order.
    std::vector<QWidget*> inCreationOrder() const;
    // The tool windows that `formtotop` hides.
    std::vector<QWidget*> toolWindows() const;
};

// Puts the stacking panel into the main window and connects its runs to the other windows.
void connectStackingPanel(Workspace& ws, Windows& windows);

// Connects the enhancement dialog with the image window's "Enhance", the result window and the list.
void connectEnhancement(Workspace& ws, Windows& windows);

// Connects the retouching and cloning tools with the image and result windows and their dialogs.
void connectRetouching(Workspace& ws, Windows& windows);

// Puts the colour panel into the main window: colour-based stacking.
void connectColourPanel(Workspace& ws, Windows& windows);

// The menu commands over the series and the depth: intermediate images, flipping the depth
// map and saving it as a grey bitmap.
void connectSeriesCommands(Workspace& ws, Windows& windows);

// Puts the background panel into the main window and connects averaging, brightness,
// division and the panel's three set-ups.
void connectCorrectionCommands(Workspace& ws, Windows& windows);

// Connects the 3D dialog with the result window, the image list and the image window.
void connect3DDialog(Workspace& ws, Windows& windows);

// Connects the Edit menu of the image window, its text, scale-bar, clipboard and merge tools,
// the frame dialog and "Mount 2 images side by side".
void connectEditCommands(Workspace& ws, Windows& windows);

// Connects the image list with the image and result windows.
void connectImageList(Workspace& ws, Windows& windows);

// Connects the Help menu with the help window, the short reference and the web site.
void connectHelp(Workspace& ws, Windows& windows);

// Creates the windows in their order (the main window runs the start-up as it is created) and
// shows the main, image and result windows.
std::unique_ptr<Windows> createWindows(Workspace& ws, const StartOptions& options);

}  // namespace veltran
