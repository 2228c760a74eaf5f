// Start-up of the program and the main window with its menus and options.
#include "app/veltranp.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/commandline.h"
#include "app/result_window.h"
#include "app/settings.h"
#include "app/version.h"
#include "app/website.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "toolkit/messages.h"
#include "toolkit/numbers.h"
#include "toolkit/shellwindow.h"

namespace veltran {

namespace {
// The window colour at start; the Screen colour choices switch to the dark grey or dark blue
// below.
const QColor kStartColour(16, 32, 64);
const QColor kDarkGrey(49, 49, 49);
const QColor kDarkBlue(32, 48, 72);
// The Camera data item's two captions, used both at start from the settings file and on each
// toggle.
constexpr const char* kCameraDataKept = "[Camera data in results]= Kept";
constexpr const char* kCameraDataStripped = "[Camera data in results]= Stripped";
}  // namespace

// The order matters: buildLayout makes the widgets and timers the menus and start-up use,
// buildMenus registers every action by name, and formCreate looks actions up by name, which would
// give null pointers before buildMenus.
TForm1::TForm1(Workspace& ws, const StartOptions& options) : QMainWindow(nullptr), ws_(ws)
{
    setObjectName("TForm1");
    setWindowTitle(kMainCaption);
    buildLayout();
    buildMenus();
    formCreate(options);
}

TForm1::~TForm1() = default;

void TForm1::buildLayout()
{
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);

    GBFiles = new QGroupBox("0 file(s)  ", client);
    GBFiles->setObjectName("GBFiles");
    // The file list takes the left strip; the three panels below sit at x 406 beside it, all 177
    // high.
    GBFiles->setGeometry(0, 0, 407, 177);
    ListBox1 = new QListWidget(GBFiles);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setToolTip("Double-click to mark or unmark");
    auto* filesLayout = new QVBoxLayout(GBFiles);
    filesLayout->setContentsMargins(4, 4, 4, 4);
    filesLayout->addWidget(ListBox1);
    list_ = std::make_unique<ImageList>(ws_, ListBox1, GBFiles);
    list_->showPlaceholder();
    // Clicks and double-clicks run through toolkit::runCommand, as the menu commands do.
    connect(ListBox1, &QListWidget::itemClicked, this, [this]() { toolkit::runCommand([this] { ListBox1Click(); }); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this]() { toolkit::runCommand([this] { ListBox1DblClick(); }); });
    ListBox1->installEventFilter(this);
    // closeEvent asks this first; pfilesloeschen returning false keeps the window open.
    closeQuery = [this] { return pfilesloeschen(); };

    // GBSharp, GBColor and GBbackground share one place and start hidden; showPanel and hidePanels
    // switch them, and the stacking and colour panels fill the first two.
    auto panel = [client](const char* name, const char* caption) {
        auto* g = new QGroupBox(caption, client);
        g->setObjectName(name);
        g->setGeometry(406, 0, 600, 177);
        g->hide();
        return g;
    };
    GBSharp = panel("GBSharp", "Set stacking parameters ");
    GBColor = panel("GBColor", "Set target colour for stacking");
    GBbackground = panel("GBbackground", "Set background etc.");

    // Timer1 is the slide-show timer the stacking host watches and stops; Timer2 calls
    // synopsisTick every 100 ms once formCreate starts it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, &TForm1::synopsisTick);
}

// Every item is registered by name and counted as handled or not; an item without a handler stays
// disabled by updateMenuStates until setHandler connects one.
QAction* TForm1::addItem(QMenu* menu, const char* name, const char* caption, const char* shortcut, Handler handler,
                         bool shortcutShownOnly)
{
    QString text = QString::fromUtf8(caption);
    auto* a = new QAction(this);
    a->setObjectName(name);
    if (shortcut) {
        // Two items share some shortcuts; only the first takes the key, the second just shows it,
        // so the key is never ambiguous.
        if (shortcutShownOnly)
            text += '\t' + QKeySequence(shortcut).toString(QKeySequence::NativeText);
        else
            a->setShortcut(QKeySequence(shortcut));
    }
    a->setText(text);
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler]() { toolkit::runCommand([this, handler] { (this->*handler)(); }); });
    hasHandler_[a] = handler != nullptr;
    menu->addAction(a);
    actions_.insert(name, a);
    return a;
}

// A submenu's action counts as handled, so updateMenuStates keeps it enabled; the action carries
// the given name and the menu the name with "Menu" added.
QMenu* TForm1::addSubmenu(QMenu* parent, const char* name, const char* caption)
{
    QMenu* m = parent->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString(name) + "Menu");
    m->menuAction()->setObjectName(name);
    actions_.insert(name, m->menuAction());
    hasHandler_[m->menuAction()] = true;
    return m;
}

// Builds a submenu whose caption shows the current choice: choosing an item sets the submenu's
// text to its parentCaption (a null one leaves it) and runs apply. With checkMarks the items sit
// in an ExclusiveOptional group, which would let a click on the checked item uncheck it; the
// handler checks it again, so a chosen item stays marked and at most one is.
QMenu* TForm1::addChoiceGroup(QMenu* parent, const char* name, const char* caption, bool checkMarks,
                              std::vector<Choice> choices)
{
    QMenu* m = addSubmenu(parent, name, caption);
    QAction* parentAction = m->menuAction();
    QActionGroup* group = nullptr;
    if (checkMarks) {
        group = new QActionGroup(m);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    for (Choice& c : choices) {
        QAction* a = addItem(m, c.name, c.caption);
        // Choice items get no handler in addItem but are handled through the connection below, so
        // they count as handled.
        hasHandler_[a] = true;
        if (group) {
            a->setCheckable(true);
            // The initially checked item has to agree with the submenu's starting caption, e.g.
            // Yes1 with "[Resize during alignment]= On".
            a->setChecked(c.checked);
            group->addAction(a);
        }
        // c is captured by copy, so its apply function lives on in the connection.
        connect(a, &QAction::triggered, this, [a, parentAction, c, checkMarks]() {
            if (c.parentCaption) parentAction->setText(QString::fromUtf8(c.parentCaption));
            if (checkMarks) a->setChecked(true);
            c.apply();
        });
    }
    return m;
}

void TForm1::buildMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("File1");
    addItem(file, "SelectPictures1", "Add image(s)", "Ctrl+A", &TForm1::SelectPictures1Click);
    addItem(file, "Clearlist1", "Clear list", "Ctrl+C", &TForm1::Clearlist1Click);
    addItem(file, "Stackmultiplesubfolders1", "Stack multiple subfolders");
    addItem(file, "SaveResult1", "Save result as ", "Ctrl+S", &TForm1::SaveResult1Click);
    addItem(file, "Save3Dmap1", "Save depth map as", nullptr, &TForm1::Save3Dmap1Click);
    addItem(file, "Print1", "Print result window ", "Ctrl+P", &TForm1::Print1Click);
    file->addSeparator();
    addItem(file, "Exit1", "Exit VELTRAN", "Ctrl+Q", &TForm1::Exit1Click);

    QMenu* list = menuBar()->addMenu("&Image list");
    list->setObjectName("Imagelist1");
    addItem(list, "Reverselist1", "Reverse order of images", "Ctrl+O", &TForm1::Reverselist1Click);
    addItem(list, "Markall1", "Mark all", "Ctrl+M", &TForm1::Markall1Click);
    addItem(list, "Togglemarks1", "Toggle marks", "Ctrl+T", &TForm1::Togglemarks1Click);
    addItem(list, "Renamemarkedfiles1", "Rename marked files", "Ctrl+N");
    addItem(list, "RemoveMARKEDfilesfromlist1", "Remove marked files from list", "Ctrl+R", &TForm1::RemoveMARKEDfilesfromlist1Click);
    addItem(list, "Deleteallresfiles1", "Delete marked vn-files", nullptr, &TForm1::Deleteallresfiles1Click);
    addItem(list, "Deleteallresfiles2", "Delete all vn-files", "Ctrl+X", &TForm1::Deleteallresfiles2Click);
    addItem(list, "Deletemarkedoriginals1", "Delete all marked files (Caution!)", nullptr, &TForm1::Deletemarkedoriginals1Click);
    list->addSeparator();
    // Add images and Clear list repeat File items; they only show Ctrl+A and Ctrl+C, which the
    // File items bind, so each key has one action.
    addItem(list, "Addimages1", "Add images", "Ctrl+A", &TForm1::SelectPictures1Click, true);
    addItem(list, "Clearlist2", "Clear list ", "Ctrl+C", &TForm1::Clearlist1Click, true);
    list->addSeparator();
    addItem(list, "Fusemarkedimages12tompofile1", "Generate MPO file");
    addItem(list, "Generateanimatedgif1", "Generate animated GIF image", "Ctrl+G");
    addItem(list, "Slideshow1", "Start slide show", "F12");

    QMenu* stack = menuBar()->addMenu("Stack operations");
    stack->setObjectName("Stack1");
    // Opening the menu decides which operations the marked entries allow, and puts the
    // stacking panels away.
    connect(stack, &QMenu::aboutToShow, this, [this] {
        updateMenuStates();
        hidePanels();
    });
    // These items get no handler here: connectStackingPanel and connectColourPanel attach
    // Setstackingparameters1, Selectsharpareas1 and Selecttargetcolours1 through setHandler, which
    // enables them.
    addItem(stack, "Setstackingparameters1", "Set stacking parameters ", "F2");
    addItem(stack, "Selectsharpareas1", "Stack with current parameters", "Ctrl+F1");
    stack->addSeparator();
    // "&&" shows a literal ampersand in a menu; the resize choice below rewrites this caption.
    addItem(stack, "Autoadjustxypositions1", "Auto-align positions && resize", "F6");
    addItem(stack, "Autoadjustbrightness1", "Auto-adjust brightness", "F7");
    addItem(stack, "Setwhitebalance1", "Set white balance", "F8");
    stack->addSeparator();
    addItem(stack, "Selecttargetcolours1", "Colour-based stacking", "F3");
    addItem(stack, "Averagemarked1", "Average marked images", "F4");
    addItem(stack, "Addsubtract1stimage1", "Add or subtract 1st image", "F9");
    addItem(stack, "Setbackground1", "Set background/flat-field ", "F10");
    addItem(stack, "Divideby1stimage1", "Divide by 1st image", "F11");
    addItem(stack, "Insertintermediateimages1", "Insert intermediate images", "F5");
    addItem(stack, "Mountimagessidebyside1", "Mount 2 images side by side");
    stack->addSeparator();
    addItem(stack, "Generate3Dviews1", "Info: Depth maps and 3D views ", nullptr, &TForm1::Generate3Dviews1Click);
    addItem(stack, "Infochangeimageparameters1", "Info: Change image parameters", nullptr,
            &TForm1::Infochangeimageparameters1Click);

    QMenu* options = menuBar()->addMenu("Options");
    options->setObjectName("Options1");
    buildOptionsMenu(options);

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("Help1");
    addItem(help, "Manual1", "Manual  EN / DE / FR / IT / ES");
    addItem(help, "Shortreference1", "Short reference (HTML)", "F1");
    addItem(help, "Homepage1", "Open VELTRAN Homepage");
}

void TForm1::buildOptionsMenu(QMenu* options)
{
    Workspace& ws = ws_;
    // Makes a choice action that stores a fixed value: the field is held by reference, so the
    // workspace must outlive the menu, and the value is copied.
    auto set = [](auto& field, auto value) { return [&field, value]() { field = value; }; };

    // Each choice gives its object name, item text, the submenu caption it sets, what it does and,
    // optionally, whether it starts checked.
    addChoiceGroup(options, "Saveasis1", "[Save as]= Original", true,
                   {{"Original1", "Original", "[Save as]= Original", set(ws.output_format, std::string("asis")), true},
                    {"Bitmap1", "Bitmap", "[Save as]= Bitmap", set(ws.output_format, std::string(".bmp"))},
                    {"jpg1", "jpg", "[Save as]= jpg file", set(ws.output_format, std::string(".jpg"))},
                    {"gif1", "gif", "[Save as]= gif file", set(ws.output_format, std::string(".gif"))},
                    {"png1", "png", "[Save as]= png file", set(ws.output_format, std::string(".png"))}});

    // Speed has no check marks; only the caption shows the choice. Either choice clears
    // stack_prepared, so the next run does not reuse the last one's prepared stack.
    addChoiceGroup(options, "Speed", "[Stacking speed]= Fast && good", false,
                   {{"FastGood", "Fast && good", "[Stacking speed]= Fast && good",
                     [&ws]() { ws.slow_fine = false; ws.stack_prepared = false; }},
                    {"SlowFine", "Slow && fine", "[Stacking speed]= Slow && fine",
                     [&ws]() { ws.slow_fine = true; ws.stack_prepared = false; }}});

    addItem(options, "Namefileswithtimestamp1", "[Name files with time stamp]= Off", nullptr,
            &TForm1::Namefileswithtimestamp1Click);
    addItem(options, "Cameradata1", kCameraDataKept, nullptr, &TForm1::Cameradata1Click);

    // Neither item starts checked. Off also empties original_name_part.
    addChoiceGroup(options, "Addoriginalname1", "[Add original name to vn file]= Off", true,
                   {{"OriginalnameOn1", "On", "[Add original name to vn file]= On",
                     [&ws]() { ws.original_name_option = true; }},
                    {"OriginalnameOff1", "Off", "[Add original name to vn file]= Off", [&ws]() {
                         ws.original_name_option = false;
                         ws.original_name_part.clear();
                     }}});

    // Besides the flag, the choice retitles the Stack menu's alignment item; action() finds it
    // because buildMenus made the Stack menu before this one.
    auto resize = [this, &ws](bool on) {
        return [this, &ws, on]() {
            ws.resize_during_alignment = on;
            action("Autoadjustxypositions1")
                ->setText(on ? "Auto-align positions && resize" : "Auto-align positions (resize= Off)");
        };
    };
    addChoiceGroup(options, "Resizeduringalignment1", "[Resize during alignment]= On", true,
                   {{"Yes1", "On", "[Resize during alignment]= On", resize(true), true},
                    {"No1", "Off", "[Resize during alignment]= Off", resize(false)}});

    addChoiceGroup(options, "CheckrotationwalignmentOff1", "[Correct rotation  w/ alignment] = Off", true,
                   {{"RotationOn", "On", "[Correct rotation w/ alignment]= On", set(ws.correct_rotation, true)},
                    {"RotationOff", "Off", "[Correct rotation w/ alignment]= Off", set(ws.correct_rotation, false),
                     true}});

    // The alignment method is remembered in veltran.ini. Another method makes other frames,
    // so the stacks of the last run are not reused.
    auto method = [this, &ws](AlignMethod m) {
        return [this, &ws, m]() {
            ws.align_method = m;
            ws.stack_prepared = false;
            // The setting is written at once; formCreate reads it back on the next start.
            writeSetting(settingsPath_, "align", m == AlignMethod::Precise ? "precise" : "classic");
        };
    };
    addChoiceGroup(options, "Alignment1", "[Alignment]= Classic", true,
                   {{"AlignClassic1", "Classic", "[Alignment]= Classic", method(AlignMethod::Classic), true},
                    {"AlignPrecise1", "Precise", "[Alignment]= Precise", method(AlignMethod::Precise)}});

    // crop_ratio keeps 0 for Manual and otherwise the width part of the ratio: 1, 3, 4 or 16.
    addChoiceGroup(options, "Croppingratio1", "[Cropping ratio width:height]= Manual", true,
                   {{"CropManual1", "Manual", "[Cropping ratio width:height]= Manual", set(ws.crop_ratio, 0), true},
                    {"Crop11", "Fixed 1:1", "[Cropping ratio width:height]= 1:1", set(ws.crop_ratio, 1)},
                    {"Crop32", "Fixed 3:2", "[Cropping ratio width:height]= 3:2", set(ws.crop_ratio, 3)},
                    {"Crop43", "Fixed 4:3", "[Cropping ratio width:height]= 4:3", set(ws.crop_ratio, 4)},
                    {"Crop169", "Fixed 16:9", "[Cropping ratio width:height]= 16:9", set(ws.crop_ratio, 16)}});

    // No check marks; choosing colours the main window and, when the windows are known, the image
    // and result windows.
    addChoiceGroup(options, "Screencolour1", "[Screen colour]= Dark blue", false,
                   {{"Darkgrey1", "Dark grey", "[Screen colour]= Dark grey",
                     [this]() { applyScreenColour(ScreenColour::DarkGrey); }},
                    {"Darkblue1", "Dark blue", "[Screen colour]= Dark blue",
                     [this]() { applyScreenColour(ScreenColour::DarkBlue); }}});

    addChoiceGroup(options, "Exportstackingsteps1", "[Export stacking steps]= Off", true,
                   {{"ExportOn1", "On", "[Export stacking steps]= On", set(ws.export_steps, true)},
                    {"ExportOff1", "Off", "[Export stacking steps]= Off", set(ws.export_steps, false), true}});

    addItem(options, "Slideshowfeatures1", "Slide show features");

    // Any background choice clears background_prepared, so the background is made anew.
    auto background = [&ws](BackgroundMode mode) {
        return [&ws, mode]() {
            ws.background_mode = mode;
            ws.background_prepared = false;
        };
    };
    // The null submenu captions keep "Use as stacking background" as it is; only the check shows
    // the mode, (Dark.+Bright.)/2 at start.
    addChoiceGroup(options, "Useasstackingbackground1", "Use as stacking background", true,
                   {{"Mean1", "Mean pixels", nullptr, background(BackgroundMode::Mean)},
                    {"Darkest1", "Darkest pixels", nullptr, background(BackgroundMode::Darkest)},
                    {"Brightest1", "Brightest pixels", nullptr, background(BackgroundMode::Brightest)},
                    {"Mixofall1", "(Dark.+Bright.)/2", nullptr, background(BackgroundMode::DarkBrightMix), true},
                    {"lastimage", "Last image", nullptr, background(BackgroundMode::LastImage)},
                    {"BGColour", "Colour", nullptr, background(BackgroundMode::Colour)}});

    addItem(options, "Flipdepthmap1", "Flip depth map");
    addItem(options, "Setdepthmaptogreyscale1", "Save depth map as grey bitmap");

    addChoiceGroup(options, "Anaglyphmode", "[Anaglyph mode]= Stereo Photo Maker", true,
                   {{"fullcolour", "Full colour", "[Anaglyph mode]= Full colour",
                     set(ws.anaglyph_mode, AnaglyphMode::FullColour)},
                    {"Halfcolour", "Half colour ", "[Anaglyph mode]= Half colour",
                     set(ws.anaglyph_mode, AnaglyphMode::HalfColour)},
                    {"Dubois", "Optimised (Dubois)", "[Anaglyph mode]= Dubois",
                     set(ws.anaglyph_mode, AnaglyphMode::Dubois)},
                    {"OptimisedSPM1", "Optimised (Stereo Photo Maker)", "[Anaglyph mode]= Stereo Photo Maker",
                     set(ws.anaglyph_mode, AnaglyphMode::StereoPhotoMaker), true}});

    addChoiceGroup(options, "Sortfilesalphabetically1", "[Sort files alphabetically]= On", true,
                   {{"SortOn1", "On", "[Sort files alphabetically]= On", set(ws.sort_on_load, true), true},
                    {"SortOff1", "Off", "[Sort files alphabetically]= Off", set(ws.sort_on_load, false)}});
}

void TForm1::formCreate(const StartOptions& options)
{
    // 3. Placement: a strip across the top of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    toolkit::setWindowColour(this, kStartColour);
    Timer1->stop();
    // 180 pixels under the menu bar hold the 177-pixel file list and panels.
    setGeometry(screen.x() + 2, screen.y() + 1, screen.width() - 4, 180 + menuBar()->sizeHint().height());

    // 4. Working images and state: the workspace starts in its initial state.

    // 5. The settings file.
    settingsPath_ = options.settings_path.isEmpty() ? defaultSettingsPath() : options.settings_path;
    ws_.current_folder = readLastFolder(settingsPath_).toStdString();
    ws_.threads = readThreads(settingsPath_);
    ws_.strip_metadata = readStripMetadata(settingsPath_);
    action("Cameradata1")->setText(ws_.strip_metadata ? kCameraDataStripped : kCameraDataKept);
    // Only Precise needs the menu changed, since the Alignment group starts at Classic; the method
    // lambda is not called, so nothing is written back.
    if (readAlignMethod(settingsPath_) == AlignMethod::Precise) {
        ws_.align_method = AlignMethod::Precise;
        action("AlignPrecise1")->setChecked(true);
        action("Alignment1")->setText("[Alignment]= Precise");
    }
    ws_.last_save_folder = ws_.current_folder;

    // 6. The command line.
    if (!options.files.isEmpty()) {
        // Files from the command line replace the list and the folder read from the settings; each
        // is appended marked, and the list caption is refreshed only when at least one is marked,
        // else the placeholder shows.
        const CommandLineFiles cl = takeCommandLine(options.files);
        list_->clear();
        ws_.current_folder = cl.folder.toStdString();
        for (const QString& name : cl.names) list_->appendMarked(name);
        ws_.started_with_files = !cl.names.isEmpty();
        if (ws_.marked_count > 0)
            list_->refreshCaption();
        else
            list_->showPlaceholder();
    }

    // 7. Nothing to save or print yet.
    setResultCommandsEnabled(false);

    // 8. Locale-dependent settings.
    const bool comma = toolkit::systemUsesDecimalComma();
    // With a decimal comma the help page is form1_100.htm, else form1_101.htm.
    ws_.decimal_comma = comma;
    ws_.help_language_number = comma ? 100 : 101;
    const QString page = "form1_" + QString::number(ws_.help_language_number) + ".htm";
    const QString localHelp = QCoreApplication::applicationDirPath() + "/veltran_helpfiles/";
    const QString site = siteAddress(settingsPath_);
    ws_.web_site = site.toStdString();
    // The help folder beside the program is used when this page exists there; otherwise help comes
    // from the site's veltran_helpfiles folder.
    ws_.help_base = (QFileInfo::exists(localHelp + page) ? localHelp : site + "veltran_helpfiles/").toStdString();
    ws_.help_page = page.toStdString();
    ws_.file_prefix = "vn";

    // 9. Has a newer version been published? (Before the window shows; a silent site is passed over.)
    updatecheck(site);

    // Timer2 starts last, when the workspace and settings are in place.
    Timer2->start();
}

// Returns null for an unknown name; the callers here use the result without a null test beyond
// setHandler's assert, so their names must be registered.
QAction* TForm1::action(const QString& name) const { return actions_.value(name, nullptr); }
QStringList TForm1::actionNames() const { return actions_.keys(); }

// Adds a connection beside any present one and marks the action handled; updateMenuStates then
// enables it unless the marks or the result state say otherwise. Q_ASSERT checks the name only in
// debug builds.
void TForm1::setHandler(const QString& name, std::function<void()> handler)
{
    QAction* a = action(name);
    Q_ASSERT(a);
    connect(a, &QAction::triggered, this, [handler = std::move(handler)]() { toolkit::runCommand(handler); });
    hasHandler_[a] = true;
    updateMenuStates();
}

// The flag is kept so each later updateMenuStates keeps Save, Print and Save depth map off until a
// result exists.
void TForm1::setResultCommandsEnabled(bool enabled)
{
    resultCommandsEnabled_ = enabled;
    updateMenuStates();
}

// Each action starts from whether it has a handler, then the result commands and the mark counts
// switch some off again: with one marked entry the series operations are off but colour-based
// stacking and white balance stay on; with none both sets are off.
void TForm1::updateMenuStates()
{
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) it.value()->setEnabled(hasHandler_.value(it.value()));
    if (!resultCommandsEnabled_)
        for (const char* name : {"SaveResult1", "Print1", "Save3Dmap1"}) action(name)->setEnabled(false);
    // Series operations need two marked entries, the colour operations one.
    if (ws_.marked_count <= 1)
        for (const char* name : {"Autoadjustbrightness1", "Autoadjustxypositions1", "Selectsharpareas1", "Averagemarked1",
                                 "Addsubtract1stimage1", "Setbackground1", "Divideby1stimage1",
                                 "Insertintermediateimages1"})
            action(name)->setEnabled(false);
    if (ws_.marked_count == 0)
        for (const char* name : {"Selecttargetcolours1", "Setwhitebalance1"}) action(name)->setEnabled(false);
}

// The panel keeps its vertical position and moves to x 406 beside the file list; the other panels
// are not hidden, raise puts this one on top.
void TForm1::showPanel(QWidget* panel)
{
    panel->move(406, panel->y());
    panel->show();
    panel->raise();
}

void TForm1::hidePanels()
{
    GBSharp->hide();
    GBColor->hide();
    GBbackground->hide();
}

// Hides every tool window but the sender, and the panels if any of them shows.
void TForm1::formtotop(QWidget* sender)
{
    if (windows_) {
        for (QWidget* w : windows_->toolWindows())
            if (w && w != sender) w->hide();
    }
    if (GBSharp->isVisible() || GBColor->isVisible() || GBbackground->isVisible()) hidePanels();
}

// The scroll areas' viewports are coloured too, as they paint their own background over the
// window's. Without windows_ only the main window changes.
void TForm1::applyScreenColour(ScreenColour colour)
{
    ws_.screen_colour = colour;
    const QColor c = colour == ScreenColour::DarkGrey ? kDarkGrey : kDarkBlue;
    toolkit::setWindowColour(this, c);
    if (windows_) {
        for (QWidget* w : {static_cast<QWidget*>(windows_->form3), static_cast<QWidget*>(windows_->form4)}) {
            toolkit::setWindowColour(w, c);
        }
        toolkit::setWindowColour(windows_->form3->scrollArea()->viewport(), c);
        toolkit::setWindowColour(windows_->form4->scrollArea()->viewport(), c);
    }
}

void TForm1::stretch_res_image(double zoom)
{
    if (windows_) windows_->form4->stretch_res_image(zoom);
}

void TForm1::synopsisTick()
{
    // Every 100 ms with synopsis on: when the result window's scroll position differs from the
    // image window's, the image window is redrawn at its zoom.
    if (!ws_.synopsis_on || !windows_) return;
    if (windows_->form4->scrollPosition() != windows_->form3->scrollPosition()) windows_->form3->redrawAtZoom();
}

void TForm1::Exit1Click()
{
    // Both timers stop before close, which runs closeEvent and its close query.
    Timer1->stop();
    Timer2->stop();
    close();
}

void TForm1::Generate3Dviews1Click()
{
    toolkit::information("Depth maps and 3D views\n\rare obtained from the result window\n\rafter stacking");
}

void TForm1::Infochangeimageparameters1Click()
{
    toolkit::information("Images can be enhanced, cropped etc.\n\rfrom the image window ([Enhance image] or\n\r[Edit])");
}

void TForm1::Namefileswithtimestamp1Click()
{
    // Toggled for this session only; unlike the camera data setting, nothing is written to the
    // settings file.
    ws_.time_stamp_names = !ws_.time_stamp_names;
    action("Namefileswithtimestamp1")
        ->setText(ws_.time_stamp_names ? "[Name with time stamp]= On" : "[Name with time stamp]= Off");
}

void TForm1::Cameradata1Click()
{
    // Kept for the next runs too: a user who publishes pictures decides this once.
    ws_.strip_metadata = !ws_.strip_metadata;
    action("Cameradata1")->setText(ws_.strip_metadata ? kCameraDataStripped : kCameraDataKept);
    // Written as "strip" or "keep" under "metadata", which formCreate reads back through
    // readStripMetadata at start.
    writeSetting(settingsPath_, "metadata", ws_.strip_metadata ? "strip" : "keep");
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // FormCloseQuery: the slide show stops; the list may ask whether to keep generated files.
    Timer1->stop();
    // A refusal from closeQuery ignores the event and leaves everything as it was.
    if (closeQuery && !closeQuery()) {
        event->ignore();
        return;
    }
    // FormClose.
    Timer1->stop();
    // Once accepted, the working images are freed and the whole application quits, not only this
    // window.
    ws_.freeWorkingImages();
    event->accept();
    QCoreApplication::quit();
}

void TForm1::changeEvent(QEvent* event)
{
    // Whenever the main window becomes active, the help page returns to its own form1 page in the
    // current language.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ws_.help_page = "form1_" + std::to_string(ws_.help_language_number) + ".htm";
    QMainWindow::changeEvent(event);
}

}  // namespace veltran
