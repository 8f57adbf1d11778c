#pragma once
// The frame window: the program's main window, a multiple-document frame
// holding the one map window. It keeps what lives for the whole run: the
// program folder and the version text; the program's services (the style
// libraries, the report components) come in a bundle it is given.

#include "app/ProgramServices.h"
#include "platform/UserAnswers.h"
#include "reportdesigner/DesignerComponent.h"
#include "xmlreports/RtfExport.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class TAbout;
class TTolvane;


class TStart : public QMainWindow {
public:
    // The frame loads the bundle's style libraries, which its map window draws
    // with. FormCreate: version, caption, program folder, title, help file,
    // style libraries, report functions.
    explicit TStart(app::ProgramServices &services, QWidget *parent = nullptr);
    ~TStart() override;

    // The program's services, which the map window is given too.
    app::ProgramServices &Services() const { return services_; }

    // ---- controls ----
    QMdiArea *MdiArea = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *N1 = nullptr, *N8 = nullptr, *N5 = nullptr;
    // The designer component of the report runner (the designer's defaults).
    std::unique_ptr<reportdesigner::TfrDesigner> frDesigner1;
    // The XML report library's RTF export: listed among that library's
    // export filters while the frame lives.
    std::unique_ptr<xmlreports::TfrxRTFExport> frxRTFExport1;
    QAction *nFileNew = nullptr, *nFileOpen = nullptr, *N19 = nullptr, *N27 = nullptr;
    QAction *N3 = nullptr, *N7 = nullptr, *N4 = nullptr;
    QAction *N2 = nullptr, *N6 = nullptr;
    platform::FileDialogRequest OpenDialog1;

    // ---- fields ----
    QString FVersion;
    QString FProgramDir;

    // ---- handlers ----
    void FormActivate();
    // Whether the program may close: a project whose save did not go
    // through stays open.
    bool FormClose();
    void nFileNewClick();
    void nFileOpenClick();
    void N27Click();
    void N3Click();
    void N7Click();
    void N4Click();
    void N2Click();
    void N6Click();

    // The map window, made when none exists (owner: the frame's area).
    TTolvane *EnsureMapWindow();
    // The map window; null until it is made.
    TTolvane *MapWindow() const { return FMapWindow; }

    // ---- services of the style libraries (filled by the map's drawing) ----
    // The fill, point and line libraries of the program folder.
    void LoadStyleLibraries();

    // ---- report runner ----
    // Asks for a template of the "Reports" folder; on a confirmed file mode
    // 0 shows it, 1 designs it and 2 designs a new report (not that file).
    void OpenReport(int mode);
    void ShowReportFile(const QString &fileName);
    void DesignReportFile(const QString &fileName);
    void DesignNewReport();
    void SetReportVariable(const QString &name, const QVariant &value);

    // The menus the frame shows: its own, or the map window's while that is
    // the active child.
    void MergeMenus(bool mapWindowActive);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenu();
    // Sets the path variables and loads the template into the report engine;
    // false when the file is missing (a message says so) or does not load.
    bool loadReportFile(const QString &fileName);
    // The program folder as the report variables "StartPath" and "WorkPath".
    void setPathVariables();
    app::ProgramServices &services_;
    QPointer<TTolvane> FMapWindow;
    // The about window, made on first use.
    std::unique_ptr<TAbout> FAbout;
    QList<QAction *> FOwnMenus;
    bool FClosed = false;
};
