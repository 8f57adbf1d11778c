#pragma once
// The RTF export's options window: the page range, the quality switches
// (pictures, page breaks, exact layout) and opening the file afterwards.
// InstallRtfExportDialog makes it the window the RTF export of a report
// library asks through.

#include "xmlreports/RtfExport.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace xmlreports::ui {

class TfrxRTFExportDialog : public QDialog {
public:
    // The library gives the texts and the help.
    explicit TfrxRTFExportDialog(XmlReportLibrary &library);

    QGroupBox *GroupPageRange;
    QRadioButton *AllRB, *CurPageRB, *PageNumbersRB;
    QLineEdit *PageNumbersE;
    QLabel *DescrL;
    QGroupBox *GroupQuality;
    QCheckBox *PicturesCB, *PageBreaksCB, *WCB;
    QCheckBox *OpenCB;
    QPushButton *OkB, *CancelB;

    // The choices into the controls and back.
    void Show(const RtfExportChoices &choices);
    RtfExportChoices Choices() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    XmlReportLibrary &library_;
};

// Shows the window through the answer service; false when cancelled.
bool RunRtfExportDialog(XmlReportLibrary &library, RtfExportChoices &choices);
void InstallRtfExportDialog(XmlReportLibrary &library);

} // namespace xmlreports::ui
