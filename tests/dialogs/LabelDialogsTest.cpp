// The label dialogs driven through the dialog seams: "Добавить обозначения"
// with its defaults in "VYK.INI" and its answer, the label-entry dialog on a
// layer's entry, and both as receivers of the map window's style popups.

#include "dialogs/DialogSeams.h"
#include "dialogs/LabelDialogs.h"

#include "DialogsTestSupport.h"
#include "platform/IniFile.h"
#include "support/ScriptedAnswers.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::ScriptedAnswers;

namespace {

// The map window with a polygon layer of kind 1 whose table has ID and
// PURPOSE, and an image layer without a table; the program folder and the
// work folder are one temporary folder.
struct LabelProject {
    // One temporary folder serves as both the program folder and the work folder, so "VYK.INI" and
    // the layer's table are both checked through dir.file.
    testsupport::TempFolder dir;
    dialogtest::FakeMapWindow window;
    LabelProject()
    {
        window.core.Store().SetProgramDir(dir.path());
        window.core.Store().SetWorkDir(dir.path());
        // One record with the numeric ID and the text PURPOSE; these two names are the ones that
        // follow the measure names in the dialogs' field lists.
        dir.write(QStringLiteral("parcels.dbf"),
                  dbtest::dbfFile({{"ID", 'N', 9, 0}, {"PURPOSE", 'C', 20, 0}},
                                  {dbtest::record({dbtest::right("1", 9), dbtest::left(dbtest::u8("сад"), 20)})}));
        // The layers are added in order, so parcels is index 0 and images is index 1, the indices
        // the tests pass to layer() and the seams.
        const int parcels = window.addLayer(QStringLiteral("parcels.shp"), QStringLiteral("Участки"), {}, {}, {}, 1);
        // The object kind decides the measures offered: a polygon layer lists area and perimeter,
        // and an image layer lists "Имя файла".
        layer(parcels).ObjType = otPolygons;
        const int images = window.addLayer(QStringLiteral("images.shp"), QStringLiteral("Снимки"), {}, {}, {}, 1);
        layer(images).ObjType = otImages;
        // With nothing selected, NewLabel takes its fields from the active layer, which is why the
        // first showing ends with ID and PURPOSE.
        window.active = parcels;
    }
    // Returns a reference, so a test can change a layer's Labels or ObjType in place before a
    // dialog reads them.
    TMapLayer &layer(int i) { return window.core.Store().Project().Layers[static_cast<size_t>(i)]; }
    // Collects the combo texts in their order, so a whole list is checked with one comparison.
    QStringList items(const QComboBox *box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

// A label entry of the field PURPOSE: "0.0", Arial 10 at 1:1000, red, on white.
TMapLabel purposeLabel(bool visible, Byte center, Byte brushStyle)
{
    TMapLabel entry;
    entry.Visible = visible;
    entry.FieldName = QStringLiteral("PURPOSE");
    entry.FormatShow = QStringLiteral("0.0");
    entry.Font.FontName = QStringLiteral("Arial");
    entry.Font.Size = 10;
    entry.Font.Scale = 1000;
    // Colours are 0x00BBGGRR: 255 is red, and 16777215 (0xFFFFFF) below is white.
    entry.Font.Color = 255;
    entry.Font.Center = center;
    entry.Font.BrushStyle = brushStyle;
    entry.Font.BrushColor = 16777215;
    return entry;
}

} // namespace

TEST(LabelDialogs, NewLabelDefaultsAnswerAndTheNextShowing)
{
    LabelProject p;
    // The same dialog object is shown three times; the settings carry over only through "VYK.INI",
    // not through the object's state.
    TNewLabel *d = NewLabel(p.window);
    dialogs::NewLabelAnswer answer;
    {
        // First showing on a new installation; cancelled: nothing written.
        ScriptedAnswers answers;
        // The lambda acts on the dialog while it is shown, and its return value becomes the result
        // of that showing.
        dialog(answers, [&](QDialog &shown) {
            EXPECT_EQ(&shown, d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Добавить обозначения"));
            EXPECT_EQ(d->EditFontName->text(), QStringLiteral("Arial Cyr"));
            EXPECT_EQ(d->EditFontSize->text(), QStringLiteral("12"));
            EXPECT_EQ(d->EditFontScale->text(), QStringLiteral("2000"));
            EXPECT_EQ(d->EditBrushColor->text(), QStringLiteral("16777215"));
            // Style 1 is the no-fill background, as the style popup test shows by painting the
            // sample in the panel colour.
            EXPECT_EQ(d->FBrushStyle, 1);
            EXPECT_EQ(d->cbRound->currentText(), QStringLiteral("3"));
            EXPECT_EQ(d->cbFormat->currentText(), QStringLiteral("000"));
            EXPECT_TRUE(d->Alignment[0]->isChecked());
            EXPECT_TRUE(d->Position[0]->isChecked());
            EXPECT_TRUE(d->cbFieldName->currentText().isEmpty());
            // Seven measure names come before the table's fields, which is why a layer without a
            // table gives a count of 7 at the next showing.
            EXPECT_EQ(p.items(d->cbFieldName),
                      (QStringList{QStringLiteral("Номер участка"), QStringLiteral("Линия"),
                                   QStringLiteral("Площадь, га"), QStringLiteral("Площадь, кв.м"),
                                   QStringLiteral("Периметр"), QStringLiteral("Расстояния"),
                                   QStringLiteral("Номера точек"), QStringLiteral("ID"), QStringLiteral("PURPOSE")}));
            EXPECT_EQ(d->Hint, QStringLiteral("Cancel"));
            // The corner buttons cannot be pressed by the user.
            EXPECT_FALSE(d->Alignment[5]->isEnabled());
            EXPECT_TRUE(d->Alignment[1]->isEnabled());
            d->BitBtn2->click();
            return d->result();
        });
        // A cancelled showing answers false and leaves the layer index at the active layer, 0.
        EXPECT_FALSE(p.window.dialogSeams().AskNewLabel(p.window, answer));
        EXPECT_EQ(d->NewLabelLayerIndex, 0);
    }
    EXPECT_FALSE(QFile::exists(p.dir.file(QStringLiteral("VYK.INI"))));
    {
        // "Сверху по центру", the text above the point, another font: created.
        ScriptedAnswers answers;
        dialog(answers, [&](QDialog &) {
            // Alignment[1] becomes answer.sbTop and Position[1] becomes answer.rbTopS; the index
            // of each checked button is what is saved.
            d->Alignment[1]->click();
            d->Position[1]->click();
            d->cbFieldName->setCurrentText(QStringLiteral("Периметр"));
            d->EditFontName->setText(QStringLiteral("Times New Roman Cyr"));
            d->cBoxFontItalic->setChecked(true);
            // Decimals that are no whole number are refused; the dialog stays.
            d->cbRound->setCurrentText(QStringLiteral("2,5"));
            d->BitBtn1->click();
            EXPECT_EQ(d->Hint, QStringLiteral("Cancel"));
            EXPECT_FALSE(QFile::exists(p.dir.file(QStringLiteral("VYK.INI"))));
            d->cbRound->setCurrentText(QStringLiteral("2"));
            d->BitBtn1->click();
            return d->result();
        });
        // Answers the one message box that the refused OK raises; scripted replies are used in the
        // order the boxes appear.
        reply(answers, platform::mrOk);
        ASSERT_TRUE(p.window.dialogSeams().AskNewLabel(p.window, answer));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("Поле \"Округление\": \"2,5\" - нужно целое число от 0 до 15"));
    }
    EXPECT_TRUE(answer.sbTop);
    EXPECT_FALSE(answer.sbBottom || answer.sbTopLeft);
    EXPECT_TRUE(answer.rbTopS);
    EXPECT_FALSE(answer.rbCenterS);
    EXPECT_EQ(answer.cbFieldName, QStringLiteral("Периметр"));
    EXPECT_EQ(answer.EditFontName, QStringLiteral("Times New Roman Cyr"));
    EXPECT_TRUE(answer.cBoxFontItalic);
    // No background was chosen, so the default style 1 is carried into the answer.
    EXPECT_EQ(answer.BackgroundStyle, 1);
    EXPECT_EQ(answer.cbRound, QStringLiteral("2"));
    const platform::IniFile ini(p.dir.file(QStringLiteral("VYK.INI")));
    // Both radio choices are stored as button indices (here 1 and 1), while the rounding is stored
    // as the text typed.
    EXPECT_EQ(ini.readInteger(u"Tolvane обозначения", u"Выравнивание", -1), 1);
    EXPECT_EQ(ini.readInteger(u"Tolvane обозначения", u"Позиция текста", -1), 1);
    EXPECT_EQ(ini.readString(u"Tolvane обозначения", u"Округление", QString()), QStringLiteral("2"));
    {
        // The next showing starts from them; the field list from the layer
        // of the first selected object (the image layer: no table).
        p.window.core.AppendSelectionEntry(1, 0, TMapExtent{});
        ScriptedAnswers answers;
        dialog(answers, [&](QDialog &) {
            EXPECT_TRUE(d->Alignment[1]->isChecked());
            EXPECT_TRUE(d->Position[1]->isChecked());
            EXPECT_TRUE(d->cBoxFontItalic->isChecked());
            EXPECT_EQ(d->EditFontName->text(), QStringLiteral("Times New Roman Cyr"));
            EXPECT_EQ(d->cbFieldName->count(), 7);
            // reject() ends the showing like Cancel, so the ask returns false.
            d->reject();
            return d->result();
        });
        EXPECT_FALSE(p.window.dialogSeams().AskNewLabel(p.window, answer));
    }
}

TEST(LabelDialogs, NewLabelReportsAnIniItCannotWrite)
{
    LabelProject p;
    // A folder named "VYK.INI" cannot be opened as a file, so the write of the settings must fail.
    ASSERT_TRUE(QDir(p.dir.path()).mkdir(QStringLiteral("VYK.INI")));
    TNewLabel *d = NewLabel(p.window);
    dialogs::NewLabelAnswer answer;
    ScriptedAnswers answers;
    dialog(answers, [&](QDialog &) {
        d->BitBtn1->click();
        return d->result();
    });
    // Acknowledges the write-error message. The labels are still made after it.
    answers.reply(platform::mrOk);
    // The labels are still made; the user learns the settings were not kept.
    EXPECT_TRUE(p.window.dialogSeams().AskNewLabel(p.window, answer));
    ASSERT_EQ(answers.messages().size(), 1u);
    EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Невозможно записать файл ")));
}

TEST(LabelDialogs, LabelEntryShowsAndSavesTheEntry)
{
    LabelProject p;
    // Code 6 and brush style 1 are values the dialog must show as they are and save back
    // unchanged.
    TMapLabel entry = purposeLabel(false, 6, 1);
    entry.Font.Position = 2;
    // Two equal entries, so saving entry 1 can be checked against entry 0, which is left
    // untouched.
    p.layer(0).Labels = {entry, entry};
    TProLabel *d = ProLabel(p.window);
    {
        // Cancelled: the entry stays as it was.
        ScriptedAnswers answers;
        dialog(answers, [&](QDialog &) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Параметры отображения обозначений"));
            EXPECT_EQ(d->Hint, QStringLiteral("Edit"));
            // The size changes only in the control. Cancel leaves the entry at 10, so the entry is
            // written only after a confirmed OK.
            d->EditFontSize->setText(QStringLiteral("99"));
            d->BitBtn2->click();
            return d->result();
        });
        // The last argument becomes the dialog's Hint.
        EXPECT_FALSE(p.window.dialogSeams().ShowLabelEntry(p.window, 0, 1, QStringLiteral("Edit")));
        EXPECT_EQ(p.layer(0).Labels[1].Font.Size, 10);
    }
    {
        ScriptedAnswers answers;
        dialog(answers, [&](QDialog &) {
            // Measures of a polygon layer before its table's fields.
            EXPECT_EQ(p.items(d->cbFieldName),
                      (QStringList{QStringLiteral("Площадь, га"), QStringLiteral("Площадь, кв.м"),
                                   QStringLiteral("Периметр"), QStringLiteral("ID"), QStringLiteral("PURPOSE")}));
            EXPECT_EQ(d->cbFieldName->currentText(), QStringLiteral("PURPOSE"));
            EXPECT_FALSE(d->cbVisible->isChecked());
            // Code 6 presses the disabled "Снизу по левому краю".
            EXPECT_TRUE(d->Alignment[6]->isChecked());
            EXPECT_FALSE(d->Alignment[6]->isEnabled());
            EXPECT_TRUE(d->Position[2]->isChecked());
            EXPECT_EQ(d->EditFontScale->text(), QStringLiteral("1000"));
            d->cbVisible->setChecked(true);
            d->cbFieldName->setCurrentText(QStringLiteral("Площадь, га"));
            d->EditFontSize->setText(QStringLiteral("14"));
            // A rotation that is no number is named and the dialog stays.
            d->EditFontRotate->setText(QStringLiteral("x"));
            d->cBoxFontBold->setChecked(true);
            d->BitBtn1->click();
            EXPECT_EQ(p.layer(0).Labels[1].Font.Size, 10);
            // A decimal comma is accepted here: "12,5" is saved as 12.5. The rounding field
            // refused its comma only because it needs a whole number.
            d->EditFontRotate->setText(QStringLiteral("12,5"));
            d->BitBtn1->click();
            return d->result();
        });
        answers.reply(platform::mrOk);
        EXPECT_TRUE(p.window.dialogSeams().ShowLabelEntry(p.window, 0, 1, QStringLiteral("Edit")));
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.startsWith(QStringLiteral("Поле \"Поворот\": \"x\" не является числом")))
            << answers.messages()[0].text.toStdString();
    }
    const TMapLabel &saved = p.layer(0).Labels[1];
    EXPECT_TRUE(saved.Visible);
    EXPECT_EQ(saved.FieldName, QStringLiteral("Площадь, га"));
    EXPECT_EQ(saved.Font.Size, 14);
    EXPECT_EQ(saved.Font.Rotate, 12.5);
    // Alignment, position and format stay as they were, although the field changed; bold is saved
    // as TextStyle 1.
    EXPECT_EQ(saved.Font.Center, 6);
    EXPECT_EQ(saved.Font.Position, 2);
    EXPECT_EQ(saved.Font.TextStyle, 1);
    EXPECT_EQ(saved.FormatShow, QStringLiteral("0.0"));
    // The dialog keeps the layer and entry it last showed.
    EXPECT_EQ(d->LabelLayerIndex, 0);
    EXPECT_EQ(d->LabelEntryIndex, 1);
    // The other entry is untouched; an entry that does not exist shows nothing.
    EXPECT_EQ(p.layer(0).Labels[0].Font.Size, 10);
    // Entry 2 is past the two entries, and layer 5 is past the two layers. Each answers false with
    // no dialog scripted to show.
    EXPECT_FALSE(p.window.dialogSeams().ShowLabelEntry(p.window, 0, 2, QStringLiteral("New")));
    EXPECT_FALSE(p.window.dialogSeams().ShowLabelEntry(p.window, 5, 0, QStringLiteral("New")));
    // An image layer offers "Имя файла" after its fields (it has none).
    p.layer(1).Labels = {entry};
    {
        ScriptedAnswers answers;
        dialog(answers, [&](QDialog &) {
            EXPECT_EQ(p.items(d->cbFieldName), QStringList{QStringLiteral("Имя файла")});
            d->reject();
            return d->result();
        });
        EXPECT_FALSE(p.window.dialogSeams().ShowLabelEntry(p.window, 1, 0, QStringLiteral("New")));
    }
}

TEST(LabelDialogs, StylePopupsReachTheDialogs)
{
    LabelProject p;
    auto &seams = p.window.dialogSeams();
    TProLabel *entry = ProLabel(p.window);
    TNewLabel *add = NewLabel(p.window);
    // Only a shown dialog receives the popups' choices.
    entry->hide();
    add->hide();
    EXPECT_EQ(seams.styleDialog(dialogs::StyleDialogKind::Label), nullptr);
    EXPECT_EQ(seams.styleDialog(dialogs::StyleDialogKind::NewLabel), nullptr);
    entry->show();
    add->show();
    ASSERT_EQ(seams.styleDialog(dialogs::StyleDialogKind::Label), entry);
    ASSERT_EQ(seams.styleDialog(dialogs::StyleDialogKind::NewLabel), add);
    // The "Добавить обозначения" dialog reached through the StyleDialog interface; each setter
    // writes the matching edit field.
    dialogs::StyleDialog *receiver = seams.styleDialog(dialogs::StyleDialogKind::NewLabel);
    receiver->SetFontSize(QStringLiteral("24"));
    // An empty scale is passed through as empty text, not replaced by a default.
    receiver->SetFontScale(QString());
    receiver->SetFontRotate(QStringLiteral("315"));
    // 0x0000FF in 0x00BBGGRR is red, which the image reads back as RGB 0xFF0000 at the sample's
    // centre.
    add->EditBrushColor->setText(QString::number(0x0000FF));
    receiver->SetBackgroundStyle(0);
    receiver->DrawBackgroundSample();
    EXPECT_EQ(add->EditFontSize->text(), QStringLiteral("24"));
    EXPECT_TRUE(add->EditFontScale->text().isEmpty());
    EXPECT_EQ(add->EditFontRotate->text(), QStringLiteral("315"));
    EXPECT_EQ(add->FBrushStyle, 0);
    // The sample is filled solid red; with no style, the panel's colour.
    const QImage solid = add->ImageBrush->pixmap().toImage();
    EXPECT_EQ(solid.pixel(solid.width() / 2, solid.height() / 2) & 0xFFFFFF, 0xFF0000u);
    // With style 1 nothing is filled, so the centre pixel keeps the panel's Window colour.
    receiver->SetBackgroundStyle(1);
    receiver->DrawBackgroundSample();
    const QImage clear = add->ImageBrush->pixmap().toImage();
    EXPECT_EQ(QColor(clear.pixel(clear.width() / 2, clear.height() / 2)), add->palette().color(QPalette::Window));
    // The background colour chosen (green, 0x00BBGGRR) repaints the sample.
    {
        ScriptedAnswers answers;
        // The scripted reply is the colour the picker returns; 0x00FF00 is green in both byte
        // orders, so the text and the pixel compare to the same number.
        answers.reply(0x00FF00);
        receiver->SetBackgroundStyle(0);
        // The button writes the chosen colour into EditBrushColor. Because style 0 was set first,
        // it repaints the sample solid with that colour.
        add->SBBgTextColor->click();
    }
    EXPECT_EQ(add->EditBrushColor->text(), QString::number(0x00FF00));
    EXPECT_EQ(add->ImageBrush->pixmap().toImage().pixel(10, 10) & 0xFFFFFF, 0x00FF00u);
    // Hidden again, neither dialog is returned by styleDialog any more.
    entry->hide();
    add->hide();
}

TEST(LabelDialogs, Screenshots)
{
    LabelProject p;
    TMapLabel entry = purposeLabel(true, 1, 0);
    entry.Font.BrushColor = 0x80FFFF;
    p.layer(0).Labels = {entry};
    // Saved images go to the test artefact folder under "dialogs".
    const QString folder = testsupport::artefactFolder(QStringLiteral("dialogs"));
    TProLabel *d = ProLabel(p.window);
    // Fills the label-entry dialog from layer 0, entry 0 without a modal showing, so it can be
    // shown and grabbed at once.
    ASSERT_TRUE(d->PrepareToShow(0, 0));
    d->show();
    // grab() renders the shown dialog to a pixmap, and the saved PNG must be written.
    EXPECT_TRUE(d->grab().save(folder + QStringLiteral("/ProLabel.png")));
    d->hide();
    TNewLabel *n = NewLabel(p.window);
    // Loads the defaults without a modal showing. With no "VYK.INI" written in this folder, these
    // are the same defaults as on a new installation.
    n->PrepareToShow();
    n->show();
    EXPECT_TRUE(n->grab().save(folder + QStringLiteral("/NewLabel.png")));
    n->hide();
}
