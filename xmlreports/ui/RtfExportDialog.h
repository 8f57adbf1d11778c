#pragma once
// The RTF export's options window: the page range, the quality switches
// (pictures, page breaks, exact layout) and opening the file afterwards.
// InstallRtfExportDialog makes it the window the RTF export asks through.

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
    TfrxRTFExportDialog();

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
};

// Shows the window through the answer service; false when cancelled.
bool RunRtfExportDialog(RtfExportChoices &choices);
void InstallRtfExportDialog();

} // namespace xmlreports::ui
